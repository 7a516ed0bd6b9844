#include "data/tables/FormulaColumns.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <numeric>
#include <vector>

#include "data/tables/ColumnCollection.h"
#include "data/tables/DerivedColumns.h"
#include "data/formula/FormulaEvaluator.h"
#include "data/formula/FormulaSyntax.h"
#include "data/measurement/MeasureColl.h"
#include "foundation/services/ScopedValue.h"
#include "platform/rtl/StringList.h"
#include "data/tables/TableIdentifiers.h"
#include "data/measurement/TimeUnits.h"
#include "foundation/conversion/NumberText.h"

namespace {

uint64_t gComputedCells = 0;

// The cell being computed.
struct TRowContext {
  int32_t Row = 0;
  TColumnCollection* Columns = nullptr;
  tMeasureColl* Measurement = nullptr;
  int32_t Run = -1;
};

// The formula being drawn.
struct TCurveContext {
  double X = 0.0;
  TColumnCollection* Columns = nullptr;
  int32_t Position = 0;
  const double* Xs = nullptr;  // the points evaluated side by side
};

TRowContext gRow;
TCurveContext gCurve;

// Truncated toward zero into 32 bits; not a number counts as 0.
int32_t TruncToInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// A formula reading its own rows (the cell function, or a circular formula from a file).
bool ReadsOwnRows(const TColumnType& c, int32_t position) {
  return c.UsesCellFunction || InColumnSet(c.ReadColumns(), position - 1);
}

// The sum of the valid cells of column C in rows 1..R. For the current run the prefix sums of
// the column are kept until its values change, so that a column of running sums costs one pass.
double RunningSum(TColumnCollection& columns, int32_t c, int32_t r, const TRowContext& context, uint8_t& status) {
  auto cell = [&](int32_t row, double& sum) {
    uint8_t s = 0;
    const double v = columns.Value(c, row, s, context.Measurement, context.Run, CurrentTimeBase);
    if (s == ValueStatus::Valid) sum += v;
  };
  // No table has rows beyond the row limit: a cell far beyond it (the cell function reads any
  // row) must neither loop over nor keep a sum for every row on the way.
  r = std::min(r, MaxValuesPerColumn);
  TColumnType* column = c >= 1 && c <= columns.Count ? columns.Column(c - 1) : nullptr;
  const bool kept = column && context.Run == -1 && context.Measurement == CurrentMeasurement() && !column->Computing;
  status = ValueStatus::Valid;
  if (!kept) {
    double sum = 0.0;
    for (int32_t row = 1; row <= r; ++row) cell(row, sum);
    return sum;
  }
  std::vector<double>& sums = column->RunningSums;
  if (static_cast<size_t>(r) > sums.size()) {
    sums.reserve(static_cast<size_t>(r));
    double sum = sums.empty() ? 0.0 : sums.back();
    for (int32_t row = static_cast<int32_t>(sums.size()) + 1; row <= r; ++row) {
      cell(row, sum);
      sums.push_back(sum);
    }
  }
  return sums[static_cast<size_t>(r) - 1];
}

}  // namespace

uint64_t FormulaCellsComputed() { return gComputedCells; }

// ---- computing a cell ----------------------------------------------------------------------

double TColumnCollection::ComputeFormulaCell(TColumnType& C, int32_t Position, int32_t Row, uint8_t& Status,
                                             tMeasureColl* Measurement, int32_t Run) {
  // Read again while its column is being computed: computing it would recurse without end.
  if (C.Computing) {
    Status = CellStatus::Failed;
    return 0.0;
  }
  const bool ownRows = ReadsOwnRows(C, Position);
  if (ownRows) {
    // Earlier rows first, in ascending order, so that a row reading the rows before it finds
    // them computed. Only rows that can keep their value: a row far beyond them (the cell
    // function reads any row) must not cost an evaluation for every row on the way.
    const int32_t last = std::min(Row, MaxValuesPerColumn + 1);
    for (int32_t r = std::min(C.FilledRows, C.Values->Count) + 1; r < last; ++r) {
      uint8_t status = 0;
      double value = 0.0;
      C.Values->GetValue(r, status, value);
      if (status == ValueStatus::NoValue) EvaluateFormulaCell(C, Position, r, status, Measurement, Run);
      C.FilledRows = r;
    }
  }
  const double value = EvaluateFormulaCell(C, Position, Row, Status, Measurement, Run);
  if (ownRows && C.FilledRows >= Row - 1) C.FilledRows = std::max(C.FilledRows, Row);
  return value;
}

