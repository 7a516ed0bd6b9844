#include "sdk/database/SensorDatabase.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "sdk/database/SensorValues.h"
#include "sdk/database/WideText.h"
#include "platform/xml/XmlDocument.h"

namespace bexil {

namespace {

constexpr std::string_view OldestXmlVersion = "20110410";
constexpr const char* VersionQuery = "/CONTACTS/ZRK_XML_VERSION";
constexpr const char* UnitQuery = "/CONTACTS/ZRK_UNIT_LIST/UNIT_LIST[@type=\"UNIT\"]";
constexpr const char* SensorQuery = "/CONTACTS/ZRK_SENSORS/SENSOR_LIST[@type=\"SCC\"]";

std::string SectionEntries(SensorSection section) {
  switch (section) {
    case SensorSection::Access:
      return "/CONTACTS/ZRK_SENSORS_SCC_ACCESS/SENSOR_LIST_ACCESS";
    case SensorSection::Search:
      return "/CONTACTS/ZRK_SENSORS_SEARCH/SENSOR_LIST_SEARCH";
    case SensorSection::File:
      break;
  }
  return "/CONTACTS/ZRK_SENSORS_FILE/SENSOR_LIST_FILE";
}

// The id is a variable of the query, never part of its text.
std::string EntryQuery(SensorSection section) { return SectionEntries(section) + "[@uid=$uid]"; }

// The first entry of a section for each uid, as EntryQuery finds it. One pass over the section
// rather than a query per sensor keeps loading linear in the size of the file.
using FirstEntries = std::unordered_map<std::string, platform::XmlNode>;

FirstEntries EntriesByUid(const platform::XmlDocument& document, SensorSection section) {
  FirstEntries first;
  if (auto nodes = document.SelectNodes(SectionEntries(section) + "[@uid]")) {
    for (const platform::XmlNode& node : *nodes) first.emplace(node.Attribute("uid"), node);
  }
  return first;
}

const platform::XmlNode* Find(const FirstEntries& entries, const std::string& id) {
  auto it = entries.find(id);
  return it == entries.end() ? nullptr : &it->second;
}

// An element of an entry, by its exact name: its trimmed text, or nothing when it is missing.
std::optional<std::string> Element(const platform::XmlNode& entry, std::string_view name) {
  const platform::XmlNode child = entry.Child(name);
  if (!child) return std::nullopt;
  return child.Text();
}

std::optional<std::string> Element(const platform::XmlNode& entry, std::string_view name, int n) {
  return Element(entry, std::string(name) + std::to_string(n));
}

template <std::size_t N>
void CopyText(char16_t (&field)[N], std::string_view utf8) {
  CopyToField(field, Utf16FromUtf8(utf8));
}

class XmlSensorDatabase final : public SensorDatabase {
 public:
  bool LoadDocument(const std::u16string& xmlPath) override {
    loaded_ = false;
    switch (document_.LoadFile(Utf8FromUtf16(xmlPath))) {
      case platform::XmlLoadStatus::Ok:
      // Not well-formed: the document stays empty and the version check refuses it.
      case platform::XmlLoadStatus::ParseError:
        loaded_ = true;
        return true;
      case platform::XmlLoadStatus::CannotOpen:
      case platform::XmlLoadStatus::TooLarge:
      case platform::XmlLoadStatus::NoMemory:
        break;
    }
    return false;
  }

  bool CheckVersion() override {
    const std::string text = document_.SelectSingleNode(VersionQuery).Text();
    xmlVersion_ = ReadNumber(text);
    return text >= OldestXmlVersion;
  }

  bool LoadUnits() override {
    auto nodes = document_.SelectNodes(UnitQuery);
    if (!nodes || nodes->empty()) return false;
    units.assign(nodes->size(), QZUnitRecord{});
    unitIds.assign(nodes->size(), std::string());
    for (std::size_t i = 0; i < nodes->size(); ++i) {
      const platform::XmlNode& node = (*nodes)[i];
      unitIds[i] = node.Child("UNIT_ID").Text();
      CopyText(units[i].id, unitIds[i]);
      CopyText(units[i].text, node.Child("UNIT_DISP").Text());
      CopyText(units[i].name, node.Child("UNIT_NAME").Text());
    }
    IndexUnits();
    return true;
  }

