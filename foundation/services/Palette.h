#pragma once
// The 16-colour standard palette, the 12 colour choices that documents store, and display facts.
#include <cstdint>

using TColor = uint32_t;  // $00BBGGRR: red in the low byte; no alpha on this platform

struct TPaletteEntry {
  uint8_t peRed, peGreen, peBlue, peFlags;
};
struct TLogPalette16 {
  uint16_t palVersion;
  uint16_t palNumEntries;
  TPaletteEntry palPalEntry[16];
};
static_assert(sizeof(TLogPalette16) == 68);

// The logical palette record built at start: version 768, 16 entries, flags 0.
const TLogPalette16& StandardPalette();
// The colour of palette entry 0..15.
TColor PaletteColor(int Index);

// Colour choice 0..11 to palette index.
extern const uint8_t ColourChoicePalette[12];
// The key of the named language text that lists show for a choice.
const char* ColourChoiceNameKey(int Choice);
// The colour a choice is drawn in.
TColor ColourChoiceColor(int Choice);

// No alpha channel here: the colour passes unchanged and the alpha is dropped.
TColor ColorWithAlpha(TColor Colour, uint8_t Alpha);
TColor ColorPart(TColor Value);
TColor AlphaPart(TColor Value);

// Facts about the screen, set once when the program starts (the screen layer knows them).
void SetDisplayFacts(int BitsPerPixel, int Planes, bool PaletteDevice);
bool IsPaletteDevice();
// 2 ^ (bits per pixel * planes), the exponent capped at 10.
int DisplayColourCount();
