// Detection and recognition through the exports, on the bundled board and on single sensors.
#include "sdk/tests/engine/RecognitionFixture.h"

#include <cstring>

#include "sdk/engine/Recognition.h"

using namespace bexil;

namespace {

// Drives detection and recognition through the exported calls on a simulated board and compares
// the filled records with the tables below. A test builds a board, advances the simulated clock so
// that plugged ports settle, and then calls QZDetectSensor before QZRecognizeSensor. Detection
// answers 1 while some port still needs a recognition; recognition fills the fixture's `info`
// array, one record for each port. The tests then look past the exports at the port state, the
// search table given to the driver and the logged bus traffic, so that a wrong binding shows even
// where the returned record looks right.
struct Unit {
  const char* text;
  float min, max;
  int digits;
};

// Units stand in the order of the record's unit arrays; index 0 is the one a fresh recognition
// selects.
struct SubChannel {
  const char* name;
  std::vector<Unit> units;
};

// The rate and the shortest reading time are separate values and not each other's inverse: the
// barometer has 20 Hz, a period of 50000 µs, but a reading time of 20000 µs.
struct Expected {
  const char* code;
  const char* fullName;
  const char* name;
  const char* infoFile;
  std::vector<SubChannel> subChannels;
  int maxRate, minReadingUs, points, icon;
};

// An ASSERT in here ends this helper and not the calling test, so a mismatch on one port still
// lets the caller compare the next. The trace names the sensor in each failure.
void ExpectRecord(const QZSensorInfo& r, const Expected& e) {
  SCOPED_TRACE(e.code);
  // Record texts are UTF-16 in fields of 64 units; as UTF-8 they compare directly with literals
  // such as "°C".
  auto text = [](const char16_t* field, std::size_t width) { return Utf8FromUtf16(FieldText(field, width)); };
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(text(r.code, 64), e.code);
  EXPECT_EQ(text(r.fullName, 64), e.fullName);
  EXPECT_EQ(text(r.name, 64), e.name);
  EXPECT_EQ(text(r.infoFile, 64), e.infoFile);
  // The counts must agree before the loops below use them as indices on both sides.
  ASSERT_EQ(r.subChannelCount, static_cast<int>(e.subChannels.size()));
  for (std::size_t i = 0; i < e.subChannels.size(); ++i) {
    const SubChannel& s = e.subChannels[i];
    EXPECT_EQ(text(r.subChannelName[i], 64), s.name);
    EXPECT_EQ(r.selectedUnit[i], 0u);
    ASSERT_EQ(r.unitCount[i], static_cast<int>(s.units.size())) << s.name;
    for (std::size_t j = 0; j < s.units.size(); ++j) {
      EXPECT_EQ(text(r.unitText[i][j], 64), s.units[j].text);
      EXPECT_FLOAT_EQ(r.rangeMin[i][j], s.units[j].min);
      EXPECT_FLOAT_EQ(r.rangeMax[i][j], s.units[j].max);
      EXPECT_EQ(r.sigDigits[i][j], s.units[j].digits);
    }
  }
  EXPECT_EQ(r.maxRateHz, e.maxRate);
  EXPECT_EQ(r.minReadingTimeUs, e.minReadingUs);
  EXPECT_EQ(r.calibrationPoints, e.points);
  EXPECT_EQ(r.iconIndex, e.icon);
}

// The second unit is the first one scaled: ±10 V is ±10000 mV, and the two digits after the point
// are no longer needed.
const Expected Voltage{"C10A", "Voltage sensor ±10 V", "Voltage", "voltage.html",
                       {{"Voltage", {{"V", -10, 10, 2}, {"mV", -10000, 10000, 0}}}}, 100000, 10, 0, 6};
const Expected Force{"K60A", "Force sensor ±50 N", "Force", "force.html", {{"Force", {{"N", -50, 50, 2}}}},
                     500, 2000, 2, 15};
const Expected Barometer{"C77A", "Barometer with altitude and temperature", "Barometer", "barometer.html",
                         {{"Pressure", {{"hPa", 300, 1100, 1}}},
                          {"Altitude", {{"m", -500, 9000, 0}}},
                          {"Temperature", {{"°C", -40, 85, 1}}}},
                         20, 20000, 0, 11};
// The Fahrenheit limits follow from the Celsius ones by 1.8 t + 32: 125 gives 257, 60 gives 140,
// and -40 is the same in both.
const Expected Humidity{"K51A", "Relative humidity and temperature", "Humidity", "humidity.html",
                        {{"Humidity", {{"%", 0, 100, 1}}},
                         {"Temperature", {{"°C", -40, 125, 1}, {"°F", -40, 257, 1}}},
                         {"Dew point", {{"°C", -40, 60, 1}, {"°F", -40, 140, 1}}}},
                        10, 100000, 0, 12};

}  // namespace

