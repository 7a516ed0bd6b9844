#pragma once
// The diagram's own pictures: the pan arrows, the grid, zoom-out and show-all glyphs, and the
// scan, zoom and sketch cursors.
#include <QImage>

enum class TArrowPicture { Up, Down, Left, Right };

QImage ArrowPicture(TArrowPicture Direction);
QImage GridPicture();
QImage ZoomOutPicture();
QImage ShowAllPicture();

// Registers "ScanCursor", "KestoZoomCursor" and "PredictCursor" (again: the same handles).
void RegisterGraphCursors();
