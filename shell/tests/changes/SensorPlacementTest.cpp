// Placing the sensors of one box in another, and the period kind a window keeps there.
#include <gtest/gtest.h>

#include "shell/changes/model/SensorPlacement.h"

namespace {

TPlacementPosition Single(uint8_t Bit, uint8_t Width = 1) { return {true, false, Bit, static_cast<uint8_t>(1u << (Width - 1))}; }
TPlacementPosition Grouped(uint8_t Bit, uint8_t Widths) { return {true, true, Bit, Widths}; }
TPlacementPosition Analog() { return {true, false, 0, 0}; }
TPlacementPosition Refusing() { return {false, false, 1, 1}; }

TEST(SensorPlacement, PicksInTurnWithoutSharingPositionsOrBits) {
  struct TPick {
    uint8_t type;
    int32_t bits, preferred, expected;
  };
  const struct {
    const char* name;
    std::vector<TPlacementPosition> positions;
    std::vector<TPick> picks;
  } cases[] = {
      {"analog sensors take distinct positions, the preferred one first",
       {Analog(), Analog(), Refusing()},
       {{1, 1, 2, 2}, {1, 1, 2, 1}, {1, 1, 1, 0}}},
      {"two grouped positions on the bits of one byte: a 4-bit sensor leaves only the upper half",
       {Grouped(1, 1 | 8), Grouped(3, 1 | 8), Grouped(5, 1 | 8)},
       {{0, 4, 0, 1}, {0, 1, 2, 3}, {0, 1, 0, 0}}},
      {"a single-bit position inside a taken group is not offered",
       {Grouped(1, 2), Single(2), Single(3)},
       {{0, 2, 1, 1}, {0, 1, 2, 3}}},
      {"the width must be one the position holds",
       {Single(1), Grouped(5, 8)},
       {{0, 2, 1, 0}, {0, 4, 1, 2}}},
      {"inputs and outputs count their bits apart",
       {Single(1), Single(1)},
       {{0, 1, 1, 1}, {4, 1, 1, 2}}},
      {"a step motor takes its bits from the outputs",
       {Grouped(1, 2 | 8), Single(2), Single(2)},
       {{6, 2, 1, 1}, {4, 1, 2, 0}, {0, 1, 3, 3}}},
      {"a preferred position outside the box falls back to the first fitting",
       {Refusing(), Analog()},
       {{2, 1, 40, 2}, {2, 1, -1, 0}}},
  };
  for (const auto& c : cases) {
    TSensorPlacement placement;
    for (size_t i = 0; i < c.picks.size(); ++i) {
      const TPick& p = c.picks[i];
      EXPECT_EQ(placement.Place(p.type, p.bits, p.preferred, c.positions), p.expected) << c.name << ", pick " << i;
    }
  }
}

TEST(SensorPlacement, APeriodKindTheNewPositionRefusesFallsBackToUpThenTheFirstOfOneToFour) {
  const struct {
    uint8_t kind;
    const char* allowed;  // bits 5..0
    uint8_t expected;
  } cases[] = {
      {1, "000010", 1}, {5, "000110", 2}, {5, "010010", 1}, {3, "010000", 4},
      {4, "100000", 2}, {0, "000000", 0}, {9, "000100", 9}, {3, "111110", 3},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AllowedPeriodKind(c.kind, std::bitset<6>(c.allowed)), c.expected) << int(c.kind) << " in " << c.allowed;
}

}  // namespace
