/*
 * Exercises the driver through its public calls (open, control codes, close) and compares the
 * answers with the state of the simulated board, then checks device memory and events directly.
 * BoardTest cases start with the fixture's handle already open, while HardwareFileBoard cases
 * start with no board installed, so that their first open has to make one from the hardware file.
 * Time moves by clock.Advance, which makes the expected words exact. The board and the device
 * memory are shared by the whole process, so tests put back what they change.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "platform/i2c/tests/BoardFixture.h"
#include "platform/ce/DebugOutput.h"
#include "platform/ce/DevicePaths.h"
#include "platform/ce/LastError.h"

#include "testing/DeviceRootTest.h"
#include "testing/EndlessFiles.h"

using namespace platform;

namespace {

// The caller owns the handle and must close it, or the next open meets a sharing violation.
DeviceHandle Open(std::u16string_view name = I2cDriverName, std::uint32_t disposition = OPEN_EXISTING) {
  return CreateDeviceFile(name, GENERIC_READ | GENERIC_WRITE, 0, disposition, 0);
}

}  // namespace

TEST_F(BoardTest, OneHandleAtATimeAndOnlyUnderItsName) {
  // The fixture holds the one handle.
  EXPECT_EQ(Open(), INVALID_DEVICE_HANDLE);
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  // Gives up the fixture's handle, so that the failures below come from the name and the
  // disposition and not from sharing.
  TearDown();

  EXPECT_EQ(Open(u"I2C1:"), INVALID_DEVICE_HANDLE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Open(I2cDriverName, 1), INVALID_DEVICE_HANDLE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

  // The name in small letters opens the driver as well.
  const DeviceHandle first = Open(u"i2c0:");
  ASSERT_GT(first, 0);
  ASSERT_TRUE(CloseDeviceHandle(first));
  const DeviceHandle second = Open();
  ASSERT_GT(second, 0);
  // Handle values are not reused at once, so the stale one is refused below instead of reaching
  // the second open.
  EXPECT_NE(second, first);
  std::uint32_t value = 0;
  EXPECT_FALSE(DeviceIoControl(first, IOCTL_I2C0_VERSION, nullptr, 0, nullptr, 0, &value));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(CloseDeviceHandle(first));
  EXPECT_TRUE(DeviceIoControl(second, IOCTL_I2C0_VERSION, nullptr, 0, nullptr, 0, &value));
  EXPECT_TRUE(CloseDeviceHandle(second));
}

TEST_F(BoardTest, ClosingTheHandleEndsTheRun) {
  MakeBoard(Plugged(0));
  PortBuffers buffers(64);
  ASSERT_TRUE(Send(IOCTL_I2C0_READ, AdcRun(0, 1000, 100000, buffers)));
  EXPECT_EQ(board->Run(), BoardRun::Periodic);
  // The clock has not moved since the run began, so the change to None comes from the close and
  // not from the samples running out.
  TearDown();
  EXPECT_EQ(board->Run(), BoardRun::None);
}

TEST_F(BoardTest, QueriesAnswerInTheReturnedWord) {
  BoardConfig config = Plugged(1);
  config.version = 20140101;
  config.settleMs = 200;
  config.keys = 0x10;
  // Times are in seconds, and each entry replaces the whole key word: 0x10 becomes 0x01 at 1.0 s,
  // not 0x11.
  config.keyChanges = {{1.0, 0x01}, {1.5, 0x00}};
  config.ports[3].plugged = {{0.5, 2.0}};
  MakeBoard(config);

  ASSERT_TRUE(Io(IOCTL_I2C0_VERSION));
  EXPECT_EQ(returned, 20140101u);
  ASSERT_TRUE(Io(IOCTL_I2C0_PRESENCE));
  EXPECT_EQ(returned, 0x2u) << "plugged, not yet settled";
  ASSERT_TRUE(Io(IOCTL_I2C0_KEYS));
  EXPECT_EQ(returned, 0x10u);

  clock.Advance(600);
  ASSERT_TRUE(Io(IOCTL_I2C0_PRESENCE));
  // The low half has a bit for each plugged port and the high half one for each settled port. At
  // 600 ms ports 1 and 3 are plugged (0x000A), but port 3 came at 500 ms and needs 200 ms to
  // settle, so the high half is still 0x0002.
  EXPECT_EQ(returned, 0x0002000Au) << "port 1 settled, port 3 freshly plugged";
  ASSERT_TRUE(Io(IOCTL_I2C0_TICK));
  EXPECT_EQ(returned, 600u);

  clock.Advance(600);
  ASSERT_TRUE(Io(IOCTL_I2C0_PRESENCE));
  EXPECT_EQ(returned, 0x000A000Au);
  ASSERT_TRUE(Io(IOCTL_I2C0_KEYS));
  EXPECT_EQ(returned, 0x01u);

  clock.Advance(1000);
  ASSERT_TRUE(Io(IOCTL_I2C0_PRESENCE));
  EXPECT_EQ(returned, 0x00020002u) << "port 3 unplugged at 2 s";
  ASSERT_TRUE(Io(IOCTL_I2C0_KEYS));
  EXPECT_EQ(returned, 0x00u);

  // Changes made by hand apply at once over the scheduled ones. Port 2 adds bit 2 to the low half
  // alone, as no time passes for it to settle.
  board->SetPlugged(2, true);
  board->SetKeys(0x11);
  ASSERT_TRUE(Io(IOCTL_I2C0_PRESENCE));
  EXPECT_EQ(returned, 0x00020006u);
  ASSERT_TRUE(Io(IOCTL_I2C0_KEYS));
  EXPECT_EQ(returned, 0x11u);
}

TEST_F(BoardTest, SettingsAndOutputsTakeEffect) {
  ASSERT_TRUE(Io(IOCTL_I2C0_LED_ON, nullptr, 4));
  EXPECT_TRUE(board->LedOn());
  ASSERT_TRUE(Io(IOCTL_I2C0_LED_OFF, nullptr, 4));
  EXPECT_FALSE(board->LedOn());

  // The input pointer is itself the argument and is not followed: the high half is the port and
  // the low half the setting, so 0x00020032 sets port 2 to 0x32, which is 50.
  ASSERT_TRUE(Io(IOCTL_I2C0_PORT_SETUP, reinterpret_cast<const void*>(std::uintptr_t{0x00020032}), 4));
  EXPECT_EQ(board->PortSetting(2), 50u);
  EXPECT_FALSE(Io(IOCTL_I2C0_PORT_SETUP, reinterpret_cast<const void*>(std::uintptr_t{0x00040001}), 4));
  // The request for port 4 is refused, yet it still appears in the control log.
  EXPECT_EQ(board->ControlLog().back().value, 0x00040001u);

  SearchTableBlock table{};
  table.one = 1;
  table.entryCount = 2;
  table.portState[1] = 1;
  table.address[1] = 0x4D;
  ASSERT_TRUE(Send(IOCTL_I2C0_SEARCH_TABLE, table));
  ASSERT_TRUE(board->SearchTable());
  EXPECT_EQ(board->SearchTable()->address[1], 0x4D);
  // The block has the right size but too many entries; the refusal must leave the earlier table of
  // two in place.
  table.entryCount = 129;
  EXPECT_FALSE(Send(IOCTL_I2C0_SEARCH_TABLE, table));
  EXPECT_EQ(board->SearchTable()->entryCount, 2u);

  EXPECT_FALSE(Io(I2cControlCode(99)));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(Io(IOCTL_I2C0_READ, &table, 100)) << "a short block";
}

TEST_F(BoardTest, FastAdcFormsReadTheAnalogueInputs) {
  Signal level;
  level.value = 1234.4;
  BoardConfig config = Plugged(1, level);
  config.ports[2].plugged = {{0}};
  config.ports[2].signal.value = 99999;  // limited to full scale
  MakeBoard(config);

  // Without an output buffer the pointer value is the port number, and the count comes back in the
  // returned word, here 1234.4 rounded to 1234.
  ASSERT_TRUE(Io(IOCTL_I2C0_FAST_ADC, reinterpret_cast<const void*>(std::uintptr_t{1}), 12));
  EXPECT_EQ(returned, 1234u);
  ASSERT_TRUE(Io(IOCTL_I2C0_FAST_ADC, reinterpret_cast<const void*>(std::uintptr_t{0}), 12));
  EXPECT_EQ(returned, SimulatedBoard::AdcFullScale) << "nothing plugged";
  EXPECT_FALSE(Io(IOCTL_I2C0_FAST_ADC, reinterpret_cast<const void*>(std::uintptr_t{4}), 12));

  // With an output buffer the pointer leads to three words, the first a bit mask of ports. Ports 1
  // to 3 are selected, but 8 bytes hold two counts, and two are returned, port 1 first.
  const std::uint32_t selection[3] = {0b1110, 0, 0};
  std::uint32_t two[2] = {};
  ASSERT_TRUE(Io(IOCTL_I2C0_FAST_ADC, selection, 12, two, 8));
  EXPECT_EQ(returned, 2u);
  EXPECT_EQ(two[0], 1234u);
  EXPECT_EQ(two[1], SimulatedBoard::AdcFullScale);

  clock.Advance(5);
  std::uint32_t eight[8];
  // The fill pattern makes the zeros expected below prove that the driver wrote those words.
  std::fill(std::begin(eight), std::end(eight), 0xDEADBEEF);
  ASSERT_TRUE(Io(IOCTL_I2C0_FAST_ADC_EX2, selection, 12, eight, 32));
  EXPECT_EQ(eight[0], 0u);
  EXPECT_EQ(eight[1], 1234u);
  EXPECT_EQ(eight[2], SimulatedBoard::AdcFullScale);
  // Words 0 to 2 are indexed by port, with 0 for the unselected port 0. Word 4 repeats the
  // selection and word 5 is the time in microseconds, 5000 after 5 ms.
  EXPECT_EQ(eight[4], 0b1110u);
  EXPECT_EQ(eight[5], 5000u);
  EXPECT_EQ(eight[7], 0u);
  EXPECT_FALSE(Io(IOCTL_I2C0_FAST_ADC_EX2, selection, 12, eight, 16));
}

TEST_F(BoardTest, InitMapsTheSampleMemoryUntilDeinit) {
  DeviceMemory& memory = DeviceMemory::Instance();
  ASSERT_TRUE(Io(IOCTL_I2C0_INIT, nullptr, 4));
  const DeviceAddress base = returned;
  EXPECT_EQ(base, DeviceMemory::SampleMemoryBase);
  // The last four bytes still map; starting two bytes later would run two bytes past the end.
  auto* last = static_cast<std::uint32_t*>(memory.Map(base + SAMPLE_MEMORY_SIZE - 4, 4));
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(memory.Map(base + SAMPLE_MEMORY_SIZE - 2, 4), nullptr) << "runs past the end";
  *last = 7;
  // A second INIT keeps the contents, and the single DEINIT below unmaps the memory all the same:
  // the calls are not counted.
  ASSERT_TRUE(Io(IOCTL_I2C0_INIT, nullptr, 4));
  EXPECT_EQ(*static_cast<std::uint32_t*>(memory.Map(base + SAMPLE_MEMORY_SIZE - 4, 4)), 7u) << "kept";
  ASSERT_TRUE(Io(IOCTL_I2C0_DEINIT, nullptr, 4));
  EXPECT_EQ(memory.Map(base, 4), nullptr);
}

TEST(DeviceMemory, PoolBuffersAreZeroedAlignedAndCheckedByRange) {
  DeviceMemory& memory = DeviceMemory::Instance();
  // The pool is shared by the process, so the test compares with the count it found instead of
  // with zero.
  const std::size_t before = memory.PoolBufferCount();
  const DeviceAddress a = memory.Allocate(20);
  const DeviceAddress b = memory.Allocate(16);
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  EXPECT_EQ(a % 16, 0u);
  EXPECT_GE(b, a + 32) << "the first buffer is 20 bytes, rounded up";
  auto* words = static_cast<std::uint32_t*>(memory.Map(a, 20));
  ASSERT_NE(words, nullptr);
  EXPECT_EQ(words[4], 0u);
  words[4] = 5;
  EXPECT_NE(memory.Map(a + 16, 4), nullptr);
  // Bytes 28 to 35 pass the 32 bytes that the request for 20 was rounded up to.
  EXPECT_EQ(memory.Map(a + 28, 8), nullptr) << "crosses out of the buffer";
  EXPECT_EQ(memory.Map(DeviceMemory::PoolBase + DeviceMemory::PoolSize, 4), nullptr);
  memory.Free(a);
  EXPECT_EQ(memory.Map(a, 4), nullptr) << "freed";
  const DeviceAddress again = memory.Allocate(20);
  EXPECT_EQ(again, a) << "first fit";
  // This word held 5 before the buffer was freed, so the zero shows that Allocate clears reused
  // space.
  EXPECT_EQ(static_cast<std::uint32_t*>(memory.Map(again, 20))[4], 0u) << "zeroed again";
  // The whole pool cannot be had while two buffers are still held.
  EXPECT_EQ(memory.Allocate(DeviceMemory::PoolSize), 0u) << "no room";
  EXPECT_EQ(memory.Allocate(0), 0u);
  memory.Free(again);
  memory.Free(b);
  EXPECT_EQ(memory.PoolBufferCount(), before);
}

TEST(DeviceEvent, HandlesSetTheirEventUntilItIsGone) {
  // Kept outside the inner scope so that the handle can be tried again after its event is
  // destroyed.
  DeviceEventHandle handle = 0;
  {
    DeviceEvent event;
    handle = event.Handle();
    EXPECT_NE(handle, 0u);
    EXPECT_TRUE(SetDeviceEvent(handle));
    EXPECT_TRUE(event.Wait(0));
    EXPECT_FALSE(event.Wait(0)) << "auto-reset";
  }
  EXPECT_FALSE(SetDeviceEvent(handle));
  EXPECT_FALSE(SetDeviceEvent(0));
}

// The board made from the device root's hardware file at the first open.
class HardwareFileBoard : public harness::DeviceRootTest {
 protected:
  // The temporary stream is closed at the end of the statement, so the file is complete before the
  // next open reads it.
  void Write(const std::string& name, const std::string& text) { std::ofstream(root_ / name) << text; }

  VirtualClock clock;
  ScopedClock scopedClock{clock};
  // Takes away any installed board; with one in place, an open would not read the file.
  ScopedBoard noBoard{nullptr};
};

TEST_F(HardwareFileBoard, TheFirstOpenMakesTheBoardFromTheFile) {
  Write("Hardware.INI", "[Board]\nVersion = 20120101\n[Port2]\nPlugged = 0-\nSignal = constant\nValue = 321\n");
  const DeviceHandle h = Open();
  ASSERT_GT(h, 0);
  std::uint32_t value = 0;
  ASSERT_TRUE(DeviceIoControl(h, IOCTL_I2C0_VERSION, nullptr, 0, nullptr, 0, &value));
  EXPECT_EQ(value, 20120101u);
  ASSERT_TRUE(DeviceIoControl(h, IOCTL_I2C0_FAST_ADC, reinterpret_cast<const void*>(std::uintptr_t{2}), 12, nullptr, 0,
                              &value));
  EXPECT_EQ(value, 321u);
  ASSERT_TRUE(CloseDeviceHandle(h));
  // Holding the pointer keeps this board alive, so the equality below cannot come from a new board
  // at a reused address.
  const auto made = CurrentBoard();
  ASSERT_NE(made, nullptr);

  // The board lives on: a new open does not read the file again.
  Write("Hardware.INI", "garbage");
  const DeviceHandle again = Open();
  ASSERT_GT(again, 0);
  EXPECT_EQ(CurrentBoard(), made);
  CloseDeviceHandle(again);
  // Closing the handle leaves the board installed, so the test removes it itself.
  InstallBoard(nullptr);
}

TEST_F(HardwareFileBoard, AFileThatDoesNotParseFailsTheOpenWithItsLine) {
  Write("hardware.ini", "[Board]\nVersion = 1\nColour = red\n");
  CapturedDebugOutput debug;
  ScopedDebugSink sink(debug);
  EXPECT_EQ(Open(), INVALID_DEVICE_HANDLE);
  EXPECT_EQ(GetLastError(), ERROR_GEN_FAILURE);
  // The first two lines are valid; the unknown key Colour stands on the third, and the debug
  // output must name that line.
  EXPECT_NE(debug.Text().find("line 3"), std::string::npos) << debug.Text();
  EXPECT_EQ(CurrentBoard(), nullptr);
}

TEST_F(HardwareFileBoard, AHardwareFileThatNeverEndsFailsTheOpen) {
  // The open waited for ever on a pipe; a device node read without end.
  const auto made = MakeEndlessFiles(root_ / "hardware.ini", root_ / "zero");
  ASSERT_FALSE(made.empty());
  EXPECT_EQ(Open(), INVALID_DEVICE_HANDLE);
  EXPECT_EQ(CurrentBoard(), nullptr);
  // With two endless files made, the second takes over the hardware file's name. The failed first
  // open left no board, so this open has to read the file again.
  if (made.size() == 2) {
    std::filesystem::remove(root_ / "hardware.ini");
    std::filesystem::rename(root_ / "zero", root_ / "hardware.ini");
    EXPECT_EQ(Open(), INVALID_DEVICE_HANDLE);
    EXPECT_EQ(CurrentBoard(), nullptr);
  }
}

TEST_F(HardwareFileBoard, WithoutAFileNothingIsPlugged) {
  const DeviceHandle h = Open();
  ASSERT_GT(h, 0);
  // Starts at 1 so that the expected 0 must have been written by the driver.
  std::uint32_t value = 1;
  ASSERT_TRUE(DeviceIoControl(h, IOCTL_I2C0_PRESENCE, nullptr, 0, nullptr, 0, &value));
  EXPECT_EQ(value, 0u);
  CloseDeviceHandle(h);
  InstallBoard(nullptr);
}
