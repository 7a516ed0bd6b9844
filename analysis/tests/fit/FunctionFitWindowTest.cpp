// The function-fit window on tables of the activity: the formula list and the remembered formula,
// the coefficient edits and Fix boxes, Refine, the kept column, the pin's gestures on the graph
// and the movable label.
#include <cfenv>
#include <cmath>
#include <cstring>

#include <QAbstractItemView>
#include <QPainter>

#include "analysis/fit/FunctionFitWindowU.h"
#include "analysis/fit/MovableTextWindowUCE.h"
#include "analysis/fit/model/FitFormulas.h"
#include "analysis/fit/model/FitModel.h"
#include "analysis/tests/window/WindowFixture.h"
#include "data/tables/ColumnType.h"
#include "data/tables/Table.h"
#include "foundation/text/LanguageFile.h"
#include "numerics/fit/Marquardt.h"
#include "platform/lcl/Forms.h"
#include "platform/win/qt/DeviceScreen.h"

namespace {

constexpr int32_t Line = 0, Quadratic = 2, Exponential = 5, Logistic = 8, Root = 11;

class FitWindowTest : public WindowFixture {
protected:
  void TearDown() override {
    harness::Shell().PrimaryButtonDown = false;
    WindowFixture::TearDown();
  }
  TTable& Rising(int32_t n = 21) {
    std::vector<double> t, v;
    for (int i = 0; i < n; ++i) {
      t.push_back(i * 0.5);
      v.push_back(5 / (1 + std::exp(-1.3 * (i * 0.5 - 4))) + 0.05 * std::sin(7.0 * i));
    }
    return Make(t, {{"v", v}});
  }
  TFunctionFitWindow* Open(TTable& t) {
    return Create<TFunctionFitWindow>(nullptr, &t, 2, &Styles(t), 0, -1, 0, -1, 0, -1);
  }
  static void Choose(TFunctionFitWindow* w, int32_t index) {
    w->li_typelist->SetItemIndex(index);
    w->TypeListSelect();
  }
  static std::vector<double> Params(TFunctionFitWindow* w) {
    TFitVector v{};
    int32_t n = 0;
    w->Model->GetParams(v, n);
    return {v.begin() + 1, v.begin() + 1 + n};
  }
  static std::vector<double> Shown(TFunctionFitWindow* w) {
    std::vector<double> out;
    for (int32_t i = 1; i <= w->Model->NPar; ++i) out.push_back(std::stod(w->Edits[static_cast<size_t>(i)]->Text()));
    return out;
  }
  // The screen, with the open list of Dropped where Qt shows it.
  static ::testing::AssertionResult Golden(const std::string& name, TComboBox* Dropped = nullptr) {
    harness::Settle();
    QImage screen = platform::DeviceScreen::Instance().Grab();
    if (Dropped) {
      QWidget* list = Dropped->Combo()->view()->window();
      QPainter painter(&screen);
      painter.drawImage(list->mapToGlobal(QPoint()) - harness::ScreenWidget()->mapToGlobal(QPoint()),
                        list->grab().toImage());
    }
    return harness::MatchesGolden(screen, std::filesystem::path(KESTO_TEST_DATA) / "golden", name);
  }
};

TEST_F(FitWindowTest, ListsTheFormulasAndReopensOnTheLastWithAFreshGuess) {
  TTable& t = Rising();
  auto* w = Open(t);
  Run(w, [&] {
    ASSERT_EQ(w->li_typelist->Items().Count(), FitFormulaCount);
    for (int32_t i = 0; i < FitFormulaCount; ++i)
      EXPECT_EQ(w->li_typelist->Items()[i], FitFormulaText(i + 1).substr(7)) << i;
    EXPECT_TRUE(w->ResultReady);
    EXPECT_FALSE(w->id_addtable->Visible());
    EXPECT_EQ(w->id_addcolumn->Caption(), Lstr(1016));
    EXPECT_TRUE(Golden("fit-line-guess"));
    w->li_typelist->SetDroppedDown(true);
    EXPECT_TRUE(Golden("fit-formula-list", w->li_typelist));
    w->li_typelist->SetDroppedDown(false);
    Choose(w, Logistic);
    w->id_aa->SetText("3");
  });
  auto* again = Open(t);
  Run(again, [&] {
    EXPECT_EQ(again->li_typelist->ItemIndex(), Logistic);
    auto fresh = CreateFitModel(Logistic + 1, again->DataXMin, again->DataXMax, again->DataYMin, again->DataYMax);
    again->View().LoadProcess(*fresh, 1.0, again->XMin, again->XMax);
    GuessFitModel(*fresh);
    EXPECT_DOUBLE_EQ(again->Model->Params[1], fresh->Params[1]);
  });
}

TEST_F(FitWindowTest, CoefficientsAndFixBoxes) {
  TTable& t = Rising();
  auto* w = Open(t);
  Run(w, [&] {
    // Two parameters: a and b shown, the rest hidden.
    Choose(w, Line);
    for (size_t i = 1; i <= 5; ++i) {
      EXPECT_EQ(w->Edits[i]->Visible(), i <= 2) << i;
      EXPECT_EQ(w->FixBoxes[i]->Visible(), i <= 2) << i;
      EXPECT_EQ(w->ParamLabels[i]->Visible(), i <= 2) << i;
    }
    EXPECT_EQ(Shown(w), Params(w));
    // A box checked for c is unchecked after two parameters and back.
    Choose(w, Quadratic);
    w->FixBoxes[3]->SetChecked(true);
    Choose(w, Line);
    Choose(w, Quadratic);
    EXPECT_FALSE(w->FixBoxes[3]->Checked());
    // "a:" tapped twice: free again.
    w->ParamLabels[1]->Click();
    EXPECT_FALSE(w->id_aa->Enabled());
    EXPECT_TRUE(w->FixBoxes[1]->Checked());
    w->ParamLabels[1]->Click();
    EXPECT_TRUE(w->id_aa->Enabled());
    EXPECT_FALSE(w->FixBoxes[1]->Checked());
    // The box alone fixes a for Refine.
    w->FixBoxes[1]->SetChecked(true);
    const double a = w->Model->Params[1];
    w->bu_AutoFit->Click();
    EXPECT_EQ(w->Model->Params[1], a);
    EXPECT_NE(w->LastRefine.Steps, 0);
  });
}

TEST_F(FitWindowTest, TypedCoefficientsDecideTheResult) {
  TTable& t = Rising();
  auto* w = Open(t);
  Run(w, [&] {
    const double a = w->Model->Params[1];
    w->id_aa->SetText("x");
    EXPECT_EQ(w->Model->Params[1], a);
    EXPECT_FALSE(w->OkBtn->Enabled());
    EXPECT_EQ(w->id_hint->Caption(), LstrByName("InvalidCoefs"));
    EXPECT_FALSE(w->FitGraph()->PinText->Visible());
    w->id_aa->SetText("2.5");
    EXPECT_EQ(w->Model->Params[1], 2.5);
    EXPECT_TRUE(w->OkBtn->Enabled());
    EXPECT_TRUE(w->id_hint->Caption().empty());
    // b = 0 of the exponential: not a result until the guess again.
    Choose(w, Exponential);
    w->id_bb->SetText("0");
    EXPECT_EQ(w->Model->Params[2], 0.0);
    EXPECT_FALSE(w->OkBtn->Enabled());
    EXPECT_EQ(w->id_hint->Caption(), LstrByName("InvalidCoefs"));
    EXPECT_TRUE(w->id_hint->Visible());
    EXPECT_TRUE(Golden("fit-invalid-coefficients"));
    Choose(w, Exponential);
    EXPECT_TRUE(w->OkBtn->Enabled());
    // A curve beside the data: no quality.
    Choose(w, Root);
    w->id_bb->SetText("1");
    w->id_cc->SetText("-1000");
    EXPECT_EQ(w->id_q->Caption(), " - ");
  });
}

TEST_F(FitWindowTest, RefineShowsTheFinalParametersAndKeepsThemAsAColumn) {
  TTable& t = Rising();
  auto* w = Open(t);
  std::vector<double> kept;
  std::unique_ptr<TFunctionFit> fitted;
  EXPECT_EQ(Run(w,
                [&] {
                  Choose(w, Logistic);
                  std::fenv_t before{}, after{};
                  std::fegetenv(&before);
                  w->bu_AutoFit->Click();
                  std::fegetenv(&after);
                  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
                  EXPECT_EQ(w->LastRefine.End, TRefineEnd::Converged);
                  EXPECT_EQ(Shown(w), Params(w));
                  EXPECT_FALSE(w->FitRunning);
                  EXPECT_TRUE(w->Enabled());
                  EXPECT_TRUE(w->id_hint->Caption().empty());
                  EXPECT_NEAR(w->Model->Params[1], 5, 0.2);
                  EXPECT_TRUE(Golden("fit-logistic-refined"));
                  kept = Params(w);
                  w->OkBtn->Click();
                }),
            mrOk);
  ASSERT_EQ(t.Columns->Count, 3);
  const TColumnType* c = t.Column(2);
  EXPECT_EQ(c->Name, LstrFmt(1032, "v"));
  EXPECT_EQ(c->Kind(), ChanKind::Formula);
  auto model = CreateFitModel(Logistic + 1, 0, 1, 0, 1);
  model->NPar = static_cast<int32_t>(kept.size());
  for (size_t i = 0; i < kept.size(); ++i) model->Params[i + 1] = kept[i];
  for (int32_t r = 1; r <= 21; ++r) {
    const double expected = model->ValueAt((r - 1) * 0.5);
    EXPECT_NEAR(ValueOf(*t.Columns, 3, r), expected, 1e-12 * std::abs(expected)) << r;
  }
}

TEST_F(FitWindowTest, RefineStopsOnATap) {
  TTable& t = Rising();
  auto* w = Open(t);
  Run(w, [&] {
    Choose(w, Logistic);
    harness::Shell().PrimaryButtonDown = true;
    w->bu_AutoFit->Click();
    harness::Shell().PrimaryButtonDown = false;
    EXPECT_EQ(w->LastRefine.End, TRefineEnd::Stopped);
    EXPECT_EQ(w->LastRefine.Steps, 1);
    EXPECT_EQ(Shown(w), Params(w));
  });
}

TEST_F(FitWindowTest, ASolverWithoutPivotSaysSoAndKeepsTheLastAcceptedStep) {
  TTable& t = Rising();
  auto* w = Open(t);
  Run(w, [&] {
    Choose(w, Logistic);
    harness::Shell().Boxes.clear();
    SetNoPivotAfter(2);
    std::fenv_t before{}, after{};
    std::fegetenv(&before);
    w->bu_AutoFit->Click();
    std::fegetenv(&after);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    EXPECT_EQ(w->LastRefine.End, TRefineEnd::NoPivot);
    EXPECT_EQ(w->LastRefine.Steps, 2);
    ASSERT_EQ(harness::Shell().Boxes.size(), 1u);
    EXPECT_EQ(harness::Shell().Boxes[0].Text, Lstr(496));
    EXPECT_EQ(harness::Shell().Boxes[0].Caption, Lstr(289));
    EXPECT_EQ(Shown(w), Params(w));
    EXPECT_TRUE(w->Enabled());
    EXPECT_FALSE(w->FitRunning);
  });
}

TEST_F(FitWindowTest, PinGesturesOnTheGraph) {
  TTable& t = Rising();
  auto* w = Open(t);
  Run(w, [&] {
    Choose(w, Line);
    tfitdrawwindow* g = w->FitGraph();
    auto pinPixel = [&] { return TPixel{g->XToPixel(g->Pin.X), g->YToPixel(g->Pin.Y)}; };
    ASSERT_FALSE(g->Pin.Closed);
    EXPECT_TRUE(g->PinText->Visible());
    // A tap on the open pin closes it, a second opens it.
    for (const bool closed : {true, false}) {
      const TPixel p = pinPixel();
      g->MouseDown(mbLeft, {}, p.X + 5, p.Y);
      g->MouseUp(mbLeft, {}, p.X + 5, p.Y);
      EXPECT_EQ(g->Pin.Closed, closed);
    }
    EXPECT_TRUE(Golden("fit-pin-open"));
    // A drag of the curve with the pin open moves it and frees every parameter.
    w->FixBoxes[1]->SetChecked(true);
    const double x = g->Pin.X + (g->Scales.XHigh - g->Scales.XLow) / 3;
    const TPixel on{g->XToPixel(x), g->YToPixel(w->Model->ValueAt(x))};
    const double b = w->Model->Params[2];
    harness::Shell().PrimaryButtonDown = true;
    g->MouseDown(mbLeft, {}, on.X, on.Y);
    g->MouseMove({}, on.X, on.Y - 10);
    harness::Shell().PrimaryButtonDown = false;
    g->MouseUp(mbLeft, {}, on.X, on.Y - 10);
    EXPECT_FALSE(w->FixBoxes[1]->Checked());
    EXPECT_NE(w->Model->Params[2], b);
    EXPECT_EQ(Shown(w), Params(w));
    // With the pin closed the same drag reshapes about the pin, which stays on the curve.
    const TPixel p = pinPixel();
    g->MouseDown(mbLeft, {}, p.X + 5, p.Y);
    g->MouseUp(mbLeft, {}, p.X + 5, p.Y);
    ASSERT_TRUE(g->Pin.Closed);
    const TPixel grab{g->XToPixel(x), g->YToPixel(w->Model->ValueAt(x))};
    harness::Shell().PrimaryButtonDown = true;
    g->MouseDown(mbLeft, {}, grab.X, grab.Y);
    g->MouseMove({}, grab.X, grab.Y - 15);
    harness::Shell().PrimaryButtonDown = false;
    g->MouseUp(mbLeft, {}, grab.X, grab.Y - 15);
    EXPECT_NEAR(w->Model->ValueAt(g->Pin.X), g->Pin.Y, 1e-9 * (1 + std::abs(g->Pin.Y)));
    EXPECT_TRUE(Golden("fit-pin-closed"));
    // The line through the origin: grey at (0, 0), no tap opens it.
    Choose(w, 1);
    EXPECT_TRUE(g->Pin.Closed);
    EXPECT_EQ(g->Pin.X, 0.0);
    const TPixel origin = pinPixel();
    g->MouseDown(mbLeft, {}, origin.X, origin.Y);
    g->MouseUp(mbLeft, {}, origin.X, origin.Y);
    EXPECT_TRUE(g->Pin.Closed);
    // Invalid coefficients: no gesture.
    Choose(w, Line);
    w->id_aa->SetText("x");
    const double a = w->Model->Params[1];
    const TPixel q = pinPixel();
    g->MouseDown(mbLeft, {}, q.X + 5, q.Y);
    g->MouseUp(mbLeft, {}, q.X + 5, q.Y);
    EXPECT_FALSE(g->Pin.Closed);
    EXPECT_EQ(w->Model->Params[1], a);
  });
}

TEST_F(FitWindowTest, TheLabelSizesToItsTextAndFollowsItsParent) {
  auto* parent = new TPanel(nullptr);
  parent->SetBounds(0, 0, 320, 190);
  auto* label = new TMovableTextWindow(parent, true, false, 10, 0, "x");
  EXPECT_EQ(label->Left() + label->Width(), 320) << "at the top-right corner";
  const int32_t right = label->Left() + label->Width();
  label->SetText("a much longer text than before");
  EXPECT_EQ(label->Left() + label->Width(), right) << "grows leftwards";
  EXPECT_GT(label->Width(), 40);
  // Dragged anywhere: the press point's offset carries it.
  label->MouseDown(mbLeft, {}, 2, 2);
  label->MouseMove({}, 2 - 120, 2 + 40);
  label->MouseUp(mbLeft, {}, 2, 2);
  EXPECT_EQ(label->Left(), right - label->Width() - 120);
  EXPECT_EQ(label->Top(), 40);
  label->SetBounds(100, 60, label->Width(), label->Height());
  parent->SetBounds(0, 0, 160, 95);
  label->WndProc(WM_PARENT_RESIZED, 320 | (190 << 16), 0);
  EXPECT_EQ(label->Left(), 50);
  EXPECT_EQ(label->Top(), 30);
  label->WndProc(WM_PARENT_RESIZED, 0, 0);
  EXPECT_EQ(label->Left(), 50) << "a previous size of 0 leaves it";
  delete parent;
}

}  // namespace
