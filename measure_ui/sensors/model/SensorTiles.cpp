#include "measure_ui/sensors/model/SensorTiles.h"

#include <algorithm>
#include <cmath>

#include "foundation/conversion/NumberText.h"
#include "foundation/text/LanguageFile.h"

namespace {

constexpr TColor Rgb(uint32_t R, uint32_t G, uint32_t B) { return R | (G << 8) | (B << 16); }

constexpr std::array<TColor, MaxTiles> kTileColors = {Rgb(0, 149, 255), Rgb(231, 65, 150), Rgb(236, 180, 67),
                                                      Rgb(152, 203, 107)};

int32_t IntegerDigits(double X) {
  if (!std::isfinite(X)) return 2;
  const double a = std::fabs(X);
  if (a < 10.0) return 1;
  const double l = std::log10(a);
  return std::isfinite(l) ? static_cast<int32_t>(std::trunc(l)) + 1 : 1;
}

}  // namespace

TColor TileColor(int32_t Index) { return kTileColors[static_cast<size_t>(std::clamp(Index, 1, MaxTiles) - 1)]; }

TColor TileBackground(TTileState State) {
  switch (State) {
    case TTileState::InOrder:
      return Rgb(255, 255, 255);
    case TTileState::NothingDefined:
      return Rgb(232, 232, 232);
    case TTileState::ConnectOrClean:
      return Rgb(255, 251, 240);
    case TTileState::Exchange:
      return Rgb(166, 202, 240);
  }
  return Rgb(255, 255, 255);
}

std::string ValueWidthTemplate(double Minimum, double Maximum, int32_t Decimals) {
  const int32_t total = std::max(IntegerDigits(Minimum), IntegerDigits(Maximum)) + (Decimals < 0 ? 2 : Decimals);
  std::string out = Minimum < 0 ? "-" : "";
  const size_t zeros = static_cast<size_t>(std::max(1, total - Decimals));
  out.append(std::min(zeros, MaxTemplateLength - out.size()), '0');
  if (Decimals > 0 && out.size() + 1 < MaxTemplateLength) {
    out += RuntimeDecimalSeparator();
    out.append(std::min(static_cast<size_t>(Decimals), MaxTemplateLength - out.size()), '0');
  }
  return out;
}

std::vector<TTileRect> LayoutTiles(int32_t Count, int32_t Selected, int32_t ClientWidth, int32_t ClientHeight) {
  std::vector<TTileRect> tiles(static_cast<size_t>(std::max(0, Count)));
  const int32_t n = Selected == 0 ? Count : 1;
  const int32_t rows = std::max(1, (n + 1) / 2);
  const int32_t columns = n == 1 ? 1 : 2;
  const int32_t height = std::max(1, ClientHeight / rows - 4);
  const int32_t width = std::max(1, ClientWidth / columns - 4);
  int32_t x = 2;
  int32_t y = 2;
  for (int32_t k = 1; k <= Count; ++k) {
    if (Selected != 0 && Selected != k) continue;
    tiles[static_cast<size_t>(k - 1)] = {x, y, width, height, true};
    if (k % 2 == 0) {
      y += height + 4;
      x = 2;
    } else {
      x += width + 4;
    }
  }
  return tiles;
}

int32_t SelectedTileOf(int32_t Index, int32_t Count) { return Index < 0 || Index > Count ? 0 : Index; }

