#pragma once
// Where the sensors of one box go in another: the positions picked one after the other, and the
// period or threshold kind a sensor window keeps at its new position.
#include <array>
#include <bitset>
#include <cstdint>
#include <vector>

// A position of the new box as seen for one description.
struct TPlacementPosition {
  bool Accepts = false;  // the box takes the description there (kind, group, conversion types)
  bool MultiBit = false;
  uint8_t Digital = 0;  // its first bit
  uint8_t BitMask = 0;  // bit w-1: a group of w bits fits
};

// Picks distinct positions; a description of a bit kind (digital input, digital output, step
// motor) needs a position whose widths hold its bit count and whose bits no earlier pick of the
// same direction holds.
class TSensorPlacement {
public:
  // The position (1-based, Positions[0] is position 1) for a description of conversion Type and
  // Bits bits: Preferred when it fits, else the first that does; 0 when none. A pick is kept.
  int32_t Place(uint8_t Type, int32_t Bits, int32_t Preferred, const std::vector<TPlacementPosition>& Positions);

private:
  bool Fits(uint8_t Type, int32_t Bits, int32_t P, const std::vector<TPlacementPosition>& Positions) const;

  std::bitset<256> taken_;
  std::array<std::bitset<256>, 2> bits_;  // inputs, outputs
};

// The period or threshold kind (1 down, 2 up, 3 both, 4 low, 5 high) a window keeps at a
// position allowing Allowed (bit k: kind k): Kind when allowed, else 2, else the first allowed
// of 1..4; 2 when none of these is. Values outside 1..5 are no kind and stay.
uint8_t AllowedPeriodKind(uint8_t Kind, const std::bitset<6>& Allowed);