double TColumnCollection::EvaluateFormulaCell(TColumnType& C, int32_t Position, int32_t Row, uint8_t& Status,
                                              tMeasureColl* Measurement, int32_t Run) {
  ++gComputedCells;
  double result = 0.0;
  uint8_t status = 0;
  {
    TScopedValue<TRowContext> context(gRow, TRowContext{Row, this, Measurement, Run});
    TScopedValue<bool> computing(C.Computing, true);
    status = EvaluateFormula(C.FormulaCode, Position, &FormulaRowCallback, result);
  }
  if (status != fsOk) result = 0.0;
  // "Not computed" is no answer of a computation.
  if (status == ValueStatus::NoValue) status = ValueStatus::Invalid;
  C.Values->SetValue(Row, status, result);
  Status = status;
  return result;
}

// ---- the row callback ----------------------------------------------------------------------

namespace {

// The cells one operation of the row callback reads, each leaving its status in Status.
struct TRowCells {
  const TRowContext& Context;
  uint8_t& Status;

  TColumnCollection& Columns() const { return *Context.Columns; }
  double operator()(int32_t position, int32_t row) const {
    return Context.Columns->Value(position, row, Status, Context.Measurement, Context.Run, CurrentTimeBase);
  }
  bool Ok() const { return Status == ValueStatus::Valid; }
};

double SequenceAt(const TRowCells& cells, TRealStack& stack) {
  const double q = stack.Pop(), p = stack.Pop();
  const int32_t rows = cells.Columns().RowCount();
  const int32_t r = cells.Context.Row;
  cells.Status = ValueStatus::Valid;
  return rows < 2 ? p : p + (q - p) / static_cast<double>(rows - 1) * static_cast<double>(r - 1);
}

double CellAt(const TRowCells& cells, TRealStack& stack) {
  const int32_t row = TruncToInt(stack.Pop());
  const int32_t position = TruncToInt(stack.Pop());
  return cells(position, row);
}

// The count of given arguments on top; the direction below it unless only the column was given.
double DifferenceAt(const TRowCells& cells, TRealStack& stack, int32_t c, int32_t r) {
  double result = 0.0;
  try {
    const int32_t given = TruncToInt(stack.Pop());
    int32_t direction = 0;
    if (given != 1) direction = TruncToInt(stack.Pop());
    if (direction == 0) {
      const double a = cells(c, r);
      if (!cells.Ok()) return result;
      const double b = cells(c, r - 1);
      if (cells.Ok()) result = a - b;
    } else if (direction == 1) {
      const double a = cells(c, r + 1);
      if (!cells.Ok()) return result;
      const double b = cells(c, r);
      if (cells.Ok()) result = a - b;
    } else {
      cells.Status = CellStatus::Failed;
    }
  } catch (const std::exception&) {
    cells.Status = CellStatus::Failed;
  }
  return result;
}

double SmoothedDifferenceAt(const TRowCells& cells, int32_t c, int32_t r) {
  try {
    const double a = cells(c, r - 2);
    if (!cells.Ok()) return 0.0;
    const double b = cells(c, r - 1);
    if (!cells.Ok()) return 0.0;
    const double d1 = cells(c, r + 1);
    if (!cells.Ok()) return 0.0;
    const double d2 = cells(c, r + 2);
    if (cells.Ok()) return (d1 - b) * 0.1 + (d2 - a) * 0.2;
  } catch (const std::exception&) {
    cells.Status = CellStatus::Failed;
  }
  return 0.0;
}

double BezierAt(const TRowCells& cells, int32_t c, int32_t r) {
  TColumnCollection& columns = cells.Columns();
  if (!columns.HasXColumn) {
    cells.Status = ValueStatus::Invalid;
    return 0.0;
  }
  const double x = cells(columns.XIndex + 1, r);
  if (!cells.Ok()) return 0.0;
  return BezierValueAtX(columns, c, x, cells.Status, cells.Context.Measurement, cells.Context.Run);
}

double SplineAt(const TRowCells& cells, TRealStack& stack, uint8_t kind, int32_t c, int32_t r) {
  TColumnCollection& columns = cells.Columns();
  if (!columns.HasXColumn) {
    cells.Status = ValueStatus::Invalid;
    return 0.0;
  }
  const double factor = stack.Pop();
  tMeasureColl* run = cells.Context.Measurement;
  const int32_t index = cells.Context.Run;
  if (kind == TableCode::Spline) return SplineValueAtRow(columns, c, r, factor, cells.Status, run, index);
  if (kind == TableCode::SplineDerivative)
    return Spline1stDerivValueAtRow(columns, c, r, factor, cells.Status, run, index);
  return Spline2ndDerivValueAtRow(columns, c, r, factor, cells.Status, run, index);
}

double DerivativeAt(const TRowCells& cells, uint8_t kind, int32_t c, int32_t r) {
  TColumnCollection& columns = cells.Columns();
  if (!columns.HasXColumn) {
    cells.Status = ValueStatus::Invalid;
    return 0.0;
  }
  if (kind == TableCode::Derivative)
    return DerivativeValueAtRow(columns, c, r, cells.Status, cells.Context.Measurement, cells.Context.Run);
  return SecondDerivativeValueAtRow(columns, c, r, cells.Status, cells.Context.Measurement, cells.Context.Run);
}

double IntegralAt(const TRowCells& cells, TRealStack& stack, int32_t c, int32_t r) {
  const double start = stack.Pop();
  return IntegralValueAtRow(cells.Columns(), c, r, start, cells.Status, cells.Context.Measurement, cells.Context.Run);
}

// The width as the evaluator limits it: 1 below 1, never beyond half the rows.
double FilterAt(const TRowCells& cells, TRealStack& stack, int32_t c, int32_t r) {
  const double w = stack.Pop();
  if (std::isnan(w)) {
    cells.Status = CellStatus::Failed;
    return 0.0;
  }
  TColumnCollection& columns = cells.Columns();
  const int32_t half = (columns.RowCount() - 1) / 2;
  const int32_t width = w < 1 ? 1 : (w > half ? half : TruncToInt(w));
  return FilterValueAtRow(columns, c, r, width, cells.Status, cells.Context.Measurement, cells.Context.Run);
}

double HistogramAt(const TRowCells& cells, TRealStack& stack, int32_t c, int32_t r) {
  const double n = RoundHalfEven(stack.Pop());
  const double hi = stack.Pop(), lo = stack.Pop();
  // Bins beyond a column's rows could never be read; a count that is no number names no bins.
  if (!std::isfinite(n) || n < 1 || n > MaxValuesPerColumn) {
    cells.Status = CellStatus::Failed;
    return 0.0;
  }
  return HistogramValueAtRow(cells.Columns(), c, r, lo, hi, static_cast<int32_t>(n), cells.Status,
                             cells.Context.Measurement, cells.Context.Run);
}

// An operation on column C (1-based position) of the table at the context's row.
double ColumnOperationAt(const TRowCells& cells, TRealStack& stack, uint8_t operation, int32_t c) {
  const int32_t r = cells.Context.Row;
  switch (operation) {
    case TableCode::ColumnValue:
      return cells(c, r);
    case TableCode::Difference:
      return DifferenceAt(cells, stack, c, r);
    case TableCode::SmoothedDifference:
      return SmoothedDifferenceAt(cells, c, r);
    case TableCode::RunningSum:
      return RunningSum(cells.Columns(), c, r, cells.Context, cells.Status);
    case TableCode::Bezier:
      return BezierAt(cells, c, r);
    case TableCode::Spline:
    case TableCode::SplineDerivative:
    case TableCode::SplineSecondDerivative:
      return SplineAt(cells, stack, operation, c, r);
    case TableCode::Derivative:
    case TableCode::SecondDerivative:
      return DerivativeAt(cells, operation, c, r);
    case TableCode::Integral:
      return IntegralAt(cells, stack, c, r);
    case TableCode::Filter:
      return FilterAt(cells, stack, c, r);
    case TableCode::Histogram:
      return HistogramAt(cells, stack, c, r);
  }
  cells.Status = ValueStatus::Invalid;
  return 0.0;
}

// Only a valid cell carries a value; a formula that meets an empty cell gives an invalid one.
double Answered(double result, uint8_t& status) {
  if (status != ValueStatus::Valid) result = 0.0;
  if (status == ValueStatus::EmptyRow) status = ValueStatus::Invalid;
  return result;
}

}  // namespace