TEST_F(RecognitionTest, TheBundledBoardShowsEverySensorAsItself) {
  Start(BundledBoard());
  // Plugged but not settled yet: changed, and again after a recognition.
  EXPECT_EQ(QZDetectSensor(), 1);
  EXPECT_EQ(QZGetLastError(), QZ_OK);
  // Recognising this early already fills the records, but the ports count as changed until their
  // settling time has passed.
  EXPECT_EQ(QZRecognizeSensor(info), 1);
  EXPECT_EQ(QZDetectSensor(), 1) << "recognised, but not settled";
  EXPECT_EQ(Settle(), 0) << "settled ports recognised before need no further pass";

  const Expected* expected[4] = {&Voltage, &Force, &Barometer, &Humidity};
  for (int p = 0; p < 4; ++p) ExpectRecord(info[p], *expected[p]);

  // The driver learns the search list and what sits where.
  const auto table = board->SearchTable();
  ASSERT_TRUE(table.has_value());
  EXPECT_EQ(table->one, 1u);
  EXPECT_EQ(table->entryCount, Database().searchTable.size());
  // State 2 marks a port with a bound sensor; the tests below see 0 for an unplugged port and for
  // one whose sensor is unknown.
  for (int p = 0; p < 4; ++p) EXPECT_EQ(table->portState[p], 2) << p;
  for (std::size_t e = 0; e < Database().searchTable.size(); ++e) {
    const QZSearchRecord& s = Database().searchTable[e];
    EXPECT_EQ(table->address[e], s.address);
    EXPECT_EQ(table->width[e], s.byteCount);
    EXPECT_EQ(table->accessKind[e], s.readKind);
    EXPECT_EQ(table->reg[e], s.reg);
  }
  // A count left above zero would mean that recognition had prepared a port and not released it.
  EXPECT_EQ(Library().portsPrepared, 0);

  // Only the voltage sensor reads faster than 1000 Hz, and it is no fast "Z" sensor.
  const int kinds[4] = {1, 0, 0, 0};
  for (std::uint32_t p = 0; p < 4; ++p) EXPECT_EQ(PortKind(Context(), p), kinds[p]) << p;

  // A unit change sets up the chip again only for the sensors of type 1 that have a set-up.
  board->ClearLogs();
  // The log was cleared just before, so this call would show as bus traffic if it reached the
  // chip.
  EXPECT_TRUE(SetupAfterUnitChange(Context(), 1));
  EXPECT_TRUE(board->BusLog().empty()) << "a controller sensor";
  EXPECT_TRUE(SetupAfterUnitChange(Context(), 2));
  // Asserted, because front() on an empty log is undefined.
  ASSERT_FALSE(board->BusLog().empty());
  EXPECT_EQ(board->BusLog().front().address, 0x77u) << "the barometer's coefficients";
}

