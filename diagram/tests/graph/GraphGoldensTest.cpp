// Pictures of the diagram pane: the scan cross with the value read-out, the fullest pop-up menu.
#include "diagram/tests/graph/GraphFixture.h"
#include "document/activity/Activity.h"
#include "document/tools/ExampleActivity.h"

namespace {

class PaneGoldenTest : public GraphTest {};

TEST_F(PaneGoldenTest, GoldenScanCrossWithTheReadOut) {
  TTable& t = RunTable(12);
  TGraph* g = Pane(&t);
  g->Repaint();
  SetMainWindowHandle(g->Handle());  // the pane hears its own positions, as the main window relays them
  g->StartScanning();
  for (int i = 0; i < 4; ++i) {
    uint16_t right = 39;
    g->KeyDown(right, 0);
  }
  SetMainWindowHandle(Window().Handle());
  ASSERT_TRUE(g->ScanCrossShown);
  EXPECT_EQ(g->ScanAt.Row, 5);
  harness::Settle();
  g->ReadOut->Repaint();
  harness::Settle();
  g->Repaint();
  EXPECT_TRUE(harness::MatchesGolden(g->Widget()->grab().toImage(), KESTO_TEST_DATA "/golden", "diagram-scan-cross"));
}

// Not sketching, zoomed, an earlier run, a sketch, data: the items the rules show at once.
TEST_F(PaneGoldenTest, GoldenFullestMenuFitsTheScreen) {
  // Every analysis window can be opened.
  TMainWindowCreators creators;
  const auto none = [](auto&&...) -> std::unique_ptr<TModalDialog> { return nullptr; };
  for (auto* c : {&creators.SelectData, &creators.Smooth, &creators.Derivative, &creators.Integral, &creators.Slope,
                  &creators.Area, &creators.FunctionFit, &creators.Signal, &creators.Histogram})
    *c = none;
  creators.Statistics = none;
  InstallMainWindowCreators(creators);
  TTable& t = RunTable(12);
  EarlierRun(t, 12, false);
  TGraph* g = Pane(&t);
  g->Repaint();
  g->PredictClick(nullptr);
  for (int i = 0; i < 3; ++i) g->AddSketchPoint(2 + 4 * i, 40.0 * i);
  g->StopSketching();
  g->ZoomTo(1, 15, 0, 180, false);
  const std::set<std::string> shown = OpenMenu(g);
  for (const char* item : {"Zoomout1", "Zoomtofit1", "Scan1", "Eraseallvalues1", "Predict1", "ExportPrediction1",
                           "Eraseprediction1", "Diagram1", "Deletebackgroundgraphs1", "Dataanalysis1", "Copycolumn1"})
    EXPECT_TRUE(shown.count(item)) << item;
  const QImage menu = MenuPicture(g);
  EXPECT_LE(menu.height(), 240) << menu.height();
  EXPECT_TRUE(harness::MatchesGolden(menu, KESTO_TEST_DATA "/golden", "diagram-fullest-menu"));
  // An activity that lets a column be played as sound adds Playback as Sound (a line more).
  EXPECT_FALSE(shown.count("PlayColumnAsWav1"));
  TActivity::SetCurrent(example::MakeActivity("\\DataFlash\\a.qxa", "", "", 0));
  TActivity::Current()->Options.EnableDataAsSound = 1;
  EXPECT_TRUE(OpenMenu(g).count("PlayColumnAsWav1"));
  InstallMainWindowCreators({});
  TActivity::SetCurrent(nullptr);
}

}  // namespace
