#include "drivers/bexilsndce/SoundDriver.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include "drivers/kit/ActivityOptions.h"
#include "drivers/kit/SdkCalls.h"
#include "drivers/kit/ShortStrings.h"
#include "foundation/text/CodePages.h"
#include "platform/ce/Clock.h"
#include "platform/ce/DevicePaths.h"
#include "platform/wave/WaveIn.h"

namespace bexilsndce {

namespace {

constexpr double SampleScale = 327.68;
constexpr double LevelOffset = 11.2258313590176;
constexpr double LevelSlope = 8.03391245660253;
constexpr double FastestRate = 44100.0;
constexpr double LevelRate = 100.0;
constexpr double MostPoints = 44100.0;

// Live readings: rate, duration and the points they wait for, by kind of mode.
constexpr std::int32_t LiveSignalRate = 4000, LiveSignalMs = 1, LiveSignalPoints = 1;
constexpr std::int32_t LiveLevelRate = 44100, LiveLevelMs = 10, LiveLevelPoints = 400;
constexpr std::uint32_t LiveGraceMs = 200;

bool LevelMode(std::int32_t mode) { return mode == ModeLevel || mode == ModeAmplitude; }

// Round half to even, cut to the range; a value that is not a number is 0.
std::int32_t Nearest(double v, double lo, double hi) {
  if (std::isnan(v)) return 0;
  return static_cast<std::int32_t>(std::clamp(std::nearbyint(v), lo, hi));
}

}  // namespace

double PointValue(std::int32_t mode, std::int32_t raw) {
  switch (mode) {
    case ModeLevel:
      return LevelOffset + LevelSlope * std::log(static_cast<double>(std::max(raw, 1)));
    case ModeAmplitude:
      return raw;
    default:
      return raw / SampleScale;
  }
}

double RawLevel(std::int32_t mode, double level) {
  switch (mode) {
    case ModeLevel:
      return std::min(std::exp((level - LevelOffset) / LevelSlope), 65535.0);
    case ModeAmplitude:
      // Already a peak-to-peak value.
      return std::isnan(level) ? level : std::clamp(std::nearbyint(level), 0.0, 65535.0);
    default:
      return std::isnan(level) ? level : std::clamp(std::nearbyint(level * SampleScale), -32768.0, 32767.0);
  }
}

void TSoundDriver::Load() noexcept {
  // What the unload uses is made now, so that it outlasts the unload: the table of library
  // calls, and the clock and the wave input's state that stopping a capture needs.
  driverkit::Sdk();
  platform::CurrentClock();
  platform::PrepareWaveInput();
  try {
    lock_ = std::make_unique<driverkit::DeviceLock>();
  } catch (...) {
  }
}

void TSoundDriver::Unload() noexcept {
  try {
    live_.reset();
  } catch (...) {
  }
  try {
    measurement_.reset();
  } catch (...) {
  }
  // Only a connection this driver opened under the lock is closed: a driver refused with -30
  // would otherwise close the other driver's.
  if (libraryOpened_) {
    try {
      driverkit::Sdk().QZClose();
    } catch (...) {
    }
    libraryOpened_ = false;
  }
  open_ = false;
  storedIdentifier_.clear();
  lock_.reset();
}

std::unique_ptr<TWaveInThread> TSoundDriver::MakeCapture() const {
  return std::make_unique<TWaveInThread>([] { return driverkit::Sdk().QZGetKeyState(); });
}

std::int16_t TSoundDriver::Initialise() {
  if (open_) return DRV_OK;
  if (!lock_ || !lock_->Take()) return DRV_ERR_LOCKED;
  const std::u16string xml = Utf8ToUtf16(platform::ProgramDevicePath() + "\\sensor.xml");
  driverkit::SdkCalls& sdk = driverkit::Sdk();
  try {
    measurement_ = MakeCapture();
  } catch (...) {
    measurement_.reset();
  }
  if (measurement_) {
    open_ = sdk.QZOpen(0, xml.c_str()) != 0;
    libraryOpened_ = open_;
  }
  if (!open_) {
    try {
      measurement_.reset();
    } catch (...) {
    }
    try {
      sdk.QZClose();
    } catch (...) {
    }
    return DRV_ERR_NOSDK;
  }
  // The suspend time-outs go to 0 for as long as the device is used; they are never asked back.
  sdk.QZRequest(0, QZ_REQ_SET_POWERTIMEOUTS, reinterpret_cast<void*>(1), 0);
  return DRV_OK;
}

TDetectResult TSoundDriver::DetectEx(std::int16_t channel, const char** identifier) {
  if (identifier) *identifier = nullptr;
  if (!open_ || channel != 1) return DRV_DETECT_NONE;
  driverkit::CopyTerminated(identifier_, SoundIdentifier, IdentifierRoom);
  if (identifier) *identifier = identifier_;
  // The mode is the channel's stored calibration: a new identifier takes it again.
  if (storedIdentifier_ != identifier_ && mode_ != ModeSignal) SetInternalCalibration(1, static_cast<std::int16_t>(mode_));
  storedIdentifier_ = identifier_;
  return DRV_DETECT_MAPPED;
}

bool TSoundDriver::SetInternalCalibration(std::int16_t channel, std::int16_t index) {
  if (channel != 1 || index < ModeSignal || index > ModeAmplitude) return false;
  mode_ = index;
  return true;
}

void TSoundDriver::Disconnected(std::uint8_t kind, std::int16_t channel) {
  if (kind == DRV_KIND_ANALOG_IN && channel == 1) mode_ = ModeSignal;
}

double TSoundDriver::MinVolt() const {
  switch (mode_) {
    case ModeLevel: return 50.0;
    case ModeAmplitude: return 0.0;
    default: return -32768.0;
  }
}

double TSoundDriver::MaxVolt() const {
  switch (mode_) {
    case ModeLevel: return 110.0;
    case ModeAmplitude: return 65535.0;
    default: return 32767.0;
  }
}

double TSoundDriver::MaxFrequency() const { return LevelMode(mode_) ? LevelRate : FastestRate; }

void TSoundDriver::SetActivityOptions(const void* options, std::uint16_t size) {
  if (const auto read = driverkit::ReadActivityOptions(options, size)) activityRate_ = read->rateHz;
}

void TSoundDriver::SetTriggerConditions(std::int32_t preTriggerMs, std::int16_t direction,
                                        const TTriggerChannel& channel, double level) {
  preTriggerMs_ = preTriggerMs;
  direction_ = direction;
  triggerChannel_ = channel;
  rawLevel_ = RawLevel(mode_, level);
}

void TSoundDriver::StartMeasurement(double frequencyHz, std::int32_t durationMs) {
  if (MeasuringIsRunning()) return;
  FreeMeasurements();
  if (triggerChannel_.Kind != DRV_KIND_ANALOG_IN || triggerChannel_.Channel != 1 || preTriggerMs_ < 0) direction_ = 0;
  double rate = std::min(frequencyHz, MaxFrequency());
  if (direction_ != 0) rate = std::min(rate, FastestRate);
  // A rate below 1 or not a number has no whole samples per second (nor a window size).
  if (!(rate >= 1.0)) return;
  std::int32_t duration = durationMs;
  if (rate * duration / 1000.0 > MostPoints) duration = static_cast<std::int32_t>(std::floor(44100000.0 / rate));
  if (!measurement_) return;
  measurement_->Start(0, Nearest(rate, 1, FastestRate), duration, 0, 1, 16, preTriggerMs_, direction_,
                      Nearest(rawLevel_, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()),
                      LevelMode(mode_));
}

std::int32_t TSoundDriver::NumberOfMeasuredEx() {
  return measurement_ ? static_cast<std::int32_t>(measurement_->Count()) : 0;
}

bool TSoundDriver::TriggerCondition() { return measurement_ && measurement_->Triggered(); }

bool TSoundDriver::MeasuringIsRunning() { return measurement_ && measurement_->IsRunning(); }

double TSoundDriver::GetMeasurementEx(std::int32_t index, std::uint8_t channel) {
  if (!measurement_) return 0.0;
  const std::uint32_t count = measurement_->Count();
  if (count == 0) return 0.0;
  // Below 1 or above the count: the newest point, its time included.
  std::int64_t i = index;
  if (i < 1 || i > count) i = count;
  if (channel == 0) return measurement_->Time(i);
  return PointValue(mode_, measurement_->Sample(i));
}

void TSoundDriver::AbortMeasurement() {
  if (measurement_) measurement_->Stop();
}

void TSoundDriver::FreeMeasurements() {
  if (!measurement_) return;
  measurement_->Stop();
  measurement_->FreeBuffers();
}

double TSoundDriver::GetADCVolt(std::int16_t channel) {
  if (MeasuringIsRunning()) return GetMeasurementEx(-1, static_cast<std::uint8_t>(channel));
  if (!open_ || channel != 1) return 0.0;
  liveValue_ = LiveReading();
  return liveValue_;
}

double TSoundDriver::LiveReading() {
  if (!live_) live_ = MakeCapture();
  const bool level = LevelMode(mode_);
  const std::int32_t rate = level ? LiveLevelRate : LiveSignalRate;
  const std::int32_t duration = level ? LiveLevelMs : LiveSignalMs;
  const std::uint32_t needed = level ? LiveLevelPoints : LiveSignalPoints;
  if (!live_->Start(0, rate, duration, 0, 1, 16, 0, 0, 0, false)) return liveValue_;
  // An input that delivers nothing is waited for the capture's length and a little more.
  const std::uint32_t started = platform::GetTickCount();
  while (live_->Count() < needed) {
    if (!live_->IsRunning() ||
        platform::GetTickCount() - started >= static_cast<std::uint32_t>(duration) + LiveGraceMs) {
      live_->Stop();
      return liveValue_;
    }
    // A plain wait: the capture thread's own waits move the clock, and a test's virtual clock
    // must not run ahead of the capture.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  live_->Stop();
  if (!level) return PointValue(mode_, live_->Sample(1));
  std::int32_t lowest = live_->Sample(1), highest = lowest;
  for (std::uint32_t i = 2; i <= needed; ++i) {
    const std::int32_t v = live_->Sample(i);
    lowest = std::min(lowest, v);
    highest = std::max(highest, v);
  }
  return PointValue(mode_, std::max(highest - lowest, 1));
}

TSoundDriver& Driver() {
  static TSoundDriver driver;
  return driver;
}

}  // namespace bexilsndce