TEST_F(RecognitionTest, PortsEmptySinceTheStartGiveNothingToRecognise) {
  Start(platform::BoardConfig{});
  EXPECT_EQ(QZDetectSensor(), 0);
  // A value recognition never gives, to show that even a call that answers 0 overwrites the status
  // of each record.
  info[2].status = 7;
  EXPECT_EQ(QZRecognizeSensor(info), 0);
  EXPECT_EQ(QZGetLastError(), QZ_ERR_RECOGNIZE);
  for (const QZSensorInfo& r : info) EXPECT_EQ(r.status, 1);
}

TEST_F(RecognitionTest, WithoutAContextOrARecordArrayNothingHappens) {
  EXPECT_EQ(QZDetectSensor(), 0);
  EXPECT_EQ(QZGetLastError(), QZ_ERR_NOTOPEN);
  EXPECT_EQ(QZRecognizeSensor(info), 0);
  EXPECT_EQ(QZGetLastError(), QZ_ERR_NOTOPEN);

  Start(BundledBoard());
  // 250 ms lets the ports settle. The answer 1 after the null call can then come from the missing
  // recognition alone.
  clock.Advance(250);
  ASSERT_EQ(QZDetectSensor(), 1);
  board->ClearLogs();
  EXPECT_EQ(QZRecognizeSensor(nullptr), 0);
  EXPECT_EQ(QZGetLastError(), QZ_ERR_RECOGNIZE);
  // The array has to be checked before any hardware work; otherwise ports would be bound without
  // the caller getting their records.
  EXPECT_TRUE(board->ControlLog().empty()) << "no probe, no search table";
  EXPECT_EQ(QZDetectSensor(), 1) << "still to be recognised";

  board->SetFault(platform::BoardFault::PresenceAllOnes, true);
  // A failed presence read also answers 0, so the last error is what tells it from a board without
  // changes.
  EXPECT_EQ(QZDetectSensor(), 0);
  EXPECT_EQ(QZGetLastError(), QZ_ERR_DRIVER);
}

TEST_F(RecognitionTest, AnUnpluggedSensorKeepsItsDescriptionUntilAnotherIsPlugged) {
  Start(BundledBoard());
  Settle();
  board->SetPlugged(0, false);
  EXPECT_EQ(QZDetectSensor(), 1);
  // An unplugged port is a change to report as well: the call answers 1 although no sensor is
  // bound on that port.
  EXPECT_EQ(QZRecognizeSensor(info), 1);
  EXPECT_EQ(info[0].status, 1);
  EXPECT_EQ(Text(info[0].code), "C10A") << "the caller's record keeps the old description";
  EXPECT_EQ(QZDetectSensor(), 0);
  EXPECT_EQ(board->SearchTable()->portState[0], 0);

  // Another sensor on that port shows as itself, with nothing of the one before.
  static const platform::Signal pressure;
  board->SetPlugged(0, true);
  // The first sensor set is built for its addresses: a null chip takes each one off the bus.
  // Without this the voltage sensor's chips would still answer beside the barometer's.
  for (const auto& chip : platform::MakeSensorChips("C10A", pressure)) board->AttachChip(0, chip.address, nullptr);
  for (const auto& chip : platform::MakeSensorChips("C77A", pressure)) board->AttachChip(0, chip.address, chip.chip);
  EXPECT_EQ(QZDetectSensor(), 1);
  Settle();
  // Comparing the whole record catches leftovers: the voltage sensor had one sub-channel with two
  // units, the barometer has three with one each.
  ExpectRecord(info[0], Barometer);
  EXPECT_EQ(Context().recognised[0], 1u);
}

