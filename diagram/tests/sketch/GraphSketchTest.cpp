// The sketch in the diagram pane: sketch mode by menu, stylus and keys, its drawing with the
// rubber line and the read-out, its menu, and turning it into a new table or into an existing
// table of two typed-in columns.
#include <gtest/gtest.h>

#include <QMenu>
#include <QTest>
#include <string>
#include <vector>

#include "data/measurement/MeasureColl.h"
#include "diagram/tests/graph/GraphFixture.h"
#include "foundation/text/LanguageFile.h"
#include "platform/lcl/StdCtrls.h"
#include "platform/win/Messages.h"
#include "platform/win/qt/Cursors.h"
#include "shell/panes/model/ScanMark.h"
#include "shell/tests/ShellFixture.h"
#include "testing/RecordingShell.h"

namespace {

class GraphSketchTest : public GraphTest {
protected:
  // Pixels of the pane for x 0..20 by y 0..200 in 320 x 190.
  static QPoint At(double X, double Y) { return QPoint(32 + static_cast<int>(X * 12.8), 171 - static_cast<int>(Y * 0.76)); }
  static constexpr QPoint Origin{0, 25};

  // The captions of Convert Sketch to Table's sub-items as the menu opens; the sub-item Click
  // (when not -1) is chosen.
  std::vector<std::string> ExportCaptions(TGraph* g, int Click = -1) {
    std::vector<std::string> captions;
    TKestoGeneralPanel::ScriptNextPopup([&](TPopupMenu& m) {
      TMenuItem* item = FindMenuItem(m.Items(), "ExportPrediction1");
      if (item && item->Visible())
        for (int i = 0; i < item->Count(); ++i) captions.push_back(item->Items(i)->Caption());
      if (item && Click >= 0 && Click < item->Count()) item->Items(Click)->Click();
      return std::string();
    });
    g->PopupAtControl(g);
    return captions;
  }
  size_t Posted(platform::UINT Msg) {
    size_t n = 0;
    for (const harness::TSeenMessage& m : Window().Messages) n += m.Msg == Msg;
    return n;
  }
  // A sketch of Points points from x 0.5 in steps of 0.5.
  static void Draw(TGraph* g, int32_t Points) {
    g->PredictClick(nullptr);
    for (int32_t i = 0; i < Points; ++i) g->AddSketchPoint(0.5 + 0.5 * i, 5.0 * i);
    g->StopSketching();
  }
  // A table of two typed-in columns.
  TTable& TwoLists(const std::string& Name, int32_t Rows) {
    auto cols = std::make_unique<TColumnCollection>(10, 10, Rows);
    std::vector<double> xs, vs;
    for (int32_t r = 1; r <= Rows; ++r) {
      xs.push_back(r);
      vs.push_back(10.0 * r);
    }
    AddValueList(*cols, Name + "x", xs, AxisX);
    AddValueList(*cols, Name + "v", vs);
    TTable& t = NewTable(Name, std::move(cols));
    t.Setup();
    t.Columns->UpdateScales();
    return t;
  }
};

TEST_F(GraphSketchTest, SketchingByStylusAndKeysWithItsPicturesAndMenu) {
  TTable& t = RunTable(12);
  TGraph* g = Pane(&t);
  g->Repaint();
  auto shown = OpenMenu(g);
  EXPECT_TRUE(shown.count("Predict1"));
  EXPECT_FALSE(shown.count("Eraseprediction1"));
  EXPECT_FALSE(shown.count("ExportPrediction1"));
  OpenMenu(g, "Predict1");
  ASSERT_TRUE(g->Sketching);
  EXPECT_TRUE(g->ReadOut->Visible());
  EXPECT_EQ(platform::GetCursor(), g->PredictCursor);
  EXPECT_EQ(OpenMenu(g), (std::set<std::string>{"Stoppredicting1"}));
  // A tap, then a stroke: a point at each press and move.
  harness::Tap(Origin + At(2, 40));
  harness::Stroke({Origin + At(5, 100), Origin + At(10, 60)});
  ASSERT_EQ(g->Sketch.Points.PointCount(), 3);
  EXPECT_NEAR(g->Sketch.Points.GetPoint(0).X, 2, 0.1);
  EXPECT_NEAR(g->Sketch.Points.GetPoint(2).X, 10, 0.1);
  EXPECT_NEAR(g->Sketch.Points.GetPoint(2).Y, 60, 2);
  // Hovering: the rubber line ends at the stylus, the read-out shows that point. Two moves: a
  // move to where the pointer already is (an earlier test may have left it there) is dropped.
  QTest::mouseMove(g->Widget(), At(14, 150), 0);
  QTest::mouseMove(g->Widget(), At(15, 150), 0);
  ASSERT_TRUE(g->Sketch.Pending);
  EXPECT_NEAR(g->Sketch.PendingPoint.X, 15, 0.1);
  ASSERT_GE(g->ReadOut->Lines.size(), 2u);
  EXPECT_DOUBLE_EQ(g->ReadOut->Lines[0].Value, g->Sketch.PendingPoint.X);
  EXPECT_DOUBLE_EQ(g->ReadOut->Lines[1].Value, g->Sketch.PendingPoint.Y);
  g->Repaint();
  harness::Settle();
  g->ReadOut->Repaint();
  harness::Settle();
  EXPECT_TRUE(harness::MatchesGolden(g->Widget()->grab().toImage(), KESTO_TEST_DATA "/golden", "diagram-sketch-rubber-line"));
  EXPECT_EQ(OpenMenu(g), (std::set<std::string>{"Stoppredicting1", "Eraseprediction1"}));
  EXPECT_TRUE(harness::MatchesGolden(MenuPicture(g), KESTO_TEST_DATA "/golden", "diagram-sketching-menu"));
  // Enter ends sketching; Left and Right then do nothing.
  uint16_t key = 13;
  g->KeyDown(key, 0);
  EXPECT_FALSE(g->Sketching);
  EXPECT_FALSE(g->ReadOut->Visible());
  for (uint16_t arrow : {uint16_t{37}, uint16_t{39}}) g->KeyDown(arrow, 0);
  EXPECT_FALSE(DiagramScanMark());
  EXPECT_EQ(g->Sketch.Points.PointCount(), 3);
  // The view state ends with the sketch's points.
  TStringList lines;
  lines.SetText(g->ViewState());
  ASSERT_GE(lines.Count(), 8);
  EXPECT_EQ(lines[lines.Count() - 8], "x");
  EXPECT_EQ(lines[lines.Count() - 7], "3");
  shown = OpenMenu(g);
  EXPECT_TRUE(shown.count("Eraseprediction1"));
  EXPECT_TRUE(shown.count("ExportPrediction1"));
  // Sketching again starts a new sketch; Erase Sketch empties it.
  OpenMenu(g, "Predict1");
  EXPECT_EQ(g->Sketch.Points.PointCount(), 0);
  g->AddSketchPoint(1, 1);
  OpenMenu(g, "Eraseprediction1");
  EXPECT_EQ(g->Sketch.Points.PointCount(), 0);
  OpenMenu(g, "Stoppredicting1");
  EXPECT_FALSE(g->Sketching);
  EXPECT_EQ(platform::GetCursor(), g->ZoomCursor);
}

TEST_F(GraphSketchTest, ANewTableHasRowsOfItsOwnAndTheRunKeepsItsValues) {
  TTable& t = RunTable(12);
  TGraph* g = Pane(&t);
  Draw(g, 20);
  std::vector<double> before;
  for (int32_t r = 1; r <= 12; ++r) before.push_back(ValueOf(*t.Columns, 2, r));
  // No table of two typed-in columns: the item converts at once.
  EXPECT_TRUE(ExportCaptions(g).empty());
  OpenMenu(g, "ExportPrediction1");
  TTable* made = Acts.Tables.FindTable(Lstr(800) + " 1");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Columns->FixedRows, 20);
  EXPECT_EQ(made->Columns->RowCount(), 20);
  EXPECT_EQ(made->Column(0)->Name, "t");
  EXPECT_EQ(made->Column(1)->Name, "F");
  EXPECT_DOUBLE_EQ(ValueOf(*made->Columns, 1, 20), 10);
  EXPECT_DOUBLE_EQ(ValueOf(*made->Columns, 2, 20), 95);
  EXPECT_EQ(made->Grid, t.Grid);
  EXPECT_TRUE(made->LineNumbers);
  // Every channel of the run has the count and values it had.
  EXPECT_EQ(Run().RowCount(), 12);
  EXPECT_EQ(t.Columns->RowCount(), 12);
  for (int32_t r = 1; r <= 12; ++r) EXPECT_DOUBLE_EQ(ValueOf(*t.Columns, 2, r), before[r - 1]) << r;
  harness::Settle();
  EXPECT_EQ(Posted(platform::WM_DEFERRED_COMMAND), 1u);
  // Now the menu offers to overwrite it, then a new table: the second is number 2.
  const auto captions = ExportCaptions(g, 2);
  EXPECT_EQ(captions, (std::vector<std::string>{made->Name(), "-", g->NewTableLabel->Caption()}));
  EXPECT_NE(Acts.Tables.FindTable(Lstr(800) + " 2"), nullptr);
  harness::Settle();
  EXPECT_EQ(Posted(platform::WM_DEFERRED_COMMAND), 2u);
}