double FormulaRowCallback(uint8_t Code, intptr_t, TRealStack& Stack, uint8_t& Status) {
  const TRowContext context = gRow;
  if (!context.Columns) {
    Status = ValueStatus::Invalid;
    return 0.0;
  }
  const TRowCells cells{context, Status};
  double result = 0.0;
  if (Code == TableCode::Sequence) {
    result = SequenceAt(cells, Stack);
  } else if (Code == TableCode::Cell) {
    result = CellAt(cells, Stack);
  } else if (Code == TableCode::RowNumber) {
    result = context.Row;
    Status = ValueStatus::Valid;
  } else if ((Code & 0xF8) == 0xC0) {
    Status = ValueStatus::Invalid;
  } else {
    result = ColumnOperationAt(cells, Stack, Code & 0xF8, (Code & 7) + 1);
  }
  return Answered(result, Status);
}

// ---- curves --------------------------------------------------------------------------------

double FormulaCurveCallback(uint8_t Code, intptr_t, TRealStack& Stack, uint8_t& Status) {
  const TCurveContext context = gCurve;
  if (!context.Columns) {
    Status = ValueStatus::Invalid;
    return 0.0;
  }
  TColumnCollection& columns = *context.Columns;
  const int32_t C = (Code & 7) + 1;
  auto notCurve = [&](int popped) {
    for (int i = 0; i < popped; ++i) Stack.Pop();
    if (context.Position >= 1 && context.Position <= columns.Count) columns.Column(context.Position - 1)->NoCurve = true;
    Status = ValueStatus::Invalid;
    return 0.0;
  };
  double result = 0.0;
  if (Code == TableCode::Sequence || Code == TableCode::Cell) {
    result = notCurve(2);
  } else if ((Code & 0xF8) == 0xC0) {
    result = notCurve(0);
  } else {
    switch (Code & 0xF8) {
      case TableCode::ColumnValue:
        result = columns.ValueAtX(C, context.X, Status);
        if (C <= columns.Count && columns.Column(C - 1)->NoCurve) result = notCurve(0);
        break;
      case TableCode::Bezier:
        result = BezierValueAtX(columns, C, context.X, Status, CurrentMeasurement(), -1);
        break;
      case TableCode::Spline:
      case TableCode::SplineDerivative:
      case TableCode::SplineSecondDerivative: {
        if (columns.RowCount() > MaxCurveRows) {
          result = notCurve(0);
          break;
        }
        const double factor = Stack.Pop();
        const uint8_t kind = Code & 0xF8;
        if (kind == TableCode::Spline)
          result = SplineValueAtX(columns, C, context.X, factor, Status, CurrentMeasurement(), -1);
        else if (kind == TableCode::SplineDerivative)
          result = Spline1stDerivValueAtX(columns, C, context.X, factor, Status, CurrentMeasurement(), -1);
        else
          result = Spline2ndDerivValueAtX(columns, C, context.X, factor, Status, CurrentMeasurement(), -1);
        break;
      }
      case TableCode::Filter:
      case TableCode::Integral:
        result = notCurve(1);
        break;
      case TableCode::Histogram:
        result = notCurve(3);
        break;
      default:
        result = notCurve(0);
        break;
    }
  }
  return Answered(result, Status);
}

