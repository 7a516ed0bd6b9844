#include "interface/driver/LibList.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "interface/tests/driver/DriverFixture.h"
#include "platform/ce/Clock.h"
#include "platform/ce/DebugOutput.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using LibListTest = DriverFixture;

TEST_F(LibListTest, OneModulePerNameCountedAndUnloadedAfterTheLastRelease) {
  Install("RecordingPlain", "Rec");
  bool viaBridge = true;
  platform::HMODULE first = LoadLib(Dll("Rec"), true, viaBridge);
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(viaBridge);
  platform::HMODULE second = LoadLib(Dll("Rec"), true, viaBridge);
  EXPECT_EQ(first, second);
  ASSERT_EQ(LibList().Count, 1);
  EXPECT_EQ(LibList().Item(0)->RefCount, 2);

  FreeLib(first);
  EXPECT_THAT(Log("Rec"), ElementsAre("load"));
  FreeLib(first);
  // Neither close entry: unloaded at once.
  EXPECT_THAT(Log("Rec"), ElementsAre("load", "unload"));
  EXPECT_EQ(LibList().Count, 0);
}

TEST_F(LibListTest, OnlyPlainNamesInTheProgramFolderAreLoaded) {
  Install("RecordingPlain", "X");
  fs::create_directories(program_ / "sub");
  Install("RecordingPlain", "sub/X");
  const std::string refused[] = {
      "..\\X.DLL",
      "sub\\X.DLL",
      "a/X.DLL",
      "X.so",
      "X.DLL",
      std::string(ProgramPath) + "\\X.so",
      std::string(ProgramPath) + "\\sub\\X.DLL",
      std::string(ProgramPath) + "/X.DLL",
      std::string(ProgramPath) + "\\..\\KestoCE\\X.DLL",
      std::string(ProgramPath) + "\\X Y.DLL",
      std::string(ProgramPath) + "\\.DLL",
      std::string(ProgramPath) + "\\",
      "\\AppFlash\\X.DLL",
      "",
  };
  for (const std::string& path : refused) {
    SetLastLoadError(0);
    bool viaBridge = false;
    EXPECT_EQ(LoadLib(path, true, viaBridge), nullptr) << path;
    EXPECT_EQ(LastLoadError(), 126) << path;
  }
  EXPECT_THAT(Log("X"), IsEmpty());
  EXPECT_THAT(Log("sub/X"), IsEmpty());

  // Case does not matter, as on the device.
  bool viaBridge = false;
  platform::HMODULE module = LoadLib("\\APPFLASH\\KESTOCE\\X.dll", true, viaBridge);
  EXPECT_NE(module, nullptr);
  FreeLib(module);
}

TEST_F(LibListTest, FailedLoadsReportTheirCodes) {
  Install("Relay32", "Relay32");
  bool viaBridge = false;

  EXPECT_EQ(LoadLib(Dll("Missing"), true, viaBridge), nullptr);
  EXPECT_EQ(LastLoadError(), 126);
  // Not a foreign image: the bridge is not asked.
  EXPECT_THAT(Log("Relay32"), IsEmpty());

  InstallForeign("Foreign");
  Answers("Relay32", "InitBridge=0\n");
  EXPECT_EQ(LoadLib(Dll("Foreign"), true, viaBridge), nullptr);
  EXPECT_EQ(LastLoadError(), 0);
  EXPECT_THAT(Log("Relay32"), ElementsAre("load", "InitBridge " + Dll("Foreign"), "unload"));

  // Without the bridge allowed the system's code stands.
  EXPECT_EQ(LoadLib(Dll("Foreign"), false, viaBridge), nullptr);
  EXPECT_EQ(LastLoadError(), 193);

  fs::remove(program_ / "Relay32.so");
  EXPECT_EQ(LoadLib(Dll("Foreign"), true, viaBridge), nullptr);
  EXPECT_EQ(LastLoadError(), LoadErrorNoBridge);

  // A bridge without InitBridge is not kept either.
  Install("Closing", "Relay32");
  ClearLog("Relay32");
  EXPECT_EQ(LoadLib(Dll("Foreign"), true, viaBridge), nullptr);
  EXPECT_EQ(LastLoadError(), LoadErrorNoInitBridge);
  EXPECT_THAT(Log("Relay32"), ElementsAre("load", "unload"));
  EXPECT_EQ(LibList().Count, 0);
}

TEST_F(LibListTest, TheBridgeStandsInAndIsReportedOnLaterLoadsToo) {
  InstallForeign("Foreign");
  Install("Relay32", "Relay32");
  Answers("Relay32", "InitBridge=7\n");
  bool viaBridge = false;
  platform::HMODULE module = LoadLib(Dll("Foreign"), true, viaBridge);
  ASSERT_NE(module, nullptr);
  EXPECT_TRUE(viaBridge);
  EXPECT_EQ(LastLoadError(), 7);
  EXPECT_NE(platform::GetProcAddress(module, "InitDemoStep"), nullptr);

  viaBridge = false;
  EXPECT_EQ(LoadLib(Dll("Foreign"), true, viaBridge), module);
  EXPECT_TRUE(viaBridge);
  FreeLib(module);
  FreeLib(module);
  EXPECT_EQ(Calls("Relay32", "unload").size(), 1u);
}

