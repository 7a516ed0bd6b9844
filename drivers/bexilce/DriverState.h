#pragma once
// The built-in port driver's one process-wide state, and the view of its working sensor table
// that every entry reads.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "drivers/bexilce/Engine.h"
#include "drivers/kit/DeviceLock.h"
#include "drivers/kit/DriverInterface.h"
#include "foundation/settings/MemIniFile.h"
#include "sdk/BexilSDK.h"

namespace bexilce {

constexpr int PortCount = 4;
constexpr int SubChannelsPerPort = 4;
constexpr int ChannelCount = PortCount * SubChannelsPerPort;

// Activity methods of the options record.
constexpr std::uint8_t TimeBased = 1;
constexpr std::uint8_t EventBased = 3;

struct DriverState {
  bool connectionOpen = false;
  // Set by the measurement engine from a run's start to its end.
  bool runActive = false;

  // The sensor tables, index port - 1: the library fills the staging table; the working table,
  // which every other entry reads, is its copy taken while the ports are stable.
  std::array<QZSensorInfo, PortCount> staging{};
  std::array<QZSensorInfo, PortCount> working{};
  std::uint32_t recognitionCount = 0;
  std::uint32_t copiedCount = 0;
  bool recognised = false;
  // The first snapshot after an open runs whatever the pacing says.
  bool snapshotDue = false;
  std::uint32_t lastOneshotTick = 0;
  std::array<std::uint32_t, PortCount> portOneshotTick{};
  std::array<std::array<float, SubChannelsPerPort>, PortCount> snapshot{};
  // What DetectEx last returned per channel; none is nil.
  std::array<std::optional<std::string>, ChannelCount> storedIdentifier;

  // Sensor settings, index channel - 1 or port - 1.
  std::array<std::int32_t, ChannelCount> calibrationIndex{};
  std::array<std::int32_t, PortCount> eventMode{};
  std::array<double, PortCount> eventThreshold{};
  std::array<double, PortCount> countScale{};
  std::int32_t stepRate = 0;

  // The activity's options.
  bool optionsReceived = false;
  std::uint8_t activityMethod = 0;
  // Before the first options: no limit of the activity.
  double currentRate = 2147483647.0;
  bool triggerFlag = false;

  // The run of the measurement engine.
  RunState run;

  // "sensors\uids.ini"; none when it could not be read at all.
  std::unique_ptr<TMemIniFile> identifierTable;
  char identifierBuffer[DRV_IDENTIFIER_MAX + 1] = {};
  std::unique_ptr<driverkit::DeviceLock> lock;
};

DriverState& State();

// Port 1..4 and sub-channel 1..4 of a channel; outside those ranges for channels outside 1..16.
struct ChannelPlace {
  int port;
  int sub;
};
ChannelPlace PlaceOf(std::int64_t channel);

// The working table's record of a port 1..4.
const QZSensorInfo& SensorOn(int port);
// Counts as the record gives them, held to 0..4.
int SubChannelCount(int port);
int UnitCount(int port, int sub);
// The selected unit of a sub-channel, 0 when it names no unit of the sub-channel.
int SelectedUnit(int port, int sub);
// A sensor is plugged and has sub-channels.
bool HasSensor(int port);
// The sensor's code as 8-bit text.
std::string CodeOf(int port);
// Connection open, a sensor on the port and the sub-channel one of its own.
bool IsValidChannel(ChannelPlace place);

}  // namespace bexilce
