// Binding a described sensor: the conversion it gets, and what it brings from its own memory.
#include <bit>
#include <cstring>

#include "sdk/engine/Binding.h"
#include "sdk/engine/Recognition.h"
#include "sdk/tests/engine/RecognitionFixture.h"
#include "sdk/tests/engine/TestChips.h"

using namespace bexil;

namespace {

// Writes four bytes at byte offset `at`, in the host's own order. The copy through memcpy works at
// offsets where a cast pointer would break alignment or aliasing rules.
void SetWord(QZPortState& port, std::size_t at, std::uint32_t value) {
  std::memcpy(port.calibrationMirror + at, &value, 4);
}
void SetHalf(QZPortState& port, std::size_t at, std::uint16_t value) {
  std::memcpy(port.calibrationMirror + at, &value, 2);
}
float MirrorFloat(const QZPortState& port, std::size_t at) {
  float f;
  std::memcpy(&f, port.calibrationMirror + at, 4);
  return f;
}

}  // namespace

// Each row runs SelectConversion on a port set up by hand, with no board, so the rules can be told
// apart. The Z13A rows show the order inside one code: word 0 equal to 5 gives 26, equal to 0
// gives 24, and equal to 3 gives 3 unless word 16 holds a kind of its own, as 9 does.
TEST(ConversionSelection, TheFirstTestThatHoldsDecides) {
  const struct {
    const char16_t* code;
    std::uint32_t family;
    // m0 and m16 are the 32-bit words 0 and 16 of the mirror, at bytes 0 and 64. h0 and h1 are the
    // 16-bit values at bytes 32 and 34. The pair 0x0FF2, 0x3A70 turns a word 0 of 2 into 24, and
    // one count more in h1 gives plain 2.
    std::uint32_t eeprom, m0, m16, h0, h1;
    // The kind the port had before. It comes back unchanged where no rule applies, as for X99A
    // with 5, so these rows use values other than zero.
    std::int32_t before, expected;
  } cases[] = {
      {u"C23C", 2, 1, 0, 0, 0, 0, 0, 28},
      {u"C23C", 1, 0, 0, 0, 0, 0, 0, 16},
      {u"K51A", 3, 0, 0, 0, 0, 0, 4, 17},
      {u"K56A", 3, 0, 0, 0, 0, 0, 7, 7},  // keeps the kind from its memory
      {u"CABL", 1, 0, 0, 0, 0, 0, 0, 35},
      {u"CABLE", 1, 0, 0, 0, 0, 0, 4, 4},  // equality, not containment
      {u"Z13A", 6, 1, 5, 0, 0, 0, 0, 26},
      {u"Z13A", 6, 1, 0, 0, 0, 0, 0, 24},
      {u"Z13A", 6, 1, 2, 0, 0x0FF2, 0x3A70, 0, 24},
      {u"Z13A", 6, 1, 2, 0, 0x0FF2, 0x3A71, 0, 2},
      {u"Z13A", 6, 1, 3, 0, 0, 0, 0, 3},
      {u"Z13A", 6, 1, 3, 9, 0, 0, 0, 9},
      {u"Z60A", 1, 0, 3, 0, 0, 0, 0, 24},
      {u"C18C77", 1, 0, 0, 0, 0, 0, 0, 14},
      {u"C70A", 1, 0, 0, 0, 0, 0, 0, 31},
      {u"K1EB", 3, 0, 0, 0, 0, 0, 0, 32},
      {u"X99A", 1, 0, 0, 0, 0, 0, 5, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8FromUtf16(c.code));
    QZPortState port;
    CopyToField(port.whoAmI, c.code);
    port.sensorType = c.family;
    port.eepromCalibration = c.eeprom;
    SetWord(port, 0, c.m0);
    SetWord(port, 64, c.m16);
    SetHalf(port, 32, static_cast<std::uint16_t>(c.h0));
    SetHalf(port, 34, static_cast<std::uint16_t>(c.h1));
    EXPECT_EQ(SelectConversion(port, c.before), c.expected);
  }

  // Selecting the kind also writes into the port: the barometer's reference pressure lands in the
  // mirror at byte 24. 1013.25 is exact in binary, so the plain comparison holds.
  QZPortState barometer;
  CopyToField(barometer.whoAmI, u"C77A");
  EXPECT_EQ(SelectConversion(barometer, 0), 12);
  EXPECT_EQ(MirrorFloat(barometer, 24), 1013.25f) << "reference pressure";

  QZPortState light;
  CopyToField(light.whoAmI, u"C39A");
  EXPECT_EQ(SelectConversion(light, 0), 15);
  // The parameters are 32-bit words that hold float bits here, so they are reinterpreted and not
  // converted: 1.0f is stored as 0x3F800000.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(std::bit_cast<float>(light.chipParameters[i]), 1.0f) << "reference factor";
}