  bool LoadSensorIds() override {
    auto nodes = document_.SelectNodes(SensorQuery);
    if (!nodes || nodes->empty()) return false;
    sensorIds.clear();
    sensorIds.reserve(nodes->size());
    for (const platform::XmlNode& node : *nodes) sensorIds.push_back(node.Child("UNIQUE_ID").Text());
    return true;
  }

  bool LoadAccessTable() override {
    accessTable.assign(sensorIds.size() + 4, QZAccessRecord{});
    const FirstEntries entries = EntriesByUid(document_, SensorSection::Access);
    for (std::size_t i = 0; i < sensorIds.size(); ++i) {
      QZAccessRecord& r = accessTable[i];
      CopyText(r.id, sensorIds[i]);
      const platform::XmlNode* entry = Find(entries, sensorIds[i]);
      if (!entry) return false;
      ReadAccess(*entry, r);
    }
    return true;
  }

  bool LoadSearchTable() override {
    searchIndex.clear();
    const FirstEntries entries = EntriesByUid(document_, SensorSection::Search);
    std::vector<const platform::XmlNode*> used;
    for (std::size_t i = 0; i < sensorIds.size() && searchIndex.size() < MaxSearchEntries; ++i) {
      if (const platform::XmlNode* entry = Find(entries, sensorIds[i])) {
        searchIndex.push_back(static_cast<std::int32_t>(i));
        used.push_back(entry);
      }
    }
    if (searchIndex.empty()) return false;
    searchTable.assign(searchIndex.size(), QZSearchRecord{});
    for (std::size_t j = 0; j < searchIndex.size(); ++j) ReadSearch(*used[j], searchTable[j]);
    return true;
  }

  std::uint32_t XmlVersion() const override { return static_cast<std::uint32_t>(xmlVersion_); }

  const platform::XmlDocument* Document() const override { return loaded_ ? &document_ : nullptr; }

