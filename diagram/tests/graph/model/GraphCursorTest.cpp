// The diagram's cursor by mode, keys, stylus and what lies under it.
#include <gtest/gtest.h>

#include "diagram/graph/model/GraphCursor.h"

namespace {

TEST(GraphCursor, ByModeKeysAndStylus) {
  struct Case {
    const char* Name;
    TGraphCursorState S;
    const char* Cursor;
  } cases[] = {
      {"no data", {false, false, true}, ""},
      {"over a pan arrow", {true, true, true}, ""},
      {"scanning", {true, false, true}, "ScanCursor"},
      {"scanning, Shift down", {true, false, true, false, false, true}, "none"},
      {"scanning, Ctrl and the stylus down", {true, false, true, false, false, false, true, true}, "none"},
      {"scanning, Ctrl without the stylus", {true, false, true, false, false, false, true, false}, "ScanCursor"},
      {"scanning, zoom armed", {true, false, true, true}, "none"},
      {"sketching", {true, false, false, false, true}, "PredictCursor"},
      {"nothing on", {true}, "none"},
  };
  for (const Case& c : cases) EXPECT_EQ(GraphCursorName(c.S), c.Cursor) << c.Name;
}

TEST(GraphCursor, AfterShift) {
  TGraphCursorState scanning{true, false, true};
  EXPECT_EQ(GraphCursorAfterShift(scanning, true), "KestoZoomCursor");  // a tap now zooms
  EXPECT_EQ(GraphCursorAfterShift(scanning, false), "ScanCursor");
  TGraphCursorState sketching{true, false, false, false, true};
  EXPECT_EQ(GraphCursorAfterShift(sketching, true), "");
  EXPECT_EQ(GraphCursorAfterShift(sketching, false), "PredictCursor");
  TGraphCursorState armed{true, false, true, true};
  EXPECT_EQ(GraphCursorAfterShift(armed, false), "KestoZoomCursor");
  EXPECT_EQ(GraphCursorAfterShift(TGraphCursorState{true}, false), "KestoZoomCursor");
}

}  // namespace