TEST_F(GraphSketchTest, OverwritingTheDiagramsOwnTableAsksAndNoLeavesIt) {
  TwoLists("A", 2);
  TwoLists("B", 2);
  TTable& own = TwoLists("Own", 3);
  TGraph* g = Pane(&own);
  g->Repaint();
  Draw(g, 20);
  const std::vector<std::string> listed{"A", "B", "Own", "-", g->NewTableLabel->Caption()};
  Answers.push_back(7);  // No
  EXPECT_EQ(ExportCaptions(g, 2), listed);
  ASSERT_EQ(Shown.size(), 1u);
  EXPECT_EQ(Shown[0].Text, FormatText(g->OverwriteLabel->Caption(), "Own"));
  EXPECT_EQ(Shown[0].Caption, Lstr(291));
  EXPECT_EQ(own.Columns->RowCount(), 3);
  EXPECT_DOUBLE_EQ(ValueOf(*own.Columns, 2, 3), 30);
  Window().Messages.clear();
  Answers.push_back(6);  // Yes
  ExportCaptions(g, 2);
  ASSERT_EQ(own.Columns->Count, 2);
  EXPECT_EQ(own.Columns->RowCount(), 20);
  EXPECT_EQ(own.Column(0)->Name, "Ownx");  // the templates were read before the set was emptied
  EXPECT_EQ(own.Column(1)->Name, "Ownv");
  EXPECT_DOUBLE_EQ(ValueOf(*own.Columns, 2, 20), 95);
  std::vector<platform::UINT> sent;
  for (const harness::TSeenMessage& m : Window().Messages)
    if (m.Msg == platform::WM_TABLE_COLUMNS_CHANGED || m.Msg == platform::WM_ITEM_CHANGED) sent.push_back(m.Msg);
  EXPECT_EQ(sent, (std::vector<platform::UINT>{platform::WM_TABLE_COLUMNS_CHANGED, platform::WM_ITEM_CHANGED}));
  // The pane draws the new columns before and after the notices reach it.
  g->Repaint();
  g->UpdateQuad();
  TTableNotice notice(TableIdentity(&own));
  const auto lp = reinterpret_cast<platform::LPARAM>(static_cast<TObject*>(&notice));
  platform::SendMessage(g->Handle(), platform::WM_TABLE_COLUMNS_CHANGED, 0, lp);
  platform::SendMessage(g->Handle(), platform::WM_ITEM_CHANGED, 0, lp);
  g->Repaint();
  g->UpdateQuad();
  EXPECT_EQ(g->Picture.PointsDrawn, 20);
}