TEST_F(RecognitionTest, ASwappedSensorShowsAsItself) {
  Start(BundledBoard());
  Settle();
  static const platform::Signal signal;
  Swap(1, platform::MakeSensorChips("Z20A", signal));
  EXPECT_EQ(QZDetectSensor(), 1);
  Settle();
  EXPECT_EQ(Text(info[1].code), "Z20A");
  EXPECT_EQ(Text(info[1].name), "Current");
  // The force sensor had a controller with an identity word; this one has none, so the port must
  // go back to 0xFFFF.
  EXPECT_EQ(Port(1).identity, 0xFFFF) << "not the force sensor's controller";
  EXPECT_EQ(Port(1).calibrationKind, 26);
  // The swap concerns port 1, and the pass that binds it must leave the other three as they were.
  for (int p : {0, 2, 3}) EXPECT_EQ(info[p].status, 2);
}

TEST_F(RecognitionTest, AnUnknownSensorNeverShowsAsTheOneItReplaced) {
  Start(BundledBoard());
  Settle();
  // With an empty chip list the port is plugged but no address answers.
  Swap(1, {});
  Settle();
  // Status 2 tells that something is plugged, not that it is known; an empty code and no
  // sub-channels mark the unknown sensor.
  EXPECT_EQ(info[1].status, 2);
  EXPECT_EQ(Text(info[1].code), "");
  EXPECT_EQ(Text(info[1].fullName), "");
  EXPECT_EQ(info[1].subChannelCount, 0);
  EXPECT_EQ(info[1].calibrationPoints, 0);
  EXPECT_EQ(Context().recognised[1], 0u);
  EXPECT_EQ(Port(1).accessIndex, -1);
  // The driver must not go on treating the port as the old sensor, while its neighbour keeps state
  // 2.
  EXPECT_EQ(board->SearchTable()->portState[1], 0);
  EXPECT_EQ(board->SearchTable()->portState[2], 2);
}

TEST_F(RecognitionTest, ABoardThatStopsAnsweringBindsNothingAndIsTriedAgain) {
  // The two faults differ in what follows: after time-outs the port stays marked for another
  // recognition, after refused addresses it counts as dealt with.
  const struct {
    platform::BoardFault fault;
    int detectAfter;  // what detection answers while the fault lasts
  } cases[] = {{platform::BoardFault::Timeout, 1}, {platform::BoardFault::Nack, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.fault));
    PlugOnly(1, "K60A");
    Settle();
    ASSERT_EQ(Text(info[1].code), "K60A");

    board->SetFault(c.fault, true);
    // Simulated time, so the waits cost the test nothing. The limit leaves 1.005 s for each of the
    // twenty probes.
    const std::uint64_t before = clock.Microseconds();
    EXPECT_EQ(QZRecognizeSensor(info), 0) << "nothing to report";
    // Every probe waits its bound at most: four plain reads and the controller's sixteen.
    EXPECT_LE(clock.Microseconds() - before, 20'100'000u);
    EXPECT_EQ(info[1].status, 2);
    // The sensor was bound a moment ago; the failed pass must clear its description and not leave
    // the old one standing.
    EXPECT_EQ(Text(info[1].code), "");
    EXPECT_EQ(Context().recognised[1], 0u);
    EXPECT_EQ(QZDetectSensor(), c.detectAfter);

    board->SetFault(c.fault, false);
    // Recognition is called directly here, because after a Nack detection has answered 0 and would
    // not prompt for it.
    EXPECT_EQ(QZRecognizeSensor(info), 1);
    EXPECT_EQ(Text(info[1].code), "K60A");
    EXPECT_EQ(QZDetectSensor(), 0);
  }
}

