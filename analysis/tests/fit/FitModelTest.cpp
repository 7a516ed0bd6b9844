// The fit window's rules over a table of the activity.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "analysis/fit/model/FitFormulas.h"
#include "analysis/fit/model/FitModel.h"
#include "analysis/window/model/ColumnView.h"
#include "data/tests/tables/TablesFixture.h"
#include "foundation/text/DisplayNumbers.h"
#include "numerics/processes/CFunkcie.h"

namespace {

class FitModelTest : public TablesFixture {
protected:
  TTable& Make(const std::vector<double>& x, const std::vector<double>& y) {
    auto cols = std::make_unique<TColumnCollection>(10, 10, static_cast<int32_t>(x.size()));
    AddValueList(*cols, "t", x, AxisX);
    AddValueList(*cols, "v", y);
    return NewTable("T" + std::to_string(++made_), std::move(cols));
  }
  static std::unique_ptr<TFncLinear> Line(double a, double b) {
    auto l = std::make_unique<TFncLinear>(0, 10, 0, 10);
    l->NPar = 2;
    l->Params[1] = a;
    l->Params[2] = b;
    return l;
  }
  int made_ = 0;
};

TEST_F(FitModelTest, QualityOverTheAcceptedPoints) {
  TTable& t = Make({1, 2, 3, 4}, {1, 3, 3, 100});
  const std::unique_ptr<TFncLinear> owned = Line(1, 0);
  TFncLinear& line = *owned;
  // Residuals 0, 1, 0, 96; the y window drops the last row, the x window the first.
  EXPECT_DOUBLE_EQ(FitQuality(line, TColumnView(t, 2, {}, {}, {})), std::sqrt((1.0 + 96 * 96) / 4));
  EXPECT_DOUBLE_EQ(FitQuality(line, TColumnView(t, 2, {}, {0, 10}, {})), std::sqrt(1.0 / 3));
  EXPECT_DOUBLE_EQ(FitQuality(line, TColumnView(t, 2, {1.5, 10}, {0, 10}, {})), std::sqrt(1.0 / 2));

  // A square root defined nowhere near the data meets no point: no quality, not a perfect one.
  TFncSqrt beside(0, 10, 0, 10);
  beside.NPar = 4;
  beside.Params = {0, 1, 1, -100, 0};
  EXPECT_TRUE(std::isnan(FitQuality(beside, TColumnView(t, 2, {}, {}, {}))));

  TTable& huge = Make({1, 2}, {1e300, -1e300});
  std::unique_ptr<TFncLinear> flatOwned = Line(0, 1e300);
  TFncLinear& flat = *flatOwned;
  EXPECT_EQ(FitQuality(flat, TColumnView(huge, 2, {}, {}, {})), std::numeric_limits<double>::infinity());
}

TEST_F(FitModelTest, TheQualityOfEveryRefineStepIsThatOfThePoints) {
  // Taken from the fit's own sums only where the fit runs over the same points as the quality.
  struct Case {
    const char* what;
    int32_t formula;
    bool shuffled;
    TViewWindow y;
    double rangeStart, rangeEnd;
  } const cases[] = {
      {"the fit's own points", 9, false, {}, 0, -1},
      {"a y window drops rows from both", 9, false, {0, 4.5}, 0, -1},
      {"the fit over a narrower range", 9, false, {}, 2, 7},
      {"rows out of x order", 9, true, {}, 0, -1},
      {"a root undefined left of the data", 12, false, {}, 0, -1},
  };
  for (const Case& c : cases) {
    std::vector<double> x, y;
    for (int i = 0; i <= 60; ++i) {
      const double t = c.shuffled ? (i * 37 % 61) * 0.15 : i * 0.15;
      x.push_back(t);
      y.push_back(c.formula == 9 ? 5 / (1 + std::exp(-1.3 * (t - 4))) + 0.05 * std::sin(7.0 * i)
                                 : (t < 3 ? 1.0 : 2 * std::sqrt(t - 3) + 1) + 0.02 * std::sin(5.0 * i));
    }
    TTable& t = Make(x, y);
    const TColumnView view(t, 2, {}, c.y, {});
    auto model = CreateFitModel(c.formula, 0, 9, 0, 5);
    view.LoadProcess(*model, 1.0, c.rangeStart, c.rangeEnd);
    GuessFitModel(*model);
    const std::vector<TRowPoint> points = view.Points();
    TStepQuality quality(*model, points);
    ASSERT_EQ(model->StartFit(TFitFlags{}), TFitStatus::Ok) << c.what;
    TFitStatus status = TFitStatus::Ok;
    for (int step = 0; step < 12 && status == TFitStatus::Ok; ++step) {
      const double expected = FitQuality(*model, points);
      EXPECT_NEAR(quality(), expected, 1e-9 * expected) << c.what << ", step " << step;
      if (model->FitStep(status)) break;
    }
  }
}

TEST(FitResult, ReadyOnlyForValidFiniteParameters) {
  TFncLinear line(0, 10, 0, 10);
  line.NPar = 2;
  line.Params[1] = 1;
  EXPECT_TRUE(FitResultReady(line));
  line.Params[2] = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(FitResultReady(line));
  TFncExp e(0, 10, 0, 10);
  e.Guess();
  e.Params[2] = 0;
  EXPECT_EQ(FitResultReady(e), e.ParamsValid());
}

TEST_F(FitModelTest, TypedCoefficients) {
  TFncExp e(0, 10, 1, 10);
  e.NPar = 2;
  e.Params[1] = 2;
  e.Params[2] = 0.5;
  // Not a number: the parameter stays, no result.
  EXPECT_FALSE(TypedCoefficient(e, 1, "x"));
  EXPECT_EQ(e.Params[1], 2);
  EXPECT_TRUE(TypedCoefficient(e, 1, "3.5"));
  EXPECT_EQ(e.Params[1], 3.5);
  // b = 0 is set but is no curve; a valid b makes it ready again.
  EXPECT_FALSE(TypedCoefficient(e, 2, "0"));
  EXPECT_EQ(e.Params[2], 0);
  EXPECT_TRUE(TypedCoefficient(e, 2, "0.25"));
  EXPECT_FALSE(TypedCoefficient(e, 6, "1"));
  for (const double v : {0.1, 1.0 / 3, -2.5e-12, 123456789.0}) {
    bool ok = false;
    EXPECT_EQ(ControlTextNumber(CoefficientText(v), ok, 0, 100), v) << CoefficientText(v);
  }
}

TEST(FixState, LabelTapsAndTheBox) {
  TFixState a;
  a.Toggle();
  EXPECT_FALSE(a.EditEnabled);
  EXPECT_TRUE(a.Checked);
  a.Toggle();
  EXPECT_TRUE(a.EditEnabled);
  EXPECT_FALSE(a.Checked);
  a.Checked = true;  // the box alone: fixed for Refine while the edit stays enabled
  EXPECT_TRUE(a.Checked && a.EditEnabled);
  a.Unfix();
  EXPECT_FALSE(a.Checked);
  EXPECT_EQ(ListedFormula("f(x) = ax + b"), "ax + b");
  EXPECT_EQ(ListedFormula("short"), "");
}

}  // namespace