TEST_F(GraphSketchTest, TemplatesAreTheXColumnAndTheLeftAxisColumnWhereverTheyStand) {
  KnowSensor(1, "Force", "N");
  KnowSensor(2, "Way", "m");
  AddSensorChannel(1);
  AddSensorChannel(2);
  for (int32_t r = 1; r <= 5; ++r) AddPoint(r, {10.0 * r, 2.0 * r});
  auto cols = std::make_unique<TColumnCollection>(10, 10, -1);
  AddMeasured(*cols, "F", 1, AxisY2);
  AddMeasured(*cols, "t", 0, AxisX);
  AddMeasured(*cols, "s", 2);
  cols->Column(2)->UnitText = "m";
  cols->Column(2)->Decimals = 3;
  TTable& t = NewTable("M", std::move(cols));
  t.Setup();
  t.Columns->UpdateRowCount(Run().RowCount());
  t.Columns->UpdateScales();
  TGraph* g = Pane(&t);
  Draw(g, 4);
  g->ExportPredictionClick(nullptr);
  TTable* made = Acts.Tables.FindTable(Lstr(800) + " 1");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Column(0)->Name, "t");
  EXPECT_EQ(made->Column(1)->Name, "s");
  EXPECT_EQ(made->Column(1)->UnitText, "m");
  EXPECT_EQ(made->Column(1)->Decimals, 3);
  EXPECT_EQ(made->Columns->RowCount(), 4);
}

}  // namespace

namespace {

TEST_F(GraphSketchTest, AResetOrALostYColumnEndsSketchingAndScanning) {
  TTable& t = RunTable(12);
  TGraph* g = Pane(&t);
  g->PredictClick(nullptr);
  g->AddSketchPoint(1, 1);
  g->DataChanged();  // the measurement was reset
  EXPECT_FALSE(g->Sketching);
  EXPECT_EQ(g->Sketch.Points.PointCount(), 1);  // the sketch stays until sketching starts again
  g->PredictClick(nullptr);
  ASSERT_TRUE(g->Sketching);
  t.Column(1)->Hidden = true;  // no y column left
  TTableNotice notice(TableIdentity(&t));
  platform::SendMessage(g->Handle(), platform::WM_ITEM_CHANGED, 0,
                        reinterpret_cast<platform::LPARAM>(static_cast<TObject*>(&notice)));
  EXPECT_FALSE(g->Sketching);
  t.Column(1)->Hidden = false;
  platform::SendMessage(g->Handle(), platform::WM_ITEM_CHANGED, 0,
                        reinterpret_cast<platform::LPARAM>(static_cast<TObject*>(&notice)));
  g->StartScanning();
  ASSERT_TRUE(DiagramScanMark());
  g->DataChanged();
  EXPECT_FALSE(DiagramScanMark());
  g->StartScanning();
  t.Column(1)->Hidden = true;
  platform::SendMessage(g->Handle(), platform::WM_ITEM_CHANGED, 0,
                        reinterpret_cast<platform::LPARAM>(static_cast<TObject*>(&notice)));
  EXPECT_FALSE(DiagramScanMark());
}

}  // namespace
