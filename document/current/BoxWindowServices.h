#pragma once
// The activity's interface box window as the documents see it: whether its set-up changed, the
// measurement options it hands to the driver, what the activity file keeps of its slots and
// connector positions, the sensor and sensor window at a position, the description writers and
// the alias tables. The interface layer's box window implements it together with the positions
// the measurement store reads.
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "data/activity/ActivityServices.h"

class TObject;
class tConfigFileBase;

// What the activity file keeps of one connector position; an optional setting is absent when the
// position does not have it set.
struct TBoxPositionSettings {
  bool IsSensor = true;  // else an actuator
  int32_t Slot = 0;      // the slot connected there
  bool Fix = false;
  int32_t Hardware = 0;
  int32_t FirstBit = 0;
  double Threshold = 0.0;
  uint8_t ThresholdUp = 0;
  int32_t UseAs = 0;  // 1: used as a counter
  std::optional<double> MaxForCounter;
  std::optional<std::string> CounterUnit;
  std::optional<std::string> CounterQuantity;
  std::optional<uint8_t> Decimals;
  std::optional<int32_t> EventCal;
  std::optional<double> EventCalEquals;
  std::optional<double> Shift;
  std::optional<int32_t> EventCalPeriod;
  std::optional<std::string> OffValue;
  std::optional<std::string> OnValue;
  std::optional<double> MinForFrequency;
  std::optional<double> MaxForFrequency;
  std::optional<double> MinForPeriod;
  std::optional<double> MaxForPeriod;
  std::optional<uint8_t> FrequencyDecimals;
  std::optional<uint8_t> FrequencyUnit;
  std::optional<std::string> FrequencyQuantity;
  std::optional<uint8_t> PeriodDecimals;
  std::optional<uint8_t> PeriodUnit;
  std::optional<std::string> PeriodQuantity;
  std::optional<uint8_t> LastPeriodThresholdDir;
  std::optional<int32_t> CurrentCalibrationIndex;
  std::optional<std::array<double, 3>> ExtraShift;  // x, y, dy
};

// One sensor or actuator slot of the box window.
struct TBoxSlot {
  bool Used = false;
  int32_t Ordinal = 0;  // among the used slots of its kind, from 1
  uint8_t Number = 0;   // the slot's stored number
  std::string FileName;  // its description file; "*..." a sensor of the library
};

// Five tables of 16 channel aliases: entry i is the alias of channel i.
struct TBoxAliases {
  std::array<uint8_t, 16> DigitalInputs{};
  std::array<uint8_t, 16> DigitalOutputs{};
  std::array<uint8_t, 16> AnalogInputs{};
  std::array<uint8_t, 16> AnalogOutputs{};
  std::array<uint8_t, 16> Counters{};
};

using TSlotSet = std::set<int32_t>;

class TActivityBoxWindow : public TBoxPositions {
public:
  // The box set-up changed since the last clear.
  virtual bool GetChanged() const = 0;
  virtual void ClearChanged() = 0;
  // Hands the open activity's options (264 bytes) to the interface driver.
  virtual void SendActivityOptions() = 0;

  // Positions 1 .. PositionCount(); a position without a connection answers no settings.
  virtual int32_t PositionCount() const = 0;
  virtual bool IsConnected(int32_t Position, bool WithActuators) const = 0;
  virtual TBoxPositionSettings PositionSettings(int32_t Position) const = 0;
  virtual int32_t HighestSensorPosition() const = 0;
  virtual bool HideActuators() const = 0;

  // Slots 1 .. SensorSlotCount() + ActuatorSlotCount(), the sensor slots first.
  virtual int32_t SensorSlotCount() const = 0;
  virtual int32_t ActuatorSlotCount() const = 0;
  virtual TBoxSlot Slot(int32_t Index) const = 0;
  // Numbers the connected sensors and actuators and answers the used slots; ClearSlots undoes it.
  virtual TSlotSet CollectUsedSlots() = 0;
  virtual void ClearSlots(const TSlotSet& Slots) = 0;

  // Writes the slot's description into the activity file under the running Number.
  virtual void WriteSlotDescription(tConfigFileBase& File, int32_t Slot, int32_t Number) = 0;
  // Writes the box description's sections, each name with Prefix in front ("FakeBox : ").
  virtual void WriteBoxDescription(tConfigFileBase& File, const std::string& Prefix) = 0;
  virtual TBoxAliases Aliases() const = 0;

  // The sensor description and the on-box window at a position; nil when none.
  virtual TObject* SensorAt(int32_t Position) const = 0;
  virtual TObject* SensorWindowAt(int32_t Position) const = 0;
  // Of a sensor window: its conversion kind (0 and 4 digital sensors, 6..9 without scientific
  // notation), and the texts of its digital states, with " (0)", " (1)" ... when Numbered.
  virtual uint8_t ConversionKind(const TObject* SensorWindow) const = 0;
  virtual std::vector<std::string> StateTexts(const TObject* SensorWindow, bool Numbered) const = 0;
};
