#include "data/measurement/MeasureColl.h"

#include <gtest/gtest.h>

#include <limits>

#include "data/tests/measurement/MeasurementFixture.h"

namespace {

using MeasureColl = MeasurementFixture;

// A run with sensors at positions 1 and 2 (channels 2 and 3) holding rows of values 1..rows
// (sensor 2 has 10 times the value).
std::unique_ptr<tMeasureColl> RunWithRows(int32_t rows) {
  auto run = std::make_unique<tMeasureColl>();
  run->AddChannel(Sensor(1));
  run->AddChannel(Sensor(2));
  // Each pass gives every channel one value, so all columns end up equally long; the time advances
  // by 0.5 per row.
  for (int32_t r = 1; r <= rows; ++r) {
    run->AddValue(0, r * 0.5, 0);
    run->AddValue(1, 0.5, 0);
    run->AddValue(2, r, 0);
    run->AddValue(3, r * 10, 0);
  }
  return run;
}

// Packs value and status into one number: a good row gives its value, another gives the negated
// status, so status 5 shows as -5. This is unambiguous because the values in these tests are
// positive.
std::vector<double> Column(tMeasureColl& run, int32_t channel) {
  std::vector<double> out;
  for (int32_t r = 1; r <= run.ValueCount(channel); ++r) {
    // Starts at a number no test expects, so a status left unset would show up as -99.
    uint8_t status = 99;
    const double v = run.GetValue(channel, r, status);
    out.push_back(status == 0 ? v : -status);
  }
  return out;
}

TEST_F(MeasureColl, ANewRunHoldsTheTimeAndIntervalChannels) {
  tMeasureColl run;
  ASSERT_EQ(run.Count, 2);
  EXPECT_TRUE(IsTimeChannel(run.Channel(0)->Description.get()));
  EXPECT_EQ(run.Channel(1)->Description->Kind, ChanKind::TimeInterval);
  EXPECT_EQ(run.RowCount(), 0);
  EXPECT_TRUE(run.Name.empty());
  EXPECT_FALSE(run.HasDeletedRows);
  EXPECT_FALSE(run.HasInsertedRows);
  // The index equals the count, one past the last channel, and throws just as a negative one does
  // below.
  EXPECT_THROW(run.Channel(2), CollException);
  EXPECT_THROW(run.AddValue(-1, 1.0, 0), CollException);
}

// Channels are added in reverse of their sorted order, and the null description adds nothing: two
// built-in channels and four new ones make six.
TEST_F(MeasureColl, ChannelsSortByDescriptionAndAreAddedOnce) {
  tMeasureColl run;
  run.AddChannel(OfKind(ChanKind::DigitalInputs));
  run.AddChannel(OfKind(ChanKind::NamedChannel, "Pressure"));
  run.AddChannel(Sensor(3));
  run.AddChannel(Sensor(1));
  run.AddChannel(nullptr);
  ASSERT_EQ(run.Count, 6);
  EXPECT_EQ(run.Channel(2)->Description->Number, 1);
  EXPECT_EQ(run.Channel(3)->Description->Number, 3);
  EXPECT_EQ(run.Channel(4)->Description->Name, "Pressure");
  EXPECT_EQ(run.Channel(5)->Description->Kind, ChanKind::DigitalInputs);

  // Switched off first, so that adding an equal description can be seen to revive the existing
  // channel without inserting a second one.
  run.Channel(5)->InUse = false;
  run.AddChannel(OfKind(ChanKind::DigitalInputs, "", 9));  // equal to the one there
  EXPECT_EQ(run.Count, 6);
  EXPECT_TRUE(run.Channel(5)->InUse);

  const TChanDescription again(0, 3, "", nullptr);
  // The result is the index when the channel was already there, and -1 when it had to be added.
  EXPECT_EQ(run.FindOrAddChannel(again), 3);
  const TChanDescription fresh(0, 2, "", nullptr);
  EXPECT_EQ(run.FindOrAddChannel(fresh), -1);
  EXPECT_EQ(run.Count, 7);
  // The description passed in lives on the stack here, so the run must keep a copy of its own.
  EXPECT_NE(run.Channel(3)->Description.get(), &fresh);
  // Number 2 slots in between 1 and 3, so indexes found before an addition may no longer fit.
  EXPECT_EQ(run.Channel(3)->Description->Number, 2);
}

TEST_F(MeasureColl, GetAndSetValueOfAChannel) {
  auto run = RunWithRows(3);
  uint8_t status = 99;
  EXPECT_EQ(run->GetValue(2, 3, status), 3.0);
  EXPECT_EQ(status, 0);
  // An unknown channel gives status 4 and a row past the end, below, gives status 6. Both return
  // 0.0, so only the status tells them apart from a measured zero.
  for (int32_t bad : {-1, 4, 100}) {
    status = 99;
    EXPECT_EQ(run->GetValue(bad, 1, status), 0.0);
    EXPECT_EQ(status, 4);
  }
  EXPECT_EQ(run->GetValue(2, 4, status), 0.0);
  EXPECT_EQ(status, 6);

  run->SetValue(3, 2, 0, 7.5);
  // Channel -1 is ignored without a notice, while a channel past the end throws. The single notice
  // below also shows that AddValue in the setup announced nothing.
  run->SetValue(-1, 2, 0, 1.0);
  EXPECT_EQ(main_->Take(), std::vector<TNotice>{Rows(1, 2, 3)});
  EXPECT_EQ(run->GetValue(3, 2, status), 7.5);
  EXPECT_THROW(run->SetValue(4, 1, 0, 1.0), CollException);
}

TEST_F(MeasureColl, DeleteRowsClipsSavesAndAnnounces) {
  auto run = RunWithRows(10);
  // Five rows from row 8 are asked for but only 8, 9 and 10 exist, so the count is clipped to 3 in
  // the notice, the saved rows and the recorded range.
  run->DeleteRows(8, 5);
  EXPECT_EQ(main_->Take(), std::vector<TNotice>{Rows(2, 8, 3)});
  EXPECT_EQ(run->RowCount(), 7);
  for (int32_t i = 0; i < run->Count; ++i) {
    EXPECT_EQ(run->ValueCount(i), 7);
    ASSERT_EQ(run->Channel(i)->SavedRows.size(), 3u);
    EXPECT_EQ(run->Channel(i)->SavedRows[0].Row, 8);
  }
  // The third saved row was row 10, where the second sensor holds 10 * 10.
  EXPECT_EQ(run->Channel(3)->SavedRows[2].Value, 100.0);
  EXPECT_TRUE(run->HasDeletedRows);
  ASSERT_EQ(run->DeletedRanges.size(), 1u);
  EXPECT_EQ(run->DeletedRanges[0].Start, 8);
  EXPECT_EQ(run->DeletedRanges[0].Count, 3);

  // Seven rows are left, so row 8 is now out of range. Such calls must leave neither a notice nor
  // a range behind.
  for (auto [start, n] : {std::pair{8, 1}, {0, 1}, {-3, 2}, {2, 0}, {2, -1}}) run->DeleteRows(start, n);
  EXPECT_TRUE(main_->Take().empty());
  EXPECT_EQ(run->DeletedRanges.size(), 1u);
  EXPECT_EQ(run->RowCount(), 7);

  // Takes out the values 2 and 3, and the later rows move up.
  run->DeleteRows(2, 2);
  EXPECT_EQ(Column(*run, 2), (std::vector<double>{1, 4, 5, 6, 7}));
}

TEST_F(MeasureColl, InsertRowsOpensEmptyRowsInEveryChannel) {
  auto run = RunWithRows(3);
  run->InsertRows(1, 2);
  EXPECT_EQ(main_->Take(), std::vector<TNotice>{Rows(3, 1, 2)});
  for (int32_t i = 0; i < run->Count; ++i) {
    EXPECT_EQ(run->ValueCount(i), 5);
    uint8_t status = 99;
    // Only the status is of interest: 5 marks a row that exists but holds no value.
    run->GetValue(i, 2, status);
    EXPECT_EQ(status, 5);
  }
  EXPECT_EQ(Column(*run, 3), (std::vector<double>{-5, -5, 10, 20, 30}));
  EXPECT_TRUE(run->HasInsertedRows);
  ASSERT_EQ(run->InsertedRanges.size(), 1u);

  // A start below 1 or a count below 1 changes nothing and announces nothing.
  for (auto [start, n] : {std::pair{1, 0}, {1, -2}, {0, 1}, {-1, 1}}) run->InsertRows(start, n);
  EXPECT_TRUE(main_->Take().empty());
  EXPECT_EQ(run->InsertedRanges.size(), 1u);
  EXPECT_EQ(run->RowCount(), 5);
}

TEST_F(MeasureColl, DigitalInputsChannelGivesOneBitPerInput) {
  tMeasureColl run;
  run.AddChannel(OfKind(ChanKind::DigitalInputs));
  run.UpdateChannelMap();
  ASSERT_EQ(run.DigitalInputChannel, 2);
  EXPECT_EQ(run.DigitalOutputChannel, -1);
  EXPECT_FALSE(run.DigitalInputState(1));  // no values yet

  // 5 is binary 101, so inputs 1 and 3 are on. Inputs count from 1 to 32; 0 and 33 answer false.
  run.AddValue(2, 5.0, 0);
  EXPECT_TRUE(run.DigitalInputState(1));
  EXPECT_FALSE(run.DigitalInputState(2));
  EXPECT_TRUE(run.DigitalInputState(3));
  EXPECT_FALSE(run.DigitalInputState(0));
  EXPECT_FALSE(run.DigitalInputState(33));

  // The value is the same as before, but with a status other than 0 no input counts as on.
  run.AddValue(2, 5.0, 4);
  for (int b = 1; b <= 3; ++b) EXPECT_FALSE(run.DigitalInputState(b)) << b;

  // 2147483648 is 2 to the power 31, which needs an unsigned 32-bit conversion to reach bit 32.
  run.AddValue(2, 2147483648.0 + 1.0, 0);  // bit 32 and bit 1
  EXPECT_TRUE(run.DigitalInputState(32));
  EXPECT_TRUE(run.DigitalInputState(1));
}

TEST_F(MeasureColl, DigitalOutputsByRow) {
  tMeasureColl run;
  run.AddChannel(OfKind(ChanKind::DigitalOutputs));
  run.UpdateChannelMap();
  ASSERT_EQ(run.DigitalOutputChannel, 2);
  run.AddValue(2, 1.0, 0);
  run.AddValue(2, 2.0, 0);
  EXPECT_TRUE(run.DigitalOutputState(1, 1));
  EXPECT_FALSE(run.DigitalOutputState(2, 1));
  // Row -1 stands for the last row, here the value 2.0 with only bit 2 set; row 0 and a row past
  // the end answer false.
  EXPECT_TRUE(run.DigitalOutputState(2, -1));
  EXPECT_FALSE(run.DigitalOutputState(2, 0));
  EXPECT_FALSE(run.DigitalOutputState(2, 3));
}

TEST_F(MeasureColl, LastValueAndWordAtAPosition) {
  tMeasureColl run;
  run.AddChannel(Sensor(4));
  run.AddChannel(Sensor(40));  // beyond the connector positions: never entered
  run.UpdateChannelMap();
  // The map counts from 0 while positions count from 1, so position 4 is entry 3.
  EXPECT_EQ(run.PositionChannel[3], 2);
  EXPECT_EQ(run.LastValueAtPosition(4), 0.0);  // no values yet
  EXPECT_EQ(run.LastValueAtPosition(5), 0.0);

  struct Case {
    double value;
    uint8_t status;
    double last;
    uint16_t word;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // The word is the value cut to an integer and reduced to 16 bits: 70000.7 becomes 70000, and
  // 70000 - 65536 = 4464. Values too large for the conversion end at 0xFFFF instead of wrapping.
  const Case cases[] = {
      {70000.7, 0, 70000.7, 4464},
      {-1.9, 0, -1.9, 0xFFFF},  // -1
      {3.0, 4, 0.0, 0},
      {inf, 0, inf, 0xFFFF},     // saturated
      {-inf, 0, -inf, 0},        //
      {1e300, 0, 1e300, 0xFFFF}, //
  };
  for (const Case& c : cases) {
    run.AddValue(2, c.value, c.status);
    EXPECT_EQ(run.LastValueAtPosition(4), c.last) << c.value;
    EXPECT_EQ(run.LastWordAtPosition(4), c.word) << c.value;
  }
  // A sensor with number 40 is in the run, but 40 is no position and so gives 0 like the other
  // invalid ones.
  for (int32_t p : {0, -1, 33, 40}) EXPECT_EQ(run.LastWordAtPosition(p), 0) << p;
}

TEST_F(MeasureColl, DigitalBitsOfSensorsOnBoxPositions) {
  // Stands for the open activity, whose box says which sensor sits at which position and on which
  // digital bits. The map is built from it, so it must be set as current before UpdateChannelMap.
  ActivityStandIn activity;
  // Position 1: a 4-bit input sensor on grouped bit 6 (bits 5..8); position 2: a 4-bit input
  // on ungrouped bit 31 (only bits 31 and 32 exist); position 3: a 1-bit output device on bit 2;
  // position 4: an analogue sensor.
  activity.Box.Positions[0] = {true, 0, 4, true, 6};
  activity.Box.Positions[1] = {true, 0, 4, false, 31};
  activity.Box.Positions[2] = {true, 7, 1, false, 2};
  activity.Box.Positions[3] = {true, 2, 1, false, 1};
  SetCurrentActivity(&activity);

  tMeasureColl run;
  for (uint16_t p = 1; p <= 4; ++p) run.AddChannel(Sensor(p));
  run.UpdateChannelMap();
  // Map entries count from 0, so entry 4 is digital bit 5, the first of the group 5 to 8. Entry 7
  // is bit 8 and takes bit 3 of the sensor's value; entry 8 lies past the group and stays -1.
  EXPECT_EQ(run.DigitalInputMap[4].Channel, 2);
  EXPECT_EQ(run.DigitalInputMap[7].Bit, 3);
  EXPECT_EQ(run.DigitalInputMap[8].Channel, -1);
  EXPECT_EQ(run.DigitalInputMap[31].Channel, 3);
  EXPECT_EQ(run.DigitalOutputMap[1].Channel, 4);
  EXPECT_EQ(run.DigitalInputMap[0].Channel, -1);

  // Value bits 1 and 2 are set; counted from the group's start at 5, they light inputs 6 and 7.
  run.AddValue(2, 0b0110, 0);
  // Only the second bit is set, so input 32 is on and input 31 off.
  run.AddValue(3, 0b10, 0);
  run.AddValue(4, 1, 0);
  run.AddValue(5, 1, 0);
  const bool inputs[] = {false, false, false, false, false, true, true, false};
  for (int b = 1; b <= 8; ++b) EXPECT_EQ(run.DigitalInputState(b), inputs[b - 1]) << "bit " << b;
  EXPECT_FALSE(run.DigitalInputState(31));
  EXPECT_TRUE(run.DigitalInputState(32));
  EXPECT_TRUE(run.DigitalOutputState(2, -1));
  EXPECT_FALSE(run.DigitalOutputState(1, -1));

  // Without a box the digital map is emptied, but the position map needs only the sensor numbers
  // and stays filled.
  activity.HasBox = false;
  run.UpdateChannelMap();
  EXPECT_FALSE(run.DigitalInputState(6));
  EXPECT_EQ(run.PositionChannel[0], 2);
}

// Grouped bits go back to the first bit of their group: with groups of 4, bits 1 to 4 start at 1
// and bits 5 to 8 at 5. An ungrouped bit, or a group size of 0, gives the bit itself, and bit 0 in
// a group of 4 gives 1.
TEST(GroupStartBit, FirstBitOfTheGroup) {
  EXPECT_EQ(GroupStartBit(true, 6, 4), 5);
  EXPECT_EQ(GroupStartBit(true, 4, 4), 1);
  EXPECT_EQ(GroupStartBit(true, 9, 8), 9);
  EXPECT_EQ(GroupStartBit(true, 1, 1), 1);
  EXPECT_EQ(GroupStartBit(false, 6, 4), 6);
  EXPECT_EQ(GroupStartBit(true, 6, 0), 6);
  EXPECT_EQ(GroupStartBit(true, 0, 4), 1);
}

TEST_F(MeasureColl, RemovingEverySensorLeavesTheTimeChannelEmptied) {
  ActivityStandIn activity;
  SetCurrentActivity(&activity);
  // The run is handed over to the global owner, so the test goes on with a plain pointer fetched
  // from it.
  SetCurrentMeasurement(RunWithRows(4));
  tMeasureColl* run = CurrentMeasurement();
  run->AddChannel(Sensor(5));
  // Raised only so that the reset of the warning can be seen below.
  WarnValueLimit();

  run->RemoveSensorChannel(AllSensors);
  // The interval channel goes too; what remains is the time with its values removed.
  ASSERT_EQ(run->Count, 1);
  EXPECT_TRUE(IsTimeChannel(run->Channel(0)->Description.get()));
  EXPECT_EQ(run->RowCount(), 0);
  EXPECT_EQ(run->Channel(0)->Count, 0);
  EXPECT_EQ(main_->Take(), std::vector<TNotice>{ResetNotice()});
  EXPECT_FALSE(ValueLimitWarned());
  EXPECT_EQ(activity.Attached, std::vector<tMeasureColl*>{run});
  // Removing all sensors at once does not clear single columns in the earlier runs; removing one
  // by number does, as the second half shows.
  EXPECT_TRUE(activity.Cleared.empty());

  // A sensor added back and removed again leaves the time channel alone: the run is emptied.
  run->AddChannel(Sensor(5));
  run->AddValue(0, 1.0, 0);
  // With the interval gone, the sensor is now channel 1 and not 2.
  run->AddValue(1, 2.0, 0);
  run->RemoveSensorChannel(5);
  ASSERT_EQ(run->Count, 1);
  EXPECT_EQ(run->RowCount(), 0);
  EXPECT_EQ(main_->Take(), std::vector<TNotice>{ResetNotice()});
  EXPECT_EQ(activity.Attached.size(), 2u);
  EXPECT_EQ(activity.Cleared, std::vector<uint16_t>{5});
}

TEST_F(MeasureColl, RemovingOneSensor) {
  ActivityStandIn activity;
  SetCurrentActivity(&activity);
  SetCurrentMeasurement(RunWithRows(4));
  tMeasureColl* run = CurrentMeasurement();

  run->RemoveSensorChannel(1);
  EXPECT_EQ(run->Count, 3);
  EXPECT_FALSE(HasSensorChannel(run, 1));
  EXPECT_TRUE(HasSensorChannel(run, 2));
  // As another sensor is left, the rows stay and no reset is announced, unlike the removal of the
  // last one.
  EXPECT_EQ(run->RowCount(), 4);  // other channels keep their values
  EXPECT_TRUE(main_->Take().empty());
  EXPECT_EQ(activity.Attached.size(), 1u);
  EXPECT_EQ(activity.Cleared, std::vector<uint16_t>{1});

  run->RemoveSensorChannel(9);  // not there: only the earlier runs' columns are emptied
  EXPECT_EQ(activity.Attached.size(), 1u);
  EXPECT_EQ(activity.Cleared, (std::vector<uint16_t>{1, 9}));

  EXPECT_FALSE(HasSensorChannel(nullptr, 2));
  SetCurrentActivity(nullptr);
  run->RemoveSensorChannel(2);  // no activity open
  // What is left is the time and the interval.
  EXPECT_EQ(run->Count, 2);
}

TEST_F(MeasureColl, ClearGlobalMeasurementEmptiesEveryChannelAndAnnounces) {
  SetCurrentMeasurement(RunWithRows(5));
  WarnValueLimit();
  ClearGlobalMeasurement();
  tMeasureColl* run = CurrentMeasurement();
  // The channels themselves stay; only their values and counts go to zero.
  EXPECT_EQ(run->Count, 4);
  for (int32_t i = 0; i < run->Count; ++i) {
    EXPECT_EQ(run->ValueCount(i), 0);
    EXPECT_EQ(run->Channel(i)->StoredCount, 0);
    EXPECT_EQ(run->Channel(i)->Count, 0);
  }
  EXPECT_EQ(main_->Take(), std::vector<TNotice>{ResetNotice()});
  EXPECT_FALSE(ValueLimitWarned());

  WarnValueLimit();
  ResetValueLimitWarning();
  EXPECT_FALSE(ValueLimitWarned());
  // The former run comes back as an owning pointer and is freed at the end of this statement, so
  // the plain pointer must not be used after it.
  EXPECT_EQ(SetCurrentMeasurement(nullptr).get(), run);
}

// An empty name makes a run one that the earlier-runs list may drop to keep its limit.
std::unique_ptr<tMeasureColl> Named(const std::string& name) {
  auto run = std::make_unique<tMeasureColl>();
  run->Name = name;
  return run;
}

TEST_F(MeasureColl, EarlierRunsKeepFourUnnamedRuns) {
  TOldMeasurements old;
  for (int i = 0; i < 4; ++i) old.Add(Named(""));
  // Plain pointers keep the identity of the runs, so that the shift by one place can be checked
  // after the oldest is gone.
  std::vector<tMeasureColl*> added;
  for (int i = 0; i < old.Count; ++i) added.push_back(old.Measurement(i));
  // Each notice carries the action plus the index: 0x100 for an added run, 0x200 for a removed
  // one, and 0x300 for the whole list.
  EXPECT_EQ(main_->Take(), (std::vector<TNotice>{EarlierRuns(0x100), EarlierRuns(0x101), EarlierRuns(0x102),
                                                 EarlierRuns(0x103)}));

  auto fifth = Named("");
  // Taken before the move, which leaves the owning pointer empty.
  tMeasureColl* fifthRun = fifth.get();
  old.Add(std::move(fifth));
  // The oldest is dropped first, at index 0, and the new run is then added at index 3, so the list
  // does not exceed four.
  EXPECT_EQ(main_->Take(), (std::vector<TNotice>{EarlierRuns(0x200), EarlierRuns(0x103)}));
  ASSERT_EQ(old.Count, 4);
  EXPECT_EQ(old.Measurement(0), added[1]);
  EXPECT_EQ(old.Measurement(3), fifthRun);

  // Inserting first while the oldest is dropped still inserts first.
  old.InsertAt(0, Named(""));
  EXPECT_EQ(main_->Take(), (std::vector<TNotice>{EarlierRuns(0x200), EarlierRuns(0x100)}));
  EXPECT_EQ(old.Count, 4);

  old.Delete(2);
  old.Clear();
  EXPECT_EQ(main_->Take(), (std::vector<TNotice>{EarlierRuns(0x202), EarlierRuns(0x300)}));
  EXPECT_EQ(old.Count, 0);
}

TEST_F(MeasureColl, NamedEarlierRunsAreNeverDropped) {
  TOldMeasurements old;
  old.Add(Named("Reference"));
  for (int i = 0; i < 5; ++i) old.Add(Named(""));
  // One named and five unnamed runs exceed the limit of four, because dropping looks only at the
  // oldest run and that one has a name.
  EXPECT_EQ(old.Count, 6);
  EXPECT_EQ(old.Measurement(0)->Name, "Reference");
  main_->Take();
  old.Add(Named(""));  // the named oldest stops the dropping
  EXPECT_EQ(old.Count, 7);
  EXPECT_EQ(main_->Take(), std::vector<TNotice>{EarlierRuns(0x106)});
}

TEST_F(MeasureColl, HandingOverNoRunKeepsTheEarlierRunsAsTheyAre) {
  // The main window hands over whatever is current, which may be nothing.
  TOldMeasurements old;
  for (int i = 0; i < 4; ++i) old.Add(Named(""));
  tMeasureColl* oldest = old.Measurement(0);
  main_->Take();
  // With no current run this passes null. It must be turned away before the list, already full,
  // drops its oldest run to make room.
  old.Add(SetCurrentMeasurement(nullptr));
  old.InsertAt(0, nullptr);
  EXPECT_TRUE(main_->Take().empty());
  ASSERT_EQ(old.Count, 4);
  EXPECT_EQ(old.Measurement(0), oldest);
  old.Add(Named(""));  // the rotation still works
  EXPECT_EQ(main_->Take(), (std::vector<TNotice>{EarlierRuns(0x200), EarlierRuns(0x103)}));
  for (int i = 0; i < old.Count; ++i) EXPECT_NE(old.Measurement(i), nullptr);
}

TEST_F(MeasureColl, EarlierRunsAnnounceTheirEndOnlyToALiveWindow) {
  {
    TOldMeasurements old;
    old.Add(Named(""));
    main_->Take();
  }
  // The list announced its end from its destructor when the inner block closed.
  EXPECT_EQ(main_->Take(), std::vector<TNotice>{EarlierRuns(0x300)});

  // At program end the main window may be freed before the list: nothing may reach it.
  auto old = std::make_unique<TOldMeasurements>();
  old->Add(Named(""));
  // From here on the notices cannot be read either, so the test has nothing to compare and relies
  // on the destructor running through.
  harness::Shell().FreeMainWindow();
  old.reset();  // the sanitizer build reports any use of the freed window
}

TEST_F(MeasureColl, PreviousMeasurementsExistFromTheStart) {
  // The global list must be there without any setup, as callers use it directly.
  ASSERT_NE(PreviousMeasurements(), nullptr);
  EXPECT_EQ(PreviousMeasurements()->Count, 0);
  EXPECT_EQ(PreviousMeasurements()->Limit, 4);
  EXPECT_EQ(PreviousMeasurements()->Delta, 4);
}

}  // namespace
