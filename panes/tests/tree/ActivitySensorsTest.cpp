// The activity tree over fixture box windows: the sensor nodes and the sensors combo for no box
// window, a group per position, one group and two groups, the colour of sensors that detection
// has not confirmed, and the separator before the default diagrams.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/tables/TabDiagColl.h"
#include "document/activity/ScreenDivision.h"
#include "foundation/text/LanguageFile.h"
#include "interface/boxwindow/BoxWindow.h"
#include "interface/boxwindow/GlobalSensors.h"
#include "interface/sensors/SenLaF.h"
#include "panes/startup/AddPaneCreators.h"
#include "panes/tests/PanesFixture.h"
#include "panes/tree/ActivityQuad.h"
#include "shell/panes/model/ActivityItems.h"
#include "shell/tests/mainwindow/MainWindowFixture.h"
#include "testing/ScreenHarness.h"

namespace {

namespace fs = std::filesystem;

// Four inputs; Groups gives each position's group index (0: a group of its own).
std::string GroupBox(const std::vector<int>& Groups) {
  std::string text = "[Description]\nName=Groups\nPositions=4\nAnalogInputs=4\n[Capability]\nCanMeasure=1\n";
  // Positions count from 1 and the vector from 0, hence p - 1; Groups must hold four entries. With
  // {1, 1, 2, 2}, position 3 gets x=60, analog=3 and PosGroupIndex=2.
  for (int p = 1; p <= 4; ++p)
    text += "[Position" + std::to_string(p) + "]\nName=In " + std::to_string(p) + "\nType=INPUT\nx=" +
            std::to_string(20 * p) + "\ny=10\nanalog=" + std::to_string(p) +
            "\nPosGroupIndex=" + std::to_string(Groups[static_cast<size_t>(p - 1)]) + "\n";
  return text;
}

class ActivitySensorsTest : public MainWindowTest {
protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // The sensor descriptions have no extension, which the image's copy leaves out.
    const fs::path image(KESTO_DEVICE_DIR);
    // The target folder must exist already, as copy_file makes no folders. Without
    // overwrite_existing, a file that the fixture has already put there would make the copy throw.
    for (const auto& entry : fs::directory_iterator(image / "AppFlash/KestoCE/sensors"))
      fs::copy_file(entry.path(), root_ / "AppFlash/KestoCE/sensors" / entry.path().filename(),
                    fs::copy_options::overwrite_existing);
    // A failure here ends SetUp and skips the test body, but TearDown still runs.
    ASSERT_TRUE(LoadSensorLibraryTexts("\\AppFlash\\KestoCE\\LIB-EN.laf"));
    CreateGlobalSensors();
    // The creators are installed before Open, so that the main window has them from the moment it
    // opens.
    TMainWindowCreators creators;
    AddPaneCreators(creators);
    InstallMainWindowCreators(std::move(creators));
    Open();
    Make("DataFlash/Projects/two.ini",
         "[BoxWindow]\nSensors=2\nSensor1=*C10A\nSensor2=*C10A\n[Connect1]\nSensor=1\n[Connect2]\nSensor=2\n");
  }
  // Takes down in the reverse order of SetUp: the window goes before the global sensors, and those
  // go before their texts.
  void TearDown() override {
    FreeWindow();
    FreeGlobalSensors();
    ReleaseSensorLibraryTexts();
    MainWindowTest::TearDown();
  }
  // The example activity with a box window of that box text, its sensors at positions 1 and 2.
  TBoxWindow* OpenWith(const std::string& BoxText) {
    // A test can call this several times, so the panes first drop what they hold of the previous
    // activity.
    Reopen();
    TActivity* activity = OpenExampleActivity();
    Make("AppFlash/KestoCE/Boxes/Groups.box", BoxText);
    auto box = CreateBoxWindow(nullptr, "\\AppFlash\\KestoCE\\Boxes\\Groups.box", "\\DataFlash\\Projects\\two.ini", "",
                               false, false, false);
    // Taken before the move, which leaves box empty. Callers may use the pointer but do not own
    // it.
    TBoxWindow* shown = box.get();
    activity->AttachBoxWindow(std::move(box));
    window_->ShowActivityLayout();
    window_->RefreshActivityTree();
    harness::Settle();
    return shown;
  }
  // The standing panes let go of the open activity's elements before it is replaced.
  void Reopen() {
    window_->ResetStandingPanes();
    harness::Settle();
  }
  // Null when the slot holds another kind of pane.
  TActivityQuad* Tree() const { return dynamic_cast<TActivityQuad*>(window_->Slot(slotActivity)); }
  static std::vector<std::string> Lines(TComboBox* combo) {
    std::vector<std::string> lines;
    for (int i = 0; i < combo->Items().Count(); ++i) lines.push_back(combo->Items()[i]);
    return lines;
  }
  // The sensor heading's children.
  std::vector<std::string> SensorNodes() const {
    std::vector<std::string> texts;
    // Looks through the whole tree and picks the nodes whose parent carries the heading's text, in
    // tree order. Top nodes have no parent, so that is tested first. The result is also empty when
    // the heading itself is missing.
    for (TTreeNode* node : Tree()->Tree->Items().All())
      if (node->Parent() && node->Parent()->Text() == LstrByName("twSensors")) texts.push_back(node->Text());
    return texts;
  }
};

