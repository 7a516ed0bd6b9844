/*
 * Sends I2C request blocks to a simulated board and compares the data, time and status buffers,
 * the event, the bus log and the last error with worked values. Each test starts from a fresh
 * board with port 1 plugged in and a register chip at 0x77. Tests that need exact bytes on the
 * wire attach a scripted chip at another address. Time comes from the fixture's clock, which the
 * tests move by hand, so stamps and waits have exact expected values.
 */
#include <gtest/gtest.h>

#include "platform/i2c/tests/BoardFixture.h"
#include "platform/ce/LastError.h"

using namespace platform;

namespace {

// Records every transfer, answers reads from a byte script (then 0xA0, 0xA1, ...).
class ScriptChip : public BusChip {
 public:
  // Keeps one entry per call, so a test can tell two short transfers from one long one.
  bool Write(std::span<const std::uint8_t> bytes, double) override {
    writes.emplace_back(bytes.begin(), bytes.end());
    return true;
  }
  bool Read(std::span<std::uint8_t> out, double) override {
    // The one counter serves as script index and as fallback offset, and it carries on across
    // reads. With an empty script the first byte is 0xA0; after an 8-byte script the ninth is
    // 0xA8.
    for (std::uint8_t& b : out) b = next < script.size() ? script[next++] : static_cast<std::uint8_t>(0xA0 + next++);
    return true;
  }
  std::vector<std::vector<std::uint8_t>> writes;
  std::vector<std::uint8_t> script;
  std::size_t next = 0;
};

}  // namespace

class TransactionTest : public BoardTest {
 protected:
  // The test keeps its own share of the chip, so registers can still be set after the board has
  // it.
  void SetUp() override {
    MakeBoard(Plugged(1));
    chip = std::make_shared<RegisterChip>();
    board->AttachChip(1, 0x77, chip);
  }
  std::shared_ptr<RegisterChip> chip;
  PortBuffers buffers;
};

TEST_F(TransactionTest, ReadsAssembleTheFirstByteMostSignificantThenMask) {
  // Registers 0xAA to 0xB9 hold 0x10 to 0x1F, so the expected words can be worked out from the
  // register address alone: 0xAC and 0xAD give 0x12 and 0x13.
  for (int r = 0; r < 16; ++r) chip->Set(static_cast<std::uint8_t>(0xAA + r), static_cast<std::uint8_t>(0x10 + r));
  I2cRequestBlock b = Single(1, SCC_READ_ADDRESS_DATA, 2, 0x77, {0xAA, 0xAC, 0xB4}, buffers);
  // Indexed by port, then item, so only the third item is masked: 0x1A1B becomes 0x0A10.
  b.mask[1][2] = 0x0FF0;
  ASSERT_TRUE(Send(IOCTL_I2C0_READ, b));
  EXPECT_TRUE(event.Wait(0));
  EXPECT_EQ(buffers.Status(), 3u);
  const std::uint32_t* data = buffers.data.Words();
  EXPECT_EQ(data[0], 0x1011u);
  EXPECT_EQ(data[1], 0x1213u);
  EXPECT_EQ(data[2], 0x1A1Bu & 0x0FF0u);

  // Each item: the register byte written, then two bytes read.
  const auto log = board->BusLog();
  // Three items give three write and read pairs, so item i sits at entries 2i and 2i + 1; entries
  // 2 and 3 belong to register 0xAC.
  ASSERT_EQ(log.size(), 6u);
  EXPECT_TRUE(log[2].write);
  EXPECT_EQ(log[2].bytes, std::vector<std::uint8_t>({0xAC}));
  EXPECT_FALSE(log[3].write);
  EXPECT_EQ(log[3].bytes, std::vector<std::uint8_t>({0x12, 0x13}));

  // Without a register address the read goes on from the chip's pointer; 3 bytes into one word.
  ASSERT_TRUE(Send(IOCTL_I2C0_READ, Single(1, READ_NOADDRESS_DATA, 3, 0x77, {0}, buffers)));
  // The last item read registers 0xB4 and 0xB5, which leaves the pointer at 0xB6; the next three
  // registers hold 0x1C, 0x1D and 0x1E.
  EXPECT_EQ(buffers.data.Words()[0], 0x1C1D1Eu);
  EXPECT_EQ(buffers.Status(), 1u);
}

