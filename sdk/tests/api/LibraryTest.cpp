#include <gtest/gtest.h>

#include "platform/ce/DebugOutput.h"
#include "platform/i2c/DeviceMemory.h"
#include "sdk/tests/SdkFixture.h"

using namespace bexil;

TEST_F(SdkTest, TheLastErrorIsZeroUntilACallSetsIt) {
  EXPECT_EQ(QZGetLastError(), 0u);
  QZGetKeyState();
  EXPECT_EQ(QZGetLastError(), QZ_ERR_NOTOPEN) << "no context";
}

TEST_F(SdkTest, OpenAndCloseInEveryOrder) {
  // Closing what is not open.
  EXPECT_EQ(QZClose(), 0);
  EXPECT_EQ(QZGetLastError(), QZ_ERR_NOTOPEN);

  ASSERT_EQ(QZOpen(0, Xml), 1);
  EXPECT_EQ(QZGetLastError(), QZ_OK);
  EXPECT_EQ(Library().opened, 1u);

  // A second open answers 1 and leaves the last error alone.
  QZMeasureStop();
  ASSERT_EQ(QZGetLastError(), QZ_STOPPED);
  const std::uint32_t opens = platform::DriverOpenCount();
  EXPECT_EQ(QZOpen(0, Xml), 1);
  EXPECT_EQ(QZGetLastError(), QZ_STOPPED);
  EXPECT_EQ(platform::DriverOpenCount(), opens) << "no second driver open";

  EXPECT_EQ(QZClose(), 1);
  EXPECT_EQ(QZGetLastError(), QZ_STOPPED) << "a successful close leaves it";
  EXPECT_EQ(Library().opened, 0u);
  EXPECT_EQ(QZClose(), 0);
  EXPECT_EQ(QZGetLastError(), QZ_ERR_NOTOPEN);

  ASSERT_EQ(QZOpen(0, Xml), 1) << "open again after close";
  EXPECT_EQ(QZClose(), 1);
}

TEST_F(SdkTest, AFailedOpenHoldsItsContextUntilClose) {
  EXPECT_EQ(QZOpen(0, u"\\AppFlash\\KestoCE\\missing.xml"), 0);
  EXPECT_EQ(QZGetLastError(), QZ_ERR_XMLLOAD);
  ASSERT_NE(Library().context, nullptr);
  EXPECT_EQ(Library().opened, 0u);

  QZMeasureStop();
  EXPECT_EQ(QZOpen(0, Xml), 0) << "half open: refused at once";
  EXPECT_EQ(QZGetLastError(), QZ_STOPPED);

  EXPECT_EQ(QZClose(), 1);
  EXPECT_EQ(QZOpen(0, Xml), 1) << "from scratch";
  EXPECT_EQ(QZGetLastError(), QZ_OK);
}

