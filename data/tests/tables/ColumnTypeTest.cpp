// Table columns: their defaults, names, per-run lists, caches, line styles and marked texts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <typeinfo>

#include "data/tests/tables/TableFixture.h"
#include "data/tables/TableRuns.h"

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

class ColumnTypeTest : public TableFixture {};

TEST(ColumnDefaults, NormalizeFillsWhatIsNotGiven) {
  struct Case {
    double Min, Max;
    double WantMin, WantMax;
  };
  // NaN means "not given". A missing bound is put 10 away from the given one (5 gives -5). At
  // 1e300 a step of 10 would vanish in rounding and leave an empty range, so there the step is a
  // tenth of the value, 1e299.
  const Case cases[] = {
      {NaN, 5, -5, 5},
      {NaN, NaN, 0, 10},
      {1e300, NaN, 1e300, 1.1e300},
      {NaN, 1e300, 1e300 - 1e299, 1e300},
      {2, 3, 2, 3},
  };
  for (const Case& c : cases) {
    std::string name = "a", unit = "u";
    double lo = c.Min, hi = c.Max;
    int32_t decimals = 3;
    NormalizeColumnDefaults(name, unit, lo, hi, decimals);
    EXPECT_DOUBLE_EQ(lo, c.WantMin) << c.Min << " " << c.Max;
    EXPECT_DOUBLE_EQ(hi, c.WantMax) << c.Min << " " << c.Max;
    EXPECT_EQ(decimals, 3);
  }
  // Texts are missing when they equal the marker, and decimals when they are -1; the loop above
  // showed that a given 3 is kept.
  std::string name = NotGivenMarker, unit = NotGivenMarker;
  double lo = 0, hi = 1;
  int32_t decimals = -1;
  NormalizeColumnDefaults(name, unit, lo, hi, decimals);
  EXPECT_EQ(name, "???");
  EXPECT_EQ(unit, "");
  EXPECT_EQ(decimals, 2);
}

TEST_F(ColumnTypeTest, SourceChoosesTheTimeUnitAndItsText) {
  Activity.Options.TimeUnit = 2;  // minutes
  // Each column is offered the unit "m/s", so the checks show which sources replace it with a time
  // unit and which keep it.
  auto make = [](std::unique_ptr<TChanDescription> source, const lanTXTtype* texts) {
    return TColumnType::CreateForSource("c", "m/s", std::move(source), 1, 0, 10, 1, 1, 1, 3, 0, 0, false, false,
                                        false, AxisY1, 1, texts);
  };
  auto time = make(Source(ChanKind::Sensor, 0), nullptr);
  // The activity's unit 2 becomes column unit 4, because the two number ranges are offset by two.
  EXPECT_EQ(time->TimeUnit, 4);
  // The text number is 149 plus the column unit: 4 gives 153, and 2 gives 151 below. With null
  // texts the current language is used.
  EXPECT_EQ(time->UnitText, CurrentKeywordTexts()->Text(153));
  EXPECT_EQ(make(Source(ChanKind::Sensor, 0), Second.get())->UnitText, "minute");
  auto interval = make(Source(ChanKind::TimeInterval), nullptr);
  // A time interval gets unit 2 even though the activity counts in minutes.
  EXPECT_EQ(interval->TimeUnit, 2);
  EXPECT_EQ(interval->UnitText, CurrentKeywordTexts()->Text(151));
  auto sensor = make(Source(ChanKind::Sensor, 3), nullptr);
  EXPECT_EQ(sensor->TimeUnit, 0);
  EXPECT_EQ(sensor->UnitText, "m/s");
}

