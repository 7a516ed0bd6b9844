#pragma once
// Cursors by name: the program's own shapes, registered from their pictures, and the one shown
// over the device screen.
//
// User-interface thread only.
#include <QImage>
#include <QPoint>

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

using HCURSOR = std::uintptr_t;

// The system's arrow, known from the start under this name.
constexpr const char* ArrowCursorName = "Arrow";

// A cursor from its picture (transparent pixels show what lies under it) with its hot spot;
// a name registered again gets the new picture and keeps its handle.
HCURSOR RegisterCursor(std::string_view name, const QImage& picture, QPoint hotSpot);
// 0 when no cursor has that name (names compared without case).
HCURSOR LoadCursor(std::string_view name);
// The cursor shown from now on; 0 shows none. Answers the one shown before.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// The name a cursor was registered with; empty for 0 and unknown handles.
std::string CursorName(HCURSOR cursor);

}  // namespace platform
