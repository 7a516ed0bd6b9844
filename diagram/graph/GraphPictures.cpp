/*
 * Draws the diagram's small pictures in code, with no image files. Each starts as a transparent
 * square: 13 pixels for arrows, 16 for glyphs, 32 for cursors. The picture functions return their
 * image, while RegisterGraphCursors hands its three to the platform under fixed names, each with a
 * hot spot. Lens serves both the zoom-out glyph and, doubled in size, the zoom cursor.
 */
#include "diagram/graph/GraphPictures.h"

#include <QPainter>
#include <QPolygon>

#include "platform/win/qt/Cursors.h"

namespace {

constexpr int ArrowSide = 13;
constexpr int GlyphSide = 16;
const QColor Navy(0, 0, 128);

QImage Blank(int Side) {
  QImage image(Side, Side, QImage::Format_ARGB32);
  // A new QImage holds undefined pixels, so the fill must come before any drawing.
  image.fill(Qt::transparent);
  return image;
}

// A magnifying glass, with a minus inside or with the lens alone.
void Lens(QPainter& P, bool Minus) {
  P.setPen(QPen(Qt::black, 1));
  P.drawEllipse(QRect(1, 1, 9, 9));
  P.drawLine(9, 9, 14, 14);
  P.drawLine(10, 9, 14, 13);
  if (Minus) P.drawLine(3, 5, 8, 5);
}

}  // namespace

QImage ArrowPicture(TArrowPicture D) {
  QImage image = Blank(ArrowSide);
  QPainter p(&image);
  // Side 13 gives s = 12 and m = 6, so the tip sits exactly on the middle pixel.
  const int s = ArrowSide - 1, m = s / 2;
  QPolygon poly;
  switch (D) {
    case TArrowPicture::Left: poly << QPoint(0, m) << QPoint(s, 0) << QPoint(s, s); break;
    case TArrowPicture::Right: poly << QPoint(s, m) << QPoint(0, 0) << QPoint(0, s); break;
    case TArrowPicture::Up: poly << QPoint(m, 0) << QPoint(0, s) << QPoint(s, s); break;
    case TArrowPicture::Down: poly << QPoint(m, s) << QPoint(0, 0) << QPoint(s, 0); break;
  }
  p.setPen(Navy);
  p.setBrush(Navy);
  p.drawPolygon(poly);
  return image;
}

QImage GridPicture() {
  QImage image = Blank(GlyphSide);
  QPainter p(&image);
  p.setPen(QColor(128, 128, 128));
  // Lines at 2, 6, 10 and 14; the black axis drawn later covers the grey row at 14.
  for (int i = 2; i < GlyphSide; i += 4) {
    p.drawLine(i, 1, i, GlyphSide - 2);
    p.drawLine(1, i, GlyphSide - 2, i);
  }
  p.setPen(Qt::black);
  p.drawLine(1, GlyphSide - 2, GlyphSide - 2, GlyphSide - 2);
  p.drawLine(1, 1, 1, GlyphSide - 2);
  return image;
}

QImage ZoomOutPicture() {
  QImage image = Blank(GlyphSide);
  QPainter p(&image);
  Lens(p, true);
  return image;
}

QImage ShowAllPicture() {
  QImage image = Blank(GlyphSide);
  QPainter p(&image);
  p.setPen(Qt::black);
  p.drawRect(QRect(3, 3, 9, 9));
  // Four corners pointing out.
  p.drawLine(0, 0, 3, 0);
  p.drawLine(0, 0, 0, 3);
  p.drawLine(15, 0, 12, 0);
  p.drawLine(15, 0, 15, 3);
  p.drawLine(0, 15, 3, 15);
  p.drawLine(0, 15, 0, 12);
  p.drawLine(15, 15, 12, 15);
  p.drawLine(15, 15, 15, 12);
  return image;
}

void RegisterGraphCursors() {
  {
    // A thin cross with an open centre.
    QImage c = Blank(GlyphSide * 2);
    QPainter p(&c);
    p.setPen(Qt::black);
    p.drawLine(16, 2, 16, 12);
    p.drawLine(16, 20, 16, 30);
    p.drawLine(2, 16, 12, 16);
    p.drawLine(20, 16, 30, 16);
    p.end();
    // The hot spot lies in the gap between the arms, which stop at 12 and resume at 20.
    platform::RegisterCursor("ScanCursor", c, QPoint(16, 16));
  }
  {
    QImage c = Blank(GlyphSide * 2);
    QPainter p(&c);
    p.scale(2, 2);
    Lens(p, false);
    // From here on coordinates are plain pixels again: the lens, centred at 5.5, was doubled to
    // 11, where the plus and the hot spot are.
    p.resetTransform();
    p.setPen(Qt::black);
    p.drawLine(7, 11, 15, 11);  // plus
    p.drawLine(11, 7, 11, 15);
    p.end();
    platform::RegisterCursor("KestoZoomCursor", c, QPoint(11, 11));
  }
  {
    // A pencil: its tip is the hot spot.
    QImage c = Blank(GlyphSide * 2);
    QPainter p(&c);
    p.setPen(Qt::black);
    p.setBrush(QColor(255, 255, 160));
    QPolygon body;
    body << QPoint(0, 31) << QPoint(3, 22) << QPoint(22, 3) << QPoint(28, 9) << QPoint(9, 28);
    p.drawPolygon(body);
    p.end();
    platform::RegisterCursor("PredictCursor", c, QPoint(0, 31));
  }
}
