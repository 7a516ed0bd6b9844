#pragma once
// Fonts whose face fits the language's charset: the shared point-size font record, the face
// fallbacks (" CE", " CYR", then the face's own charset) and the default face ("Tahoma", then
// "Arial"). The platform's part is behind TFontServices.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/gdi/FontServices.h"

// The record of fonts made by point size: weight 400, pitch and family 34, charset
// CurrentCharset, empty face.
TLogFont& SharedFontRecord();

// points * the context's vertical pixels per inch / 72, the remainder dropped; dc 0 is the screen.
int PointsToPixels(platform::HDC dc, int points);
// The shared record at that point size.
platform::HFONT CreatePointSizeFont(platform::HDC dc, int points);
platform::HFONT CreateCharsetFont(int32_t height, int32_t width, int32_t escapement, int32_t orientation,
                                  int32_t weight, bool italic, bool underline, bool strikeOut, uint8_t charset,
                                  uint8_t outputPrecision, uint8_t clipPrecision, uint8_t quality,
                                  uint8_t pitchAndFamily, std::string_view face);
// Replaces a face that does not exist for the record's charset, stores the face and charset
// used in the record and creates the font; 0 on failure.
platform::HFONT CreateFontFromRecord(TLogFont& record);
// Whether a family of that face (without regard to case) exists with that charset. With
// charset 1 any family of the face will do, and charset becomes the family's own.
bool FontExists(std::string_view face, uint8_t& charset);

// A font as the program's objects keep it.
class TFontObject {
public:
  enum : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
  std::string Name;  // UTF-8; empty: the platform's default face
  uint8_t CharSet = 1;
  int32_t Height = 0;  // pixels as in TLogFont
  uint8_t Style = 0;
  uint32_t Color = 0;  // $BBGGRR
  uint8_t Pitch = 0;   // 0 default, 1 variable, 2 fixed
};

// A font made from the object (its face replaced as CreateFontFromRecord does); 0 on failure. The
// caller deletes it through the font services.
platform::HFONT CreateFontFromObject(const TFontObject& font);

// Face "Tahoma", else "Arial" when one exists for CurrentCharset (else the face stays); the
// charset becomes CurrentCharset, or with charset 1 the charset of the face found.
void SetDefaultFontFace(TFontObject& font);
// A new font with the default face; the caller owns it.
std::unique_ptr<TFontObject> CreateDefaultFont();

// The extent of the first count UTF-16 units of a UTF-8 text; a count equal to the text's
// length in bytes means the whole text.
TTextSize TextExtent(platform::HDC dc, std::string_view text, int count);