TEST_F(ColumnTypeTest, NamesAreMadeUniqueInTheTableOrTheActivity) {
  TColumnCollection own(10, 5, -1), other(10, 5, -1);
  TableStandIn ownTable(&own), otherTable(&other);
  Activity.Tables = {&ownTable, &otherTable};
  Add(own, Column("T", Source(ChanKind::Sensor, 1)));
  Add(own, Column("T(1)", Source(ChanKind::Sensor, 2)));
  Add(other, Column("v", Source(ChanKind::Formula)));
  Add(other, Column("w", Source(ChanKind::Formula)));

  auto sensor = Column("T", Source(ChanKind::Sensor, 3));
  sensor->MakeNameUnique(own);
  // "T" and "T(1)" are both taken in this table, so the counter goes on to 2.
  EXPECT_EQ(sensor->Name, "T(2)");

  // Formula and value-list names are unique in the whole activity, by kind.
  auto formula = Column("v", Source(ChanKind::Formula));
  formula->MakeNameUnique(own);
  EXPECT_EQ(formula->Name, "v(1)");
  auto list = Column("v", Source(ChanKind::ValueList));
  list->MakeNameUnique(own);
  // The other table has a "v" too, but as a formula; a value list does not clash with it.
  EXPECT_EQ(list->Name, "v");
  // A sensor column only looks at its own table.
  auto sensorV = Column("w", Source(ChanKind::Sensor, 4));
  sensorV->MakeNameUnique(own);
  EXPECT_EQ(sensorV->Name, "w");

  // A column already in the set finds itself.
  own.Column(0)->MakeNameUnique(own);
  // The column meets its own "T", and "T(1)" belongs to its neighbour, so it ends as "T(2)"
  // without a real double. To keep a free name, call this before the column is added.
  EXPECT_EQ(own.Column(0)->Name, "T(2)");

  auto w = Column("w", Source(ChanKind::Formula));
  w->MakeNameUniqueInActivity();
  EXPECT_EQ(w->Name, "w(1)");
  other.Column(1)->MakeNameUniqueInActivity();
  // Unlike MakeNameUnique, the activity-wide search passes over the column itself, so the name
  // stays.
  EXPECT_EQ(other.Column(1)->Name, "w");
}

