// Sensors with a controller: described from their memory, or calibrated from it.
#include <bit>
#include <cmath>
#include <cstring>

#include "sdk/engine/ControllerMemory.h"
#include "sdk/tests/engine/RecognitionFixture.h"

using namespace bexil;

namespace {

// The index counts 32-bit words: word 8 is the mirror's byte 32 and word 24 its byte 96.
std::uint32_t Word(const QZPortState& port, int index) {
  std::uint32_t w;
  std::memcpy(&w, port.calibrationMirror + 4 * index, 4);
  return w;
}

// The sample file with only its first `count` units.
std::string WithUnits(std::string xml, int count) {
  // Steps past the first `count` tags and erases each later one up to its line end, which needs
  // one unit per line. After an erase the position stays where it is, because the following text
  // has moved up to it.
  const std::string tag = "<UNIT_LIST type=\"UNIT\">";
  std::size_t at = 0;
  for (int n = 0; (at = xml.find(tag, at)) != std::string::npos; ++n) {
    if (n < count) {
      at += tag.size();
      continue;
    }
    xml.erase(at, xml.find('\n', at) - at);
  }
  return xml;
}

}  // namespace

TEST(ControllerConversionKind, ByteToKind) {
  // Code 0x08 is tested with both flag values and gives 29 or 35. The 35 is also what a sensor
  // described from its own memory gets in the signed-range test below, so mind which case the flag
  // stands for. Codes without a kind of their own, such as 0x40 and 0xFF, end at 35.
  const struct {
    std::uint8_t code;
    bool described;
    std::int32_t kind;
  } cases[] = {{0x00, true, 0},  {0x02, false, 2}, {0x08, true, 29}, {0x08, false, 35}, {0x10, true, 4},
               {0x20, true, 5},  {0x80, true, 6},  {0x82, true, 8},  {0x83, true, 3},   {0x93, false, 3},
               {0x40, true, 35}, {0xFF, false, 35}};
  // The cast prints the code as a number, since an 8-bit value would be printed as a character.
  for (const auto& c : cases) EXPECT_EQ(ControllerConversionKind(c.code, c.described), c.kind) << int(c.code);
}

TEST_F(RecognitionTest, ThePhSensorDescribesItselfFromItsMemory) {
  PlugOnly(1, "K3CA");
  Settle();
  const QZSensorInfo& r = info[1];
  EXPECT_EQ(Text(r.code), "K3CA");
  EXPECT_EQ(Text(r.fullName), "pH sensor");
  EXPECT_EQ(Text(r.name), "pH");
  EXPECT_EQ(Text(r.infoFile), "pH sensor.html");
  ASSERT_EQ(r.subChannelCount, 1);
  ASSERT_EQ(r.unitCount[0], 1);
  EXPECT_EQ(Text(r.subChannelName[0]), "pH");
  EXPECT_EQ(Text(r.unitText[0][0]), "pH");
  EXPECT_EQ(r.rangeMin[0][0], 0.0f);
  EXPECT_EQ(r.rangeMax[0][0], 14.0f);
  EXPECT_EQ(r.sigDigits[0][0], 2);
  EXPECT_EQ(r.maxRateHz, 50);
  EXPECT_EQ(r.iconIndex, 1);
  EXPECT_EQ(r.calibrationPoints, 2);

  const QZPortState& port = Port(1);
  EXPECT_EQ(port.accessIndex, Database().SensorCount() + 1) << "the port's spare record";
  EXPECT_EQ(port.sensorType, 0u);
  EXPECT_EQ(port.eepromCalibration, 0u);
  EXPECT_EQ(port.identity, 0x013C);
  EXPECT_EQ(Text(port.matchedUniqueId), "SC_CONTROLLER_MEMORY");
  const QZAccessRecord& a = *Database().SpareAccess(1);
  EXPECT_EQ(a.address, 0x71);
  EXPECT_EQ(a.readKind, platform::SCC_READ_NOADDRESS_DATA);
  EXPECT_EQ(a.byteCount, 2);
  EXPECT_EQ(a.isSigned, 0);
  EXPECT_EQ(a.rawMax, 65535);
  // The raw range 0 to 65535 is laid over 0 to 14, so the scale is 14 / 65535 and the highest
  // count gives the upper end of the range.
  EXPECT_FLOAT_EQ(a.offset[0] + 65535 * a.scale[0], 14.0f);
}