TEST_F(RecognitionTest, ASensorWhoseMemoryFallsSilentIsLeftUnboundAndAskedAgain) {
  using Bytes = std::span<const std::uint8_t>;
  // Each chip still answers the probe that names it and falls silent later. The memory at 0x57
  // stops at a first byte other than 0, the controller at a read request below 0x78, where its
  // code begins, and the barometer at a register other than 0xD0. Recognition thus finds a match
  // and fails while reading the rest.
  const struct {
    const char* code;
    std::uint32_t address;
    SilencedChip::Match silences;
  } cases[] = {
      {"Z20A", 0x57, [](Bytes b) { return b[0] != 0; }},  // past the probe's register
      {"K60A", 0x71, [](Bytes b) { return b.size() == 3 && b[2] == 'R' && b[1] < 0x78; }},
      {"C77A", 0x77, [](Bytes b) { return b[0] != 0xD0; }},  // the coefficients
  };
  static const platform::Signal signal;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    platform::BoardConfig config;
    config.ports[2].plugged = {{0}};
    Start(config);
    std::shared_ptr<SilencedChip> silenced;
    for (auto chip : platform::MakeSensorChips(c.code, signal)) {
      // The wrapper takes the original chip before `chip.chip` is replaced. `silenced` keeps the
      // concrete type, which Disarm needs, while the board gets the same object.
      if (chip.address == c.address) chip.chip = silenced = std::make_shared<SilencedChip>(chip.chip, c.silences);
      board->AttachChip(2, chip.address, chip.chip);
    }
    clock.Advance(250);
    ASSERT_EQ(QZDetectSensor(), 1);
    // One silent chip still counts as a finished pass, unlike a fault on the whole port, which
    // makes this call answer 0.
    EXPECT_EQ(QZRecognizeSensor(info), 1) << "reported as N/A";
    EXPECT_EQ(Context().recognised[2], 0u);
    EXPECT_EQ(Port(2).accessIndex, -1);
    EXPECT_EQ(info[2].status, 2);
    EXPECT_EQ(Text(info[2].code), "");
    EXPECT_EQ(QZDetectSensor(), 1) << "not settled: the caller asks again";

    // The chip answers again with no unplugging in between, so it is the repeated recognition that
    // binds it.
    silenced->Disarm();
    EXPECT_EQ(QZRecognizeSensor(info), 1);
    EXPECT_EQ(Text(info[2].code), c.code);
    EXPECT_EQ(QZDetectSensor(), 0);
  }
}

namespace {

// `value` becomes both the lower and the upper limit of the probe, so a sensor matches on exactly
// that value.
struct ExtraSensor {
  std::string id;
  int address, reg;
  std::uint32_t value;
};

// The sample file with more sensors after its own, each probed at `address`, register `reg`.
std::string WithExtraSensors(std::string xml, const std::vector<ExtraSensor>& extras) {
  std::string ids, access, search, files;
  for (const ExtraSensor& e : extras) {
    const std::string uid = "uid=\"" + e.id + "\"";
    ids += "<SENSOR_LIST type=\"SCC\"><UNIQUE_ID>" + e.id + "</UNIQUE_ID></SENSOR_LIST>\n";
    access += "<SENSOR_LIST_ACCESS " + uid + "><SCC_SENSORTYPE>C_TYPE</SCC_SENSORTYPE><SCC_ADDRESS>" +
              std::to_string(e.address) + "</SCC_ADDRESS><SENSOR_UNIT1>Unit_001</SENSOR_UNIT1>" +
              "<MULTIUNIT_INDEX1>1</MULTIUNIT_INDEX1></SENSOR_LIST_ACCESS>\n";
    search += "<SENSOR_LIST_SEARCH " + uid + "><SCC_ADDRESS>" + std::to_string(e.address) +
              "</SCC_ADDRESS><SCC_CLK_SPEED>IIC_CLK_125KHZ</SCC_CLK_SPEED><SCC_READ_TYPE>SCC_READ_ADDRESS_DATA" +
              "</SCC_READ_TYPE><SCC_REG_READ_BYTENUM>IIC_DATA8</SCC_REG_READ_BYTENUM><SCC_REG_READ_ADDRESS>" +
              std::to_string(e.reg) + "</SCC_REG_READ_ADDRESS><SCC_REG_READ_BITMASK>0xFF</SCC_REG_READ_BITMASK>" +
              "<SCC_REG_READ_VALUE_MIN1>" + std::to_string(e.value) + "</SCC_REG_READ_VALUE_MIN1>" +
              "<SCC_REG_READ_VALUE_MAX1>" + std::to_string(e.value) + "</SCC_REG_READ_VALUE_MAX1>" +
              "<SCC_REG_READ_UNIQUE_ID1>" + e.id + "</SCC_REG_READ_UNIQUE_ID1></SENSOR_LIST_SEARCH>\n";
    // The id with an X in front becomes the code in the record, which tells it apart from the
    // name.
    files += "<SENSOR_LIST_FILE " + uid + "><NAME>" + e.id + "</NAME><WHOAMISTRING>X" + e.id +
             "</WHOAMISTRING></SENSOR_LIST_FILE>\n";
  }
  // `xml` is the function's own copy. A closing tag that is not found gives npos, and insert then
  // throws std::out_of_range instead of building a wrong file.
  auto insert = [&](const std::string& before, const std::string& text) { xml.insert(xml.find(before), text); };
  insert("</ZRK_SENSORS>", ids);
  insert("</ZRK_SENSORS_SCC_ACCESS>", access);
  insert("</ZRK_SENSORS_SEARCH>", search);
  insert("</ZRK_SENSORS_FILE>", files);
  return xml;
}

}  // namespace

