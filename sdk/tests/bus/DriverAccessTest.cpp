#include <gtest/gtest.h>

#include "platform/i2c/BusChip.h"
#include "sdk/tests/SdkFixture.h"

using namespace bexil;

TEST_F(SdkTest, DriverOpenOpensOnce) {
  const std::uint32_t opens = platform::DriverOpenCount();
  EXPECT_EQ(DriverOpen(), 1);
  EXPECT_EQ(DriverOpen(), 1);
  EXPECT_EQ(platform::DriverOpenCount(), opens + 1);
  DriverClose();
  EXPECT_FALSE(DriverIsOpen());
  EXPECT_EQ(Codes().back(), platform::IOCTL_I2C0_RESET) << "a close resets first";
  DriverClose();
  EXPECT_EQ(DriverOpen(), 1) << "the next open opens again";
  EXPECT_EQ(platform::DriverOpenCount(), opens + 2);
}

TEST_F(SdkTest, WithoutTheDriverNothingIsSentAndEachOperationFails) {
  ASSERT_FALSE(DriverIsOpen());
  I2cRequestBlock block{};
  FastStartBlock fast{};
  TriggeredStartBlock triggered{};
  SearchTableBlock table{};
  DeviceAddress base = 1;
  std::uint32_t size = 0, a = 7, b = 7, c = 7, four[4] = {}, e = 0, f = 0;
  const std::uint32_t selection[3] = {1, 0, 0};
  EXPECT_EQ(DriverInit(base, size), 0);
  EXPECT_EQ(DriverDeinit(), 0);
  EXPECT_EQ(SubmitRead(block), 0);
  EXPECT_EQ(SubmitWrite(block), 1);
  EXPECT_EQ(ResetTransfer(), 1);
  EXPECT_EQ(ReadPresence(), 0u);
  EXPECT_EQ(ReadDriverVersion(), 0u);
  PreparePort(1, 50);
  SetLed(true);
  EXPECT_EQ(FastAdcRead(0, a), 0);
  EXPECT_EQ(FastAdcReadEx(selection, a, b, c), 0);
  EXPECT_EQ(FastAdcReadEx2(selection, four, e, f), 0);
  EXPECT_EQ(a, 7u);
  EXPECT_EQ(StartFastBlock(fast), 0);
  EXPECT_EQ(StartTriggeredBlock(triggered), 0);
  EXPECT_EQ(StopBlock(), 0);
  EXPECT_EQ(SendSearchTable(table), 0);
  EXPECT_EQ(ReadKeys(), 0u);
  EXPECT_EQ(ReadTick(), 0u);
  DriverClose();
  EXPECT_TRUE(board->ControlLog().empty());
  EXPECT_FALSE(board->LedOn());
}

TEST_F(SdkTest, PreparePortPacksPortAndSettingIntoTheArgument) {
  ASSERT_EQ(DriverOpen(), 1);
  board->ClearLogs();
  PreparePort(2, 50);
  const auto log = board->ControlLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].code, platform::IOCTL_I2C0_PORT_SETUP);
  EXPECT_EQ(log[0].value, 0x00020032u);
  EXPECT_EQ(board->PortSetting(2), 50u);
  PreparePort(3, 0x12345);
  EXPECT_EQ(board->ControlLog().back().value, 0x00032345u) << "the setting keeps its low 16 bits";
}

TEST_F(SdkTest, QueriesPassTheDriversAnswers) {
  platform::BoardConfig config;
  config.version = 20131224;
  config.keys = 0x11;
  config.ports[2].plugged = {{0}};
  config.ports[2].signal.value = 777;
  MakeBoard(config);
  ASSERT_EQ(DriverOpen(), 1);
  clock.Advance(300);
  EXPECT_EQ(ReadDriverVersion(), 20131224u);
  EXPECT_EQ(ReadPresence(), 0x00040004u);
  EXPECT_EQ(ReadKeys(), 0x11u);
  EXPECT_EQ(ReadTick(), 300u);
  std::uint32_t reading = 0;
  EXPECT_EQ(FastAdcRead(2, reading), 1);
  EXPECT_EQ(reading, 777u);
  DeviceAddress base = 0;
  std::uint32_t size = 0;
  EXPECT_EQ(DriverInit(base, size), 1);
  EXPECT_EQ(base, platform::DeviceMemory::SampleMemoryBase);
  EXPECT_EQ(size, 0x1000000u);
  EXPECT_EQ(DriverDeinit(), 1);
}

