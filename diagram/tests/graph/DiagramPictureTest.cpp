// The diagram drawn into an image: the replacing texts, the paint order, rows added one by one
// against a whole drawing, and views that are hostile to the axes.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <limits>
#include <memory>

#include "data/measurement/MeasureColl.h"
#include "data/tables/Table.h"
#include "foundation/text/LanguageFile.h"
#include "data/tests/tables/TableFixture.h"
#include "diagram/graph/DiagramPicture.h"
#include "document/activity/Activity.h"
#include "document/tools/ExampleActivity.h"
#include "testing/ScreenHarness.h"

namespace {

// QImage leaves its pixels uninitialised, so the picture has to paint the whole area; a spot left
// bare would make the image comparisons vary from run to run.
QImage Draw(TDiagramPicture& P, int W = 320, int H = 190) {
  QImage image(W, H, QImage::Format_RGB32);
  platform::Canvas c(&image);
  P.DrawDiagram(c);
  return image;
}

int CountColour(const QImage& I, TColor C) {
  // TColor keeps red in its lowest byte, while qRgb takes red first: 0x0000FF becomes red 255,
  // green 0, blue 0. The comparison is exact, so blended edge pixels are not counted.
  const QRgb want = qRgb(C & 0xFF, (C >> 8) & 0xFF, (C >> 16) & 0xFF);
  int n = 0;
  for (int y = 0; y < I.height(); ++y)
    for (int x = 0; x < I.width(); ++x) n += I.pixel(x, y) == want;
  return n;
}

// Navy text, antialiased: pixels clearly bluer than the background.
int CountNavyText(const QImage& I) {
  int n = 0;
  for (int y = 0; y < I.height(); ++y)
    for (int x = 0; x < I.width(); ++x) {
      const QRgb p = I.pixel(x, y);
      // Navy 0, 0, 128 passes, since 0 is below 160 and 128 is above 0 + 40. Black fails the
      // second test and white the first, which leaves out axes and background. A blue curve would
      // pass too, so the count speaks for text just where no curve is drawn.
      n += qRed(p) < 160 && qBlue(p) > qRed(p) + 40;
    }
  return n;
}

class DiagramPictureTest : public TableFixture {
protected:
  // x 1..N on the x axis, y = x and y = x + 20 on the left axis, a fixed view 0..12 by 0..40.
  std::unique_ptr<TTable> LineTable(int32_t N) {
    std::vector<double> x, y1, y2;
    for (int32_t i = 1; i <= N; ++i) {
      x.push_back(i);
      y1.push_back(i);
      y2.push_back(i + 20);
    }
    auto cols = std::make_unique<TColumnCollection>(8, 1, N);
    AddValueList(*cols, "x", x, AxisX);
    AddValueList(*cols, "a", y1);
    AddValueList(*cols, "b", y2);
    auto t = std::make_unique<TTable>("D", std::move(cols), true, false, false, false, 0, nullptr);
    t->Setup();
    t->Columns->UpdateScales();
    // The bounds are set last, after UpdateScales, so that the view does not hang on the data.
    Fix(*t->Columns, 0, 12, 0, 40);
    return t;
  }
  // Covers the x axis and the left axis; a test with a right-axis column sets Y2Min and Y2Max
  // itself.
  static void Fix(TColumnCollection& C, double x1, double x2, double y1, double y2) {
    C.XMin = x1;
    C.XMax = x2;
    C.Y1Min = y1;
    C.Y1Max = y2;
  }
  // The picture gets a plain pointer to the table, so the table has to outlive it or be dropped
  // with ForgetTable first.
  static std::unique_ptr<TDiagramPicture> Picture(TTable* T) {
    auto p = std::make_unique<TDiagramPicture>(T);
    p->MissingSensorsMessage = "Sensors missing";
    p->NoAxesMessage = "No axes";
    return p;
  }
};

TEST_F(DiagramPictureTest, WithoutTableOrAxesOnlyTheTextIsDrawn) {
  auto none = Picture(nullptr);
  const QImage a = Draw(*none);
  EXPECT_GT(CountNavyText(a), 20);
  EXPECT_EQ(CountColour(a, 0x000000), 0);  // no axes
  auto cols = std::make_unique<TColumnCollection>(8, 1, 3);
  AddValueList(*cols, "v", {1, 2, 3});
  cols->Column(0)->Hidden = true;
  TTable t("T", std::move(cols), true, false, false, false, 0, nullptr);
  t.Setup();
  t.Columns->UpdateScales();
  // The flags are cleared by hand after Setup and UpdateScales, so the no-axes state holds
  // whatever those calls made of the hidden column.
  t.Columns->HasXColumn = t.Columns->HasY1Column = t.Columns->HasY2Column = false;
  auto p = Picture(&t);
  const QImage b = Draw(*p);
  EXPECT_GT(CountNavyText(b), 20);
  EXPECT_EQ(CountColour(b, 0x000000), 0);
}

TEST_F(DiagramPictureTest, RowsArrivingOneByOneGiveTheWholeDrawing) {
  auto t = LineTable(10);
  auto whole = Picture(t.get());
  const QImage expected = Draw(*whole);
  // Guards the comparison below: two pictures without a curve would be equal as well.
  EXPECT_GT(CountColour(expected, ColourChoiceColor(1)), 20);  // curve "a" in blue

  // All ten values are already in the columns; lowering FixedRows makes the table look as if one
  // row had arrived. The loop then raises it by one at a time, and DrawNewRows has to add the new
  // point.
  t->Columns->FixedRows = 1;
  auto growing = Picture(t.get());
  QImage image(320, 190, QImage::Format_RGB32);
  {
    platform::Canvas c(&image);
    growing->DrawDiagram(c);
    for (int32_t n = 2; n <= 10; ++n) {
      t->Columns->FixedRows = n;
      growing->DrawNewRows(c);
    }
  }
  EXPECT_EQ(growing->PointsDrawn, 10);
  EXPECT_EQ(image, expected);
  // A second whole drawing would make the images equal without showing that the added rows were
  // drawn correctly.
  EXPECT_EQ(growing->Drawings, 1);
  // Nothing new: nothing drawn.
  {
    platform::Canvas c(&image);
    growing->DrawNewRows(c);
  }
  EXPECT_EQ(image, expected);
  // The largest value is b in row 10, 10 + 20 = 30. With row 1 alone it was 21, so the range has
  // to grow with the added rows.
  EXPECT_DOUBLE_EQ(growing->DataRanges[AxisY1].Max, 30);
}

TEST_F(DiagramPictureTest, HostileViewsPaintAndEnd) {
  auto t = LineTable(5);
  const double inf = std::numeric_limits<double>::infinity();
  struct View {
    double X1, X2, Y1, Y2;
  };
  // In order: no extent, reversed ends, not a number, infinite ends, a span of 2e308 that
  // overflows a double to infinity, and spans so small that 1 + 1e-15 is just a few steps of a
  // double above 1.
  const View views[] = {{5, 5, 5, 5},      {10, 0, 10, 0},        {std::nan(""), 1, 0, std::nan("")},
                        {-inf, inf, -inf, inf}, {-1e308, 1e308, -1e308, 1e308}, {1, 1 + 1e-15, 0, 1e-300}};
  for (const View& v : views) {
    Fix(*t->Columns, v.X1, v.X2, v.Y1, v.Y2);
    auto p = Picture(t.get());
    const QImage image = Draw(*p);
    EXPECT_TRUE(UsableRange(p->View.XMin, p->View.XMax)) << v.X1;
    EXPECT_TRUE(UsableRange(p->View.YMin, p->View.YMax)) << v.Y1;
    EXPECT_GT(CountColour(image, 0x000000), 0) << v.X1;  // the axes are drawn
  }
}

TEST_F(DiagramPictureTest, ForgettingTheTableLeavesTheNoTablePicture) {
  auto t = LineTable(5);
  auto p = Picture(t.get());
  Draw(*p);
  // ForgetTable has to come before the reset; the other way round the picture would hold a pointer
  // to a freed table.
  p->ForgetTable();
  t.reset();
  const QImage image = Draw(*p);
  EXPECT_GT(CountNavyText(image), 20);
  QImage more(320, 190, QImage::Format_RGB32);
  platform::Canvas c(&more);
  p->DrawNewRows(c);
  EXPECT_EQ(p->CatchUpRows(), 0);
}

// Left and right y columns with the grid; the axes lie above the grid.
TEST_F(DiagramPictureTest, GoldenBothAxesWithTheGrid) {
  // The data fill the view set below: t runs from 0 to 10, s stays within -5 and 5, and r goes
  // from 100 to 100 + 10 * 20 = 300.
  std::vector<double> x, a, b;
  for (int i = 0; i <= 20; ++i) {
    x.push_back(i * 0.5);
    a.push_back(5 * std::sin(i * 0.4));
    b.push_back(100 + 10 * i);
  }
  auto cols = std::make_unique<TColumnCollection>(8, 1, 21);
  AddValueList(*cols, "t", x, AxisX);
  AddValueList(*cols, "s", a);
  AddValueList(*cols, "r", b, AxisY2);
  cols->Column(0)->SetUnitText("s");
  // The third flag, false in this file's other tables, turns the grid on.
  TTable t("D", std::move(cols), true, false, true, false, 0, nullptr);
  t.Setup();
  t.Columns->UpdateScales();
  Fix(*t.Columns, 0, 10, -5, 5);
  t.Columns->Y2Min = 100;
  t.Columns->Y2Max = 300;
  auto p = Picture(&t);
  EXPECT_TRUE(harness::MatchesGolden(Draw(*p), KESTO_TEST_DATA "/golden", "diagram-both-axes-grid"));
}

// Views whose labels need care: 2..9 (every x tick labelled), 0..1.2e6 in thousands, 0..0.01.
TEST_F(DiagramPictureTest, GoldenLabels) {
  struct Case {
    const char* Name;
    double Y1, Y2;
  };
  const Case cases[] = {{"diagram-labels-2-9", 2, 9}, {"diagram-labels-thousands", 0, 1.2e6},
                        {"diagram-labels-hundredths", 0, 0.01}};
  for (const Case& c : cases) {
    auto t = LineTable(3);
    // The same pair bounds both axes, so each picture shows its labels along x and along y. The
    // points at 1 to 3 lie outside the view 0 to 0.01, where the labels alone matter.
    Fix(*t->Columns, c.Y1, c.Y2, c.Y1, c.Y2);
    auto p = Picture(t.get());
    EXPECT_TRUE(harness::MatchesGolden(Draw(*p), KESTO_TEST_DATA "/golden", c.Name)) << c.Name;
  }
}

}  // namespace

