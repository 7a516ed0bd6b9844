// The main window on the image: its start, the command line, the layouts and bar modes, the
// messages it handles and relays, the folder watch and closing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <thread>

#include "data/tables/TabDiagColl.h"
#include "data/tables/Table.h"
#include "data/tables/TableNotices.h"
#include "foundation/collections/WaitRec.h"
#include "foundation/services/MainWindowServices.h"
#include "foundation/services/RunFlags.h"
#include "interface/boxes/BoardList.h"
#include "interface/driver/Board.h"
#include "platform/ce/Registry.h"
#include "platform/rtl/Exceptions.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"
#include "platform/win/qt/ModalLoop.h"
#include "shell/mainwindow/Creators.h"
#include "shell/mainwindow/model/FolderWatch.h"
#include "shell/panes/EmptyQuad.h"
#include "shell/panes/model/ActivityItems.h"
#include "shell/tests/mainwindow/MainWindowFixture.h"

namespace {

namespace fs = std::filesystem;
using harness::Shell;

// The device's own spelling of the folder, with backslashes and no trailing one, because the cases
// compare it with ProjectFolder as plain text. In the copied image the same folder is root_ /
// "DataFlash/QXA Kesto Projects/EN/First steps".
const std::string kProject = "\\DataFlash\\QXA Kesto Projects\\EN\\First steps";

// Copies the lines in combo order, the heading line included, so that one comparison checks
// content, order and length together.
std::vector<std::string> Lines(const TComboBox* combo) {
  std::vector<std::string> lines;
  for (int i = 0; i < combo->Items().Count(); ++i) lines.push_back(combo->Items()[i]);
  return lines;
}

TEST_F(MainWindowTest, ItStartsOnTheCurrentProjectWithItsTypesDriversAndAnEmptyTemporaryFolder) {
  // The leftovers have to be there before Open, since the start itself empties the folder. The
  // link leads to a folder outside it, so emptying must take away the link and leave kept.txt
  // alone.
  Make("AppFlash/KestoCE/Temp/left.tmp", "x");
  Make("Outside/kept.txt", "kept");
  fs::create_directory_symlink(root_ / "Outside", root_ / "AppFlash/KestoCE/Temp/link");
  Open();
  EXPECT_TRUE(window_->Started());
  EXPECT_GE(Shell().SplashCloses, 1);
  // is_empty throws for a path that does not exist, so this also demands that the folder itself
  // survives the emptying.
  EXPECT_TRUE(fs::is_empty(root_ / "AppFlash/KestoCE/Temp"));
  EXPECT_EQ(Content("Outside/kept.txt"), "kept");
  platform::HKEY key = 0;
  for (const char* type : {".qxa", ".qxr", ".qxs"}) {
    EXPECT_EQ(platform::RegOpenKeyEx(platform::HKEY_CLASSES_ROOT, type, &key), platform::ERROR_SUCCESS) << type;
    platform::RegCloseKey(key);
  }
  for (const char* box : {"Bexil4.box", "Bexil16.box", "Sound.box"})
    EXPECT_TRUE(FileInterfacesListed("\\AppFlash\\KestoCE\\Boxes\\" + std::string(box))) << box;
  EXPECT_FALSE(FileInterfacesListed("\\AppFlash\\KestoCE\\Boxes\\Demo.box"));

  // Results come after all activities, whatever their names: "Cart on a slope.qxr" stands behind
  // "Four sensors.qxa".
  EXPECT_EQ(Lines(window_->ActivityFiles),
            (std::vector<std::string>{"(Activities and results)", "Cart on a slope.qxa", "Four sensors.qxa",
                                      "Cart on a slope.qxr"}));
  EXPECT_EQ(window_->BarMode(), 0);
  EXPECT_EQ(window_->UserLevel(), 1);
  EXPECT_NE(window_->StartPicture(), nullptr) << "the project's picture";
  EXPECT_EQ(MainWindowHandle(), window_->Handle());
  // StandIn casts the slot's pane and gives null for another class, so the first use is asserted
  // before anything is read through it.
  ASSERT_NE(StandIn(slotActivity), nullptr);
  EXPECT_EQ(StandIn(slotActivity)->PageKind, pkACTIVITY);
  EXPECT_EQ(StandIn(slotSensors)->PageKind, pkSENSORS);
  EXPECT_NE(dynamic_cast<TEmptyQuad*>(window_->Slot(slotDiagram)), nullptr);
  EXPECT_NE(dynamic_cast<TEmptyQuad*>(window_->Slot(slotTable)), nullptr);
  EXPECT_EQ(StandIn(slotPicture)->PageKind, pkDRAWING);
  // Slot answers null here, while GetQuad throws for a number it does not have.
  EXPECT_EQ(window_->Slot(6), nullptr);
  EXPECT_TRUE(harness::MatchesGolden(Shot(), KESTO_TEST_DATA "/golden",
                                     "mainwindow-start"));
}

// Runs one complete start per row in the same device root. Settings outlive the window, so each
// turn first puts back what an earlier row may have changed.
TEST_F(MainWindowTest, TheCommandLineChoosesWhatOpensAndTheSplashClosesEveryTime) {
  // The folder exists but holds no project file. Its row expects the start to fail and the folder
  // to be taken over all the same, whereas the row with the .txt file leaves the project folder as
  // it was.
  fs::create_directories(root_ / "DataFlash/Other");
  // The first two fields are input, the rest is expected. "/S" brings up a dialog only together
  // with autoOpen; level 0 comes from "/a" with the window staying open, and also from the two
  // failing starts, which show one message and close.
  const struct {
    std::vector<std::string> words;
    bool autoOpen;
    int dialogs;
    std::string box;  // the caption of the one message, or empty
    bool closes;
    uint8_t level;
    std::string folder;
  } cases[] = {
      {{"KestoBody", "/S"}, false, 0, "", false, 1, kProject},
      {{"KestoBody", "/S"}, true, 1, "", false, 1, kProject},
      {{"KestoBody", "/a"}, false, 0, "", false, 0, kProject},
      {{"KestoBody", "/Xyz"}, false, 0, "", false, 1, kProject},
      {{"KestoBody", kProject + "\\QXAProject.qxs"}, false, 0, "", false, 1, kProject},
      {{"KestoBody", "\\DataFlash\\Other\\missing.qxs"}, false, 0, "Kesto cannot start", true, 0, "\\DataFlash\\Other"},
      {{"KestoBody", "\\DataFlash\\notes.txt"}, false, 0, "Kesto cannot start", true, 0, kProject},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words.back());
    Shell().Boxes.clear();
    Shell().SplashCloses = 0;
    ChangeProgramSettings([&](TProgramSettings& s) { s.Autofileopen = c.autoOpen; });
    // The row with missing.qxs leaves \DataFlash\Other behind, and the row after it expects
    // kProject.
    SetProjectFolder(kProject);
    // "/Xyz" turns this off. Without setting it again, the following rows would find it off and
    // fail the check at the end of the loop.
    ChangeProgramSettings([&](TProgramSettings& s) { s.OpenInterfaces = true; });
    int dialogs = 0;
    if (c.autoOpen) {
      // Scripted before Open because the dialog's modal loop runs inside that call. Cancelling the
      // active form ends the loop, so that Open can return.
      platform::ScriptNextModalLoop([&](platform::HWND) {
        ++dialogs;
        if (TCustomForm* form = Screen->ActiveForm()) form->SetModalResult(mrCancel);
      });
    }
    Open(c.words);
    EXPECT_EQ(dialogs, c.dialogs);
    EXPECT_EQ(Shell().SplashCloses, 1);
    // Asserted rather than expected, because the caption is read from Boxes[0] next.
    ASSERT_EQ(Shell().Boxes.size(), c.box.empty() ? 0u : 1u);
    if (!c.box.empty()) {
      EXPECT_EQ(Shell().Boxes[0].Caption, c.box);
    }
    EXPECT_EQ(window_->Visible(), !c.closes);
    EXPECT_EQ(window_->UserLevel(), c.level);
    EXPECT_EQ(ProgramSettings().ProjectFolder, c.folder);
    EXPECT_EQ(ProgramSettings().OpenInterfaces, c.words.back() != "/Xyz");
    // The fixture remembers a single window; without this the next Open would overwrite the
    // pointer, and only the last window would be freed at the end.
    FreeWindow();
  }
  EXPECT_EQ(ProgramSettings().ProjectFile, "") << "a failed project is not remembered";
}

