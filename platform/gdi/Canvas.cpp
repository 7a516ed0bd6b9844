#include "platform/gdi/Canvas.h"

#include <QFontMetrics>

#include <cstdlib>

#include "platform/gdi/QtFontServices.h"
#include "platform/rtl/Exceptions.h"

namespace platform {

Canvas::Canvas(QPaintDevice* device) {
  if (device && device->devType() == QInternal::Image) image_ = static_cast<QImage*>(device);
  // A device of some size that takes no painter: the graphics system is out of resources.
  if (device && !painter_.begin(device) && device->width() > 0 && device->height() > 0) throw EOutOfResources();
}

Canvas::~Canvas() {
  if (painter_.isActive()) painter_.end();
}

int Canvas::Width() const { return painter_.device() ? painter_.device()->width() : 0; }
int Canvas::Height() const { return painter_.device() ? painter_.device()->height() : 0; }

HGDIOBJ Canvas::SelectObject(HGDIOBJ object) {
  LogPen pen;
  LogBrush brush;
  TLogFont font;
  if (object == 0) return 0;
  if (PenOf(object, pen)) {
    const HPEN previous = pen_;
    pen_ = object;
    penValue_ = pen;
    return previous;
  }
  if (BrushOf(object, brush)) {
    const HBRUSH previous = brush_;
    brush_ = object;
    brushValue_ = brush;
    return previous;
  }
  if (QtFonts().RecordOf(object, font)) return SelectFont(object);
  return 0;
}

void Canvas::SetPen(const LogPen& pen) {
  pen_ = 0;
  penValue_ = pen;
}

void Canvas::SetBrush(const LogBrush& brush) {
  brush_ = 0;
  brushValue_ = brush;
}

TColor Canvas::SetTextColor(TColor color) {
  const TColor previous = textColor_;
  textColor_ = color & 0xFFFFFF;
  return previous;
}

TColor Canvas::SetBkColor(TColor color) {
  const TColor previous = bkColor_;
  bkColor_ = color & 0xFFFFFF;
  return previous;
}

int Canvas::SetBkMode(int mode) {
  const int previous = bkMode_;
  if (mode == TRANSPARENT || mode == OPAQUE) bkMode_ = mode;
  return previous;
}

QPen Canvas::QtPen() const {
  if (penValue_.style == PS_NULL) return QPen(Qt::NoPen);
  QPen pen(ColorOf(penValue_.color), penValue_.width <= 1 ? 1 : penValue_.width);
  pen.setStyle(penValue_.style == PS_DASH ? Qt::DashLine : penValue_.style == PS_DOT ? Qt::DotLine : Qt::SolidLine);
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  return pen;
}

void Canvas::MoveTo(int x, int y) { position_ = QPoint(x, y); }

void Canvas::Plot(int x, int y) { painter_.fillRect(x, y, 1, 1, ColorOf(penValue_.color)); }

void Canvas::LineTo(int x, int y) {
  const QPoint from = position_;
  position_ = QPoint(x, y);
  if (!painter_.isActive() || penValue_.style == PS_NULL) return;
  if (penValue_.width > 1 || penValue_.style != PS_SOLID) {
    painter_.setPen(QtPen());
    painter_.drawLine(from, position_);
    return;
  }
  // One pixel wide: every pixel of the line but its last, as the system draws it.
  int x0 = from.x();
  int y0 = from.y();
  const int dx = std::abs(x - x0);
  const int dy = -std::abs(y - y0);
  const int sx = x0 < x ? 1 : -1;
  const int sy = y0 < y ? 1 : -1;
  if (dy == 0 && dx > 0) {
    painter_.fillRect(sx > 0 ? x0 : x + 1, y0, dx, 1, ColorOf(penValue_.color));
    return;
  }
  if (dx == 0 && dy < 0) {
    painter_.fillRect(x0, sy > 0 ? y0 : y + 1, 1, -dy, ColorOf(penValue_.color));
    return;
  }
  int error = dx + dy;
  // Straight into the image's memory when nothing (clip, pen mode, a copy of the image) stands
  // between the painter and the pixels: the same pixels, without a fill per pixel.
  uchar* bits = nullptr;
  qsizetype stride = 0;
  QRgb rgb = 0;
  if (image_ && !clipped_ && rop_ == R2_COPYPEN && !painter_.hasClipping() && painter_.transform().isIdentity() &&
      image_->isDetached() &&
      (image_->format() == QImage::Format_RGB32 || image_->format() == QImage::Format_ARGB32 ||
       image_->format() == QImage::Format_ARGB32_Premultiplied)) {
    bits = image_->bits();
    stride = image_->bytesPerLine();
    rgb = ColorOf(penValue_.color).rgb() | 0xFF000000u;
  }
  const int w = image_ ? image_->width() : 0, h = image_ ? image_->height() : 0;
  while (x0 != x || y0 != y) {
    if (bits) {
      if (x0 >= 0 && y0 >= 0 && x0 < w && y0 < h) reinterpret_cast<QRgb*>(bits + y0 * stride)[x0] = rgb;
    } else {
      Plot(x0, y0);
    }
    const int e2 = 2 * error;
    if (e2 >= dy) {
      error += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      error += dx;
      y0 += sy;
    }
  }
}

void Canvas::FillRect(const QRect& rect, TColor color) {
  if (painter_.isActive()) painter_.fillRect(rect, ColorOf(color));
}

void Canvas::FillRect(const QRect& rect, HBRUSH brush) {
  LogBrush value;
  if (BrushOf(brush, value) && value.style == BS_SOLID) FillRect(rect, value.color);
}

void Canvas::Rectangle(int left, int top, int right, int bottom) {
  if (!painter_.isActive() || right <= left || bottom <= top) return;
  const QRect outer(left, top, right - left, bottom - top);
  if (brushValue_.style == BS_SOLID) painter_.fillRect(outer, ColorOf(brushValue_.color));
  if (penValue_.style == PS_NULL) return;
  const int w = std::max(1, penValue_.width);
  const QColor c = ColorOf(penValue_.color);
  // Each pixel of the frame once, so that an exclusive-or frame drawn twice leaves nothing.
  const QRect frame[] = {QRect(left, top, outer.width(), std::min(w, outer.height())),
                         QRect(left, bottom - w, outer.width(), std::min(w, outer.height())),
                         QRect(left, top, std::min(w, outer.width()), outer.height()),
                         QRect(right - w, top, std::min(w, outer.width()), outer.height())};
  QRegion region;
  for (const QRect& r : frame) region += r;
  for (const QRect& r : region) painter_.fillRect(r, c);
}

void Canvas::Ellipse(int left, int top, int right, int bottom) {
  if (!painter_.isActive()) return;
  painter_.setPen(QtPen());
  painter_.setBrush(brushValue_.style == BS_SOLID ? QBrush(ColorOf(brushValue_.color)) : QBrush(Qt::NoBrush));
  painter_.drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
}

void Canvas::Polyline(const QPoint* points, int count) {
  if (count < 2) return;
  MoveTo(points[0].x(), points[0].y());
  for (int i = 1; i < count; ++i) LineTo(points[i].x(), points[i].y());
}

void Canvas::Polygon(const QPoint* points, int count) {
  if (!painter_.isActive() || count < 2) return;
  painter_.setPen(QtPen());
  painter_.setBrush(brushValue_.style == BS_SOLID ? QBrush(ColorOf(brushValue_.color)) : QBrush(Qt::NoBrush));
  painter_.drawPolygon(points, count);
}

void Canvas::SetPixel(int x, int y, TColor color) {
  if (painter_.isActive()) painter_.fillRect(x, y, 1, 1, ColorOf(color));
}

TColor Canvas::GetPixel(int x, int y) const {
  if (!image_ || !image_->rect().contains(x, y)) return 0xFFFFFFFF;
  return ColorFrom(image_->pixelColor(x, y));
}

QFont Canvas::Font() const {
  QFont font;
  if (SelectedFont() == 0 || !QtFonts().FontOf(SelectedFont(), font)) font = QtFonts().DefaultFont();
  return font;
}

int Canvas::SetROP2(int mode) {
  if (mode != R2_COPYPEN && mode != R2_XORPEN) return 0;
  const int previous = rop_;
  rop_ = mode;
  if (painter_.isActive())
    painter_.setCompositionMode(mode == R2_XORPEN ? QPainter::RasterOp_SourceXorDestination
                                                  : QPainter::CompositionMode_SourceOver);
  return previous;
}

int Canvas::SetTextAlign(int align) {
  const int previous = textAlign_;
  textAlign_ = align;
  return previous;
}

int Canvas::DrawText(QRect& rect, std::string_view text, unsigned format) {
  if (!painter_.isActive()) return 0;
  const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  int flags = (format & DT_CENTER) ? Qt::AlignHCenter : (format & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
  if (format & DT_SINGLELINE)
    flags |= (format & DT_VCENTER) ? Qt::AlignVCenter : (format & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
  else
    flags |= Qt::AlignTop;
  if (format & DT_WORDBREAK) flags |= Qt::TextWordWrap;
  if (format & DT_SINGLELINE) flags |= Qt::TextSingleLine;
  if (!(format & DT_NOPREFIX)) flags |= Qt::TextShowMnemonic;
  const QFont font = Font();
  painter_.setFont(font);
  const QRect bounds = QFontMetrics(font).boundingRect(rect, flags, s);
  if (format & DT_CALCRECT) {
    rect.setWidth(bounds.width());
    rect.setHeight(bounds.height());
    return bounds.height();
  }
  if (bkMode_ == OPAQUE) painter_.fillRect(bounds.intersected(rect), ColorOf(bkColor_));
  painter_.setPen(ColorOf(textColor_));
  painter_.drawText(rect, flags, s);
  return bounds.height();
}

bool Canvas::TextOut(int x, int y, std::string_view text) {
  if (!painter_.isActive()) return false;
  const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  const QFont font = Font();
  const QFontMetrics metrics(font);
  const int horizontal = textAlign_ & TA_CENTER;
  if (horizontal == TA_CENTER)
    x -= metrics.horizontalAdvance(s) / 2;
  else if (horizontal == TA_RIGHT)
    x -= metrics.horizontalAdvance(s);
  if ((textAlign_ & TA_BASELINE) == TA_BASELINE)
    y -= metrics.ascent();
  else if (textAlign_ & TA_BOTTOM)
    y -= metrics.height();
  if (bkMode_ == OPAQUE) painter_.fillRect(QRect(x, y, metrics.horizontalAdvance(s), metrics.height()), ColorOf(bkColor_));
  painter_.setFont(font);
  painter_.setPen(ColorOf(textColor_));
  painter_.drawText(x, y + metrics.ascent(), s);
  return true;
}

QSize Canvas::TextExtent(std::string_view text) const {
  const QFontMetrics metrics(Font());
  return QSize(metrics.horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))),
               metrics.height());
}