TEST_F(TransactionTest, TimeStampsCarryTheBoardTimeInMicroseconds) {
  // The clock steps in milliseconds and the stamps count microseconds, so 1234 becomes 1234000.
  // Both items get the same stamp because the clock stands still during the transaction.
  clock.Advance(1234);
  ASSERT_TRUE(Send(IOCTL_I2C0_READ, Single(1, READ_ADDRESS_DATA, 1, 0x77, {1, 2}, buffers)));
  EXPECT_EQ(buffers.time.Words()[0], 1234000u);
  EXPECT_EQ(buffers.time.Words()[1], 1234000u);
}

TEST_F(TransactionTest, WritesSendDataWordsLeastSignificantByteFirst) {
  auto script = std::make_shared<ScriptChip>();
  board->AttachChip(1, 0x71, script);
  // Only the low three bytes leave, as 01 12 52; the width of 3 keeps the top byte off the bus.
  buffers.data.Words()[0] = 0x00521201;
  ASSERT_TRUE(Send(IOCTL_I2C0_WRITE, Single(1, WRITE_NOADDRESS_DATA, 3, 0x71, {0}, buffers)));
  EXPECT_EQ(buffers.Status(), 1u);

  // Each item takes its own data word, and its register byte leads the data in the same transfer:
  // 08 03, then 05 00.
  buffers.data.Words()[0] = 3;
  buffers.data.Words()[1] = 0;
  ASSERT_TRUE(Send(IOCTL_I2C0_WRITE, Single(1, SCC_WRITE_ADDRESS_PLUS_DATA, 1, 0x71, {0x08, 0x05}, buffers)));
  EXPECT_EQ(buffers.Status(), 2u);

  // Above four bytes the buffer's bytes go out as they lie.
  const std::uint8_t raw[6] = {'W', 'Z', 0xA5, 0x44, 1, 0x7F};
  std::memcpy(buffers.data.Words(), raw, sizeof raw);
  ASSERT_TRUE(Send(IOCTL_I2C0_WRITE, Single(1, SCC_WRITE_NOADDRESS_DATA, 6, 0x71, {0}, buffers)));

  // One transfer from the first request, two from the second and one from the third: no item
  // splits its register and data into separate writes.
  ASSERT_EQ(script->writes.size(), 4u);
  EXPECT_EQ(script->writes[0], std::vector<std::uint8_t>({0x01, 0x12, 0x52}));
  EXPECT_EQ(script->writes[1], std::vector<std::uint8_t>({0x08, 0x03}));
  EXPECT_EQ(script->writes[2], std::vector<std::uint8_t>({0x05, 0x00}));
  EXPECT_EQ(script->writes[3], std::vector<std::uint8_t>(raw, raw + 6));
}

TEST_F(TransactionTest, WideReadsKeepTheRawBytesInOrder) {
  auto script = std::make_shared<ScriptChip>();
  // Seven bytes match the width requested below, so none of the fallback values are used.
  script->script = {'$', 'G', 'P', 'R', 'M', 'C', ','};
  board->AttachChip(1, 0x42, script);
  ASSERT_TRUE(Send(IOCTL_I2C0_READ, Single(1, SCC_READ_NOADDRESS_DATA, 7, 0x42, {0xFF}, buffers)));
  EXPECT_EQ(buffers.Status(), 2u) << "one item of 7 bytes takes two words";
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(buffers.data.Words());
  EXPECT_EQ(std::string(bytes, bytes + 7), "$GPRMC,");
  EXPECT_EQ(bytes[7], 0) << "padded";
}

TEST_F(TransactionTest, SetupWritesGoBeforeEachItemAndAveragingReadsFour) {
  auto script = std::make_shared<ScriptChip>();
  // Four big-endian readings: 10, 20, 30 and 41. Their sum is 101, and 101 / 4 is 25.25, so the
  // expected 25 also shows that the fraction is dropped.
  script->script = {0, 10, 0, 20, 0, 30, 0, 41};
  board->AttachChip(1, 0x48, script);
  I2cRequestBlock b = Single(1, SCC_FILTER_AVG, 2, 0x48, {0x03}, buffers);
  b.setupKind[1][0] = SCC_WRITE_ADDRESS_AND_DATA;
  b.setupRegister[1][0] = 0x01;
  b.setupByteCount[1][0] = 2;
  // Setup data goes out low byte first behind its register, so 0x6084 for register 0x01 is sent as
  // 01 84 60.
  b.setupData[1][0] = 0x6084;
  ASSERT_TRUE(Send(IOCTL_I2C0_READ, b));
  EXPECT_EQ(buffers.data.Words()[0], 25u) << "(10 + 20 + 30 + 41) / 4";
  // One setup write plus four writes of the register byte, one ahead of each averaged read. The
  // setup is not repeated per reading.
  ASSERT_EQ(script->writes.size(), 5u);
  EXPECT_EQ(script->writes[0], std::vector<std::uint8_t>({0x01, 0x84, 0x60}));
  EXPECT_EQ(script->writes[1], std::vector<std::uint8_t>({0x03}));
}

