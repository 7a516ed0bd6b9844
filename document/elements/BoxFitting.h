#pragma once
// The three text boxes of a value or meter read-out (value, quantity, unit), placed as fractions
// of the read-out's area, and their refitting when the texts they hold change: a box keeps its
// width in proportion to its widest sample text, stays attached to a neighbour or border it
// touches, stays centred when it has room on both sides, and pushes its neighbours aside as far
// as they have room.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Part numbers of the boxes, and sets of parts (bit p for part p).
namespace BoxPart {
constexpr int Value = 0;
constexpr int Quantity = 1;
constexpr int Unit = 2;
constexpr int Count = 3;
}  // namespace BoxPart
using TBoxParts = uint8_t;
constexpr TBoxParts PartBit(int Part) { return static_cast<TBoxParts>(1u << Part); }

struct TBoxRect {
  double left = 0.0;   // fractions of the read-out's width ...
  double top = 0.0;    // ... and height
  double width = 0.0;
  double height = 0.0;
  double CenterX = -1.0;  // kept and copied only
  // The width of the widest sample text, in units of the read-out's height, for which the
  // present width was set.
  double widthToHeight = 0.0;

  // The first four numbers are all 0.
  bool IsEmpty() const;
  bool operator==(const TBoxRect&) const = default;
};

using TBoxRects = std::array<TBoxRect, BoxPart::Count>;
using TPartsShown = std::array<bool, BoxPart::Count>;

// A box beside another, and the free distance between their facing edges.
struct TNeighbour {
  uint8_t Part = 0;
  double Gap = 0.0;
};

// The direct left and right neighbours of each box, each list by ascending gap.
struct TNeighbourLists {
  std::array<std::vector<TNeighbour>, BoxPart::Count> Left;
  std::array<std::vector<TNeighbour>, BoxPart::Count> Right;
};

// Boxes side by side (not overlapping, their heights overlapping) of a shown part; a box whose
// numbers are not all finite is nobody's neighbour.
void BuildNeighbourLists(const TBoxRects& Boxes, const TPartsShown& Shown, TNeighbourLists& Lists);

// The width of a part's widest sample text, in units of the read-out's height.
using TSampleWidth = std::function<double(int Part)>;

// Refits the boxes of Parts that are shown and not empty to their sample widths, shrinking boxes
// first, then growing, in part order. A box with a width or widthToHeight of 0, or with a number
// that is not finite, keeps its width. Top, height and CenterX never change; nothing that is not
// finite is stored (a fit that would store one leaves every box as it was).
void FitBoxLayout(TBoxRects& Boxes, const TPartsShown& Shown, TNeighbourLists& Lists, TBoxParts Parts,
                  const TSampleWidth& SampleWidth);

// The widest value text: an optional "-", max(Digits - Decimals, 1) zeros, the program's decimal
// separator and Decimals zeros when Decimals > 0; scientific: one zero, the decimals, "E+00".
// At most 64 digits and 64 decimals are written.
std::string ValueMask(bool Sign, int32_t Digits, int32_t Decimals, bool Scientific);
