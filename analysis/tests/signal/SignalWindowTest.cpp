// The signal analysis window on tables of the activity: the time unit, the methods and their
// parameters, the automatic ESPRIT, the stretch, OK's tables and columns and the remembered
// settings.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>

#include "analysis/signal/SignalWindowU.h"
#include "analysis/signal/model/AutoEsprit.h"
#include "analysis/startup/AnalysisStartup.h"
#include "analysis/tests/window/WindowFixture.h"
#include "data/measurement/TimeUnits.h"
#include "foundation/text/DisplayNumbers.h"
#include "foundation/text/LanguageFile.h"
#include "numerics/frequency/MethodCodes.h"
#include "numerics/processes/ORAProny.h"
#include "platform/ce/Clock.h"
#include "platform/lcl/Forms.h"
#include "platform/win/qt/DeviceScreen.h"

namespace {

constexpr double Pi = std::numbers::pi;

double TwoTones(double Seconds) {
  return 0.25 + std::sin(2 * Pi * 2 * Seconds + 0.3) + 0.5 * std::sin(2 * Pi * 5 * Seconds - 1.0);
}

// The two highest local maxima of the output, by x.
std::vector<double> TwoPeaks(TProcess& P) {
  std::vector<std::pair<double, double>> peaks;
  for (int32_t i = 2; i < P.OutputCount(); ++i)
    if (P.OutputY.Value(i) > P.OutputY.Value(i - 1) && P.OutputY.Value(i) >= P.OutputY.Value(i + 1))
      peaks.emplace_back(P.OutputY.Value(i), P.OutputX.Value(i));
  std::sort(peaks.rbegin(), peaks.rend());
  std::vector<double> x;
  for (size_t i = 0; i < std::min<size_t>(2, peaks.size()); ++i) x.push_back(peaks[i].second);
  std::sort(x.begin(), x.end());
  return x;
}

class SignalWindowTest : public WindowFixture {
protected:
  void SetUp() override {
    WindowFixture::SetUp();
    LoadSignalMethodNames();
  }
  // N samples of the 2 Hz and 5 Hz signal every 0.01 s, x in the time unit (3 seconds, 2
  // milliseconds, 0 none).
  TTable& Tones(int32_t n, uint8_t unit = 3, const std::string& name = "Data") {
    const double scale = unit == 2 ? 1000.0 : 1.0;
    std::vector<double> t, u;
    for (int32_t i = 0; i < n; ++i) {
      t.push_back(i * 0.01 * scale);
      u.push_back(TwoTones(i * 0.01));
    }
    TTable& table = Make(t, {{"u", u}}, name);
    table.Column(0)->Decimals = 3;
    if (unit) table.Column(0)->SetUnitText(TimeUnitText(unit));
    return table;
  }
  TSignalWindow* Open(TTable& t, double begin = 0, double end = -1) {
    return Create<TSignalWindow>(nullptr, &t, 2, &Styles(t), begin, end, 0, -1, 0, -1);
  }
  static void Choose(TComboBox* box, int32_t index) {
    box->SetItemIndex(index);
    if (box->OnSelect) box->OnSelect(box);
  }
  // Method by list position 1..4; ESPRIT typed (Manual) or searched.
  static void Method(TSignalWindow* w, int32_t position, bool manual = true) {
    w->id_AMButton->SetDown(manual);
    Choose(w->li_typelist, position - 1);
  }
  static void Press(TSpeedButton* b) { b->OnMouseDown(b, mbLeft, 0, 0, 0); }
  static void Release(TSpeedButton* b) { b->OnMouseUp(b, mbLeft, 0, 0, 0); }
  TTable* Named(const std::string& name) {
    for (int32_t i = 0; i < Acts.Tables.Count; ++i)
      if (Acts.Tables.Table(i)->Name() == name) return Acts.Tables.Table(i);
    return nullptr;
  }
  int32_t Deferred() {
    platform::DispatchPostedMessages();
    int32_t n = 0;
    for (const harness::TSeenMessage& m : Window().Messages) n += m.Msg == platform::WM_DEFERRED_COMMAND;
    return n;
  }
  std::vector<unsigned>& Beeps = harness::Shell().Beeps;
};

TEST_F(SignalWindowTest, OpeningTakesTheTimeUnit) {
  struct Case {
    std::string Name;
    uint8_t Unit;
    int32_t Answer;  // to the question, when it is asked
    double Factor;
    uint16_t Text;
    bool Asked, Usable;
  };
  const Case cases[] = {
      {"microseconds", 1, 0, 0.001, 1042, false, true}, {"milliseconds", 2, 0, 1.0, 1042, false, true},
      {"seconds", 3, 0, 1.0, 1043, false, true},        {"minutes", 4, 0, 60.0, 1043, false, true},
      {"hours", 5, 0, 3600.0, 1043, false, true},       {"days", 6, 0, 86400.0, 1043, false, true},
      {"none, OK", 0, mrOk, 1.0, 1043, true, true},     {"none, Cancel", 0, mrCancel, 1.0, 1043, true, false},
  };
  TMainWindowCreators creators;
  AddAnalysisCreators(creators);
  for (const Case& c : cases) {
    TTable& t = Tones(50, c.Unit, c.Name);
    Shown.clear();
    Window().Take();
    if (c.Answer) Answers.push_back(c.Answer);
    if (!c.Usable) {
      EXPECT_EQ(creators.Signal(0, &t, 2, &Styles(t), 0, -1, 0, -1, 0, -1), nullptr) << c.Name;
      EXPECT_EQ(OpenDialogCount(), 0);
    } else {
      auto* w = Open(t);
      EXPECT_NEAR(w->XFactor, c.Factor, 1e-12 * c.Factor) << c.Name;
      EXPECT_EQ(w->FrequencyText, c.Text) << c.Name;
      EXPECT_TRUE(w->Usable);
      delete w;
    }
    ASSERT_EQ(Shown.size(), c.Asked ? 1u : 0u) << c.Name;
    if (!c.Asked) continue;
    EXPECT_EQ(Shown[0].Text, FormatText(Lstr(490), {TimeUnitText(2), TimeUnitText(3), TimeUnitText(4),
                                                    TimeUnitText(5), TimeUnitText(6)}));
    EXPECT_EQ(Shown[0].Caption, Lstr(491));
    EXPECT_EQ(Shown[0].Flags, 33u);
    platform::DispatchPostedMessages();
    const auto changed = Window().Take(platform::WM_ITEM_CHANGED);
    if (c.Answer == mrOk) {
      EXPECT_EQ(t.Column(0)->UnitText, TimeUnitText(3));
      EXPECT_EQ(changed, (std::vector<TSeenNotice>{TableNotice(platform::WM_ITEM_CHANGED, &t)}));
    } else {
      EXPECT_TRUE(t.Column(0)->UnitText.empty());
      EXPECT_TRUE(changed.empty());
    }
  }
}

TEST_F(SignalWindowTest, SpectraFindBothTones) {
  for (const uint8_t unit : {uint8_t{3}, uint8_t{2}}) {
    const double f = unit == 2 ? 0.001 : 1.0;  // kHz in milliseconds
    TTable& t = Tones(400, unit, unit == 2 ? "ms" : "s");
    auto* w = Open(t);
    Run(w, [&] {
      // FFT and LP: within a bin and within 1 %; linear peaks at 1, the scale free.
      for (const int32_t position : {1, 2}) {
        Method(w, position);
        EXPECT_TRUE(w->id_scale->Enabled());
        EXPECT_FALSE(w->ch_addResult->Visible());
        Choose(w->id_scale, 0);
        w->bu_start->Click();
        ASSERT_TRUE(w->ResultReady) << position;
        const std::vector<double> peaks = TwoPeaks(*w->Process);
        ASSERT_EQ(peaks.size(), 2u);
        const double tolerance = position == 1 ? 100.0 / 128 * f : 0.01 * 5 * f;
        EXPECT_NEAR(peaks[0], 2 * f, position == 1 ? tolerance : 0.02 * f) << position;
        EXPECT_NEAR(peaks[1], 5 * f, tolerance) << position;
        double top = 0;
        for (int32_t i = 1; i <= w->Process->OutputCount(); ++i) top = std::max(top, w->Process->OutputY.Value(i));
        EXPECT_DOUBLE_EQ(top, 1.0);
        EXPECT_TRUE(w->id_SSR->Caption().empty());
        w->bu_ShowData->Click();
      }
      // ESPRIT with M 40 and Prony: the frequencies, the sum with 8 digits, decibels locked.
      for (const int32_t position : {3, 4}) {
        Method(w, position);
        EXPECT_EQ(w->Scale, 1);
        EXPECT_FALSE(w->id_scale->Enabled());
        EXPECT_EQ(w->id_scale->ItemIndex(), 1);
        Choose(w->ComboBox1, 1);
        if (position == 3) w->id_aa->SetText("40");
        w->bu_start->Click();
        ASSERT_TRUE(w->ResultReady) << position;
        TVector omegas;
        double ssr = 0;
        if (auto* e = dynamic_cast<TRESPRIT*>(w->Process.get())) {
          omegas = e->Model.Omegas;
          ssr = e->Model.SSR;
        } else {
          auto& p = static_cast<TORAProny&>(*w->Process);
          omegas = p.Model.Omegas;
          ssr = p.Model.SSR;
        }
        std::vector<double> hz = {omegas[1] / (2 * Pi), omegas[2] / (2 * Pi)};
        std::sort(hz.begin(), hz.end());
        EXPECT_NEAR(hz[0], 2 * f, 1e-6 * 2 * f) << position;
        EXPECT_NEAR(hz[1], 5 * f, 1e-6 * 5 * f) << position;
        EXPECT_EQ(w->id_SSR->Caption(), FloatToDigitsText(ssr, 8));
        w->bu_ShowData->Click();
      }
    });
  }
}

TEST_F(SignalWindowTest, SnapshotIntervalAndSinusoidList) {
  struct Case {
    std::string Name;
    int32_t Method, N;
    std::string MText;
    std::string Interval;  // "" when id_minmax is hidden
    int32_t Offered;
    bool StartEnabled;
    int32_t Code;  // after Start; -1 when Start does not run
  };
  const Case cases[] = {
      {"5000 points", 3, 5000, "40", "(4..512)", 8, true, -1},
      {"20 points", 3, 20, "8", "(4..10)", 7, true, -1},
      {"M above 512", 3, 5000, "513", "(4..512)", 8, true, SpectralWrongParameter},
      {"M below p + 2", 3, 5000, "3", "(4..512)", 8, true, SpectralSnapshotTooSmall},
      {"a huge M", 3, 5000, "99999999999", "(4..512)", 8, true, SpectralWrongParameter},
      {"no M", 3, 5000, "", "(4..512)", 8, false, -1},
      {"Prony, 6 points", 4, 6, "", "", 1, true, -1},
      {"ESPRIT, 5 points", 3, 5, "", "", 0, false, -1},
  };
  for (const Case& c : cases) {
    TTable& t = Tones(c.N, 3, c.Name);
    auto* w = Open(t);
    Shown.clear();
    Run(w, [&] {
      Method(w, c.Method);
      EXPECT_EQ(w->ComboBox1->Items().Count(), c.Offered) << c.Name;
      if (c.Offered == 0) {
        EXPECT_EQ(w->id_hint->Caption(), LstrByNameFmt("SignalErrorTooFewObservations", "2")) << c.Name;
      }
      if (c.Offered > 0 && c.Method == 3) {
        Choose(w->ComboBox1, 1);
        w->id_aa->SetText(c.MText);
      }
      EXPECT_EQ(w->id_minmax->Visible() && c.Offered > 0 ? w->id_minmax->Caption() : "", c.Interval) << c.Name;
      EXPECT_EQ(w->bu_start->Enabled(), c.StartEnabled) << c.Name;
      if (c.Name == "20 points") {
        // The arrows stop at both ends.
        for (int i = 0; i < 5; ++i) w->StepM(1);
        EXPECT_EQ(w->id_aa->Text(), "10");
        for (int i = 0; i < 9; ++i) w->StepM(-1);
        EXPECT_EQ(w->id_aa->Text(), "4");
      }
      if (c.Name == "no M") {
        w->StepM(1);
        EXPECT_EQ(w->id_aa->Text(), "") << "an arrow on an empty M does nothing";
        EXPECT_TRUE(Shown.empty());
      }
      if (c.Code >= 0) {
        Shown.clear();
        w->bu_start->Click();
        EXPECT_FALSE(w->ResultReady) << c.Name;
        EXPECT_EQ(w->Process->ErrorCode(), c.Code) << c.Name;
        ASSERT_EQ(Shown.size(), 1u) << c.Name;
        const std::string expected =
            c.Code == SpectralWrongParameter ? LstrByName("SignalErrorWrongParam") : LstrByNameFmt("SignalErrorWrongM", "4");
        EXPECT_EQ(Shown[0].Text, expected) << c.Name;
        EXPECT_EQ(w->id_hint->Caption(), expected);
      }
    });
  }
}

TEST_F(SignalWindowTest, RangeChangesRefillTheListAndKeepTheTypedM) {
  TTable& t = Tones(100);
  auto* w = Open(t);
  Run(w, [&] {
    Method(w, 3);
    EXPECT_EQ(w->ComboBox1->Items().Count(), 8);
    Choose(w->ComboBox1, 2);  // three sinusoids
    w->id_aa->SetText("25");
    // Narrowed to 12 points: four sinusoids at most; the chosen three stay.
    w->id_bb->SetText("0.2");
    w->id_cc->SetText("0.31");
    EXPECT_EQ(w->PointCount(), 12);
    EXPECT_EQ(w->ComboBox1->Items().Count(), 4);
    EXPECT_EQ(w->ComboBox1->ItemIndex(), 2);
    EXPECT_EQ(w->id_aa->Text(), "6") << "bounded by the new interval";
    EXPECT_EQ(w->id_minmax->Caption(), "(5..6)");
    // Widened again the typed value no longer exists; a newly typed one survives.
    w->id_aa->SetText("25");
    w->id_cc->SetText("0.99");
    w->id_bb->SetText("0");
    EXPECT_EQ(w->id_aa->Text(), "25");
    // Manual to automatic and back keeps the list and the M found.
    w->id_AMButton->SetDown(false);
    w->SelectAgain();
    EXPECT_EQ(w->MethodType, SignalAutoEsprit);
    EXPECT_EQ(w->ComboBox1->ItemIndex(), 2);
    EXPECT_FALSE(w->id_aa->Enabled());
    w->bu_start->Click();
    ASSERT_TRUE(w->ResultReady);
    const std::string found = w->id_aa->Text();
    EXPECT_EQ(found, std::to_string(static_cast<tREspritAuto&>(*w->Process).BestM));
    w->bu_ShowData->Click();
    w->id_AMButton->SetDown(true);
    w->SelectAgain();
    EXPECT_EQ(w->id_aa->Text(), found);
  });
}

class TapTest : public SignalWindowTest {
protected:
  void SetUp() override {
    SignalWindowTest::SetUp();
    harness::ChangeServices([this](TShellServices& s) {
      s.PrimaryButton = [this] { return TripAt > 0 && ++polls_ >= TripAt; };
      s.FlushInput = [this] { ++Flushes; };
    });
  }
  void Rearm(int32_t at) {
    TripAt = at;
    polls_ = 0;
  }
  int32_t Polls() const { return polls_; }
  int32_t TripAt = 0, Flushes = 0;

private:
  int32_t polls_ = 0;
};

TEST_F(TapTest, AutomaticSearchFollowsAndStopsOnATap) {
  // The polls of one calculation at M = 4 on 20 points.
  int32_t first = 0;
  {
    Rearm(1 << 30);
    TRESPRIT e;
    for (int i = 0; i < 20; ++i) e.AddPoint(i * 0.01, TwoTones(i * 0.01));
    ASSERT_TRUE(e.Calculate(1, 2, 4));
    first = Polls();
  }
  struct Case {
    std::string Name;
    int32_t TripAt;
    bool Ready;
    std::string M;
    size_t Beeps;
    int32_t Flushes;
  };
  const Case cases[] = {
      {"no tap", 0, true, "", 0, 0},
      {"between the first two M", first + 1, true, "4", 0, 1},
      {"inside the second", first + 3, true, "4", 0, 1},
      {"inside the first", 3, false, "", 1, 1},
  };
  TTable& t = Tones(20);
  for (const Case& c : cases) {
    auto* w = Open(t);
    Run(w, [&] {
      Method(w, 3, false);
      Choose(w->ComboBox1, 1);
      std::vector<std::pair<std::string, std::string>> shown;
      auto& automatic = static_cast<tREspritAuto&>(*w->Process);
      automatic.Progress = [&](int32_t m, double best) {
        w->AutoProgress(m, best);
        shown.emplace_back(w->id_aa->Text(), w->id_SSR->Caption());
        EXPECT_EQ(w->id_hint->Caption(), LstrByName("REspritRunning"));
      };
      Shown.clear();
      Beeps.clear();
      Flushes = 0;
      Rearm(c.TripAt);
      w->bu_start->Click();
      Rearm(0);
      EXPECT_EQ(w->ResultReady, c.Ready) << c.Name;
      EXPECT_TRUE(Shown.empty()) << c.Name << " no box";
      EXPECT_EQ(Beeps.size(), c.Beeps) << c.Name;
      EXPECT_EQ(Flushes, c.Flushes) << c.Name << ": the stopping tap goes nowhere";
      EXPECT_EQ(w->ModalResult(), mrNone) << "the window stays open";
      if (!c.Ready) {
        EXPECT_TRUE(w->id_aa->Text().empty());
        EXPECT_TRUE(w->id_hint->Caption().empty());
        return;
      }
      EXPECT_EQ(w->Process->ErrorCode(), 0);
      EXPECT_TRUE(w->id_hint->Caption().empty());
      if (!c.M.empty()) {
        EXPECT_EQ(w->id_aa->Text(), c.M) << c.Name;
      } else {
        // Every M from 4 to 10 in turn; the read-outs end on the chosen one.
        ASSERT_EQ(shown.size(), 7u);
        for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i].first, std::to_string(4 + i));
        EXPECT_EQ(w->id_aa->Text(), std::to_string(automatic.BestM));
        EXPECT_EQ(w->id_SSR->Caption(), shown.back().second);
        EXPECT_EQ(w->id_SSR->Caption(), FloatToDigitsText(automatic.Model.SSR, 8));
      }
      EXPECT_FALSE(w->StartButton->Down() == false);
    });
  }
}

