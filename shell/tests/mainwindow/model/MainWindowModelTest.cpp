// The main window's units without a screen: the bar modes, the bridge's replies, the batches of
// change notices, the document types in the registry, the data volume, the temporary folder and
// the activity list of a folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "document/settings/ProgramSettings.h"
#include "platform/ce/Registry.h"
#include "platform/rtl/Exceptions.h"
#include "shell/mainwindow/model/BarModes.h"
#include "shell/mainwindow/model/Bridge.h"
#include "shell/mainwindow/model/ChangeNotices.h"
#include "shell/mainwindow/model/DataVolume.h"
#include "shell/mainwindow/model/DocumentTypes.h"
#include "shell/mainwindow/model/FolderWatch.h"
#include "shell/mainwindow/model/StartPictures.h"
#include "testing/DeviceRootTest.h"

namespace {

namespace fs = std::filesystem;
using harness::DeviceRootTest;

TEST(BarModes, EachModeShowsItsButtons) {
  // Expected fields that are not named keep their defaults. The rows differ in one input where it
  // matters: unit 3 instead of 0 adds the step button in mode 2, and kind 3 instead of 1 removes
  // the button for stopping the delay in mode 4.
  const struct {
    uint8_t mode, kind, unit;
    bool delayDone, showNew;
    TBarButtons expected;
  } cases[] = {
      {0, 1, 0, true, false, {}},
      {0, 1, 0, true, true, {.NewActivity = true}},
      {1, 0, 0, true, false, {.Run = true, .RunEnabled = false, .Measurements = true}},
      {1, 1, 0, true, false, {.Run = true, .RunEnabled = true, .Measurements = true}},
      {2, 1, 0, true, false, {.Stop = true, .ExitEnabled = false}},
      {2, 1, 3, true, false, {.Stop = true, .Step = true, .ExitEnabled = false}},
      {4, 1, 4, false, false, {.Stop = true, .StopDelay = true, .ExitEnabled = false}},
      {4, 3, 4, false, false, {.Stop = true, .ExitEnabled = false}},
  };
  for (const auto& c : cases) {
    TBarButtons b;
    b.Run = true;  // nothing of what was there before stays
    ASSERT_TRUE(BarButtonsFor(c.mode, {c.kind, c.unit, c.delayDone, c.showNew}, b)) << int(c.mode);
    EXPECT_EQ(b.Run, c.expected.Run) << int(c.mode) << " " << int(c.unit);
    EXPECT_EQ(b.RunEnabled, c.expected.RunEnabled) << int(c.mode);
    EXPECT_EQ(b.Stop, c.expected.Stop) << int(c.mode);
    EXPECT_EQ(b.Measurements, c.expected.Measurements) << int(c.mode);
    EXPECT_EQ(b.NewActivity, c.expected.NewActivity) << int(c.mode);
    EXPECT_EQ(b.Step, c.expected.Step) << int(c.mode) << " " << int(c.unit);
    EXPECT_EQ(b.StopDelay, c.expected.StopDelay) << int(c.mode) << " " << int(c.unit);
    EXPECT_EQ(b.ExitEnabled, c.expected.ExitEnabled) << int(c.mode);
  }
  TBarButtons kept;
  kept.Stop = true;
  // The result false tells the caller that the buttons were not written, in contrast to the cases
  // above, where an earlier Run is overwritten.
  EXPECT_FALSE(BarButtonsFor(3, {}, kept));
  EXPECT_TRUE(kept.Stop) << "mode 3 changes nothing";
}

// Each call gets the state, the message's wParam and three conditions: an activity is open, a run
// is active, another program is in front. The function only decides; stopping and closing are left
// to the caller, which is why the test sets the state's flags itself.
TEST(Bridge, ARunIsStoppedThenTheCloseScheduledOnceUntilTheFlagsAreReset) {
  TBridgeState state;
  EXPECT_EQ(BridgeReply(state, 0, {false, false, false}).Reply, 0);
  EXPECT_EQ(BridgeReply(state, 0, {false, false, false}).Action, TBridgeAction::HideInputPanel);
  const TBridgeReply running = BridgeReply(state, 0, {true, true, false});
  EXPECT_EQ(running.Reply, 1);
  EXPECT_EQ(running.Action, TBridgeAction::StopRun);
  const TBridgeReply first = BridgeReply(state, 0, {true, false, false});
  EXPECT_EQ(first.Reply, 2);
  EXPECT_EQ(first.Action, TBridgeAction::ScheduleClose);
  // The reply stays 2 while the close is pending, but the action becomes None, so a repeated
  // message does not schedule a second close.
  state.CloseScheduled = true;  // the save question is open
  EXPECT_EQ(BridgeReply(state, 0, {true, false, false}).Reply, 2);
  EXPECT_EQ(BridgeReply(state, 0, {true, false, false}).Action, TBridgeAction::None);
  state = {false, true};  // the user kept the activity
  EXPECT_EQ(BridgeReply(state, 0, {true, false, false}).Reply, 3);
  EXPECT_EQ(BridgeReply(state, 1, {true, false, false}).Reply, 2) << "wParam 1 resets the flags";
  EXPECT_EQ(BridgeReply(state, 0, {true, false, true}).Reply, 3) << "another program in front";
}

// Keep tells the caller whether the notice was taken: false means that it has to be passed on now,
// true that End will hand it over.
TEST(ChangeNotices, ABatchKeepsEachTableOnceInOrderUntilTheOutermostEnd) {
  TChangeNotices n;
  EXPECT_FALSE(n.Keep(7)) << "outside a batch a notice goes on at once";
  n.Begin();
  EXPECT_TRUE(n.Keep(7));
  n.Begin();
  EXPECT_TRUE(n.Keep(3));
  // Accepted again but not stored twice. Table 7 keeps its first place, so the outer end returns
  // 7, 3.
  EXPECT_TRUE(n.Keep(7));
  EXPECT_TRUE(n.End().empty()) << "an inner end hands nothing on";
  EXPECT_TRUE(n.Collecting());
  EXPECT_EQ(n.End(), (std::vector<uint32_t>{7, 3}));
  EXPECT_FALSE(n.Collecting());
  EXPECT_THROW(
      {
        try {
          // The inner try checks the text, and the rethrow lets EXPECT_THROW check the type.
          n.End();
        } catch (const Exception& e) {
          EXPECT_STREQ(e.what(), "Internal error -- incorrect nesting of RememberChanges assignments");
          throw;
        }
      },
      Exception);
  n.Begin();
  EXPECT_TRUE(n.End().empty()) << "a new batch starts empty";
}

class MainWindowFiles : public DeviceRootTest {
protected:
  // Reads the unnamed value of a key under HKEY_CLASSES_ROOT. A missing key and a key without that
  // value give different texts, so a test can tell a deleted key from an empty one. The key is
  // closed before the result is judged, which covers both outcomes.
  static std::string DefaultValue(const std::string& key) {
    platform::HKEY k = 0;
    if (platform::RegOpenKeyEx(platform::HKEY_CLASSES_ROOT, key, &k) != platform::ERROR_SUCCESS) return "<none>";
    char data[512] = {};
    uint32_t size = sizeof data;
    const uint32_t e = platform::RegQueryValueEx(k, "", nullptr, data, &size);
    platform::RegCloseKey(k);
    return e == platform::ERROR_SUCCESS ? std::string(data) : "<no value>";
  }
};

TEST_F(MainWindowFiles, TheThreeDocumentTypesAreRegisteredAnewWithTheLaunchersIcons) {
  // A leftover of an earlier registration. It sits below a class that is registered again, so it
  // disappears only if the whole class key is deleted first.
  platform::HKEY stale = 0;
  ASSERT_EQ(platform::RegCreateKeyEx(platform::HKEY_CLASSES_ROOT, "qxrfile\\Shell\\Print", &stale),
            platform::ERROR_SUCCESS);
  platform::RegCloseKey(stale);
  std::vector<std::string> log;
  ASSERT_TRUE(RegisterFileTypes("\\AppFlash\\KestoCE\\KestoCE.exe", &log));
  for (const char* type : {"qxa", "qxr", "qxs"}) {
    const std::string klass = std::string(type) + "file";
    EXPECT_EQ(DefaultValue(std::string(".") + type), klass);
    EXPECT_EQ(DefaultValue(klass + "\\DefaultIcon"), "\\AppFlash\\KestoCE\\icons\\" + std::string(type) + ".exe,0");
    // Both parts are quoted, so a document name with spaces, such as "Cart on a slope.qxa",
    // reaches the program as one argument.
    EXPECT_EQ(DefaultValue(klass + "\\Shell\\Open\\Command"), "\"\\AppFlash\\KestoCE\\KestoCE.exe\" \"%1\"");
  }
  EXPECT_EQ(DefaultValue("qxrfile\\Shell\\Print"), "<none>") << "a stale sub-key is gone";
  // Guards the indexed reads of the log below.
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[0], ".qxa----------------");
  EXPECT_EQ(log[1], "create link OK") << "no key to delete at first";
  EXPECT_EQ(log.back(), "openkey command OK");
}

