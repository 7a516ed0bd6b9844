// The diagram pane's refresh after the interface was connected again, the window system's end of
// a mode, and the end of a run.
#include "diagram/tests/graph/GraphFixture.h"
#include "platform/lcl/ExtCtrls.h"

namespace {

class GraphRefreshTest : public GraphTest {};

TEST_F(GraphRefreshTest, RefreshEndsScanningAndSketchingAndBringsTheCaptionInStep) {
  TTable& t = RunTable(12);
  TGraph* g = Pane(&t);
  g->Repaint();
  g->StartScanning();
  ASSERT_TRUE(DiagramScanMark());
  t.Grid = true;
  Window().Messages.clear();
  g->RefreshPane();
  EXPECT_FALSE(DiagramScanMark());
  EXPECT_TRUE(g->GridButton->Down());
  EXPECT_TRUE(g->Picture.ShowGrid);
  // The end of scanning went to the main window, which tells every pane.
  bool stopped = false;
  for (const harness::TSeenMessage& m : Window().Messages)
    if (m.Msg == platform::WM_SCAN_POSITION && m.WParam == 0) stopped = true;
  EXPECT_TRUE(stopped);
  // Sketching ends too; so it does when the window system cancels the mode.
  g->PredictClick(nullptr);
  ASSERT_TRUE(g->Sketching);
  g->RefreshPane();
  EXPECT_FALSE(g->Sketching);
  g->PredictClick(nullptr);
  ASSERT_TRUE(g->Sketching);
  platform::SendMessage(g->Handle(), platform::WM_CANCELMODE, 0, 0);
  EXPECT_FALSE(g->Sketching);
  EXPECT_FALSE(g->ReadOut->Visible());
}

TEST_F(GraphRefreshTest, TheEndOfARunRepaintsTheWholePane) {
  TTable& t = RunTable(12);
  TGraph* g = Pane(&t);
  g->Repaint();
  harness::Settle();
  const int32_t paints = g->Paints;
  platform::SendMessage(g->Handle(), platform::WM_RUN_ENDED, 0, 0);
  EXPECT_EQ(g->MediaTimer->Interval(), 1u);  // the base's step
  harness::Settle();
  EXPECT_GT(g->Paints, paints);
}

}  // namespace
