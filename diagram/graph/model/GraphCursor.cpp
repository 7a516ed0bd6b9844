/*
 * Chooses the diagram's cursor name from a state snapshot; the first rule that matches wins.
 */
#include "diagram/graph/model/GraphCursor.h"

std::string GraphCursorName(const TGraphCursorState& S) {
  if (!S.ValidData || S.OverPanArrow) return {};
  // An armed zoom or Shift ends scanning's claim, even while Scanning stays set.
  if (S.Scanning && !S.ZoomArmed && !S.Shift) return S.Ctrl && S.PrimaryDown ? "none" : "ScanCursor";
  if (S.Sketching) return "PredictCursor";
  return "none";
}

std::string GraphCursorAfterShift(const TGraphCursorState& S, bool Down) {
  if (Down) return S.Scanning ? "KestoZoomCursor" : std::string();
  if (S.Scanning && !S.ZoomArmed && !S.Shift) return "ScanCursor";
  if (S.Sketching) return "PredictCursor";
  return "KestoZoomCursor";
}
