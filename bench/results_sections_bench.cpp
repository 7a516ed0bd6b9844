// The measured results of a run of 16 channels x 50,000 rows (the time channel, the time
// interval and 14 sensors): the raw sections' bodies written from the run into memory streams
// and read back into a new run, against a plain loop that encodes the same cells (status byte and
// extended real) into a memory buffer and decodes them again. For comparison, the same run saved
// into a result file and read back: the container's save ends with a flush to the disk, as
// every safe save does, and the file's bytes pass through the system twice.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "data/measurement/ChanDescription.h"
#include "data/measurement/MeasureColl.h"
#include "data/measurement/ValueColl.h"
#include "document/file/ActivityReadState.h"
#include "document/file/ResultSections.h"
#include "foundation/collections/KestoMemoryStream.h"
#include "foundation/container/BinaryConfigFile.h"
#include "foundation/text/Extended.h"
#include "platform/ce/DevicePaths.h"

namespace {

constexpr int kChannels = 16;
constexpr int kRows = 50000;

bench::BenchRoot& Root() {
  static bench::BenchRoot root("results-bench");
  return root;
}

double CellValue(int row, int channel) { return row * 0.01 + channel * 1.5; }

const tMeasureColl& Run() {
  static const std::unique_ptr<tMeasureColl> run = [] {
    auto m = std::make_unique<tMeasureColl>();
    for (uint16_t p = 1; p <= kChannels - 2; ++p)
      m->AddChannel(std::make_unique<TChanDescription>(ChanKind::Sensor, p, "", nullptr));
    for (int r = 0; r < kRows; ++r)
      for (int k = 0; k < kChannels; ++k) m->AddValue(k, CellValue(r, k), ValueStatus::Valid);
    return m;
  }();
  return *run;
}

void ResultSectionsWrittenAndReadBack(benchmark::State& state) {
  tMeasureColl& run = const_cast<tMeasureColl&>(Run());
  for (auto _ : state) {
    TKestoMemoryStream rows, interval;
    WriteBinaryResults(rows, run, nullptr);
    WriteBinaryTimeInterval(interval, run);
    rows.SetPosition(0);
    interval.SetPosition(0);
    tMeasureColl back;
    for (uint16_t p = 1; p <= kChannels - 2; ++p)
      back.AddChannel(std::make_unique<TChanDescription>(ChanKind::Sensor, p, "", nullptr));
    TActivityReadState reader;
    int32_t count = 0;
    if (!ReadBinaryResults(reader, back, rows, false, true, count) || !ReadBinaryTimeInterval(back, interval, count) ||
        back.ValueCount(1) != kRows || back.ValueCount(kChannels - 1) != kRows)
      state.SkipWithError("the run was not read back");
    benchmark::DoNotOptimize(&back);
  }
  state.SetItemsProcessed(state.iterations() * kChannels * kRows);
}

void ResultFileWrittenAndReadBack(benchmark::State& state) {
  Root();
  tMeasureColl& run = const_cast<tMeasureColl&>(Run());
  for (auto _ : state) {
    {
      tBinaryConfigFile file("\\run.qxr", true);
      if (!WriteResults(file, run, nullptr)) state.SkipWithError("the sections were not written");
      file.Close();
    }
    tBinaryConfigFile file("\\run.qxr", false);
    TActivityReadState reader;
    reader.File = &file;
    std::unique_ptr<tMeasureColl> back;
    ReadResults(reader, back);
    if (back->ValueCount(kChannels - 1) != kRows) state.SkipWithError("the run was not read back");
    benchmark::DoNotOptimize(back.get());
  }
  state.SetItemsProcessed(state.iterations() * kChannels * kRows);
}

// The same cells, laid out row by row in one array, encoded into a new buffer and decoded into
// a new array, as any reader of a new run must allocate one.
void PlainEncodeDecode(benchmark::State& state) {
  static const std::vector<TValueRecord> cells = [] {
    std::vector<TValueRecord> v;
    v.reserve(size_t{kChannels} * kRows);
    for (int r = 0; r < kRows; ++r)
      for (int k = 0; k < kChannels; ++k) v.push_back({ValueStatus::Valid, CellValue(r, k)});
    return v;
  }();
  for (auto _ : state) {
    std::vector<uint8_t> buffer(cells.size() * ResultCellSize);
    uint8_t* at = buffer.data();
    for (const TValueRecord& c : cells) {
      *at = c.Status;
      const TExtendedBytes e = DoubleToExtendedBytes(c.Value);
      std::memcpy(at + 1, e.data(), e.size());
      at += ResultCellSize;
    }
    benchmark::ClobberMemory();
    std::vector<TValueRecord> back(cells.size());
    const uint8_t* in = buffer.data();
    for (TValueRecord& v : back) {
      v.Status = *in;
      v.Value = ExtendedAsBytesToDouble(std::span(in + 1, 10));
      in += ResultCellSize;
    }
    benchmark::DoNotOptimize(back.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kChannels * kRows);
}

}  // namespace

BENCHMARK(ResultSectionsWrittenAndReadBack)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainEncodeDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(ResultFileWrittenAndReadBack)->Unit(benchmark::kMillisecond);
