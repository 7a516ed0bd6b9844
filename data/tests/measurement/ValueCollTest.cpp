#include "data/measurement/ValueColl.h"

#include <gtest/gtest.h>

#include <limits>

#include "data/tests/measurement/MeasurementFixture.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

struct Row {
  uint8_t status;
  double value;
  bool operator==(const Row&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Row& r) { return os << "(" << int(r.status) << ", " << r.value << ")"; }

Row At(TValueColl& c, int32_t row) {
  Row r{99, -1.0};
  c.GetValue(row, r.status, r.value);
  return r;
}

// Rows 1..n with values 1..n.
void Fill(TValueColl& c, int32_t n) {
  for (int32_t i = 1; i <= n; ++i) c.SetValue(i, 0, i);
}

using ValueColl = MeasurementFixture;

TEST_F(ValueColl, SetValueGrowsToTheRowAndLeavesGapsWithoutValue) {
  TValueColl c;
  c.SetValue(3, 0, 1.5);
  EXPECT_EQ(c.Capacity(), 3);
  EXPECT_EQ(c.Count, 3);
  EXPECT_EQ(At(c, 1), (Row{6, 0.0}));
  EXPECT_EQ(At(c, 2), (Row{6, 0.0}));
  EXPECT_EQ(At(c, 3), (Row{0, 1.5}));
  EXPECT_EQ(At(c, 0), (Row{6, 0.0}));
  EXPECT_EQ(At(c, 4), (Row{6, 0.0}));
  EXPECT_EQ(At(c, -1), (Row{6, 0.0}));
  EXPECT_TRUE(DataChanged());
}

TEST_F(ValueColl, RowsOutsideTheLimitAreIgnored) {
  TValueColl c;
  for (int32_t row : {0, -1, 50001, std::numeric_limits<int32_t>::min()}) c.SetValue(row, 0, 1.0);
  EXPECT_EQ(c.Count, 0);
  EXPECT_EQ(c.Capacity(), 0);
  EXPECT_FALSE(DataChanged());
  c.SetValue(50000, 0, 2.0);
  EXPECT_EQ(c.Count, 50000);
  EXPECT_EQ(At(c, 50000), (Row{0, 2.0}));
}

TEST(ValueCollCapacity, GrowsBy512OrByDoublingUpToTheLimit) {
  struct Case {
    int32_t capacity, row, expected;
  };
  const Case cases[] = {
      {0, 1, 1},          {1, 2, 513},         {100, 101, 612},     {512, 513, 1024},    {513, 514, 1026},
      {1000, 1001, 2000}, {1000, 5000, 5000},  {1000, 3000, 3000},  {1000, 3001, 5000},  {32832, 32833, 50000},
      {30000, 50000, 50000}, {49999, 50000, 50000}, {100, 100, 100},
  };
  for (const Case& c : cases) {
    TValueColl v;
    if (c.capacity > 0) v.SetCapacity(c.capacity);
    ASSERT_EQ(v.Capacity(), c.capacity);
    v.SetValue(c.row, 0, 1.0);
    EXPECT_EQ(v.Capacity(), c.expected) << c.capacity << " then row " << c.row;
  }
}

TEST_F(ValueColl, DeleteRangeClipsAtTheEndAndLeavesNoOldValuesBehind) {
  TValueColl c;
  Fill(c, 10);
  EXPECT_EQ(c.DeleteRange(9, 10), 2);
  EXPECT_EQ(c.Count, 8);
  EXPECT_EQ(c.DeleteRange(9, 1), 0);
  EXPECT_EQ(c.DeleteRange(0, 1), 0);
  EXPECT_EQ(c.DeleteRange(3, 0), 0);
  EXPECT_EQ(c.DeleteRange(3, -2), 0);
  EXPECT_EQ(c.Count, 8);

  EXPECT_EQ(c.DeleteRange(2, 3), 3);  // rows 2..4 go, 5..8 move down
  EXPECT_EQ(c.Count, 5);
  EXPECT_EQ(At(c, 1), (Row{0, 1.0}));
  EXPECT_EQ(At(c, 2), (Row{0, 5.0}));
  EXPECT_EQ(At(c, 5), (Row{0, 8.0}));
  // A later value past the count must not bring the deleted rows back.
  c.SetValue(10, 0, 42.0);
  for (int32_t row = 6; row <= 9; ++row) EXPECT_EQ(At(c, row), (Row{6, 0.0})) << "row " << row;
}

TEST_F(ValueColl, InsertRangeOpensRowsAndMovesTheRestUp) {
  TValueColl c;
  Fill(c, 4);
  EXPECT_EQ(c.InsertRange(2, 3, 5), 3);
  EXPECT_EQ(c.Count, 7);
  EXPECT_EQ(At(c, 1), (Row{0, 1.0}));
  for (int32_t row = 2; row <= 4; ++row) EXPECT_EQ(At(c, row), (Row{5, 0.0}));
  EXPECT_EQ(At(c, 5), (Row{0, 2.0}));
  EXPECT_EQ(At(c, 7), (Row{0, 4.0}));

  // Beyond the count the new rows start at Start; the gap has no values.
  EXPECT_EQ(c.InsertRange(10, 2, 5), 2);
  EXPECT_EQ(c.Count, 11);
  EXPECT_EQ(At(c, 9), (Row{6, 0.0}));
  EXPECT_EQ(At(c, 11), (Row{5, 0.0}));

  for (auto [start, n] : {std::pair{0, 2}, {3, 0}, {3, -4}, {-5, 2}}) EXPECT_EQ(c.InsertRange(start, n, 5), 0);
  EXPECT_EQ(c.Count, 11);
  EXPECT_TRUE(beeps_.empty());
}

TEST_F(ValueColl, InsertionThatWouldPushRowsPastTheLimitIsClippedAndWarned) {
  TValueColl c;
  c.SetValue(49998, 0, 7.0);
  EXPECT_EQ(c.InsertRange(1, 5, 5), 2);
  EXPECT_EQ(c.Count, 50000);
  EXPECT_EQ(At(c, 50000), (Row{0, 7.0}));
  EXPECT_EQ(beeps_, std::vector<unsigned>{0x30});
  EXPECT_EQ(status_, std::vector<std::string>{LimitText});

  EXPECT_EQ(c.InsertRange(1, 1, 5), 0);  // full: nothing moves, and the warning is not repeated
  EXPECT_EQ(At(c, 50000), (Row{0, 7.0}));
  EXPECT_EQ(beeps_.size(), 1u);

  TValueColl tail;
  EXPECT_EQ(tail.InsertRange(49999, 5, 5), 2);
  EXPECT_EQ(tail.Count, 50000);
  EXPECT_EQ(tail.InsertRange(50001, 1, 5), 0);
}

TEST_F(ValueColl, ChangesMarkDataChangedEvenWhenValuesDoNotNotify) {
  class Quiet : public TValueColl {
  public:
    bool NotifiesChanges() override { return false; }
  };
  Quiet c;
  c.SetValue(1, 0, 1.0);
  c.SetValue(2, 0, 2.0);
  EXPECT_FALSE(DataChanged());
  c.InsertRange(1, 1, 5);
  EXPECT_TRUE(DataChanged());
  ClearDataChanged();
  c.DeleteRange(1, 1);
  EXPECT_TRUE(DataChanged());
  ClearDataChanged();
  c.Clear();
  EXPECT_TRUE(DataChanged());
  EXPECT_EQ(c.Capacity(), 0);
  EXPECT_EQ(c.Count, 0);
}

TEST_F(ValueColl, CreateCopyTakesEveryRecord) {
  TValueColl c;
  Fill(c, 3);
  c.SetCapacity(600);  // 513 grows to 1026
  auto copy = TValueColl::CreateCopy(c);
  EXPECT_EQ(copy->Count, 3);
  EXPECT_EQ(copy->Capacity(), 1026);
  EXPECT_EQ(At(*copy, 3), (Row{0, 3.0}));
  c.SetValue(3, 0, 9.0);
  EXPECT_EQ(At(*copy, 3), (Row{0, 3.0}));
}

TEST_F(ValueColl, ChannelStoresMeasuredNaNAsInvalidAndKeepsInfinities) {
  const TChanDescription source(0, 3, "", nullptr);
  TChannelColl ch(source);
  EXPECT_NE(ch.Description.get(), &source);
  EXPECT_EQ(ch.Description->Number, 3);
  EXPECT_TRUE(ch.InUse);
  EXPECT_TRUE(ch.Active);
  ch.AddValue(kNaN, 0);
  ch.AddValue(kInf, 0);
  ch.AddValue(kNaN, 4);
  ch.AddValue(-2.5, 0);
  EXPECT_EQ(ch.StoredCount, 4);
  EXPECT_EQ(ch.ValueCount, 4);
  EXPECT_EQ(At(ch, 1), (Row{4, 0.0}));
  EXPECT_EQ(At(ch, 2), (Row{0, kInf}));
  EXPECT_EQ(At(ch, 3).status, 4);
  EXPECT_EQ(At(ch, 4), (Row{0, -2.5}));
}

TEST_F(ValueColl, AFullChannelWarnsOnceUntilTheWarningIsReset) {
  TChannelColl a(TChanDescription(0, 1, "", nullptr));
  TChannelColl b(TChanDescription(0, 2, "", nullptr));
  for (int i = 1; i <= MaxValuesPerColumn; ++i) {
    a.AddValue(i, 0);
    b.AddValue(-i, 0);
  }
  EXPECT_EQ(a.Capacity(), MaxValuesPerColumn);
  EXPECT_TRUE(beeps_.empty());
  a.AddValue(1.0, 0);
  b.AddValue(1.0, 0);
  a.AddValue(1.0, 0);
  EXPECT_EQ(beeps_, std::vector<unsigned>{0x30});
  EXPECT_EQ(status_, std::vector<std::string>{LimitText});
  EXPECT_EQ(a.StoredCount, MaxValuesPerColumn);
  EXPECT_EQ(At(a, MaxValuesPerColumn), (Row{0, 50000.0}));

  ResetValueLimitWarning();
  b.AddValue(1.0, 0);
  EXPECT_EQ(beeps_.size(), 2u);
}

// Records taken in bulk, every second one of an array, land as one AddValue each would put them.
TEST_F(ValueColl, ChannelTakesRecordsInBulkAsOneByOne) {
  const TValueRecord records[] = {{0, kNaN}, {9, 0}, {0, kInf}, {9, 0}, {4, 3.0}, {9, 0}, {5, -2.5}, {9, 0}};
  TChannelColl one(TChanDescription(0, 1, "", nullptr)), bulk(TChanDescription(0, 1, "", nullptr));
  for (TChannelColl* ch : {&one, &bulk}) {
    ch->AddValue(1.0, 0);
    ch->InsertRows(1, 1, 5);  // records made beyond the stored ones are overwritten in order
  }
  for (int i = 0; i < 8; i += 2) one.AddValue(records[i].Value, records[i].Status);
  ClearDataChanged();
  bulk.AddValues(records, 2, 4);
  EXPECT_TRUE(DataChanged());
  EXPECT_EQ(bulk.StoredCount, one.StoredCount);
  EXPECT_EQ(bulk.ValueCount, one.ValueCount);
  EXPECT_EQ(bulk.Count, one.Count);
  for (int32_t r = 1; r <= one.Count; ++r) EXPECT_EQ(At(bulk, r), At(one, r)) << r;

  // At the limit the rest is dropped, with the one warning.
  TChannelColl full(TChanDescription(0, 2, "", nullptr));
  std::vector<TValueRecord> many(MaxValuesPerColumn + 3, TValueRecord{0, 7.0});
  full.AddValues(many.data(), 1, MaxValuesPerColumn - 1);
  EXPECT_TRUE(beeps_.empty());
  full.AddValues(many.data(), 1, 4);
  EXPECT_EQ(full.StoredCount, MaxValuesPerColumn);
  EXPECT_EQ(full.ValueCount, MaxValuesPerColumn);
  EXPECT_EQ(beeps_.size(), 1u);
  full.AddValues(many.data(), 1, 0);
  full.AddValues(many.data(), 1, -1);
  EXPECT_EQ(beeps_.size(), 1u);
}

TEST_F(ValueColl, ChannelRowEditingMovesBothCounters) {
  TChannelColl ch(TChanDescription(0, 1, "", nullptr));
  for (int i = 1; i <= 10; ++i) ch.AddValue(i, 0);

  ch.SaveValues(9, 3);
  ch.SaveValues(1, 0);
  ASSERT_EQ(ch.SavedRows.size(), 3u);
  EXPECT_EQ(ch.SavedRows[0].Row, 9);
  EXPECT_EQ(ch.SavedRows[1].Value, 10.0);
  EXPECT_EQ(ch.SavedRows[2].Status, 6);  // row 11 has no value

  ch.DeleteRows(9, 5);
  EXPECT_EQ(ch.Count, 8);
  EXPECT_EQ(ch.StoredCount, 8);
  EXPECT_EQ(ch.ValueCount, 8);
  ch.DeleteRows(0, 1);
  ch.DeleteRows(9, 1);
  ch.DeleteRows(1, 0);
  EXPECT_EQ(ch.ValueCount, 8);

  ch.InsertRows(1, 2, 5);
  EXPECT_EQ(ch.StoredCount, 10);
  EXPECT_EQ(ch.ValueCount, 10);
  ch.InsertRows(1, -1, 5);
  EXPECT_EQ(ch.ValueCount, 10);
  ch.AddValue(99.0, 0);  // appends after the inserted rows
  EXPECT_EQ(At(ch, 11), (Row{0, 99.0}));

  ch.Reset(true);
  EXPECT_EQ(ch.Count, 0);
  EXPECT_EQ(ch.StoredCount, 0);
  EXPECT_EQ(ch.ValueCount, 0);
  EXPECT_EQ(ch.Capacity(), 0);
  EXPECT_EQ(ch.SavedRows.size(), 3u);
}

}  // namespace