TEST_F(RecognitionTest, TheDriverGetsTheFirst128SearchEntries) {
  std::vector<ExtraSensor> extras;
  // The probes read one byte under the mask 0xFF, at most 255, so the value 0x1FF (511) cannot
  // match. The extras fill the table without ever being recognised.
  for (int i = 0; i < 130; ++i) extras.push_back({"SC_EXTRA" + std::to_string(i), 0x60 + i % 16, i, 0x1FF});
  WriteXml(WithExtraSensors(SampleXml(), extras));
  PlugOnly(0, "C10A");
  Settle();
  // The sample brings five entries of its own: 5 + 130 = 135, seven more than the driver gets.
  ASSERT_EQ(Database().searchTable.size(), 135u);
  const auto table = board->SearchTable();
  ASSERT_TRUE(table.has_value());
  EXPECT_EQ(table->entryCount, 128u);
  // Index 127 is the last one passed on; it must hold the entry from the same place in the
  // database, not a later one.
  EXPECT_EQ(table->reg[127], Database().searchTable[127].reg);
  EXPECT_EQ(Text(info[0].code), "C10A");
}

TEST_F(RecognitionTest, AColourChipIsSetUpBeforeItIsProbed) {
  WriteXml(WithExtraSensors(SampleXml(), {{"SC_COLOR", 0x39, 0x92, 0x44}}));
  platform::BoardConfig config;
  config.ports[3].plugged = {{0}};
  Start(config);
  // The chip holds the value the added search entry looks for, at the register it probes.
  auto chip = std::make_shared<platform::RegisterChip>();
  chip->Set(0x92, 0x44);
  board->AttachChip(3, 0x39, chip);
  clock.Advance(250);
  board->ClearLogs();
  ASSERT_EQ(QZDetectSensor(), 1);
  ASSERT_EQ(QZRecognizeSensor(info), 1);
  // Writes alone, in bus order: the set-up has to come before the probe's register write, and
  // comparing the whole list checks that order. Three set-up writes, one probe and three more make
  // seven.
  std::vector<std::vector<std::uint8_t>> writes;
  for (const auto& t : board->BusLog())
    if (t.write && t.address == 0x39) writes.push_back(t.bytes);
  const std::vector<std::vector<std::uint8_t>> setup = {{0x80, 0x03}, {0x87, 0x00}, {0x81, 0x01}};
  std::vector<std::vector<std::uint8_t>> expected = setup;
  expected.push_back({0x92});  // the probe's register
  expected.insert(expected.end(), setup.begin(), setup.end());  // matched: set up again
  EXPECT_EQ(writes, expected);
  EXPECT_EQ(Text(info[3].code), "XSC_COLOR");
}
