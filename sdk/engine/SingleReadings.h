#pragma once
// Readings outside a run: one converted reading of a port, the paired normal and high-rate
// reading of a fast sensor, and one burst of the GPS receiver's messages. Each fails (false)
// when its transaction timed out or delivered fewer words than it asked for; the outputs are
// then as they were.
#include <cstdint>
#include <optional>
#include <span>

#include "sdk/BexilSDK.h"

namespace bexil {

class QZDeviceContext;

// One value per sub-channel into values (room for 4).
bool SingleConvertedReading(QZDeviceContext& context, std::uint32_t port, float* values);

// n (1..4) normal values and their raw words, and when highRate and highRateRaw are given the
// same from the port's analogue input; wakes the command-protocol sensors and puts them to
// sleep again.
bool PairedReading(QZDeviceContext& context, std::uint32_t port, std::uint32_t n, float* normal,
                   std::uint32_t* normalRaw, float* highRate, std::uint32_t* highRateRaw);

// The raw reading a user-calibration point takes: the first word of one sample, read as the
// access record describes it, as the sensor's 16-bit count (type 6 its low half, others with
// their two bytes exchanged), sign-extended for signed data; 0 for an item width of 4. Nullopt
// when the reading failed.
std::optional<std::uint32_t> RawCalibrationReading(QZDeviceContext& context, std::uint32_t port);

// One burst of the receiver on the port (a "C42A" sensor): its sentences into text, their
// length, and the record.
bool ReadGpsBurst(QZDeviceContext& context, std::uint32_t port, std::span<std::uint8_t> text, QZGpsRecord& record,
                  std::int32_t& length);

}  // namespace bexil
