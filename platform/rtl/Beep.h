#pragma once
// The system's message beep. The sound layer installs the real sound; tests count beeps.
#include <functional>

void MessageBeep(unsigned type);
// Replaces the beep; answers the previous handler. A null handler keeps the beep silent.
std::function<void(unsigned)> SetBeepHandler(std::function<void(unsigned)> handler);