TEST_F(MainWindowFiles, TheDataVolumePrefersAStorageCard) {
  EXPECT_EQ(DataVolume(), "");
  fs::create_directories(root_ / "DataFlash");
  EXPECT_EQ(DataVolume(), "\\DataFlash");
  // \DataFlash still exists at this point, so the card wins by preference and not for want of
  // another volume.
  fs::create_directories(root_ / "Storage Card");
  EXPECT_EQ(DataVolume(), "\\Storage Card");
  ChangeProgramSettings([&](TProgramSettings& s) { s.ResultsFolder = "\\DataFlash\\Runs"; });
  EXPECT_EQ(DefaultResultsFolder(), "\\DataFlash\\Runs");
  EXPECT_TRUE(fs::is_directory(root_ / "DataFlash/Runs")) << "made when missing";
}

TEST_F(MainWindowFiles, TheTemporaryFolderIsEmptiedOnlyInsideTheProgramFolder) {
  // This is where the path would lead if its program folder part were missing, so the file has to
  // survive.
  Make("Temp/root.txt", "x");
  EXPECT_FALSE(EmptyTempFolder()) << "without a program folder nothing is deleted";
  EXPECT_TRUE(fs::exists(root_ / "Temp/root.txt"));
  ChangeProgramSettings([&](TProgramSettings& s) { s.ProgramFolder = "\\AppFlash\\KestoCE\\"; });
  Make("AppFlash/KestoCE/Temp/a.tmp", "x");
  Make("AppFlash/KestoCE/Temp/sub/b.tmp", "x");
  Make("Keep/target.txt", "keep");
  fs::create_directory_symlink(root_ / "Keep", root_ / "AppFlash/KestoCE/Temp/link");
  EXPECT_TRUE(EmptyTempFolder());
  // Only the contents go, nested folders included; the folder itself has to stay for the program
  // to use.
  EXPECT_TRUE(fs::is_directory(root_ / "AppFlash/KestoCE/Temp"));
  EXPECT_TRUE(fs::is_empty(root_ / "AppFlash/KestoCE/Temp"));
  EXPECT_EQ(Content("Keep/target.txt"), "keep") << "a link is removed, not followed";
}

