#include "platform/gdi/GdiObjects.h"

#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <variant>

#include "platform/gdi/QtFontServices.h"

namespace platform {

namespace {

using Object = std::variant<LogPen, LogBrush, QRegion, std::shared_ptr<QImage>>;

struct Table {
  std::mutex mutex;
  std::map<HGDIOBJ, Object> objects;
  // Apart from the font handles, which start low; never reused.
  HGDIOBJ next = 0x10000000;
};

Table& table() {
  static Table* t = new Table;
  return *t;
}

HGDIOBJ add(Object object) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  const HGDIOBJ handle = t.next++;
  t.objects.emplace(handle, std::move(object));
  return handle;
}

template <class T>
bool get(HGDIOBJ handle, T& out) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  auto it = t.objects.find(handle);
  if (it == t.objects.end() || !std::holds_alternative<T>(it->second)) return false;
  out = std::get<T>(it->second);
  return true;
}

}  // namespace

TColor GetSysColor(int index) {
  static const TColor scheme[] = {
      RGB(192, 192, 192), RGB(0, 128, 128),   RGB(0, 0, 128),     RGB(128, 128, 128), RGB(192, 192, 192),
      RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(255, 255, 255),
      RGB(192, 192, 192), RGB(192, 192, 192), RGB(128, 128, 128), RGB(0, 0, 128),     RGB(255, 255, 255),
      RGB(192, 192, 192), RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(192, 192, 192),
      RGB(255, 255, 255), RGB(0, 0, 0),       RGB(223, 223, 223), RGB(0, 0, 0),       RGB(255, 255, 225),
  };
  if (index < 0 || index >= static_cast<int>(std::size(scheme))) return 0;
  return scheme[index];
}

QColor ColorOf(TColor color) { return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF); }

TColor ColorFrom(const QColor& color) { return RGB(color.red(), color.green(), color.blue()); }

HPEN CreatePen(int style, int width, TColor color) { return add(LogPen{style, width < 0 ? 0 : width, color & 0xFFFFFF}); }

HBRUSH CreateSolidBrush(TColor color) { return add(LogBrush{BS_SOLID, color & 0xFFFFFF}); }

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  return add(QRegion(left, top, right - left, bottom - top));
}

HBITMAP CreateBitmap(int width, int height) {
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return 0;
  return add(std::make_shared<QImage>(width, height, QImage::Format_RGB32));
}

HBITMAP CreateBitmapFromImage(const QImage& image) {
  if (image.isNull()) return 0;
  return add(std::make_shared<QImage>(image.convertToFormat(QImage::Format_RGB32)));
}

int RegionKind(const QRegion& region) {
  if (region.isEmpty()) return NULLREGION;
  return region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

int OffsetRgn(HRGN region, int dx, int dy) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  auto it = t.objects.find(region);
  if (it == t.objects.end() || !std::holds_alternative<QRegion>(it->second)) return RGN_ERROR;
  QRegion& r = std::get<QRegion>(it->second);
  r.translate(dx, dy);
  return RegionKind(r);
}

bool DeleteObject(HGDIOBJ object) {
  {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    if (t.objects.erase(object)) return true;
  }
  TLogFont record;
  if (!QtFonts().RecordOf(object, record)) return false;
  QtFonts().DeleteFont(object);
  return true;
}

bool PenOf(HPEN pen, LogPen& out) { return get(pen, out); }
bool BrushOf(HBRUSH brush, LogBrush& out) { return get(brush, out); }
bool RegionOf(HRGN region, QRegion& out) { return get(region, out); }

bool SetRegion(HRGN region, const QRegion& value) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  auto it = t.objects.find(region);
  if (it == t.objects.end() || !std::holds_alternative<QRegion>(it->second)) return false;
  it->second = value;
  return true;
}

QImage* BitmapImage(HBITMAP bitmap) {
  std::shared_ptr<QImage> image;
  return get(bitmap, image) ? image.get() : nullptr;
}

}  // namespace platform
