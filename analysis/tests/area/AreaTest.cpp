// The area window: the trapezoid runs, the shading's baseline, the copied text, and the window
// on a table.
#include <QClipboard>
#include <QGuiApplication>

#include <cmath>

#include "analysis/area/AreaWindowU.h"
#include "analysis/area/model/AreaModel.h"
#include "analysis/tests/ReferenceNumbers.h"
#include "analysis/tests/window/WindowFixture.h"
#include "platform/win/qt/DeviceScreen.h"

namespace {

std::vector<TRowPoint> Points(const std::vector<std::pair<double, double>>& xy) {
  std::vector<TRowPoint> out;
  for (const auto& [x, y] : xy) out.push_back({x == x, x, y == y, y});
  return out;
}

TEST(AreaModel, TrapezoidRuns) {
  const double nan = std::nan("");
  struct Case {
    std::vector<std::pair<double, double>> Xy;
    double Lo, Hi, Want;
  };
  const Case cases[] = {
      {{{0, 1}, {1, 1}, {2, 1}}, 1, 1, 0},                   // one point
      {{{0, 2}, {1, 2}, {2, 2}}, 0, 2, 4},                   // a plain strip
      {{{0, -1}, {1, -3}}, 0, 1, -2},                        // below the axis
      {{{0, 2}, {1, nan}, {2, 2}}, 0, 2, 4},                 // an invalid row is bridged
      {{{0, 1}, {1, 1}, {9, 5}, {2, 1}, {3, 1}}, 0, 3, 2},   // an outside row splits the runs
      {{{2, 1}, {0, 1}}, 0, 2, 2},                           // falling x keeps the sign
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(TrapezoidArea(Points(c.Xy), c.Lo, c.Hi), c.Want) << &c - cases;
}

TEST(AreaModel, BaselineAndCopiedText) {
  EXPECT_EQ(ShadingBaseline(-2, 3), 0);
  EXPECT_EQ(ShadingBaseline(-5, 0), 0);
  EXPECT_EQ(ShadingBaseline(1, 3), 1);
  EXPECT_EQ(ShadingBaseline(-5, -1), -1);
  EXPECT_EQ(CaptionedValue("Area:", "4"), "Area = 4");
  EXPECT_EQ(CaptionedValue("&Area:", "4"), "Area = 4");
  EXPECT_EQ(CaptionedValue("Area", "4"), "Area = 4");
  EXPECT_EQ(CaptionedValue("", "4"), "4");
}

class AreaWindowTest : public WindowFixture {
protected:
  TAreaWindow* Open(TTable& t, double lo = 0, double hi = -1) {
    return Create<TAreaWindow>(nullptr, &t, 2, &Styles(t), lo, hi, 0, -1, 0, -1);
  }
};

TEST_F(AreaWindowTest, TypedBoundsGiveTheAreaAndItsCopy) {
  TTable& t = Make({0, 1, 2, 3, 4}, {{"v", {2, 2, 2, 2, 2}}});
  t.Column(0)->UnitText = "s";
  t.Column(1)->UnitText = "m";
  auto* w = Open(t, 1, 3);
  Run(w, [&] {
    ASSERT_NE(w->AreaGraph(), nullptr);
    EXPECT_EQ(w->AreaGraph()->Edges, (TSelectionEdges{{1, 2}, {3, 4}})) << "the pane's range";
    EXPECT_DOUBLE_EQ(w->AreaGraph()->Area, 4);
    EXPECT_EQ(w->Label6->Caption(), "m*s");
    EXPECT_EQ(w->DataYMin, 0) << "the x axis lies in the graph";
    w->id_bb->SetText("4");
    EXPECT_DOUBLE_EQ(w->AreaGraph()->Area, 6);
    w->id_aa->SetText("5");
    EXPECT_EQ(w->AreaGraph()->Edges, (TSelectionEdges{{4, 5}, {4, 5}})) << "a lower bound above the upper";
    EXPECT_DOUBLE_EQ(w->AreaGraph()->Area, 0);
    w->id_aa->SetText("0");
    w->StepBound(1);
    EXPECT_EQ(w->id_aa->Text(), "1.00");
    w->id_aa->SetText("abc");
    w->StepBound(1);
    EXPECT_EQ(w->id_aa->Text(), "abc") << "no step on a text that is no number";
    w->id_aa->SetText("0");
    w->CopyAreaClick(nullptr);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "Area = " + w->id_cc->Text());
    EXPECT_EQ(w->id_cc->Text().substr(0, 1), "8");
  });
}

TEST_F(AreaWindowTest, ShadedAboveAndBelowTheAxis) {
  TTable& t = Make({0, 1, 2, 3, 4, 5, 6}, {{"v", {0, 3, 5, 3, -2, -4, -2}}});
  auto* w = Open(t, 0, 6);
  Run(w, [&] {
    harness::Settle();
    EXPECT_TRUE(harness::MatchesGolden(platform::DeviceScreen::Instance().Grab(),
                                       std::filesystem::path(KESTO_TEST_DATA) / "golden", "area-shaded"));
  });
}

// Against numpy's trapezoids over the stretch (reference/gen_area.py).
TEST(AreaModel, AgreesWithNumpysTrapezoids) {
  const auto lines = ReadReferenceNumbers("area-reference.txt");
  ASSERT_GT(lines.size(), 1000u);
  std::vector<TRowPoint> points;
  for (size_t i = 1; i < lines.size(); ++i) points.push_back({true, lines[i][0], true, lines[i][1]});
  const double want = lines[0][2];
  EXPECT_NEAR(TrapezoidArea(points, lines[0][0], lines[0][1]), want, 1e-12 * std::fabs(want));
}

}  // namespace
