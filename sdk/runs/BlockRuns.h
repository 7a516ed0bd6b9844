#pragma once
// Block runs: the fast block (every port's analogue input at one short period into the sample
// memory) and the hardware-triggered block with its window before the trigger; their reads, and
// the conversion of a fast port's raw words.
#include <cstdint>

namespace bexil {

class QZDeviceContext;

struct TriggerRequest {
  std::uint32_t channelMask = 0;
  std::int32_t periodUs = 0;
  std::int32_t durationMs = 0;  // not negative
  std::uint32_t triggerPort = 0;
  std::uint32_t triggerSubChannel = 0;
  float level = 0;        // in the port's current unit
  std::int32_t direction = 0;  // above 0 rising, below 0 falling, 0 no trigger
  std::uint32_t preTriggerMs = 0;
};

// Ends a running stream and starts the fast block: 1, or 0 with last error 8 when the driver is
// not open or refuses the block. The mask selects at least one port.
std::int32_t StartFastBlockRun(QZDeviceContext& context, std::uint32_t channelMask, std::uint32_t periodUs,
                               std::uint32_t durationMs);
// The same for the triggered block; sets the triggered-run flag.
std::int32_t StartTriggeredBlockRun(QZDeviceContext& context, const TriggerRequest& request);

// QZMeasureRead of a block run: the number of values written, 0 while nothing new has come,
// -1 once the block has ended (or was stopped) and everything has been read.
std::int32_t ReadBlock(QZDeviceContext& context, int port, float* values, float* times, std::int32_t maxCount);

// The level as a raw reading of the port's analogue input, the way its conversion would give
// the level back; -1 when the port's conversion cannot say (kind 0, no unit, a gain of 0, a
// level that is not finite).
std::int32_t RawTriggerLevel(const QZDeviceContext& context, std::uint32_t port, float level);

// QZConvertA2D without the reset: converts the whole samples of `count` raw words that fit into
// `room` values, with the port's reading flag set meanwhile and its high-rate mode 1 from now
// on. 0 for a port of kind 0 (nothing written), else 1.
std::int32_t ConvertFastWords(QZDeviceContext& context, std::uint32_t port, const std::uint32_t* raw, float* values,
                              std::int32_t count, std::int32_t room);

}  // namespace bexil