TEST_F(MainWindowTest, WithoutKeywordTextsTheWindowClosesAtOnce) {
  fs::remove(root_ / "AppFlash/KestoCE/VEM_EN.LAF");
  // Open also settles the queue, so a close posted during the start has been handled when it
  // returns. The text file has to be removed before that.
  Open();
  EXPECT_TRUE(window_->KeywordsMissing);
  EXPECT_FALSE(window_->Visible()) << "the posted close was allowed";
  // 1 is the value that permits closing; ChangeCloseLock(false) returns the same number once a
  // lock has been taken back.
  EXPECT_EQ(window_->CloseLock(), 1) << "closing is allowed from the creation on";
}

TEST_F(MainWindowTest, TheActivityLayoutShowsOneBarAndPaneAndTheCategoriesSwitchThem) {
  Open();
  window_->SelectPaneBar(window_->ToolBars[slotTable], slotTable);
  EXPECT_EQ(window_->CurrentBar(), window_->ActivityPanel) << "nothing without an activity";
  OpenExampleActivity();
  // OpenExampleActivity only makes the activity the current one. The layout, the bar mode and the
  // bar are therefore put up here, step by step.
  window_->ShowActivityLayout();
  window_->SetBarMode(1);
  window_->SelectPaneBar(window_->ActivityPanel, slotActivity);
  // The bars and the content fill the screen without a gap: the content starts at 24 and is 190
  // high, so it ends at 214, where the bottom bar begins, and 214 + 26 = 240. The exit button ends
  // at the right edge, 298 + 22 = 320.
  EXPECT_EQ(window_->ContentPanel->BoundsRect(), Bounds(0, 24, 320, 190));
  EXPECT_EQ(window_->BottomBar->BoundsRect(), Bounds(0, 214, 320, 26));
  EXPECT_EQ(window_->CategoryButtons[slotTable][slotPicture]->BoundsRect(), Bounds(116, 1, 22, 22));
  EXPECT_EQ(window_->exitButton->BoundsRect(), Bounds(298, 1, 22, 24));
  EXPECT_TRUE(harness::MatchesGolden(Shot(), KESTO_TEST_DATA "/golden",
                                     "mainwindow-activity"));
  // The first index is the bar that carries the button, the second the slot it leads to, so this
  // goes from the activity bar to the diagram.
  window_->CategoryButtons[slotActivity][slotDiagram]->Click();
  EXPECT_EQ(window_->CurrentBar(), window_->ToolBars[slotDiagram]);
  EXPECT_EQ(window_->CurrentPaneIndex(), slotDiagram);
  EXPECT_TRUE(window_->Slot(slotDiagram)->Visible());
  EXPECT_FALSE(window_->Slot(slotActivity)->Visible());
  // The focus may be reported by the control or by its Qt widget, and either is accepted.
  EXPECT_TRUE(window_->Slot(slotDiagram)->Focused() || window_->Slot(slotDiagram)->Widget()->hasFocus() ||
              QApplication::focusWidget() == window_->Slot(slotDiagram)->Widget())
      << "keys reach the shown pane";
}

