// The main window's documents on the image's copy: opening an activity from the list into its
// panes, the close question, saving with and without the dialog and when the disk fails, a copy
// that changes nothing, the idle tick, the channel services and replacing a pane.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "data/measurement/ChanDescription.h"
#include "data/measurement/MeasureColl.h"
#include "data/tables/ColumnCollection.h"
#include "data/tables/ColumnType.h"
#include "data/tables/TabDiagColl.h"
#include "data/tables/Table.h"
#include "document/activity/ScreenDivision.h"
#include "document/file/ActivityFile.h"
#include "foundation/services/RunFlags.h"
#include "data/measurement/TimeUnits.h"
#include "foundation/text/LanguageFile.h"
#include "interface/sensors/Actuator.h"
#include "platform/ce/FileSystem.h"
#include "platform/rtl/Exceptions.h"
#include "shell/mainwindow/Creators.h"
#include "shell/tests/mainwindow/MainWindowFixture.h"

namespace {

const std::string kFolder = "\\DataFlash\\QXA Kesto Projects\\EN\\First steps";

class MainWindowDocumentsTest : public MainWindowTest {
protected:
  void TearDown() override {
    // Faults are lifted before the base teardown, so a test that stopped early cannot make later
    // writes fail.
    platform::SetSafeWriteFaults({});
    MainWindowTest::TearDown();
  }

  // An activity of the example without interface, written under Name in the project folder;
  // Change edits it before it is written.
  std::string Write(const std::string& Name, const std::function<void(TActivity&)>& Change = nullptr) {
    const std::string file = kFolder + "\\" + Name;
    auto activity = example::MakeActivity(file, "", "", 0);
    if (Change) Change(*activity);
    TBinActivityFile out(file, true);
    EXPECT_TRUE(WriteActivityFile(out, *activity, false, nullptr));
    return file;
  }

  // Chosen in the activity list as the user chooses it.
  void Choose(const std::string& Name) {
    window_->FillActivityList(kFolder);
    const int at = window_->ActivityFiles->Items().IndexOf(Name);
    ASSERT_GT(at, 0) << Name;
    window_->ActivityFiles->SetItemIndex(at);
    window_->ActivityFilesSelect(window_->ActivityFiles);
    ASSERT_NE(TActivity::Current(), nullptr);
  }

  // Counts exact matches in the pane's call record. The record grows over the whole test, so
  // compare counts before and after a step to judge that step alone.
  static int Count(const TStandInQuad* pane, const std::string& call) {
    return static_cast<int>(std::count(pane->Calls.begin(), pane->Calls.end(), call));
  }
};

TEST_F(MainWindowDocumentsTest, AnActivityChosenInTheListOpensWithItsFirstTableInBothPanes) {
  Open();
  Write("Plain.qxa", [](TActivity& a) {
    a.Options.Kind = 1;
    a.Options.NewFreqUnit = 0;
    a.Options.LongFrequency = 10;
    a.Options.MeasureMode = 2;
    TColumnType* mass = a.Tables->Table(0)->Columns->Column(2);
    // Equal limits leave an empty range that no axis can show; opening is expected to replace it
    // with 0 to 100.
    mass->Minimum = mass->Maximum = 5.0;
  });
  Choose("Plain.qxa");
  TActivity* activity = TActivity::Current();
  TTable* first = activity->Tables->Table(0);
  for (int slot : {slotDiagram, slotTable}) {
    TStandInQuad* pane = StandIn(slot);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->PageKind, slot == slotDiagram ? pkGRAPH : pkTABLE);
    EXPECT_EQ(pane->Item, first);
    EXPECT_GE(Count(pane, "UpdateQuad"), 1);
  }
  // Without an interface a rate becomes manual sampling in mode 1.
  EXPECT_EQ(activity->Options.Kind, 1);
  EXPECT_EQ(activity->Options.NewFreqUnit, 3);
  EXPECT_EQ(activity->Options.MeasureMode, 1);
  EXPECT_EQ(first->Columns->Column(2)->Minimum, 0.0);
  EXPECT_EQ(first->Columns->Column(2)->Maximum, 100.0);
  EXPECT_TRUE(window_->Timer2->Enabled());
  EXPECT_EQ(window_->Timer2->Interval(), 50u);
  EXPECT_EQ(window_->BarMode(), 1);
  EXPECT_EQ(window_->ActivityFiles->Items()[window_->ActivityFiles->ItemIndex()], "Plain.qxa");
  // Opening has just changed the sampling options and the column range, yet this must not count as
  // a change by the user, or closing would ask to save.
  EXPECT_FALSE(window_->ActivityModified());
  // Nothing changed: closing asks nothing and stops the tick.
  EXPECT_TRUE(window_->CloseActivity(true, true, ""));
  EXPECT_TRUE(harness::Shell().Boxes.empty());
  EXPECT_EQ(TActivity::Current(), nullptr);
  EXPECT_FALSE(window_->Timer2->Enabled());
  EXPECT_EQ(window_->BarMode(), 0);
  EXPECT_EQ(window_->ActivityFiles->ItemIndex(), 0);
}

