// A table of 50,000 rows and eight columns (time, two measured channels, derivative, integral,
// smoothing spline, running sum and a formula) that follows a measurement:
// - full recomputation after a change of the first measured value, every cell read again;
// - one appended row as in a measurement tick, the new row read (goal: under 1 ms for the
//   table without the spline; with a filter in the spline's place within 10x of the table
//   without it);
// - reading all 400,000 cells once they are kept (goal: under 10 ms).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "data/tables/ColumnCollection.h"
#include "data/tables/FormulaColumns.h"
#include "foundation/text/LanTXTtype.h"
#include "data/measurement/MeasureColl.h"
#include "foundation/services/SettingsServices.h"

namespace {

constexpr int32_t Rows = 50000;

// The English words, held in memory: a code that names no file keeps the set away from disk.
std::unique_ptr<lanTXTtype> Keywords() {
  SetProgramFolder("\\");
  auto set = std::make_unique<lanTXTtype>(":");
  const struct {
    int n;
    const char* word;
  } words[] = {{14, "pi"},      {44, "."},         {46, "sqr"},   {47, "sqrt"}, {51, "sin"},
               {102, "delta"},  {103, "sum"},      {104, "derivative"}, {105, "integral"},
               {106, "spline"}, {108, "d"},        {109, "filter"}, {110, "C"}};
  for (const auto& w : words) set->Texts[w.n] = w.word;
  return set;
}

// The eighth column.
enum class TExtra { None, Spline, Filter };

struct TBenchTable {
  // Points 1..Points - 1 measured and taken in.
  explicit TBenchTable(TExtra extra, int32_t points = Rows) {
    SetKeywordTexts(Keywords());
    SetCurrentMeasurement(std::make_unique<tMeasureColl>());
    tMeasureColl& run = *CurrentMeasurement();
    for (uint16_t p : {1, 2}) run.AddChannel(std::make_unique<TChanDescription>(ChanKind::Sensor, p, "", nullptr));
    cols = std::make_unique<TColumnCollection>(10, 5, -1);
    Add("t", ChanKind::Sensor, 0, AxisX);
    Add("s", ChanKind::Sensor, 1, AxisY1);
    Add("a", ChanKind::Sensor, 2, AxisY1);
    Formula("v", "derivative(s)");
    Formula("i", "integral(a;0)");
    if (extra == TExtra::Spline) Formula("sp", "spline(s;0.5)");
    if (extra == TExtra::Filter) Formula("fl", "filter(s;5)");
    Formula("total", "sum(a)");
    Formula("f", "s*2 + sin(a)");
    for (int32_t r = 1; r < points; ++r) Point(r);
    cols->UpdateRowCount(points - 1);
  }
  ~TBenchTable() {
    cols.reset();
    SetCurrentMeasurement(nullptr);
    SetKeywordTexts(nullptr);
  }

  void Add(const std::string& name, uint8_t kind, uint16_t number, uint8_t role) {
    auto c = std::make_unique<TColumnType>(name, "", std::make_unique<TChanDescription>(kind, number, "", nullptr),
                                           2, 0.0, 10.0, 1, 1, 1, 3, 0, 0, false, false, false, role, 1, 0);
    c->LocateChannel(CurrentMeasurement());
    cols->InsertColumn(std::move(c));
  }
  void Formula(const std::string& name, const std::string& text) {
    Add(name, ChanKind::Formula, 0, AxisY1);
    CheckColumnFormula(*cols, cols->Count - 1, text, true);
  }
  static void Point(int32_t r) {
    tMeasureColl& run = *CurrentMeasurement();
    const double t = 0.01 * r;
    run.AddValue(0, t, 0);
    run.AddValue(1, 0.01, 0);
    run.AddValue(2, 4.9 * t * t + 0.01 * std::sin(37.0 * r), 0);
    run.AddValue(3, std::cos(t), 0);
  }
  double ReadAll() {
    double sum = 0;
    for (int32_t p = 1; p <= cols->Count; ++p) sum += ReadColumn(p);
    return sum;
  }
  double ReadColumn(int32_t p) {
    double sum = 0;
    tMeasureColl* run = CurrentMeasurement();
    for (int32_t r = 1; r <= cols->RowCount(); ++r) {
      uint8_t status = 0;
      sum += cols->Value(p, r, status, run, -1, CurrentTimeBase);
    }
    return sum;
  }
  double ReadRow(int32_t r) {
    double sum = 0;
    for (int32_t p = 1; p <= cols->Count; ++p) {
      uint8_t status = 0;
      sum += cols->Value(p, r, status, CurrentMeasurement(), -1, CurrentTimeBase);
    }
    return sum;
  }

  std::unique_ptr<TColumnCollection> cols;
};

void BM_RecomputeAfterFirstValueChanged(benchmark::State& state) {
  TBenchTable table(TExtra::Spline);
  table.ReadAll();
  TChannelColl* s = CurrentMeasurement()->Channel(2);
  double v = 0;
  for (auto _ : state) {
    s->SetValue(1, 0, v += 0.001);
    table.cols->ChannelChanged(1, 2);
    benchmark::DoNotOptimize(table.ReadAll());
  }
  state.counters["cells"] = 8.0 * (Rows - 1);
}
BENCHMARK(BM_RecomputeAfterFirstValueChanged)->Unit(benchmark::kMillisecond);

// One tick after another, each new row read, up to the row limit: the iterations are counted
// so that the table ends at 50,000 rows.
void AppendedRow(benchmark::State& state, TExtra extra) {
  const auto ticks = static_cast<int32_t>(state.max_iterations);
  TBenchTable table(extra, Rows - ticks + 1);
  table.ReadAll();
  int32_t row = table.cols->RowCount();
  for (auto _ : state) {
    TBenchTable::Point(++row);
    table.cols->UpdateRowCount(row);
    benchmark::DoNotOptimize(table.ReadRow(row));
  }
}

void BM_AppendedRow(benchmark::State& state) { AppendedRow(state, TExtra::Spline); }
void BM_AppendedRowWithoutSpline(benchmark::State& state) { AppendedRow(state, TExtra::None); }
void BM_AppendedRowWithFilter(benchmark::State& state) { AppendedRow(state, TExtra::Filter); }
BENCHMARK(BM_AppendedRow)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_AppendedRowWithoutSpline)->Unit(benchmark::kMicrosecond)->Iterations(2000)->Repetitions(3);
BENCHMARK(BM_AppendedRowWithFilter)->Unit(benchmark::kMicrosecond)->Iterations(2000)->Repetitions(3);

void BM_ReadKeptCells(benchmark::State& state) {
  TBenchTable table(TExtra::Spline);
  table.ReadAll();
  for (auto _ : state) benchmark::DoNotOptimize(table.ReadAll());
  state.counters["cells"] = 8.0 * (Rows - 1);
}
BENCHMARK(BM_ReadKeptCells)->Unit(benchmark::kMillisecond);

}  // namespace