TEST_F(MainWindowTest, TheDiagramComboShowsASourceWithoutElementAndTheSeparatorReselects) {
  Open();
  TActivity* a = OpenExampleActivity();
  window_->ShowActivityLayout();
  TObject* table = a->Tables->Table(0);
  // The entry pairs the table with its kind, pkTABLE. The pane made from it is a pkGRAPH all the
  // same, because the diagram slot is being filled, and it gets the table itself as its Item, not
  // the entry.
  twData tableEntry(table, pkTABLE);
  window_->DiagramCombo->Items().AddObject("Cart", &tableEntry);
  // Neither this line nor "Position" brings an element, yet they are handled differently: the
  // separator leaves the pane alone, while "Position" replaces it with one whose Item is null.
  window_->DiagramCombo->Items().AddObject("------", nullptr);
  window_->DiagramCombo->Items().Add("Position");
  window_->DiagramCombo->SetItemIndex(0);
  window_->ShowComboItem(window_->DiagramCombo, slotDiagram);
  ASSERT_NE(StandIn(slotDiagram), nullptr);
  EXPECT_EQ(StandIn(slotDiagram)->PageKind, pkGRAPH);
  EXPECT_EQ(StandIn(slotDiagram)->Item, table);
  EXPECT_EQ(StandIn(slotDiagram)->Calls, (std::vector<std::string>{"UpdateQuad"}));
  // One quad is counted although the start fills other slots too. GetQuad numbers from 1, so 2 is
  // already past the end.
  EXPECT_EQ(window_->QuadCount(), 1);
  EXPECT_EQ(window_->GetQuad(1), window_->Slot(slotDiagram));
  EXPECT_THROW(window_->GetQuad(2), Exception);
  // Kept to compare the pane itself: after the separator it must be the same object, not a new one
  // with equal content.
  TPaneServices* shown = window_->Slot(slotDiagram);
  window_->DiagramCombo->SetItemIndex(1);
  window_->ShowComboItem(window_->DiagramCombo, slotDiagram);
  EXPECT_EQ(window_->Slot(slotDiagram), shown) << "the separator changes no pane";
  EXPECT_EQ(window_->DiagramCombo->ItemIndex(), 0) << "and reselects what is shown";
  window_->DiagramCombo->SetItemIndex(2);
  window_->ShowComboItem(window_->DiagramCombo, slotDiagram);
  EXPECT_EQ(StandIn(slotDiagram)->PageKind, pkGRAPH);
  EXPECT_EQ(StandIn(slotDiagram)->Item, nullptr) << "the pane made its own table of the source";
  harness::Settle();  // the replaced panes go
}

