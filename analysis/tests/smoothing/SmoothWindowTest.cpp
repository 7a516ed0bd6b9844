// The smoothing window on tables of the activity: the methods' controls, Start's messages, the
// four results and the remembered settings.
#include <cmath>

#include "analysis/smoothing/SmoothWindowU.h"
#include "analysis/startup/AnalysisStartup.h"
#include "interface/boxwindow/Detection.h"
#include "analysis/tests/window/WindowFixture.h"
#include "platform/win/qt/DeviceScreen.h"
#include "analysis/window/NumPointsDlgU.h"
#include "foundation/text/LanguageFile.h"
#include "platform/lcl/Forms.h"

namespace {

class SmoothWindowTest : public WindowFixture {
protected:
  void SetUp() override {
    WindowFixture::SetUp();
    LoadSmoothMethodNames();
  }
  TTable& Noisy(int32_t n = 30) {
    std::vector<double> t, v;
    for (int i = 0; i < n; ++i) {
      t.push_back(i);
      v.push_back(std::sin(i * 0.2) + 0.1 * std::cos(i * 5.0));
    }
    return Make(t, {{"v", v}});
  }
  TSmoothWindow* Open(TTable& t) { return Create<TSmoothWindow>(nullptr, &t, 2, &Styles(t), 0, -1, 0, -1, 0, -1); }
  static void Choose(TComboBox* box, int32_t index) {
    box->SetItemIndex(index);
    if (box->OnSelect) box->OnSelect(box);
  }
};

TEST_F(SmoothWindowTest, MethodsShowTheirControls) {
  TTable& t = Noisy();
  auto* w = Open(t);
  Run(w, [&] {
    ASSERT_EQ(w->li_typelist->Items().Count(), 3);
    EXPECT_EQ(w->li_typelist->Items()[0], Lstr(1034));
    EXPECT_EQ(w->id_cc->Text(), LstrByNameFmt("Smoothed", "v"));
    struct Case {
      int32_t Position;
      bool Down;
      int32_t Type;
      bool Factor, Enabled, Width;
    };
    const Case cases[] = {{0, false, SmoothFilter, false, false, true},
                          {1, false, SmoothAutoSpline, true, false, false},
                          {1, true, SmoothSpline, true, true, false},
                          {2, false, SmoothBezier, false, false, false}};
    for (const Case& c : cases) {
      w->id_AMButton->SetDown(c.Down);
      Choose(w->li_typelist, c.Position);
      EXPECT_EQ(w->MethodType, c.Type);
      EXPECT_EQ(w->id_aa->Visible(), c.Factor) << c.Type;
      EXPECT_EQ(w->id_AMButton->Visible(), c.Factor) << c.Type;
      EXPECT_EQ(w->id_aa->Enabled(), c.Enabled) << c.Type;
      EXPECT_EQ(w->id_dd->Visible(), c.Width) << c.Type;
      EXPECT_EQ(w->WidthUp->Visible(), c.Width) << c.Type;
      if (c.Type == SmoothFilter) {
        EXPECT_EQ(w->id_dd->Text(), "1");
      }
    }
  });
}

TEST_F(SmoothWindowTest, StartReportsFailuresByCode) {
  TTable& t = Make({1, 3, 2, 4}, {{"v", {1, 2, 3, 4}}});
  auto* w = Open(t);
  Run(w, [&] {
    // Four points: too few for the spline; Bezier runs.
    w->id_AMButton->SetDown(true);
    Choose(w->li_typelist, 1);
    Boxes.clear();
    w->bu_start->Click();
    EXPECT_FALSE(w->ResultReady);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, LstrFmt(520, "8"));
    EXPECT_EQ(Boxes[0].Caption, Lstr(289));
    EXPECT_EQ(Boxes[0].Flags, 48u);
    EXPECT_EQ(w->id_hint->Caption(), LstrFmt(520, "8"));
    Choose(w->li_typelist, 2);
    w->bu_start->Click();
    EXPECT_TRUE(w->ResultReady);
    EXPECT_TRUE(w->id_hint->Caption().empty());
  });
}

