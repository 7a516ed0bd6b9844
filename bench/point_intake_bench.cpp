// The run's point intake: TMeasurementRun::TakeRow for four sensor channels at 1 kHz (virtual
// clock, 1 ms a row) up to the row limit, into the current measurement, against appending the
// same rows with tMeasureColl::AddValue in the same pass. Without a board the sensors read 0: this
// is the intake alone, the box window's reading is box_window_bench's. Reports CPU per row, the
// ratio and the peak memory. Goal: the intake within 3x of the append loop.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "bench/BenchSupport.h"
#include "data/measurement/ChanDescription.h"
#include "data/measurement/MeasureColl.h"
#include "data/measurement/ValueColl.h"
#include "document/activity/Activity.h"
#include "document/tools/ExampleActivity.h"
#include "foundation/services/MainWindowServices.h"
#include "foundation/settings/EncodedFile.h"
#include "foundation/text/LanguageFile.h"
#include "foundation/services/RunFlags.h"
#include "platform/ce/Clock.h"
#include "shell/run/model/MeasurementRun.h"
#include "shell/run/model/RunHost.h"

namespace {

constexpr int kSensors = 4;

class QuietHost : public TRunHost {
public:
  void SetBarMode(uint8_t) override {}
  void RelayoutBar() override {}
  void PollTick() override {}
  void RefreshPanes() override {}
  void ResetRun() override {}
  void SetLastRowCount(int32_t) override {}
  void Activate() override {}
  void PostManualPoint() override {}
  void ShowNotice(const std::string&, const std::string&) override {}
  void RefreshNotice() override {}
  void CloseNotice() override {}
  void KeepDeviceAwake() override {}
  void SuspendBacklight() override {}
  void RestoreBacklight() override {}
  bool RepeatWait(uint32_t) override { return true; }
  void SendOptionsToDriver() override {}
  bool SaveResultCopy(const std::string&) override { return true; }
  void WaitCursor(bool) override {}
  double TimeScale() const override { return 1.0; }
  void SetTriggerArmed(bool) override {}
};

std::unique_ptr<tMeasureColl> FreshStore() {
  auto run = std::make_unique<tMeasureColl>();
  for (uint16_t p = 1; p <= kSensors; ++p)
    run->AddChannel(std::make_unique<TChanDescription>(ChanKind::Sensor, p, "", nullptr));
  run->UpdateChannelMap();
  return run;
}

void BM_PointIntake(benchmark::State& state) {
  // The activity's texts come from the image's language file.
  bench::BenchRoot root{"point-intake-bench"};
  std::stringstream texts;
  texts << std::ifstream(std::string(KESTO_SOURCE_DIR) + "/device/AppFlash/KestoCE/lang/K6-EN.ini").rdbuf();
  std::ofstream(root.Host("K6-EN.LAF"), std::ios::binary) << ScrambledText(texts.str());
  LoadLanguageFile("\\K6-EN.LAF");
  platform::VirtualClock clock;
  platform::ScopedClock scoped(clock);
  TActivity::SetCurrent(example::MakeActivity("\\DataFlash\\bench.qxa", "", "", 0));
  TActivity::Current()->Options.Kind = 0;
  QuietHost host;
  TMeasurementRun run(host);
  double intake = 0.0, append = 0.0;
  int64_t rows = 0;
  for (auto _ : state) {
    SetCurrentMeasurement(FreshStore());
    run.FirstPointSeen = false;
    SetRunActive(true);
    {
      bench::Timed timed(intake);
      bool stop = false;
      while (!stop) {
        clock.Advance(1);
        stop = run.TakeRow(false);
      }
    }
    SetRunActive(false);
    const int32_t taken = CurrentMeasurement()->RowCount();
    rows += taken;
    // The same rows appended directly.
    auto plain = FreshStore();
    {
      bench::Timed timed(append);
      for (int32_t r = 0; r < taken; ++r) {
        plain->AddValue(0, 0.001 * r, ValueStatus::Valid);
        plain->AddValue(1, 0.001, r == 0 ? ValueStatus::Invalid : ValueStatus::Valid);
        for (int32_t c = 2; c < plain->Count; ++c) plain->AddValue(c, 0.0, ValueStatus::Valid);
      }
    }
    benchmark::DoNotOptimize(plain->RowCount());
  }
  SetStopRequested(false);
  SetCurrentMeasurement(nullptr);
  TActivity::SetCurrent(nullptr);
  state.counters["intake_us_per_row"] = rows ? 1e6 * intake / static_cast<double>(rows) : 0.0;
  state.counters["append_us_per_row"] = rows ? 1e6 * append / static_cast<double>(rows) : 0.0;
  state.counters["ratio"] = append > 0.0 ? intake / append : 0.0;
  state.counters["peak_kB"] = static_cast<double>(bench::PeakKilobytes());
}
BENCHMARK(BM_PointIntake)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