TEST_F(MainWindowTest, InstalledCreatorsMakeThePanesOfTheirKinds) {
  std::vector<uint8_t> made;
  TMainWindowCreators creators;
  // A creator also disposes of the pane it replaces. The new pane takes the old one's parent,
  // which has to be read before the old one is freed; the parent argument serves only when there
  // is no old pane.
  creators.Panes[pkSENSORS] = [&](TWinControl* parent, TPaneServices* old, TObject* item) -> TPaneServices* {
    made.push_back(pkSENSORS);
    auto* pane = new TStandInQuad(nullptr, pkSENSORS, item);
    pane->SetParent(old ? old->Parent() : parent);
    if (old) old->Free();
    return pane;
  };
  // Installed before Open, because the start already builds the sensor pane; that is the one call
  // recorded in made.
  InstallMainWindowCreators(std::move(creators));
  Open();
  EXPECT_EQ(made, (std::vector<uint8_t>{pkSENSORS}));
  EXPECT_EQ(window_->Slot(slotSensors)->Parent(), window_->ContentPanel);
  // The creator sets no menu, so the window must attach it after the creator has returned.
  EXPECT_EQ(window_->Slot(slotSensors)->PaneMenu, window_->PaneMenus[miSensors]);
}

TEST_F(MainWindowTest, TheBarModesShowTheirButtonsAndARunKeepsTheWindowOpen) {
  Open();
  TActivity* a = OpenExampleActivity();
  window_->ShowActivityLayout();
  // Kind 0 still shows the run button but disables it. The options are changed before SetBarMode,
  // which works out the buttons from them.
  a->Options.Kind = 0;
  window_->SetBarMode(1);
  EXPECT_TRUE(window_->runButton->Visible());
  EXPECT_FALSE(window_->runButton->Enabled());
  a->Options.Kind = 1;
  // Unit 3 is what adds the step button in mode 2; with unit 0 the same mode shows only the stop
  // button.
  a->Options.NewFreqUnit = 3;
  window_->SetBarMode(2);
  EXPECT_TRUE(window_->stopButton->Visible());
  EXPECT_EQ(window_->stopButton->BoundsRect(), window_->runButton->BoundsRect());
  EXPECT_TRUE(window_->StepButton->Visible());
  EXPECT_FALSE(window_->exitButton->Enabled());
  window_->SetStatusText("Measuring");
  EXPECT_TRUE(window_->id_statusText->Visible());
  EXPECT_LE(window_->id_statusText->Width(), 80);
  EXPECT_TRUE(harness::MatchesGolden(Shot(), KESTO_TEST_DATA "/golden",
                                     "mainwindow-manual-run"));
  // Set before the mode for the same reason as the options. The unit is still 3, so it is mode 4
  // that removes the step button, and the unfinished delay that brings the button for stopping it.
  window_->DelayDone = false;
  window_->SetBarMode(4);
  EXPECT_FALSE(window_->StepButton->Visible());
  EXPECT_TRUE(window_->stopDelayButton->Visible());
  // No SetRunActive is called in this case: being in a run's bar mode is enough for the close to
  // be refused, and the activity stays open as well.
  window_->Close();
  EXPECT_TRUE(window_->Visible()) << "no close during a run";
  EXPECT_NE(TActivity::Current(), nullptr);
  window_->SetStatusText("");
  EXPECT_FALSE(window_->id_statusText->Visible());
}