TTileCheck CheckTile(const std::vector<TPositionFacts>& Group, const TGroupTexts& Texts) {
  TTileCheck c;
  const std::string crlf = "\r\n";
  for (size_t i = 0; i < Group.size(); ++i) {
    const TPositionFacts& p = Group[i];
    if (i == 0) {
      if (!p.SensorDefined) {
        c.State = TTileState::NothingDefined;
        c.MessageShown = true;
        c.MessageBelowTitle = true;
        c.Titled = true;
        if (p.EmptyCable) {
          c.Message = LstrByName("EmptyCableMsg");
          c.InOrder = false;
        } else if (p.HasDetectedId) {
          c.Message = LstrByName("UnknownSensorMsg") + crlf + p.DetectedId;
          c.InOrder = false;
        }
        return c;
      }
      if (p.NothingDetected || !p.DetectedMatches) {
        const bool clean = p.NothingDetected;
        c.State = clean ? TTileState::ConnectOrClean : TTileState::Exchange;
        c.MessageShown = true;
        c.Message = LstrByNameFmt("DefinedPhrase", Texts.ShortName) + crlf +
                    LstrByNameFmt("DetectedPhrase", Texts.DetectedText) + crlf +
                    LstrByName(clean ? "ConnectDefinedCleanMsg" : "ConnectDefinedExchangeMsg");
        c.ButtonKey = clean ? "CleanSensorBtn" : "ExchangeSensorBtn";
        c.InOrder = false;
        return c;
      }
      c.Titled = true;
    }
    if (p.NothingDetected || !p.Shown || static_cast<int32_t>(c.LinePositions.size()) >= MaxValueLines) continue;
    c.LinePositions.push_back(p.Position);
    std::string t;
    if (p.HasSensorWindow) {
      t = ValueWidthTemplate(p.Minimum, p.Maximum, p.Decimals);
      if (!p.Unit.empty()) t += " " + p.Unit;
    }
    c.LineTemplates.push_back(t);
  }
  return c;
}

int32_t PositionAt(const TDrawnLines& Lines, int32_t Y) {
  const int32_t count = std::min(Lines.Count, MaxValueLines);
  if (!Lines.Drawn || count <= 0) return 0;
  for (int32_t k = 1; k < count; ++k)
    if (Y < Lines.Tops[static_cast<size_t>(k)]) return Lines.Positions[static_cast<size_t>(k - 1)];
  return Lines.Positions[static_cast<size_t>(count - 1)];
}

int32_t FitValueFontHeight(int32_t ClientWidth, int32_t ClientHeight, int32_t TitleHeight, int32_t LineCount,
                           const std::function<int32_t(int32_t Height)>& Widest) {
  int32_t height = std::max(1, (ClientHeight - 8 - TitleHeight) / std::max(1, LineCount));
  const int32_t room = ClientWidth - 8;
  if (Widest(height) <= room) return height;
  int32_t lo = 1;
  int32_t hi = height;
  do {
    height = (lo + hi) / 2;
    if (Widest(height) > room)
      hi = height;
    else
      lo = height;
  } while (std::abs(lo - hi) > 1);
  return height;
}

int32_t FirstLineTop(int32_t ClientHeight, int32_t TitleHeight, int32_t LineCount, int32_t FontHeight) {
  return ((ClientHeight - 8 - TitleHeight) - LineCount * FontHeight) / 2 + TitleHeight + 4;
}

int32_t NotAvailableFontHeight(int32_t ScreenHeight, int32_t ClientHeight, int32_t TitleHeight) {
  const int32_t fit = std::max(3, static_cast<int32_t>(std::trunc((ClientHeight - 8 - TitleHeight) / 5.3)));
  return std::min(ScreenHeight / 14, fit);
}

bool CanHidePosition(int32_t P, const std::vector<TPositionFacts>& Group, bool HasBoxWindow) {
  const auto self = std::find_if(Group.begin(), Group.end(), [&](const TPositionFacts& f) { return f.Position == P; });
  if (P < 1 || P > MaxTilePositions || (self != Group.end() && !self->Shown)) return true;
  if (!HasBoxWindow) return false;
  const auto live = std::count_if(Group.begin(), Group.end(),
                                  [](const TPositionFacts& f) { return f.Shown && !f.NothingDetected; });
  return live > 1;
}

bool PopupSuppressed(uint32_t Now, uint32_t LastContextMenuTick) { return Now - LastContextMenuTick < 50u; }
