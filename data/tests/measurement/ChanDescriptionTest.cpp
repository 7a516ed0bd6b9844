/*
 * Checks how channel descriptions are ordered, which of them count as time or as measured, and how
 * they are copied. The kind and number of a description drive all three, with the name deciding
 * only for some kinds. Null pointers are valid input throughout and have a defined answer.
 */
#include "data/measurement/ChanDescription.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Compare is held only to the sign of its result, so any size is reduced to -1, 0 or 1; -37 gives
// 0 - 1 = -1.
int Sign(int v) { return (v > 0) - (v < 0); }

TEST(ChanDescription, CompareOrdersTimeIntervalSensorsNamesAndKinds) {
  struct Case {
    uint8_t kindA;
    uint16_t numberA;
    std::string nameA;
    uint8_t kindB;
    uint16_t numberB;
    std::string nameB;
    int expected;
  };
  // Rows expecting 0 matter as much as the ordered ones: a collection sorted by Compare takes such
  // a pair for the same channel, even when number or name differ, as with x+1 and y*2 of kind 2.
  const Case cases[] = {
      {0, 0, "", 12, 0, "", -1},          // time before the time interval
      {12, 0, "", 0, 0, "", 1},           //
      {12, 7, "", 0, 3, "", -1},          // the interval before every sensor
      {0, 3, "", 12, 0, "", 1},           //
      {0, 3, "", 1, 0, "any", -1},        // sensors before named channels
      {0, 0, "", 0, 65535, "", -1},       // numbers compare unsigned
      {0, 5, "", 0, 5, "other", 0},       // sensors by number only
      {1, 0, "Alpha", 1, 0, "Beta", -1},  // named channels by name
      {1, 0, "Beta", 1, 9, "Beta", 0},    //
      {9, 1, "b", 9, 2, "a", 1},          // linked columns by name, not by number
      {7, 0, "a", 9, 0, "a", -1},         // different kinds by kind
      {2, 0, "x+1", 2, 0, "y*2", 0},      // one of each other kind per run
      {5, 1, "", 5, 2, "", 0},            //
      {12, 1, "", 12, 2, "", 0},          //
      {11, 0, "", 3, 0, "", 1},           //
  };
  for (const Case& c : cases) {
    TChanDescription a(c.kindA, c.numberA, c.nameA, nullptr);
    TChanDescription b(c.kindB, c.numberB, c.nameB, nullptr);
    EXPECT_EQ(Sign(Compare(&a, &b)), c.expected)
        << "(" << int(c.kindA) << "," << c.numberA << "," << c.nameA << ") vs (" << int(c.kindB) << "," << c.numberB
        << "," << c.nameB << ")";
  }
  // Null equals null and sorts before a real description.
  TChanDescription any(3, 0, "", nullptr);
  EXPECT_EQ(Compare(nullptr, nullptr), 0);
  EXPECT_LT(Compare(nullptr, &any), 0);
  EXPECT_GT(Compare(&any, nullptr), 0);
}

// Time source is the wider term: it covers kind 12 and also kind 0 with number 0, while time
// channel means the latter alone. The interval is both a time source and measured.
TEST(ChanDescription, TimeAndMeasuredKinds) {
  const TChanDescription interval(12, 7, "", nullptr), time(0, 0, "", nullptr), sensor(0, 5, "", nullptr),
      named(1, 0, "Named", nullptr);
  EXPECT_TRUE(IsTimeSource(&interval));
  EXPECT_TRUE(IsTimeSource(&time));
  EXPECT_FALSE(IsTimeSource(&sensor));
  EXPECT_FALSE(IsTimeSource(nullptr));
  EXPECT_TRUE(IsTimeChannel(&time));
  EXPECT_FALSE(IsTimeChannel(&sensor));
  EXPECT_FALSE(IsTimeChannel(&interval));
  EXPECT_TRUE(IsMeasured(&sensor));
  EXPECT_TRUE(IsMeasured(&interval));
  EXPECT_FALSE(IsMeasured(&named));
  EXPECT_FALSE(IsMeasured(nullptr));
}

TEST(ChanDescription, CloneCopiesFieldsAndSharesTheSourceObject) {
  EXPECT_EQ(Clone(nullptr), nullptr);
  TObject table;
  const TChanDescription source(9, 4, "Speed", &table);
  auto copy = Clone(&source);
  ASSERT_NE(copy, nullptr);
  // The copy is an object of its own, but its source pointer still leads to the same table, which
  // is not duplicated.
  EXPECT_NE(copy.get(), &source);
  EXPECT_EQ(copy->Kind, 9);
  EXPECT_EQ(copy->Number, 4);
  EXPECT_EQ(copy->Name, "Speed");
  EXPECT_EQ(copy->SourceObject, &table);
}

}  // namespace