TEST_F(MainWindowTest, TableNoticesOfABatchReachThePanesOnceAfterIt) {
  Open();
  TActivity* a = OpenExampleActivity();
  TObject* table = a->Tables->Table(0);
  TStandInQuad* pane = StandIn(slotText);
  // A running total that is never reset, so the expected numbers below build on each other: 0, 1,
  // 2, 2, 3.
  const auto notices = [&] {
    return std::count(pane->Messages.begin(), pane->Messages.end(), platform::WM_TABLE_DATA_CHANGED);
  };
  RememberChanges(true);
  SendTableNotice(platform::WM_TABLE_DATA_CHANGED, table);
  SendTableNotice(platform::WM_TABLE_DATA_CHANGED, table);
  EXPECT_EQ(notices(), 0);
  RememberChanges(false);
  EXPECT_EQ(notices(), 1);
  SendTableNotice(platform::WM_TABLE_DATA_CHANGED, table);
  EXPECT_EQ(notices(), 2) << "outside a batch at once";
  // The failed end must not disturb the nesting either, since the batch further down still has to
  // collect and deliver.
  EXPECT_THROW(RememberChanges(false), Exception) << "an end without its begin";

  // With the flag off, single table notices and row messages outside a batch are dropped, not
  // postponed: the total stays at 2 afterwards.
  SetMeasurementChangeFlag(false);
  SendTableNotice(platform::WM_TABLE_DATA_CHANGED, table);
  platform::SendMessage(window_->Handle(), platform::WM_MEASUREMENT_ROWS, 3, 0);
  EXPECT_EQ(notices(), 2);
  RememberChanges(true);
  SendTableNotice(platform::WM_TABLE_DATA_CHANGED, table);
  RememberChanges(false);
  EXPECT_EQ(notices(), 3) << "still collected inside a batch";
  EXPECT_EQ(std::count(pane->Messages.begin(), pane->Messages.end(), platform::WM_MEASUREMENT_ROWS), 0);
}

TEST_F(MainWindowTest, NoticesOfElementsThatWentReachNoPane) {
  Open();
  TActivity* a = OpenExampleActivity();
  TStandInQuad* pane = StandIn(slotText);
  // A notice posted for a table that is freed before it is handled.
  auto gone = std::make_unique<TFATElement>("", "gone");
  BindTableColumns(gone.get(), nullptr);
  // Posted, not sent, so it waits in the queue until Settle. By then the table has been forgotten
  // and freed, and handling the notice must not touch it.
  PostTableNotice(platform::WM_ITEM_CHANGED, gone.get());
  ForgetTable(gone.get());
  gone.reset();
  // And a deferred command for an element no longer in the activity, of a kind without combo too.
  TFATElement stray("", "stray");
  PostWaitRec(std::make_unique<TWaitRec>(wkTable, &stray, 0));
  // The opposite of the command before it: the table does belong to the activity, but the kind has
  // no combo to select it in.
  PostWaitRec(std::make_unique<TWaitRec>(3, a->Tables->Table(0), 0));
  harness::Settle();
  EXPECT_EQ(std::count(pane->Messages.begin(), pane->Messages.end(), platform::WM_ITEM_CHANGED), 0);
  EXPECT_EQ(window_->CurrentBar(), window_->ActivityPanel);
  // The counter-check: a notice for a table of the activity does arrive, so the 0 above does not
  // come from a pane that hears nothing.
  SendTableNotice(platform::WM_ITEM_CHANGED, a->Tables->Table(0));
  EXPECT_EQ(std::count(pane->Messages.begin(), pane->Messages.end(), platform::WM_ITEM_CHANGED), 1);
}

