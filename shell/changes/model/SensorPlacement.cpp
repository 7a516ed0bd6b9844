#include "shell/changes/model/SensorPlacement.h"

#include "data/activity/ActivityServices.h"

namespace {

bool IsBitKind(uint8_t Type) { return Type == 0 || Type == 4 || (Type >= 6 && Type <= 9); }

// 0 the input bits, 1 the output bits (digital outputs and step motors).
size_t Direction(uint8_t Type) { return Type == 0 ? 0 : 1; }

// The bits a group of Bits takes at a position, as the box window reads and drives them.
std::bitset<256> GroupBits(const TPlacementPosition& Pos, int32_t Bits) {
  std::bitset<256> out;
  const int32_t first = GroupStartBit(Pos.MultiBit, Pos.Digital, static_cast<uint8_t>(Bits));
  for (int32_t b = first; b < first + Bits && b < 256; ++b) out.set(static_cast<size_t>(b));
  return out;
}

}  // namespace

bool TSensorPlacement::Fits(uint8_t Type, int32_t Bits, int32_t P,
                            const std::vector<TPlacementPosition>& Positions) const {
  if (P < 1 || P > static_cast<int32_t>(Positions.size()) || P > 255 || taken_.test(static_cast<size_t>(P)))
    return false;
  const TPlacementPosition& pos = Positions[static_cast<size_t>(P - 1)];
  if (!pos.Accepts) return false;
  if (!IsBitKind(Type)) return true;
  if (Bits < 1 || Bits > 8 || (pos.BitMask >> (Bits - 1) & 1) == 0) return false;
  return (GroupBits(pos, Bits) & bits_[Direction(Type)]).none();
}

int32_t TSensorPlacement::Place(uint8_t Type, int32_t Bits, int32_t Preferred,
                                const std::vector<TPlacementPosition>& Positions) {
  int32_t to = Fits(Type, Bits, Preferred, Positions) ? Preferred : 0;
  for (int32_t q = 1; q <= static_cast<int32_t>(Positions.size()) && to == 0; ++q)
    if (Fits(Type, Bits, q, Positions)) to = q;
  if (to == 0) return 0;
  taken_.set(static_cast<size_t>(to));
  if (IsBitKind(Type)) bits_[Direction(Type)] |= GroupBits(Positions[static_cast<size_t>(to - 1)], Bits);
  return to;
}

uint8_t AllowedPeriodKind(uint8_t Kind, const std::bitset<6>& Allowed) {
  if (Kind < 1 || Kind > 5 || Allowed.test(Kind)) return Kind;
  if (Allowed.test(2)) return 2;
  for (uint8_t k = 1; k <= 4; ++k)
    if (Allowed.test(k)) return k;
  return 2;
}
