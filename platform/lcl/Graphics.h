#pragma once
// The class library's graphics: colours (system colours by index), fonts, pens, brushes, the
// canvas that draws with them, and bitmaps. A font's negative size is a pixel height.
#include <QFont>
#include <QImage>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdi/Canvas.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/lcl/Classes.h"

using TColor = std::uint32_t;

// A system colour: this base plus the system's colour index.
constexpr TColor SYS_COLOR_BASE = 0x80000000;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clGreen = 0x008000;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clNavy = 0x800000;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBtnFace = SYS_COLOR_BASE | platform::COLOR_BTNFACE;
constexpr TColor clBtnShadow = SYS_COLOR_BASE | platform::COLOR_BTNSHADOW;
constexpr TColor clBtnHighlight = SYS_COLOR_BASE | platform::COLOR_BTNHIGHLIGHT;
constexpr TColor clBtnText = SYS_COLOR_BASE | platform::COLOR_BTNTEXT;
constexpr TColor clWindow = SYS_COLOR_BASE | platform::COLOR_WINDOW;
constexpr TColor clWindowText = SYS_COLOR_BASE | platform::COLOR_WINDOWTEXT;
constexpr TColor clGrayText = SYS_COLOR_BASE | platform::COLOR_GRAYTEXT;
constexpr TColor clHighlight = SYS_COLOR_BASE | platform::COLOR_HIGHLIGHT;
constexpr TColor clHighlightText = SYS_COLOR_BASE | platform::COLOR_HIGHLIGHTTEXT;
constexpr TColor cl3DDkShadow = SYS_COLOR_BASE | platform::COLOR_3DDKSHADOW;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

// The RGB value of a colour, system colours resolved.
TColor ColorToRGB(TColor color);

enum TFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = uint8_t;

class TFont : public TObject {
public:
  TFont() = default;
  ~TFont() override;

  // "default": the application's font.
  const std::string& Name() const { return name_; }
  void SetName(const std::string& value);
  // Points; a negative size is a pixel height (Height = Size), 0 the default size.
  int32_t Size() const;
  void SetSize(int32_t value);
  // Negative: the character height in pixels; positive: the cell height; 0: the default.
  int32_t Height() const { return height_; }
  void SetHeight(int32_t value);
  TFontStyles Style() const { return style_; }
  void SetStyle(TFontStyles value);
  TColor Color() const { return color_; }
  void SetColor(TColor value);

  void Assign(const TFont& source);
  // Called after every change.
  std::function<void()> OnChange;

  // The font as the device contexts take it; made when first asked for after a change.
  platform::HFONT Handle() const;
  QFont QtFont() const;
  TLogFont LogFont() const;

private:
  void Changed();
  void FreeHandle() const;

  std::string name_ = "default";
  int32_t height_ = 0;
  TFontStyles style_ = 0;
  TColor color_ = clWindowText;
  mutable platform::HFONT handle_ = 0;
};

enum TPenStyle : uint8_t { psSolid, psDash, psDot, psClear };
class TPen : public TObject {
public:
  TColor Color = clBlack;
  int32_t Width = 1;
  TPenStyle Style = psSolid;
};

enum TBrushStyle : uint8_t { bsSolid, bsClear };
class TBrush : public TObject {
public:
  TColor Color = clWhite;
  TBrushStyle Style = bsSolid;
};

class TBitmap;

// Draws with its pen, brush and font on the device it is attached to: a control's widget while
// the control paints, or its bitmap. Text measures also work when it is attached to nothing.
class TCanvas : public TObject {
public:
  TCanvas();
  ~TCanvas() override;

  TFont* Font() const { return font_.get(); }
  TPen* Pen() const { return pen_.get(); }
  TBrush* Brush() const { return brush_.get(); }
  // 0 while attached to nothing.
  platform::HDC Handle();
  bool Attached();

  void FillRect(const TRect& rect);
  // The pen's outline around the brush's fill; right and bottom outside.
  void Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom);
  void Rectangle(const TRect& rect) { Rectangle(rect.Left, rect.Top, rect.Right, rect.Bottom); }
  void Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom);
  void MoveTo(int32_t x, int32_t y);
  // Ends before (x, y).
  void LineTo(int32_t x, int32_t y);
  void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void Polygon(const std::vector<TPoint>& points);
  void Polyline(const std::vector<TPoint>& points);
  // Text with its cell's top left at (x, y); the brush fills the cell unless its style is clear.
  void TextOut(int32_t x, int32_t y, const std::string& text);
  // The same, clipped to the rectangle.
  void TextRect(const TRect& rect, int32_t x, int32_t y, const std::string& text);
  TPoint TextExtent(const std::string& text) const;
  int32_t TextWidth(const std::string& text) const { return TextExtent(text).X; }
  int32_t TextHeight(const std::string& text) const { return TextExtent(text).Y; }
  void Draw(int32_t x, int32_t y, TBitmap* bitmap);
  void StretchDraw(const TRect& rect, TBitmap* bitmap);
  // A plain copy of the source canvas's pixels (only a bitmap's canvas has pixels to give).
  void CopyRect(const TRect& dest, TCanvas* source, const TRect& sourceRect);
  TColor Pixel(int32_t x, int32_t y);
  void SetPixel(int32_t x, int32_t y, TColor color);
  // Nothing to lock here: one thread paints.
  void Lock() {}
  void Unlock() {}

  // Control painting: the device is the control's until Detach.
  void Attach(platform::Canvas* canvas);
  void Detach();
  // A control's paint: the control's font, then paint on the device, which is the canvas's until
  // paint returns or throws.
  template <class F>
  void PaintOn(platform::Canvas& device, const TFont& font, F&& paint) {
    font_->Assign(font);
    Attach(&device);
    struct Detached {
      TCanvas* canvas;
      ~Detached() { canvas->Detach(); }
    } detached{this};
    std::forward<F>(paint)();
  }
  // A bitmap's canvas opens its device on demand.
  std::function<platform::Canvas*()> OpenDevice;

private:
  platform::Canvas* Device();
  void Prepare(platform::Canvas& device, bool forText);

  std::unique_ptr<TFont> font_;
  std::unique_ptr<TPen> pen_;
  std::unique_ptr<TBrush> brush_;
  platform::Canvas* device_ = nullptr;
  TPoint position_;
};

// An image of 32-bit pixels with a canvas that draws on it.
class TBitmap : public TObject {
public:
  TBitmap();
  ~TBitmap() override;

  int32_t Width() const { return image_.width(); }
  int32_t Height() const { return image_.height(); }
  void SetSize(int32_t width, int32_t height);
  void SetWidth(int32_t width) { SetSize(width, Height()); }
  void SetHeight(int32_t height) { SetSize(Width(), height); }
  bool Empty() const { return image_.isNull() || image_.width() == 0 || image_.height() == 0; }

  TCanvas* Canvas() const { return canvas_.get(); }
  // The pixels as drawn so far.
  const QImage& Image() const;
  void SetImage(const QImage& image);
  void Assign(const TBitmap& source);

private:
  void CloseDevice() const;

  QImage image_;
  std::unique_ptr<TCanvas> canvas_;
  mutable std::unique_ptr<platform::Canvas> device_;
};
