#pragma once
// The system's message beep: the Beep service of the installed TRtlServices (platform/rtl/
// RtlServices.h); silent without one.

void MessageBeep(unsigned type);
