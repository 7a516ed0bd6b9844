#include "diagram/scan/model/LiveCross.h"

#include <algorithm>
#include <cmath>

#include "data/measurement/ChanDescription.h"

bool LiveSourceReadable(uint8_t Kind, int32_t Number, const TLiveReadState& S, bool PositionCanStandBy) {
  if (Kind == ChanKind::NamedChannel) return S.RunActive || S.BoxConnected;
  if (Kind == ChanKind::Sensor) return Number == 0 || (S.HasBox && PositionCanStandBy);
  return false;
}

bool LiveCrossAllowed(const TLiveReadState& S) { return !S.HasBox || S.BoxCanStandBy || S.BoxConnected || S.RunActive; }

std::optional<TLiveCrossPlace> LiveCrossPlace(const TViewRanges& View, const TDiagramMapping& Mapping, double X,
                                              double Y, bool OnRight, int32_t ClientWidth, int32_t ClientHeight) {
  if (std::isnan(X) || std::isnan(Y)) return std::nullopt;
  // std::clamp asks for ordered bounds; a view is ordered, a hostile one is put in order here.
  auto clamp = [](double V, double A, double B) { return std::clamp(V, std::min(A, B), std::max(A, B)); };
  const double x = clamp(X, View.XMin, View.XMax);
  const double y = OnRight ? View.Link.FromY2(clamp(Y, View.Y2Min, View.Y2Max)) : clamp(Y, View.YMin, View.YMax);
  return TLiveCrossPlace{Mapping.XToPixel(x), Mapping.YToPixel(y), std::max(ClientWidth, ClientHeight) / 50};
}

TLiveCrossRect LiveCrossRect(const TLiveCrossPlace& P) {
  return {P.X - P.Half, P.Y - P.Half, P.X + P.Half + 2, P.Y + P.Half + 2};
}
