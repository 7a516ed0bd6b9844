#include "platform/win/qt/Cursors.h"

#include <QBitmap>
#include <QCursor>
#include <QPixmap>
#include <QWidget>

#include <vector>

#include "platform/win/qt/DeviceScreen.h"

namespace platform {

namespace {

struct Entry {
  std::string Name;
  QCursor Shape;
};

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::vector<Entry>& entries() {
  static std::vector<Entry> e{{ArrowCursorName, QCursor(Qt::ArrowCursor)}};
  return e;
}

HCURSOR& shown() {
  static HCURSOR h = 1;
  return h;
}

void Apply() {
  DeviceScreen* screen = DeviceScreen::Existing();
  QWidget* w = screen ? screen->Widget() : nullptr;
  if (!w) return;
  const HCURSOR h = shown();
  if (h == 0 || h > entries().size())
    w->setCursor(Qt::BlankCursor);
  else
    w->setCursor(entries()[h - 1].Shape);
}

}  // namespace

HCURSOR RegisterCursor(std::string_view name, const QImage& picture, QPoint hotSpot) {
  const QCursor shape(QPixmap::fromImage(picture), hotSpot.x(), hotSpot.y());
  std::vector<Entry>& e = entries();
  for (size_t i = 0; i < e.size(); ++i)
    if (SameName(e[i].Name, name)) {
      e[i].Shape = shape;
      if (shown() == i + 1) Apply();
      return i + 1;
    }
  e.push_back({std::string(name), shape});
  return e.size();
}

HCURSOR LoadCursor(std::string_view name) {
  const std::vector<Entry>& e = entries();
  for (size_t i = 0; i < e.size(); ++i)
    if (SameName(e[i].Name, name)) return i + 1;
  return 0;
}

HCURSOR SetCursor(HCURSOR cursor) {
  const HCURSOR previous = shown();
  if (cursor > entries().size()) cursor = 0;
  shown() = cursor;
  if (cursor != previous) Apply();
  return previous;
}

HCURSOR GetCursor() { return shown(); }

std::string CursorName(HCURSOR cursor) {
  if (cursor == 0 || cursor > entries().size()) return {};
  return entries()[cursor - 1].Name;
}

}  // namespace platform