TEST_F(LibListTest, TwoLibrariesOnOneBridgeKeepItUntilTheLastOfThemIsFreed) {
  InstallForeign("First");
  InstallForeign("Second");
  Install("Relay32", "Relay32");
  Answers("Relay32", "InitBridge=7\n");
  bool viaBridge = false;
  platform::HMODULE first = LoadLib(Dll("First"), true, viaBridge);
  platform::HMODULE second = LoadLib(Dll("Second"), true, viaBridge);
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(first, second);
  ASSERT_EQ(LibList().Count, 2);
  FreeLib(second);
  EXPECT_TRUE(Calls("Relay32", "unload").empty());
  // The other name still finds its module.
  EXPECT_EQ(LoadLib(Dll("First"), true, viaBridge), first);
  EXPECT_TRUE(viaBridge);
  FreeLib(first);
  EXPECT_TRUE(Calls("Relay32", "unload").empty());
  FreeLib(first);
  EXPECT_EQ(Calls("Relay32", "unload").size(), 1u);
  EXPECT_EQ(LibList().Count, 0);
}

TEST_F(LibListTest, AHandleNotInTheListIsUnloadedAtOnce) {
  Install("RecordingPlain", "Rec");
  platform::HMODULE module = platform::LoadLibrary(Dll("Rec"));
  ASSERT_NE(module, nullptr);
  FreeLib(module);
  EXPECT_THAT(Log("Rec"), ElementsAre("load", "unload"));
}

TEST_F(LibListTest, EntriesAreLookedUpOnlyWhenTheAvailabilityFunctionAgrees) {
  Install("Relay32", "Relay32");
  bool viaBridge = false;
  platform::HMODULE module = LoadLib(Dll("Relay32"), true, viaBridge);
  ASSERT_NE(module, nullptr);
  auto hasProc = reinterpret_cast<THasProcProc>(GetLibProc(module, "HasProc", nullptr));
  ASSERT_NE(hasProc, nullptr);
  EXPECT_NE(GetLibProc(module, "SetTo", hasProc), nullptr);
  EXPECT_EQ(GetLibProc(module, "NoSuchEntry", hasProc), nullptr);
  EXPECT_THAT(Calls("Relay32", "HasProc"), ElementsAre("HasProc SetTo", "HasProc NoSuchEntry"));
  auto refuse = [](const char*) -> uint8_t { return 0; };
  EXPECT_EQ(GetLibProc(module, "SetTo", refuse), nullptr);
  FreeLib(module);
}

class ClosingLibraryTest : public DriverFixture {
protected:
  void SetUp() override {
    DriverFixture::SetUp();
    Install("Closing", "Closing");
  }

  // Loads the library once and lets it go, on the virtual clock.
  void LoadAndRelease() {
    bool viaBridge = false;
    platform::HMODULE module = LoadLib(Dll("Closing"), false, viaBridge);
    ASSERT_NE(module, nullptr);
    start_ = clock_.Microseconds();
    FreeLib(module);
  }

  uint64_t WaitedMs() { return (clock_.Microseconds() - start_) / 1000; }

  platform::VirtualClock clock_;
  platform::ScopedClock scoped_{clock_};
  uint64_t start_ = 0;
};

TEST_F(ClosingLibraryTest, ALibraryIsAskedToCloseAndUnloadedOnceItHas) {
  Answers("Closing", "ClosedAfter=3\n");
  LoadAndRelease();
  EXPECT_THAT(Log("Closing"), ElementsAre("load", "CloseDLL", "IsClosedDLL 1", "IsClosedDLL 2", "IsClosedDLL 3",
                                          "CanCloseDLL", "unload"));
  EXPECT_EQ(WaitedMs(), 2 * ClosePollMs);
  EXPECT_THAT(Cursors, ElementsAre(-11, -1));
}

TEST_F(ClosingLibraryTest, ALibraryThatRefusesStaysLoaded) {
  Answers("Closing", "CanClose=0\n");
  LoadAndRelease();
  EXPECT_THAT(Log("Closing"), ElementsAre("load", "CloseDLL", "IsClosedDLL 1", "CanCloseDLL"));
  EXPECT_EQ(LibList().Count, 0);
}

TEST_F(ClosingLibraryTest, ALibraryThatNeverClosesIsPolledABoundedTimeAndStaysLoaded) {
  Answers("Closing", "ClosedAfter=-1\n");
  platform::CapturedDebugOutput debug;
  platform::ScopedDebugSink sink(debug);
  LoadAndRelease();
  EXPECT_EQ(Calls("Closing", "IsClosedDLL").size(), static_cast<size_t>(ClosePolls));
  EXPECT_THAT(Calls("Closing", "CanCloseDLL"), IsEmpty());
  EXPECT_THAT(Calls("Closing", "unload"), IsEmpty());
  EXPECT_EQ(WaitedMs(), (ClosePolls - 1) * ClosePollMs);
  EXPECT_NE(debug.Text().find("did not close"), std::string::npos);
  EXPECT_THAT(Cursors, ElementsAre(-11, -1));
}

TEST_F(ClosingLibraryTest, ShutdownRunsTheCloseProtocolOfEveryLibraryLeft) {
  bool viaBridge = false;
  ASSERT_NE(LoadLib(Dll("Closing"), false, viaBridge), nullptr);
  ShutdownInterface();
  EXPECT_THAT(Log("Closing"), ElementsAre("load", "CloseDLL", "IsClosedDLL 1", "CanCloseDLL", "unload"));
}

}  // namespace
