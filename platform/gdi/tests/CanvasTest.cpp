/*
 * Checks that a Canvas painting on a QImage follows Win32 drawing rules: which pixels lines,
 * rectangles, clip regions, text and exclusive-or pens touch. Each test paints a small picture and
 * reads it back, either as strings through Row, as a span of dark columns through InkColumns, or
 * pixel by pixel. The QImage itself is read only after the canvas has gone out of scope or its
 * painter has been ended, while GetPixel reads through the live canvas.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/gdi/Canvas.h"
#include "platform/gdi/QtFontServices.h"

using namespace platform;

namespace {

// Each pixel of a row as '#' (black), '.' (white) or '?' (anything else).
std::string Row(const QImage& image, int y) {
  std::string row;
  for (int x = 0; x < image.width(); ++x) {
    // The top byte of a QRgb is alpha. Unmasked, opaque black would be 0xFF000000 and not equal 0.
    const QRgb p = image.pixel(x, y) & 0xFFFFFF;
    row += p == 0 ? '#' : p == 0xFFFFFF ? '.' : '?';
  }
  return row;
}

QImage White(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  // A new QImage has uninitialised pixels, so the fill is what makes the unpainted ones
  // predictable.
  image.fill(Qt::white);
  return image;
}

TEST(Canvas, LinesEndBeforeTheirLastPointAndRectanglesBeforeTheirFarEdges) {
  QImage image = White(8, 8);
  {
    Canvas c(&image);
    c.MoveTo(1, 0);
    c.LineTo(5, 0);
    c.MoveTo(6, 1);
    c.LineTo(2, 1);  // backwards
    c.MoveTo(0, 2);
    // Paints (0,2), (1,3) and (2,4). The end point (3,5) is left out here but becomes the current
    // position, so the next line paints it as its first point.
    c.LineTo(3, 5);  // diagonal
    c.LineTo(3, 7);  // on from the current position
    c.FillRect(QRect(5, 4, 2, 2), RGB(0, 0, 0));
  }
  EXPECT_EQ(Row(image, 0), ".####...");
  EXPECT_EQ(Row(image, 1), "...####.");
  EXPECT_EQ(Row(image, 2), "#.......");
  EXPECT_EQ(Row(image, 4), "..#..##.");
  EXPECT_EQ(Row(image, 5), "...#.##.");
  EXPECT_EQ(Row(image, 6), "...#....");
  EXPECT_EQ(Row(image, 7), "........");

  image = White(6, 5);
  {
    Canvas c(&image);
    const HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    EXPECT_EQ(c.SelectObject(red), 0u);
    // Edges 5 and 4 are exclusive: the frame takes columns 1 to 4 and rows 1 to 3, which leaves
    // only (2,2) and (3,2) for the red brush. With no pen selected the frame is black.
    c.Rectangle(1, 1, 5, 4);
    // Pens and brushes are selected independently: the result is 0 because no pen was selected
    // before, and the red brush stays in place.
    EXPECT_EQ(c.SelectObject(CreatePen(PS_NULL, 1, 0)), 0u);
    EXPECT_EQ(c.SelectedBrush(), red);
    EXPECT_TRUE(DeleteObject(c.SelectedPen()));
    EXPECT_TRUE(DeleteObject(red));
    EXPECT_FALSE(DeleteObject(red));
  }
  EXPECT_EQ(Row(image, 0), "......");
  EXPECT_EQ(Row(image, 1), ".####.");
  EXPECT_EQ(Row(image, 2), ".#??#.");
  EXPECT_EQ(Row(image, 3), ".####.");
  EXPECT_EQ(Row(image, 4), "......");
}

TEST(Canvas, TheClipRegionIsCopiedInAndOutAndMovesWithItsRegion) {
  QImage image = White(6, 3);
  Canvas c(&image);
  const HRGN region = CreateRectRgn(1, 0, 3, 3);
  EXPECT_EQ(c.GetClipRgn(region), 0) << "no clip region yet";
  // A handle that names no region gives -1, which keeps it apart from the 0 for a canvas without a
  // clip.
  EXPECT_EQ(c.GetClipRgn(12345), -1);
  EXPECT_EQ(c.SelectClipRgn(region), SIMPLEREGION);
  EXPECT_EQ(OffsetRgn(region, 2, 0), SIMPLEREGION);  // the canvas keeps its own copy
  c.FillRect(QRect(0, 0, 6, 1), RGB(0, 0, 0));
  // Overwrites the region with the canvas's clip. The offset had moved it to columns 3 and 4, and
  // now it covers 1 and 2 again.
  EXPECT_EQ(c.GetClipRgn(region), 1);
  QRegion copy;
  ASSERT_TRUE(RegionOf(region, copy));
  EXPECT_EQ(copy, QRegion(1, 0, 2, 3));
  EXPECT_EQ(OffsetRgn(region, 3, 0), SIMPLEREGION);
  EXPECT_EQ(c.SelectClipRgn(region), SIMPLEREGION);
  c.FillRect(QRect(0, 1, 6, 1), RGB(0, 0, 0));
  // Handle 0 removes the clip altogether, so row 2 is filled from edge to edge. An empty region,
  // selected further down, is still a clip and reports NULLREGION.
  EXPECT_EQ(c.SelectClipRgn(0), SIMPLEREGION);
  EXPECT_FALSE(c.HasClipRegion());
  c.FillRect(QRect(0, 2, 6, 1), RGB(0, 0, 0));
  const HRGN empty = CreateRectRgn(2, 2, 2, 2);
  EXPECT_EQ(c.SelectClipRgn(empty), NULLREGION);
  EXPECT_EQ(OffsetRgn(CreatePen(PS_SOLID, 1, 0), 1, 1), RGN_ERROR);
  // The canvas is still alive here, so its painter is ended before the image is read directly.
  c.Painter().end();
  EXPECT_EQ(Row(image, 0), ".##...");
  EXPECT_EQ(Row(image, 1), "....##");
  EXPECT_EQ(Row(image, 2), "######");
  DeleteObject(region);
  DeleteObject(empty);
}

TEST(Canvas, TextSitsInItsCellWhichAnOpaqueBackgroundFills) {
  QImage image = White(60, 20);
  Canvas c(&image);
  TLogFont record;
  record.Height = -12;
  const HFONT font = QtFonts().CreateFontIndirect(record);
  ASSERT_NE(font, 0u);
  c.SelectObject(font);
  const QSize cell = c.TextExtent("Wg");
  EXPECT_GT(cell.width(), 0);
  c.SetBkColor(RGB(0, 0, 255));
  // Text and picture are both white, so the checks just outside the cell see only whether the blue
  // background spilled over.
  c.SetTextColor(RGB(255, 255, 255));
  ASSERT_TRUE(c.TextOut(3, 2, "Wg"));
  EXPECT_EQ(c.GetPixel(3, 2), RGB(0, 0, 255));
  EXPECT_EQ(c.GetPixel(2, 2), RGB(255, 255, 255));
  // The extent is exclusive: the cell's last column is 3 + width - 1, so this is the first pixel
  // diagonally beyond it.
  EXPECT_EQ(c.GetPixel(3 + cell.width(), 2 + cell.height()), RGB(255, 255, 255));
  bool textPixel = false;
  for (int y = 2; y < 2 + cell.height(); ++y)
    for (int x = 3; x < 3 + cell.width(); ++x) textPixel |= c.GetPixel(x, y) != RGB(0, 0, 255);
  EXPECT_TRUE(textPixel);

  QImage clear = White(60, 20);
  {
    Canvas t(&clear);
    t.SelectObject(font);
    t.SetBkMode(TRANSPARENT);
    t.SetBkColor(RGB(0, 0, 255));
    t.TextOut(3, 2, "Wg");
  }
  // QImage pixels are 0xRRGGBB, so 0x0000FF is the blue that transparent mode must not paint.
  EXPECT_NE(clear.pixel(3, 2) & 0xFFFFFF, 0x0000FFu);
  EXPECT_TRUE(DeleteObject(font)) << "fonts are drawing objects too";
}

}  // namespace

namespace {

TEST(Canvas, AnExclusiveOrFigureDrawnTwiceLeavesThePictureAsItWas) {
  QImage image(12, 10, QImage::Format_RGB32);
  // In hex this is E7EEF6, and exclusive-or with white gives 181109. A corner painted twice within
  // one figure would already be back at E7EEF6.
  image.fill(QColor(231, 238, 246));
  const QImage before = image.copy();
  {
    Canvas c(&image);
    EXPECT_EQ(c.SetROP2(R2_XORPEN), R2_COPYPEN);
    // An unknown mode returns 0 and leaves the current one set, as the inverted pixels below show.
    EXPECT_EQ(c.SetROP2(99), 0);
    c.SetPen(LogPen{PS_SOLID, 1, RGB(255, 255, 255)});
    // The null brush keeps the interior out of the figure; pixel (4,4) checks that it stays
    // unchanged.
    c.SetBrush(LogBrush{BS_NULL, 0});
    c.Rectangle(1, 1, 9, 8);
    c.MoveTo(0, 9);
    c.LineTo(11, 9);
  }
  EXPECT_EQ(image.pixel(1, 1) & 0xFFFFFF, 0x181109u);  // every channel inverted, corners once
  EXPECT_EQ(image.pixel(8, 7) & 0xFFFFFF, 0x181109u);
  EXPECT_EQ(image.pixel(4, 4) & 0xFFFFFF, before.pixel(4, 4) & 0xFFFFFF);
  {
    Canvas c(&image);
    c.SetROP2(R2_XORPEN);
    c.SetPen(LogPen{PS_SOLID, 1, RGB(255, 255, 255)});
    c.SetBrush(LogBrush{BS_NULL, 0});
    c.Rectangle(1, 1, 9, 8);
    c.MoveTo(0, 9);
    c.LineTo(11, 9);
    EXPECT_EQ(c.SetROP2(R2_COPYPEN), R2_XORPEN);
  }
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ASSERT_EQ(image.pixel(x, y) & 0xFFFFFF, before.pixel(x, y) & 0xFFFFFF);
}

// The leftmost and rightmost dark columns of an image.
std::pair<int, int> InkColumns(const QImage& I) {
  // Without any dark pixel the result is {width, -1}, so lo is greater than hi.
  int lo = I.width(), hi = -1;
  for (int y = 0; y < I.height(); ++y)
    for (int x = 0; x < I.width(); ++x)
      if (qGray(I.pixel(x, y)) < 128) {
        lo = std::min(lo, x);
        hi = std::max(hi, x);
      }
  return {lo, hi};
}

TEST(Canvas, TextIsAlignedMeasuredAndBrokenBetweenWords) {
  const std::string word = "Wide";
  struct Case {
    int Align;
    int Expect;  // where the ink is, relative to x = 50: 1 right of it, -1 left of it, 0 around it
  } cases[] = {{TA_LEFT, 1}, {TA_RIGHT, -1}, {TA_CENTER, 0}};
  for (const Case& k : cases) {
    QImage image = White(100, 30);
    {
      Canvas c(&image);
      c.SetBkMode(TRANSPARENT);
      c.SetTextAlign(k.Align);
      c.TextOut(50, 5, word);
    }
    const auto [lo, hi] = InkColumns(image);
    if (k.Expect > 0) {
      EXPECT_GE(lo, 50);
    } else if (k.Expect < 0) {
      EXPECT_LE(hi, 50);
    } else {
      EXPECT_TRUE(lo < 50 && hi > 50);
    }
  }
  QImage image = White(120, 80);
  Canvas c(&image);
  QRect one(0, 0, 120, 80);
  // DT_CALCRECT only measures: it shrinks the rectangle to the text and paints nothing. The
  // picture therefore stays blank until "mid" is drawn, and InkColumns sees that word alone.
  const int line = c.DrawText(one, "a b", DT_CALCRECT | DT_NOPREFIX);
  EXPECT_GT(line, 0);
  EXPECT_EQ(one.height(), line);
  EXPECT_LT(one.width(), 120);
  QRect wrapped(0, 0, 60, 80);
  EXPECT_GE(c.DrawText(wrapped, "several words that cannot fit on one line", DT_CALCRECT | DT_WORDBREAK), 3 * line);
  // "&&" is one "&" unless prefixes are off; "&x" is x.
  QRect amp(0, 0, 120, 80), plain(0, 0, 120, 80);
  c.DrawText(amp, "a&&b", DT_CALCRECT);
  c.DrawText(plain, "a&&b", DT_CALCRECT | DT_NOPREFIX);
  EXPECT_LT(amp.width(), plain.width());
  QRect centred(0, 0, 120, 40);
  c.SetBkMode(TRANSPARENT);
  c.DrawText(centred, "mid", DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  c.Painter().end();
  const auto [lo, hi] = InkColumns(image);
  // The rectangle is 120 wide, so its middle is 60. The tolerance leaves room for the unequal
  // blank margins of the first and last glyph.
  EXPECT_NEAR((lo + hi) / 2.0, 60, 3);
}

}  // namespace