TEST_F(SignalWindowTest, StretchEdgesTypedAndStepped) {
  // x 0 .. 0.09 in steps of 0.01.
  struct Case {
    std::string Name;
    double ViewBegin, ViewEnd;
    std::string Begin, End;  // typed, in this order; empty: not typed
    std::string ShownBegin, ShownEnd;
    bool StartEnabled;
  };
  const Case cases[] = {
      {"a view wider than the data", -5, 5, "", "", "0.000", "0.090", true},
      {"a reversed view", 0.05, 0.02, "", "", "0.000", "0.090", true},
      {"a given view", 0.021, 0.058, "", "", "0.020", "0.060", true},
      {"End below Begin", 0, -1, "0.05", "0.02", "0.05", "0.02", false},
      {"Begin above End", 0, -1, "0.07", "", "0.07", "0.090", true},
      {"Begin above a typed End", 0, 0.03, "0.07", "", "0.030", "0.030", false},
  };
  for (const Case& c : cases) {
    TTable& t = Tones(10, 3, c.Name);
    auto* w = Open(t, c.ViewBegin, c.ViewEnd);
    Run(w, [&] {
      if (!c.Begin.empty()) w->id_bb->SetText(c.Begin);
      if (!c.End.empty()) w->id_cc->SetText(c.End);
      if (c.Name == "End below Begin") {
        EXPECT_EQ(w->RangeGraph->Edges.Begin.X, w->RangeGraph->Edges.End.X);
      }
      if (c.Begin.empty()) {
        EXPECT_EQ(w->id_bb->Text(), c.ShownBegin) << c.Name;
      }
      if (c.End.empty() || c.Name == "End below Begin") {
        EXPECT_EQ(w->id_cc->Text(), c.ShownEnd) << c.Name;
      }
      EXPECT_EQ(w->bu_start->Enabled(), c.StartEnabled) << c.Name;
    });
  }
}