TEST_F(MainWindowTest, TheBridgeStopsARunThenSchedulesTheClose) {
  Open();
  // Registering the same text again yields the same number, which is how the test gets the message
  // the window listens for.
  const platform::UINT bridge = platform::RegisterWindowMessage("KESTOCE_BridgeStarted");
  EXPECT_EQ(bridge, window_->BridgeMessage());
  EXPECT_EQ(platform::SendMessage(window_->Handle(), bridge, 0, 0), 0);
  OpenExampleActivity();
  SetRunActive(true);
  // During a run the reply is 1 and only the stop is requested. No real run exists here, so
  // SetRunActive(false) plays its end before the next message, which is answered with 2.
  EXPECT_EQ(platform::SendMessage(window_->Handle(), bridge, 0, 0), 1);
  EXPECT_TRUE(StopRequested());
  SetRunActive(false);
  EXPECT_EQ(platform::SendMessage(window_->Handle(), bridge, 0, 0), 2);
  EXPECT_NE(TActivity::Current(), nullptr) << "closed later, not within the message";
  harness::Settle();
  EXPECT_EQ(TActivity::Current(), nullptr);
  EXPECT_EQ(platform::SendMessage(window_->Handle(), bridge, 0, 0), 0);
}

TEST_F(MainWindowTest, TheFolderWatchListsACopiedFileAndWarnsOnceWhenTheOpenOneGoes) {
  Open();
  ASSERT_NE(window_->WatchThread(), nullptr);
  const fs::path folder = root_ / "DataFlash/QXA Kesto Projects/EN/First steps";
  fs::copy_file(folder / "Cart on a slope.qxa", folder / "Another.qxa");
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
  // The watch works in its own thread, but the list changes only when the queue is handled, so
  // each turn sleeps 20 ms and then settles. The loop ends as soon as the file is listed; after
  // 1.5 s it gives up and the comparison below fails.
  while (window_->ActivityFiles->Items().IndexOf("Another.qxa") < 0 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    harness::Settle(2);
  }
  EXPECT_EQ(Lines(window_->ActivityFiles),
            (std::vector<std::string>{"(Activities and results)", "Another.qxa", "Cart on a slope.qxa",
                                      "Four sensors.qxa", "Cart on a slope.qxr"}));
  TActivity* a = OpenExampleActivity();
  // Starts from an unmodified activity, so that IsModified at the end can only stem from the loss
  // of its file.
  a->MarkSaved();
  fs::remove(folder / "Cart on a slope.qxa");
  const auto later = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
  while (Shell().Boxes.empty() && std::chrono::steady_clock::now() < later) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    harness::Settle(2);
  }
  // Gives a second warning the chance to appear before the boxes are counted.
  harness::Settle();
  ASSERT_EQ(Shell().Boxes.size(), 1u);
  EXPECT_EQ(Shell().Boxes[0].Caption, "Attention");
  EXPECT_TRUE(a->IsModified());
}

TEST_F(MainWindowTest, TheCurrentFolderChangesOnlyWithoutAnActivity) {
  Open();
  Make("DataFlash/Lessons/one.qxr", "x");
  SetCurrentFolder("\\DataFlash\\Lessons");
  EXPECT_EQ(Lines(window_->ActivityFiles), (std::vector<std::string>{"(Activities and results)", "one.qxr"}));
  // The title is the last part of the folder. List, title and watch thread have to move together,
  // or the window would show one folder and watch another.
  EXPECT_EQ(window_->TitleBase(), "Lessons");
  EXPECT_EQ(window_->WatchThread()->Folder(), "\\DataFlash\\Lessons");
  OpenExampleActivity();
  // With an activity open the call has no effect, and the stored folder stays at Lessons.
  SetCurrentFolder(kProject);
  EXPECT_EQ(ProgramSettings().ProjectFolder, "\\DataFlash\\Lessons");
}

TEST_F(MainWindowTest, ACloseIsRefusedWhileLockedAndClosesTheActivityOtherwise) {
  Open();
  OpenExampleActivity();
  TCloseAction action = caFree;
  window_->ChangeCloseLock(true);
  window_->FormClose(window_, action);
  EXPECT_EQ(action, caNone);
  EXPECT_EQ(window_->ChangeCloseLock(false), 1);
  // action still holds caNone from the refused close, so the caFree expected next must have been
  // set by this call.
  window_->FormClose(window_, action);
  EXPECT_EQ(action, caFree);
  EXPECT_EQ(TActivity::Current(), nullptr);
}

