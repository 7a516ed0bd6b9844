#pragma once
// Numbers as the screens show them: how many decimals a value of some size needs.
#include <cstdint>

// The decimals needed to show the first significant digit of v (from its base-10 logarithm):
// 0.05 and 0.01 need 2, 0.5 needs 1, 20 needs none. 0 for 0, negative and non-finite values.
int32_t DecimalsForMagnitude(double v);
