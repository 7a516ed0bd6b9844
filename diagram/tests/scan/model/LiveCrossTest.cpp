// Which sources the live cross reads, when it is drawn at all, and where it stands.
#include <gtest/gtest.h>

#include <cmath>

#include "data/measurement/ChanDescription.h"
#include "diagram/scan/model/LiveCross.h"

namespace {

TEST(LiveCross, ReadableSourcesAndWhenTheCrossIsDrawn) {
  struct Case {
    uint8_t Kind;
    int32_t Number;
    TLiveReadState S;  // run, connected, box, box can stand by
    bool PositionCanStandBy;
    bool Readable;
  };
  const Case cases[] = {
      {ChanKind::NamedChannel, 0, {false, false, true, true}, true, false},
      {ChanKind::NamedChannel, 0, {true, false, false, false}, false, true},
      {ChanKind::NamedChannel, 0, {false, true, true, false}, false, true},
      {ChanKind::Sensor, 0, {}, false, true},  // the time channel, always
      {ChanKind::Sensor, 3, {}, true, false},  // no box
      {ChanKind::Sensor, 3, {false, false, true, false}, false, false},
      {ChanKind::Sensor, 3, {false, false, true, false}, true, true},
      {ChanKind::Formula, 0, {true, true, true, true}, true, false},
      {ChanKind::ValueList, 0, {true, true, true, true}, true, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LiveSourceReadable(c.Kind, c.Number, c.S, c.PositionCanStandBy), c.Readable)
        << int(c.Kind) << " " << c.Number << " run " << c.S.RunActive << " connected " << c.S.BoxConnected;
  EXPECT_TRUE(LiveCrossAllowed({}));                           // no box
  EXPECT_FALSE(LiveCrossAllowed({false, false, true, false}));  // a box that cannot stand by, idle
  EXPECT_TRUE(LiveCrossAllowed({false, false, true, true}));
  EXPECT_TRUE(LiveCrossAllowed({false, true, true, false}));
  EXPECT_TRUE(LiveCrossAllowed({true, false, true, false}));
}

TEST(LiveCross, PlaceIsClampedIntoTheViewAndSizedByTheClient) {
  TViewRanges v;
  v.XMin = 0;
  v.XMax = 10;
  v.YMin = 0;
  v.YMax = 100;
  v.Y2Min = 0;
  v.Y2Max = 10;
  v.Link = TRightAxisLink::From(0, 100, 0, 10);  // y2 = y / 10
  TDiagramMapping m;
  m.XScale = 25;
  m.XOffset = 32;
  m.YScale = -1.6;
  m.YOffset = 180;
  struct Case {
    double X, Y;
    bool Right;
    int32_t Px, Py;
  };
  const Case cases[] = {
      {5, 50, false, 157, 100},
      {-3, 50, false, 32, 100},    // x below the view: its left edge
      {5, 1e9, false, 157, 20},    // y above: the top
      {12, -1, false, 282, 180},
      {5, 5, true, 157, 100},      // right axis: in left-axis units
      {5, 40, true, 157, 20},      // clamped into the right axis's range first
      {INFINITY, 50, false, 282, 100},
  };
  for (const Case& c : cases) {
    const auto p = LiveCrossPlace(v, m, c.X, c.Y, c.Right, 320, 200);
    ASSERT_TRUE(p.has_value()) << c.X << " " << c.Y;
    EXPECT_EQ(*p, (TLiveCrossPlace{c.Px, c.Py, 6})) << c.X << " " << c.Y;
  }
  EXPECT_EQ(LiveCrossPlace(v, m, 5, 5, false, 100, 240)->Half, 4);
  EXPECT_EQ(LiveCrossPlace(v, m, 5, 5, false, 49, 30)->Half, 0);
  // Not a number: no cross.
  EXPECT_FALSE(LiveCrossPlace(v, m, std::nan(""), 5, false, 320, 200));
  EXPECT_FALSE(LiveCrossPlace(v, m, 5, std::nan(""), true, 320, 200));
  const TLiveCrossRect r = LiveCrossRect({100, 50, 6});
  EXPECT_EQ(r.Left, 94);
  EXPECT_EQ(r.Top, 44);
  EXPECT_EQ(r.Right, 108);
  EXPECT_EQ(r.Bottom, 58);
}

}  // namespace