void Canvas::DrawImage(int x, int y, const QImage& image) {
  if (!painter_.isActive()) return;
  const QPainter::CompositionMode mode = painter_.compositionMode();
  painter_.setCompositionMode(QPainter::CompositionMode_Source);
  painter_.drawImage(x, y, image);
  painter_.setCompositionMode(mode);
}

void Canvas::DrawImage(const QRect& target, const QImage& image, const QRect& source) {
  if (!painter_.isActive()) return;
  const QPainter::CompositionMode mode = painter_.compositionMode();
  painter_.setCompositionMode(QPainter::CompositionMode_Source);
  painter_.drawImage(target, image, source);
  painter_.setCompositionMode(mode);
}

int Canvas::GetClipRgn(HRGN region) const {
  QRegion probe;
  if (!RegionOf(region, probe)) return -1;
  if (!clipped_) return 0;
  SetRegion(region, clip_);
  return 1;
}

int Canvas::SelectClipRgn(HRGN region) {
  if (region == 0) {
    clipped_ = false;
    clip_ = QRegion();
    ApplyClip();
    return SIMPLEREGION;
  }
  QRegion value;
  if (!RegionOf(region, value)) return RGN_ERROR;
  clipped_ = true;
  clip_ = value;
  ApplyClip();
  return RegionKind(clip_);
}

void Canvas::ApplyClip() {
  if (!painter_.isActive()) return;
  if (clipped_) {
    painter_.setClipRegion(clip_);
  } else {
    painter_.setClipping(false);
  }
}

Canvas* CanvasFromHandle(HDC dc) {
  if (dc == 0) return nullptr;
  return dynamic_cast<Canvas*>(DeviceContext::FromHandle(dc));
}

int GetClipRgn(HDC dc, HRGN region) {
  Canvas* canvas = CanvasFromHandle(dc);
  return canvas ? canvas->GetClipRgn(region) : -1;
}

int SelectClipRgn(HDC dc, HRGN region) {
  Canvas* canvas = CanvasFromHandle(dc);
  return canvas ? canvas->SelectClipRgn(region) : RGN_ERROR;
}

}  // namespace platform
