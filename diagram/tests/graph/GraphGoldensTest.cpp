// Pictures of the diagram pane: the scan cross with the value read-out, the fullest pop-up menu.
#include <QApplication>
#include <QTimer>

#include "diagram/tests/graph/GraphFixture.h"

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

}  // namespace
