#pragma once
// What the model layers need of the platform's fonts: the font families of the screen, fonts
// made from a logical-font record, their text metrics and text extents on a device context.
// QtFontServices implements it over Qt; the program installs that implementation at start-up
// as the Fonts service of its TGdiServices (platform/gdi/GdiServices.h). This header needs no
// library: the model layers include it without linking Qt.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/GdiServices.h"

namespace platform {
// A device context (0: the screen's) and a font; 0 is none.
using HDC = std::uintptr_t;
using HFONT = std::uintptr_t;
}  // namespace platform

// The system's logical-font record.
struct TLogFont {
  int32_t Height = 0;  // < 0: character height in pixels; > 0: cell height; 0: default
  int32_t Width = 0;   // average character width; 0: the face's own
  int32_t Escapement = 0;  // tenths of a degree
  int32_t Orientation = 0;
  int32_t Weight = 400;  // 100..900; 0: normal
  uint8_t Italic = 0;
  uint8_t Underline = 0;
  uint8_t StrikeOut = 0;
  uint8_t CharSet = 1;
  uint8_t OutPrecision = 0;
  uint8_t ClipPrecision = 0;
  uint8_t Quality = 0;
  uint8_t PitchAndFamily = 0;  // bits 0-1 pitch (1 fixed, 2 variable), bits 4-7 family
  char16_t FaceName[32] = {};  // zero-ended

  std::u16string Face() const {
    const auto end = std::find(std::begin(FaceName), std::end(FaceName), u'\0');
    return std::u16string(std::begin(FaceName), end);
  }
  // The first 31 units of face.
  void SetFace(std::u16string_view face) {
    const size_t n = std::min<size_t>(face.size(), std::size(FaceName) - 1);
    std::fill(std::begin(FaceName), std::end(FaceName), u'\0');
    std::copy_n(face.begin(), n, FaceName);
  }
};

// The system's text metrics, in pixels.
struct TTextMetric {
  int32_t Height = 0;  // Ascent + Descent
  int32_t Ascent = 0;
  int32_t Descent = 0;
  int32_t InternalLeading = 0;  // Height minus the character height
  int32_t ExternalLeading = 0;
  int32_t AveCharWidth = 0;
  int32_t MaxCharWidth = 0;
  int32_t Weight = 0;
  uint8_t Italic = 0;
  uint8_t Underlined = 0;
  uint8_t StruckOut = 0;
  uint8_t PitchAndFamily = 0;
  uint8_t CharSet = 0;
};

struct TTextSize {
  int32_t Width = 0;
  int32_t Height = 0;
};

struct TFontFamily {
  std::string FaceName;  // UTF-8
  uint8_t CharSet = 0;   // the family's own charset
};

class TFontServices {
public:
  virtual ~TFontServices() = default;

  // The font families of the screen, each once.
  virtual std::vector<TFontFamily> FontFamilies() = 0;
  // The face used when a record names none.
  virtual std::string DefaultFace() = 0;
  // 0 on failure. The caller deletes the font.
  virtual platform::HFONT CreateFontIndirect(const TLogFont& record) = 0;
  virtual void DeleteFont(platform::HFONT font) = 0;
  // The metrics that the screen's context reads with the font selected; false for an unknown font.
  virtual bool FontTextMetrics(platform::HFONT font, TTextMetric& metrics) = 0;
  // Vertical pixels per inch of a context; 0 is the screen's.
  virtual int PixelsPerInchY(platform::HDC dc) = 0;
  // The extent of the text in the font selected into the context; false for an unknown context.
  virtual bool TextExtent(platform::HDC dc, std::u16string_view text, TTextSize& size) = 0;
  // The drawing surface of a new off-screen bitmap, for measuring; 0 when none can be made.
  // The caller deletes it.
  virtual platform::HDC CreateMemoryContext() = 0;
  virtual void DeleteMemoryContext(platform::HDC dc) = 0;
  // Selects a font (0: the default font) into a context; answers the font selected before.
  virtual platform::HFONT SelectFont(platform::HDC dc, platform::HFONT font) = 0;
};

// The installed implementation, nullptr when none is: then no face exists, no font can be
// made, and the screen has 96 pixels per inch.
inline TFontServices* FontServices() { return platform::GdiServices()->Fonts; }
