#pragma once
// The sound input driver's state and behaviour behind its exports: one channel, captured by the
// capture objects, turned into values by the channel's mode.
#include <cstdint>
#include <memory>
#include <string>

#include "drivers/bexilsndce/WaveInOutThread.h"
#include "drivers/kit/DeviceLock.h"
#include "drivers/kit/DriverInterface.h"

namespace bexilsndce {

// The channel's internal calibration.
enum SoundMode : std::int32_t {
  ModeSignal = 0,      // the sample / 327.68
  ModeSignalAlso = 1,  // the same
  ModeLevel = 2,       // a sound level from each window's peak-to-peak value
  ModeAmplitude = 3,   // each window's peak-to-peak value
};

inline constexpr const char* SoundIdentifier = "47C48A63EB";
inline constexpr std::size_t IdentifierRoom = 40;

// The value of a point in a mode: raw is a sample (modes 0, 1) or a peak-to-peak value.
double PointValue(std::int32_t mode, std::int32_t raw);
// A trigger level in the mode's unit as raw capture units.
double RawLevel(std::int32_t mode, double level);

class TSoundDriver {
public:
  // Library load and unload.
  void Load() noexcept;
  void Unload() noexcept;

  std::int16_t Initialise();
  TDetectResult DetectEx(std::int16_t channel, const char** identifier);
  bool SetInternalCalibration(std::int16_t channel, std::int16_t index);
  void Disconnected(std::uint8_t kind, std::int16_t channel);
  double MinVolt() const;
  double MaxVolt() const;
  double MaxFrequency() const;
  void SetActivityOptions(const void* options, std::uint16_t size);

  void SetTriggerConditions(std::int32_t preTriggerMs, std::int16_t direction, const TTriggerChannel& channel,
                            double level);
  void StartMeasurement(double frequencyHz, std::int32_t durationMs);
  std::int32_t NumberOfMeasuredEx();
  bool TriggerCondition();
  bool MeasuringIsRunning();
  double GetMeasurementEx(std::int32_t index, std::uint8_t channel);
  void AbortMeasurement();
  void FreeMeasurements();
  double GetADCVolt(std::int16_t channel);

  // For tests.
  std::int32_t Mode() const { return mode_; }
  double ActivityRate() const { return activityRate_; }
  double RawTriggerLevel() const { return rawLevel_; }

private:
  std::unique_ptr<TWaveInThread> MakeCapture() const;
  double LiveReading();

  std::unique_ptr<driverkit::DeviceLock> lock_;
  bool open_ = false;
  // This driver opened the hardware access library under the lock and has not closed it.
  bool libraryOpened_ = false;
  std::unique_ptr<TWaveInThread> measurement_;
  std::unique_ptr<TWaveInThread> live_;
  std::int32_t mode_ = ModeSignal;
  std::int32_t preTriggerMs_ = 0;
  std::int16_t direction_ = 0;
  TTriggerChannel triggerChannel_{};
  double rawLevel_ = 0;
  double liveValue_ = 0;
  std::string storedIdentifier_;
  double activityRate_ = 0;
  char identifier_[IdentifierRoom + 1] = {};
};

TSoundDriver& Driver();

}  // namespace bexilsndce