TEST_F(MainWindowTest, TheResourcesQuestionComesOnceAndOtherExceptionsAreShown) {
  Open();
  // The scripted answer to the question about resources; with it the window neither quits nor
  // disappears.
  Shell().Answers = {7};
  window_->HandleFinalException(std::make_exception_ptr(EOutOfResources()));
  // This exception adds no message box: the single one counted below carries the caption of the
  // first.
  window_->HandleFinalException(std::make_exception_ptr(EInvalidOperation("Canvas does not allow drawing")));
  ASSERT_EQ(Shell().Boxes.size(), 1u);
  EXPECT_EQ(Shell().Boxes[0].Caption, "Out of memory");
  EXPECT_FALSE(window_->Quitting());
  EXPECT_TRUE(window_->Visible());
}

TEST_F(MainWindowTest, AWideStartPictureIsScaledToTheWidthAndCentredBetweenTheBars) {
  Open();
  auto wide = std::make_unique<TBitmap>();
  wide->SetSize(640, 100);
  wide->Canvas()->Brush()->Color = clBlue;
  wide->Canvas()->FillRect(TRect{0, 0, 640, 100});
  window_->ShowStartPicture(std::move(wide), false);
  window_->ActivityFiles->Parent()->SetVisible(true);
  const QImage shot = Shot();
  // Halving 640 x 100 to the screen's width gives 320 x 50. In a content height of 190 it starts
  // at (190 - 50) / 2 = 70 and ends at 120, so 95 lies in its middle and 60 is still background.
  // The 24 added is the height of the top bar.
  EXPECT_EQ(shot.pixelColor(160, 24 + 95).blue(), 255) << "the picture: 320 x 50 in the middle";
  EXPECT_EQ(shot.pixelColor(160, 24 + 60), QColor(231, 238, 246)) << "the background above it";
  EXPECT_TRUE(harness::MatchesGolden(shot, KESTO_TEST_DATA "/golden", "mainwindow-paint"));
}

}  // namespace

TEST_F(MainWindowTest, TheEmptyPanesMenuOffersTheNewItemOfItsSlotAtTheSlotButton) {
  int diagrams = 0, tables = 0;
  TMainWindowCreators creators;
  // The comma expression counts the call and then returns null, so no element is created.
  creators.NewDiagram = [&](platform::HWND) -> TObject* { return ++diagrams, nullptr; };
  creators.NewTable = [&](platform::HWND) -> TObject* { return ++tables, nullptr; };
  InstallMainWindowCreators(std::move(creators));
  Open();
  OpenExampleActivity();
  window_->ShowActivityLayout();
  // The slot has to be shown first: the button of another category switches panes, and only that
  // of the shown slot opens the menu.
  window_->CategoryClick(slotTable);
  std::vector<std::string> seen;
  // Stands in for the popup: it notes the captions of the visible items and returns the name of
  // the item to choose, which is not its caption.
  TKestoGeneralPanel::ScriptNextPopup([&](TPopupMenu& menu) {
    for (int i = 0; i < menu.Items()->Count(); ++i)
      if (menu.Items()->Items(i)->Visible()) seen.push_back(menu.Items()->Items(i)->Caption());
    return std::string("NewTable1");
  });
  window_->CategoryButtons[slotTable][slotTable]->Click();
  EXPECT_EQ(seen, (std::vector<std::string>{"New Table..."}));
  EXPECT_EQ(tables, 1);

  // The real menu in the diagram slot: one item, no stray separator.
  window_->CategoryClick(slotDiagram);
  QImage menuShot;
  // The real menu keeps Click from returning while it is open. The timer fires inside that wait,
  // takes the picture and closes the menu.
  QTimer::singleShot(100, [&] {
    if (QWidget* popup = QApplication::activePopupWidget()) {
      menuShot = popup->grab().toImage();
      popup->close();
    }
  });
  window_->CategoryButtons[slotDiagram][slotDiagram]->Click();
  // An empty picture would mean that no popup was open when the timer fired.
  ASSERT_FALSE(menuShot.isNull());
  EXPECT_TRUE(harness::MatchesGolden(menuShot, KESTO_TEST_DATA "/golden", "emptypane-menu-diagram"));
  EXPECT_EQ(diagrams, 0) << "closed without a choice";
}
