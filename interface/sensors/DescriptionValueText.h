#pragma once
// The reading of a position window as text: a number with its unit, the text of a digital state,
// or the on and off texts of an analog input used as one bit. Keeps no state.
#include <cstdint>
#include <string>

class tActuator;

// The kind a reading is shown as: use-as 1 (an analog input as counter) gives a counter, use-as 2
// (as one bit) a digital input, every other mode the description's type.
uint8_t ConversionKind(const tActuator& Description, uint8_t UseAs);

// Decimals -1 chooses them by the use-as mode. A digital reading shows its state text with
// WithText, else its number; a numeric one its value with WithValue and its unit with WithText.
std::string DescriptionValueText(const tActuator& Description, double Value, int16_t Raw, int32_t Decimals,
                                 bool WithValue, bool WithText, uint8_t UseAs, const std::string& CounterUnit,
                                 const std::string& FrequencyUnit, const std::string& PeriodUnit,
                                 int32_t CounterDecimals, int32_t FrequencyDecimals, int32_t PeriodDecimals,
                                 const std::string& OnText, const std::string& OffText, bool WithStateNumber,
                                 const std::string& Unit, int32_t CalibrationDecimals, const std::string& NoValueText);
