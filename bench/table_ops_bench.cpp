// What a user does to a whole table of up to 50,000 rows and eight columns: sorting by a column
// and thinning out every second row. Both for a table that follows the measurement (time, five
// measured channels, a typed value list and a formula) and for a table with its own rows (eight
// value lists). Goal: each under 1 s at 50,000 rows, growing as n log n (sorting) or n
// (thinning) in the rows.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "data/tables/ColumnCollection.h"
#include "data/tables/FormulaColumns.h"
#include "foundation/text/LanTXTtype.h"
#include "data/measurement/MeasureColl.h"
#include "foundation/services/SettingsServices.h"
#include "data/tables/Table.h"

namespace {

constexpr int Channels = 5;

// The English words the formula needs, held in memory: a code that names no file keeps the set
// away from disk.
std::unique_ptr<lanTXTtype> Keywords() {
  SetProgramFolder("\\");
  auto set = std::make_unique<lanTXTtype>(":");
  set->Texts[44] = ".";
  set->Texts[110] = "C";
  return set;
}

std::unique_ptr<TColumnType> NewColumn(const std::string& name, uint8_t kind, uint16_t number, uint8_t role) {
  return std::make_unique<TColumnType>(name, "", std::make_unique<TChanDescription>(kind, number, "", nullptr), 2,
                                       0.0, 10.0, 1, 1, 1, 3, 0, 0, false, false, false, role, 1, 0);
}

class TBenchTable {
public:
  TBenchTable(int32_t rows, bool following) {
    SetKeywordTexts(Keywords());
    SetCurrentMeasurement(std::make_unique<tMeasureColl>());
    std::mt19937 random(7);
    std::uniform_real_distribution<double> value(-100.0, 100.0);
    auto cols = std::make_unique<TColumnCollection>(10, 10, following ? -1 : rows);
    if (following) {
      tMeasureColl& run = *CurrentMeasurement();
      for (uint16_t p = 1; p <= Channels; ++p)
        run.AddChannel(std::make_unique<TChanDescription>(ChanKind::Sensor, p, "", nullptr));
      for (int32_t r = 1; r <= rows; ++r) {
        run.AddValue(0, 0.01 * r, 0);
        run.AddValue(1, 0.01, 0);
        for (int c = 0; c < Channels; ++c) run.AddValue(2 + c, value(random), 0);
      }
      cols->InsertColumn(NewColumn("t", ChanKind::Sensor, 0, AxisX));
      for (uint16_t p = 1; p <= Channels; ++p) cols->InsertColumn(NewColumn("s" + std::to_string(p), ChanKind::Sensor, p, AxisY1));
      cols->InsertColumn(NewColumn("typed", ChanKind::ValueList, 0, AxisY1));
      cols->InsertColumn(NewColumn("f", ChanKind::Formula, 0, AxisY1));
      CheckColumnFormula(*cols, cols->Count - 1, "s1*2+s2", true);
    } else {
      for (int c = 0; c < 8; ++c)
        cols->InsertColumn(NewColumn("v" + std::to_string(c), ChanKind::ValueList, 0, c == 0 ? AxisX : AxisY1));
    }
    for (int32_t i = 0; i < cols->Count; ++i) {
      TColumnType& c = *cols->Column(i);
      if (c.Kind() != ChanKind::ValueList) continue;
      for (int32_t r = 1; r <= rows; ++r) c.Values->SetValue(r, 0, value(random));
    }
    table = std::make_unique<TTable>("bench", std::move(cols), true, false, true, false, 0, nullptr);
    if (following) table->Columns->UpdateRowCount(rows);
  }
  ~TBenchTable() {
    table.reset();
    SetCurrentMeasurement(nullptr);
    SetKeywordTexts(nullptr);
  }

  std::unique_ptr<TTable> table;
};

// Times one operation on a fresh table of state.range(0) rows; building and freeing it stay out of the time.
template <typename Operation>
void TimeOnFreshTable(benchmark::State& state, bool following, Operation operation) {
  const auto rows = static_cast<int32_t>(state.range(0));
  std::unique_ptr<TBenchTable> bench;
  for (auto _ : state) {
    state.PauseTiming();
    bench.reset();
    bench = std::make_unique<TBenchTable>(rows, following);
    state.ResumeTiming();
    operation(*bench->table, rows);
  }
  bench.reset();
  state.SetComplexityN(rows);
}

void Sort(benchmark::State& state, bool following) {
  TimeOnFreshTable(state, following, [](TTable& table, int32_t) { table.SortRows(2, true, CurrentMeasurement()); });
}

void Thin(benchmark::State& state, bool following) {
  TimeOnFreshTable(state, following, [](TTable& table, int32_t rows) { table.DeleteRows(1, rows, 2, true); });
}

void BM_SortFollowingTable(benchmark::State& state) { Sort(state, true); }
void BM_SortOwnRows(benchmark::State& state) { Sort(state, false); }
void BM_ThinFollowingTableByTwo(benchmark::State& state) { Thin(state, true); }
void BM_ThinOwnRowsByTwo(benchmark::State& state) { Thin(state, false); }

BENCHMARK(BM_SortFollowingTable)->RangeMultiplier(2)->Range(12500, 50000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);
BENCHMARK(BM_SortOwnRows)->RangeMultiplier(2)->Range(12500, 50000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);
BENCHMARK(BM_ThinFollowingTableByTwo)->RangeMultiplier(2)->Range(12500, 50000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_ThinOwnRowsByTwo)->RangeMultiplier(2)->Range(12500, 50000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace
