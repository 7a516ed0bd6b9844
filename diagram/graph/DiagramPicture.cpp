#include "diagram/graph/DiagramPicture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "data/measurement/MeasureColl.h"
#include "data/tables/ColumnCollection.h"
#include "data/tables/ColumnType.h"
#include "data/tables/Table.h"
#include "diagram/axes/model/AxisTicks.h"
#include "document/activity/Activity.h"
#include "foundation/collections/OWLcollection.h"
#include "foundation/conversion/NumberText.h"
#include "foundation/services/Palette.h"
#include "foundation/text/Fonts.h"
#include "panes/definition/model/StyleCodes.h"

using platform::Canvas;

namespace {

constexpr TColor Black = 0x000000;
constexpr TColor GridColour = 0xE0E0E0;  // RGB 224, 224, 224

int32_t Round(double V) { return SaturatedPixel(V); }

class CanvasMeasurer : public TTextMeasurer {
public:
  explicit CanvasMeasurer(const Canvas& C) : c_(C) {}
  TLabelSize Measure(const std::string& Text) const override {
    const QSize s = c_.TextExtent(Text);
    return {s.width(), s.height()};
  }

private:
  const Canvas& c_;
};

enum THAlign { AlignLeft, AlignRight, AlignCentre };
enum TVAlign { AlignTop, AlignBottom };

void Text(Canvas& C, int32_t X, int32_t Y, const std::string& S, THAlign H, TVAlign V) {
  const QSize size = C.TextExtent(S);
  if (H == AlignRight) X -= size.width();
  if (H == AlignCentre) X -= size.width() / 2;
  if (V == AlignBottom) Y -= size.height();
  C.TextOut(X, Y, S);
}

void Line(Canvas& C, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
  C.MoveTo(X1, Y1);
  C.LineTo(X2, Y2);
}

void Triangle(Canvas& C, TPixelPoint A, TPixelPoint B, TPixelPoint D) {
  const QPoint p[3] = {{A.X, A.Y}, {B.X, B.Y}, {D.X, D.Y}};
  C.Polygon(p, 3);
}

// Draws the planned primitives.
class CanvasSink : public TPrimitiveSink {
public:
  explicit CanvasSink(Canvas& C) : c_(C) {}
  void Draw(const TPrimitive& P) override {
    if (P.Kind == TPrimitiveKind::Pixel) {
      c_.SetPixel(P.Points[0].X, P.Points[0].Y, P.Colour);
      return;
    }
    if (P.Colour != pen_.color || P.Width != pen_.width) {
      pen_.color = P.Colour;
      pen_.width = P.Width;
      c_.SetPen(pen_);
    }
    switch (P.Kind) {
      case TPrimitiveKind::Line:
        Line(c_, P.Points[0].X, P.Points[0].Y, P.Points[1].X, P.Points[1].Y);
        break;
      case TPrimitiveKind::Rect:
      case TPrimitiveKind::Ellipse:
        c_.SetBrush(P.Filled ? platform::LogBrush{platform::BS_SOLID, P.Colour}
                             : platform::LogBrush{platform::BS_NULL, 0});
        if (P.Kind == TPrimitiveKind::Rect)
          c_.Rectangle(P.Points[0].X, P.Points[0].Y, P.Points[1].X, P.Points[1].Y);
        else
          c_.Ellipse(P.Points[0].X, P.Points[0].Y, P.Points[1].X, P.Points[1].Y);
        break;
      case TPrimitiveKind::Polygon: {
        QPoint q[8];
        for (int i = 0; i < P.Count; ++i) q[i] = {P.Points[i].X, P.Points[i].Y};
        c_.SetBrush({platform::BS_SOLID, P.Colour});
        c_.Polygon(q, P.Count);
        break;
      }
      default:
        break;
    }
  }

private:
  Canvas& c_;
  platform::LogPen pen_{platform::PS_SOLID, -1, 0xFFFFFFFF};
};

// A column's rows as points, read fresh from the table.
class ColumnRows : public TCurveRows {
public:
  ColumnRows(TColumnCollection& Cols, int32_t XPos, int32_t YPos, uint8_t Role, const TRightAxisLink& Link,
             tMeasureColl* M, int32_t Run)
      : cols_(Cols), x_(XPos), y_(YPos), role_(Role), link_(Link), m_(M), run_(Run) {}
  TCurvePoint Point(int32_t Row) override {
    TCurvePoint p;
    uint8_t status = 0;
    p.X = cols_.Value(x_, Row, status, m_, run_, CurrentTimeBase);
    p.XValid = status == ValueStatus::Valid && std::isfinite(p.X);
    const double y = cols_.Value(y_, Row, status, m_, run_, CurrentTimeBase);
    p.YValid = status == ValueStatus::Valid && std::isfinite(y);
    p.Y = PlotY(link_, y, !p.YValid, role_);
    return p;
  }

private:
  TColumnCollection& cols_;
  int32_t x_, y_;
  uint8_t role_;
  TRightAxisLink link_;
  tMeasureColl* m_;
  int32_t run_;
};

int32_t XPosition(TColumnCollection& Cols) {
  TColumnType* x = Cols.XColumn();
  return x ? Cols.IndexOfPointer(static_cast<TObject*>(x)) + 1 : 0;
}

const toptionsrec* Options() {
  const TActivity* a = TActivity::Current();
  return a ? &a->Options : nullptr;
}

std::string ExponentSuffix(int32_t E) { return E == 0 ? std::string() : " [\xC3\x97" "1E" + IntToText(E) + "]"; }

}  // namespace