TEST_F(MainWindowFiles, TheActivityListHoldsActivitiesThenResultsEachInNameOrder) {
  // Made out of order and in mixed case. Case is ignored in sorting: "alpha" comes before "Zeta",
  // although a plain comparison of characters puts capitals first. The .txt file is left out.
  for (const char* name : {"b.qxr", "Zeta.qxa", "alpha.qxa", "a.qxr", "notes.txt"}) Make(std::string("F/") + name, "x");
  EXPECT_EQ(ActivityListFiles("\\F"), (std::vector<std::string>{"alpha.qxa", "Zeta.qxa", "a.qxr", "b.qxr"}));
  EXPECT_TRUE(ActivityListFiles("").empty());
  EXPECT_TRUE(ActivityListFiles("\\Missing").empty());
}

TEST_F(MainWindowFiles, TheWatchSetsTheFlagOnANewFileAndStopsWhenAsked) {
  fs::create_directories(root_ / "F");
  // The watch thread writes the flag and the test reads it, so both need this lock. It is declared
  // before the watches and therefore outlives them.
  std::mutex lock;
  bool flag = false;
  {
    tChangeWatchThread watch("\\F", &flag, lock);
    Make("F/new.qxa", "x");
    // Waits at most 300 times 5 ms, about 1.5 s. The inner block releases the lock before the
    // sleep, otherwise the thread could hardly get in to set the flag.
    for (int i = 0; i < 300; ++i) {
      {
        std::lock_guard g(lock);
        if (flag) break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Declared after watch and so destroyed before it: the lock is free again by the time the
    // watch's destructor runs.
    std::lock_guard g(lock);
    EXPECT_TRUE(flag);
  }
  // A folder that cannot be watched ends the thread at once; its end is joined.
  tChangeWatchThread gone("\\Missing", &flag, lock);
  // The destructor still follows at the end of the test, so ending an already stopped watch has to
  // work too.
  gone.Stop();
}

}  // namespace