// Kind 3 needs an interface. As the driver is not listed, no box window is made and the activity
// falls back to kind 1 with unit 3; InterfaceNotListed tells of it instead of a message box.
TEST_F(MainWindowDocumentsTest, AnEventBasedActivityWithAnUnlistedDriverOpensWithoutMessage) {
  Open();
  Write("Demo.qxa", [](TActivity& a) {
    a.BoxFileName = "\\AppFlash\\KestoCE\\Boxes\\Demo.box";
    a.Options.Kind = 3;
  });
  Choose("Demo.qxa");
  EXPECT_TRUE(harness::Shell().Boxes.empty());
  EXPECT_TRUE(InterfaceNotListed());
  EXPECT_EQ(window_->BoxWindow(), nullptr);
  EXPECT_EQ(TActivity::Current()->Options.Kind, 1);
  EXPECT_EQ(TActivity::Current()->Options.NewFreqUnit, 3);
}

TEST_F(MainWindowDocumentsTest, AResultStartDocumentOpensAsResultAndAnUnreadableOneEndsTheProgram) {
  const std::string lesson = Write("Lesson.QXR");
  // The first argument is the program's name and the second the document to start with.
  Open({"KestoBody", lesson});
  ASSERT_NE(TActivity::Current(), nullptr);
  EXPECT_TRUE(window_->IsResultDocument());
  FreeWindow();
  // Make takes the path inside the test's file tree with forward slashes; the program opens the
  // same file as \DataFlash\broken.qxa.
  Make("DataFlash/broken.qxa", "not an activity");
  harness::Shell().Boxes.clear();
  Open({"KestoBody", "\\DataFlash\\broken.qxa"});
  EXPECT_EQ(TActivity::Current(), nullptr);
  EXPECT_FALSE(window_->Visible());
}

TEST_F(MainWindowDocumentsTest, AResultSavesUnderItsOwnNameAndAFailedSaveKeepsEverything) {
  Open();
  const std::string file = Write("run.QXR");
  Choose("run.QXR");
  TActivity* activity = TActivity::Current();
  auto* pane = StandIn(slotTable);
  activity->SetModified(true);
  EXPECT_TRUE(window_->SaveResults());
  EXPECT_FALSE(activity->IsModified());
  EXPECT_EQ(activity->FileName, file);
  EXPECT_GE(Count(pane, "CanSave"), 1);
  EXPECT_GE(Count(pane, "StoreBack"), 1);
  // The disk fails: false, the marks and the old file as they were.
  const std::string before = Content("DataFlash/QXA Kesto Projects/EN/First steps/run.QXR");
  activity->SetModified(true);
  // The fault stays in force until it is lifted further down, so it also hits the save started by
  // the Yes in the close question.
  platform::SetSafeWriteFaults({0, true});
  harness::Shell().Boxes.clear();
  EXPECT_FALSE(window_->SaveResults());
  EXPECT_TRUE(window_->ActivityModified());
  EXPECT_EQ(activity->FileName, file);
  EXPECT_EQ(Content("DataFlash/QXA Kesto Projects/EN/First steps/run.QXR"), before);
  // The close question then keeps the activity: Yes saves, which fails.
  harness::Shell().Answers = {6};
  EXPECT_FALSE(window_->CloseActivity(true, true, ""));
  EXPECT_NE(TActivity::Current(), nullptr);
  platform::SetSafeWriteFaults({});
  // A copy: written, but the document keeps its name and its marks.
  EXPECT_TRUE(window_->SaveDocument(false, 15, 0, "", "\\DataFlash\\copy.qxr", true));
  EXPECT_TRUE(platform::FileExists("\\DataFlash\\copy.qxr"));
  EXPECT_EQ(activity->FileName, file);
  EXPECT_TRUE(activity->IsModified());
  // No: closes without saving.
  harness::Shell().Answers = {7};
  EXPECT_TRUE(window_->CloseActivity(true, true, ""));
  EXPECT_EQ(Content("DataFlash/QXA Kesto Projects/EN/First steps/run.QXR"), before);
}