TEST_F(SignalWindowTest, StepsSkipRowsWithoutXAndHoldRepeats) {
  std::vector<double> x = {0, 1, NAN, 3, 4, 5, 6, 7}, u = {0, 1, 2, 3, 4, 5, 6, 7};
  TTable& t = Make(x, {{"u", u}});
  t.Column(0)->SetUnitText(TimeUnitText(3));
  auto* w = Open(t);
  Run(w, [&] {
    ASSERT_EQ(w->id_bb->Text(), "0.00");
    w->StepEdge(1);
    EXPECT_EQ(w->id_bb->Text(), "1.00");
    w->StepEdge(1);
    EXPECT_EQ(w->id_bb->Text(), "3.00") << "past the row without x";
    EXPECT_EQ(w->RangeGraph->Edges.Begin.X, 3);
    w->StepEdge(2);
    EXPECT_EQ(w->id_bb->Text(), "1.00");
    // Equal distances: the earlier row is the start.
    w->id_bb->SetText("3.5");
    w->StepEdge(1);
    EXPECT_EQ(w->id_bb->Text(), "4.00");
    // Past the last row nothing changes; an unreadable edge is not stepped.
    w->StepEdge(3);
    EXPECT_EQ(w->id_cc->Text(), "7.00");
    w->id_cc->SetText("");
    w->StepEdge(4);
    EXPECT_EQ(w->id_cc->Text(), "");
    EXPECT_TRUE(Shown.empty());
    // A held UpEnd moves after 300 ms and then every 100 ms, to the last point.
    w->id_cc->SetText("3");
    platform::VirtualClock clock;
    platform::ScopedClock installed(clock);
    Press(w->UpEnd);
    EXPECT_EQ(w->id_cc->Text(), "4.00");
    harness::PumpFor(clock, 290);
    EXPECT_EQ(w->id_cc->Text(), "4.00");
    harness::PumpFor(clock, 20);
    EXPECT_EQ(w->id_cc->Text(), "5.00");
    harness::PumpFor(clock, 300);
    EXPECT_EQ(w->id_cc->Text(), "7.00");
    Release(w->UpEnd);
    EXPECT_EQ(w->RangeGraph->Edges.End.X, 7);
  });
}

