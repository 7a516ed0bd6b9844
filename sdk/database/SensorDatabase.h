#pragma once
// The sensor description database inside the device context: the loaded document and the
// tables the open sequence builds from it, one step at a time (the open chain maps each step's
// failure to its own last error). The steps are virtual so that tests can script them; the
// tables and their lookups are the same for every database.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/xml/XmlDocument.h"

namespace bexil {

// Limits of the records; a file that gives more is clamped to them.
constexpr int MaxSensorUnits = 8;      // units, sampling entries, register reads, set-up writes
constexpr int MaxSubChannels = 4;      // sub-channels, and unit numbers per sub-channel
constexpr int MaxCandidates = 128;     // candidates of one search entry
constexpr int MaxSearchEntries = 256;  // search entries used

// Texts are cut to one less than their field and always end in a 0; the rest of a field is 0.
struct QZUnitRecord {
  char16_t id[16];
  char16_t text[16];
  char16_t name[16];
};

struct QZUnitBlock {
  QZUnitRecord unit;
  float rangeMin;
  float rangeMax;
  std::int32_t sigDigits;
};

struct QZSamplingEntry {
  std::int32_t bits;
  std::int32_t defaultSetting;
  std::int32_t maxRate;
};

struct QZAccessRecord {
  char16_t id[64];
  std::int32_t clock;
  std::int32_t family;
  std::int32_t address;
  std::int32_t readKind;
  std::int32_t byteCount;
  std::int32_t isSigned;
  std::int32_t rawMax;
  std::int32_t rawMin;
  std::int32_t rawOffset;
  std::int32_t unitCount;
  QZUnitBlock units[MaxSensorUnits];
  float scale[MaxSensorUnits];
  float offset[MaxSensorUnits];
  std::int32_t samplingCount;
  QZSamplingEntry sampling[MaxSensorUnits];
  std::int32_t minReadingTimeUs;
  std::int32_t readCount;
  std::int32_t readRegister[MaxSensorUnits];
  std::int32_t readMask[MaxSensorUnits];
  std::int32_t setupKind[MaxSensorUnits];
  std::int32_t setupByteCount[MaxSensorUnits];
  std::int32_t setupRegister[MaxSensorUnits];
  std::int32_t setupData[MaxSensorUnits];
  std::int32_t setupDelay[MaxSensorUnits];
  std::int32_t subChannelCount;
  // 1-based unit numbers (1..8) per sub-channel, 0 = none.
  std::int32_t subChannelUnits[MaxSubChannels][MaxSubChannels];
  char16_t subChannelName[MaxSubChannels][40];
};

struct QZSearchRecord {
  std::int32_t address = 0;
  std::int32_t clock = 0;
  std::int32_t readKind = 0;
  std::int32_t byteCount = 0;
  std::int32_t reg = 0;  // the register address read
  std::int32_t mask = 0;
  std::int32_t candidateCount = 0;
  std::uint32_t minValue[MaxCandidates]{};
  std::uint32_t maxValue[MaxCandidates]{};
  std::vector<std::string> candidateId;  // candidateCount texts, whole
  int matched = -1;                      // the candidate recognition matched, -1 none
};

// The unit a sub-channel's list names at `position`: entry subChannel * 4 + position of the
// record's 16-entry list (so positions 4..7 reach into the next sub-channel's entries, as the
// unit request counts them). Null when the entry lies past the list, is 0 or names no unit of
// the record.
const QZUnitBlock* UnitAt(const QZAccessRecord& record, std::uint32_t subChannel, std::uint32_t position);
// The same entry's unit number (1-based), 0 when there is none.
std::int32_t UnitNumberAt(const QZAccessRecord& record, std::uint32_t subChannel, std::uint32_t position);

// The sections whose entries belong to one sensor id.
enum class SensorSection { Access, Search, File };

class SensorDatabase {
 public:
  virtual ~SensorDatabase();

  // xmlPath is a device path.
  virtual bool LoadDocument(const std::u16string& xmlPath) = 0;
  // Also sets the version number.
  virtual bool CheckVersion() = 0;
  virtual bool LoadUnits() = 0;
  virtual bool LoadSensorIds() = 0;
  virtual bool LoadAccessTable() = 0;
  virtual bool LoadSearchTable() = 0;
  virtual std::uint32_t XmlVersion() const = 0;
  // The loaded document; null when there is none.
  virtual const platform::XmlDocument* Document() const { return nullptr; }

  // The entries of a section whose uid is `id`, in document order; nullopt without a document.
  std::optional<std::vector<platform::XmlNode>> Entries(SensorSection section, std::string_view id) const;

  // The sensor's index: the first id that equals (exactly), else -1.
  int FindSensor(std::string_view id) const;
  // The last unit whose UNIT_ID equals; all zero when none does.
  QZUnitRecord FindUnit(std::string_view id) const;
  int SensorCount() const { return static_cast<int>(sensorIds.size()); }
  // A sensor's record (0..SensorCount()-1) or a port's spare record (SensorCount()+port);
  // null outside the table.
  QZAccessRecord* Access(int index);
  const QZAccessRecord* Access(int index) const;
  QZAccessRecord* SpareAccess(int port) { return Access(SensorCount() + port); }

  std::vector<QZUnitRecord> units;
  std::vector<std::string> unitIds;    // each unit's UNIT_ID, whole
  // UNIT_ID -> the last unit of that id, made by IndexUnits once the units are read: every unit
  // an access entry names is found without going through the list.
  std::unordered_map<std::string, std::size_t> unitIndex;
  void IndexUnits();
  std::vector<std::string> sensorIds;  // the sensor list in file order, whole
  std::vector<QZAccessRecord> accessTable;  // SensorCount() + 4 records
  std::vector<std::int32_t> searchIndex;    // sensor indexes with a search entry, in list order
  std::vector<QZSearchRecord> searchTable;  // record j belongs to sensor searchIndex[j]
};

using SensorDatabaseFactory = std::function<std::unique_ptr<SensorDatabase>()>;

// The database each new device context gets: the one read from the sensor description file.
std::unique_ptr<SensorDatabase> MakeSensorDatabase();
// For tests; an empty factory brings the library's own back.
void SetSensorDatabaseFactory(SensorDatabaseFactory factory);

}  // namespace bexil
