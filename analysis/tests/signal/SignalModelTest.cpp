// The signal window's methods, its automatic ESPRIT and the results it leaves in the activity.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <map>
#include <numbers>
#include <set>

#include "analysis/signal/model/AutoEsprit.h"
#include "analysis/signal/model/SignalMethods.h"
#include "analysis/signal/model/SignalTables.h"
#include "analysis/tests/AnalysisFixture.h"
#include "analysis/window/model/Results.h"
#include "data/tables/ColumnCollection.h"
#include "data/tables/ColumnType.h"
#include "data/tables/Table.h"
#include "data/tests/tables/TablesFixture.h"
#include "foundation/text/LanguageFile.h"
#include "numerics/frequency/MethodCodes.h"
#include "numerics/processes/LP.h"
#include "numerics/processes/ORAProny.h"

namespace {

constexpr double Pi = std::numbers::pi;

double TwoTones(double Seconds) { return 0.25 + std::sin(2 * Pi * 2 * Seconds + 0.3) + 0.5 * std::sin(2 * Pi * 5 * Seconds - 1.0); }

// N samples of the 2 Hz and 5 Hz signal at 0.01 s.
void Load(TProcess& P, int32_t N) {
  P.ClearInput();
  for (int32_t i = 1; i <= N; ++i) P.AddPoint(i * 0.01, TwoTones(i * 0.01));
}

TEST(SignalMethods, TypesAndCreators) {
  EXPECT_EQ(SignalTypeFor(3, true), SignalAutoEsprit);
  EXPECT_EQ(SignalTypeFor(3, false), SignalEsprit);
  EXPECT_EQ(SignalTypeFor(4, true), SignalProny);
  EXPECT_EQ(SignalTypeFor(0, false), SignalFFT);
  auto make = [](int32_t type) { return SignalMethod(type).Creator(0, 1, 0, 1); };
  EXPECT_TRUE(dynamic_cast<TFFT*>(make(SignalFFT).get()));
  EXPECT_TRUE(dynamic_cast<TLP*>(make(SignalLP).get()));
  auto esprit = make(SignalEsprit);
  EXPECT_TRUE(dynamic_cast<TRESPRIT*>(esprit.get()) && !dynamic_cast<tREspritAuto*>(esprit.get()));
  EXPECT_TRUE(dynamic_cast<TORAProny*>(make(SignalProny).get()));
  EXPECT_TRUE(dynamic_cast<tREspritAuto*>(make(SignalAutoEsprit).get()));
}

TEST(SignalMethods, FrequencyUnits) {
  const std::pair<uint8_t, TFrequencyUnit> cases[] = {
      {0, {1.0, 1043}}, {1, {0.001, 1042}}, {2, {1.0, 1042}},     {3, {1.0, 1043}},
      {4, {60.0, 1043}}, {5, {3600.0, 1043}}, {6, {86400.0, 1043}},
  };
  for (const auto& [unit, expected] : cases) {
    const TFrequencyUnit u = FrequencyUnitFor(unit);
    EXPECT_NEAR(u.Factor, expected.Factor, 1e-12 * expected.Factor) << int(unit);
    EXPECT_EQ(u.Text, expected.Text) << int(unit);
  }
}

TEST(SignalMethods, SnapshotIntervalAndSinusoidCounts) {
  EXPECT_EQ(SnapshotInterval(2, 5000, false).Text(), "(4..512)");
  EXPECT_EQ(SnapshotInterval(2, 20, false).Text(), "(4..10)");
  EXPECT_EQ(SnapshotInterval(2, 200, true).Text(), "(4..40)");
  EXPECT_TRUE(SnapshotInterval(3, 8, false).Empty());
  struct Case {
    int32_t Type, N, Count;
  };
  const Case cases[] = {
      {SignalProny, 6, 1},      {SignalProny, 7, 2},  {SignalProny, 1000, 8}, {SignalProny, 3, 0},
      {SignalEsprit, 5, 0},     {SignalEsprit, 8, 2}, {SignalEsprit, 12, 4},  {SignalEsprit, 1000, 8},
      {SignalAutoEsprit, 12, 4}, {SignalFFT, 100, 0},  {SignalEsprit, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(SinusoidChoiceCount(c.Type, c.N), c.Count) << c.Type << " " << c.N;
  // Every count offered passes the method's own checks; one more does not.
  for (const int32_t n : {6, 7, 9, 12, 20}) {
    TRESPRIT esprit;
    TORAProny prony;
    Load(esprit, n);
    Load(prony, n);
    const int32_t pe = SinusoidChoiceCount(SignalEsprit, n), pp = SinusoidChoiceCount(SignalProny, n);
    if (pe > 0) {
      esprit.Calculate(1, pe, pe + 2);
      for (const int32_t code : {SpectralWrongParameter, SpectralSnapshotTooSmall, SpectralTooFewPoints,
                                 SpectralTooManySinusoids})
        EXPECT_NE(esprit.ErrorCode(), code) << n;
    }
    if (pp > 0) {
      prony.Calculate(1, pp, 0);
      EXPECT_NE(prony.ErrorCode(), SpectralWrongParameter) << n;
      EXPECT_NE(prony.ErrorCode(), SpectralTooManySinusoids) << n;
    }
  }
}

TEST(SignalMethods, EditTexts) {
  EXPECT_EQ(ReadDigits("25"), 25);
  EXPECT_EQ(ReadDigits("99999999999"), INT32_MAX);
  EXPECT_FALSE(ReadDigits(""));
  EXPECT_FALSE(ReadDigits("1e3"));
  const TMInterval m = SnapshotInterval(2, 20, false);
  struct Step {
    std::string Text;
    int32_t Direction;
    std::optional<std::string> Result;
  };
  const Step steps[] = {{"9", 1, "10"}, {"10", 1, std::nullopt}, {"5", -1, "4"},  {"4", -1, std::nullopt},
                        {"", 1, std::nullopt}, {"x", -1, std::nullopt}, {"99999999999", -1, "10"}, {"1", 1, "4"}};
  for (const Step& s : steps) EXPECT_EQ(StepMText(s.Text, s.Direction, m), s.Result) << s.Text << s.Direction;
  EXPECT_EQ(BoundedMText("", m), "10");
  EXPECT_EQ(BoundedMText("25", SnapshotInterval(2, 100, false)), "25");
  EXPECT_EQ(BoundedMText("25", m), "10");
  EXPECT_EQ(BoundedMText("2", m), "4");
  EXPECT_EQ(BoundedMText("99999999999", SnapshotInterval(2, 5000, false)), "512");
  for (const auto& [text, decimals] : std::map<std::string, int32_t>{{"2", 2}, {"5", 5}, {"999", 2}, {"", 2}, {"255", 255}})
    EXPECT_EQ(DecimalsFromText(text), decimals) << text;
}

class SignalTextsTest : public TablesFixture {};

TEST_F(SignalTextsTest, NamesAndMessages) {
  LoadSignalMethodNames();
  for (int32_t t = 1; t <= SignalMethodCount; ++t) EXPECT_EQ(SignalMethod(t).Name, Lstr(static_cast<uint16_t>(1037 + t)));
  EXPECT_EQ(ListValueText(0), LstrPlain(1044));
  EXPECT_EQ(ListValueText(12), "12");
  EXPECT_EQ(SignalFailureText(4, 2, 100, 8, ""), LstrByName("SignalErrorWrongParam"));
  EXPECT_EQ(SignalFailureText(5, 3, 100, 8, ""), LstrByNameFmt("SignalErrorWrongM", "5"));
  EXPECT_EQ(SignalFailureText(6, 2, 21, 8, ""), LstrByNameFmt("SignalErrorTooFewObservations", "10"));
  EXPECT_EQ(SignalFailureText(7, 8, 12, 4, ""), LstrByNameFmt("SignalErrorTooManyFrequencies", "4"));
  EXPECT_EQ(SignalFailureText(8, 2, 100, 8, ""), LstrByName("SignalErrorUnableFindEigenVals"));
  EXPECT_EQ(SignalFailureText(9, 2, 100, 8, ""), LstrByName("SignalErrorSingularity"));
  EXPECT_EQ(SignalFailureText(11, 2, 100, 8, "boom"), LstrByNameFmt("MethodFailed", "boom"));
  EXPECT_EQ(SignalFailureText(12, 2, 100, 8, ""), "");
  EXPECT_EQ(SignalFailureText(0, 2, 100, 8, ""), LstrByNameFmt("SignalErrorOther", "0"));
  EXPECT_EQ(SignalResultHint(10, ""), LstrByName("SignalErrorNoConvergence"));
  EXPECT_EQ(SignalResultHint(0, ""), "");
  for (const char* key : {"REspritRunning", "EspritFitOf", "PronyFitOf", "SignalErrorOther", "SignalErrorNoConvergence"}) {
    ClearTextFound();
    (void)LstrByName(key);
    EXPECT_TRUE(TextWasFound()) << key;
  }
}

// ESPRIT whose calculations are recorded, with chosen sums, a failure and a tap at chosen M.
class ScriptedAuto : public tREspritAuto {
public:
  std::vector<int32_t> Computed;
  std::map<int32_t, double> Sums;
  int32_t FailAt = 0, FailCode = 0;
  int32_t TapAfter = 0;  // the screen is tapped once the calculation at this M returned
  bool* Tap = nullptr;

protected:
  bool CalculateAt(int32_t Mode, double ListValue, int32_t M) override {
    Computed.push_back(M);
    if (M == FailAt) {
      OutputX.Clear();
      OutputY.Clear();
      Valid = false;
      ResultCode = FailCode;
      return false;
    }
    const bool ok = tREspritAuto::CalculateAt(Mode, ListValue, M);
    if (ok && Sums.count(M)) Model.SSR = Sums[M];
    if (Tap && M == TapAfter) *Tap = true;
    return ok;
  }
};

class AutoEspritTest : public TablesFixture {
protected:
  void SetUp() override {
    TablesFixture::SetUp();
    harness::ChangeServices([this](TShellServices& s) { s.PrimaryButton = [this] { return tapped_; }; });
  }
  bool tapped_ = false;
};

TEST_F(AutoEspritTest, SearchKeepsTheSmallestSum) {
  struct Case {
    std::string Name;
    int32_t N;
    std::map<int32_t, double> Sums;
    int32_t FailAt = 0, FailCode = 0, TapAfter = 0;
    std::vector<int32_t> Computed;
    int32_t BestM;
    bool Result = true, Valid = true;
    int32_t Code = 0, StopCode = 0;
  };
  const std::vector<int32_t> all20 = {4, 5, 6, 7, 8, 9, 10};
  std::vector<int32_t> all200;
  for (int32_t m = 4; m <= 40; ++m) all200.push_back(m);
  std::map<int32_t, double> sums20 = {{4, 5}, {5, 3}, {6, 4}, {7, 2}, {8, 2}, {9, 6}, {10, 2.5}};
  const Case cases[] = {
      {"N 20: smallest, ties to the smaller M", 20, sums20, 0, 0, 0, all20, 7},
      {"N 200 stops at 40", 200, {}, 0, 0, 0, all200, 0},
      {"a tap between two M", 20, sums20, 0, 0, 5, {4, 5}, 5},
      {"a tap inside the second", 20, sums20, 5, SpectralTapped, 0, {4, 5}, 4},
      {"code 8 at the fifth M", 20, sums20, 8, SpectralNoEigenvalues, 0, {4, 5, 6, 7, 8}, 7, true, true, 0, 8},
      {"too many sinusoids", 13, {}, 0, 0, 0, {}, 0, false, false, SpectralTooManySinusoids},
      {"the first fails", 20, sums20, 4, SpectralNoEigenvalues, 0, {4}, 0, false, false, SpectralNoEigenvalues},
  };
  for (const Case& c : cases) {
    tapped_ = false;
    ScriptedAuto a;
    Load(a, c.N);
    a.Sums = c.Sums;
    a.FailAt = c.FailAt;
    a.FailCode = c.FailCode;
    a.TapAfter = c.TapAfter;
    a.Tap = &tapped_;
    std::vector<std::pair<int32_t, double>> progress;
    a.Progress = [&](int32_t m, double best) { progress.emplace_back(m, best); };
    const int32_t p = c.Name == "too many sinusoids" ? 5 : 2;
    EXPECT_EQ(a.Calculate(1, p, 0), c.Result) << c.Name;
    EXPECT_EQ(a.Computed, c.Computed) << c.Name;
    EXPECT_EQ(a.Valid, c.Valid) << c.Name;
    EXPECT_EQ(a.ErrorCode(), c.Code) << c.Name;
    EXPECT_EQ(a.StopCode, c.StopCode) << c.Name;
    if (!c.Valid) {
      EXPECT_TRUE(progress.empty()) << c.Name;
      continue;
    }
    if (c.BestM) {
      EXPECT_EQ(a.BestM, c.BestM) << c.Name;
    }
    EXPECT_EQ(a.Model.SSR, progress.back().second) << c.Name;
    EXPECT_EQ(a.OutputCount() > 0, true) << c.Name;
    // One call per successful M, in order, with the best sum so far.
    double best = INFINITY;
    size_t k = 0;
    for (const int32_t m : c.Computed) {
      if (m == c.FailAt) break;
      ASSERT_LT(k, progress.size()) << c.Name;
      EXPECT_EQ(progress[k].first, m) << c.Name;
      if (!c.Sums.empty()) {
        best = std::min(best, c.Sums.at(m));
        EXPECT_EQ(progress[k].second, best) << c.Name << m;
      }
      ++k;
    }
    EXPECT_EQ(k, progress.size()) << c.Name;
  }
}

TEST_F(AutoEspritTest, RestoredResultIsThatOfItsM) {
  tREspritAuto a;
  Load(a, 200);
  ASSERT_TRUE(a.Calculate(1, 2, 0));
  TRESPRIT alone;
  Load(alone, 200);
  ASSERT_TRUE(alone.Calculate(1, 2, a.BestM));
  EXPECT_EQ(a.Model.SSR, alone.Model.SSR);
  ASSERT_EQ(a.OutputCount(), alone.OutputCount());
  for (int32_t i = 1; i <= a.OutputCount(); i += 97) EXPECT_EQ(a.OutputY.Value(i), alone.OutputY.Value(i));
  EXPECT_NEAR(a.Model.Omegas[1] / (2 * Pi), 2, 1e-6);
}

TEST_F(AutoEspritTest, TapInsideTheFirstCalculationGivesNoResult) {
  tapped_ = true;
  tREspritAuto a;
  Load(a, 100);
  int calls = 0;
  a.Progress = [&](int32_t, double) { ++calls; };
  EXPECT_FALSE(a.Calculate(1, 2, 0));
  EXPECT_FALSE(a.Valid);
  EXPECT_EQ(a.ErrorCode(), SpectralTapped);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(a.OutputCount(), 0);
}

class SpectrumTableTest : public TablesFixture {};

TEST_F(SpectrumTableTest, OwnRowsAndNames) {
  auto cols = std::make_unique<TColumnCollection>(10, 10, -1);
  std::vector<double> x, y;
  for (int i = 1; i <= 50; ++i) {
    x.push_back(i * 0.01);
    y.push_back(TwoTones(i * 0.01));
  }
  AddValueList(*cols, "t", x, AxisX);
  AddValueList(*cols, "u", y);
  TTable& source = NewTable("Spectrum u", std::move(cols));
  const int32_t sourceRows = source.Columns->RowCount();
  TLP lp;
  Load(lp, 50);
  ASSERT_TRUE(lp.Calculate(0, 8, 0));
  ASSERT_GT(lp.OutputCount(), sourceRows);
  TSpectrumTableLayout layout{"Spectrum u", "Hz", "rel.", 5, 0, 50, 0, 1, true};
  std::unique_ptr<TTable> t = BuildSpectrumTable(layout, lp);
  EXPECT_EQ(t->Name(), "Spectrum u (2)");
  EXPECT_EQ(t->Columns->FixedRows, lp.OutputCount());
  ASSERT_EQ(t->Columns->Count, 2);
  const TColumnType& f = *t->Columns->Column(0);
  const TColumnType& a = *t->Columns->Column(1);
  EXPECT_EQ(f.Name, LstrPlain(1045));
  EXPECT_EQ(f.UnitText, "Hz");
  EXPECT_EQ(f.AxisRole, AxisX);
  EXPECT_EQ(f.Decimals, 3);
  EXPECT_EQ(a.Name, LstrPlain(1029));
  EXPECT_EQ(a.UnitText, "rel.");
  EXPECT_EQ(a.Decimals, 5);
  for (int32_t row : {1, lp.OutputCount() / 2, lp.OutputCount()}) {
    uint8_t status = 0;
    EXPECT_EQ(t->Columns->Value(1, row, status, CurrentMeasurement(), -1, CurrentTimeBase), lp.OutputX.Value(row));
    EXPECT_EQ(status, ValueStatus::Valid);
    EXPECT_EQ(t->Columns->Value(2, row, status, CurrentMeasurement(), -1, CurrentTimeBase), lp.OutputY.Value(row));
  }
  EXPECT_TRUE(AddSpectrumTable(std::move(t)));
  EXPECT_EQ(source.Columns->RowCount(), sourceRows) << "the source keeps its rows";
}

TEST_F(SpectrumTableTest, ModelColumnFollowsTheModel) {
  // x in minutes: the method works in seconds, and so must the column's formula.
  auto cols = std::make_unique<TColumnCollection>(10, 10, -1);
  std::vector<double> x, y;
  for (int i = 1; i <= 400; ++i) {
    x.push_back(i * 0.01 / 60);
    y.push_back(TwoTones(i * 0.01));
  }
  AddValueList(*cols, "t", x, AxisX);
  AddValueList(*cols, "u", y);
  TTable& source = NewTable("Data", std::move(cols));
  for (const int32_t type : {SignalEsprit, SignalProny}) {
    std::unique_ptr<TProcess> m = SignalMethod(type).Creator(0, 0, 0, 0);
    for (int i = 0; i < 400; ++i) m->AddPoint(x[static_cast<size_t>(i)] * 60, y[static_cast<size_t>(i)]);
    ASSERT_TRUE(m->Calculate(1, 2, 40)) << type;
    auto column = SignalModelColumn(*source.Column(1), type, *m, "t", 60.0);
    EXPECT_EQ(column->Name, LstrByNameFmt(type == SignalProny ? "PronyFitOf" : "EspritFitOf", "u"));
    ASSERT_EQ(InsertResultColumn(source, std::move(column), false), TResultStatus::Done) << type;
    const int32_t position = source.Columns->Count;
    for (int i = 1; i <= 400; i += 7) {
      const double s = x[static_cast<size_t>(i - 1)] * 60;
      double model = 0;
      if (auto* e = dynamic_cast<TRESPRIT*>(m.get())) {
        model = e->Model.Offset;
        for (int k = 1; k <= 2; ++k) model += e->Model.Amplitudes[k] * std::sin(e->Model.Omegas[k] * s + e->Model.Phases[k]);
      } else {
        auto& pr = static_cast<TORAProny&>(*m);
        model = pr.Offset;
        for (int k = 1; k <= 2; ++k) model += pr.Model.Amplitudes[k] * std::sin(pr.Model.Omegas[k] * s + pr.Model.Phases[k]);
      }
      uint8_t status = 0;
      const double v = source.Columns->Value(position, i, status, CurrentMeasurement(), -1, CurrentTimeBase);
      EXPECT_NEAR(v, model, 1e-9) << type << " row " << i;
      EXPECT_NEAR(v, y[static_cast<size_t>(i - 1)], 1e-6) << type << " row " << i;
    }
  }
}

}  // namespace