TEST_F(SignalWindowTest, ShowDataGivesBackTheStretch) {
  TTable& t = Tones(100);
  std::vector<double> twenty;
  for (int i = 0; i < 100; ++i) twenty.push_back(i % 2 ? 20.0 : -20.0);
  AddValueList(*t.Columns, "w", twenty);
  auto* w = Open(t);
  Run(w, [&] {
    w->id_bb->SetText("0.2");
    w->id_cc->SetText("0.8");
    const TSelectionEdges edges = w->RangeGraph->Edges;
    w->bu_start->Click();
    ASSERT_TRUE(w->ResultReady);
    EXPECT_EQ(w->CurrentGraph(), w->SpectrumGraph);
    EXPECT_FALSE(w->id_bb->Enabled());
    EXPECT_FALSE(w->UpEnd->Enabled());
    EXPECT_TRUE(w->bu_ShowData->Visible());
    EXPECT_TRUE(w->StartButton->Down());
    EXPECT_EQ(w->SpectrumGraph->mainxtext(), LstrPlain(1045));
    EXPECT_EQ(w->SpectrumGraph->subxtext(), LstrPlain(1043));
    EXPECT_EQ(w->SpectrumGraph->maintext(), LstrPlain(1029));
    EXPECT_EQ(w->SpectrumGraph->subtext(), LstrPlain(1030));
    EXPECT_EQ(w->RangeStart(), 0.2);
    w->StartButtonMouseUp();
    EXPECT_FALSE(w->ResultReady) << "a release with a result shows the data";
    EXPECT_EQ(w->CurrentGraph(), w->RangeGraph);
    EXPECT_EQ(w->RangeGraph->Edges, edges);
    EXPECT_TRUE(w->id_bb->Enabled());
    EXPECT_TRUE(w->DownBegin->Enabled());
    EXPECT_EQ(w->DataXMin, w->FullRange.XMin);
    w->StartButtonMouseUp();
    EXPECT_TRUE(w->ResultReady) << "and without one starts";
    // Another column with a result shown: the range graph over the new column's extent.
    Choose(w->id_columns, 1);
    EXPECT_FALSE(w->ResultReady);
    EXPECT_EQ(w->CurrentGraph(), w->RangeGraph);
    EXPECT_EQ(w->DataColumn, 3);
    EXPECT_EQ(w->FullRange.YMax, w->DataYMax);
    EXPECT_DOUBLE_EQ(w->DataYMax, 20.0);
  });
}

