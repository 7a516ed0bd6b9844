/*
 * Loads sensor files through QZOpen and checks both the error codes and the tables that come out.
 * The input is either the fixture's sample text with a few edits or a small one-sensor file
 * wrapped around the fragment under test; WriteXml stores it for QZOpen, and Database() then gives
 * the result for inspection. One test puts endless files in its place instead. Database() is read
 * while the library is open, so the table-driven load tests close it at the end of a case, before
 * the next file is written.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "sdk/tests/SdkFixture.h"
#include "sdk/database/WideText.h"
#include "testing/EndlessFiles.h"

using namespace bexil;

namespace {

// Only the first occurrence changes. A missing pattern is recorded as a test failure, so a case
// cannot quietly run on the unedited sample after the sample has changed.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The search goes on behind the inserted text, so `to` may contain `from` without looping. `from`
// must not be empty, and unlike Replace, a pattern that is not there goes unreported.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Cuts out the first element that starts with `open` up to its closing tag.
std::string Remove(std::string text, const std::string& open, const std::string& close) {
  const std::size_t at = text.find(open);
  EXPECT_NE(at, std::string::npos) << open;
  if (at == std::string::npos) return text;
  // The search for the closing tag starts at the opening one, so an equal tag of an earlier
  // element is not taken.
  const std::size_t end = text.find(close, at);
  return text.erase(at, end + close.size() - at);
}

// One sensor "S" with the given access entry, two units and a search entry.
std::string OneSensor(const std::string& access, const std::string& extraUnits = "") {
  // The version lies above the oldest accepted one, 20110410. `extraUnits` follows the two
  // built-in units, so a unit id repeated there is the later one in the file.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CONTACTS>\n"
         "<ZRK_XML_VERSION>20140203</ZRK_XML_VERSION>\n<ZRK_UNIT_LIST>\n"
         "<UNIT_LIST type=\"UNIT\"><UNIT_ID>U_hPa</UNIT_ID><UNIT_DISP>hPa</UNIT_DISP><UNIT_NAME>Pressure</UNIT_NAME>"
         "</UNIT_LIST>\n"
         "<UNIT_LIST type=\"UNIT\"><UNIT_ID>U_m</UNIT_ID><UNIT_DISP>m</UNIT_DISP><UNIT_NAME>Altitude</UNIT_NAME>"
         "</UNIT_LIST>\n" +
         extraUnits +
         "</ZRK_UNIT_LIST>\n"
         "<ZRK_SENSORS><SENSOR_LIST type=\"SCC\"><UNIQUE_ID>S</UNIQUE_ID></SENSOR_LIST></ZRK_SENSORS>\n"
         "<ZRK_SENSORS_SCC_ACCESS><SENSOR_LIST_ACCESS uid=\"S\">" +
         access +
         "</SENSOR_LIST_ACCESS></ZRK_SENSORS_SCC_ACCESS>\n"
         "<ZRK_SENSORS_SEARCH><SENSOR_LIST_SEARCH uid=\"S\"><SCC_REG_READ_UNIQUE_ID1>S</SCC_REG_READ_UNIQUE_ID1>"
         "</SENSOR_LIST_SEARCH></ZRK_SENSORS_SEARCH>\n</CONTACTS>\n";
}

std::u16string Text(const char16_t* field, std::size_t width) { return std::u16string(FieldText(field, width)); }
template <std::size_t N>
std::u16string Text(const char16_t (&field)[N]) {
  // The two arguments select the plain overload above, which takes the width that the array type
  // supplied here.
  return Text(field, N);
}

// Every field of width N holds at most N - 1 characters and zeros after them.
template <std::size_t N>
bool Terminated(const char16_t (&field)[N]) {
  std::size_t n = 0;
  while (n < N && field[n]) ++n;
  // Without a zero among the N places there is no terminator, and the bound is tested before the
  // element so that the count never reads past the field.
  if (n == N) return false;
  // Looking beyond the first zero also catches remains of a longer text or uncleared memory.
  for (std::size_t i = n; i < N; ++i)
    if (field[i]) return false;
  return true;
}

}  // namespace

// The expected positions and values are those of the sample file, so inserting or reordering
// entries there means adjusting them here. The size assertions stop the test before an index could
// go beyond a short table.
TEST_F(SdkTest, TheSampleFileOpensIntoTheDatabase) {
  ASSERT_EQ(QZOpen(0, Xml), 1);
  ASSERT_EQ(QZGetLastError(), QZ_OK);
  const SensorDatabase& db = Database();
  EXPECT_EQ(db.XmlVersion(), 20240301u);

  // The unit list reaches the positions that sensors describing themselves name.
  ASSERT_GE(db.units.size(), 50u);
  EXPECT_EQ(Text(db.units[0].text), u"V");
  EXPECT_EQ(Text(db.units[3].text), u"pH");
  EXPECT_EQ(Text(db.units[6].text), u"°C");
  // The ids count from 1 and the positions from 0, so position 33 holds Unit_034.
  EXPECT_EQ(Text(db.units[33].id), u"Unit_034");
  EXPECT_EQ(Text(db.units[48].id), u"Unit_049");
  // Fifteen characters are left, and the place after them goes to the terminator.
  EXPECT_EQ(Text(db.units[10].name), u"Relative humidi") << "cut to its field";

  const std::vector<std::string> ids = {"SC_VOLTAGE", "SC_BAROMETER_TYPEC", "SC_CURRENT", "SC_FORCE", "SC_HUMIDITY",
                                        "SC_GPS"};
  ASSERT_EQ(db.sensorIds, ids);
  // Six sensors and four spare records make ten; the spare ones are reached by port through
  // SpareAccess, not through the sensor list.
  ASSERT_EQ(db.accessTable.size(), ids.size() + 4);
  // FindSensor gives the position in sensorIds, compares case-sensitively and answers -1 for an
  // unknown id.
  EXPECT_EQ(db.FindSensor("SC_FORCE"), 3);
  EXPECT_EQ(db.FindSensor("sc_force"), -1);
  EXPECT_EQ(db.FindSensor("SC_CONTROLLER_MEMORY"), -1) << "described by its own memory";

  // Search entries follow the sensor list, not the file: the controller entry comes first there.
  EXPECT_EQ(db.searchIndex, (std::vector<std::int32_t>{0, 1, 2, 4, 5}));
  // searchIndex gives the sensor-list position that each search record belongs to. Position 3,
  // SC_FORCE, is absent because it has no search entry of its own: it is a candidate in the
  // controller entry, which is filed under sensor 4 and so lands at searchTable[3].
  ASSERT_EQ(db.searchTable.size(), 5u);
  const QZSearchRecord& controller = db.searchTable[3];
  EXPECT_EQ(controller.address, 0x71);
  ASSERT_EQ(controller.candidateCount, 3);
  EXPECT_EQ(controller.candidateId[0], "SC_FORCE");
  // The first character sits in the top byte: K, 6, 0, A are 0x4B, 0x36, 0x30, 0x41.
  EXPECT_EQ(controller.minValue[0], 0x4B363041u) << "\"K60A\"";
  // The wide range has to come last. It also contains 0x4B363041, so a search that takes the first
  // matching range would otherwise never reach SC_FORCE.
  EXPECT_EQ(controller.candidateId[2], "SC_CONTROLLER_MEMORY");
  EXPECT_EQ(controller.minValue[2], 1u);
  EXPECT_EQ(controller.maxValue[2], 0xFFFFFFFEu) << "the catch-all leaves out a port where nothing answers";
  EXPECT_EQ(controller.matched, -1);
  const QZSearchRecord& current = db.searchTable[2];
  EXPECT_EQ(current.clock, 6);
  EXPECT_EQ(current.readKind, 128);
  EXPECT_EQ(current.byteCount, 4);
  // All 32 bits set, which reads as -1 in the signed field.
  EXPECT_EQ(current.mask, -1);
  EXPECT_EQ(current.minValue[0], 0x5A323041u) << "\"Z20A\"";

  const QZAccessRecord& voltage = *db.Access(0);
  EXPECT_EQ(Text(voltage.id), u"SC_VOLTAGE");
  EXPECT_EQ(voltage.family, 1);
  EXPECT_EQ(voltage.readKind, 160);
  EXPECT_EQ(voltage.readMask[0], 0x3FFF);
  EXPECT_EQ(voltage.unitCount, 2);
  EXPECT_EQ(Text(voltage.units[1].unit.text), u"mV");
  // Raw 0 to 16383 maps onto -10 to 10: the span of 20 divided by 16383 is the scale, and raw 0
  // gives the offset of -10.
  EXPECT_FLOAT_EQ(voltage.scale[0], 20.0f / 16383.0f);
  EXPECT_FLOAT_EQ(voltage.offset[0], -10.0f);
  EXPECT_EQ(voltage.sampling[0].maxRate, 100000);
  EXPECT_EQ(voltage.subChannelCount, 1);
  // Unit numbers count from 1, so 1 and 2 name units[0] and units[1]; 0 stands for no unit.
  EXPECT_EQ(voltage.subChannelUnits[0][0], 1);
  EXPECT_EQ(voltage.subChannelUnits[0][1], 2);

  const QZAccessRecord& barometer = *db.Access(1);
  EXPECT_EQ(barometer.readCount, 3);
  EXPECT_EQ(barometer.readRegister[2], 0xF7);
  // Only the first readCount registers are in use, and the next slot shows the unused mark, -1.
  EXPECT_EQ(barometer.readRegister[3], -1);
  EXPECT_EQ(barometer.setupKind[0], 130);
  EXPECT_EQ(barometer.setupKind[2], -1);
  EXPECT_EQ(barometer.setupRegister[1], 0xF4);
  // An unused setup slot has kind -1 but register 255, so the two fields do not share one unused
  // mark.
  EXPECT_EQ(barometer.setupRegister[2], 255);
  EXPECT_EQ(barometer.setupByteCount[1], 1);
  EXPECT_EQ(barometer.setupData[1], 0x34);
  EXPECT_EQ(barometer.setupDelay[0], 5);
  EXPECT_EQ(barometer.subChannelCount, 3);
  EXPECT_EQ(Text(barometer.subChannelName[2]), u"Temperature");
  EXPECT_FLOAT_EQ(barometer.units[0].rangeMin, 300.0f);

  const QZAccessRecord& currentRecord = *db.Access(2);
  EXPECT_EQ(currentRecord.family, 6);
  EXPECT_EQ(db.Access(3)->isSigned, 1);
  EXPECT_EQ(db.Access(3)->rawMin, -32768);

  const QZAccessRecord& humidity = *db.Access(4);
  EXPECT_EQ(humidity.byteCount, 4);
  EXPECT_EQ(humidity.readCount, 1) << "three sub-channels from one item";
  EXPECT_EQ(humidity.readMask[0], -1);
  EXPECT_EQ(humidity.subChannelCount, 3);
  // Unit numbers run on across the sub-channels of a sensor instead of restarting: the second
  // sub-channel ends with unit 3 and the third begins with unit 4, which is units[3].
  EXPECT_EQ(humidity.subChannelUnits[1][1], 3);
  EXPECT_EQ(humidity.subChannelUnits[2][0], 4);
  EXPECT_EQ(Text(humidity.units[4].unit.text), u"°F");

  // The spare records of the ports are there, zero.
  for (int p = 0; p < PortCount; ++p) {
    const QZAccessRecord* spare = Database().SpareAccess(p);
    ASSERT_NE(spare, nullptr);
    EXPECT_EQ(spare->id[0], 0);
  }
  // Ports run from 0 to 3, and an index outside the range gives null, as does a negative sensor
  // index below.
  EXPECT_EQ(Database().SpareAccess(4), nullptr);
  EXPECT_EQ(Database().Access(-1), nullptr);

  // The file entries stay in the document for binding.
  auto files = db.Entries(SensorSection::File, "SC_FORCE");
  ASSERT_TRUE(files);
  ASSERT_EQ(files->size(), 1u);
  EXPECT_EQ(files->front().Child("WHOAMISTRING").Text(), "K60A");
}

// Each case edits the sample, opens it and compares the last error. Cases that expect QZ_OK show
// which oddities are tolerated, and how the loader trims them.
TEST_F(SdkTest, BadFilesMadeFromTheSampleGiveTheirCodes) {
  const std::string sample = SampleXml();
  std::string manySensors, manyAccess, manySearch;
  // 300 extra sensors go beyond the 256 search records. Each also gets an access entry, since a
  // listed sensor without one makes the whole load fail, as the case "missing access entry" shows.
  for (int i = 0; i < 300; ++i) {
    const std::string id = "SC_EXTRA" + std::to_string(i);
    manySensors += "<SENSOR_LIST type=\"SCC\"><UNIQUE_ID>" + id + "</UNIQUE_ID></SENSOR_LIST>";
    manyAccess += "<SENSOR_LIST_ACCESS uid=\"" + id + "\"/>";
    manySearch += "<SENSOR_LIST_SEARCH uid=\"" + id + "\"/>";
  }
  std::string manyCandidates;
  // With candidate 1 already in the sample this makes 130, two more than a search record keeps.
  for (int n = 2; n <= 130; ++n) {
    manyCandidates += "<SCC_REG_READ_UNIQUE_ID" + std::to_string(n) + ">X" + std::to_string(n) + "</SCC_REG_READ_UNIQUE_ID" +
                      std::to_string(n) + ">";
  }
  // Longer than both the 39 characters of a sub-channel name and the 15 of a unit text; the id
  // below has 73 characters against 63 that fit.
  const std::string longName(60, 'n');
  const std::string longId = "SC_" + std::string(70, 'L');

  // `make` turns the sample into the file to load, `code` is the expected last error, and `check`
  // may be empty and runs only after a successful open.
  struct Case {
    const char* name;
    std::function<std::string(const std::string&)> make;
    std::uint32_t code;
    std::function<void(const SensorDatabase&)> check;
  };
  const std::vector<Case> cases = {
      {"missing version",
       [](const std::string& s) { return Remove(s, "<ZRK_XML_VERSION>", "</ZRK_XML_VERSION>"); }, QZ_ERR_XMLVERSION, nullptr},
      {"version one day too old",
       [](const std::string& s) { return Replace(s, "20240301", "20110409"); }, QZ_ERR_XMLVERSION, nullptr},
      {"version as short text", [](const std::string& s) { return Replace(s, "20240301", "2011"); },
       QZ_ERR_XMLVERSION, nullptr},
      {"oldest version", [](const std::string& s) { return Replace(s, "20240301", "20110410"); }, QZ_OK,
       [](const SensorDatabase& db) { EXPECT_EQ(db.XmlVersion(), 20110410u); }},
      {"version with a line break", [](const std::string& s) { return Replace(s, "20240301", "20130916\n    "); },
       QZ_OK, [](const SensorDatabase& db) { EXPECT_EQ(db.XmlVersion(), 20130916u); }},
      {"unparsable XML", [](const std::string& s) { return s.substr(0, s.size() / 2); }, QZ_ERR_XMLVERSION, nullptr},
      {"not XML at all", [](const std::string&) { return std::string("\x01\x02 sensor"); }, QZ_ERR_XMLVERSION, nullptr},
      {"an undeclared entity", [](const std::string& s) { return Replace(s, "<UNIT_DISP>V<", "<UNIT_DISP>&deg;C<"); },
       QZ_ERR_XMLVERSION, nullptr},
      {"a reference to character 0",
       [](const std::string& s) { return Replace(s, "<UNIT_DISP>V<", "<UNIT_DISP>V&#0;<"); }, QZ_ERR_XMLVERSION, nullptr},
      {"no unit entry", [](const std::string& s) { return ReplaceAll(s, "type=\"UNIT\"", "type=\"unit\""); },
       QZ_ERR_TABLELOAD, nullptr},
      {"no sensor entry", [](const std::string& s) { return ReplaceAll(s, "type=\"SCC\"", "type=\"CSS\""); },
       QZ_ERR_TABLELOAD, nullptr},
      {"missing access entry",
       [](const std::string& s) { return Remove(s, "<SENSOR_LIST_ACCESS uid=\"SC_FORCE\">", "</SENSOR_LIST_ACCESS>"); },
       QZ_ERR_TABLELOAD, nullptr},
      {"an empty id and an access entry without uid",
       [](const std::string& s) {
         // A list entry without UNIQUE_ID counts as a sensor with an empty id. The access entry
         // added next has no uid at all, which does not match that empty id, so the load fails.
         std::string t = Replace(s, "</ZRK_SENSORS>", "<SENSOR_LIST type=\"SCC\"/></ZRK_SENSORS>");
         return Replace(t, "</ZRK_SENSORS_SCC_ACCESS>", "<SENSOR_LIST_ACCESS/></ZRK_SENSORS_SCC_ACCESS>");
       },
       QZ_ERR_TABLELOAD, nullptr},
      {"an empty id and an access entry with an empty uid",
       [](const std::string& s) {
         std::string t = Replace(s, "</ZRK_SENSORS>", "<SENSOR_LIST type=\"SCC\"/></ZRK_SENSORS>");
         // The entry without uid comes first and carries address 9. Getting 5 proves that it was
         // passed over and that only a uid that is present and empty matches the empty id.
         return Replace(t, "</ZRK_SENSORS_SCC_ACCESS>",
                        "<SENSOR_LIST_ACCESS><SCC_ADDRESS>9</SCC_ADDRESS></SENSOR_LIST_ACCESS>"
                        "<SENSOR_LIST_ACCESS uid=\"\"><SCC_ADDRESS>5</SCC_ADDRESS></SENSOR_LIST_ACCESS>"
                        "</ZRK_SENSORS_SCC_ACCESS>");
       },
       QZ_OK, [](const SensorDatabase& db) { EXPECT_EQ(db.Access(db.SensorCount() - 1)->address, 5); }},
      {"no search entry",
       [](const std::string& s) { return ReplaceAll(s, "<SENSOR_LIST_SEARCH uid=\"SC_", "<SENSOR_LIST_SEARCH uid=\"XX_"); },
       QZ_ERR_TABLELOAD, nullptr},
      {"over-long texts",
       [&](const std::string& s) {
         std::string t = Replace(s, "<MULTIUNIT_SUBNAME1>Voltage<", "<MULTIUNIT_SUBNAME1>" + longName + "<");
         t = Replace(t, "<UNIT_DISP>V<", "<UNIT_DISP>" + longName + "<");
         // The id has to change everywhere at once, because the sensor list, the access entry and
         // the search entry are joined by it; changing only one would fail the load instead of
         // testing the cut.
         return ReplaceAll(t, "SC_VOLTAGE", longId);
       },
       QZ_OK,
       [&](const SensorDatabase& db) {
         EXPECT_EQ(db.sensorIds[0], longId) << "the list keeps the whole id";
         const QZAccessRecord& r = *db.Access(0);
         EXPECT_TRUE(Terminated(r.id));
         // The record keeps 63 of the 73 characters, while the sensor list and the candidate ids
         // keep them all.
         EXPECT_EQ(Text(r.id), Utf16FromUtf8(longId.substr(0, 63)));
         EXPECT_TRUE(Terminated(r.subChannelName[0]));
         EXPECT_EQ(Text(r.subChannelName[0]).size(), 39u);
         EXPECT_EQ(r.subChannelName[1][0], 0) << "the next name is untouched";
         EXPECT_TRUE(Terminated(db.units[0].text));
         EXPECT_TRUE(Terminated(r.units[0].unit.text));
         EXPECT_EQ(Text(r.units[0].unit.text).size(), 15u);
         EXPECT_EQ(db.searchTable[0].candidateId[0], longId);
       }},
      {"out-of-range limits",
       [&](const std::string& s) {
         // The sub-channel count is held within 1 to 4: the 9 given to the voltage sensor becomes
         // 4, and the 0 given to the barometer becomes 1.
         std::string t = Replace(s, "<MULTIUNIT>1</MULTIUNIT>", "<MULTIUNIT>9</MULTIUNIT>");
         t = Replace(t, "<MULTIUNIT>3</MULTIUNIT>", "<MULTIUNIT>0</MULTIUNIT>");
         // The first four numbers are taken, 1, 2, 9 and -1, and the two that name no unit then
         // become 0.
         t = Replace(t, "<MULTIUNIT_INDEX1>1,2</MULTIUNIT_INDEX1>", "<MULTIUNIT_INDEX1>1,2,9,-1,3,4</MULTIUNIT_INDEX1>");
         t = Replace(t, "<SENSOR_UNIT1>Unit_001", "<SENSOR_UNIT9>Unit_002</SENSOR_UNIT9><SENSOR_UNIT1>Unit_001");
         t = Replace(t, "<SCC_REG_READ_UNIQUE_ID1>SC_VOLTAGE</SCC_REG_READ_UNIQUE_ID1>",
                     "<SCC_REG_READ_UNIQUE_ID1>SC_VOLTAGE</SCC_REG_READ_UNIQUE_ID1>" + manyCandidates);
         // The extra sensors are appended, so the sample's own sensors keep positions 0 to 5.
         t = Replace(t, "</ZRK_SENSORS>", manySensors + "</ZRK_SENSORS>");
         t = Replace(t, "</ZRK_SENSORS_SCC_ACCESS>", manyAccess + "</ZRK_SENSORS_SCC_ACCESS>");
         return Replace(t, "</ZRK_SENSORS_SEARCH>", manySearch + "</ZRK_SENSORS_SEARCH>");
       },
       QZ_OK,
       [](const SensorDatabase& db) {
         const QZAccessRecord& voltage = *db.Access(0);
         EXPECT_EQ(voltage.subChannelCount, 4);
         EXPECT_EQ(voltage.unitCount, 2) << "no unit 9";
         EXPECT_EQ(voltage.subChannelUnits[0][0], 1);
         EXPECT_EQ(voltage.subChannelUnits[0][1], 2);
         EXPECT_EQ(voltage.subChannelUnits[0][2], 0) << "9 names no unit";
         EXPECT_EQ(voltage.subChannelUnits[0][3], 0) << "nor does -1; numbers past the fourth are dropped";
         EXPECT_EQ(db.Access(1)->subChannelCount, 1);
         // Six from the sample and 300 extra: the sensor list is not held to the 256 of the search
         // table.
         EXPECT_EQ(db.sensorIds.size(), 306u);
         EXPECT_EQ(db.searchTable.size(), 256u);
         // The sample fills five records, so the last of the 256 belongs to extra sensor 250. That
         // one is at position 6 + 250 = 256, one more than its record number, because SC_FORCE has
         // no search entry.
         EXPECT_EQ(db.searchIndex.back(), 255 + 1) << "the first 256 in list order";
         EXPECT_EQ(db.searchTable[0].candidateCount, 128);
         EXPECT_EQ(db.searchTable[0].candidateId[127], "X128");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteXml(c.make(sample));
    EXPECT_EQ(QZOpen(0, Xml), c.code == QZ_OK ? 1 : 0);
    EXPECT_EQ(QZGetLastError(), c.code);
    if (c.check && c.code == QZ_OK) c.check(Database());
    // Closing also follows a failed open, so the next case starts from a closed library either
    // way.
    QZClose();
  }
}

TEST_F(SdkTest, ASensorFileThatNeverEndsCannotBeLoaded) {
  // QZOpen waited for ever on a pipe and read the zero device on past 1.5 GiB.
  const std::filesystem::path file = platform::HostPath("\\AppFlash\\KestoCE\\sensor.xml");
  // The ordinary file is removed first, so that an endless one can be made under the same name.
  std::filesystem::remove(file);
  const auto made = MakeEndlessFiles(file, file.parent_path() / "zero.xml");
  ASSERT_FALSE(made.empty());
  EXPECT_EQ(QZOpen(0, Xml), 0);
  // A file that cannot be read to its end gives the load error, whereas one that is read but does
  // not parse gives the version error.
  EXPECT_EQ(QZGetLastError(), QZ_ERR_XMLLOAD);
  QZClose();
  // The second endless file cannot be made everywhere, so it is tested only where it exists.
  if (made.size() == 2) {
    EXPECT_EQ(QZOpen(0, u"\\AppFlash\\KestoCE\\zero.xml"), 0);
    EXPECT_EQ(QZGetLastError(), QZ_ERR_XMLLOAD);
    QZClose();
  }
}

// Each fragment becomes the access entry of a OneSensor file, and its check sees the single
// resulting record. The cases cover the linear mapping and what the loader does with gaps and
// missing elements.
TEST_F(SdkTest, UnitsMapRawValuesLinearly) {
  struct Case {
    const char* name;
    std::string access;
    std::function<void(const QZAccessRecord&)> check;
  };
  const std::vector<Case> cases = {
      {"raw -1 to 1 onto 300 to 1100",
       "<SCC_RANGE_MIN>-1</SCC_RANGE_MIN><SCC_RANGE_MAX>1</SCC_RANGE_MAX><SENSOR_UNIT1>U_hPa</SENSOR_UNIT1>"
       "<UNIT_RANGE_MIN1>300</UNIT_RANGE_MIN1><UNIT_RANGE_MAX1>1100.0</UNIT_RANGE_MAX1>",
       [](const QZAccessRecord& r) {
         // The scale is the unit span over the raw span, (1100 - 300) / (1 - -1) = 400. The offset
         // is the unit value at raw 0, 300 + 1 * 400 = 700.
         EXPECT_FLOAT_EQ(r.scale[0], 400.0f);
         EXPECT_FLOAT_EQ(r.offset[0], 700.0f);
       }},
      {"no raw span",
       "<SCC_RANGE_MIN>5</SCC_RANGE_MIN><SCC_RANGE_MAX>5</SCC_RANGE_MAX><SENSOR_UNIT1>U_hPa</SENSOR_UNIT1>"
       "<UNIT_RANGE_MIN1>300</UNIT_RANGE_MIN1><UNIT_RANGE_MAX1>1100</UNIT_RANGE_MAX1><SENSOR_UNIT2>U_m</SENSOR_UNIT2>"
       "<UNIT_RANGE_MIN2>-2.5</UNIT_RANGE_MIN2>",
       [](const QZAccessRecord& r) {
         // Equal raw limits would mean dividing by zero, so the scale is 0 and any raw value maps
         // to the unit's minimum.
         EXPECT_EQ(r.scale[0], 0.0f);
         EXPECT_FLOAT_EQ(r.offset[0], 300.0f);
         EXPECT_EQ(r.scale[1], 0.0f);
         EXPECT_FLOAT_EQ(r.offset[1], -2.5f);
       }},
      {"a unit id that no unit carries",
       "<SCC_RANGE_MAX>100</SCC_RANGE_MAX><SENSOR_UNIT1>U_none</SENSOR_UNIT1><UNIT_RANGE_MAX1>50</UNIT_RANGE_MAX1>"
       "<VALUE_SIGDIGITS1>2</VALUE_SIGDIGITS1>",
       [](const QZAccessRecord& r) {
         // The slot still counts: its id and text stay empty, but range, digits and scale are
         // filled in, here 50 / 100 = 0.5.
         EXPECT_EQ(r.unitCount, 1);
         EXPECT_EQ(r.units[0].unit.id[0], 0);
         EXPECT_EQ(r.units[0].unit.text[0], 0);
         EXPECT_FLOAT_EQ(r.units[0].rangeMax, 50.0f);
         EXPECT_EQ(r.units[0].sigDigits, 2);
         EXPECT_FLOAT_EQ(r.scale[0], 0.5f);
       }},
      {"units 1, 2 and 4; ranges only with their unit",
       "<SENSOR_UNIT1>U_hPa</SENSOR_UNIT1><SENSOR_UNIT2>U_m</SENSOR_UNIT2><SENSOR_UNIT4>U_hPa</SENSOR_UNIT4>"
       "<UNIT_RANGE_MAX3>9</UNIT_RANGE_MAX3><MULTIUNIT_INDEX1>1,2,3,4</MULTIUNIT_INDEX1>",
       [](const QZAccessRecord& r) {
         // unitCount is the highest slot in use, not the number of units; slot 3 stays empty and
         // its range is ignored for want of a unit.
         EXPECT_EQ(r.unitCount, 4);
         EXPECT_EQ(Text(r.units[1].unit.text), u"m");
         EXPECT_EQ(r.units[2].unit.text[0], 0);
         EXPECT_EQ(r.units[2].rangeMax, 0.0f);
         EXPECT_EQ(Text(r.units[3].unit.name), u"Pressure");
         EXPECT_EQ(r.subChannelCount, 1) << "no MULTIUNIT";
         // Number 3 is kept although its slot is empty, because it is within unitCount.
         for (int i = 0; i < 4; ++i) EXPECT_EQ(r.subChannelUnits[0][i], i + 1);
         EXPECT_EQ(r.subChannelUnits[1][0], 0);
       }},
      {"numbered families and their defaults",
       "<SCC_REG_READ_BYTENUM>200</SCC_REG_READ_BYTENUM><SCC_REG_READ_ADDRESS1>0x10</SCC_REG_READ_ADDRESS1>"
       "<SCC_REG_READ_BITMASK1>3FFF</SCC_REG_READ_BITMASK1><SCC_REG_READ_ADDRESS3>7</SCC_REG_READ_ADDRESS3>"
       "<SCC_REG_READ_BITMASK2>0xFF</SCC_REG_READ_BITMASK2><SCC_REG_SETUP_WRITE_TYPE2>WRITE_NOADDRESS_DATA"
       "</SCC_REG_SETUP_WRITE_TYPE2><SCC_REG_SETUP_WRITE_BYTENUM2>2</SCC_REG_SETUP_WRITE_BYTENUM2>"
       "<SCC_REG_SETUP_WRITE_BYTENUM3>IIC_DATA16</SCC_REG_SETUP_WRITE_BYTENUM3><SCC_SAMPLING_BIT2>12"
       "</SCC_SAMPLING_BIT2><SCC_SAMPLING_MAX2>50</SCC_SAMPLING_MAX2><SCC_SAMPLING_MAX1>99</SCC_SAMPLING_MAX1>"
       "<MULTIUNIT>2</MULTIUNIT><MULTIUNIT_SUBNAME2>Second</MULTIUNIT_SUBNAME2>",
       [](const QZAccessRecord& r) {
         EXPECT_EQ(r.byteCount, 200);
         // As with units, the highest numbered register decides, so the missing register 2 leaves
         // a gap marked -1.
         EXPECT_EQ(r.readCount, 3);
         EXPECT_EQ(r.readRegister[0], 0x10);
         // Without the 0x prefix, 3FFF is read as decimal and stops at the first F.
         EXPECT_EQ(r.readMask[0], 3) << "decimal rule";
         EXPECT_EQ(r.readRegister[1], -1);
         EXPECT_EQ(r.readMask[1], 0) << "a mask without its register is not read";
         EXPECT_EQ(r.setupKind[0], -1);
         EXPECT_EQ(r.setupKind[1], 4);
         EXPECT_EQ(r.setupRegister[1], 255);
         EXPECT_EQ(r.setupByteCount[1], 0) << "a plain number is no byte count";
         EXPECT_EQ(r.setupByteCount[2], 2);
         EXPECT_EQ(r.samplingCount, 2);
         // A maximum rate counts only beside its bit width: the 99 given for entry 1 is dropped
         // because SCC_SAMPLING_BIT1 is missing.
         EXPECT_EQ(r.sampling[0].maxRate, 0) << "entry 1 is absent";
         EXPECT_EQ(r.sampling[1].bits, 12);
         EXPECT_EQ(r.sampling[1].maxRate, 50);
         EXPECT_EQ(r.subChannelCount, 2);
         EXPECT_EQ(r.subChannelName[0][0], 0);
         EXPECT_EQ(Text(r.subChannelName[1]), u"Second");
         EXPECT_EQ(r.family, 0);
         EXPECT_EQ(r.clock, 0);
         EXPECT_EQ(r.isSigned, 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteXml(OneSensor(c.access));
    // A failed open ends the test here, as there would be no record for the check to read.
    ASSERT_EQ(QZOpen(0, Xml), 1) << QZGetLastError();
    c.check(*Database().Access(0));
    QZClose();
  }
}

TEST_F(SdkTest, FirstEntriesCountAndIdsNeverBecomePartOfAQuery) {
  // A second access entry, a second sensor-list entry and a repeated candidate of the same id;
  // a unit id carried twice; and an id with quotes in it.
  const std::string quoted = "S\"1' or '1'='1";
  // The same id as it has to stand in the file, where a bare double quote would end the uid
  // attribute; parsing turns it back into `quoted`.
  const std::string quotedXml = "S&quot;1' or '1'='1";
  std::string xml = OneSensor("<SCC_ADDRESS>1</SCC_ADDRESS><SENSOR_UNIT1>U_m</SENSOR_UNIT1>",
                              "<UNIT_LIST type=\"UNIT\"><UNIT_ID>U_m</UNIT_ID><UNIT_DISP>metre</UNIT_DISP></UNIT_LIST>");
  xml = Replace(xml, "</ZRK_SENSORS_SCC_ACCESS>",
                "<SENSOR_LIST_ACCESS uid=\"S\"><SCC_ADDRESS>2</SCC_ADDRESS></SENSOR_LIST_ACCESS>"
                "<SENSOR_LIST_ACCESS uid=\"" + quotedXml + "\"><SCC_ADDRESS>3</SCC_ADDRESS></SENSOR_LIST_ACCESS>"
                "</ZRK_SENSORS_SCC_ACCESS>");
  xml = Replace(xml, "</ZRK_SENSORS>",
                "<SENSOR_LIST type=\"SCC\"><UNIQUE_ID>" + quotedXml + "</UNIQUE_ID></SENSOR_LIST>"
                "<SENSOR_LIST type=\"SCC\"><UNIQUE_ID>S</UNIQUE_ID></SENSOR_LIST></ZRK_SENSORS>");
  xml = Replace(xml, "<SCC_REG_READ_UNIQUE_ID1>S</SCC_REG_READ_UNIQUE_ID1>",
                "<SCC_REG_READ_UNIQUE_ID1>S</SCC_REG_READ_UNIQUE_ID1><SCC_REG_READ_UNIQUE_ID1>T"
                "</SCC_REG_READ_UNIQUE_ID1><SCC_REG_READ_VALUE_MAX1>7</SCC_REG_READ_VALUE_MAX1>");
  WriteXml(xml);
  ASSERT_EQ(QZOpen(0, Xml), 1) << QZGetLastError();
  const SensorDatabase& db = Database();
  // Repeated ids stay in the list as separate sensors. Both S entries take the first access entry,
  // while FindSensor gives the first position.
  ASSERT_EQ(db.sensorIds, (std::vector<std::string>{"S", quoted, "S"}));
  EXPECT_EQ(db.Access(0)->address, 1) << "the first access entry";
  EXPECT_EQ(db.Access(2)->address, 1);
  EXPECT_EQ(db.Access(1)->address, 3) << "an id with quotes finds its own entry, and only it";
  EXPECT_EQ(db.FindSensor("S"), 0);
  EXPECT_EQ(db.FindSensor(quoted), 1);
  // Units follow the opposite rule from access entries: the later definition replaces the earlier
  // one.
  EXPECT_EQ(Text(db.Access(0)->units[0].unit.text), u"metre") << "the last unit of an id counts";
  EXPECT_EQ(Text(db.FindUnit("U_m").text), u"metre");
  // An unknown unit gives a record with an empty id, not a null pointer.
  EXPECT_EQ(db.FindUnit("U_none").id[0], 0);

  // Both sensors called S share the one search entry, and the quoted id has none and is skipped.
  ASSERT_EQ(db.searchIndex, (std::vector<std::int32_t>{0, 2}));
  EXPECT_EQ(db.searchTable[0].candidateCount, 1);
  EXPECT_EQ(db.searchTable[0].candidateId[0], "S") << "a repeated candidate element: the first counts";
  EXPECT_EQ(db.searchTable[0].maxValue[0], 7u);
  EXPECT_EQ(db.searchTable[0].minValue[0], 0u) << "missing minimum";
  // Pasted into a query, this text would close the uid condition and select every element that has
  // a uid. It has to be compared as a plain id and find nothing, which is an empty list and not a
  // failure.
  auto entries = db.Entries(SensorSection::Access, "S\"] | //*[@uid=\"");
  ASSERT_TRUE(entries);
  EXPECT_TRUE(entries->empty());
}

TEST_F(SdkTest, VersionRequestsAnswerFromTheOpenLibrary) {
  uint32_t value = 7;
  // Before QZOpen the request fails and leaves the caller's value as it was.
  EXPECT_EQ(QZRequest(0, QZ_REQ_GET_SDKVERSION, &value, 0), 0) << "no context";
  EXPECT_EQ(QZGetLastError(), QZ_ERR_NOTOPEN);
  EXPECT_EQ(value, 7u);

  platform::BoardConfig config;
  // The driver version comes from the board, so it is set before the library opens.
  config.version = 20130520;
  MakeBoard(config);
  ASSERT_EQ(QZOpen(0, Xml), 1);
  const struct {
    uint32_t code;
    uint32_t value;
  } cases[] = {{QZ_REQ_GET_DRIVERVERSION, 20130520}, {QZ_REQ_GET_SDKVERSION, 20140225}, {QZ_REQ_GET_XMLVERSION, 20240301}};
  for (const auto& c : cases) {
    QZMeasureStop();
    // Cleared so that the answer to the previous code cannot pass for this one.
    value = 0;
    EXPECT_EQ(QZRequest(3, c.code, &value, 0), 1);
    EXPECT_EQ(QZGetLastError(), QZ_OK);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(QZRequest(0, c.code, nullptr, 0), 0) << "nowhere to answer";
    EXPECT_EQ(QZGetLastError(), QZ_ERR_WRONGPARAMETER);
  }
  QZMeasureStop();
  // An unknown code is accepted without an error, unlike a known one that has nowhere to write its
  // answer.
  EXPECT_EQ(QZRequest(0, 0x1000000E, &value, 0), 1) << "an unknown code";
  EXPECT_EQ(QZGetLastError(), QZ_OK);
}