TEST_F(ColumnTypeTest, InsertedRunsTakeTheCurrentValues) {
  TColumnCollection cols(10, 5, -1);
  const int32_t list = AddValueList(cols, "typed", {1, 2, 3});
  const int32_t formula = Add(cols, Column("f", Source(ChanKind::Formula)));
  const int32_t sensor = AddMeasured(cols, "s", 1);
  cols.Column(formula - 1)->Values->SetValue(1, 0, 7.0);
  TColumnType& l = *cols.Column(list - 1);
  TColumnType& f = *cols.Column(formula - 1);
  TColumnType& s = *cols.Column(sensor - 1);
  for (TColumnType* c : {&l, &f, &s}) c->RebuildRunLists();

  // The current run was stored as earlier run 0.
  PreviousMeasurements()->InsertAt(0, std::make_unique<tMeasureColl>());
  // Code 0x100 reports a run inserted at the given index; below, 0x200 takes one run out and 0x300
  // drops them all.
  for (TColumnType* c : {&l, &f, &s}) c->RunsChanged(0x100, 0, c);
  ASSERT_EQ(l.RunValues.Count, 1);
  EXPECT_EQ(l.RunValuesAt(0)->Count, 3);
  EXPECT_EQ(l.Values->Count, 3);  // typed values carry over
  // The run needs a list of its own; with a shared one, later typing in the current run would
  // change the stored run.
  EXPECT_NE(l.RunValuesAt(0), l.Values.get());
  ASSERT_EQ(f.RunValues.Count, 1);
  EXPECT_EQ(f.RunValuesAt(0)->Count, 1);
  // Computed values go with the stored run and the current list starts empty.
  EXPECT_EQ(f.Values->Count, 0);
  // The fresh list must still be marked as a formula's, as the old one was.
  EXPECT_TRUE(f.Values->IsFormula);
  EXPECT_EQ(s.RunChannels.Count, 1);
  EXPECT_EQ(s.RunChannels.Value(0), -1);  // the empty run has no sensor channel
  // A sensor column keeps just a channel index per run; the readings stay in the run's own
  // measurement.
  EXPECT_EQ(s.RunValues.Count, 0);

  // Read through the earlier run.
  uint8_t status = 0;
  EXPECT_EQ(cols.Value(list, 2, status, CurrentMeasurement(), 0, CurrentTimeBase), 2.0);
  EXPECT_EQ(status, ValueStatus::Valid);
  // The run index 0 decides where the value comes from, not the measurement passed: the formula's
  // current list is empty, yet 7.0 is found.
  EXPECT_EQ(cols.Value(formula, 1, status, CurrentMeasurement(), 0, CurrentTimeBase), 7.0);
  cols.Value(formula, 2, status, CurrentMeasurement(), 0, CurrentTimeBase);
  EXPECT_EQ(status, ValueStatus::NoValue);  // earlier runs are never computed
  cols.Value(sensor, 1, status, CurrentMeasurement(), 0, CurrentTimeBase);
  // Invalid follows from the channel index -1, while a missing formula value above gives NoValue.
  EXPECT_EQ(status, ValueStatus::Invalid);

  // In a manual activity typed values belong to their run.
  Activity.Options = {1, 3, 1};
  PreviousMeasurements()->InsertAt(0, std::make_unique<tMeasureColl>());
  l.RunsChanged(0x100, 0, &l);
  EXPECT_EQ(l.RunValues.Count, 2);
  // The same notice left three typed values in place before the options changed; now they move to
  // the run and the current list is empty.
  EXPECT_EQ(l.Values->Count, 0);

  l.RunsChanged(0x200, 1, nullptr);
  EXPECT_EQ(l.RunValues.Count, 1);
  EXPECT_EQ(l.RunMarks.Count, 0);
  s.RunsChanged(0x300, 0, nullptr);
  EXPECT_EQ(s.RunChannels.Count, 0);
  s.RunsChanged(0x400, 0, nullptr);
  // The 0x300 notice changed the column's lists only. PreviousMeasurements still holds its runs,
  // and the marks are filled again to match their number.
  ASSERT_EQ(s.RunMarks.Count, PreviousMeasurements()->Count);
  EXPECT_EQ(s.RunMarks.Value(0), 11);
}

// A time-interval column reads its measured channel in each run; its per-run lists stay one
// entry per run whichever way runs come and go.
TEST_F(ColumnTypeTest, TimeIntervalColumnsFollowTheRuns) {
  // Builds a run with one row: channel 0 holds the time, channel 1 the interval in seconds.
  auto run = [](double interval) {
    auto m = std::make_unique<tMeasureColl>();
    m->AddValue(0, 0.0, ValueStatus::Valid);
    m->AddValue(1, interval, ValueStatus::Valid);
    return m;
  };
  PreviousMeasurements()->InsertAt(0, run(0.25));
  PreviousMeasurements()->InsertAt(1, run(0.5));
  Activity.Options.TimeUnit = 1;
  TColumnCollection cols(10, 5, -1);
  const int32_t p = Add(cols, TColumnType::CreateForSource("dt", "", Source(ChanKind::TimeInterval), 2, 0, 10, 1, 1,
                                                           1, 3, 0, 0, false, false, false, AxisY1, 1, nullptr));
  TColumnType& c = *cols.Column(p - 1);
  c.RebuildRunLists();
  // A failed ASSERT leaves only this lambda, and the test goes on with the next step.
  auto inStep = [&](const std::vector<double>& intervals) {
    const int32_t runs = PreviousMeasurements()->Count;
    ASSERT_EQ(c.RunChannels.Count, runs);
    // Both lists have one entry per run here, unlike a sensor column, whose RunValues stay empty.
    ASSERT_EQ(c.RunValues.Count, runs);
    for (int32_t i = 0; i < runs; ++i) {
      // The column has unit 2 (milliseconds) and the activity unit 1 (seconds), so an interval of
      // 0.25 must read 250.
      uint8_t status = 9;
      EXPECT_EQ(cols.Value(p, 1, status, PreviousMeasurements()->Measurement(i), i, CurrentTimeBase),
                intervals[static_cast<size_t>(i)] * 1000)
          << i;  // shown in milliseconds
      EXPECT_EQ(status, ValueStatus::Valid);
    }
  };
  inStep({0.25, 0.5});
  PreviousMeasurements()->InsertAt(1, run(2));
  // An insertion in the middle must shift the later entries: the run with 0.5 moves from index 1
  // to 2. Appending instead would pair it with the wrong channel.
  c.RunsChanged(0x100, 1, &c);
  inStep({0.25, 2, 0.5});
  PreviousMeasurements()->Delete(0);
  // With the first run gone the others move down, so index 0 must now read the interval 2.
  c.RunsChanged(0x200, 0, nullptr);
  inStep({2, 0.5});
  PreviousMeasurements()->Clear();
  c.RunsChanged(0x300, 0, nullptr);
  inStep({});
}

