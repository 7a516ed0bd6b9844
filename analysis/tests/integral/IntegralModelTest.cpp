// The integral's calculation and its kept column over tables of the activity.
#include <gtest/gtest.h>

#include "analysis/integral/model/IntegralModel.h"
#include "analysis/tests/ReferenceNumbers.h"
#include "analysis/window/model/ColumnView.h"
#include "analysis/window/model/Results.h"
#include "data/processes/FilterProcess.h"
#include "data/tests/tables/TablesFixture.h"

namespace {

class IntegralModelTest : public TablesFixture {
protected:
  TTable& Make(const std::vector<double>& x, const std::vector<double>& y) {
    auto cols = std::make_unique<TColumnCollection>(10, 10, static_cast<int32_t>(x.size()));
    AddValueList(*cols, "t", x, AxisX);
    AddValueList(*cols, "v", y);
    return NewTable("T" + std::to_string(++made_), std::move(cols));
  }
  int made_ = 0;
};

TEST_F(IntegralModelTest, RunningSumsFromTheInitialValue) {
  TTable& t = Make({0, 1, 2}, {2, 2, 2});
  const TColumnView view(t, 2, {}, {}, {});
  for (const auto& [initial, want] : {std::pair{0.0, std::vector<double>{0, 2, 4}}, std::pair{5.0, std::vector<double>{5, 7, 9}}}) {
    tintegral p;
    ASSERT_TRUE(RunIntegral(view, p, initial));
    EXPECT_EQ(p.OutputY.ToVector(), want) << initial;
  }
  TTable& zigzag = Make({0, 2, 1}, {1, 1, 1});
  TColumnView unsorted(zigzag, 2, {}, {}, {});
  tintegral p;
  EXPECT_TRUE(RunIntegral(unsorted, p, 0)) << "loading sorts the points";
}

TEST_F(IntegralModelTest, KeptColumnFollowsTheCurveOnEitherAxis) {
  TTable& t = Make({3, 0, 1, 2}, {1, 2, 4, 8});
  const TColumnView view(t, 2, {}, {}, {});
  tintegral p;
  ASSERT_TRUE(RunIntegral(view, p, 5));
  std::unique_ptr<TColumnType> own = IntegralResultColumn(view, p, "v*t", "m/s*s", true);
  EXPECT_EQ(own->AxisRole, AxisY2);
  EXPECT_EQ(own->Source->Kind, ChanKind::Formula);
  EXPECT_NE(own->Source->Name.find(";5)"), std::string::npos) << own->Source->Name;
  EXPECT_EQ(IntegralResultColumn(view, p, "v*t", "", false)->AxisRole, AxisY1);
  ASSERT_EQ(InsertResultColumn(t, std::move(own), true), TResultStatus::Done);
  // The window's curve equals the added column at every row, also out of x order.
  for (int32_t row = 1; row <= 4; ++row) {
    ASSERT_TRUE(p.HasPointForRow(row));
    EXPECT_DOUBLE_EQ(ValueOf(*t.Columns, 3, row), p.ResultForRow(row)) << row;
  }
}

// Against scipy's cumulative trapezoids (reference/gen_integral_statistics.py).
TEST_F(IntegralModelTest, AgreesWithScipysCumulativeTrapezoids) {
  const auto lines = ReadReferenceNumbers("integral-statistics-reference.txt");
  ASSERT_GT(lines.size(), 1000u);
  std::vector<double> x, y;
  for (size_t i = 1; i < lines.size(); ++i) {
    x.push_back(lines[i][0]);
    y.push_back(lines[i][1]);
  }
  TTable& t = Make(x, y);
  tintegral p;
  ASSERT_TRUE(RunIntegral(TColumnView(t, 2, {}, {}, {}), p, 0));
  ASSERT_EQ(p.OutputCount(), static_cast<int32_t>(x.size()));
  for (int32_t i = 1; i <= p.OutputCount(); ++i) {
    const double want = lines[static_cast<size_t>(i)][2];
    EXPECT_NEAR(p.OutputY.Value(i), want, 1e-12 * std::fabs(want)) << i;
  }
}

}  // namespace
