#pragma once
// Sampling-period planning: whether the slow ports of a mask can share the bus at the periods
// asked for, and the periods they get.
#include <cstdint>

#include "sdk/BexilSDK.h"

namespace bexil {

// The smallest of 1, 2, 5, 10, 20, 50, ... that is at least v (v >= 1).
std::uint64_t OneTwoFiveStep(std::uint64_t v);

// The largest multiple of 100, from 100 up to `limit`, that divides every period of `periods`
// (multiples of 100); 100 when none does.
std::uint32_t CommonBasePeriod(const std::uint32_t* periods, int count, std::uint32_t limit);

// QZGetMultiSamplingFreq: 1 with the planned periods of the active ports, or 0 with last error
// 2049 when the sampling is too fast (1281 for a missing array).
std::int32_t PlanSamplingPeriods(std::uint32_t channelMask, const std::int32_t* periodsUs, const QZSensorInfo* info,
                                 std::uint32_t* outPeriodsUs);

}  // namespace bexil