struct TDiagramPicture::TAxisState {
  double AxisY = 0;         // where the x axis stands, on the scale of the last y axis drawn
  double OnePixelY = 0;     // of the last y axis drawn
  double OnePixelX = 0;
  double AxisX = 0;
  bool YAxisDrawn = false;
  int32_t YTick = 0;        // the y axes' tick length
  int32_t XTick = 0;
};

TDiagramPicture::TDiagramPicture(TTable* ATable) : Table(ATable) {
  SensorsMissing = !Table || !Table->SensorsAvailable(MissingSensorsText);
  if (Table) {
    SyncLineDescs();
    ShowGrid = Table->Grid;
  }
  ResetView();
}

TDiagramPicture::~TDiagramPicture() = default;

void TDiagramPicture::SyncLineDescs() {
  if (Table) UpdateLineDescs(*Table->Columns, lineDescs_);
}

tlinedesc* TDiagramPicture::LineDescOf(int32_t Number) const {
  if (!lineDescs_) return nullptr;
  for (int32_t i = 0; i < lineDescs_->Count; ++i) {
    auto* d = lineDescs_->AtAs<tlinedesc>(i);
    if (d->Number == Number) return d;
  }
  return nullptr;
}

void TDiagramPicture::ForgetTable() {
  Table = nullptr;
  lineDescs_.reset();
  SensorsMissing = true;
  MissingSensorsText.clear();
  PointsDrawn = 0;
  HistogramEdges.clear();
  DataRanges = {};
  View.ZoomStack.Clear();
  ResetView();
}

void TDiagramPicture::ResetView() { View.ResetFromStored(TStoredRanges::Of(Table ? Table->Columns.get() : nullptr)); }

void TDiagramPicture::RecomputeDataRanges() {
  DataRanges = {};
  if (Table) DataRanges = ComputeDataRanges(*Table->Columns, CurrentMeasurement());
}

namespace {
// The background's x values in the table's time unit.
double BackgroundXFactor(const TColumnCollection& C) { return C.Oldkoefx > 0 ? 1.0 : 1.0; }
}  // namespace

TDataRanges TDiagramPicture::DataExtent() const {
  if (!Table) return DataRanges;
  return ::DataExtent(DataRanges, *Table->Columns, BackgroundXFactor(*Table->Columns));
}

TDataRanges TDiagramPicture::FullExtent() const {
  if (!Table) return DataRanges;
  return ::FullExtent(DataRanges, *Table->Columns, BackgroundXFactor(*Table->Columns));
}

bool TDiagramPicture::HasValidData() const { return DataRanges[AxisX].Valid && (DataRanges[AxisY1].Valid || DataRanges[AxisY2].Valid); }

TPanArrows TDiagramPicture::Arrows() const {
  if (!Table || SensorsMissing) return {};
  const TColumnCollection& c = *Table->Columns;
  return View.Arrows(FullExtent(), HasValidData(), PointsDrawn > 0, c.HasXColumn, c.HasY1Column || c.HasY2Column);
}

