#include "diagram/axes/model/DiagramMapping.h"

#include <algorithm>
#include <cmath>

#include "data/tables/ColumnType.h"
#include "foundation/conversion/NumberText.h"

int32_t SaturatedPixel(double P) {
  if (std::isnan(P)) return 0;
  if (P >= PixelLimit) return PixelLimit;
  if (P <= -PixelLimit) return -PixelLimit;
  // Halves to the even pixel, whatever the rounding mode. Within the limit P + 0.5 and its
  // truncation are exact, and the tie test is rarely taken, so the per-point path stays short.
  const double up = P + 0.5;
  auto pixel = static_cast<int32_t>(up);
  if (up < pixel) --pixel;
  if (up == pixel && (pixel & 1) != 0) --pixel;
  return pixel;
}

TDiagramMapping MappingFor(int32_t Width, int32_t Height, double XMin, double& XMax, double YMin, double YMax,
                           const TKeepRatio& KeepRatio) {
  TDiagramMapping m;
  m.PlotWidth = std::max(1, Width);
  m.PlotHeight = std::max(1, Height);
  if (XMax == XMin) XMax = XMin + 0.1;
  if (YMax == YMin) YMax = YMin + 0.1;
  m.XScale = m.PlotWidth * 0.8 / (XMax - XMin);
  m.YScale = -m.PlotHeight * 0.8 / (YMax - YMin);
  if (KeepRatio.On && KeepRatio.Dpx > 0 && KeepRatio.Dpy > 0) {
    const double sx = std::fabs(m.XScale) / KeepRatio.Dpx;
    const double sy = std::fabs(m.YScale) / KeepRatio.Dpy;
    if (sx > sy)
      m.XScale = std::copysign(std::fabs(m.YScale) * KeepRatio.Dpx / KeepRatio.Dpy, m.XScale);
    else if (sx < sy)
      m.YScale = std::copysign(std::fabs(m.XScale) * KeepRatio.Dpy / KeepRatio.Dpx, m.YScale);
  }
  m.XOffset = m.PlotWidth * 0.1 - XMin * m.XScale;
  m.YOffset = m.PlotHeight * 0.9 - YMin * m.YScale;
  if (KeepRatio.On) {
    m.XOffset += (m.PlotWidth * 0.9 - m.XToPixel(XMax)) / 2;
    m.YOffset -= (m.YToPixel(YMax) - m.PlotHeight * 0.1) / 2;
  }
  return m;
}

TRightAxisLink TRightAxisLink::From(double Y1Min, double Y1Max, double Y2Min, double Y2Max) {
  TRightAxisLink l;
  const double span = Y1Max - Y1Min;
  l.Scale = (Y2Max - Y2Min) / span;
  if (!std::isfinite(l.Scale) || l.Scale == 0) l.Scale = 1;
  l.Offset = Y2Min - Y1Min * l.Scale;
  if (!std::isfinite(l.Offset)) l.Offset = 0;
  return l;
}

double PlotY(const TRightAxisLink& Link, double Value, bool Invalid, uint8_t AxisRole) {
  if (Invalid) return 0;
  return AxisRole == AxisY2 ? Link.FromY2(Value) : Value;
}