TEST_F(RecognitionTest, TheCurrentSensorBringsItsCalibrationMemory) {
  PlugOnly(1, "Z20A");
  Settle();
  const QZPortState& port = Port(1);
  EXPECT_EQ(Text(port.whoAmI), "Z20A");
  EXPECT_EQ(port.highRateCapable, 1u);
  EXPECT_EQ(port.eepromCalibration, 1u);
  EXPECT_EQ(port.calibrationKind, 26);
  EXPECT_EQ(PortKind(Context(), 1), 2);
  EXPECT_EQ(info[1].calibrationPoints, 2);

  // The mirror is the memory's bytes 128..255, read page by page after the high-rate mark.
  platform::Signal signal;
  // Keeps the chip alive after the loop, when the temporary list that MakeSensorChips returned is
  // gone. This is a second chip built for the same code, not the one on the board.
  std::shared_ptr<platform::BusChip> memory;
  for (const auto& chip : platform::MakeSensorChips("Z20A", signal))
    if (chip.address == 0x57) memory = chip.chip;
  // The cast is unchecked and rests on the chip at 0x57 being a RegisterChip.
  auto& registers = static_cast<platform::RegisterChip&>(*memory);
  for (int b = 0; b < 128; ++b)
    EXPECT_EQ(port.calibrationMirror[b], registers.Get(static_cast<std::uint8_t>(128 + b))) << b;

  // Drops the traffic of Settle, so that the log holds exactly one recognition.
  board->ClearLogs();
  QZRecognizeSensor(info);
  // The first byte of each write to the memory is the register where the next read starts. at(0)
  // throws on an empty write instead of reading past it.
  std::vector<std::uint8_t> pages;
  for (const auto& t : board->BusLog())
    if (t.write && t.address == 0x57) pages.push_back(t.bytes.at(0));
  std::vector<std::uint8_t> expected = {0, 4};  // the probe, the high-rate mark
  // Sixteen pages of 8 bytes, starting at 128, 136 and so on up to 248. The counter is an int
  // because an 8-bit one would wrap before it reached 256.
  for (int a = 128; a < 256; a += 8) expected.push_back(static_cast<std::uint8_t>(a));
  EXPECT_EQ(pages, expected);
}

TEST_F(RecognitionTest, TheBarometerKeepsItsFactoryCoefficients) {
  PlugOnly(2, "C77A");
  Settle();
  const QZPortState& port = Port(2);
  const std::int32_t expected[11] = {408, -72, -14383, 32741, 32757, 23153, 6190, 4, -32768, -8711, 2868};
  // The parameters are unsigned words, so a negative coefficient is stored in two's complement:
  // -72 is 0xFFFFFFB8 until it is cast back.
  for (int i = 0; i < 11; ++i) EXPECT_EQ(static_cast<std::int32_t>(port.chipParameters[i]), expected[i]) << i;
  EXPECT_EQ(port.calibrationKind, 12);
  EXPECT_EQ(MirrorFloat(port, 24), 1013.25f);
  EXPECT_EQ(port.identity, 0xFFFF);
  EXPECT_EQ(port.timeUnit, 1.0f);
}

TEST_F(RecognitionTest, TheForceSensorsControllerGivesItsCalibration) {
  PlugOnly(1, "K60A");
  Settle();
  const QZPortState& port = Port(1);
  EXPECT_EQ(port.identity, 0x0160);
  EXPECT_EQ(port.calibrationKind, 2) << "conversion code 0x02 of its memory";
  EXPECT_EQ(port.timeUnit, 0.001f);
  EXPECT_EQ(MirrorFloat(port, 0), -50.0f);
  EXPECT_EQ(MirrorFloat(port, 4), 50.0f);
  // Two 32-bit counts at bytes 32 and 36, beside the range ends at bytes 0 and 4. Without sign
  // extension the 16-bit pattern of -10000 would read as 55536.
  std::int32_t raw[2];
  std::memcpy(raw, port.calibrationMirror + 32, sizeof raw);
  EXPECT_EQ(raw[0], -10000) << "signed data: sign-extended";
  EXPECT_EQ(raw[1], 10000);
  EXPECT_EQ(Database().Access(port.accessIndex)->address, 0x71);
  EXPECT_EQ(info[1].calibrationPoints, 2);
  EXPECT_EQ(Text(port.matchedUniqueId), "SC_FORCE");
}