bool TDiagramPicture::HasHistogramColumn() {
  if (!Table) return false;
  SyncLineDescs();
  TColumnCollection& cols = *Table->Columns;
  for (int32_t i = 0; i < cols.Count; ++i) {
    const TColumnType* c = cols.Column(i);
    const tlinedesc* d = LineDescOf(c->Number);
    if (d && !c->Hidden && c->AxisRole != AxisX && d->LineKind == 4 && d->Colour != 0) return true;
  }
  return false;
}

std::vector<THistogramExtent> TDiagramPicture::HistogramExtents() const {
  std::vector<THistogramExtent> out;
  if (!Table) return out;
  TColumnCollection& cols = *Table->Columns;
  for (int32_t i = 0; i < cols.Count; ++i) {
    const TColumnType* c = cols.Column(i);
    const tlinedesc* d = LineDescOf(c->Number);
    if (!d || c->Hidden || d->Colour == 0 || c->AxisRole > AxisY2 || d->LineKind != 4) continue;
    THistogramExtent h;
    h.AxisRole = c->AxisRole;
    h.Left = i < static_cast<int32_t>(HistogramEdges.size()) ? HistogramEdges[i].Left : std::nan("");
    h.Right = i < static_cast<int32_t>(HistogramEdges.size()) ? HistogramEdges[i].Right : std::nan("");
    out.push_back(h);
  }
  return out;
}

void TDiagramPicture::SetMapping(int32_t Width, int32_t Height) {
  TKeepRatio ratio;
  ratio.On = Table && Table->KeepRatio;
  ratio.Dpx = ratio.Dpy = ScreenPixelsPerInch;
  Mapping = MappingFor(Width, Height, View.XMin, View.XMax, View.YMin, View.YMax, ratio);
}

int32_t TDiagramPicture::CatchUpRows() {
  if (!Table) return 0;
  if (!SensorsMissing && CurrentMeasurement()) Table->Columns->UpdateRowCount(CurrentMeasurement()->RowCount());
  return Table->Columns->RowCount();
}

TCurveFrame TDiagramPicture::Frame(uint8_t AxisRole) const {
  TCurveFrame f;
  f.Mapping = &Mapping;
  f.View = {View.XMin, View.XMax, View.YMin, View.YMax};
  f.HistogramZero = PlotY(View.Link, 0, false, AxisRole);
  return f;
}

void TDiagramPicture::DrawMessage(Canvas& C, const std::string& S) {
  const int32_t w = C.Width(), h = C.Height();
  const QRect r(w / 10, h / 10, w - 2 * (w / 10), h - 2 * (h / 10));
  const unsigned format = platform::DT_CENTER | platform::DT_WORDBREAK | platform::DT_NOPREFIX;
  QRect measured = r;
  C.DrawText(measured, S, format | platform::DT_CALCRECT);
  QRect at = r;
  at.setTop(r.top() + std::max(0, (r.height() - measured.height()) / 2));
  C.SetTextColor(PaletteColor(1));
  C.SetBkMode(platform::TRANSPARENT);
  C.DrawText(at, S, format);
}

void TDiagramPicture::DrawDiagram(Canvas& C) {
  ++Drawings;
  SetMapping(C.Width(), C.Height());
  C.FillRect(QRect(0, 0, C.Width(), C.Height()), DiagramBackground);
  if (SensorsMissing || !Table) {
    DrawMessage(C, MissingSensorsMessage);
    return;
  }
  TColumnCollection& cols = *Table->Columns;
  if (!cols.HasXColumn && !cols.HasY1Column && !cols.HasY2Column) {
    DrawMessage(C, NoAxesMessage);
    return;
  }
  SyncLineDescs();
  DrawAxes(C);
  SetMapping(C.Width(), C.Height());
  if (TOldMeasurements* old = PreviousMeasurements()) {
    for (int32_t i = 0; i < old->Count; ++i) {
      tMeasureColl* run = old->Measurement(i);
      int32_t drawn = 0;
      std::vector<THistogramEdges> edges;
      DrawCurves(C, run ? run->RowCount() : 0, drawn, edges, run, i, true);
    }
  }
  DrawFormulaCurves(C);
  PointsDrawn = 0;
  HistogramEdges.clear();
  const int32_t rows = cols.RowCount();
  if (rows > 0) DrawCurves(C, rows, PointsDrawn, HistogramEdges, CurrentMeasurement(), -1, false);
}