TEST_F(ColumnTypeTest, EarlierRunsAreReadThroughTheirOwnChannels) {
  auto earlier = std::make_unique<tMeasureColl>();
  earlier->AddChannel(std::make_unique<TChanDescription>(ChanKind::Sensor, 4, "", nullptr));
  earlier->AddChannel(std::make_unique<TChanDescription>(ChanKind::NamedChannel, 0, "force", nullptr));
  earlier->AddValue(2, 1.5, 0);  // channel order: time, interval, the sensor, the named channel
  earlier->AddValue(3, -2, 0);
  // The empty run comes first, so an index that is off by one reads no channel instead of the
  // right value.
  PreviousMeasurements()->InsertAt(0, std::make_unique<tMeasureColl>());
  PreviousMeasurements()->InsertAt(1, std::move(earlier));
  TColumnCollection cols(10, 5, -1);
  const int32_t sensor = AddMeasured(cols, "s", 4);
  const int32_t named = Add(cols, Column("f", Source(ChanKind::NamedChannel, 0, "force")));
  const int32_t formula = Add(cols, Column("g", Source(ChanKind::Formula)));
  for (int32_t p : {sensor, named, formula}) cols.Column(p - 1)->RebuildRunLists();
  TColumnType& s = *cols.Column(sensor - 1);
  ASSERT_EQ(s.RunChannels.Count, 2);
  EXPECT_EQ(s.RunChannels.Value(0), -1);
  // This is the sensor's place in that run, after time and interval, not its sensor number 4.
  EXPECT_EQ(s.RunChannels.Value(1), 2);
  EXPECT_EQ(s.RunValues.Count, 0);
  EXPECT_EQ(cols.Column(formula - 1)->RunValues.Count, 2);
  EXPECT_EQ(cols.Column(sensor - 1)->RunMarks.Count, 2);

  uint8_t status = 0;
  EXPECT_EQ(cols.Value(sensor, 1, status, PreviousMeasurements()->Measurement(1), 1, CurrentTimeBase), 1.5);
  EXPECT_EQ(cols.Value(named, 1, status, PreviousMeasurements()->Measurement(1), 1, CurrentTimeBase), -2.0);
  cols.Value(sensor, 1, status, PreviousMeasurements()->Measurement(0), 0, CurrentTimeBase);
  EXPECT_EQ(status, ValueStatus::Invalid);
  // The channel is still found afterwards but has no reading in row 1, hence EmptyRow and not the
  // Invalid of a run without the channel.
  s.ClearRunChannelValues();
  cols.Value(sensor, 1, status, PreviousMeasurements()->Measurement(1), 1, CurrentTimeBase);
  EXPECT_EQ(status, ValueStatus::EmptyRow);

  // In the current run a named channel takes the channel's number when it is found.
  CurrentMeasurement()->AddChannel(std::make_unique<TChanDescription>(ChanKind::NamedChannel, 7, "force", nullptr));
  cols.Column(named - 1)->LocateChannel(CurrentMeasurement());
  // The match is made by the name "force", as the source still has number 0; index 2 comes after
  // time and interval.
  EXPECT_EQ(cols.Column(named - 1)->ChannelIndex, 2);
  EXPECT_EQ(cols.Column(named - 1)->Source->Number, 7);
}