namespace {

// The curve's point whose index is Context, of those evaluated side by side.
double FormulaCurvePointCallback(uint8_t Code, intptr_t Context, TRealStack& Stack, uint8_t& Status) {
  gCurve.X = gCurve.Xs[Context];
  return FormulaCurveCallback(Code, Context, Stack, Status);
}

}  // namespace

double TColumnCollection::ValueAtX(int32_t Position, double X, uint8_t& Status) {
  if (Position < 1 || Position > Count) {
    Status = ValueStatus::EmptyRow;
    return 0.0;
  }
  TColumnType& c = *Column(Position - 1);
  if (c.AxisRole == AxisX) {
    Status = ValueStatus::Valid;
    return X;
  }
  if (c.Kind() == ChanKind::Formula) {
    // A formula that reads itself as a curve would recurse without end.
    if (c.CurveComputing) {
      Status = CellStatus::Failed;
      return 0.0;
    }
    double result = 0.0;
    uint8_t status = 0;
    {
      TScopedValue<TCurveContext> context(gCurve, TCurveContext{X, this, Position});
      TScopedValue<bool> computing(c.CurveComputing, true);
      status = EvaluateFormula(c.FormulaCode, Position, &FormulaCurveCallback, result);
    }
    Status = status;
    return status == fsOk ? result : 0.0;
  }
  c.NoCurve = true;
  Status = ValueStatus::Invalid;
  return 0.0;
}

