// The chip set-up sequences as they reach the bus.
#include <bit>

#include "platform/ce/DebugOutput.h"
#include "sdk/engine/ChipSetup.h"
#include "sdk/engine/Recognition.h"
#include "sdk/tests/engine/RecognitionFixture.h"
#include "sdk/tests/engine/TestChips.h"

using namespace bexil;
using Bytes = std::vector<std::uint8_t>;

// Calls the set-up directly on a plugged port with no sensor named in its configuration. A test
// attaches the chip it needs, calls Run and then compares what Writes returns.
class ChipSetupTest : public RecognitionTest {
 protected:
  static constexpr std::uint32_t P = 1;

  void SetUp() override {
    RecognitionTest::SetUp();
    platform::BoardConfig config;
    // The base class has already opened the library, so Start closes it and opens it again on a
    // board with this port plugged.
    config.ports[P].plugged = {{0}};
    Start(config);
  }

  // The set-up for the chip at `address`, and the writes that reached the bus.
  ChipSetup Run(std::uint32_t address, std::uint32_t setting = 0, std::uint32_t mode = 0) {
    board->ClearLogs();
    // Cleared on each run, so that values left by an earlier barometer set-up cannot satisfy a
    // test.
    coefficients = BarometerCoefficients{};
    // The chip's address reaches SetupSensorChip through the block's entry for the port, not as an
    // argument.
    Context().setupBlock->address[P] = address;
    return SetupSensorChip(Context().eventA, *Context().setupBlock, P, setting, mode, coefficients);
  }
  // The bytes of each write to one address, in bus order. Reads and the traffic of other addresses
  // are left out.
  std::vector<Bytes> Writes(std::uint32_t address) {
    std::vector<Bytes> writes;
    for (const auto& t : board->BusLog())
      if (t.write && t.address == address) writes.push_back(t.bytes);
    return writes;
  }

  // Puts a new register chip at the address and returns it, so that a test can still fill its
  // registers before Run.
  std::shared_ptr<platform::RegisterChip> Attach(std::uint32_t address) {
    auto chip = std::make_shared<platform::RegisterChip>();
    board->AttachChip(P, address, chip);
    return chip;
  }

  BarometerCoefficients coefficients{};
};

TEST_F(ChipSetupTest, EachAddressSendsItsSequence) {
  const struct {
    std::uint32_t address, setting, mode;
    std::vector<Bytes> writes;
  } cases[] = {
      {0x18, 0, 0, {{0x08, 3}, {0x05, 0}}},  // code 0 from recognition: the last code
      {0x23, 1, 0, {{0x01}, {0x07}, {0x56}, {0x6B}, {0x10}}},
      {0x23, 7, 0, {{0x01}, {0x07}, {0x47}, {0x7A}, {0x10}}},
      {0x28, 0, 0, {{0x05, 0xF0}, {0x0E, 0xF6}, {0x55, 0xF7}}},  // data words least significant first
      {0x39, 0, 0, {{0x80, 0x03}, {0x87, 0x00}, {0x81, 0x01}}},
      {0x42, 0, 0, {{0xFF}}},
      {0x4D, 0, 0, {{0x01, 0x60}}},
      {0x70, 3, 3, {{0x90}, {0x11}}},
      {0x70, 0, 9, {{0x80}, {0x11}}},
  };
  // The chips of earlier rows stay on the port. Run clears the log, and Writes looks at one
  // address only.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    Attach(c.address);
    EXPECT_EQ(Run(c.address, c.setting, c.mode), ChipSetup::Done);
    EXPECT_EQ(Writes(c.address), c.writes);
  }
  // An address without a sequence sends nothing.
  EXPECT_EQ(Run(0x50), ChipSetup::NotRun);
  // Checks the whole log and not just 0x50, so a write sent to another address would fail as well.
  EXPECT_TRUE(board->BusLog().empty());
}

// The new value joins the top three bits read from register 0x14 with five bits chosen by the
// setting. 0xE7 keeps 0xE0, and setting 5 adds 0x13, which makes 0xF3. Settings 0 and 15 both add
// 0x02. When the read delivers nothing the kept bits are zero, so 0x13 is written alone.
TEST_F(ChipSetupTest, TheAccelerationChipKeepsTheTopBitsOfItsRegister) {
  const struct {
    int current;  // -1: the read delivers no item
    std::uint32_t setting;
    std::uint8_t written;
  } cases[] = {{0xE7, 5, 0xF3}, {0xE7, 1, 0xEA}, {0xE7, 14, 0xF6}, {0xE7, 0, 0xE2}, {0xE7, 15, 0xE2}, {-1, 5, 0x13}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    if (c.current < 0) {
      board->AttachChip(P, 0x38, std::make_shared<WriteOnlyChip>());
    } else {
      Attach(0x38)->Set(0x14, static_cast<std::uint8_t>(c.current));
    }
    EXPECT_EQ(Run(0x38, c.setting), ChipSetup::Done);
    // back() on an empty list is undefined, so the test stops here if nothing was written.
    ASSERT_FALSE(Writes(0x38).empty());
    EXPECT_EQ(Writes(0x38).back(), (Bytes{0x14, c.written}));
    EXPECT_EQ(Context().setupBlock->clock[P], platform::IIC_CLK_245KHZ);
  }
}