// The combo follows the groups and the tree follows the connections. Groups {1, 1, 2, 2} give the
// line for all sensors, then position 1 for the first group and position 3 for the second. A
// single group gives only position 1, without the line for all.
TEST_F(ActivitySensorsTest, SensorNodesAndTheSensorsComboFollowTheGroups) {
  struct Case {
    const char* what;
    std::vector<int> groups;
    std::vector<int> comboPositions;  // 0: the line for all sensors
  };
  for (const Case& c : {Case{"a group per position", {0, 0, 0, 0}, {0, 1, 2, 3, 4}},
                        Case{"one group", {1, 1, 1, 1}, {1}}, Case{"two groups", {1, 1, 2, 2}, {0, 1, 3}}}) {
    TBoxWindow* box = OpenWith(GroupBox(c.groups));
    ASSERT_NE(box, nullptr) << c.what;
    // Without a connected position, the comparison of nodes below could pass on two empty lists.
    ASSERT_TRUE(box->IsConnected(1, true)) << c.what;
    std::vector<std::string> expected;
    // The expected names come from the box window and the language texts, so the test does not
    // depend on their wording.
    for (int p : c.comboPositions) expected.push_back(p == 0 ? LstrByName("AllSensors") : box->ChannelShortName(p, false));
    EXPECT_EQ(Lines(window_->SensorsCombo), expected) << c.what;
    std::vector<std::string> connected;
    // Built without looking at the groups: two connected positions of one group still need a node
    // each.
    for (int p = 1; p <= 4; ++p)
      if (box->IsConnected(p, true)) connected.push_back(box->ChannelShortName(p, false));
    EXPECT_EQ(SensorNodes(), connected) << c.what << ": a node per connected position";
  }
  Reopen();
  OpenExampleActivity();
  window_->RefreshActivityTree();
  EXPECT_TRUE(Lines(window_->SensorsCombo).empty()) << "no box window";
  EXPECT_TRUE(SensorNodes().empty());
  // An empty SensorNodes does not show whether the heading is there, so the heading is looked for
  // separately.
  for (TTreeNode* node : Tree()->Tree->Items().All()) EXPECT_NE(node->Text(), LstrByName("twSensors"));
}

TEST_F(ActivitySensorsTest, TheSeparatorComesBeforeDefaultDiagramsOnlyAfterADiagram) {
  TBoxWindow* box = OpenWith(GroupBox({0, 0, 0, 0}));
  ASSERT_NE(box, nullptr);
  TActivity* activity = TActivity::Current();
  // The list of four lines expected below holds only for an activity with exactly one diagram.
  ASSERT_EQ(activity->Tables->Count, 1);
  const std::string diagram = activity->Tables->Table(0)->Name();
  // The default diagrams are taken from the combo's own end, so it must have at least two lines.
  // The next check therefore proves the order and the number of lines, not what the defaults are
  // called.
  const std::vector<std::string> defaults = {Lines(window_->DiagramCombo).end()[-2], Lines(window_->DiagramCombo).back()};
  EXPECT_EQ(Lines(window_->DiagramCombo), (std::vector<std::string>{diagram, "------", defaults[0], defaults[1]}));
  EXPECT_EQ(Lines(window_->TableCombo), Lines(window_->DiagramCombo));
  for (TTreeNode* node : Tree()->Tree->Items().All()) EXPECT_NE(node->Text(), "------") << "no node for the separator";

  Reopen();
  // Reopen comes first, so that no standing pane still refers to the tables freed here. It resets
  // only the panes, which is why the activity pointer can still be used.
  activity->Tables->FreeAll();
  window_->RefreshActivityTree();
  EXPECT_EQ(Lines(window_->DiagramCombo), defaults) << "no diagram: no separator";
  // The graph heading must list the same two defaults as the combo, in the same order.
  std::vector<std::string> graphs;
  for (TTreeNode* node : Tree()->Tree->Items().All())
    if (node->Parent() && node->Parent()->Text() == LstrByName("twGraph")) graphs.push_back(node->Text());
  EXPECT_EQ(graphs, defaults);
}

TEST_F(ActivitySensorsTest, SensorsThatDetectionHasNotConfirmedAreRedInTheTree) {
  OpenWith(GroupBox({1, 1, 2, 2}));
  window_->SelectPaneBar(slotActivity);
  harness::Settle();
  for (TTreeNode* node : Tree()->Tree->Items().All()) {
    TFont font;
    // Calls the tree's draw handler directly with a fresh font, so the colour can be read without
    // painting.
    Tree()->Tree->OnCustomDrawItem(Tree()->Tree, node, font);
    const bool sensor = node->Parent() && node->Parent()->Text() == LstrByName("twSensors");
    // TColor keeps red in its lowest byte, so 0x0000FF is pure red. The nodes under the sensor
    // heading must have it, and the other nodes, the heading included, must not.
    EXPECT_EQ(font.Color(), sensor ? static_cast<TColor>(0x0000FF) : static_cast<TColor>(0x80000008)) << node->Text();
  }
  EXPECT_TRUE(harness::MatchesGolden(Tree()->Widget()->grab().toImage(), KESTO_TEST_DATA "/golden", "tree-sensors"));
}

}  // namespace
