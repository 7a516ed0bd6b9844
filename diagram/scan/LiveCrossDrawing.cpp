#include "diagram/scan/LiveCrossDrawing.h"

void DrawLiveCrossAt(platform::Canvas& Canvas, const TLiveCrossPlace& P) {
  Canvas.SetPen(platform::LogPen{platform::PS_SOLID, 1, platform::RGB(255, 0, 0)});
  Canvas.MoveTo(P.X - P.Half, P.Y);
  Canvas.LineTo(P.X + P.Half + 1, P.Y);
  Canvas.MoveTo(P.X, P.Y - P.Half);
  Canvas.LineTo(P.X, P.Y + P.Half + 1);
}