TEST_F(ColumnTypeTest, LineDescriptionsFollowTheColumnsByNumber) {
  TColumnCollection cols(10, 5, -1);
  for (int n : {1, 2, 3}) Add(cols, Column("c" + std::to_string(n), Source(ChanKind::ValueList), AxisY1, 0, "", n));
  auto numbers = [](tOWLcollection& list) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < list.Count; ++i) out.push_back(list.AtAs<tlinedesc>(i)->Number);
    return out;
  };
  // Every style field is 9, so a kept entry can be told from one newly made from its column.
  auto listOf = [](std::vector<int32_t> ns) {
    auto list = std::make_unique<tOWLcollection>(2, 2);
    for (int32_t n : ns) list->Insert(static_cast<TObject*>(new tlinedesc(n, 9, 9, 9, 9)));
    return list;
  };

  std::unique_ptr<tOWLcollection> list;
  // The list is still null; the call has to create it, which it can do because it is handed the
  // pointer itself.
  UpdateLineDescs(cols, list);
  EXPECT_EQ(numbers(*list), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(list->AtAs<tlinedesc>(1)->Colour, cols.Column(1)->Colour);

  list = listOf({1, 3});
  UpdateLineDescs(cols, list);
  // Entries are matched by column number, not position: the missing 2 is put between 1 and 3.
  EXPECT_EQ(numbers(*list), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(list->AtAs<tlinedesc>(0)->LineKind, 9);  // kept its style
  EXPECT_EQ(list->AtAs<tlinedesc>(1)->LineKind, cols.Column(1)->LineKind);

  // Position 1 counts from zero, so this removes the column with number 2. In the list below both
  // 2 and 4 then have no column, and both entries must go.
  cols.DeleteColumn(1);
  list = listOf({1, 2, 3, 4});
  UpdateLineDescs(cols, list);
  EXPECT_EQ(numbers(*list), (std::vector<int32_t>{1, 3}));
}

// Stands in for a real canvas with easily added sizes: 5 per character and 14 per line (height 12
// plus leading 2). Each piece of text is stored with the colour set at that moment.
class RecordingCanvas : public TMarkedTextCanvas {
public:
  TTextMetric TextMetrics() override {
    TTextMetric m;
    m.Height = 12;
    m.ExternalLeading = 2;
    return m;
  }
  TColor TextColor() override { return colour; }
  void SetTextColor(TColor c) override { colour = c; }
  int32_t TextWidth(std::string_view t) override { return static_cast<int32_t>(t.size()) * 5; }
  void TextOut(int32_t x, int32_t y, std::string_view t) override { drawn.push_back({x, y, std::string(t), colour}); }

  struct Drawn {
    int32_t X, Y;
    std::string Text;
    TColor Colour;
    bool operator==(const Drawn&) const = default;
  };
  TColor colour = 0x123456;
  std::vector<Drawn> drawn;
};

TEST(MarkedText, ColourCodesLinesAndExtent) {
  RecordingCanvas canvas;
  const TColor standard = 0xABCDEF;
  // The byte after \x01 is one more than the palette index: 4 picks entry 3. Byte 11 returns to
  // the standard colour.
  const TColor red = PaletteColor(ColourChoicePalette[3]);
  TTextRect rect{10, 20, 0, 0};
  // The length is given because the text holds a zero byte, where drawing ends and "zz" is left
  // out. The literal is split because b, c and e would otherwise be read as further hex digits of
  // the escapes.
  DrawMarkedText(canvas, std::string("a\x01\x04" "bb\x01\x0B" "c\rdd\x07" "e\x00zz", 16), rect, false, standard);
  // Traced by width: "a" moves x from 10 to 15, "bb" to 25. The carriage return goes back to x 10
  // and down 14 to y 34. The byte \x07 takes no room, so "e" follows "dd" at 20.
  const std::vector<RecordingCanvas::Drawn> want = {
      {10, 20, "a", standard}, {15, 20, "bb", red}, {25, 20, "c", standard}, {10, 34, "dd", standard},
      {20, 34, "e", standard}};
  EXPECT_EQ(canvas.drawn, want);
  EXPECT_EQ(canvas.colour, 0x123456u);  // restored

  TTextRect extent{10, 20, 0, 0};
  canvas.drawn.clear();
  // Measuring only: the widest line "abc" gives 15 and two lines give 28, counted from 0 and not
  // from the rectangle's corner. The last \x01 has no colour byte after it and must add no width.
  DrawMarkedText(canvas, "abc\rd\x01", extent, true, standard);
  EXPECT_TRUE(canvas.drawn.empty());
  EXPECT_EQ(extent.Left, 0);
  EXPECT_EQ(extent.Top, 0);
  EXPECT_EQ(extent.Right, 15);
  EXPECT_EQ(extent.Bottom, 28);
}

TEST(ColumnRecords, SetsOfColumnsAcrossTables) {
  TColumnCollection a(10, 5, -1), b(10, 5, -1);
  TableStandIn ta(&a), tb(&b);
  TColumnSet set;
  set.set(2);
  set.set(0);
  tBigColumnSet s(set, &tb);
  ASSERT_EQ(s.Count, 2);
  // Records are sorted by column index, not by the order in which the bits were set.
  EXPECT_EQ(s.Rec(0)->ColumnIndex, 0);
  EXPECT_TRUE(s.Contains(2, &tb));
  EXPECT_FALSE(s.Contains(2, &ta));
  // The result tells whether anything new came in; both columns of this table are already there.
  EXPECT_FALSE(s.AddSet(set, &tb));
  tBigColumnSet t(set, &ta);
  EXPECT_TRUE(s.AddAll(t));
  EXPECT_FALSE(s.AddAll(t));
  ASSERT_EQ(s.Count, 4);
  // Same index: the table bound first comes first, whatever the addresses.
  EXPECT_EQ(s.Rec(0)->Table, &ta);
  EXPECT_EQ(s.Rec(1)->Table, &tb);

  ttabptrcollection tables;
  EXPECT_TRUE(tables.Add(&tb));
  EXPECT_TRUE(tables.Add(&ta));
  EXPECT_FALSE(tables.Add(&tb));
  // Added second, but bound to its columns first, so it leads here as well.
  EXPECT_EQ(tables.Table(0), &ta);
}

TEST(ColumnRecords, ProcessCachesKeyByTheParameterAskedFor) {
  tsplinecollection splines;
  // The cache accepts splines and their derivatives but throws on an integral; the count of 2
  // further down shows that the refused one left no entry.
  EXPECT_THROW(splines.Add(TProcessKey{0.5}, std::make_unique<tintegral>()), std::bad_cast);
  TProcess* a = splines.Add(TProcessKey{0.7}, std::make_unique<TSpline>());
  TProcess* b = splines.Add(TProcessKey{0.5}, std::make_unique<TSpline1stDeriv>());
  EXPECT_EQ(splines.Find(TProcessKey{0.7}), a);
  EXPECT_EQ(splines.Find(TProcessKey{0.5}), b);
  EXPECT_EQ(splines.Find(TProcessKey{0.6}), nullptr);
  // A second process for a key is refused: the first is answered.
  EXPECT_EQ(splines.Add(TProcessKey{0.7}, std::make_unique<TSpline>()), a);
  EXPECT_EQ(splines.Count, 2);

  tHistogramCollection histograms;
  histograms.Add(TProcessKey{0, 10, 5}, std::make_unique<thistogram>());
  histograms.Add(TProcessKey{-1, 10, 3}, std::make_unique<thistogram>());
  histograms.Add(TProcessKey{-1, 5, 3}, std::make_unique<thistogram>());
  // Entries stand in key order: {-1, 5, 3} was added last but comes first, ahead of {-1, 10, 3}.
  const TProcessKey* first = static_cast<const TProcessKey*>(histograms.KeyOf(histograms.At(0)));
  const TProcessKey* second = static_cast<const TProcessKey*>(histograms.KeyOf(histograms.At(1)));
  EXPECT_EQ(first->N, 3);
  EXPECT_EQ(first->B, 5);
  EXPECT_EQ(second->B, 10);
}

// ---- time units ----------------------------------------------------------------------------

TEST(TimeUnits, FactorsBetweenColumnAndActivityUnits) {
  EXPECT_EQ(ColumnTimeUnitFactor(4) * 60, 1.0);
  // Units outside 1 to 6 give the neutral factor 1, so the value is left unscaled.
  EXPECT_EQ(ColumnTimeUnitFactor(7), 1.0);
  EXPECT_EQ(ColumnTimeUnitFactor(0), 1.0);
  EXPECT_EQ(ActivityToColumnTimeUnit(3), 5);
  // Activity units end at 3; a larger one gives 0, which means no time unit.
  EXPECT_EQ(ActivityToColumnTimeUnit(4), 0);
  EXPECT_EQ(ActivityTimeUnitFactor(9), 1.0);
  // Rows are column units from microseconds to days, columns are activity units from milliseconds
  // to hours. An entry multiplies an activity time into the column's unit: 90 seconds times 1/60
  // (row 4, second entry) is 1.5 minutes.
  const double want[6][4] = {
      {1000, 1000000, 60000000, 3600000000},
      {1, 1000, 60000, 3600000},
      {0.001, 1, 60, 3600},
      {1.0 / 60000, 1.0 / 60, 1, 60},
      {1.0 / 3600000, 1.0 / 3600, 1.0 / 60, 1},
      {1.0 / 86400000, 1.0 / 86400, 1.0 / 1440, 1.0 / 24},
  };
  // The message turns both numbers into int, because a uint8_t would be printed as a character.
  for (uint8_t c = 1; c <= 6; ++c)
    for (uint8_t a = 0; a <= 3; ++a) EXPECT_DOUBLE_EQ(TimeUnitCoef(c, a), want[c - 1][a]) << int(c) << " " << int(a);
}

TEST_F(ColumnTypeTest, UnitTextsAndShownUnits) {
  EXPECT_EQ(TimeUnitText(4), "min");
  EXPECT_EQ(TimeUnitText(4, Second.get()), "minute");
  EXPECT_EQ(TimeUnitText(0), "");
  EXPECT_EQ(TimeUnitText(7), "");
  EXPECT_EQ(TimeUnitFromText("min"), 4);
  EXPECT_EQ(TimeUnitFromText("minute"), 0);  // another language's text
  EXPECT_EQ(TimeUnitFromText(""), 0);

  Activity.Options.TimeUnit = 2;
  auto time = Column("t", Source(ChanKind::Sensor, 0));
  EXPECT_EQ(time->ShownTimeUnit(2), 4);
  time->TimeUnit = 2;
  // The column's own unit wins over the activity's minutes, which would give 4.
  EXPECT_EQ(time->ShownTimeUnit(2), 2);
  auto other = Column("x", Source(ChanKind::Formula), AxisY1, 0, "ms");
  // Here the unit text "ms" decides. The activity's unit 2 would have given 4.
  EXPECT_EQ(other->ShownTimeUnit(2), 2);

  // Without a valid activity unit, a column or a time unit text there is nothing to convert, and
  // the scale is 1.
  EXPECT_EQ(TimeScale(time.get(), -1), 1.0);
  EXPECT_EQ(TimeScale(nullptr, 1), 1.0);
  EXPECT_EQ(TimeScale(Column("v", Source(ChanKind::Formula), AxisY1, 0, "m/s").get(), 1), 1.0);
  EXPECT_EQ(TimeScale(time.get(), 1), 1000.0);  // seconds shown in milliseconds
}

TEST_F(ColumnTypeTest, WithoutAnActivityTheUnitOfTheFileBeingReadHolds) {
  SetCurrentActivity(nullptr);
  SetReadingDurationUnit(2);
  // Column unit 3 is seconds: a file in minutes gives 60, and one in milliseconds gives 0.001
  // below.
  EXPECT_EQ(TimeUnitToColumnCoef(3), 60.0);
  SetReadingDurationUnit(0);
  EXPECT_EQ(TimeUnitToColumnCoef(3), 0.001);
}

class Tables : public TTableColumnSets {
public:
  int32_t TableCount() const override { return static_cast<int32_t>(Sets.size()); }
  TColumnCollection* TableColumns(int32_t i) const override { return Sets[static_cast<size_t>(i)]; }
  // A column's channel index holds for one measurement only, so every column of every table looks
  // its channel up again in the new one.
  void AttachMeasurement(tMeasureColl* m) override {
    for (TColumnCollection* s : Sets)
      for (int32_t i = 0; i < s->Count; ++i) s->Column(i)->LocateChannel(m);
  }
  std::vector<TColumnCollection*> Sets;
};

// Keeps the parameter of each reset message, so a test can check both how often and with what
// value the main window was told.
class CountingMain : public platform::Window {
public:
  platform::LRESULT WndProc(platform::UINT msg, platform::WPARAM w, platform::LPARAM) override {
    if (msg == platform::WM_MEASUREMENT_RESET) resets.push_back(w);
    return 0;
  }
  std::vector<platform::WPARAM> resets;
};

TEST_F(ColumnTypeTest, NewRunsHoldTheChannelsTheTablesShow) {
  TColumnCollection cols(10, 5, -1);
  Add(cols, Column("n", Source(ChanKind::NamedChannel, 0, "force")));
  Add(cols, Column("n2", Source(ChanKind::NamedChannel, 0, "force")));
  Tables tables;
  tables.Sets = {&cols};

  std::unique_ptr<tMeasureColl> stored;
  CreateMeasurement(nullptr, &tables, stored, true, false);
  ASSERT_TRUE(stored);
  // Time, time interval, one named channel for both columns, the digital inputs.
  EXPECT_EQ(stored->Count, 4);
  EXPECT_GE(stored->DigitalInputChannel, 0);
  EXPECT_EQ(stored->DigitalOutputChannel, -1);
  // Checked before the comparison, because two columns that found no channel would also be equal.
  EXPECT_NE(cols.Column(0)->ChannelIndex, -1);
  EXPECT_EQ(cols.Column(0)->ChannelIndex, cols.Column(1)->ChannelIndex);

  CountingMain main;
  SetMainWindowHandle(main.Handle());
  CurrentMeasurement()->AddChannel(std::make_unique<TChanDescription>(ChanKind::NamedChannel, 0, "force", nullptr));
  CreateCurrentMeasurement(nullptr, &tables, false, false);
  // No digital channels are asked for this time: time, interval and "force" make 3.
  EXPECT_EQ(CurrentMeasurement()->Count, 3);
  EXPECT_EQ(main.resets, (std::vector<platform::WPARAM>{1}));
  // The local window is about to be destroyed, so the fixture's own handle has to be put back
  // first.
  SetMainWindowHandle(main_->Handle());
}

}  // namespace
