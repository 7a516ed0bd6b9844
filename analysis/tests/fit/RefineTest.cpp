// The formulas of the fit window, their first curve and estimate, and the Refine loop.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>

#include "analysis/fit/model/FitFormulas.h"
#include "analysis/fit/model/Refine.h"
#include "analysis/tests/AnalysisFixture.h"
#include "numerics/NumericsState.h"
#include "numerics/fit/Marquardt.h"
#include "testing/RecordingShell.h"

namespace {

std::unique_ptr<TFunctionFit> Logistic() {
  auto m = CreateFitModel(9, 0, 10, 0, 5);
  for (int i = 0; i <= 40; ++i) {
    const double x = i * 0.25;
    m->AddPoint(x, 5 / (1 + std::exp(-1.3 * (x - 4))) + 0.05 * std::sin(7.0 * i));
  }
  GuessFitModel(*m);
  return m;
}

TEST(FitFormulas, TextsCreatorsAndTheFirstCurve) {
  EXPECT_EQ(LastFitFormula(), -1);
  for (int32_t i = 1; i <= FitFormulaCount; ++i) {
    // Listed from the eighth character: every text starts with "f(x) = ".
    EXPECT_EQ(FitFormulaText(i).substr(0, 7), "f(x) = ") << i;
    // One point gives an empty data box; the creator widens it and the first curve is finite.
    auto m = CreateFitModel(i, 2, 2, 3, 3);
    ASSERT_TRUE(m) << i;
    EXPECT_LT(m->XMin, m->XMax);
    EXPECT_LT(m->YMin, m->YMax);
    // Without points the guess keeps the default parameters and the estimate changes nothing.
    GuessFitModel(*m);
    EXPECT_GE(m->ParamCount(), 1) << i;
    for (int32_t p = 1; p <= m->ParamCount(); ++p) EXPECT_EQ(m->Params[static_cast<size_t>(p)], 0) << i;
    m->Params[1] = 7;
    EXPECT_FALSE(EstimateFitModel(*m));
    EXPECT_EQ(m->Params[1], 7);
  }
  EXPECT_FALSE(CreateFitModel(0, 0, 1, 0, 1));
  EXPECT_FALSE(CreateFitModel(17, 0, 1, 0, 1));
}

TEST(FitFormulas, AFailedEstimateRestoresTheParameters) {
  // The Gauss estimate fails on a window symmetric about the peak.
  auto m = CreateFitModel(10, -2, 2, 0, 1);
  for (int i = -4; i <= 4; ++i) m->AddPoint(i * 0.5, std::exp(-i * i * 0.25));
  GuessFitModel(*m);
  const TFitVector guessed = m->Params;
  EXPECT_FALSE(EstimateFitModel(*m));
  EXPECT_EQ(m->Params, guessed);
  auto line = CreateFitModel(1, 0, 3, 0, 3);
  for (int i = 0; i <= 3; ++i) line->AddPoint(i, 2 * i + 1);
  GuessFitModel(*line);
  EXPECT_TRUE(EstimateFitModel(*line));
  EXPECT_NEAR(line->Params[1], 2, 1e-12);
  EXPECT_NEAR(line->Params[2], 1, 1e-12);
}

class RefineTest : public ::testing::Test {
protected:
  void SetUp() override { harness::Shell().Install(); }
  TFitFlags Free() const { return TFitFlags{}; }
};

TEST_F(RefineTest, ReachesWhatTheEngineReachesAloneAndKeepsTheEnvironment) {
  auto window = Logistic();
  auto alone = Logistic();
  ASSERT_EQ(alone->StartFit(Free()), TFitStatus::Ok);
  TFitStatus status = TFitStatus::Ok;
  int32_t steps = 0;
  bool done = false;
  while (!done && status == TFitStatus::Ok) {
    done = alone->FitStep(status);
    ++steps;
  }
  alone->EndFit();

  int32_t calls = 0;
  const TRefineResult r = RefineFit(*window, Free(), [&] { ++calls; });
  EXPECT_EQ(r.End, TRefineEnd::Converged);
  EXPECT_EQ(r.Steps, steps);
  EXPECT_EQ(calls, steps);
  for (int p = 1; p <= 3; ++p) EXPECT_NEAR(window->Params[p], alone->Params[p], 1e-10 * std::abs(alone->Params[p]));

  // Whatever the fit raises or sets, the environment comes back as it was.
  auto again = Logistic();
  std::fesetround(FE_DOWNWARD);
  std::feclearexcept(FE_ALL_EXCEPT);
  std::fenv_t before;
  std::fegetenv(&before);
  RefineFit(*again, Free(), {});
  std::fenv_t after;
  std::fegetenv(&after);
  std::fesetround(FE_TONEAREST);
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

TEST_F(RefineTest, EveryParameterFixedRunsThirtySixSteps) {
  auto m = Logistic();
  TFitFlags fixed{};
  for (int p = 1; p <= m->ParamCount(); ++p) fixed[static_cast<size_t>(p)] = true;
  const TFitVector guessed = m->Params;
  const TRefineResult r = RefineFit(*m, fixed, {});
  EXPECT_EQ(r.End, TRefineEnd::Converged);
  EXPECT_EQ(r.Steps, 36);
  EXPECT_EQ(m->Params, guessed);
}

TEST_F(RefineTest, ATapOrEscapeStopsAfterThatStep) {
  for (const bool tap : {true, false}) {
    auto m = Logistic();
    int32_t calls = 0;
    const TRefineResult r = RefineFit(*m, Free(), [&] {
      if (++calls == 2) {
        if (tap) harness::Shell().PrimaryButtonDown = true;
        else harness::Shell().KeysDown.insert(27);
      }
    });
    harness::Shell().PrimaryButtonDown = false;
    harness::Shell().KeysDown.clear();
    EXPECT_EQ(r.End, TRefineEnd::Stopped) << tap;
    EXPECT_EQ(r.Steps, 2) << tap;
  }
}

TEST_F(RefineTest, FailuresEndQuietlyWithTheLastAcceptedParameters) {
  // No points: nothing runs.
  auto empty = CreateFitModel(1, 0, 1, 0, 1);
  GuessFitModel(*empty);
  EXPECT_EQ(RefineFit(*empty, Free(), {}).End, TRefineEnd::NoPoints);
  // Squares beyond the largest double: the chi-square is not finite at the start.
  auto huge = CreateFitModel(1, 0, 1, -1e308, 1e308);
  huge->AddPoint(0, 1e308);
  huge->AddPoint(1, -1e308);
  huge->AddPoint(2, 1e308);
  huge->NPar = 2;
  huge->Params[1] = 0;
  huge->Params[2] = -1e308;
  const TFitVector kept = huge->Params;
  const TRefineResult r = RefineFit(*huge, Free(), {});
  EXPECT_EQ(r.End, TRefineEnd::Failed);
  EXPECT_EQ(huge->Params, kept);
}

TEST_F(RefineTest, NoPivotEndsTheRefineWithTheLastAcceptedParameters) {
  // StartFit solves once, every FitStep once more.
  for (const int32_t solves : {0, 3}) {
    SetNoPivotAfter(-1);
    auto alone = Logistic();
    ASSERT_EQ(alone->StartFit(Free()), TFitStatus::Ok);
    TFitStatus status = TFitStatus::Ok;
    for (int32_t i = 1; i < solves; ++i) alone->FitStep(status);
    auto m = Logistic();
    const TFitVector guessed = m->Params;
    SetNoPivotAfter(solves);
    const TRefineResult r = RefineFit(*m, Free(), {});
    EXPECT_EQ(r.End, TRefineEnd::NoPivot) << solves;
    EXPECT_EQ(r.Steps, solves) << solves;
    EXPECT_EQ(m->Params, solves == 0 ? guessed : alone->Params) << solves;
  }
  ResetNumericsState();
  auto again = Logistic();
  EXPECT_EQ(RefineFit(*again, Free(), {}).End, TRefineEnd::Converged) << "the reset takes the hook off";
}

}  // namespace
