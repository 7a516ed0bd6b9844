#pragma once
// Drawing objects by handle, as the device's graphics interface hands them out: colours, pens,
// brushes, clip regions and bitmaps. Fonts are the font services' (QtFontServices.h).
#include <QImage>
#include <QRegion>

#include <cstdint>

namespace platform {

// A colour as the system writes it: 0x00BBGGRR.
using TColor = std::uint32_t;
constexpr TColor RGB(int red, int green, int blue) {
  return static_cast<TColor>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}
QColor ColorOf(TColor color);
TColor ColorFrom(const QColor& color);

// The system's colours by index (COLOR_BTNFACE ...), as the device's classic scheme has them.
constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_ACTIVECAPTION = 2;
constexpr int COLOR_INACTIVECAPTION = 3;
constexpr int COLOR_MENU = 4;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_CAPTIONTEXT = 9;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_3DLIGHT = 22;
constexpr int COLOR_INFOTEXT = 23;
constexpr int COLOR_INFOBK = 24;
// Black for an index the scheme does not have.
TColor GetSysColor(int index);

using HGDIOBJ = std::uintptr_t;
using HPEN = HGDIOBJ;
using HBRUSH = HGDIOBJ;
using HRGN = HGDIOBJ;
using HBITMAP = HGDIOBJ;

enum PenStyle : int { PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_NULL = 5 };
enum BrushStyle : int { BS_SOLID = 0, BS_NULL = 1 };

struct LogPen {
  int style = PS_SOLID;
  int width = 1;
  TColor color = 0;
};
struct LogBrush {
  int style = BS_SOLID;
  TColor color = 0xFFFFFF;
};

// Region kinds, as region operations answer them; RGN_ERROR on failure.
constexpr int RGN_ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

HPEN CreatePen(int style, int width, TColor color);
HBRUSH CreateSolidBrush(TColor color);
// The rectangle from left, top to right, bottom, the right and bottom edges outside it.
HRGN CreateRectRgn(int left, int top, int right, int bottom);
// An image of 32-bit pixels; its content is undefined until drawn.
HBITMAP CreateBitmap(int width, int height);
HBITMAP CreateBitmapFromImage(const QImage& image);

// The region's kind after moving it; RGN_ERROR for a handle that is not a region.
int OffsetRgn(HRGN region, int dx, int dy);
// Frees any drawing object, fonts included; false for an unknown handle.
bool DeleteObject(HGDIOBJ object);

// What a handle holds; false when it holds something else or nothing.
bool PenOf(HPEN pen, LogPen& out);
bool BrushOf(HBRUSH brush, LogBrush& out);
bool RegionOf(HRGN region, QRegion& out);
bool SetRegion(HRGN region, const QRegion& value);
// The bitmap's pixels, shared with the handle while it lives; nullptr when it is not a bitmap.
QImage* BitmapImage(HBITMAP bitmap);

// The kind of a region: NULLREGION, SIMPLEREGION (one rectangle) or COMPLEXREGION.
int RegionKind(const QRegion& region);

}  // namespace platform