void TColumnCollection::ValuesAtX(int32_t Position, const double* X, size_t Points, double* Values,
                                  uint8_t* Statuses) {
  TColumnType* c = Position >= 1 && Position <= Count ? Column(Position - 1) : nullptr;
  if (!c || c->AxisRole == AxisX || c->Kind() != ChanKind::Formula || c->CurveComputing) {
    for (size_t i = 0; i < Points; ++i) Values[i] = ValueAtX(Position, X[i], Statuses[i]);
    return;
  }
  std::vector<intptr_t> points(Points);
  std::iota(points.begin(), points.end(), intptr_t{0});
  {
    TScopedValue<TCurveContext> context(gCurve, TCurveContext{0.0, this, Position, X});
    TScopedValue<bool> computing(c->CurveComputing, true);
    EvaluateFormulaRows(c->FormulaCode, points.data(), Points, &FormulaCurvePointCallback, Values, Statuses);
  }
  for (size_t i = 0; i < Points; ++i)
    if (Statuses[i] != fsOk) Values[i] = 0.0;
}

// ---- checking and translating --------------------------------------------------------------

namespace {

void SetContextOf(TColumnCollection& columns, bool windowFunctionsAllowed) {
  TTableIdentifierContext& context = IdentifierContext();
  TColumnType* x = columns.XColumn();
  context.ContextXIndex = x ? columns.IndexOfPointer(static_cast<TObject*>(x)) : -1;
  context.ContextColumns = &columns;
  context.WindowFunctionsAllowed = windowFunctionsAllowed;
}

}  // namespace

bool CheckColumnFormula(TColumnCollection& Columns, int32_t Index, const std::string& Text,
                        bool WindowFunctionsAllowed) {
  TTableIdentifierContext& context = IdentifierContext();
  context.ClearCollected();
  context.AlternativeNames = nullptr;
  SetContextOf(Columns, WindowFunctionsAllowed);
  context.ContextColumnNumber = Index + 1;
  std::string code;
  if (!CheckFormula(Text, code, &ColumnIdentifierCode, &ColumnTokenCode, nullptr)) return false;

  TColumnType& c = *Columns.Column(Index);
  if (!c.Source) c.Source = std::make_unique<TChanDescription>(ChanKind::Formula, 0, "", nullptr);
  c.Source->Kind = ChanKind::Formula;
  c.Source->Name = Text;
  const bool newCode = c.FormulaCode != code;
  c.FormulaCode = code;
  c.DirectDependencies = context.CollectedDirect;
  c.PreviousRowDependencies = context.CollectedPreviousRow;
  c.WindowDependencies = context.CollectedWindow;
  c.WholeColumnDependencies = context.CollectedWholeColumn;
  c.OwnRowDependencies = context.CollectedOwnRow();
  c.DependsOnRowCount = context.CollectedRowCount;
  c.UsesRowNumber = context.CollectedRowNumber;
  c.UsesCellFunction = context.CollectedCell;
  c.WholeColumnFunctions = context.CollectedWholeFunctions;
  if (newCode) {
    // The column's cells go, and with them those of every column that reads it, directly or
    // through others, here and in linked tables.
    Columns.InvalidateFormulaColumn(Index + 1);
  } else {
    c.ResetProcesses();
    c.Values->Clear();
    c.ForgetComputedRows();
  }
  // Computed values of a column that was not a formula column before mark nothing unsaved either.
  c.Values->IsFormula = true;
  return true;
}

