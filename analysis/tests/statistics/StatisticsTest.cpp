// The statistics grid, its clipboard text and the dialog's size on the screen.
#include <QScrollBar>

#include <stdexcept>

#include "analysis/statistics/StatDialogU.h"
#include "analysis/tests/ReferenceNumbers.h"
#include "analysis/tests/window/WindowFixture.h"
#include "foundation/conversion/NumberText.h"

namespace {

// Cells in the given rows.
class TRows : public tselcol {
public:
  explicit TRows(std::vector<int32_t> rows, bool fail = false) : rows_(std::move(rows)), fail_(fail) {}
  void ForEachCell(const std::function<void(int32_t, int32_t)>& callback) const override {
    if (fail_) throw std::runtime_error("walk");
    for (int32_t r : rows_) callback(1, r);
  }

private:
  std::vector<int32_t> rows_;
  bool fail_;
};

class StatisticsTest : public WindowFixture {};

TEST_F(StatisticsTest, GridOfEveryColumn) {
  TTable& t = Make({1, 2, 3}, {{"v", {1, 2, 3}}});
  t.Column(1)->Decimals = 4;
  const std::vector<TStatLine> grid = StatisticsGrid(t, nullptr);
  ASSERT_EQ(grid.size(), 3u);
  EXPECT_EQ(grid[0][2].Text, LstrPlain(1052));
  EXPECT_TRUE(grid[0][0].Centred);
  std::vector<std::string> v;
  for (const TStatCell& c : grid[2]) v.push_back(c.Text);
  EXPECT_EQ(v, (std::vector<std::string>{"v", "", "3", "1.0000", "3.0000", "2.0000", "6.0000", "14.0000", "0.8165",
                                         "1.0000"}));
  EXPECT_TRUE(grid[2][0].Centred);
  EXPECT_FALSE(grid[2][3].Centred);
  // Two selected rows count alone.
  const TRows two({1, 2});
  EXPECT_EQ(StatisticsGrid(t, &two)[2][2].Text, "2");
}

TEST_F(StatisticsTest, ClipboardTextWithItsOwnMark) {
  TTable& t = Make({1, 2}, {{"v", {0.5, 1.5}}});
  const char program = ProgramDecimalSeparator();
  const std::string text = StatisticsClipboardText(t, nullptr, ',');
  EXPECT_EQ(ProgramDecimalSeparator(), program);
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(text.substr(at, end - at));
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  EXPECT_EQ(lines[0].substr(0, 3), "\tt\t");
  EXPECT_EQ(lines[1][0], '\t');
  EXPECT_NE(lines[5].find("1,00"), std::string::npos) << lines[5];
  const TRows failing({}, true);
  EXPECT_ANY_THROW(StatisticsClipboardText(t, &failing, ','));
  EXPECT_EQ(ProgramDecimalSeparator(), program) << "the program's mark is back after a throw";
}

TEST_F(StatisticsTest, DialogSizeFollowsTheGrid) {
  TTable& small = Make({1, 2}, {}, "Small");
  auto* dialog = Create<Tstatdialog>(nullptr, &small, nullptr);
  platform::ScriptNextModalLoop([&](platform::HWND) {
    harness::Settle();
    EXPECT_LT(dialog->Width(), 321);
    EXPECT_EQ(dialog->Left(), (320 - dialog->Width()) / 2);
    EXPECT_FALSE(dialog->View->ScrollBar->isVisible());
    dialog->SetModalResult(mrOk);
  });
  ExecuteDialog(dialog);

  std::vector<std::pair<std::string, std::vector<double>>> ys;
  for (int i = 0; i < 7; ++i) ys.push_back({"column" + std::to_string(i), {1000.25, 2000.5}});
  TTable& wide = Make({1, 2}, ys, "Wide");
  auto* w = Create<Tstatdialog>(nullptr, &wide, nullptr);
  platform::ScriptNextModalLoop([&](platform::HWND) {
    harness::Settle();
    EXPECT_EQ(w->ClientWidth(), 320);
    EXPECT_TRUE(w->View->ScrollBar->isVisible());
    EXPECT_EQ(w->View->ScrollBar->singleStep(), 10);
    w->SetModalResult(mrOk);
  });
  ExecuteDialog(w);
}

// Mean and both deviations against numpy's (reference/gen_integral_statistics.py).
TEST_F(StatisticsTest, AgreesWithNumpy) {
  const auto lines = ReadReferenceNumbers("integral-statistics-reference.txt");
  ASSERT_GT(lines.size(), 1000u);
  std::vector<double> y;
  for (size_t i = 1; i < lines.size(); ++i) y.push_back(lines[i][1]);
  std::vector<double> x(y.size());
  for (size_t i = 0; i < x.size(); ++i) x[i] = static_cast<double>(i);
  TTable& t = Make(x, {{"y", y}});
  TColumnStatistics s;
  t.Columns->ColumnStatistics(2, CurrentMeasurement(), -1, nullptr, s);
  EXPECT_NEAR(s.Mean, lines[0][0], 1e-12 * lines[0][0]);
  EXPECT_NEAR(s.StdDevPopulation, lines[0][1], 1e-12 * lines[0][1]);
  EXPECT_NEAR(s.StdDevSample, lines[0][2], 1e-12 * lines[0][2]);
}

}  // namespace
