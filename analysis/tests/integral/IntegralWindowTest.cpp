// The integral window on tables of the activity: names, Start, both results, the failures and
// its pictures.
#include "analysis/integral/IntegralWindowU.h"
#include "analysis/startup/AnalysisStartup.h"
#include "analysis/tests/window/WindowFixture.h"
#include "foundation/collections/WaitRec.h"
#include "interface/boxwindow/Detection.h"
#include "platform/win/qt/DeviceScreen.h"

namespace {

class IntegralWindowTest : public WindowFixture {
protected:
  // v (m/s) over t (s).
  TTable& Speeds(const std::vector<double>& x, const std::vector<double>& v, const std::string& name = "Data") {
    TTable& t = Make(x, {{"v", v}}, name);
    t.Column(0)->UnitText = "s";
    t.Column(1)->UnitText = "m/s";
    return t;
  }
  TIntegralWindow* Open(TTable& t) { return Create<TIntegralWindow>(nullptr, &t, 2, &Styles(t), 0, -1, 0, -1, 0, -1); }
  static ::testing::AssertionResult Golden(const std::string& name) {
    return harness::MatchesGolden(platform::DeviceScreen::Instance().Grab(),
                                  std::filesystem::path(KESTO_TEST_DATA) / "golden", name);
  }
};

TEST_F(IntegralWindowTest, NamesStartAndTheColumnOnTheSecondAxis) {
  TTable& t = Speeds({0, 1, 2}, {2, 2, 2});
  auto* w = Open(t);
  EXPECT_EQ(Run(w,
                [&] {
                  EXPECT_EQ(w->id_bb->Text(), "v*t");
                  EXPECT_EQ(w->id_cc->Text(), "m/s*s");
                  EXPECT_EQ(w->id_aa->Text(), "0");
                  EXPECT_FALSE(w->id_replacecolumn->Visible()) << "replace is not offered";
                  EXPECT_TRUE(w->id_addcolumn->Checked());
                  w->id_aa->SetText("5");
                  w->bu_start->Click();
                  ASSERT_TRUE(w->ResultReady);
                  EXPECT_EQ(w->Process->OutputY.ToVector(), (std::vector<double>{5, 7, 9}));
                  EXPECT_TRUE(w->id_hint->Caption().empty());
                  Window().Take();
                  w->OkBtn->Click();
                }),
            mrOk);
  ASSERT_EQ(t.Columns->Count, 3);
  EXPECT_EQ(t.Column(2)->Name, "v*t");
  EXPECT_EQ(t.Column(2)->AxisRole, AxisY2);
  for (int32_t row = 1; row <= 3; ++row) EXPECT_EQ(ValueOf(*t.Columns, 3, row), 3.0 + 2 * row) << row;
  EXPECT_EQ(TableMessages(),
            (std::vector<platform::UINT>{platform::WM_TABLE_COLUMNS_CHANGED, platform::WM_ITEM_CHANGED}));
}

TEST_F(IntegralWindowTest, NewTableCarriesTheResultOnThePrimaryAxis) {
  TTable& t = Speeds({0, 1, 2}, {2, 2, 2});
  auto* w = Open(t);
  EXPECT_EQ(Run(w,
                [&] {
                  w->bu_start->Click();
                  w->id_addtable->SetChecked(true);
                  w->OkBtn->Click();
                }),
            mrOk);
  ASSERT_EQ(Acts.Tables.Count, 2);
  TTable* made = Acts.Tables.Table(1);
  EXPECT_EQ(made->Name(), "v*t");
  ASSERT_EQ(made->Columns->Count, 3);
  EXPECT_EQ(made->Column(2)->AxisRole, AxisY1);
  EXPECT_EQ(t.Columns->Count, 2) << "the analysed table is unchanged";
  platform::DispatchPostedMessages();
  int32_t posted = 0;
  for (const harness::TSeenMessage& m : Window().Messages) posted += m.Msg == platform::WM_DEFERRED_COMMAND;
  EXPECT_EQ(posted, 1);
}

TEST_F(IntegralWindowTest, FailuresGiveNoResult) {
  TTable& t = Speeds({0, 2, 1}, {2, 2, 2});
  auto* w = Open(t);
  Run(w, [&] {
    w->id_aa->SetText("abc");
    Shown.clear();
    w->bu_start->Click();
    EXPECT_FALSE(w->ResultReady) << "an unreadable initial value";
    EXPECT_TRUE(Shown.empty());
    w->id_aa->SetText("0");
    w->bu_start->Click();
    EXPECT_TRUE(w->ResultReady) << "unsorted x are sorted on loading";
  });
}

TEST_F(IntegralWindowTest, Pictures) {
  TTable& t = Speeds({0, 1, 2, 3, 4, 5}, {0, 1, 4, 9, 16, 25});
  auto* w = Open(t);
  Run(w, [&] {
    harness::Settle();
    EXPECT_TRUE(Golden("integral-before-start"));
    w->bu_start->Click();
    harness::Settle();
    EXPECT_TRUE(Golden("integral-second-axis"));
    w->ch_gridvisible->SetChecked(false);
    w->ch_gridvisibleClick(w->ch_gridvisible);
    harness::Settle();
    EXPECT_TRUE(Golden("integral-grid-off"));
  });
}

TEST_F(IntegralWindowTest, AHistogramStyleColumnIsDrawnAsBars) {
  TTable& t = Speeds({1, 2, 4}, {2, 3, 5});
  t.Column(1)->LineKind = 4;
  auto* w = Open(t);
  Run(w, [&] {
    harness::Settle();
    EXPECT_TRUE(Golden("integral-histogram-column"));
  });
}

TEST_F(IntegralWindowTest, RegisteredForTheMainWindow) {
  TMainWindowCreators creators;
  AddAnalysisCreators(creators);
  ASSERT_TRUE(creators.Integral);
  EXPECT_TRUE(creators.LoadAnalysisTexts);
  TTable& t = Speeds({0, 1, 2}, {2, 2, 2});
  std::unique_ptr<TModalDialog> dialog = creators.Integral(0, &t, 2, &Styles(t), 0, -1, 0, -1, 0, -1);
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(AnalysisWindowOpen());
  dialog.reset();
  EXPECT_FALSE(AnalysisWindowOpen());
}

}  // namespace
