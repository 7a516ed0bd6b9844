// The sensor description file from arbitrary bytes: the database's whole open sequence, then the
// limits every table must keep whatever the file said, and lookups with ids taken from the input.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/ce/DevicePaths.h"
#include "sdk/database/SensorDatabase.h"
#include "sdk/database/SensorValues.h"
#include "testing/DeviceRoot.h"

namespace {

std::unique_ptr<harness::DeviceRoot> gDevice;
std::filesystem::path gRoot;

template <std::size_t N>
void CheckField(const char16_t (&field)[N]) {
  std::size_t n = 0;
  while (n < N && field[n]) ++n;
  if (n == N) std::abort();  // no terminating 0
  for (std::size_t i = n; i < N; ++i)
    if (field[i]) std::abort();  // not zero after the text
}

void CheckTables(const bexil::SensorDatabase& db) {
  using namespace bexil;
  for (const QZUnitRecord& u : db.units) {
    CheckField(u.id);
    CheckField(u.text);
    CheckField(u.name);
  }
  if (!db.accessTable.empty() && db.accessTable.size() != db.sensorIds.size() + 4) std::abort();
  for (const QZAccessRecord& r : db.accessTable) {
    CheckField(r.id);
    if (r.subChannelCount != 0 && (r.subChannelCount < 1 || r.subChannelCount > MaxSubChannels)) std::abort();
    if (r.unitCount < 0 || r.unitCount > MaxSensorUnits || r.readCount < 0 || r.readCount > MaxSensorUnits ||
        r.samplingCount < 0 || r.samplingCount > MaxSensorUnits)
      std::abort();
    for (const auto& numbers : r.subChannelUnits)
      for (std::int32_t n : numbers)
        if (n < 0 || n > MaxSensorUnits) std::abort();
    for (const auto& name : r.subChannelName) CheckField(name);
    for (const QZUnitBlock& u : r.units) CheckField(u.unit.text);
  }
  if (db.searchTable.size() > MaxSearchEntries || db.searchIndex.size() > MaxSearchEntries) std::abort();
  for (std::size_t j = 0; j < db.searchTable.size(); ++j) {
    const QZSearchRecord& s = db.searchTable[j];
    if (s.candidateCount < 0 || s.candidateCount > MaxCandidates ||
        static_cast<std::size_t>(s.candidateCount) != s.candidateId.size())
      std::abort();
    const std::int32_t i = db.searchIndex[j];
    if (i < 0 || static_cast<std::size_t>(i) >= db.sensorIds.size()) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gDevice = std::make_unique<harness::DeviceRoot>("sdb-fuzz");
  gRoot = gDevice->Root();
  std::atexit([] { gDevice.reset(); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::ofstream(gRoot / "sensor.xml", std::ios::binary | std::ios::trunc) << bytes;

  auto db = bexil::MakeSensorDatabase();
  // The open sequence stops at its first failing step; what was built so far stays.
  // An existing, readable file loads unless it is too large.
  const bool loaded = db->LoadDocument(u"\\sensor.xml");
  if (loaded != (static_cast<std::int64_t>(size) <= platform::MaxXmlFileBytes)) std::abort();
  if (!loaded) return 0;
  if (db->CheckVersion() && db->LoadUnits() && db->LoadSensorIds() && db->LoadAccessTable()) db->LoadSearchTable();
  CheckTables(*db);

  // Ids from the input, quotes and all, only ever select entries.
  const std::string id = bytes.substr(0, std::min(bytes.find('\n'), bytes.find('\0')));
  db->FindSensor(id);
  db->FindUnit(id);
  for (auto section : {bexil::SensorSection::Access, bexil::SensorSection::Search, bexil::SensorSection::File}) {
    if (auto entries = db->Entries(section, id)) {
      for (const platform::XmlNode& entry : *entries) {
        if (entry.Attribute("uid") != id) std::abort();
      }
    }
  }
  if (!std::isfinite(bexil::ReadReal(id))) std::abort();
  bexil::ReadNumberList(id, bexil::MaxSubChannels);
  bexil::ReadKeywordOrNumber(id);
  return 0;
}