TEST_F(RecognitionTest, FileEntryTextsAreCutToTheirFieldAndMissingOnesStayEmpty) {
  std::string xml = SampleXml();
  // Changes the first occurrence only. A text that is not found records a failure and leaves just
  // the lambda, because ASSERT_NE returns from the function it stands in.
  auto replace = [&](const std::string& from, const std::string& to) {
    const auto at = xml.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    xml.replace(at, from.size(), to);
  };
  const std::string longName(70, 'F');
  const std::string subName = "0123456789012345678901234567890123456789";  // 40 characters
  replace("<FULLNAME>Force sensor ±50 N</FULLNAME>", "<FULLNAME>" + longName + "</FULLNAME>");
  replace("<INFO_FILE>force.html</INFO_FILE>", "");
  replace("<MULTIUNIT_SUBNAME1>Force</MULTIUNIT_SUBNAME1>", "<MULTIUNIT_SUBNAME1>" + subName + "</MULTIUNIT_SUBNAME1>");
  // Must come before PlugOnly, whose Start closes the library and opens it again on the file.
  WriteXml(xml);

  // The port held a sensor with an information file before.
  PlugOnly(1, "Z20A");
  Settle();
  // The field has to be filled first, or the empty text expected below would prove nothing.
  ASSERT_EQ(Text(info[1].infoFile), "current.html");
  static const platform::Signal force;
  // Swap leaves the library open and reuses the same info record, so the old file name would
  // survive if recognition did not clear it.
  Swap(1, platform::MakeSensorChips("K60A", force));
  Settle();

  EXPECT_EQ(Text(info[1].code), "K60A");
  EXPECT_EQ(Text(info[1].fullName), longName.substr(0, 63));
  // 63 characters and the terminator: the cut text still ends inside its field.
  EXPECT_EQ(info[1].fullName[63], 0);
  EXPECT_EQ(Text(info[1].infoFile), "") << "not the sensor's before";
  EXPECT_EQ(Text(info[1].subChannelName[0]), subName.substr(0, 39));
}

// The points follow word 0 of the memory and not the kind finally selected: the third row ends
// with kind 24 but has 2 points from its word 0, while the fourth has the same kind and none.
TEST_F(RecognitionTest, AFastSensorCountsItsPointsFromItsFactoryKind) {
  const struct {
    std::uint32_t m0, m16;
    std::uint16_t h0, h1;
    std::int32_t kind, points;
  } cases[] = {
      {5, 0, 0, 0, 26, 2},
      {3, 0, 0, 0, 3, 3},
      {2, 0, 0x0FF2, 0x3A70, 24, 2},
      {0, 0, 0, 0, 24, 0},
      {9, 24, 0, 0, 24, 0},  // a factory kind that is no count of points
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.m0);
    platform::BoardConfig config;
    config.ports[0].plugged = {{0}};
    Start(config);
    auto memory = std::make_shared<platform::RegisterChip>();
    for (int i = 0; i < 4; ++i) memory->Set(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>("Z20A"[i]));
    // Stores a value least significant byte first: put(160, 0x0FF2, 2) sets register 160 to 0xF2
    // and 161 to 0x0F.
    auto put = [&](int at, std::uint32_t value, int bytes) {
      for (int i = 0; i < bytes; ++i)
        memory->Set(static_cast<std::uint8_t>(at + i), static_cast<std::uint8_t>(value >> (8 * i)));
    };
    // Mirror offset n is register 128 + n, so word 16 of the mirror goes to register 192.
    put(128, c.m0, 4);
    put(128 + 64, c.m16, 4);
    put(128 + 32, c.h0, 2);
    put(128 + 34, c.h1, 2);
    // Attached after Start, because Start makes a new board, and before Settle, which recognises
    // the sensor.
    board->AttachChip(0, 0x57, memory);
    Settle();
    EXPECT_EQ(Port(0).calibrationKind, c.kind);
    EXPECT_EQ(info[0].calibrationPoints, c.points);
    EXPECT_EQ(Port(0).highRateCapable, 0u) << "no mark in byte 4";
  }
}