void TDiagramPicture::DrawNewRows(Canvas& C) {
  if (SensorsMissing || !Table) return;
  const int32_t rows = Table->Columns->RowCount();
  const int32_t start = PointsDrawn;
  if (rows <= start) {
    PointsDrawn = std::min(PointsDrawn, rows);
    return;
  }
  SyncLineDescs();
  SetMapping(C.Width(), C.Height());
  DrawCurves(C, rows, PointsDrawn, HistogramEdges, CurrentMeasurement(), -1, false);
  ExtendDataRanges(DataRanges, *Table->Columns, CurrentMeasurement(), start + 1, rows);
}

void TDiagramPicture::DrawCurves(Canvas& C, int32_t Rows, int32_t& Drawn, std::vector<THistogramEdges>& Edges,
                                 tMeasureColl* Measurement, int32_t Run, bool EarlierRun) {
  if (!Table || Rows < 1) return;
  TColumnCollection& cols = *Table->Columns;
  if (!cols.HasXColumn || (!cols.HasY1Column && !cols.HasY2Column)) return;
  const int32_t xpos = XPosition(cols);
  if (xpos == 0) return;
  CanvasSink sink(C);
  const bool named = !EarlierRun && Measurement && !Measurement->Name.empty();
  const bool greys = ShowsFadingGreys();
  if (static_cast<int32_t>(Edges.size()) < cols.Count) Edges.resize(cols.Count);
  for (int32_t i = cols.Count - 1; i >= 0; --i) {
    TColumnType* c = cols.Column(i);
    const tlinedesc* d = LineDescOf(c->Number);
    if (!d || c->Hidden || c->AxisRole == AxisX || c->AxisRole > AxisY2 || d->Colour == 0) continue;
    TCurveStyle style;
    style.LineType = d->LineKind;
    style.Marker = d->MarkerKind;
    style.WidthCode = d->Width;
    if (EarlierRun) {
      const int32_t entries = c->RunMarks.Count;
      const int32_t code = Run < entries ? c->RunMarks.Value(Run) : 11;
      style.Colour = EarlierRunColour(code, entries - Run, greys);
      // Continuous formulas of earlier runs are drawn by rows.
      if (c->Kind() == ChanKind::Formula) style.LineType = 1;
    } else {
      style.Colour = ColourOfCode(named ? c->Colour : d->Colour);
      style.Lines = !(c->IsContinuousFormula() && d->LineKind == 1);
    }
    ColumnRows rows(cols, xpos, i + 1, c->AxisRole, View.Link, Measurement, Run);
    PlanCurve(style, rows, Drawn, Rows, Frame(c->AxisRole), Edges[i], sink);
  }
  Drawn = Rows;
}

void TDiagramPicture::DrawFormulaCurves(Canvas& C) {
  if (!Table) return;
  TColumnCollection& cols = *Table->Columns;
  if (!cols.HasXColumn) return;
  CanvasSink sink(C);
  const int32_t n = FormulaSampleCount(Mapping, View.XMin, View.XMax);
  const double dx = (View.XMax - View.XMin) / (n - 1);
  for (int32_t i = cols.Count - 1; i >= 0; --i) {
    TColumnType* c = cols.Column(i);
    c->NoCurve = false;
    const tlinedesc* d = LineDescOf(c->Number);
    if (!d || !c->IsContinuousFormula() || c->Hidden || c->AxisRole == AxisX || c->AxisRole > AxisY2 ||
        d->LineKind != 1 || d->Colour == 0)
      continue;
    const TCurveFrame frame = Frame(c->AxisRole);
    const TColor colour = ColourOfCode(d->Colour);
    const int32_t width = CurvePenWidth(d->Width, Mapping.LineScale);
    std::vector<double> xs(static_cast<size_t>(n)), values(xs.size());
    std::vector<uint8_t> statuses(xs.size());
    for (int32_t k = 0; k < n; ++k) xs[static_cast<size_t>(k)] = View.XMin + k * dx;
    values[0] = cols.ValueAtX(i + 1, xs[0], statuses[0]);
    if (c->NoCurve) continue;  // depends on rows: drawn by rows instead
    cols.ValuesAtX(i + 1, xs.data() + 1, xs.size() - 1, values.data() + 1, statuses.data() + 1);
    bool havePrev = false;
    double px = 0, py = 0;
    for (int32_t k = 0; k < n; ++k) {
      const double x = xs[static_cast<size_t>(k)], v = values[static_cast<size_t>(k)];
      const uint8_t status = statuses[static_cast<size_t>(k)];
      const bool valid = status == ValueStatus::Valid && std::isfinite(v);
      const double y = PlotY(View.Link, v, !valid, c->AxisRole);
      if (valid && havePrev) PlanSegment(px, py, x, y, frame, colour, width, sink);
      havePrev = valid;
      px = x;
      py = y;
    }
  }
}