int32_t TColumnCollection::FindBadFormula(bool WindowFunctionsAllowed) {
  for (int32_t i = 0; i < Count; ++i) {
    TColumnType& c = *Column(i);
    if (c.Kind() != ChanKind::Formula) continue;
    // A copy: the check replaces the text it reads.
    const std::string text = c.Source->Name;
    if (!CheckColumnFormula(*this, i, text, WindowFunctionsAllowed)) return i;
  }
  UpdateRowDependent();
  UpdateFormulaRows();
  return -1;
}

int32_t TColumnCollection::CheckAllFormulas(bool WindowFunctionsAllowed) {
  int32_t failed = 0;
  for (int32_t i = 0; i < Count; ++i) {
    TColumnType& c = *Column(i);
    if (c.Kind() != ChanKind::Formula) continue;
    const std::string text = c.Source->Name;
    if (CheckColumnFormula(*this, i, text, WindowFunctionsAllowed)) continue;
    ++failed;
    // Without code every cell fails; what it read before no longer counts.
    c.FormulaCode.clear();
    c.DirectDependencies.reset();
    c.PreviousRowDependencies.reset();
    c.WholeColumnDependencies.reset();
    c.WindowDependencies.reset();
    c.OwnRowDependencies.reset();
    c.DependsOnRowCount = c.UsesRowNumber = c.UsesCellFunction = false;
    c.WholeColumnFunctions.clear();
    InvalidateFormulaColumn(i + 1);
  }
  UpdateRowDependent();
  UpdateFormulaRows();
  return failed;
}

void TColumnCollection::UpdateRowDependent() {
  RowDependent = false;
  for (int32_t i = 0; i < Count; ++i) {
    const TColumnType& c = *Column(i);
    if (c.Kind() == ChanKind::TimeInterval) RowDependent = true;
    if (c.Kind() == ChanKind::Formula &&
        (c.WholeColumnDependencies.any() || c.PreviousRowDependencies.any() || c.WindowDependencies.any() ||
         (c.DependsOnRowCount && FixedRows == -1)))
      RowDependent = true;
  }
}

void TColumnCollection::UpdateFormulaRows() {
  FormulaRows = 0;
  for (int32_t i = 0; i < Count; ++i) {
    const TColumnType& c = *Column(i);
    if (c.Kind() != ChanKind::Formula) continue;
    // A histogram reference whose bin count is the constant just before it.
    const std::string& code = c.FormulaCode;
    bool afterNumber = false;
    double number = 0.0;
    for (size_t at = 0; at < code.size();) {
      const auto op = static_cast<uint8_t>(code[at]);
      if (op == fopNumber) {
        if (code.size() - at < 9) break;
        number = ReadFormulaNumber(code.data() + at + 1);
        afterNumber = true;
        at += 9;
        continue;
      }
      if ((op & 0xF8) == TableCode::Histogram && afterNumber) {
        const double bins = RoundHalfEven(number);
        if (bins >= 1 && bins <= MaxValuesPerColumn) FormulaRows = std::max(FormulaRows, static_cast<int32_t>(bins));
      }
      afterNumber = false;
      ++at;
    }
  }
}

bool TColumnCollection::TranslateTexts(const lanTXTtype* FromTexts, const lanTXTtype* ToTexts,
                                       bool WindowFunctionsAllowed, const TStringList* AlternativeNames) {
  TTableIdentifierContext& context = IdentifierContext();
  SetContextOf(*this, WindowFunctionsAllowed);
  context.AlternativeNames = AlternativeNames;
  struct TReset {
    TTableIdentifierContext& context;
    ~TReset() { context.AlternativeNames = nullptr; }
  } reset{context};
  TStringList names;
  for (int32_t i = 0; i < Count; ++i) names.Add(Column(i)->Name);
  bool changed = false;
  for (int32_t i = 0; i < Count; ++i) {
    TColumnType& c = *Column(i);
    context.ContextColumnNumber = i + 1;
    if (c.Kind() == ChanKind::Formula) {
      std::string result;
      TranslateFormula(result, c.Source->Name, &ColumnIdentifierCode, FromTexts, ToTexts, &names);
      c.Source->Name = result;
    }
    if (c.TimeUnit != 0) {
      const std::string text = TimeUnitText(c.TimeUnit);
      if (c.UnitText != text) {
        c.UnitText = text;
        changed = true;
      }
    }
  }
  return changed;
}
