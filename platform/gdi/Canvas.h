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

  // UTF-8 text with its cell's top left at (x, y), in the selected font and the text colour;
  // the cell is filled with the background colour first when the mode is OPAQUE.
  bool TextOut(int x, int y, std::string_view text);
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
  bool clipped_ = false;
  QRegion clip_;
};

// The canvas of a context handle; nullptr for the screen's context (0) and unknown handles.
Canvas* CanvasFromHandle(HDC dc);
int GetClipRgn(HDC dc, HRGN region);
int SelectClipRgn(HDC dc, HRGN region);

}  // namespace platform