TEST_F(SignalWindowTest, OkAddsTheSpectrumTable) {
  struct Case {
    std::string Name;
    int32_t Method, N;
    bool Approximation;
    std::string Decimals;
    int32_t Rows, ShownDecimals;
    bool Decibels;
  };
  const Case cases[] = {
      {"FFT", 1, 100, false, "2", 32, 2, false},
      {"LP", 2, 500, false, "5", 2000, 5, false},
      {"ESPRIT with the approximation", 3, 400, true, "999", 2000, 2, true},
      {"Prony without", 4, 400, false, "2", 2000, 2, true},
  };
  for (const Case& c : cases) {
    TTable& t = Tones(c.N, 3, c.Name);
    const int32_t rows = t.Columns->RowCount();
    std::vector<double> before;
    for (int32_t r = 1; r <= rows; ++r) before.push_back(ValueOf(*t.Columns, 2, r));
    auto* w = Open(t);
    Window().Messages.clear();
    int32_t outputs = 0;
    EXPECT_EQ(Run(w,
                  [&] {
                    Method(w, c.Method);
                    if (c.Method >= 3) Choose(w->ComboBox1, 1);
                    w->bu_start->Click();
                    ASSERT_TRUE(w->ResultReady) << c.Name;
                    outputs = w->Process->OutputCount();
                    w->id_dd->SetText(c.Decimals);
                    EXPECT_TRUE(w->ResultReady) << "Decimals keep the result";
                    w->ch_addResult->SetChecked(c.Approximation);
                    w->OkBtn->Click();
                  }),
              mrOk);
    TTable* made = Named(SignalMethod(c.Method).Name + " u");
    ASSERT_TRUE(made) << c.Name;
    EXPECT_EQ(outputs, c.Rows) << c.Name;
    EXPECT_EQ(made->Columns->FixedRows, c.Rows) << c.Name;
    EXPECT_EQ(made->Columns->Column(1)->UnitText, LstrPlain(c.Decibels ? 1031 : 1030));
    EXPECT_EQ(made->Columns->Column(1)->Decimals, c.ShownDecimals) << c.Name;
    EXPECT_EQ(made->Columns->Column(0)->UnitText, LstrPlain(1043));
    EXPECT_EQ(t.Columns->Count, c.Approximation ? 3 : 2) << c.Name;
    EXPECT_EQ(t.Columns->RowCount(), rows) << "the source keeps its rows";
    for (int32_t r = 1; r <= rows; ++r) ASSERT_EQ(ValueOf(*t.Columns, 2, r), before[static_cast<size_t>(r - 1)]);
    EXPECT_EQ(Deferred(), 1) << c.Name;
    if (c.Approximation) {
      EXPECT_EQ(t.Column(2)->Name, LstrByNameFmt("EspritFitOf", "u"));
      for (int32_t r = 1; r <= rows; r += 11) EXPECT_NEAR(ValueOf(*t.Columns, 3, r), before[static_cast<size_t>(r - 1)], 1e-6);
    }
  }
}

