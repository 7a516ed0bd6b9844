// The activity tree in the main window on the example activity: the tree and the combos list the
// same items, a double tap opens an item in its bar, a deletion rebuilds after the element went,
// and the menu's states.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/measurement/ChanDescription.h"
#include "data/tables/ColumnType.h"
#include "data/tables/TabDiagColl.h"
#include "data/tables/Table.h"
#include "document/settings/ProgramSettings.h"
#include "foundation/text/Langs.h"
#include "foundation/text/LanguageFile.h"
#include "panes/startup/AddPaneCreators.h"
#include "panes/tests/PanesFixture.h"
#include "panes/tree/ActivityQuad.h"
#include "panes/tree/model/ActivityTree.h"
#include "platform/ce/FileSystem.h"
#include "shell/panes/model/ActivityItems.h"
#include "shell/tests/mainwindow/MainWindowFixture.h"

namespace {

class ActivityQuadTest : public MainWindowTest {
protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    TMainWindowCreators creators;
    AddPaneCreators(creators);
    InstallMainWindowCreators(std::move(creators));
  }
  TActivityQuad* Tree() const { return dynamic_cast<TActivityQuad*>(window_->Slot(slotActivity)); }
  static std::vector<std::string> Lines(TComboBox* combo) {
    std::vector<std::string> lines;
    for (int i = 0; i < combo->Items().Count(); ++i) lines.push_back(combo->Items()[i]);
    return lines;
  }
  // Each heading with its children's texts.
  std::vector<std::string> Nodes() const {
    std::vector<std::string> texts;
    for (TTreeNode* node : Tree()->Tree->Items().All())
      texts.push_back((node->Parent() ? "  " : "") + node->Text());
    return texts;
  }
};

TEST_F(ActivityQuadTest, TheTreeAndTheCombosListTheActivitysItemsInOrder) {
  Open();
  ASSERT_NE(Tree(), nullptr);
  EXPECT_TRUE(Nodes().empty()) << "no activity";
  TActivity* a = OpenExampleActivity();
  window_->ShowActivityLayout();
  window_->RefreshActivityTree();
  std::vector<std::string> expected;
  const std::string table = a->Tables->Table(0)->Name();
  expected = {LstrByName("twGraph"), "  " + table, LstrByName("twTable"), "  " + table};
  const auto add = [&](TFAT* fat, const char* heading) {
    if (!fat || fat->Count == 0) return;
    expected.push_back(LstrByName(heading));
    for (int32_t i = 0; i < fat->Count; ++i) expected.push_back("  " + fat->ItemAt(i)->Name());
  };
  add(a->ExplanationTexts.get(), "twTexts");
  add(a->WebPages.get(), "twWebPages");
  add(a->Notes.get(), "twNotes");
  add(a->Bitmaps.get(), "twPictures");
  EXPECT_EQ(Nodes(), expected);
  EXPECT_EQ(Lines(window_->DiagramCombo), (std::vector<std::string>{table}));
  EXPECT_EQ(Lines(window_->TableCombo), (std::vector<std::string>{table}));
  EXPECT_TRUE(Lines(window_->SensorsCombo).empty()) << "no box window";
  EXPECT_EQ(window_->DiagramCombo->ItemIndex(), 0) << "the first line is shown";
  EXPECT_EQ(window_->Slot(slotDiagram)->Item, a->Tables->Table(0));
  EXPECT_EQ(window_->PictureCombo->Items().Count(), a->Bitmaps->Count);

  // A rebuild keeps what the standing panes show.
  TPaneServices* diagram = window_->Slot(slotDiagram);
  window_->RefreshActivityTree();
  EXPECT_EQ(window_->Slot(slotDiagram), diagram) << "not rebuilt";
  EXPECT_EQ(window_->DiagramCombo->ItemIndex(), 0);
  harness::Settle();
}

TEST_F(ActivityQuadTest, ADoubleTapOpensTheItemInItsBar) {
  Open();
  TActivity* a = OpenExampleActivity();
  window_->ShowActivityLayout();
  window_->RefreshActivityTree();
  TTreeView* tree = Tree()->Tree;
  TTreeNode* tableNode = nullptr;
  for (TTreeNode* node : tree->Items().All())
    if (auto* data = dynamic_cast<twData*>(node->Data); data && data->Kind == pkTABLE) tableNode = node;
  ASSERT_NE(tableNode, nullptr);
  const TRect r = tree->NodeRect(tableNode);
  Tree()->OpenItemAt(TPoint{r.Left + 4, r.Top + 2});
  EXPECT_EQ(window_->CurrentPaneIndex(), slotTable);
  EXPECT_EQ(window_->Slot(slotTable)->Item, a->Tables->Table(0));
  const TRect heading = tree->NodeRect(tableNode->Parent());
  Tree()->OpenItemAt(TPoint{heading.Left + 4, heading.Top + 2});
  Tree()->OpenItemAt(TPoint{4, tree->Height() - 2});
  EXPECT_EQ(window_->CurrentPaneIndex(), slotTable) << "a heading and empty space open nothing";
  harness::Settle();
}