TEST_F(SdkTest, TheOpenChainEndsAtItsFirstFailureWithThatStepsCode) {
  struct Case {
    const char* fail;
    std::uint32_t code;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {
      {"document", QZ_ERR_XMLLOAD, {"document"}},
      {"version", QZ_ERR_XMLVERSION, {"document", "version"}},
      {"units", QZ_ERR_TABLELOAD, {"document", "version", "units"}},
      {"ids", QZ_ERR_TABLELOAD, {"document", "version", "units", "ids"}},
      {"access", QZ_ERR_TABLELOAD, {"document", "version", "units", "ids", "access"}},
      {"search", QZ_ERR_TABLELOAD, {"document", "version", "units", "ids", "access", "search"}},
  };
  for (bool throws : {false, true}) {
    for (const Case& c : cases) {
      auto script = ScriptDatabase();
      script->fail = c.fail;
      script->throws = throws;
      platform::CapturedDebugOutput debug;
      platform::ScopedDebugSink sink(debug);
      EXPECT_EQ(QZOpen(0, Xml), 0) << c.fail;
      EXPECT_EQ(QZGetLastError(), c.code) << c.fail;
      EXPECT_EQ(script->calls, c.calls) << c.fail;
      if (throws) {
        EXPECT_NE(debug.Text().find("Internal error -- QZOpen"), std::string::npos) << c.fail;
      }
      QZClose();
    }
  }
  auto script = ScriptDatabase();
  ASSERT_EQ(QZOpen(0, Xml), 1);
  EXPECT_EQ(script->calls.size(), 6u);
}

TEST_F(SdkTest, TheDriverVersionMustBeAtLeastTheFirstOfApril2011) {
  for (std::uint32_t version : {20110331u, 20110401u}) {
    platform::BoardConfig config;
    config.version = version;
    MakeBoard(config);
    auto script = ScriptDatabase();
    const int32_t result = QZOpen(0, Xml);
    if (version < 20110401) {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(QZGetLastError(), QZ_ERR_DRIVERVERSION);
      EXPECT_EQ(script->calls, (std::vector<std::string>{"document", "version"})) << "no table loaded";
    } else {
      EXPECT_EQ(result, 1);
      EXPECT_EQ(Context().driverVersion, 20110401u);
    }
    QZClose();
  }
  board->SetFault(platform::BoardFault::WrongVersion, true);
  EXPECT_EQ(QZOpen(0, Xml), 0);
  EXPECT_EQ(QZGetLastError(), QZ_ERR_DRIVERVERSION);
}

TEST_F(SdkTest, ABusDriverThatDoesNotOpenGivesError8) {
  // Someone else holds the board.
  const platform::DeviceHandle other = platform::CreateDeviceFile(
      platform::I2cDriverName, platform::GENERIC_READ | platform::GENERIC_WRITE, 0, platform::OPEN_EXISTING, 0);
  ASSERT_GT(other, 0);
  EXPECT_EQ(QZOpen(0, Xml), 0);
  EXPECT_EQ(QZGetLastError(), QZ_ERR_NOTOPEN);
  QZClose();

  // The board comes free between making the context and the chain's driver step: the sample
  // memory is mapped then, and the stream block pointed at it.
  auto script = ScriptDatabase();
  script->onDocument = [other] { platform::CloseDeviceHandle(other); };
  ASSERT_EQ(QZOpen(0, Xml), 1);
  ASSERT_NE(Context().sampleMemory, nullptr);
  EXPECT_EQ(Context().streamBlock->dataBuffer[3], Context().sampleMemoryBase + 3 * StreamAreaStride);
}

TEST_F(SdkTest, NoRoomForTheContextGivesError7AndLeavesNothing) {
  platform::DeviceMemory& memory = platform::DeviceMemory::Instance();
  std::vector<platform::DeviceAddress> hog;
  while (const platform::DeviceAddress a = memory.Allocate(16)) hog.push_back(a);
  const std::size_t before = memory.PoolBufferCount();
  EXPECT_EQ(QZOpen(0, Xml), 0);
  EXPECT_EQ(QZGetLastError(), QZ_ERR_NOMEMORY);
  EXPECT_EQ(Library().context, nullptr);
  EXPECT_EQ(memory.PoolBufferCount(), before);
  EXPECT_FALSE(memory.SampleMemoryMapped());
  for (platform::DeviceAddress a : hog) memory.Free(a);
  EXPECT_EQ(QZOpen(0, Xml), 1) << "the driver was let go";
}

TEST_F(SdkTest, TheContextPointsItsBlocksAtItsBuffersAndTheSampleMemory) {
  platform::DeviceMemory& memory = platform::DeviceMemory::Instance();
  const std::size_t before = memory.PoolBufferCount();
  ASSERT_EQ(QZOpen(0, Xml), 1);
  QZDeviceContext& c = Context();
  ASSERT_EQ(c.sampleMemoryBase, platform::DeviceMemory::SampleMemoryBase);
  for (int p = 0; p < PortCount; ++p) {
    EXPECT_EQ(c.streamBlock->dataBuffer[p], c.sampleMemoryBase + static_cast<std::uint32_t>(p) * 0x200000u);
    EXPECT_EQ(c.streamBlock->timeBuffer[p], c.sampleMemoryBase + (2u * static_cast<std::uint32_t>(p) + 1) * 0x100000u);
    EXPECT_EQ(memory.Map(c.setupBlock->dataBuffer[p], 32), c.SetupData(p));
    EXPECT_NE(memory.Map(c.setupBlock->timeBuffer[p], 32), nullptr);
    EXPECT_NE(memory.Map(c.setupBlock->statusBuffer[p], 16), nullptr);
    EXPECT_NE(memory.Map(c.streamBlock->statusBuffer[p], 16), nullptr);
    EXPECT_EQ(c.portSetup[p], 1u);
    EXPECT_EQ(c.ports[p].accessIndex, 0);
  }
  EXPECT_EQ(c.StreamData(1), c.sampleMemory + 0x80000);
  EXPECT_EQ(c.StreamTime(1), c.sampleMemory + 0xC0000);
  EXPECT_EQ(c.setupBlock->runKind, 0u);
  EXPECT_EQ(c.setupBlock->capacity[0], 0u);
  EXPECT_NE(c.eventA.Handle(), c.eventB.Handle());
  ASSERT_NE(c.BlockStatusBuffer(2), 0u);
  EXPECT_EQ(c.BlockStatusBuffer(2), c.BlockStatusBuffer(2)) << "kept";

  QZClose();
  EXPECT_EQ(memory.PoolBufferCount(), before) << "every buffer freed";
  EXPECT_FALSE(memory.SampleMemoryMapped());
}

TEST_F(SdkTest, CloseStopsTheRunBeforeItLetsGoOfTheMemory) {
  platform::BoardConfig config;
  config.ports[0].plugged = {{0}};
  MakeBoard(config);
  ASSERT_EQ(QZOpen(0, Xml), 1);
  QZDeviceContext& c = Context();
  I2cRequestBlock& b = *c.streamBlock;
  b.runKind = platform::RUN_PERIODIC;
  b.period = 1000;
  b.sampleCount = 100000;
  b.samplesPerSignal = 200;
  b.event = c.eventA.Handle();
  b.active[0] = 1;
  b.accessKind[0] = platform::READ_ADC_DATA;
  b.width[0] = 2;
  b.itemCount[0] = 1;
  b.mask[0][0] = 0xFFFF;
  b.capacity[0] = StreamCapacity;
  ASSERT_EQ(SubmitRead(b), 1);
  ASSERT_TRUE(c.eventA.Wait(RegisterWaitMs));
  EXPECT_EQ(board->Run(), platform::BoardRun::Periodic);

  board->ClearLogs();
  QZClose();
  EXPECT_EQ(board->Run(), platform::BoardRun::None);
  const std::vector<std::uint32_t> expected = {platform::IOCTL_I2C0_RESET, platform::IOCTL_I2C0_BLOCK_STOP,
                                               platform::IOCTL_I2C0_DEINIT, platform::IOCTL_I2C0_RESET};
  EXPECT_EQ(Codes(), expected);
}

TEST_F(SdkTest, EveryFailedOpenIsUndoneByClose) {
  platform::DeviceMemory& memory = platform::DeviceMemory::Instance();
  const std::size_t before = memory.PoolBufferCount();
  const std::string sample = SampleXml();
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = sample;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  struct Case {
    const char* what;
    std::string xml;
    std::function<void()> arrange;
    std::uint32_t code;
    const char16_t* path = Xml;
  };
  platform::DeviceHandle other = 0;
  const std::vector<Case> cases = {
      {"no file", sample, {}, QZ_ERR_XMLLOAD, u"\\AppFlash\\KestoCE\\missing.xml"},
      {"old file", replaced("20240301", "20110409"), {}, QZ_ERR_XMLVERSION},
      {"board held elsewhere", sample,
       [&] {
         other = platform::CreateDeviceFile(platform::I2cDriverName, platform::GENERIC_READ, 0,
                                            platform::OPEN_EXISTING, 0);
       },
       QZ_ERR_NOTOPEN},
      {"old driver", sample, [this] { board->SetFault(platform::BoardFault::WrongVersion, true); },
       QZ_ERR_DRIVERVERSION},
      {"no access entry", replaced("<SENSOR_LIST_ACCESS uid=\"SC_VOLTAGE\">", "<SENSOR_LIST_ACCESS uid=\"x\">"), {},
       QZ_ERR_TABLELOAD},
  };
  for (const Case& c : cases) {
    MakeBoard({});
    WriteXml(c.xml);
    if (c.arrange) c.arrange();
    EXPECT_EQ(QZOpen(0, c.path), 0) << c.what;
    EXPECT_EQ(QZGetLastError(), c.code) << c.what;
    EXPECT_EQ(QZClose(), 1) << c.what;
    EXPECT_EQ(memory.PoolBufferCount(), before) << c.what;
    EXPECT_FALSE(memory.SampleMemoryMapped()) << c.what;
    EXPECT_FALSE(DriverIsOpen()) << c.what;
    if (other > 0) platform::CloseDeviceHandle(std::exchange(other, 0));
  }
  WriteXml(sample);
  MakeBoard({});
  EXPECT_EQ(QZOpen(0, Xml), 1) << "from scratch after all of them";
}