TEST_F(SignalWindowTest, EightColumnsRefuseTheApproximationAndTheTable) {
  std::vector<double> x, u;
  for (int i = 0; i < 100; ++i) {
    x.push_back(i * 0.01);
    u.push_back(TwoTones(i * 0.01));
  }
  TTable& t = Make(x, {{"u", u}, {"b", u}, {"c", u}, {"d", u}, {"e", u}, {"f", u}, {"g", u}});
  t.Column(0)->SetUnitText(TimeUnitText(3));
  const int32_t tables = Acts.Tables.Count;
  auto* w = Open(t);
  Run(w, [&] {
    Method(w, 4);
    w->bu_start->Click();
    ASSERT_TRUE(w->ResultReady);
    w->ch_addResult->SetChecked(true);
    Shown.clear();
    EXPECT_FALSE(w->AddResult());
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Shown[0].Text, Lstr(495));
  });
  EXPECT_EQ(Acts.Tables.Count, tables);
  EXPECT_EQ(t.Columns->Count, 8);
}

TEST_F(SignalWindowTest, SettingsAreRemembered) {
  TTable& t = Tones(200);
  auto* w = Open(t);
  Run(w, [&] {
    Method(w, 3);
    Choose(w->ComboBox1, 2);
    w->id_aa->SetText("33");
  });
  auto* second = Open(t);
  Run(second, [&] {
    EXPECT_EQ(second->li_typelist->ItemIndex(), 2);
    EXPECT_EQ(second->MethodType, SignalEsprit);
    EXPECT_TRUE(second->id_AMButton->Down());
    EXPECT_EQ(second->ComboBox1->ItemIndex(), 2);
    EXPECT_EQ(second->id_aa->Text(), "33");
    EXPECT_EQ(second->Scale, 1);
    // Once: LP with the linear scale, then a third window.
    Method(second, 2);
    Choose(second->id_scale, 0);
  });
  auto* third = Open(t);
  Run(third, [&] {
    EXPECT_EQ(third->MethodType, SignalLP);
    EXPECT_EQ(third->Scale, 0);
    Method(third, 3, false);
    EXPECT_EQ(third->MethodType, SignalAutoEsprit);
  });
  auto* fourth = Open(t);
  Run(fourth, [&] {
    EXPECT_EQ(fourth->MethodType, SignalAutoEsprit);
    EXPECT_FALSE(fourth->id_AMButton->Down());
    EXPECT_EQ(fourth->ComboBox1->ItemIndex(), 1) << "the list choice only once";
  });
}