TEST_F(ChipSetupTest, BarometerCoefficientsAreSignedWhereTheChipSaysSo) {
  auto chip = Attach(0x77);
  // Eleven 16-bit coefficients, two registers each, from 0xAA to 0xBE. The values 1 to 11 show a
  // swapped pair at once.
  for (int i = 0; i < 11; ++i) chip->Set16(static_cast<std::uint8_t>(0xAA + 2 * i), static_cast<std::uint16_t>(i + 1));
  // The same pattern 0x8000 goes into coefficients 0 and 3 and must come out as -32768 and 32768,
  // since only the first of them is signed.
  chip->Set16(0xAA, 0x8000);
  chip->Set16(0xB0, 0x8000);
  chip->Set16(0xBE, 0xFFFF);
  // The sink has to be in place before Run, which prints the coefficients while it reads them.
  platform::CapturedDebugOutput debug;
  platform::ScopedDebugSink sink(debug);
  ASSERT_EQ(Run(0x77), ChipSetup::Done);
  const std::int32_t expected[11] = {-32768, 2, 3, 32768, 5, 6, 7, 8, 9, 10, -1};
  for (int i = 0; i < 11; ++i) EXPECT_EQ(coefficients.c[i], expected[i]) << i;
  EXPECT_NE(debug.Text().find("init barometer c[0]= -32768 \r\n"), std::string::npos);
  EXPECT_NE(debug.Text().find("init barometer c[3]= 32768 \r\n"), std::string::npos);
  EXPECT_TRUE(Writes(0x77) == (std::vector<Bytes>{{0xAA}, {0xAC}, {0xAE}, {0xB0}, {0xB2}, {0xB4}, {0xB6}, {0xB8},
                                                   {0xBA}, {0xBC}, {0xBE}, {0xBA}, {0xBC}, {0xBE}}))
      << "reads only: the last three twice";

  // A read that delivers fewer items leaves the record not valid.
  board->SetFault(platform::BoardFault::Nack, true, P);
  EXPECT_EQ(Run(0x77), ChipSetup::ReadFailed);
}

TEST_F(ChipSetupTest, ABarometerEntryIsReadAtTheBarometersAddressAndFillsTheChipParameters) {
  auto chip = Attach(0x77);
  chip->Set16(0xAA, 408);
  QZSearchRecord entry;
  // The entry says 0x76 on purpose. The matched candidate's id sends the set-up to 0x77, and the
  // checks below find no write at 0x76.
  entry.address = 0x76;
  entry.candidateId = {"SC_BAROMETER_TYPEC"};
  entry.candidateCount = 1;
  entry.matched = 0;
  // A marker in the word after the eleven coefficients: a copy one word too long would overwrite
  // 77.
  Port(P).chipParameters[11] = 77;
  EXPECT_EQ(SetupPortChip(Context(), P, entry), ChipSetup::Done);
  EXPECT_EQ(Port(P).chipParameters[0], 408u);
  EXPECT_EQ(Port(P).chipParameters[11], 77u) << "eleven words only";
  EXPECT_TRUE(Writes(0x76).empty());
  EXPECT_FALSE(Writes(0x77).empty());

  // Addresses that need no set-up send nothing.
  board->ClearLogs();
  // The entry still names the barometer, yet nothing is sent: with these addresses the id does not
  // redirect the set-up to 0x77.
  for (std::int32_t address : {0xAA5500, 255}) {
    entry.address = address;
    EXPECT_EQ(SetupPortChip(Context(), P, entry), ChipSetup::Done);
  }
  EXPECT_TRUE(board->BusLog().empty());
}

TEST_F(ChipSetupTest, TheEventChipStartsItsConversionStateAfreshEvenWithoutADriver) {
  // Old values that the set-up must replace, otherwise the check for the starting state would pass
  // by itself.
  Library().busAddress70Events = {5, 9};
  Attach(0x70);
  EXPECT_EQ(Run(0x70, 0, 1), ChipSetup::Done);
  EXPECT_EQ(Writes(0x70).front(), Bytes{0x81});
  EXPECT_EQ(Library().busAddress70Events.previousRaw, 0x10000001u);
  EXPECT_EQ(Library().busAddress70Events.total, 0u);

  Library().busAddress70Events = {5, 9};
  // With the driver closed the set-up reports NotRun but has reset the state all the same, so the
  // reset must not depend on the driver being open.
  DriverClose();
  EXPECT_EQ(Run(0x70), ChipSetup::NotRun);
  EXPECT_EQ(Library().busAddress70Events.previousRaw, 0x10000001u);
  EXPECT_EQ(Run(0x18), ChipSetup::NotRun);
}
