// Whole runs as the main window's tick makes them: time, three sensors and two digital input
// sensors on grouped bits, 60,000 ticks each, edited and moved into the earlier runs.
#include <gtest/gtest.h>

#include <cmath>

#include "data/measurement/MeasureColl.h"
#include "data/tests/measurement/MeasurementFixture.h"

namespace {

constexpr int32_t Ticks = 60000;

class SimulatedRun : public MeasurementFixture {
protected:
  void SetUp() override {
    MeasurementFixture::SetUp();
    for (int p = 0; p < 3; ++p) activity_.Box.Positions[p] = {true, 2, 1, false, 1};
    // Two 2-bit input sensors: position 4 on bit 3 of groups of 2 (bits 3, 4), position 5
    // on bit 2 (bits 1, 2).
    activity_.Box.Positions[3] = {true, 0, 2, true, 3};
    activity_.Box.Positions[4] = {true, 0, 2, true, 2};
    SetCurrentActivity(&activity_);
  }

  // What the table model does for a new run.
  tMeasureColl* NewRun() {
    auto run = std::make_unique<tMeasureColl>();
    for (uint16_t p = 1; p <= 5; ++p) run->AddChannel(Sensor(p));
    run->UpdateChannelMap();
    SetCurrentMeasurement(std::move(run));
    ResetValueLimitWarning();
    return CurrentMeasurement();
  }

  static double Bits4(int32_t t) { return t % 4; }
  static double Bits5(int32_t t) { return (t / 3) % 4; }

  static void Tick(tMeasureColl& run, int32_t t) {
    run.AddValue(0, t * 0.01, 0);
    run.AddValue(1, 0.01, 0);
    run.AddValue(2, std::sin(t * 0.001), 0);
    run.AddValue(3, t % 7 == 0 ? NAN : t * 0.5, 0);
    run.AddValue(4, -t, 0);
    run.AddValue(5, Bits4(t), 0);
    run.AddValue(6, Bits5(t), 0);
  }

  static void ExpectBits(tMeasureColl& run, int32_t t) {
    const int32_t a = t % 4, b = (t / 3) % 4;
    EXPECT_EQ(run.DigitalInputState(1), (b & 1) != 0) << "tick " << t;
    EXPECT_EQ(run.DigitalInputState(2), (b & 2) != 0) << "tick " << t;
    EXPECT_EQ(run.DigitalInputState(3), (a & 1) != 0) << "tick " << t;
    EXPECT_EQ(run.DigitalInputState(4), (a & 2) != 0) << "tick " << t;
    EXPECT_FALSE(run.DigitalInputState(5)) << "tick " << t;
  }

  ActivityStandIn activity_;
};

TEST_F(SimulatedRun, SixtyThousandTicksKeepFiftyThousandAndWarnOnce) {
  tMeasureColl& run = *NewRun();
  ASSERT_EQ(run.Count, 7);
  ASSERT_EQ(run.PositionChannel[3], 5);
  for (int32_t t = 1; t <= Ticks; ++t) {
    Tick(run, t);
    if (t <= 12) ExpectBits(run, t);
  }
  EXPECT_EQ(beeps_, std::vector<unsigned>{0x30});
  EXPECT_EQ(status_, std::vector<std::string>{LimitText});
  EXPECT_TRUE(main_->Take().empty());
  for (int32_t i = 0; i < run.Count; ++i) EXPECT_EQ(run.ValueCount(i), MaxValuesPerColumn) << i;
  ExpectBits(run, MaxValuesPerColumn);  // the last kept tick
  uint8_t status = 99;
  EXPECT_DOUBLE_EQ(run.GetValue(0, MaxValuesPerColumn, status), 500.0);
  EXPECT_EQ(run.GetValue(3, 7, status), 0.0);
  EXPECT_EQ(status, 4);
  EXPECT_EQ(run.LastValueAtPosition(3), -50000.0);
  EXPECT_EQ(run.LastWordAtPosition(3), static_cast<uint16_t>(-50000));

  // Editing a full run: a clipped deletion, an insertion clipped at the limit (already warned),
  // a value set; exactly one notice each.
  run.DeleteRows(49990, 20);
  run.InsertRows(2, 20);
  run.SetValue(2, 2, 0, 1.25);
  EXPECT_EQ(main_->Take(), (std::vector<TNotice>{Rows(2, 49990, 11), Rows(3, 2, 11), Rows(1, 2, 2)}));
  EXPECT_EQ(beeps_.size(), 1u);
  for (int32_t i = 0; i < run.Count; ++i) EXPECT_EQ(run.ValueCount(i), MaxValuesPerColumn) << i;
  EXPECT_DOUBLE_EQ(run.GetValue(0, 13, status), 0.02);  // old row 2, moved up by 11
  EXPECT_DOUBLE_EQ(run.GetValue(0, MaxValuesPerColumn, status), 499.89);

  // The next run in the same store starts empty and may warn again.
  ClearGlobalMeasurement();
  EXPECT_EQ(main_->Take(), std::vector<TNotice>{ResetNotice()});
  for (int32_t t = 1; t <= Ticks; ++t) Tick(run, t);
  EXPECT_EQ(beeps_.size(), 2u);
  EXPECT_EQ(run.RowCount(), MaxValuesPerColumn);
}

TEST_F(SimulatedRun, FinishedRunsRotateThroughTheEarlierRuns) {
  std::vector<tMeasureColl*> runs;
  for (int k = 0; k < 6; ++k) {
    tMeasureColl* run = NewRun();
    runs.push_back(run);
    for (int32_t t = 1; t <= Ticks; ++t) Tick(*run, t + k);
    ExpectBits(*run, MaxValuesPerColumn + k);
    PreviousMeasurements()->Add(SetCurrentMeasurement(nullptr));
  }
  EXPECT_EQ(beeps_.size(), 6u);
  EXPECT_EQ(main_->Take(),
            (std::vector<TNotice>{EarlierRuns(0x100), EarlierRuns(0x101), EarlierRuns(0x102), EarlierRuns(0x103),
                                  EarlierRuns(0x200), EarlierRuns(0x103), EarlierRuns(0x200), EarlierRuns(0x103)}));
  TOldMeasurements& old = *PreviousMeasurements();
  ASSERT_EQ(old.Count, 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(old.Measurement(i), runs[i + 2]);
  uint8_t status = 99;
  EXPECT_DOUBLE_EQ(old.Measurement(3)->GetValue(0, 1, status), 0.06);  // the last run started at tick 6
  EXPECT_EQ(old.Measurement(3)->RowCount(), MaxValuesPerColumn);
}

}  // namespace
