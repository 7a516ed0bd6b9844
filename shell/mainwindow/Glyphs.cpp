#include "shell/mainwindow/Glyphs.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {

const QColor kTransparent(255, 0, 255);
const QColor kInk(40, 40, 40);

void Draw(QPainter& p, const std::string& name, int s) {
  const double u = s / 18.0;
  p.scale(u, u);
  p.setPen(QPen(kInk, 1.5));
  if (name == "activity") {
    p.drawLine(QPointF(4, 3), QPointF(4, 15));
    for (double y : {5.0, 10.0, 15.0}) {
      p.drawLine(QPointF(4, y), QPointF(8, y));
      p.fillRect(QRectF(9, y - 2, 6, 4), QColor(70, 110, 180));
    }
  } else if (name == "sensors") {
    p.setBrush(QColor(70, 150, 90));
    p.drawRoundedRect(QRectF(6, 2, 6, 10), 2, 2);
    p.drawLine(QPointF(9, 12), QPointF(9, 16));
  } else if (name == "diagram") {
    p.drawLine(QPointF(2, 2), QPointF(2, 16));
    p.drawLine(QPointF(2, 16), QPointF(16, 16));
    p.setPen(QPen(QColor(200, 40, 40), 1.5));
    p.drawPolyline(QPolygonF({QPointF(3, 13), QPointF(7, 8), QPointF(10, 11), QPointF(15, 4)}));
  } else if (name == "table") {
    p.setBrush(Qt::white);
    p.drawRect(QRectF(2, 3, 14, 12));
    for (double y : {7.0, 11.0}) p.drawLine(QPointF(2, y), QPointF(16, y));
    p.drawLine(QPointF(9, 3), QPointF(9, 15));
  } else if (name == "text") {
    for (double y : {4.0, 8.0, 12.0}) p.drawLine(QPointF(3, y), QPointF(15, y));
    p.drawLine(QPointF(3, 16), QPointF(10, 16));
  } else if (name == "picture") {
    p.setBrush(QColor(180, 215, 240));
    p.drawRect(QRectF(2, 3, 14, 12));
    p.setBrush(QColor(70, 150, 90));
    p.drawPolygon(QPolygonF({QPointF(3, 14), QPointF(8, 7), QPointF(11, 11), QPointF(13, 9), QPointF(15, 14)}));
  } else if (name == "run") {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 150, 50));
    p.drawPolygon(QPolygonF({QPointF(5, 2), QPointF(15, 9), QPointF(5, 16)}));
  } else if (name == "stop" || name == "stopdelay") {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 30, 30));
    p.drawRect(QRectF(4, 4, 10, 10));
    if (name == "stopdelay") {
      p.setBrush(Qt::white);
      p.drawRect(QRectF(7, 7, 4, 4));
    }
  } else if (name == "settings") {
    p.setBrush(QColor(120, 120, 120));
    p.drawEllipse(QRectF(3, 3, 12, 12));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(7, 7, 4, 4));
  } else if (name == "newactivity" || name == "plus") {
    p.setPen(QPen(kInk, 2.5));
    p.drawLine(QPointF(9, 3), QPointF(9, 15));
    p.drawLine(QPointF(3, 9), QPointF(15, 9));
  } else if (name == "minus") {
    p.setPen(QPen(kInk, 2.5));
    p.drawLine(QPointF(3, 9), QPointF(15, 9));
  } else if (name == "step") {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 100, 180));
    p.drawPolygon(QPolygonF({QPointF(3, 4), QPointF(11, 9), QPointF(3, 14)}));
    p.drawRect(QRectF(12, 4, 3, 10));
  } else if (name == "keyboard") {
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1, 5, 16, 9));
    for (double x = 3; x < 16; x += 3) p.drawPoint(QPointF(x, 8));
    p.drawLine(QPointF(5, 11), QPointF(13, 11));
  } else if (name == "sound") {
    p.setBrush(kInk);
    p.drawPolygon(QPolygonF({QPointF(2, 7), QPointF(6, 7), QPointF(10, 3), QPointF(10, 15), QPointF(6, 11),
                             QPointF(2, 11)}));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(9, 5, 6, 8), -60 * 16, 120 * 16);
  } else if (name == "screen") {
    p.drawEllipse(QRectF(4, 4, 10, 10));
    p.drawLine(QPointF(9, 1), QPointF(9, 17));
    p.drawLine(QPointF(1, 9), QPointF(17, 9));
  } else if (name == "battery") {
    p.setBrush(Qt::white);
    p.drawRect(QRectF(5, 3, 8, 13));
    p.fillRect(QRectF(7, 1, 4, 2), kInk);
    p.fillRect(QRectF(6.5, 9, 5, 6), QColor(30, 150, 50));
  } else if (name == "play") {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 100, 180));
    p.drawPolygon(QPolygonF({QPointF(3, 4), QPointF(10, 9), QPointF(3, 14)}));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(30, 100, 180), 1.5));
    p.drawArc(QRectF(7, 5, 6, 8), -60 * 16, 120 * 16);
    p.drawArc(QRectF(8, 2, 9, 14), -60 * 16, 120 * 16);
  } else if (name == "backspace") {
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF({QPointF(1, 9), QPointF(6, 4), QPointF(16, 4), QPointF(16, 14), QPointF(6, 14)}));
    p.drawLine(QPointF(8, 7), QPointF(13, 11));
    p.drawLine(QPointF(13, 7), QPointF(8, 11));
  } else if (name == "exit") {
    p.setPen(QPen(QColor(180, 30, 30), 2.5));
    p.drawLine(QPointF(4, 4), QPointF(14, 14));
    p.drawLine(QPointF(14, 4), QPointF(4, 14));
  }
}

}  // namespace

std::unique_ptr<TBitmap> MakeGlyph(const std::string& Name, int Size) {
  QImage image(Size, Size, QImage::Format_RGB32);
  image.fill(kTransparent);
  {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    Draw(p, Name, Size);
  }
  image.setPixelColor(0, Size - 1, kTransparent);
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetImage(image);
  return bitmap;
}