void TDiagramPicture::DrawAxes(Canvas& C) {
  TColumnCollection& cols = *Table->Columns;
  SetMapping(C.Width(), C.Height());
  TAxisState s;
  s.AxisY = View.YMin;
  s.OnePixelX = (View.XMax - View.XMin) / Mapping.PlotWidth;
  s.OnePixelY = (View.YMax - View.YMin) / Mapping.PlotHeight;
  const platform::HFONT font = CreatePointSizeFont(C.Handle(), Round(8 * Mapping.FontScale));
  const platform::HFONT oldFont = C.SelectFont(font);
  C.SetTextColor(Black);
  C.SetBkMode(platform::TRANSPARENT);
  C.SetPen({platform::PS_SOLID, 1, Black});
  s.YTick = (2 * C.TextExtent("+").width()) / 3;
  s.XTick = C.TextExtent("+").height() / 3;
  const int32_t w = C.Width(), h = C.Height();

  auto rightAxis = [&](bool Grid) {
    Mapping = MappingFor(w, h, View.XMin, View.XMax, View.Y2Min, View.Y2Max, {});
    DrawYAxis(C, s, true, View.Y2Min, View.Y2Max, View.XMax, Grid);
    const double y2 = s.AxisY;
    Line(C, Mapping.XToPixel(View.XMin), Mapping.YToPixel(y2), Mapping.XToPixel(View.XMax), Mapping.YToPixel(y2));
    SetMapping(w, h);
    // On the left scale, where the x axis meets the right axis.
    s.AxisY = View.Link.FromY2(y2);
    s.OnePixelY = (View.YMax - View.YMin) / Mapping.PlotHeight;
  };
  if (cols.HasY2Column) rightAxis(false);
  s.AxisX = AxisCrossing(View.XMin, View.XMax);
  if (cols.HasY1Column) DrawYAxis(C, s, false, View.YMin, View.YMax, s.AxisX, ShowGrid);
  if (cols.HasXColumn) DrawXAxis(C, s);
  if (ShowGrid) {
    const TAxisState keep = s;
    if (cols.HasY2Column) rightAxis(false);
    if (cols.HasY1Column) DrawYAxis(C, s, false, View.YMin, View.YMax, s.AxisX, false);
    s = keep;
  }
  SetMapping(w, h);
  C.SelectFont(oldFont);
  platform::DeleteObject(font);
}

