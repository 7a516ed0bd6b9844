// The diagram pane's live cross on the idle tick: where it stands, when it is repainted, when it
// goes.
#include <cmath>
#include <map>
#include <utility>

#include "diagram/tests/graph/GraphFixture.h"
#include "foundation/services/RunFlags.h"

namespace {

// The host answers the current value of a channel by kind and number; NaN for others.
class ValueHost : public MenuHost {
public:
  std::map<std::pair<uint8_t, int32_t>, double> Values;
  double ChannelValueNow(const TChanDescription* Source) const override {
    const auto at = Values.find({Source->Kind, Source->Number});
    return at == Values.end() ? std::nan("") : at->second;
  }
};

class LiveCrossTest : public GraphTest {
protected:
  void SetUp() override {
    GraphTest::SetUp();
    values_.Menu = host_.Menu;
    SetPaneHost(&values_);
  }
  void TearDown() override {
    SetRunActive(false);
    GraphTest::TearDown();
  }
  // Time on x, the named channel "v" on the left axis with its own values: a view of 0..20 by
  // 0..200 in a pane of 320 x 200.
  TGraph* LivePane() {
    auto cols = std::make_unique<TColumnCollection>(10, 10, 3);
    AddMeasured(*cols, "t", 0, AxisX);
    Add(*cols, Column("v", Source(ChanKind::NamedChannel, 0, "v")));
    TTable& t = NewTable("Live", std::move(cols));
    t.Setup();
    t.Columns->UpdateScales();
    t.Columns->XMin = 0;
    t.Columns->XMax = 20;
    t.Columns->Y1Min = 0;
    t.Columns->Y1Max = 200;
    slot_->SetBounds(0, 25, 320, 200);
    TGraph* g = Pane(&t);
    g->SetBounds(0, 0, 320, 200);
    harness::Settle();
    g->Repaint();
    return g;
  }
  void Reading(double T, double V) {
    values_.Values[{ChanKind::Sensor, 0}] = T;
    values_.Values[{ChanKind::NamedChannel, 0}] = V;
  }
  static QImage Shot(TGraph* g) { return g->Widget()->grab().toImage(); }

  ValueHost values_;
};

TEST_F(LiveCrossTest, TheCrossFollowsTheReadingAndIsRepaintedOnlyWhenItsPixelMoves) {
  TGraph* g = LivePane();
  const QImage without = Shot(g);
  // Idle without a box, a named channel cannot be read: nothing.
  Reading(10, 100);
  g->Tick();
  EXPECT_FALSE(g->LiveCrossAt.has_value());
  SetRunActive(true);
  g->Tick();
  ASSERT_TRUE(g->LiveCrossAt.has_value());
  const TLiveCrossPlace at = *g->LiveCrossAt;
  EXPECT_EQ(at.Half, 6);  // 320 div 50
  EXPECT_EQ(at.X, g->Picture.Mapping.XToPixel(10));
  EXPECT_EQ(at.Y, g->Picture.Mapping.YToPixel(100));
  const QImage with = Shot(g);
  EXPECT_EQ(with.pixelColor(at.X, at.Y), QColor(255, 0, 0));
  EXPECT_EQ(with.pixelColor(at.X - 6, at.Y), QColor(255, 0, 0));
  EXPECT_EQ(with.pixelColor(at.X, at.Y + 6), QColor(255, 0, 0));
  EXPECT_NE(with.pixelColor(at.X + 7, at.Y), QColor(255, 0, 0));
  // The same pixel: nothing repainted; a value within the pixel neither.
  const int32_t paints = g->Paints, drawings = g->LiveCrossDrawings;
  g->Tick();
  Reading(10.001, 100.01);
  g->Tick();
  EXPECT_EQ(g->Paints, paints);
  EXPECT_EQ(g->LiveCrossDrawings, drawings);
  // A whole paint keeps the cross where it is.
  g->Repaint();
  EXPECT_EQ(Shot(g), with);
  // A new pixel: the old place is repainted clean, the new one shows the cross.
  Reading(15, 50);
  g->Tick();
  EXPECT_EQ(g->LiveCrossDrawings, drawings + 1);
  const QImage moved = Shot(g);
  EXPECT_EQ(moved.pixelColor(at.X, at.Y), without.pixelColor(at.X, at.Y));
  EXPECT_EQ(moved.pixelColor(g->LiveCrossAt->X, g->LiveCrossAt->Y), QColor(255, 0, 0));
  // Past the view: at its edge. Not a number: the cross goes and the picture is as before.
  Reading(30, 50);
  g->Tick();
  EXPECT_EQ(g->LiveCrossAt->X, g->Picture.Mapping.XToPixel(20));
  Reading(15, std::nan(""));
  g->Tick();
  EXPECT_FALSE(g->LiveCrossAt.has_value());
  EXPECT_EQ(Shot(g), without);
}

TEST_F(LiveCrossTest, NewRowsAndAWholeRedrawPlaceTheCrossAgainAndSketchingHasNone) {
  TGraph* g = LivePane();
  SetRunActive(true);
  Reading(10, 100);
  g->Tick();
  ASSERT_TRUE(g->LiveCrossAt.has_value());
  g->ZoomTo(5, 15, 50, 150, false);
  EXPECT_FALSE(g->LiveCrossAt.has_value());
  g->Tick();  // the same reading, a new pixel in the zoomed view
  ASSERT_TRUE(g->LiveCrossAt.has_value());
  EXPECT_EQ(g->LiveCrossAt->X, g->Picture.Mapping.XToPixel(10));
  // New rows erase it first and tick after.
  const int32_t drawings = g->LiveCrossDrawings;
  g->DrawNewRows();
  EXPECT_TRUE(g->LiveCrossAt.has_value());
  EXPECT_EQ(g->LiveCrossDrawings, drawings + 1);
  EXPECT_TRUE(harness::MatchesGolden(Shot(g), KESTO_TEST_DATA "/golden", "diagram-live-cross"));
  // While sketching there is none.
  g->PredictClick(nullptr);
  g->Tick();
  EXPECT_FALSE(g->LiveCrossAt.has_value());
  g->StopSketching();
  g->Tick();
  EXPECT_TRUE(g->LiveCrossAt.has_value());
}

}  // namespace
