#include "drivers/bexilce/Connection.h"

#include <algorithm>
#include <exception>
#include <string>

#include "drivers/bexilce/Detection.h"
#include "drivers/bexilce/DriverState.h"
#include "drivers/kit/Notices.h"
#include "drivers/kit/SdkCalls.h"
#include "foundation/text/CodePages.h"
#include "platform/ce/Clock.h"
#include "platform/ce/DebugOutput.h"
#include "platform/ce/DevicePaths.h"

namespace bexilce {

namespace {

constexpr std::int32_t NoSensor = 1;
constexpr std::uint32_t SnapshotPacingMs = 400;
constexpr std::uint32_t OpenSettleMs = 100;

std::string What(const std::exception& e) { return e.what(); }

void MarkEmpty(std::array<QZSensorInfo, PortCount>& table) {
  for (QZSensorInfo& info : table) {
    info = QZSensorInfo{};
    info.status = NoSensor;
  }
}

// Control characters may trail a code: they go, the rest closes up.
void StripControlCharacters(QZSensorInfo& info) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < std::size(info.code) && info.code[i] != 0; ++i)
    if (info.code[i] >= 32) info.code[kept++] = info.code[i];
  std::fill(info.code + kept, std::end(info.code), u'\0');
}

// Elapsed by unsigned difference, so that the 49-day wrap of the tick count does no harm.
bool Elapsed(std::uint32_t now, std::uint32_t since, std::uint32_t interval) { return now - since >= interval; }

}  // namespace

void LoadDriver() noexcept {
  // Made now, so that they outlast the unload, which closes the connection through them.
  DriverState& state = State();
  driverkit::Sdk();
  try {
    state.lock = std::make_unique<driverkit::DeviceLock>();
  } catch (...) {
  }
  try {
    const std::string path = platform::ProgramDevicePath() + "\\sensors\\uids.ini";
    try {
      state.identifierTable = std::make_unique<TMemIniFile>(path);
    } catch (const std::exception& e) {
      // Unreadable: no identifier is mapped.
      platform::OutputDebugString("uids.ini: " + What(e));
      state.identifierTable = std::make_unique<TMemIniFile>("");
    }
  } catch (const std::exception& e) {
    platform::OutputDebugString("uids.ini: " + What(e));
    try {
      state.identifierTable = std::make_unique<TMemIniFile>("");
    } catch (...) {
    }
  }
}

void UnloadDriver() noexcept {
  DriverState& state = State();
  try {
    CloseConnection();
  } catch (...) {
  }
  for (auto& identifier : state.storedIdentifier) identifier.reset();
  state.identifierTable.reset();
  state.lock.reset();
}

std::int16_t InitialiseDriver() {
  DriverState& state = State();
  if (state.connectionOpen) return DRV_OK;
  if (!state.lock || !state.lock->Take()) return DRV_ERR_LOCKED;
  state.runActive = false;
  OpenConnection();
  return state.connectionOpen ? DRV_OK : DRV_ERR_NOSDK;
}

void OpenConnection() {
  DriverState& state = State();
  MarkEmpty(state.staging);
  MarkEmpty(state.working);
  state.recognitionCount = 0;
  state.copiedCount = 0;
  std::u16string xml;
  try {
    xml = Utf8ToUtf16(platform::ProgramDevicePath() + "\\sensor.xml");
  } catch (const std::exception& e) {
    platform::OutputDebugString("sensor.xml: " + What(e));
  }
  driverkit::SdkCalls& sdk = driverkit::Sdk();
  if (!xml.empty()) {
    state.connectionOpen = sdk.QZOpen(0, xml.c_str()) != 0;
    // The library keeps a failed open's context until it is closed, and a later open would fail.
    if (!state.connectionOpen) sdk.QZClose();
  }
  if (state.connectionOpen) sdk.QZRequest(0, QZ_REQ_SET_POWERTIMEOUTS, reinterpret_cast<void*>(1), 0);
  platform::Sleep(OpenSettleMs);
  state.snapshotDue = true;
}

void CloseConnection() {
  DriverState& state = State();
  if (state.connectionOpen) {
    state.connectionOpen = false;
    driverkit::Sdk().QZClose();
  }
  for (auto& identifier : state.storedIdentifier) identifier.reset();
}

void ReopenConnection() {
  CloseConnection();
  OpenConnection();
  for (int channel = 1; channel <= ChannelCount; ++channel) {
    const char* ignored = nullptr;
    DetectChannel(static_cast<std::int16_t>(channel), &ignored);
  }
}

bool RecognizeSensors() {
  DriverState& state = State();
  if (!state.connectionOpen || state.runActive) return false;
  try {
    driverkit::SdkCalls& sdk = driverkit::Sdk();
    if (sdk.QZDetectSensor() == 0) return false;
    // The library writes only the status of a port it does not recognise.
    for (QZSensorInfo& info : state.staging) info = QZSensorInfo{};
    sdk.QZRecognizeSensor(state.staging.data());
    ++state.recognitionCount;
    state.recognised = true;
    return true;
  } catch (...) {
    driverkit::ExceptionBox("Internal error in DoRecognize. Please restart Bexil. (" + driverkit::CurrentExceptionText() +
                                ")",
                            "", true);
  }
  return false;
}

void TakeSnapshot() {
  DriverState& state = State();
  try {
    if (!state.snapshotDue && !Elapsed(platform::GetTickCount(), state.lastOneshotTick, SnapshotPacingMs)) return;
    if (!state.connectionOpen || state.runActive || !state.recognised) return;
    driverkit::SdkCalls& sdk = driverkit::Sdk();
    try {
      if (sdk.QZDetectSensor() != 0) return;
    } catch (...) {
      driverkit::ExceptionBox("B", "exception");
    }
    const bool due = state.snapshotDue;
    state.snapshotDue = false;
    if (state.recognitionCount != state.copiedCount) {
      state.working = state.staging;
      for (QZSensorInfo& info : state.working) StripControlCharacters(info);
      state.copiedCount = state.recognitionCount;
    }
    try {
      for (int port = 1; port <= PortCount; ++port) {
        if (!HasSensor(port)) continue;
        const std::size_t p = static_cast<std::size_t>(port - 1);
        const std::uint32_t interval =
            static_cast<std::uint32_t>(std::max<std::int32_t>(SensorOn(port).minReadingTimeUs, 0) / 250);
        if (!due && !Elapsed(platform::GetTickCount(), state.portOneshotTick[p], interval)) continue;
        std::array<float, SubChannelsPerPort> values = state.snapshot[p];
        if (sdk.QZOneshot(static_cast<std::uint32_t>(p), values.data(), static_cast<std::uint32_t>(SubChannelCount(port))) ==
            0)
          continue;
        state.snapshot[p] = values;
        const std::uint32_t now = platform::GetTickCount();
        state.lastOneshotTick = now;
        state.portOneshotTick[p] = now;
      }
    } catch (...) {
      driverkit::ExceptionBox("Internal error in DoSnapshot, please disconnect all sensors and re-try connecting them. (" +
                                  driverkit::CurrentExceptionText() + ")",
                              "", true);
    }
    try {
      sdk.QZDetectSensor();
    } catch (...) {
      driverkit::ExceptionBox("C", "exception");
    }
  } catch (...) {
    driverkit::ExceptionBox("doSnapShot", "exception");
  }
}

}  // namespace bexilce
