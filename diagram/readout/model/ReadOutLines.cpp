#include "diagram/readout/model/ReadOutLines.h"

#include "foundation/conversion/NumberText.h"

namespace {

constexpr uint8_t RoleY1 = 0;
constexpr uint8_t RoleY2 = 1;
constexpr uint8_t RoleX = 2;
constexpr uint8_t DefaultColour = 10;
constexpr uint8_t EarlierRunColour = 11;

const TReadOutColumn* ColumnOf(const std::vector<TReadOutColumn>& Columns, int32_t Number) {
  for (const TReadOutColumn& c : Columns)
    if (c.Number == Number) return &c;
  return nullptr;
}

const TReadOutColumn* XColumnOf(const std::vector<TReadOutColumn>& Columns) {
  for (const TReadOutColumn& c : Columns)
    if (c.AxisRole == RoleX) return &c;
  return nullptr;
}

TShowRec LineFor(const TReadOutColumn& C, std::string Caption, uint8_t Colour, int32_t Run) {
  TShowRec r;
  r.Shown = !C.Hidden;
  r.Caption = CutCaption(Caption);
  r.Decimals = C.Decimals;
  r.Colour = Colour;
  r.Column = C.Number;
  r.Run = Run;
  return r;
}

}  // namespace

std::string CutCaption(const std::string& Caption) {
  if (Caption.size() <= ReadOutCaptionLimit) return Caption;
  size_t n = ReadOutCaptionLimit;
  // Back to the first byte of the character that the limit cuts.
  while (n > 0 && (static_cast<unsigned char>(Caption[n]) & 0xC0) == 0x80) --n;
  return Caption.substr(0, n);
}

std::vector<TShowRec> MakeReadOutLines(TReadOutSource& Source) {
  std::vector<TShowRec> lines;
  const std::vector<TReadOutColumn> cols = Source.Columns();
  if (const TReadOutColumn* x = XColumnOf(cols)) lines.push_back(LineFor(*x, x->Name, DefaultColour, -1));
  auto colour = [](const TReadOutColumn& c) {
    return c.Colour <= 0 || c.Colour > 11 ? DefaultColour : static_cast<uint8_t>(c.Colour);
  };
  for (uint8_t role : {RoleY1, RoleY2})
    for (const TReadOutColumn& c : cols)
      if (c.AxisRole == role) lines.push_back(LineFor(c, c.Name, colour(c), -1));
  const int32_t runs = Source.EarlierRuns();
  for (int32_t r = 0; r < runs; ++r)
    for (uint8_t role : {RoleY1, RoleY2})
      for (const TReadOutColumn& c : cols)
        if (c.AxisRole == role) lines.push_back(LineFor(c, Source.EarlierRunCaption(r + 1, c.Name), EarlierRunColour, r));
  return lines;
}

void ShowValuesAt(TReadOutSource& Source, std::vector<TShowRec>& Lines, const TReadOutPosition& P) {
  if (Lines.empty()) return;
  const std::vector<TReadOutColumn> cols = Source.Columns();
  if (!P.RowMode) {
    const size_t n = std::min(Lines.size(), cols.size());
    int32_t given = 0;
    for (size_t i = 0; i < n; ++i) {
      TShowRec& l = Lines[i];
      if (!l.Shown) continue;
      if (given < 2) {
        l.Value = given == 0 ? P.X : P.Y;
        l.Status = ReadOutValid;
        ++given;
      } else {
        l.Shown = false;
      }
    }
    return;
  }
  const TReadOutColumn* x = XColumnOf(cols);
  double xNow = 0;
  uint8_t xNowStatus = ReadOutNoValue;
  if (x) xNow = Source.Value(x->Number, P.Row, -1, xNowStatus);
  for (TShowRec& l : Lines) {
    const TReadOutColumn* c = ColumnOf(cols, l.Column);
    l.Shown = c && !c->Hidden;
    if (!l.Shown) continue;
    if (l.Run < 0) {
      l.Value = Source.Value(l.Column, P.Row, -1, l.Status);
      continue;
    }
    // An earlier run's line shows only at the same x as now.
    uint8_t xThenStatus = ReadOutNoValue;
    const double xThen = x ? Source.Value(x->Number, P.Row, l.Run, xThenStatus) : 0;
    if (!x || xNowStatus != ReadOutValid || xThenStatus != ReadOutValid || xNow != xThen) {
      l.Shown = false;
      continue;
    }
    l.Value = Source.Value(l.Column, P.Row, l.Run, l.Status);
    if (l.Status >= 4) l.Shown = false;
  }
}

std::string ReadOutText(const std::vector<TShowRec>& Lines, const std::function<std::string(uint8_t)>& StatusText) {
  std::string text;
  for (const TShowRec& l : Lines) {
    if (!l.Shown) continue;
    if (!text.empty()) text += "\r\n";
    text += '\x01';
    text += static_cast<char>(l.Colour + 1);
    text += l.Caption;
    text += ": ";
    if (l.Status == ReadOutValid)
      text += FormatNumber(l.Value, 0, -l.Decimals);
    else if (l.Status >= 1 && l.Status <= 4 && StatusText)
      text += StatusText(l.Status);
  }
  return text;
}