TEST_F(ActivityQuadTest, FindItemIndexMatchesRecordsOrNamesOfLinesWithoutElement) {
  Open();
  TActivity* a = OpenExampleActivity();
  TComboBox* combo = window_->TableCombo;
  TTable* table = a->Tables->Table(0);
  twData withTable(table, pkTABLE), without(nullptr, pkTABLE);
  combo->Items().AddObject("Other", nullptr);
  combo->Items().AddObject("Named", &without);
  combo->Items().AddObject("Named", &withTable);
  EXPECT_EQ(TActivityQuad::FindItemIndex(combo->Items(), "Named", nullptr), 1);
  EXPECT_EQ(TActivityQuad::FindItemIndex(combo->Items(), "Other", nullptr), 0) << "a line without record";
  EXPECT_EQ(TActivityQuad::FindItemIndex(combo->Items(), "", table), 2);
  EXPECT_EQ(TActivityQuad::FindItemIndex(combo->Items(), "none", nullptr), -1);
  combo->Items().Clear();
}

TEST_F(ActivityQuadTest, ADeletionRebuildsTheTreeOnceTheElementWent) {
  Open();
  TActivity* a = OpenExampleActivity();
  window_->ShowActivityLayout();
  window_->RefreshActivityTree();
  const int32_t texts = a->ExplanationTexts->Count;
  ASSERT_GT(texts, 1);
  harness::Shell().Answers = {6};
  ASSERT_TRUE(DeleteActivityItem(a->ExplanationTexts->ItemAt(0), a->ExplanationTexts.get()));
  harness::Settle();
  int listed = 0;
  for (TTreeNode* node : Tree()->Tree->Items().All())
    if (auto* data = dynamic_cast<twData*>(node->Data); data && data->Kind == pkEXPLANATION) ++listed;
  EXPECT_EQ(listed, texts - 1) << "rebuilt once the text went";
}

TEST_F(ActivityQuadTest, TheMenuOffersWhatFitsAndTheNewCommandsSetTheRequest) {
  Open();
  std::vector<std::string> seen;
  const auto open = [&](const std::string& choice) {
    seen.clear();
    TKestoGeneralPanel::ScriptNextPopup([&](TPopupMenu& menu) {
      std::function<void(TMenuItem*)> walk = [&](TMenuItem* items) {
        for (int i = 0; i < items->Count(); ++i) {
          TMenuItem* item = items->Items(i);
          if (item->Visible() && !item->IsLine()) seen.push_back(item->Name() + (item->Enabled() ? "" : " (off)"));
          walk(item);
        }
      };
      walk(menu.Items());
      return choice;
    });
    Tree()->PopupAtControl(Tree());
  };
  open("NewSoundAct");
  EXPECT_EQ(seen, (std::vector<std::string>{"New1", "NewAct", "NewSoundAct", "NewEventDriven", "OpenAct", "OpenQXA1",
                                            "Quit"}));
  EXPECT_EQ(NewActivityRequest().BoxName, "sound");
  EXPECT_EQ(NewActivityRequest().Rate, 11025);
  open("NewAct");
  EXPECT_EQ(NewActivityRequest().Rate, -1) << "the sound's rate no longer applies";
  EXPECT_EQ(NewActivityRequest().Duration, -1);
  OpenExampleActivity();
  TActivity::Current()->FileName.clear();
  open("");
  EXPECT_EQ(seen, (std::vector<std::string>{"New1", "NewAct", "NewSoundAct", "NewEventDriven", "OpenAct", "OpenQXA1",
                                            "Close1", "ActivityOptions1", "SaveAct (off)", "SaveAs1",
                                            "DeleteAct (off)", "Quit"}));
}

}  // namespace

namespace {

TEST_F(ActivityQuadTest, ATableOfTimeAndOneSourceIsThatSourcesDefaultDiagram) {
  Open();
  OpenExampleActivity();
  const TChanDescription sensor(ChanKind::Sensor, 2, "", nullptr), other(ChanKind::Sensor, 3, "", nullptr);
  TTable table("Plain", TTable::BuildDefaultColumns(&sensor), true, false, true, false, 0, nullptr);
  ASSERT_FALSE(table.IsConnected());
  EXPECT_TRUE(IsDefaultDiagram(table, sensor, false));
  EXPECT_FALSE(IsDefaultDiagram(table, other, false)) << "another source";
  EXPECT_FALSE(IsDefaultDiagram(table, sensor, true)) << "a manual activity's x is the row number";
  table.Column(0)->Hidden = true;
  EXPECT_FALSE(IsDefaultDiagram(table, sensor, false)) << "x hidden";
  table.Column(0)->Hidden = false;
  table.Column(1)->AxisRole = AxisY2;
  EXPECT_FALSE(IsDefaultDiagram(table, sensor, false)) << "y on the second axis";
  TTable connected("Connected", TTable::BuildDefaultColumns(&sensor), true, false, true, false, 2, Clone(&sensor));
  EXPECT_FALSE(IsDefaultDiagram(connected, sensor, false)) << "a table that follows the source itself";
}

}  // namespace