TEST_F(SignalWindowTest, Pictures) {
  const auto golden = std::filesystem::path(KESTO_TEST_DATA) / "golden";
  TTable& t = Tones(400);
  auto* w = Open(t, 0.5, 3.2);
  Run(w, [&] {
    harness::Settle();
    EXPECT_TRUE(harness::MatchesGolden(platform::DeviceScreen::Instance().Grab(), golden, "signal-data-view"));
    Method(w, 1);
    w->bu_start->Click();
    harness::Settle();
    EXPECT_TRUE(harness::MatchesGolden(platform::DeviceScreen::Instance().Grab(), golden, "signal-fft-linear"));
    w->bu_ShowData->Click();
    Method(w, 3);
    Choose(w->ComboBox1, 1);
    w->id_aa->SetText("40");
    w->bu_start->Click();
    harness::Settle();
    EXPECT_TRUE(harness::MatchesGolden(platform::DeviceScreen::Instance().Grab(), golden, "signal-esprit-decibels"));
    w->bu_ShowData->Click();
    Method(w, 3, false);
    auto& automatic = static_cast<tREspritAuto&>(*w->Process);
    automatic.Progress = [&](int32_t m, double best) {
      w->AutoProgress(m, best);
      if (m != 12) return;
      harness::Settle();
      EXPECT_TRUE(harness::MatchesGolden(platform::DeviceScreen::Instance().Grab(), golden, "signal-auto-running"));
    };
    w->bu_start->Click();
  });
}

