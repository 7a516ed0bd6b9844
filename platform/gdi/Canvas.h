#pragma once
// A device context that draws: on an image, or on a widget inside its paint event. Pens,
// brushes and fonts are selected by handle; coordinates are device pixels; lines end before
// their last point and rectangles before their right and bottom edges, as the system draws them.
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QRegion>

#include <string_view>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObjects.h"

namespace platform {

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Pen modes: the pen's colour replaces the pixels, or is combined with them by exclusive or
// (drawn twice, a figure leaves the picture as it was).
constexpr int R2_XORPEN = 7;
constexpr int R2_COPYPEN = 13;

// Text alignment of TextOut: the point is the text's left, right or centre, and its top, bottom
// or base line.
constexpr int TA_LEFT = 0;
constexpr int TA_RIGHT = 2;
constexpr int TA_CENTER = 6;
constexpr int TA_TOP = 0;
constexpr int TA_BOTTOM = 8;
constexpr int TA_BASELINE = 24;

// DrawText's format.
constexpr unsigned DT_LEFT = 0x0;
constexpr unsigned DT_CENTER = 0x1;
constexpr unsigned DT_RIGHT = 0x2;
constexpr unsigned DT_VCENTER = 0x4;
constexpr unsigned DT_BOTTOM = 0x8;
constexpr unsigned DT_WORDBREAK = 0x10;
constexpr unsigned DT_SINGLELINE = 0x20;
constexpr unsigned DT_CALCRECT = 0x400;
constexpr unsigned DT_NOPREFIX = 0x800;

class Canvas : public DeviceContext {
public:
  // Draws on the device from construction to destruction.
  explicit Canvas(QPaintDevice* device);
  ~Canvas() override;

  QPainter& Painter() { return painter_; }
  // The image drawn on; nullptr when the device is not an image.
  QImage* Image() const { return image_; }
  int Width() const;
  int Height() const;

  // A pen, brush or font handle; answers the one of that kind selected before (0 for the
  // defaults: a black pen one pixel wide, a white brush, the default font), or 0 when the
  // handle is none of these. The canvas does not own what it selects.
  HGDIOBJ SelectObject(HGDIOBJ object);
  HPEN SelectedPen() const { return pen_; }
  HBRUSH SelectedBrush() const { return brush_; }
  // The pen and brush as values, without handles.
  void SetPen(const LogPen& pen);
  void SetBrush(const LogBrush& brush);
  TColor SetTextColor(TColor color);
  TColor SetBkColor(TColor color);
  // TRANSPARENT or OPAQUE (the default); answers the previous mode.
  int SetBkMode(int mode);

  void MoveTo(int x, int y);
  // From the current position to just before (x, y), with the pen; (x, y) becomes current.
  void LineTo(int x, int y);
  void FillRect(const QRect& rect, TColor color);
  void FillRect(const QRect& rect, HBRUSH brush);
  // The pen's frame inside left, top .. right - 1, bottom - 1, filled with the brush.
  void Rectangle(int left, int top, int right, int bottom);
  void Ellipse(int left, int top, int right, int bottom);
  void Polyline(const QPoint* points, int count);
  void Polygon(const QPoint* points, int count);
  void SetPixel(int x, int y, TColor color);
  TColor GetPixel(int x, int y) const;

  // R2_COPYPEN (the default) or R2_XORPEN for lines, figures, fills and text; answers the
  // previous mode, 0 for a mode it does not know (nothing changes then).
  int SetROP2(int mode);
  int GetROP2() const { return rop_; }
  // TA_ flags for TextOut; answers the previous ones.
  int SetTextAlign(int align);

  // UTF-8 text placed at (x, y) by the text alignment (default: the cell's top left), in the
  // selected font and the text colour; the cell is filled with the background colour first when
  // the mode is OPAQUE.
  bool TextOut(int x, int y, std::string_view text);
  // UTF-8 text inside rect by the DT_ format: aligned left, right or centred, at the top, the
  // bottom or the middle (the last two with DT_SINGLELINE), broken between words with
  // DT_WORDBREAK, "&" marking the next character unless DT_NOPREFIX ("&&" is "&"). With
  // DT_CALCRECT nothing is drawn and rect's right and bottom take the text's extent. Answers
  // the text's height.
  int DrawText(QRect& rect, std::string_view text, unsigned format);
  QSize TextExtent(std::string_view text) const;
  QFont Font() const;

  // Copies of the image's pixels, unchanged.
  void DrawImage(int x, int y, const QImage& image);
  void DrawImage(const QRect& target, const QImage& image, const QRect& source);

  // The clip region, in device pixels: 1 with its copy in region, 0 when none is set, -1 when
  // region is not a region handle.
  int GetClipRgn(HRGN region) const;
  // A copy of the region becomes the clip region; 0 removes it. Answers the region kind
  // (SIMPLEREGION when removed), RGN_ERROR for a handle that is not a region.
  int SelectClipRgn(HRGN region);
  bool HasClipRegion() const { return clipped_; }

private:
  void Plot(int x, int y);
  QPen QtPen() const;
  void ApplyClip();

  QPainter painter_;
  QImage* image_ = nullptr;
  QPoint position_;
  HPEN pen_ = 0;
  HBRUSH brush_ = 0;
  LogPen penValue_;
  LogBrush brushValue_;
  TColor textColor_ = 0;
  TColor bkColor_ = 0xFFFFFF;
  int bkMode_ = OPAQUE;
  int rop_ = R2_COPYPEN;
  int textAlign_ = TA_LEFT | TA_TOP;
  bool clipped_ = false;
  QRegion clip_;
};

// The canvas of a context handle; nullptr for the screen's context (0) and unknown handles.
Canvas* CanvasFromHandle(HDC dc);
int GetClipRgn(HDC dc, HRGN region);
int SelectClipRgn(HDC dc, HRGN region);

}  // namespace platform
