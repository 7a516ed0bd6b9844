#include "drivers/bexilce/DriverState.h"

#include <algorithm>

#include "drivers/kit/ShortStrings.h"

namespace bexilce {

namespace {
constexpr std::int32_t SensorPresent = 2;
constexpr std::size_t CodeCharacters = 63;

int Held(std::int32_t count) { return std::clamp<std::int32_t>(count, 0, 4); }
}  // namespace

DriverState& State() {
  static DriverState state;
  return state;
}

ChannelPlace PlaceOf(std::int64_t channel) {
  // Truncating division, so that channel 0 and below never land on a port's sub-channel.
  const std::int64_t port = (channel - 1) / SubChannelsPerPort + 1;
  return {static_cast<int>(std::clamp<std::int64_t>(port, -1, PortCount + 1)),
          static_cast<int>((channel - 1) % SubChannelsPerPort + 1)};
}

const QZSensorInfo& SensorOn(int port) { return State().working[static_cast<std::size_t>(port - 1)]; }

int SubChannelCount(int port) { return Held(SensorOn(port).subChannelCount); }

int UnitCount(int port, int sub) { return Held(SensorOn(port).unitCount[sub - 1]); }

int SelectedUnit(int port, int sub) {
  const std::uint32_t unit = SensorOn(port).selectedUnit[sub - 1];
  return unit < static_cast<std::uint32_t>(UnitCount(port, sub)) ? static_cast<int>(unit) : 0;
}

bool HasSensor(int port) {
  return (SensorOn(port).status & 0xFF) == SensorPresent && SubChannelCount(port) > 0;
}

std::string CodeOf(int port) { return driverkit::NarrowText(SensorOn(port).code, CodeCharacters); }

bool IsValidChannel(ChannelPlace place) {
  return State().connectionOpen && place.port >= 1 && place.port <= PortCount && HasSensor(place.port) &&
         place.sub >= 1 && place.sub <= SubChannelCount(place.port);
}

}  // namespace bexilce