namespace {

TEST_F(ActivityQuadTest, TheLanguageSwitchWritesTheChoiceForTheNextStartAndKeepsTheRest) {
  const std::string local = ProgramSettings().LocalSettingsFile;
  const std::string text =
      "; Local settings of the device.\r\n\r\n[Languages]\r\nNumber=2\r\nLanguage1=EN\r\nLongLanguage1=English\r\n"
      "Language2=DE\r\nLongLanguage2=Deutsch\r\n; at start\r\nDefault=1\r\n\r\n[Preferences]\r\nStartLocation=0\r\n";
  platform::WriteFileSafely(local, text);
  LoadLanguageList(local, "EN", "English");
  Open();
  // Sorted by long name: Deutsch, then English, the current one.
  std::vector<std::string> languages;
  const auto choose = [&](const std::string& choice) {
    languages.clear();
    harness::Shell().Boxes.clear();
    TKestoGeneralPanel::ScriptNextPopup([&](TPopupMenu& menu) {
      TMenuItem* submenu = FindMenuItem(menu.Items(), "SwitchLanguage1");
      for (int i = 0; submenu && i < submenu->Count(); ++i)
        languages.push_back(submenu->Items(i)->Caption() + (submenu->Items(i)->Checked() ? " (current)" : ""));
      return choice;
    });
    Tree()->PopupAtControl(Tree());
  };
  choose("Language2");
  EXPECT_EQ(languages, (std::vector<std::string>{"Deutsch", "English (current)"}));
  EXPECT_EQ(Content("AppFlash/KestoCE/KestoLocal.ini"), text) << "the current language writes nothing";
  EXPECT_TRUE(harness::Shell().Boxes.empty()) << "and shows nothing";

  choose("Language1");
  std::string expected = text;
  expected.replace(expected.find("Default=1"), 9, "Default=2");
  EXPECT_EQ(Content("AppFlash/KestoCE/KestoLocal.ini"), expected) << "comments, the top one too, and keys stay";
  ASSERT_EQ(harness::Shell().Boxes.size(), 1u);
  EXPECT_EQ(harness::Shell().Boxes[0].Text, Lstr(586));
  EXPECT_EQ(harness::Shell().Boxes[0].Caption, Lstr(587));
  EXPECT_EQ(harness::Shell().Boxes[0].Flags, MessageBoxFlags::Information);
  EXPECT_EQ(DefaultLanguageIndex(), 1) << "the running program keeps its language";

  platform::WriteFileSafely(local, text);
  std::filesystem::permissions(Host("AppFlash/KestoCE/KestoLocal.ini"), std::filesystem::perms::owner_read |
                                                                            std::filesystem::perms::group_read);
  choose("Language1");
  EXPECT_EQ(Content("AppFlash/KestoCE/KestoLocal.ini"), text) << "a read-only file stays whole";
  ASSERT_EQ(harness::Shell().Boxes.size(), 1u);
  EXPECT_EQ(harness::Shell().Boxes[0].Text, Lstr(588));
  EXPECT_EQ(harness::Shell().Boxes[0].Caption, Lstr(289));
  EXPECT_EQ(harness::Shell().Boxes[0].Flags, MessageBoxFlags::Exclamation);
}

TEST_F(ActivityQuadTest, DeletingTheActivityFileAsksThenClosesTheActivityAndDeletesIt) {
  const std::string folder = "\\DataFlash\\QXA Kesto Projects\\EN\\First steps";
  const std::string copy = folder + "\\Spare.qxa";
  ASSERT_TRUE(platform::CopyFile(folder + "\\Cart on a slope.qxa", copy, false));
  Open();
  window_->OpenActivity(copy, false);
  harness::Settle();
  ASSERT_NE(TActivity::Current(), nullptr);
  const auto choose = [&](int32_t answer) {
    harness::Shell().Boxes.clear();
    harness::Shell().Answers = {answer};
    TKestoGeneralPanel::ScriptNextPopup([](TPopupMenu&) { return std::string("DeleteAct"); });
    Tree()->PopupAtControl(Tree());
    harness::Settle();
  };
  choose(7);
  ASSERT_EQ(harness::Shell().Boxes.size(), 1u);
  EXPECT_EQ(harness::Shell().Boxes[0].Text, LstrByNameFmt("DeleteFileQ", "Spare.qxa")) << "the name without folder";
  EXPECT_EQ(harness::Shell().Boxes[0].Caption, LstrByName("DeleteFileH"));
  EXPECT_TRUE(platform::FileExists(copy)) << "No keeps it";
  EXPECT_NE(TActivity::Current(), nullptr);
  choose(6);
  EXPECT_FALSE(platform::FileExists(copy));
  EXPECT_EQ(TActivity::Current(), nullptr) << "closed first";
  EXPECT_TRUE(platform::FileExists(folder + "\\Cart on a slope.qxa"));
}

}  // namespace