// Covers two sources a file must be able to hold besides channels of an interface: a manual one
// and none at all (nullptr). The six columns at the end are the example's four plus these two.
TEST_F(MainWindowDocumentsTest, AManualColumnAndAColumnWithoutSourceSaveAndReopen) {
  Open();
  Write("Manual.qxr", [](TActivity& a) {
    TColumnCollection& columns = *a.Tables->Table(0)->Columns;
    columns.InsertColumn(std::make_unique<TColumnType>(
        "Typed", "", std::make_unique<TChanDescription>(ChanKind::Manual, 0, "", nullptr), 2, 0.0, 10.0, 5, 1, 1, 0,
        0, 5, false, false, false, AxisY1, 6, 0));
    columns.InsertColumn(std::make_unique<TColumnType>("Loose", "", nullptr, 2, 0.0, 10.0, 6, 1, 1, 0, 0, 6, false,
                                                       false, false, AxisY1, 7, 0));
  });
  Choose("Manual.qxr");
  TActivity::Current()->SetModified(true);
  ASSERT_TRUE(window_->SaveResults());
  // The activity has to be closed before it is chosen again, so that the count comes from the file
  // and not from the copy in memory.
  ASSERT_TRUE(window_->CloseActivity(true, false, ""));
  Choose("Manual.qxr");
  EXPECT_EQ(TActivity::Current()->Tables->Table(0)->Columns->Count, 6);
}

// The refusal must leave the very same activity object open, so pointers are compared and not
// names.
TEST_F(MainWindowDocumentsTest, NothingOpensOrClosesWhileARunIsGoingOn) {
  Open();
  Write("Plain.qxa");
  Write("Other.qxa");
  Choose("Plain.qxa");
  TActivity* open = TActivity::Current();
  SetRunActive(true);
  window_->ActivityFiles->SetItemIndex(window_->ActivityFiles->Items().IndexOf("Other.qxa"));
  window_->ActivityFilesSelect(window_->ActivityFiles);
  EXPECT_EQ(TActivity::Current(), open);
  EXPECT_FALSE(window_->CloseActivity(true, false, ""));
  // While the flag is set the window refuses to close its activity, so it is cleared before the
  // teardown.
  SetRunActive(false);
}

TEST_F(MainWindowDocumentsTest, TheIdleTickDetectsFirstThenEveryEleventhAndRefreshesOnlyNewRows) {
  Open();
  Write("Plain.qxa");
  Choose("Plain.qxa");
  EXPECT_EQ(window_->DetectionCountdown, 0);
  // The tests call the tick by hand, so the counts do not depend on real time. At 0 the tick
  // detects and sets the countdown to 10; ten more ticks bring it to 0, and the eleventh detects
  // again.
  window_->Timer2Timer(nullptr);
  EXPECT_EQ(window_->DetectionCountdown, 10);
  for (int i = 0; i < 10; ++i) window_->Timer2Timer(nullptr);
  EXPECT_EQ(window_->DetectionCountdown, 0);
  window_->Timer2Timer(nullptr);
  EXPECT_EQ(window_->DetectionCountdown, 10);
  // A held stylus suspends the tick.
  harness::Shell().PrimaryButtonDown = true;
  window_->Timer2Timer(nullptr);
  EXPECT_EQ(window_->DetectionCountdown, 10);
  harness::Shell().PrimaryButtonDown = false;
  // Panes update only when rows came.
  auto* table = StandIn(slotTable);
  const int updates = Count(table, "UpdateQuad");
  window_->RefreshPanes();
  // The first refresh finds no new rows and must not update. After one value is added the next
  // refresh updates once, and the one after that not at all, so the row count seen last has to be
  // remembered.
  EXPECT_EQ(Count(table, "UpdateQuad"), updates);
  CurrentMeasurement()->AddValue(0, 1.0, 0);
  window_->RefreshPanes();
  EXPECT_EQ(Count(table, "UpdateQuad"), updates + 1);
  window_->RefreshPanes();
  EXPECT_EQ(Count(table, "UpdateQuad"), updates + 1);
}

