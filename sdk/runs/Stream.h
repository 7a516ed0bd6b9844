#pragma once
// Streaming runs: the start that hands the stream block to the driver, and the read that moves
// a port's new samples out of its ring in the sample memory, converted straight into the
// caller's arrays: every sample once, in order, with its time.
#include <cstdint>

namespace bexil {

class QZDeviceContext;

struct StreamRequest {
  std::uint32_t channelMask = 0;
  std::uint32_t periodUs = 0;    // the common period (without per-port periods)
  std::uint32_t durationMs = 0;
  bool perPortPeriods = false;
  const std::int32_t* periodsUs = nullptr;  // with per-port periods: multiples of 100, 500000 when inactive
  bool runFlag = false;
};

// Samples that a duration takes at a period, the first one included (at most 2147483647).
std::uint32_t SampleLimit(std::uint32_t durationMs, std::uint32_t periodUs);

// Stops what runs, then plans and starts the stream: 1, or 0 with last error 8 when the driver
// is not open or does not take the block. The request is valid.
std::int32_t StartStream(QZDeviceContext& context, const StreamRequest& request);

// QZMeasureRead of a streaming run: the number of values written (at most maxCount, whole
// samples only), 0 when nothing is new, -1 when the port's stream has ended or failed and
// everything has been read.
std::int32_t ReadStream(QZDeviceContext& context, int port, float* values, float* times, std::int32_t maxCount);

}  // namespace bexil