 private:
  void ReadAccess(const platform::XmlNode& entry, QZAccessRecord& r) const {
    auto number = [&](std::string_view name, std::int32_t& field) {
      if (auto text = Element(entry, name)) field = ReadNumber(*text);
    };
    if (auto text = Element(entry, "SCC_SENSORTYPE")) r.family = ReadKeyword(*text);
    number("SCC_ADDRESS", r.address);
    if (auto text = Element(entry, "SCC_CLK_SPEED")) r.clock = ReadKeyword(*text);
    if (auto text = Element(entry, "SCC_READ_TYPE")) r.readKind = ReadKeyword(*text);
    if (auto text = Element(entry, "SCC_REG_READ_BYTENUM")) r.byteCount = ReadKeywordOrNumber(*text);
    if (auto text = Element(entry, "SCC_DATA_SIGNED")) r.isSigned = ReadFlag(*text);
    number("SCC_RANGE_MIN", r.rawMin);
    number("SCC_RANGE_MAX", r.rawMax);
    number("SCC_RANGE_OFFSET", r.rawOffset);
    number("SCC_MIN_READINGTIMEUS", r.minReadingTimeUs);

    r.subChannelCount = 1;
    number("MULTIUNIT", r.subChannelCount);
    r.subChannelCount = std::clamp(r.subChannelCount, 1, MaxSubChannels);

    for (int n = 1; n <= MaxSensorUnits; ++n) {
      QZSamplingEntry& s = r.sampling[n - 1];
      auto bits = Element(entry, "SCC_SAMPLING_BIT", n);
      if (!bits) continue;
      s.bits = ReadNumber(*bits);
      if (auto text = Element(entry, "SCC_SAMPLING_MAX", n)) s.maxRate = ReadNumber(*text);
      if (auto text = Element(entry, "SCC_SAMPLING_DEFAULT", n)) s.defaultSetting = ReadNumber(*text);
      r.samplingCount = n;
    }

    for (int n = 1; n <= MaxSensorUnits; ++n) {
      auto unitId = Element(entry, "SENSOR_UNIT", n);
      if (!unitId) continue;
      QZUnitBlock& u = r.units[n - 1];
      u = QZUnitBlock{};
      u.unit = FindUnit(*unitId);
      if (auto text = Element(entry, "UNIT_RANGE_MIN", n)) u.rangeMin = ReadReal(*text);
      if (auto text = Element(entry, "UNIT_RANGE_MAX", n)) u.rangeMax = ReadReal(*text);
      if (auto text = Element(entry, "VALUE_SIGDIGITS", n)) u.sigDigits = ReadNumber(*text);
      // value = raw * scale + offset takes rawMin to rangeMin and rawMax to rangeMax.
      const float rawSpan = static_cast<float>(r.rawMax) - static_cast<float>(r.rawMin);
      const float unitSpan = u.rangeMax - u.rangeMin;
      r.scale[n - 1] = (rawSpan != 0 && unitSpan != 0) ? unitSpan / rawSpan : 0.0f;
      r.offset[n - 1] = u.rangeMin - static_cast<float>(r.rawMin) * r.scale[n - 1];
      r.unitCount = n;
    }

    for (int n = 1; n <= MaxSensorUnits; ++n) {
      const int k = n - 1;
      if (auto text = Element(entry, "SCC_REG_READ_ADDRESS", n)) {
        r.readRegister[k] = ReadNumber(*text);
        if (auto mask = Element(entry, "SCC_REG_READ_BITMASK", n)) r.readMask[k] = ReadNumber(*mask);
        r.readCount = n;
      } else {
        r.readRegister[k] = -1;
      }
      auto kind = Element(entry, "SCC_REG_SETUP_WRITE_TYPE", n);
      r.setupKind[k] = kind ? ReadKeyword(*kind) : -1;
      auto reg = Element(entry, "SCC_REG_SETUP_WRITE_ADDRESS", n);
      r.setupRegister[k] = reg ? ReadNumber(*reg) : 255;
      // A plain number is not a byte count here.
      if (auto text = Element(entry, "SCC_REG_SETUP_WRITE_BYTENUM", n)) r.setupByteCount[k] = ReadKeyword(*text);
      if (auto text = Element(entry, "SCC_REG_SETUP_WRITE_DATA", n)) r.setupData[k] = ReadNumber(*text);
      if (auto text = Element(entry, "SCC_REG_SETUP_DELAY", n)) r.setupDelay[k] = ReadNumber(*text);
    }

    for (int n = 1; n <= MaxSubChannels; ++n) {
      std::int32_t(&numbers)[MaxSubChannels] = r.subChannelUnits[n - 1];
      std::fill(std::begin(numbers), std::end(numbers), 0);
      if (auto text = Element(entry, "MULTIUNIT_INDEX", n)) {
        const std::vector<std::int32_t> list = ReadNumberList(*text, MaxSubChannels);
        // A number that names no unit of the record would index past it.
        for (std::size_t i = 0; i < list.size(); ++i)
          numbers[i] = (list[i] >= 1 && list[i] <= MaxSensorUnits) ? list[i] : 0;
      }
      CopyText(r.subChannelName[n - 1], Element(entry, "MULTIUNIT_SUBNAME", n).value_or(std::string()));
    }
  }