TEST_F(TransactionTest, AnAbsentDeviceAnswersOnesWithStatusZero) {
  // Cleared first, so the ones found afterwards must come from this transaction. Their number
  // follows the width: 0xFFFF for two bytes, 0xFF for one.
  buffers.data.Words()[0] = 0;
  ASSERT_TRUE(Send(IOCTL_I2C0_READ, Single(1, READ_ADDRESS_DATA, 2, 0x50, {0, 1}, buffers)));
  // A missing device does not fail the call or hold back the event; the caller learns of it from
  // the status word.
  EXPECT_TRUE(event.Wait(0)) << "the transaction completes";
  EXPECT_EQ(buffers.Status(), 0u);
  EXPECT_EQ(buffers.data.Words()[0], 0xFFFFu);
  EXPECT_FALSE(board->BusLog().back().acknowledged);

  // Unplugged, the sensor's chips are gone too.
  board->SetPlugged(1, false);
  ASSERT_TRUE(Send(IOCTL_I2C0_READ, Single(1, READ_ADDRESS_DATA, 1, 0x77, {0}, buffers)));
  EXPECT_EQ(buffers.Status(), 0u);
  EXPECT_EQ(buffers.data.Words()[0], 0xFFu);
}

TEST_F(TransactionTest, TheAnalogueKindReadsThePortInput) {
  Signal s;
  s.kind = SignalKind::Ramp;
  s.start = 100;
  s.slope = 1000;
  board->SetSignal(1, s);
  // Half a second up the ramp: 100 + 1000 * 0.5 = 600.
  clock.Advance(500);
  ASSERT_TRUE(Send(IOCTL_I2C0_READ, Single(1, READ_ADC_DATA, 2, 0, {0}, buffers)));
  EXPECT_EQ(buffers.data.Words()[0], 600u);
  EXPECT_EQ(buffers.Status(), 1u);
}

TEST_F(TransactionTest, BadAddressesAndFieldsRefuseTheBlockUntouched) {
  // A recognisable value that would be lost if a refused block still wrote data.
  const std::uint32_t sentinel = 0xC0FFEE;
  buffers.data.Words()[0] = sentinel;
  struct Case {
    const char* what;
    // A plain function pointer takes only lambdas without captures, which is why the freed address
    // is passed as an argument.
    void (*spoil)(I2cRequestBlock&, DeviceAddress freed);
  };
  const Case cases[] = {
      {"data outside the arena", [](I2cRequestBlock& b, DeviceAddress) { b.dataBuffer[1] = 0x1000; }},
      {"status in a freed buffer", [](I2cRequestBlock& b, DeviceAddress freed) { b.statusBuffer[1] = freed; }},
      {"time buffer runs past its end", [](I2cRequestBlock& b, DeviceAddress) { b.timeBuffer[1] += 28; }},
      {"more items than capacity", [](I2cRequestBlock& b, DeviceAddress) { b.capacity[1] = 1; }},
      {"nine items", [](I2cRequestBlock& b, DeviceAddress) { b.itemCount[1] = 9; }},
      {"width 0", [](I2cRequestBlock& b, DeviceAddress) { b.width[1] = 0; }},
      {"unknown access kind", [](I2cRequestBlock& b, DeviceAddress) { b.accessKind[1] = 7; }},
      {"unknown run kind", [](I2cRequestBlock& b, DeviceAddress) { b.runKind = 3; }},
  };
  // Allocated only to obtain an address that was valid once and no longer is.
  const DeviceAddress freed = DeviceMemory::Instance().Allocate(16);
  DeviceMemory::Instance().Free(freed);
  for (const Case& c : cases) {
    // Built anew for each case, so exactly one field is wrong at a time.
    I2cRequestBlock b = Single(1, READ_ADDRESS_DATA, 1, 0x77, {0, 1}, buffers);
    c.spoil(b, freed);
    // With the logs emptied here, an empty bus log below proves that the block was refused before
    // any transfer.
    board->ClearLogs();
    EXPECT_FALSE(Send(IOCTL_I2C0_READ, b)) << c.what;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << c.what;
    EXPECT_FALSE(event.Wait(0)) << c.what;
    EXPECT_TRUE(board->BusLog().empty()) << c.what;
    EXPECT_EQ(buffers.data.Words()[0], sentinel) << c.what;
  }
  // Ports that do not take part are not looked at.
  I2cRequestBlock b = Single(1, READ_ADDRESS_DATA, 1, 0x77, {0}, buffers);
  b.dataBuffer[3] = 0x1000;
  b.itemCount[3] = 200;
  EXPECT_TRUE(Send(IOCTL_I2C0_READ, b));
}