class RegisterReadTest : public SdkTest {
 protected:
  void SetUp() override {
    SdkTest::SetUp();
    platform::BoardConfig config;
    config.ports[1].plugged = {{0}};
    MakeBoard(config);
    chip = std::make_shared<platform::RegisterChip>();
    for (int r = 0; r < 24; ++r) chip->Set(static_cast<std::uint8_t>(0xAA + r), static_cast<std::uint8_t>(r));
    board->AttachChip(1, 0x77, chip);
    ASSERT_EQ(QZOpen(0, Xml), 1);
    board->ClearLogs();
  }
  std::shared_ptr<platform::RegisterChip> chip;
};

TEST_F(RegisterReadTest, SixWordsFromAAReachAAToB4) {
  QZDeviceContext& c = Context();
  I2cRequestBlock& b = *c.setupBlock;
  EXPECT_EQ(ReadRegisters(c.eventA, b, 1, 0x77, 6, 2, 0xAA), 6u);
  std::vector<std::uint8_t> registers;
  for (const auto& transfer : board->BusLog()) {
    EXPECT_EQ(transfer.address, 0x77u);
    if (transfer.write) registers.push_back(transfer.bytes.at(0));
  }
  EXPECT_EQ(registers, (std::vector<std::uint8_t>{0xAA, 0xAC, 0xAE, 0xB0, 0xB2, 0xB4}));
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(b.mask[1][i], 0xFFFFu);
    EXPECT_EQ(b.setupKind[1][i], platform::NO_SETUP_WRITE);
    EXPECT_EQ(c.SetupData(1)[i], static_cast<std::uint32_t>((2 * i) << 8 | (2 * i + 1)));
  }
  EXPECT_EQ(b.clock[1], platform::IIC_CLK_245KHZ);
  EXPECT_EQ(b.accessKind[1], platform::SCC_READ_ADDRESS_DATA);
  EXPECT_EQ(b.capacity[1], 8u);
  EXPECT_EQ(b.active[0] + b.active[1] + b.active[2] + b.active[3], 1);

  EXPECT_EQ(ReadRegisters(c.eventA, b, 1, 0x77, 3, 1, 0x14), 3u);
  EXPECT_EQ(b.mask[1][0], 0xFFu);
  EXPECT_EQ(b.reg[1][2], 0x16);
}

TEST_F(RegisterReadTest, ArgumentsOutsideTheBlockSendNothing) {
  QZDeviceContext& c = Context();
  for (auto [port, count, width] : {std::tuple{4u, 1u, 1u}, {1u, 0u, 1u}, {1u, 9u, 1u}, {1u, 2u, 3u}})
    EXPECT_EQ(ReadRegisters(c.eventA, *c.setupBlock, port, 0x77, count, width, 0), 0u);
  EXPECT_TRUE(board->ControlLog().empty());
}

TEST_F(RegisterReadTest, AMissingCompletionIsWaitedForASecondAndDeliversNoItem) {
  board->SetFault(platform::BoardFault::Timeout, true);
  QZDeviceContext& c = Context();
  const std::uint64_t before = clock.Microseconds();
  EXPECT_EQ(ReadRegisters(c.eventA, *c.setupBlock, 1, 0x77, 2, 1, 0xAA), 0u);
  EXPECT_EQ(clock.Microseconds() - before, 1000000u);
}

TEST_F(RegisterReadTest, AReadTheDriverDoesNotTakeReportsNoItemAtOnce) {
  QZDeviceContext& c = Context();
  I2cRequestBlock& b = *c.setupBlock;
  ASSERT_EQ(ReadRegisters(c.eventA, b, 1, 0x77, 6, 2, 0xAA), 6u);
  const std::uint64_t before = clock.Microseconds();

  // Refused for a reply buffer that is not there: the status word still says 6.
  const DeviceAddress data = b.dataBuffer[1];
  b.dataBuffer[1] = 0;
  EXPECT_EQ(ReadRegisters(c.eventA, b, 1, 0x77, 2, 1, 0xAA), 0u);
  b.dataBuffer[1] = data;

  DriverClose();
  EXPECT_EQ(ReadRegisters(c.eventA, b, 1, 0x77, 2, 1, 0xAA), 0u);
  EXPECT_EQ(clock.Microseconds(), before) << "no wait for a completion that cannot come";
}

TEST_F(RegisterReadTest, AnAbsentChipReportsNoItem) {
  QZDeviceContext& c = Context();
  EXPECT_EQ(ReadRegisters(c.eventA, *c.setupBlock, 1, 0x39, 2, 1, 0x80), 0u);
  EXPECT_EQ(c.SetupData(1)[0], 0xFFu);
}