void TDiagramPicture::DrawYAxis(Canvas& C, TAxisState& S, bool Right, double Lo, double Hi, double Ax, bool Grid) {
  TColumnCollection& cols = *Table->Columns;
  const CanvasMeasurer measurer(C);
  const double onePixelY = (Hi - Lo) / Mapping.PlotHeight;
  const double axisY = AxisCrossing(Lo, Hi);
  S.AxisY = axisY;
  S.OnePixelY = onePixelY;
  S.YAxisDrawn = true;
  const bool bottomX = std::fabs(axisY - Lo) < onePixelY;
  const bool everyLabel = std::fabs(Ax - View.XMin) < S.OnePixelX ||
                          (std::fabs(Ax - View.XMax) < S.OnePixelX && !bottomX);
  const int32_t yt = S.YTick;
  const TAxisStep step =
      ChooseAxisStep(Lo, Hi, std::fabs(Mapping.YToPixel(Hi) - Mapping.YToPixel(Lo)), 20, true, measurer);
  const double first = FirstTick(Lo, step.Step, onePixelY);
  const std::vector<double> ticks = TickPositions(first, step.Step, Hi, onePixelY);
  const bool labelsLeft = std::fabs(Ax - View.XMax) > S.OnePixelX;
  const int32_t dir = labelsLeft ? 1 : -1;
  const int32_t ax = Mapping.XToPixel(Ax);
  if (Grid) {
    const int32_t x1 = Mapping.XToPixel(View.XMin), x2 = Mapping.XToPixel(View.XMax);
    for (double y : ticks) C.FillRect(QRect(x1, Mapping.YToPixel(y), x2 - x1, 1), GridColour);
  }
  Line(C, ax, Mapping.YToPixel(Lo), ax, Mapping.YToPixel(Hi));
  // The trigger mark.
  if (const toptionsrec* o = Options(); o && o->TriggerUpDown != 0 && o->Kind == 1) {
    std::vector<TTriggerColumn> tc;
    for (int32_t i = 0; i < cols.Count; ++i) {
      const TColumnType* c = cols.Column(i);
      tc.push_back({c->AxisRole, c->Kind(), c->Source ? static_cast<int32_t>(c->Source->Number) : 0});
    }
    if (AxisTriggerLevelShown(tc, Right ? AxisY2 : AxisY1, o->TriggerPosition, o->TriggerVolt, Lo, Hi)) {
      const int32_t w = Round(Mapping.PlotWidth * 5.0 / std::max(1, C.Width()));
      const int32_t h = Round(Mapping.PlotHeight * 10.0 / std::max(1, C.Height()));
      const int32_t y = Mapping.YToPixel(o->TriggerVolt);
      C.SetBrush({platform::BS_SOLID, Black});
      if (o->TriggerUpDown < 0 || o->TriggerUpDown == 2) Triangle(C, {ax - w, y - h}, {ax, y}, {ax + w, y - h});
      if (o->TriggerUpDown > 0) Triangle(C, {ax - w, y + h}, {ax, y}, {ax + w, y + h});
    }
  }
  const TLabelSize labelSize = AxisLabelSize(Lo, Hi, step.Decimals, step.Exponent, measurer);
  for (double y : ticks) {
    const int32_t py = Mapping.YToPixel(y);
    Line(C, ax, py, ax + dir * Round(1.5 * yt), py);
    if (everyLabel || std::fabs(y - axisY) > onePixelY) {
      const double v = std::fabs(y) < onePixelY ? std::fabs(y) : y;
      Text(C, ax - dir * 0, py + labelSize.Height / 2, TickLabel(v, step.Decimals, step.Exponent) + " ",
           labelsLeft ? AlignRight : AlignLeft, AlignBottom);
    }
  }
  // Titles, one under the other from the top.
  std::vector<std::pair<std::string, TColor>> titles;
  const tMeasureColl* m = CurrentMeasurement();
  const bool named = m && !m->Name.empty();
  for (int32_t i = 0; i < cols.Count; ++i) {
    const TColumnType* c = cols.Column(i);
    const tlinedesc* d = LineDescOf(c->Number);
    if (!d || c->Hidden || d->Colour == 0 || c->AxisRole != (Right ? AxisY2 : AxisY1)) continue;
    std::string t = c->Name;
    if (named)
      t += " (" + m->Name + ")";
    else if (!c->UnitText.empty())
      t += " (" + c->UnitText + ")";
    titles.emplace_back(t + ExponentSuffix(step.Exponent), ColourOfCode(named ? c->Colour : d->Colour));
  }
  if (cols.HasOld && cols.Oldaxis == (Right ? AxisY2 : AxisY1) && !cols.OldYLabel.empty())
    titles.emplace_back(cols.OldYLabel + ExponentSuffix(step.Exponent), ColourOfCode(cols.OldColor));
  int32_t tx = ax - ((3 * yt) / 2 + 5) - (labelsLeft ? labelSize.Width : 0);
  THAlign align = AlignRight;
  for (const auto& t : titles)
    if (tx - C.TextExtent(t.first).width() < Mapping.PlotWidth / 10) {
      align = AlignLeft;
      tx = ax + (3 * yt) / 2 + 5;
      break;
    }
  int32_t ty = Mapping.YToPixel(Hi);
  for (const auto& t : titles) {
    C.SetTextColor(t.second);
    Text(C, tx, ty, t.first, align, AlignTop);
    ty += C.TextExtent(t.first).height();
  }
  C.SetTextColor(Black);
  const double firstMinor = FirstTick(Lo, step.Minor, onePixelY);
  for (double y : TickPositions(firstMinor, step.Minor, Hi, onePixelY)) {
    const int32_t py = Mapping.YToPixel(y);
    Line(C, ax, py, ax + dir * yt, py);
  }
}

