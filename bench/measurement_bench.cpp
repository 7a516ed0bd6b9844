// The measurement store's main road: a run of 32 channels filled tick by tick up to the row
// limit, then read back row by row, as the panes read it. The same records in plain vectors
// are the yardstick. Goals: within 2x of the vectors' time, memory within 1.25x of the records'
// own size (reported as mem_ratio).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "data/measurement/MeasureColl.h"

namespace {

constexpr int32_t kChannels = 32;
constexpr int32_t kRows = MaxValuesPerColumn;
constexpr double kRecordBytes = double(kChannels) * kRows * sizeof(TValueRecord);

size_t HeapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

double Sample(int32_t row, int32_t channel) { return row * 0.25 + channel; }

std::unique_ptr<tMeasureColl> EmptyRun() {
  auto run = std::make_unique<tMeasureColl>();
  for (uint16_t p = 1; run->Count < kChannels; ++p) run->AddChannel(std::make_unique<TChanDescription>(0, p, "", nullptr));
  return run;
}

void BM_RunFillAndRead(benchmark::State& state) {
  double memRatio = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    auto run = EmptyRun();
    const size_t before = HeapInUse();
    state.ResumeTiming();

    for (int32_t row = 1; row <= kRows; ++row)
      for (int32_t ch = 0; ch < kChannels; ++ch) run->AddValue(ch, Sample(row, ch), 0);
    double sum = 0.0;
    for (int32_t row = 1; row <= kRows; ++row) {
      for (int32_t ch = 0; ch < kChannels; ++ch) {
        uint8_t status = 0;
        const double v = run->GetValue(ch, row, status);
        if (status == 0) sum += v;
      }
    }
    benchmark::DoNotOptimize(sum);

    state.PauseTiming();
    memRatio = double(HeapInUse() - before) / kRecordBytes;
    run.reset();
    state.ResumeTiming();
  }
  state.counters["mem_ratio"] = memRatio;
  state.SetItemsProcessed(state.iterations() * kRows * kChannels);
}
BENCHMARK(BM_RunFillAndRead)->Unit(benchmark::kMillisecond);

void BM_VectorFillAndRead(benchmark::State& state) {
  double memRatio = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    auto columns = std::make_unique<std::vector<TValueRecord>[]>(kChannels);
    const size_t before = HeapInUse();
    state.ResumeTiming();

    for (int32_t row = 1; row <= kRows; ++row)
      for (int32_t ch = 0; ch < kChannels; ++ch) columns[ch].push_back(TValueRecord{0, Sample(row, ch)});
    double sum = 0.0;
    for (int32_t row = 1; row <= kRows; ++row) {
      for (int32_t ch = 0; ch < kChannels; ++ch) {
        const TValueRecord& r = columns[ch][row - 1];
        if (r.Status == 0) sum += r.Value;
      }
    }
    benchmark::DoNotOptimize(sum);

    state.PauseTiming();
    memRatio = double(HeapInUse() - before) / kRecordBytes;
    columns.reset();
    state.ResumeTiming();
  }
  state.counters["mem_ratio"] = memRatio;
  state.SetItemsProcessed(state.iterations() * kRows * kChannels);
}
BENCHMARK(BM_VectorFillAndRead)->Unit(benchmark::kMillisecond);

}  // namespace