namespace {

class DiagramGoldenTest : public DiagramPictureTest {
protected:
  // The name goes into the failure message, so a loop over cases tells which picture differs.
  static void Golden(TDiagramPicture& P, const std::string& Name) {
    EXPECT_TRUE(harness::MatchesGolden(Draw(P), KESTO_TEST_DATA "/golden", Name)) << Name;
  }
};

// The texts that stand in for the diagram: missing sensors (the no-table pane: without names), no axes.
TEST_F(DiagramGoldenTest, TheReplacingTexts) {
  auto none = Picture(nullptr);
  none->MissingSensorsMessage = LstrFmt(889, "");
  Golden(*none, "diagram-text-889");
  auto cols = std::make_unique<TColumnCollection>(8, 1, 3);
  AddValueList(*cols, "v", {1, 2, 3});
  TTable t("T", std::move(cols), true, false, false, false, 0, nullptr);
  t.Setup();
  t.Columns->HasXColumn = t.Columns->HasY1Column = t.Columns->HasY2Column = false;
  auto p = Picture(&t);
  p->NoAxesMessage = Lstr(484);
  Golden(*p, "diagram-text-484");
}

// x 1, 2, 4 and y 3, 5, 2 as bars, block and histogram; bars and histogram of a right-axis column
// stand on the right axis's zero.
TEST_F(DiagramGoldenTest, BarsBlockAndHistogram) {
  struct Case {
    const char* Name;
    uint8_t Kind;
    uint8_t Axis;
  } cases[] = {{"diagram-bars", 2, AxisY1},
               {"diagram-block", 3, AxisY1},
               {"diagram-histogram", 4, AxisY1},
               {"diagram-bars-right-axis", 2, AxisY2}};
  for (const Case& c : cases) {
    auto cols = std::make_unique<TColumnCollection>(8, 1, 3);
    AddValueList(*cols, "x", {1, 2, 4}, AxisX);
    AddValueList(*cols, "y", {3, 5, 2}, c.Axis);
    cols->Column(1)->LineKind = c.Kind;
    cols->Column(1)->Colour = 3;
    TTable t("D", std::move(cols), true, false, false, false, 0, nullptr);
    t.Setup();
    t.Columns->UpdateScales();
    Fix(*t.Columns, 0, 6, 0, 6);
    // Set in each case, but a column stands on this axis just in the last one. Zero then lies 3 of
    // 9 units up, so bars drawn from the bottom edge would show in the picture.
    t.Columns->Y2Min = -3;
    t.Columns->Y2Max = 6;
    auto p = Picture(&t);
    Golden(*p, c.Name);
  }
}

// Only a right axis: the x axis meets it at its zero.
TEST_F(DiagramGoldenTest, OnlyARightAxis) {
  auto cols = std::make_unique<TColumnCollection>(8, 1, 5);
  AddValueList(*cols, "x", {1, 2, 3, 4, 5}, AxisX);
  AddValueList(*cols, "r", {-2, 0, 3, 1, 4}, AxisY2);
  TTable t("D", std::move(cols), true, false, false, false, 0, nullptr);
  t.Setup();
  t.Columns->UpdateScales();
  Fix(*t.Columns, 0, 6, 0, 10);
  // Zero falls at half the height, (0 + 5) / 10, and the value -2 lies below it, so an x axis left
  // at the bottom edge would show.
  t.Columns->Y2Min = -5;
  t.Columns->Y2Max = 5;
  auto p = Picture(&t);
  Golden(*p, "diagram-right-axis-only");
}

// A measured run over its earlier run: the earlier one faded, beneath.
TEST_F(DiagramGoldenTest, EarlierRunsUnderTheCurrentRun) {
  AddSensorChannel(1);
  // F stays between 1 and 7 here and between 2 and 8 in the earlier run below, so both curves lie
  // inside the view and cross, which shows which one is on top.
  for (int32_t r = 0; r <= 20; ++r) AddPoint(r * 0.5, {4 + 3 * std::sin(r * 0.3)});
  auto m = std::make_unique<tMeasureColl>();
  m->AddChannel(std::make_unique<TChanDescription>(ChanKind::Sensor, 1, "", nullptr));
  for (int32_t r = 0; r <= 20; ++r) {
    m->AddValue(0, r * 0.5, ValueStatus::Valid);
    m->AddValue(1, 0.0, ValueStatus::Valid);
    m->AddValue(2, 5 + 3 * std::cos(r * 0.3), ValueStatus::Valid);
  }
  PreviousMeasurements()->InsertAt(0, std::move(m));
  auto cols = std::make_unique<TColumnCollection>(8, 1, -1);
  AddMeasured(*cols, "t", 0, AxisX);
  AddMeasured(*cols, "F", 1);
  cols->Column(1)->LineWidth = 3;
  TTable t("M", std::move(cols), true, false, false, false, 0, nullptr);
  t.Setup();
  // The run lists are rebuilt once the earlier run is in PreviousMeasurements, so that the columns
  // take it up.
  for (int32_t i = 0; i < t.Columns->Count; ++i) t.Columns->Column(i)->RebuildRunLists();
  t.Columns->UpdateRowCount(Run().RowCount());
  t.Columns->UpdateScales();
  Fix(*t.Columns, 0, 10, 0, 10);
  auto p = Picture(&t);
  p->SensorsMissing = false;  // no box here: the sensors count as connected
  Golden(*p, "diagram-earlier-run");
  // The list is shared beyond this test; a run left in it could turn up beneath the curves of a
  // later one.
  PreviousMeasurements()->Clear();
}

}  // namespace

namespace {

// The trigger's mark: up, down and both ways on the y axis of the trigger's sensor; right and left
// on an x axis that shows the trigger's sensor.
TEST_F(DiagramGoldenTest, TriggerMarks) {
  AddSensorChannel(1);
  AddSensorChannel(2);
  for (int32_t r = 0; r <= 10; ++r) AddPoint(r, {r * 0.8, r * 0.5});
  TActivity::SetCurrent(example::MakeActivity("\\DataFlash\\a.qxa", "", "", 0));
  struct Case {
    const char* Name;
    int16_t UpDown;
    uint16_t XSensor;  // the x column's sensor (0 the time)
  } cases[] = {{"diagram-trigger-up", 1, 0},
               {"diagram-trigger-down", -1, 0},
               {"diagram-trigger-both", 2, 0},
               {"diagram-trigger-x-rising", 1, 2},
               {"diagram-trigger-x-falling", -1, 2}};
  for (const Case& c : cases) {
    toptionsrec& o = TActivity::Current()->Options;
    o.Kind = 1;
    o.TriggerUpDown = c.UpDown;
    o.TriggerPosition = c.XSensor == 0 ? 1 : 2;
    // Over time, F reaches 6 at 6 / 0.8 = 7.5. With sensor 2 on x, the level 3 is reached at time
    // 3 / 0.5 = 6, where F is 4.8.
    o.TriggerVolt = c.XSensor == 0 ? 6 : 3;
    auto cols = std::make_unique<TColumnCollection>(8, 1, -1);
    AddMeasured(*cols, "x", c.XSensor, AxisX);
    AddMeasured(*cols, "F", 1);
    TTable t("M", std::move(cols), true, false, false, false, 0, nullptr);
    t.Setup();
    t.Columns->UpdateRowCount(Run().RowCount());
    t.Columns->UpdateScales();
    Fix(*t.Columns, 0, 10, 0, 10);
    auto p = Picture(&t);
    p->SensorsMissing = false;
    Golden(*p, c.Name);
  }
  TActivity::SetCurrent(nullptr);
  // The fixture's own activity becomes current again, in place of the example one used above.
  SetCurrentActivity(&Activity);
}

}  // namespace