void TDiagramPicture::DrawXAxis(Canvas& C, TAxisState& S) {
  TColumnCollection& cols = *Table->Columns;
  const CanvasMeasurer measurer(C);
  const bool everyLabel = !S.YAxisDrawn || std::fabs(S.AxisY - View.YMin) < S.OnePixelY;
  const double onePixelX = S.OnePixelX;
  const TAxisStep step = ChooseAxisStep(View.XMin, View.XMax,
                                        std::fabs(Mapping.XToPixel(View.XMax) - Mapping.XToPixel(View.XMin)), 10,
                                        false, measurer);
  const int32_t t = S.XTick;
  const int32_t py = Mapping.YToPixel(S.AxisY);
  Line(C, Mapping.XToPixel(View.XMin), py, Mapping.XToPixel(View.XMax), py);
  TColumnType* xc = cols.XColumn();
  if (const toptionsrec* o = Options(); o && o->TriggerUpDown != 0 && xc && xc->Kind() == ChanKind::Sensor &&
                                        xc->Source && xc->Source->Number == o->TriggerPosition &&
                                        View.XMin <= o->TriggerVolt && o->TriggerVolt <= View.XMax) {
    const int32_t w = Round(Mapping.PlotWidth * 10.0 / std::max(1, C.Width()));
    const int32_t h = Round(Mapping.PlotHeight * 5.0 / std::max(1, C.Height()));
    const int32_t x = Mapping.XToPixel(o->TriggerVolt);
    C.SetBrush({platform::BS_SOLID, Black});
    if (o->TriggerUpDown < 0)
      Triangle(C, {x + w, py - h}, {x, py}, {x + w, py + h});
    else
      Triangle(C, {x - w, py - h}, {x, py}, {x - w, py + h});
  }
  const double first = FirstTick(View.XMin, step.Step, onePixelX);
  const std::vector<double> ticks = TickPositions(first, step.Step, View.XMax, onePixelX);
  if (ShowGrid) {
    const int32_t top = Mapping.YToPixel(View.YMax), bottom = Mapping.YToPixel(View.YMin);
    for (double x : ticks) {
      if ((cols.HasY1Column && std::fabs(x - S.AxisX) <= onePixelX) ||
          (cols.HasY2Column && std::fabs(x - View.XMax) <= onePixelX))
        continue;
      C.FillRect(QRect(Mapping.XToPixel(x), top, 1, bottom - top), GridColour);
    }
  }
  for (double x : ticks) {
    const int32_t px = Mapping.XToPixel(x);
    Line(C, px, py, px, py - Round(1.5 * t));
    if (everyLabel || (std::fabs(x - S.AxisX) > onePixelX && (!cols.HasY2Column || std::fabs(x - View.XMax) > onePixelX))) {
      const double v = std::fabs(x) < onePixelX ? std::fabs(x) : x;
      Text(C, px, py, TickLabel(v, step.Decimals, step.Exponent), AlignCentre, AlignTop);
    }
  }
  if (xc) {
    const int32_t ty = py - ((3 * t) / 2 + C.TextExtent("T").height() + 1);
    std::string title = xc->Name;
    if (!xc->UnitText.empty()) title += " (" + xc->UnitText + ")";
    title += ExponentSuffix(step.Exponent);
    const int32_t width = C.TextExtent(title).width();
    int32_t tx = Mapping.XToPixel(View.XMin);
    THAlign align = AlignLeft;
    if (width < std::abs(Mapping.XToPixel(View.XMax) - Mapping.XToPixel(S.AxisX))) {
      align = AlignRight;
      tx = Mapping.XToPixel(View.XMax) - (cols.HasY2Column ? (3 * S.YTick) / 2 + 5 : 0);
    }
    Text(C, tx, ty, title, align, AlignTop);
    if (cols.HasOld && !cols.OldXLabel.empty()) {
      C.SetTextColor(ColourOfCode(cols.OldColor));
      Text(C, tx, ty - C.TextExtent("T").height(), cols.OldXLabel + ExponentSuffix(step.Exponent), align, AlignTop);
      C.SetTextColor(Black);
    }
  }
  const double firstMinor = FirstTick(View.XMin, step.Minor, onePixelX);
  for (double x : TickPositions(firstMinor, step.Minor, View.XMax, onePixelX)) {
    const int32_t px = Mapping.XToPixel(x);
    Line(C, px, py, px, py - t);
  }
}
