#pragma once
// The cursor the diagram shows: by its mode (scanning, zoom armed, sketching), the keys and the
// stylus, and what lies under the stylus.
#include <string>

struct TGraphCursorState {
  bool ValidData = false;
  bool OverPanArrow = false;  // a visible pan arrow is under the stylus
  bool Scanning = false;
  bool ZoomArmed = false;
  bool Sketching = false;
  bool Shift = false;
  bool Ctrl = false;
  bool PrimaryDown = false;
};

// What the pane shows over its client area: "" leaves the cursor to what lies under the stylus
// (no valid data, a pan arrow); "none" shows no cursor; otherwise the cursor's name.
std::string GraphCursorName(const TGraphCursorState& S);
// After Shift went down (Down) or up, over the pane; "" leaves the cursor as it is.
std::string GraphCursorAfterShift(const TGraphCursorState& S, bool Down);
