#pragma once
// The numerics' program-wide state as at the start of a program run: the math error code and the
// sign of zero as at unit start, the fit engine's test hook off.
void ResetNumericsState();
