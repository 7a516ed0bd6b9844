#pragma once
// The panes library's program-wide state goes back to the start with the rest of the program's.
#include "panes/PanesState.h"
#include "platform/lcl/LclState.h"
#include "testing/ProgramState.h"

inline const bool panesStateReset = (harness::AlsoReset([] {
                                       ResetPanesState();
                                       platform::ResetLclState();
                                     }),
                                     true);