TEST_F(RecognitionTest, ASignedRangeFromMemoryMapsItsEnds) {
  // The bytes are set after the library is open but before Settle, which is when recognition reads
  // them.
  auto c = PlugController(2, "K9ZA");
  c->memory[0x01] = 11;  // °F, icon 9
  // The upper end of the range is stored first, at 0x02, and the lower end follows at 0x06.
  c->Float(0x02, 100.0f);
  c->Float(0x06, -100.0f);
  c->memory[0x0A] = 1;
  c->memory[0x0B] = 0;  // signed
  c->memory[0x13] = 0x08;
  c->Text(0x90, "pH");  // then unwritten (0xFF)
  // The hex escape ends before the x, which is not a hex digit, so this is the byte 0xE9 and then
  // a plain x.
  c->Text(0xB0, "\xE9x");
  Settle();

  const QZAccessRecord& a = *Database().SpareAccess(2);
  EXPECT_EQ(a.isSigned, 1);
  EXPECT_EQ(a.rawMin, -32768);
  EXPECT_FLOAT_EQ(a.scale[0], 200.0f / 65535.0f);
  // The lowest count must map to the lower end: the scale is about 0.0030518, so the offset is
  // -100 + 100.0015, about 0.0015, and not exactly zero.
  EXPECT_FLOAT_EQ(a.offset[0], -100.0f - (-32768.0f * a.scale[0]));
  // The upper end is compared with a tolerance, because the sum in floats need not give exactly
  // 100.
  EXPECT_NEAR(32767 * a.scale[0] + a.offset[0], 100.0f, 1e-4);
  EXPECT_EQ(Port(2).calibrationKind, 35) << "conversion code 0x08 of a sensor described from memory";

  const QZSensorInfo& r = info[2];
  EXPECT_EQ(Text(r.code), "K9ZA");
  EXPECT_EQ(Text(r.fullName), "pH");
  EXPECT_EQ(Text(r.infoFile), "pH.html");
  EXPECT_EQ(Text(r.name), "\u00E9x") << "bytes above 0x7F are Latin-1";
  EXPECT_EQ(Text(r.subChannelName[0]), "\u00E9x");
  EXPECT_EQ(Text(r.unitText[0][0]), "°F");
  EXPECT_EQ(r.sigDigits[0][0], 1);
  EXPECT_EQ(r.iconIndex, 9);
}

// For K9ZA the second set goes to the front: group C lands in words 0 and up, and group A moves to
// word 16. K47A keeps the order of its memory. The raw values of groups B and D trade words 8 and
// 24 in the same way.
TEST_F(RecognitionTest, TheSecondCalibrationSetReplacesTheFirstUnlessTheCodeSaysOtherwise) {
  for (const char* code : {"K9ZA", "K47A"}) {
    SCOPED_TRACE(code);
    auto c = PlugController(1, code);
    c->Float(0x14, 1.0f);         // group A, word 0
    c->Value(0x30, 0x1234, 2);    // group B, value 0
    c->Float(0x44, 2.0f);         // group C, word 0
    // The two codes place group D differently. K9ZA takes its first value from here, so 7 appears
    // in word 8, while K47A takes it from 0x60, so 0x55 appears in word 24.
    c->Value(0x54, 7, 2);         // inside group C, re-read as the first of group D
    c->Value(0x60, 0x0055, 2);    // group D, value 0
    Settle();
    const QZPortState& port = Port(1);
    // The mirror is compared as bits, so the floats are turned into their 32-bit patterns.
    const std::uint32_t one = std::bit_cast<std::uint32_t>(1.0f), two = std::bit_cast<std::uint32_t>(2.0f);
    if (std::string(code) == "K47A") {
      EXPECT_EQ(Word(port, 0), one);
      EXPECT_EQ(Word(port, 16), two);
      EXPECT_EQ(Word(port, 8), 0x1234u);
      EXPECT_EQ(Word(port, 24), 0x55u);
      // The identity chip on the port gives 0x0123, which K9ZA keeps below; K47A gets a value of
      // its own instead.
      EXPECT_EQ(port.identity, 0x0211);
      EXPECT_EQ(port.calibrationKind, 10);
      EXPECT_EQ(Database().SpareAccess(1)->byteCount, 4);
      EXPECT_EQ(static_cast<std::uint32_t>(Database().SpareAccess(1)->readMask[0]), 0xFFFFFFFFu);
    } else {
      EXPECT_EQ(Word(port, 0), two);
      EXPECT_EQ(Word(port, 16), one);
      EXPECT_EQ(Word(port, 8), 7u);
      EXPECT_EQ(Word(port, 24), 0x1234u);
      EXPECT_EQ(port.identity, 0x0123);
    }
  }
}