TEST_F(MainWindowDocumentsTest, TheChannelServicesAnswerForTheOpenActivity) {
  Open();
  // The service also has to answer with no activity open; the row maximum is then 100, and later
  // the activity's 500 manual samples.
  EXPECT_EQ(ChannelInfoOf(0, ChanKind::RowNumber).Maximum, 100.0);
  Write("Plain.qxa", [](TActivity& a) {
    a.Options.Kind = 1;
    a.Options.NewFreqUnit = 3;
    a.Options.ManualSamples = 500;
  });
  Choose("Plain.qxa");
  EXPECT_EQ(ChannelInfoOf(0, ChanKind::RowNumber).Maximum, 500.0);
  // The cast brings both sides to the same base pointer for the comparison. Position 3 gives null
  // because the activity has no interface.
  EXPECT_EQ(ChannelObject(0), static_cast<TObject*>(window_->TimeChannelSensor()));
  EXPECT_EQ(ChannelObject(3), nullptr);
  EXPECT_EQ(ChannelInfoOf(0, ChanKind::Sensor).UnitText, TimeUnitText(ActivityToColumnTimeUnit(
                                                             TActivity::Current()->Options.DurationUnit)));
  // A table that does not exist is answered with NaN limits and -1 decimals instead of an error,
  // so callers must test for these before using the numbers.
  const TChanDescription missing(ChanKind::TableValues, 0, "Nowhere", nullptr);
  EXPECT_TRUE(std::isnan(ChannelInfo(missing.Kind, missing.Number, missing.Name).Minimum));
  EXPECT_EQ(ChannelInfo(missing.Kind, missing.Number, missing.Name).Decimals, -1);
}

TEST_F(MainWindowDocumentsTest, ANewPaneTakesTheSlotOfThePaneItReplacesOrTheOldOneStays) {
  Open();
  Write("Plain.qxa");
  Choose("Plain.qxa");
  TActivity* activity = TActivity::Current();
  TPaneServices* diagram = window_->Slot(slotDiagram);
  TPaneServices* table = window_->Slot(slotTable);
  ASSERT_EQ(window_->QuadIndexOf(diagram), 1);
  // Describes the pane to build: a table page showing the activity's first table, meant for the
  // slot that held the diagram.
  const TKwadrantIndeling wanted(pkTABLE, activity->Tables->Table(0)->Name(), "", nullptr, 0, nullptr);
  window_->MakeNewQuad(diagram, wanted);
  EXPECT_NE(window_->Slot(slotDiagram), diagram);
  EXPECT_EQ(window_->Slot(slotDiagram)->PageKind, pkTABLE);
  EXPECT_EQ(window_->Slot(slotTable), table);
  // A pane that refuses to close stays where it was.
  struct TStubborn : TStandInQuad {
    using TStandInQuad::TStandInQuad;
    // Refusing here is what makes the replacement below fail.
    bool CanClose() override { return false; }
  };
  TMainWindowCreators creators;
  creators.Panes[pkGRAPH] = [](TWinControl* parent, TPaneServices*, TObject* item) -> TPaneServices* {
    auto* pane = new TStubborn(nullptr, pkGRAPH, item);
    pane->SetParent(parent);
    return pane;
  };
  InstallMainWindowCreators(creators);
  // An installed creator takes effect only when panes are made, so the panes are rebuilt before
  // the stubborn one is fetched from its slot.
  window_->CreateActivityPanes("");
  TPaneServices* stubborn = window_->Slot(slotDiagram);
  // The refusal reaches the caller as an exception, and the slot must still hold the old pane
  // afterwards, not the new one or nothing.
  EXPECT_THROW(window_->MakeNewQuad(stubborn, wanted), Exception);
  EXPECT_EQ(window_->Slot(slotDiagram), stubborn);
}

}  // namespace