TEST_F(SmoothWindowTest, ReplaceColumnWritesTheSmoothedRows) {
  TTable& t = Noisy();
  auto* w = Open(t);
  std::vector<double> expected;
  EXPECT_EQ(Run(w,
                [&] {
                  w->id_dd->SetText("2");
                  w->bu_start->Click();
                  ASSERT_TRUE(w->ResultReady);
                  for (int32_t r = 1; r <= 30; ++r) expected.push_back(w->Process->ResultForRow(r));
                  w->id_replacecolumn->SetChecked(true);
                  w->ResultOptionChanged();
                  EXPECT_FALSE(w->id_cc->Visible());
                  EXPECT_FALSE(w->id_replaceDataset->Enabled()) << "never for the moving average";
                  w->OkBtn->Click();
                }),
            mrOk);
  for (int32_t r = 1; r <= 30; ++r) EXPECT_DOUBLE_EQ(ValueOf(*t.Columns, 2, r), expected[static_cast<size_t>(r - 1)]);
}

TEST_F(SmoothWindowTest, ReplaceDataAsksForThePointsAndResamples) {
  TTable& t = Noisy();
  auto* w = Open(t);
  EXPECT_EQ(Run(w,
                [&] {
                  Choose(w->li_typelist, 1);
                  w->bu_start->Click();
                  ASSERT_TRUE(w->ResultReady);
                  ASSERT_TRUE(w->id_replaceDataset->Enabled());
                  w->id_replaceDataset->SetChecked(true);
                  platform::ScriptNextModalLoop([](platform::HWND) {
                    harness::Settle();
                    auto* dlg = dynamic_cast<TNumPointsDlg*>(Screen->ActiveForm());
                    ASSERT_TRUE(dlg);
                    EXPECT_EQ(dlg->id_NumPoints->Text(), "30");
                    dlg->id_NumPoints->SetText("12");
                    harness::Shell().Answers.push_back(mrYes);
                    dlg->OKBtn->Click();
                  });
                  w->OkBtn->Click();
                }),
            mrOk);
  EXPECT_EQ(t.Columns->RowCount(), 12);
  EXPECT_DOUBLE_EQ(ValueOf(*t.Columns, 1, 12), 29);
}

TEST_F(SmoothWindowTest, ASecondWindowRestoresTheSettingsOnce) {
  TTable& t = Noisy();
  auto* first = Open(t);
  Run(first, [&] {
    Choose(first->li_typelist, 0);
    first->id_dd->SetText("3");
  });
  EXPECT_EQ(SmoothSettings().Method, 0);
  EXPECT_EQ(SmoothSettings().Width, "3");
  auto* second = Open(t);
  Run(second, [&] {
    EXPECT_EQ(second->MethodType, SmoothFilter);
    EXPECT_EQ(second->id_dd->Text(), "3");
    Choose(second->li_typelist, 0);
    EXPECT_EQ(second->id_dd->Text(), "1") << "forgotten after set-up";
  });
}

}  // namespace

namespace {

TEST_F(SmoothWindowTest, TheWindowsAreRegisteredAndTheMethodNamesLoadAtStart) {
  ResetSmoothMethodsState();
  TMainWindowCreators creators;
  AddAnalysisCreators(creators);
  ASSERT_TRUE(creators.Smooth);
  ASSERT_TRUE(creators.Derivative);
  ASSERT_TRUE(creators.Histogram);
  creators.LoadAnalysisTexts();
  EXPECT_EQ(SmoothMethodName(3), Lstr(1036));
  TTable& t = Noisy();
  for (const auto& create : {creators.Smooth, creators.Derivative, creators.Histogram}) {
    std::unique_ptr<TModalDialog> dialog = create(0, &t, 2, &Styles(t), 0, -1, 0, -1, 0, -1);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(AnalysisWindowOpen());
  }
  EXPECT_FALSE(AnalysisWindowOpen());
}

}  // namespace

namespace {

TEST_F(SmoothWindowTest, Pictures) {
  TTable& t = Noisy();
  auto* w = Open(t);
  Run(w, [&] {
    Choose(w->li_typelist, 1);
    w->bu_start->Click();
    harness::Settle();
    EXPECT_TRUE(harness::MatchesGolden(platform::DeviceScreen::Instance().Grab(),
                                       std::filesystem::path(KESTO_TEST_DATA) / "golden", "smooth-spline"));
    // The closing dialog offers all four results of a spline.
    ASSERT_TRUE(w->id_replaceDataset->Enabled());
    platform::ScriptNextModalLoop([&](platform::HWND) {
      harness::Settle();
      EXPECT_TRUE(harness::MatchesGolden(platform::DeviceScreen::Instance().Grab(),
                                         std::filesystem::path(KESTO_TEST_DATA) / "golden", "smooth-four-options"));
      Screen->ActiveForm()->SetModalResult(mrCancel);
    });
    w->OkSpeed->Click();
  });
}

}  // namespace