  static void ReadSearch(const platform::XmlNode& entry, QZSearchRecord& s) {
    if (auto text = Element(entry, "SCC_ADDRESS")) s.address = ReadNumber(*text);
    if (auto text = Element(entry, "SCC_CLK_SPEED")) s.clock = ReadKeyword(*text);
    if (auto text = Element(entry, "SCC_READ_TYPE")) s.readKind = ReadKeyword(*text);
    if (auto text = Element(entry, "SCC_REG_READ_BYTENUM")) s.byteCount = ReadKeywordOrNumber(*text);
    if (auto text = Element(entry, "SCC_REG_READ_ADDRESS")) s.reg = ReadNumber(*text);
    if (auto text = Element(entry, "SCC_REG_READ_BITMASK")) s.mask = ReadNumber(*text);
    for (int n = 1; n <= MaxCandidates; ++n) {
      auto id = Element(entry, "SCC_REG_READ_UNIQUE_ID", n);
      if (!id) break;
      s.candidateId.push_back(std::move(*id));
      if (auto text = Element(entry, "SCC_REG_READ_VALUE_MIN", n))
        s.minValue[n - 1] = static_cast<std::uint32_t>(ReadNumber(*text));
      if (auto text = Element(entry, "SCC_REG_READ_VALUE_MAX", n))
        s.maxValue[n - 1] = static_cast<std::uint32_t>(ReadNumber(*text));
      s.candidateCount = n;
    }
  }

  platform::XmlDocument document_;
  bool loaded_ = false;
  std::int32_t xmlVersion_ = 0;
};

std::mutex factoryMutex;
SensorDatabaseFactory installedFactory;

}  // namespace

std::int32_t UnitNumberAt(const QZAccessRecord& record, std::uint32_t subChannel, std::uint32_t position) {
  constexpr auto Row = static_cast<std::uint32_t>(MaxSubChannels);
  if (subChannel >= Row || position >= Row * Row - subChannel * Row) return 0;
  const std::uint32_t entry = subChannel * Row + position;
  const std::int32_t number = record.subChannelUnits[entry / Row][entry % Row];
  return number >= 1 && number <= record.unitCount && number <= MaxSensorUnits ? number : 0;
}

const QZUnitBlock* UnitAt(const QZAccessRecord& record, std::uint32_t subChannel, std::uint32_t position) {
  const std::int32_t number = UnitNumberAt(record, subChannel, position);
  return number > 0 ? &record.units[number - 1] : nullptr;
}

SensorDatabase::~SensorDatabase() = default;

std::optional<std::vector<platform::XmlNode>> SensorDatabase::Entries(SensorSection section,
                                                                      std::string_view id) const {
  const platform::XmlDocument* document = Document();
  if (!document) return std::nullopt;
  return document->SelectNodes(EntryQuery(section), {{"uid", std::string(id)}});
}

int SensorDatabase::FindSensor(std::string_view id) const {
  for (std::size_t i = 0; i < sensorIds.size(); ++i) {
    if (sensorIds[i] == id) return static_cast<int>(i);
  }
  return -1;
}

void SensorDatabase::IndexUnits() {
  unitIndex.clear();
  unitIndex.reserve(unitIds.size());
  for (std::size_t i = 0; i < units.size() && i < unitIds.size(); ++i) unitIndex[unitIds[i]] = i;
}

QZUnitRecord SensorDatabase::FindUnit(std::string_view id) const {
  const auto found = unitIndex.find(std::string(id));
  if (found == unitIndex.end() || found->second >= units.size()) return QZUnitRecord{};
  return units[found->second];
}

QZAccessRecord* SensorDatabase::Access(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= accessTable.size()) return nullptr;
  return &accessTable[static_cast<std::size_t>(index)];
}

const QZAccessRecord* SensorDatabase::Access(int index) const {
  return const_cast<SensorDatabase*>(this)->Access(index);
}

std::unique_ptr<SensorDatabase> MakeSensorDatabase() {
  SensorDatabaseFactory factory;
  {
    std::lock_guard lock(factoryMutex);
    factory = installedFactory;
  }
  if (factory) return factory();
  return std::make_unique<XmlSensorDatabase>();
}

void SetSensorDatabaseFactory(SensorDatabaseFactory factory) {
  std::lock_guard lock(factoryMutex);
  installedFactory = std::move(factory);
}

}  // namespace bexil