TEST_F(TransactionTest, AFailureInsideTheBoardFailsTheCallInsteadOfThrowing) {
  // Throws from Write, which a read with a register address reaches first when it sends that
  // address.
  struct Broken : BusChip {
    bool Write(std::span<const std::uint8_t>, double) override { throw std::runtime_error("broken chip"); }
    bool Read(std::span<std::uint8_t>, double) override { return true; }
  };
  board->AttachChip(1, 0x10, std::make_shared<Broken>());
  EXPECT_FALSE(Send(IOCTL_I2C0_READ, Single(1, READ_ADDRESS_DATA, 1, 0x10, {0}, buffers)));
  EXPECT_EQ(GetLastError(), ERROR_GEN_FAILURE);
  EXPECT_TRUE(Io(IOCTL_I2C0_VERSION)) << "the board goes on";
}

// Corruption, missing acknowledge and timeout are each switched off again before the next fault,
// so their effects don't mix.
TEST_F(TransactionTest, InjectedFaults) {
  chip->Set(0, 0x0F);
  ASSERT_TRUE(Send(IOCTL_I2C0_READ, Single(1, READ_ADDRESS_DATA, 1, 0x77, {0}, buffers)));
  ASSERT_TRUE(event.Wait(0));

  board->SetFault(BoardFault::CorruptBytes, true, 1);
  ASSERT_TRUE(Send(IOCTL_I2C0_READ, Single(1, READ_ADDRESS_DATA, 1, 0x77, {0}, buffers)));
  // Corruption changes the data but not the status, so the caller gets no sign of it there.
  EXPECT_EQ(buffers.data.Words()[0], 0x0Fu ^ SimulatedBoard::CorruptPattern);
  EXPECT_EQ(buffers.Status(), 1u);
  board->SetFault(BoardFault::CorruptBytes, false, 1);

  board->SetFault(BoardFault::Nack, true, 2);
  ASSERT_TRUE(Send(IOCTL_I2C0_READ, Single(1, READ_ADDRESS_DATA, 1, 0x77, {0}, buffers)));
  EXPECT_EQ(buffers.Status(), 1u) << "only port 2 fails";
  // Without a port number the fault reaches port 1 as well.
  board->SetFault(BoardFault::Nack, true);
  ASSERT_TRUE(Send(IOCTL_I2C0_READ, Single(1, READ_ADDRESS_DATA, 1, 0x77, {0}, buffers)));
  EXPECT_EQ(buffers.Status(), 0u);
  EXPECT_EQ(buffers.data.Words()[0], 0xFFu);
  board->SetFault(BoardFault::Nack, false);
  // Earlier transactions signalled this event; a leftover signal would let the wait below succeed
  // at once.
  event.Reset();

  board->SetFault(BoardFault::Timeout, true);
  ASSERT_TRUE(Send(IOCTL_I2C0_READ, Single(1, READ_ADDRESS_DATA, 1, 0x77, {0}, buffers)));
  EXPECT_EQ(buffers.Status(), 1u) << "the transaction happens";
  const std::uint64_t before = clock.Microseconds();
  EXPECT_FALSE(event.Wait(1000)) << "its event never comes";
  // The failed wait moves the clock by its whole timeout, 1000 ms or 1000000 microseconds.
  EXPECT_EQ(clock.Microseconds() - before, 1000000u);
  board->SetFault(BoardFault::Timeout, false);

  board->SetFault(BoardFault::WrongVersion, true);
  ASSERT_TRUE(Io(IOCTL_I2C0_VERSION));
  EXPECT_EQ(returned, SimulatedBoard::WrongVersionDate);
  board->SetFault(BoardFault::PresenceAllOnes, true);
  ASSERT_TRUE(Io(IOCTL_I2C0_PRESENCE));
  EXPECT_EQ(returned, PRESENCE_FAILED);
}
