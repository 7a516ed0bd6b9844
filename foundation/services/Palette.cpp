#include "foundation/services/Palette.h"

namespace {
constexpr TLogPalette16 kPalette = {768, 16,
                                    {{0, 0, 0, 0},
                                     {0, 0, 128, 0},
                                     {0, 128, 0, 0},
                                     {0, 128, 128, 0},
                                     {128, 0, 0, 0},
                                     {128, 0, 128, 0},
                                     {128, 128, 0, 0},
                                     {192, 192, 192, 0},
                                     {128, 128, 128, 0},
                                     {0, 0, 255, 0},
                                     {0, 255, 0, 0},
                                     {0, 255, 255, 0},
                                     {255, 0, 0, 0},
                                     {255, 0, 255, 0},
                                     {255, 255, 0, 0},
                                     {255, 255, 255, 0}}};

constexpr const char* kChoiceNames[12] = {"ColorNamewhite", "ColorNameblue",   "ColorNamegreen",  "ColorNamered",
                                          "ColorNamepurple", "ColorNamegray",  "ColorNameteal",   "ColorNamepink",
                                          "ColorNameblack", "ColorNamemaroon", "ColorNameblack",  "ColorNamesilver"};

bool gPaletteDevice = false;
int gColourCount = 1024;  // a true-colour screen until the screen layer says otherwise
}  // namespace

const uint8_t ColourChoicePalette[12] = {15, 9, 2, 12, 5, 8, 3, 13, 0, 4, 0, 7};

const TLogPalette16& StandardPalette() { return kPalette; }

TColor PaletteColor(int Index) {
  const TPaletteEntry& e = kPalette.palPalEntry[Index & 15];
  return static_cast<TColor>(e.peRed) | (static_cast<TColor>(e.peGreen) << 8) | (static_cast<TColor>(e.peBlue) << 16);
}

const char* ColourChoiceNameKey(int Choice) { return Choice >= 0 && Choice < 12 ? kChoiceNames[Choice] : ""; }

TColor ColourChoiceColor(int Choice) { return PaletteColor(ColourChoicePalette[Choice >= 0 && Choice < 12 ? Choice : 0]); }

TColor ColorWithAlpha(TColor Colour, uint8_t) { return Colour; }
TColor ColorPart(TColor Value) { return Value; }
TColor AlphaPart(TColor Value) { return Value; }

void SetDisplayFacts(int BitsPerPixel, int Planes, bool PaletteDevice) {
  gPaletteDevice = PaletteDevice;
  int exponent = BitsPerPixel * Planes;
  if (exponent > 10) exponent = 10;
  if (exponent < 0) exponent = 0;
  gColourCount = 1 << exponent;
}

bool IsPaletteDevice() { return gPaletteDevice; }
int DisplayColourCount() { return gColourCount; }