TEST_F(SignalWindowTest, OkLeavesTheMeasuredRunAlone) {
  // LP over a table that follows a run of 500 rows: 2000 rows of its own, the run unchanged.
  const int32_t channel = AddSensorChannel(1);
  ASSERT_GE(channel, 0);
  KnowSensor(1, "u", "V");
  for (int i = 0; i < 500; ++i) AddPoint(i * 0.01, {TwoTones(i * 0.01)});
  auto cols = std::make_unique<TColumnCollection>(10, 10, -1);
  AddMeasured(*cols, "t", 0, AxisX, 3);
  AddMeasured(*cols, "u", 1);
  TTable& t = NewTable("Run", std::move(cols));
  t.Columns->UpdateRowCount(CurrentMeasurement()->RowCount());
  std::vector<std::vector<double>> before;
  auto channels = [] {
    std::vector<std::vector<double>> all;
    for (int32_t ch = 0; ch < CurrentMeasurement()->Count; ++ch) {
      std::vector<double> values;
      for (int32_t r = 1; r <= CurrentMeasurement()->Channel(ch)->Count; ++r) {
        uint8_t status = 0;
        values.push_back(CurrentMeasurement()->GetValue(ch, r, status));
      }
      all.push_back(values);
    }
    return all;
  };
  before = channels();
  ASSERT_EQ(before[static_cast<size_t>(channel)].size(), 500u);
  auto* w = Open(t);
  EXPECT_EQ(Run(w,
                [&] {
                  Method(w, 2);
                  w->bu_start->Click();
                  ASSERT_TRUE(w->ResultReady);
                  w->OkBtn->Click();
                }),
            mrOk);
  TTable* made = Named(SignalMethod(SignalLP).Name + " u");
  ASSERT_TRUE(made);
  EXPECT_EQ(made->Columns->FixedRows, 2000);
  EXPECT_EQ(channels(), before);
  EXPECT_EQ(t.Columns->RowCount(), 500);
}

}  // namespace