TEST_F(RecognitionTest, SomeCodesBringTheirOwnRules) {
  const struct {
    const char* code;
    std::int32_t kind;
    const char* unit;
    int icon, digits, points;
  } cases[] = {
      {"K1EA", 21, "-", 0, 0, 0},  // unit code 0: position 5
      {"K33W", 20, "-", 0, 0, 2},
      {"K30A", 19, "rpm", 2, 2, 0},
      {"KA0A", 0, "ppm", 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    PlugController(1, c.code);
    Settle();
    EXPECT_EQ(Port(1).calibrationKind, c.kind);
    EXPECT_EQ(Text(info[1].unitText[0][0]), c.unit);
    EXPECT_EQ(info[1].iconIndex, c.icon);
    EXPECT_EQ(info[1].sigDigits[0][0], c.digits);
    EXPECT_EQ(info[1].calibrationPoints, c.points);
  }
  // Plugged again because the loop ended on another code, and the port's spare record describes
  // the last sensor seen.
  PlugController(1, "K1EA");
  Settle();
  const QZAccessRecord& a = *Database().SpareAccess(1);
  EXPECT_EQ(a.scale[0], 1.0f);
  EXPECT_EQ(a.sampling[0].maxRate, 10000);
  EXPECT_EQ(a.unitCount, 1);
  // The entry after the single unit is zero, so no second unit is left in the list.
  EXPECT_EQ(a.subChannelUnits[0][1], 0);
}

TEST_F(RecognitionTest, AShortUnitTableKeepsTheUnitOrRefusesTheSensor) {
  // Written before PlugController, which opens the library on the file. With the full table these
  // two codes show ppm and rpm; with 20 units those are out of reach, and the unit from memory
  // stays.
  WriteXml(WithUnits(SampleXml(), 20));
  for (const char* code : {"KA0A", "K30A"}) {
    SCOPED_TRACE(code);
    auto c = PlugController(1, code);
    c->memory[0x01] = 9;  // pH
    Settle();
    EXPECT_EQ(Text(info[1].unitText[0][0]), "pH");
  }
  // Unit code 4 names position 43, beyond the table: not described, and nothing shown.
  auto c = PlugController(1, "K9ZA");
  c->memory[0x01] = 4;
  // Detection and recognition are called once by hand instead of through Settle, so that the
  // result of this single pass can be checked.
  clock.Advance(250);
  EXPECT_EQ(QZDetectSensor(), 1);
  EXPECT_EQ(QZRecognizeSensor(info), 1) << "reported as N/A";
  EXPECT_EQ(Context().recognised[1], 0u);
  EXPECT_EQ(info[1].status, 2);
  EXPECT_EQ(Text(info[1].code), "");
  EXPECT_EQ(info[1].subChannelCount, 0);
}

TEST_F(RecognitionTest, ABarometerControllerStreamsItsCoefficients) {
  std::string xml = SampleXml();
  const std::string from = "<WHOAMISTRING>K60A</WHOAMISTRING>";
  xml.replace(xml.find(from), from.size(), "<WHOAMISTRING>K55A</WHOAMISTRING>");
  WriteXml(xml);

  // Builds the four-byte records the controller sends: the index, a zero, then the value with its
  // high byte first. {3, 0x8000} becomes 3, 0, 0x80, 0x00.
  auto stream = [](std::vector<std::pair<int, int>> records) {
    std::deque<std::array<std::uint8_t, 4>> out;
    for (auto [index, value] : records)
      out.push_back({static_cast<std::uint8_t>(index), 0, static_cast<std::uint8_t>(value >> 8),
                     static_cast<std::uint8_t>(value)});
    return out;
  };
  // Reads 1-3 and 7-12 are signed, 4-6 not; an index above 11 is ignored.
  auto c = PlugController(1, "K60A");
  // The records count from 0, so the fourth coefficient has index 3 and 0x8000 stays 32768 there,
  // while index 0 turns it into -32768. There is no record 11, and 12 is ignored, so the last
  // expected word stays 0.
  c->stream = stream({{0, 0x8000}, {1, 2}, {2, 3}, {3, 0x8000}, {4, 0xFFFF}, {5, 6},
                      {6, 0xFFFF}, {7, 8}, {8, 9}, {9, 10}, {10, 11}, {12, 12}});
  Settle();
  const QZPortState& port = Port(1);
  const std::int32_t expected[12] = {-32768, 2, 3, 32768, 65535, 6, -1, 8, 9, 10, 11, 0};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(static_cast<std::int32_t>(port.chipParameters[i]), expected[i]) << i;
  EXPECT_EQ(port.calibrationKind, 23) << "the binding's table decides the kind";

  // No fourth coefficient: the defaults.
  c = PlugController(1, "K60A");
  // The fourth record does arrive, but its value 0 counts as missing. The three good values before
  // it are then dropped too, and the whole default set is used.
  c->stream = stream({{0, 1}, {1, 2}, {2, 3}, {3, 0}});
  Settle();
  const std::int32_t defaults[12] = {9251, -1304, -14339, 33685, 25075, 27554, 5498, 72, -32768, -11075, 2432, 0};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(static_cast<std::int32_t>(Port(1).chipParameters[i]), defaults[i]) << i;
}

TEST_F(RecognitionTest, CommandSensorsAreWokenAndPutToSleep) {
  auto c = PlugController(1, "K60A");  // bound through the force sensor's entry
  // Three different values, so that the command sent on waking shows which byte went where.
  c->memory[0x12] = 0x01;
  c->memory[0x70] = 0x02;
  c->memory[0x71] = 0x03;
  Settle();
  using Bytes = std::vector<std::uint8_t>;
  // Turns the log into pairs of direction and bytes, and checks on the way that nothing went to
  // another address.
  auto traffic = [&] {
    std::vector<std::pair<bool, Bytes>> out;
    for (const auto& t : board->BusLog()) {
      EXPECT_EQ(t.address, 0x71u);
      out.push_back({t.write, t.bytes});
    }
    return out;
  };

  board->ClearLogs();
  WakeCommandSensors(Context());
  // Each byte is asked for by a write that ends in 'R' and then read back singly. The last write
  // returns the three in reverse order, from 0x71, 0x70 and 0x12, followed by 0x53.
  const std::vector<std::pair<bool, Bytes>> wake = {
      {true, {0x01, 0x12, 'R'}}, {false, {0x01}}, {true, {0x01, 0x70, 'R'}}, {false, {0x02}},
      {true, {0x01, 0x71, 'R'}}, {false, {0x03}}, {true, {0x03, 0x02, 0x01, 0x53}}};
  EXPECT_EQ(traffic(), wake);
  board->ClearLogs();
  SleepCommandSensors(Context());
  EXPECT_EQ(traffic(), (std::vector<std::pair<bool, Bytes>>{{true, {'s'}}}));

  // A port no longer present is left alone.
  Context().present[1] = 0;
  // Only the presence flag was cleared and the sensor is still bound, so the empty log shows that
  // the flag alone holds the command back.
  board->ClearLogs();
  WakeCommandSensors(Context());
  EXPECT_TRUE(board->BusLog().empty());
}

TEST_F(RecognitionTest, TheControllerIsWokenWithItsPatternBeforeItsMemoryIsRead) {
  PlugOnly(1, "K3CA");
  clock.Advance(250);
  ASSERT_EQ(QZDetectSensor(), 1);
  // Cleared after detection, so that only the transfers of recognition are counted.
  board->ClearLogs();
  ASSERT_EQ(QZRecognizeSensor(info), 1);
  std::vector<platform::BusTransfer> identity;
  for (const auto& t : board->BusLog())
    if (t.address == 0) identity.push_back(t);
  // Stops the test before the two entries are indexed. The read of the identity must come first,
  // then the write with the controller's address 0x71 and the pattern.
  ASSERT_EQ(identity.size(), 2u);
  EXPECT_FALSE(identity[0].write);
  EXPECT_EQ(identity[0].bytes.size(), 2u);
  EXPECT_TRUE(identity[1].write);
  EXPECT_EQ(identity[1].bytes, (std::vector<std::uint8_t>{0x71, 0xA5, 0x5A}));
}
