#include "analysis/window/model/ColumnView.h"

#include <algorithm>

#include "analysis/graphs/model/Scales.h"
#include "data/formula/FormulaSyntax.h"
#include "data/measurement/ChanDescription.h"

#include "data/measurement/MeasureColl.h"
#include "data/processes/Process.h"
#include "data/tables/ColumnCollection.h"
#include "data/tables/ColumnType.h"
#include "data/tables/DerivedColumns.h"
#include "data/tables/Table.h"
#include "interface/boxwindow/Detection.h"

namespace {

bool displaySorted = true;
int32_t openWindows = 0;

}  // namespace

TColumnView::TColumnView(TTable& ATable, int32_t ADataColumn, TViewWindow AX, TViewWindow AY, TViewWindow AY2)
    : Table(ATable), DataColumn(ADataColumn), XColumnNo(0), X(AX), Y(AY), Y2(AY2) {
  TColumnCollection& columns = *Table.Columns;
  const TColumnType* x = columns.XColumn();
  for (int32_t i = 0; x && i < columns.Count; ++i)
    if (columns.Column(i) == x) XColumnNo = i + 1;
}

int32_t TColumnView::RowCount() const { return Table.Columns->RowCount(); }

int32_t TColumnView::DataRow(int32_t Position) const {
  if (!Sorted || !Order || Order->size() <= 1) return Position;
  return MapDataRow(Position, true, *Order);
}

bool TColumnView::Cell(int32_t Column, int32_t Row, const TViewWindow& Window, double& Value) const {
  Value = 0;
  if (Row < 1 || Column < 1 || Column > Table.Columns->Count) return false;
  uint8_t status = 0;
  Value = Table.Columns->Value(Column, Row, status, CurrentMeasurement(), -1, CurrentTimeBase);
  return CellPasses(status, Value, Window);
}

const TViewWindow& TColumnView::YWindow(int32_t Column) const {
  return Table.Column(Column - 1)->AxisRole == AxisY1 ? Y : Y2;
}

bool TColumnView::RowX(int32_t Position, double& Value) const {
  return Cell(XColumnNo, DataRow(Position), X, Value);
}

bool TColumnView::RowY(int32_t Position, double& Value, int32_t Column) const {
  const int32_t c = Column < 0 ? DataColumn : Column;
  if (c < 1 || c > Table.Columns->Count) return false;
  return Cell(c, DataRow(Position), YWindow(c), Value);
}

bool TColumnView::RowXY(int32_t Position, double& XValue, double& YValue, int32_t Column) const {
  YValue = 0;
  return RowX(Position, XValue) && RowY(Position, YValue, Column);
}

std::vector<TRowPoint> TColumnView::Points(int32_t Column) const {
  const int32_t n = RowCount();
  std::vector<TRowPoint> points(static_cast<size_t>(n > 0 ? n : 0));
  // RowX and RowY for every position, with what they look up once.
  TColumnCollection& columns = *Table.Columns;
  if (XColumnNo < 1 || XColumnNo > columns.Count) return points;
  const int32_t c = Column < 0 ? DataColumn : Column;
  const bool hasY = c >= 1 && c <= columns.Count;
  const TViewWindow& yWindow = hasY ? YWindow(c) : Y;
  tMeasureColl* const run = CurrentMeasurement();
  for (int32_t p = 1; p <= n; ++p) {
    TRowPoint& point = points[static_cast<size_t>(p) - 1];
    const int32_t row = DataRow(p);
    if (row < 1) continue;
    uint8_t status = 0;
    point.X = columns.Value(XColumnNo, row, status, run, -1, CurrentTimeBase);
    point.XOk = CellPasses(status, point.X, X);
    if (!point.XOk || !hasY) continue;
    point.Y = columns.Value(c, row, status, run, -1, CurrentTimeBase);
    point.YOk = CellPasses(status, point.Y, yWindow);
  }
  return points;
}

TDataRange TColumnView::ComputeDataRange() const {
  const TColumnType* c = DataColumn >= 1 && DataColumn <= Table.Columns->Count ? Table.Column(DataColumn - 1) : nullptr;
  const bool bars = c && c->AxisRole < AxisX && c->LineKind == 4;
  return ::ComputeDataRange(Points(), bars);
}

bool TColumnView::LoadProcess(TProcess& Process, double Factor, double RangeStart, double RangeEnd) const {
  const TViewWindow& y = YWindow(DataColumn);
  LoadProcessInput(*Table.Columns, Process, DataColumn, Factor, CurrentMeasurement(), -1, RangeStart, RangeEnd, y.Min,
                   y.Max);
  const bool rising = Process.IsXMonotonic() && Process.Rising;
  Process.SortInputByX();
  return rising;
}

TAnalysisWindowFlag::TAnalysisWindowFlag() {
  ++openWindows;
  SetAnalysisWindowOpen(true);
}

TAnalysisWindowFlag::~TAnalysisWindowFlag() {
  if (--openWindows <= 0) {
    openWindows = 0;
    SetAnalysisWindowOpen(false);
  }
}

bool DisplaySortedDefault() { return displaySorted; }
void SetDisplaySortedDefault(bool Sorted) { displaySorted = Sorted; }

void ResetWindowModelState() {
  displaySorted = true;
  openWindows = 0;
}

std::unique_ptr<TColumnType> ProcessResultColumn(const TColumnView& View, TProcess& Process, const std::string& Name,
                                                 const std::string& Unit, uint8_t AxisRole) {
  TColumnType& source = *View.Table.Column(View.DataColumn - 1);
  std::string formula;
  Process.MakeFormula(formula, QuoteColumnName(source.Name), 1.0, 1.0);
  double xmin = 0, xmax = 1, ymin = 0, ymax = 1;
  PointsMinMax(Process, xmin, xmax, ymin, ymax);
  WidenRange(xmin, xmax);
  WidenRange(ymin, ymax);
  int32_t decimals = source.Decimals;
  if (View.XColumnNo > 0) decimals = std::max<int32_t>(decimals, View.Table.Column(View.XColumnNo - 1)->Decimals);
  const uint8_t colour = static_cast<uint8_t>(source.Colour);
  return std::make_unique<TColumnType>(Name, Unit, std::make_unique<TChanDescription>(ChanKind::Formula, 0, formula, nullptr),
                                       decimals, ymin, ymax, colour, 1, 1, 0, 1, 0, false, false, false, AxisRole,
                                       colour, 0);
}
