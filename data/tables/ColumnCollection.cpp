#include "data/tables/ColumnCollection.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <limits>

#include "data/activity/ActivityServices.h"
#include "data/formula/FormulaSyntax.h"
#include "foundation/text/LanTXTtype.h"
#include "foundation/services/MainWindowServices.h"
#include "data/measurement/MeasureColl.h"
#include "platform/win/Messages.h"
#include "foundation/conversion/NumberText.h"
#include "foundation/services/ScopeExit.h"
#include "foundation/services/ScopedValue.h"
#include "platform/rtl/StringList.h"
#include "data/tables/TableIdentifiers.h"
#include "data/tables/TableNotices.h"
#include "data/measurement/TimeUnits.h"
#include "data/tables/TableRuns.h"

namespace {

constexpr int32_t MaxColumns = 8;

bool IsMeasuredKind(uint8_t kind) {
  return kind == ChanKind::Sensor || kind == ChanKind::NamedChannel || kind == ChanKind::TimeInterval;
}

bool ShownAndNotManual(const TColumnType& c) { return !c.Hidden && c.Kind() != ChanKind::Manual; }

}  // namespace

bool IsEventBasedActivity() {
  const TActivityServices* activity = CurrentActivity();
  return activity && activity->MeasurementOptions().Method == 3;
}

bool IsManualActivity() {
  const TActivityServices* activity = CurrentActivity();
  if (!activity) return false;
  const TMeasurementOptions options = activity->MeasurementOptions();
  return options.Method == 1 && (options.FrequencyUnit == 3 || options.FrequencyUnit == 4);
}

// ---- the collection ------------------------------------------------------------------------

TColumnCollection::TColumnCollection(int32_t ALimit, int32_t ADelta, int32_t AFixedRows)
    : tOWLsortedCollection(ALimit, ADelta),
      FixedRows(AFixedRows),
      OldXValues(std::make_unique<TValueColl>()),
      OldYValues(std::make_unique<TValueColl>()) {
  Duplicates = false;
}

TColumnCollection::~TColumnCollection() {
  OldXValues.reset();
  OldYValues.reset();
  UndoRows.clear();
  FreeAll();
  ForgetTableColumns(this);
}

int TColumnCollection::Compare(void* Key1, void* Key2) {
  const int32_t a = *static_cast<const int32_t*>(Key1), b = *static_cast<const int32_t*>(Key2);
  return a == b ? 0 : (a < b ? -1 : 1);
}

void* TColumnCollection::KeyOf(void* Item) {
  return &static_cast<TColumnType*>(static_cast<TObject*>(Item))->Number;
}

bool TColumnCollection::Insert(void* Item) {
  TColumnType& c = *static_cast<TColumnType*>(static_cast<TObject*>(Item));
  int32_t index = 0;
  // Numbers are 1..8: a number from a file beyond them is given a free one like a clash.
  if (c.Number < 1 || c.Number > MaxColumns || Search(&c.Number, index)) c.Number = FreeColumnNumber();
  if (c.Number <= 0) return false;
  const bool taken = tOWLsortedCollection::Insert(Item);
  UpdateScales();
  return taken;
}

std::unique_ptr<TColumnType> TColumnCollection::InsertColumn(std::unique_ptr<TColumnType> AColumn) {
  if (AColumn && Insert(static_cast<TObject*>(AColumn.get()))) AColumn.release();
  return AColumn;
}

int32_t TColumnCollection::FreeColumnNumber() {
  if (Count == 0) return 1;
  if (Count >= MaxColumns) return 0;
  const int32_t last = Column(Count - 1)->Number;
  if (last < MaxColumns) return last + 1;
  for (int32_t n = MaxColumns; n >= 1; --n) {
    int32_t index = 0;
    if (!Search(&n, index)) return n;
  }
  return 0;
}

void TColumnCollection::InsertColumnAt(int32_t AIndex, std::unique_ptr<TColumnType> AColumn) {
  if (!AColumn) return;
  AtInsert(AIndex, static_cast<TObject*>(AColumn.get()));
  AColumn.release();
  UpdateScales();
}

std::unique_ptr<TColumnType> TColumnCollection::RemoveColumn(int32_t AIndex) {
  std::unique_ptr<TColumnType> column(Column(AIndex));
  AtDelete(AIndex);
  UpdateScales();
  return column;
}

void TColumnCollection::DeleteColumn(int32_t AIndex) {
  AtFree(AIndex);
  UpdateScales();
}

void TColumnCollection::DeleteManualColumns() {
  for (int32_t i = Count - 1; i >= 0; --i)
    if (Column(i)->Kind() == ChanKind::Manual) DeleteColumn(i);
}

TColumnCollection* ColumnsOfRecord(const tColumnRec& Rec) {
  return TableIdentity(Rec.Table) == Rec.TableId ? ColumnsOfTable(Rec.Table) : nullptr;
}

uint8_t DefaultColumnColour(int32_t Number) {
  static constexpr uint8_t DefaultColours[MaxColumns] = {8, 1, 2, 3, 4, 5, 6, 7};
  return Number >= 1 && Number <= MaxColumns ? DefaultColours[Number - 1] : DefaultColours[0];
}

void TColumnCollection::AddDefaultManualColumns() {
  uint8_t lineKind = 1, marker = 3;
  if (IsEventBasedActivity()) {
    lineKind = 0;
  } else if (IsManualActivity()) {
    lineKind = 0;
    marker = 17;
  }
  const bool hadX = XColumn() != nullptr;
  for (int32_t n = 1; n <= MaxColumns; ++n) {
    if (Count >= n && Column(n - 1)->Number == n) continue;
    const uint8_t colour = DefaultColumnColour(n);
    InsertColumnAt(n - 1, std::make_unique<TColumnType>(
                              "", "", std::make_unique<TChanDescription>(ChanKind::Manual, 0, "", nullptr), 1, 0.0,
                              10.0, colour, lineKind, 1, marker, 1, n, false, false, false,
                              n == 1 && !hadX ? AxisX : AxisY1, colour, 0));
  }
}

bool TColumnCollection::HasSeveralYColumns() {
  int32_t n = 0;
  for (int32_t i = 0; i < Count; ++i) {
    const TColumnType& c = *Column(i);
    if (!c.Hidden && (c.AxisRole == AxisY1 || c.AxisRole == AxisY2)) ++n;
  }
  return n > 1;
}

void TColumnCollection::UpdateScales() {
  Y1Min = Y1Max = Y2Min = Y2Max = XMin = XMax = 0.0;
  HasY1Column = HasY2Column = HasXColumn = false;
  bool firstY1 = true, firstY2 = true, firstX = true;
  TColumnType* lastY1 = nullptr;
  TColumnType* lastY2 = nullptr;
  auto widen = [](bool& first, double& lo, double& hi, double a, double b) {
    if (first || a < lo) lo = a;
    if (first || b > hi) hi = b;
    first = false;
  };
  for (int32_t i = 0; i < Count; ++i) {
    TColumnType& c = *Column(i);
    if (c.Kind() == ChanKind::Manual || c.Hidden) continue;
    switch (c.AxisRole) {
      case AxisY1:
        HasY1Column = true;
        lastY1 = &c;
        widen(firstY1, Y1Min, Y1Max, c.Minimum, c.Maximum);
        break;
      case AxisY2:
        HasY2Column = true;
        lastY2 = &c;
        widen(firstY2, Y2Min, Y2Max, c.Minimum, c.Maximum);
        break;
      case AxisX:
        HasXColumn = true;
        widen(firstX, XMin, XMax, c.Minimum, c.Maximum);
        XIndex = i;
        break;
    }
  }
  if (HasOld) {
    OldXScale = TimeScale(XColumn(), Oldkoefx);
    OldYScale = TimeScale(Oldaxis == 0 ? lastY1 : lastY2, Oldkoefy);
    HasXColumn = true;
    widen(firstX, XMin, XMax, (oldXmin + OldShift) * OldXScale, (OldXmax + OldShift) * OldXScale);
    if (Oldaxis != 0) {
      HasY2Column = true;
      widen(firstY2, Y2Min, Y2Max, oldYmin * OldYScale, OldYmax * OldYScale);
    } else {
      HasY1Column = true;
      widen(firstY1, Y1Min, Y1Max, oldYmin * OldYScale, OldYmax * OldYScale);
    }
  }
  for (auto [lo, hi] : {std::pair{&Y1Min, &Y1Max}, std::pair{&Y2Min, &Y2Max}, std::pair{&XMin, &XMax}}) {
    if (!(*lo < *hi)) {
      *lo = 0.0;
      *hi = 10.0;
    }
  }
}

// ---- cells ---------------------------------------------------------------------------------

double TColumnCollection::SourceValue(TColumnType& C, int32_t Row, uint8_t& Status, tMeasureColl* Measurement,
                                      int32_t Run, uint8_t TimeBase) {
  switch (C.Kind()) {
    case ChanKind::Sensor:
    case ChanKind::NamedChannel:
    case ChanKind::TimeInterval: {
      const int32_t channel =
          Run == -1 ? C.ChannelIndex : (Run >= 0 && Run < C.RunChannels.Count ? C.RunChannels.Value(Run) : -1);
      double value = 0.0;
      if (Measurement) {
        value = Measurement->GetValue(channel, Row, Status);
      } else {
        Status = ValueStatus::Invalid;
      }
      if (Status == ValueStatus::Valid && C.TimeUnit != 0)
        value *= TimeBase == CurrentTimeBase ? TimeUnitToColumnCoef(C.TimeUnit) : TimeUnitCoef(C.TimeUnit, TimeBase);
      if (Status == ValueStatus::NoValue) Status = ValueStatus::EmptyRow;
      return value;
    }
    case ChanKind::Formula: {
      // An earlier run: as stored, never computed.
      double value = 0.0;
      Status = ValueStatus::NoValue;
      if (Run >= 0 && Run < C.RunValues.Count) C.RunValuesAt(Run)->GetValue(Row, Status, value);
      return value;
    }
    case ChanKind::ValueList: {
      double value = 0.0;
      Status = ValueStatus::NoValue;
      if (Run == -1)
        C.Values->GetValue(Row, Status, value);
      else if (Run >= 0 && Run < C.RunValues.Count)
        C.RunValuesAt(Run)->GetValue(Row, Status, value);
      if (Status == ValueStatus::NoValue) Status = ValueStatus::EmptyRow;
      return value;
    }
    case ChanKind::TableFormula:
    case ChanKind::TableValues: {
      TColumnCollection* linked = C.Source->SourceObject ? ColumnsOfTable(C.Source->SourceObject) : nullptr;
      const int32_t position = C.Source->Number;
      // A link leads to a formula or value-list column: a link to a link would be a broken one,
      // which could lead round in a circle.
      const bool toLink = linked && position >= 1 && position <= linked->Count &&
                          (linked->At0(position - 1)->Kind() == ChanKind::TableFormula ||
                           linked->At0(position - 1)->Kind() == ChanKind::TableValues);
      if (!linked || toLink) {
        Status = ValueStatus::Invalid;
        return 0.0;
      }
      return linked->Value(position, Row, Status, Measurement, Run, CurrentTimeBase);
    }
    case ChanKind::RowNumber:
      Status = ValueStatus::Valid;
      return static_cast<double>(Row);
    case ChanKind::Sequence: {
      Status = ValueStatus::Valid;
      const int32_t rows = RowCount();
      if (rows < 2) return C.Minimum;
      return C.Minimum + (C.Maximum - C.Minimum) / static_cast<double>(rows - 1) * static_cast<double>(Row - 1);
    }
  }
  // Manual input, digital and no source hold no values: an empty cell.
  Status = ValueStatus::EmptyRow;
  return 0.0;
}

namespace {

// The rows of formula column D whose cells read row Row of the column at index P: the union
// over every form in which the formula reads it, so that a formula combining forms (a value
// and a difference, a difference and a smoothed difference) keeps no stale cell.
std::vector<int32_t> RowsReading(const TColumnType& D, int32_t P, int32_t Row) {
  std::vector<int32_t> rows;
  auto add = [&](int32_t r) {
    if (r >= 1 && std::find(rows.begin(), rows.end(), r) == rows.end()) rows.push_back(r);
  };
  const bool previous = InColumnSet(D.PreviousRowDependencies, P), window = InColumnSet(D.WindowDependencies, P);
  if (previous)
    for (const int32_t r : {Row, Row - 1, Row + 1}) add(r);
  if (window)
    for (const int32_t r : {Row - 2, Row - 1, Row + 2, Row + 1}) add(r);
  // A column read directly in no other form is read in the row itself.
  if (InColumnSet(D.OwnRowDependencies, P) || (InColumnSet(D.DirectDependencies, P) && !previous && !window))
    add(Row);
  return rows;
}

}  // namespace

bool TColumnCollection::SetValueAndPropagate(int32_t Position, int32_t Row, uint8_t Status, double AValue) {
  if (Position < 1 || Position > Count) return false;
  TColumnType& c = *At0(Position - 1);
  if (Status != CellStatus::KeepStored) {
    c.Values->SetValue(Row, Status, AValue);
    if (Row <= c.FilledRows) c.FilledRows = std::max(Row - 1, 0);
  }
  c.ResetProcesses();
  DropProcessesOverX(c);
  // A column that is already passing on its changes reads itself: what it reads is marked.
  if (c.Propagating) return false;
  TScopedValue<bool> propagating(c.Propagating, true);
  return PropagateFrom(c, Position, Row);
}

bool TColumnCollection::PropagateFrom(TColumnType& C, int32_t Position, int32_t Row) {
  bool changed = false;
  if (C.Dependents && C.Dependents->Count > 0) {
    ttabptrcollection tables;
    for (int32_t i = 0; i < C.Dependents->Count; ++i) {
      const tColumnRec* rec = C.Dependents->Rec(i);
      if (TColumnCollection* columns = ColumnsOfRecord(*rec)) {
        columns->SetValueAndPropagate(rec->ColumnIndex + 1, Row, ValueStatus::NoValue, 0.0);
        tables.Add(rec->Table);
        changed = true;
      }
    }
    for (int32_t i = 0; i < tables.Count; ++i) SendTableNotice(platform::WM_TABLE_DATA_CHANGED, tables.Table(i));
  }
  const int32_t p = Position - 1;
  for (int32_t i = 0; i < Count; ++i) {
    TColumnType& d = *At0(i);
    const int32_t position = i + 1;
    if (InColumnSet(d.WholeColumnDependencies, p)) {
      if (d.Kind() == ChanKind::Formula)
        InvalidateFormulaColumn(position);
      else
        d.ResetProcesses();
      changed = true;
    } else if (d.Kind() == ChanKind::Formula) {
      const std::vector<int32_t> rows = RowsReading(d, p, Row);
      for (const int32_t r : rows) SetValueAndPropagate(position, r, ValueStatus::NoValue, 0.0);
      if (!rows.empty()) changed = true;
    }
  }
  return changed;
}

bool TColumnCollection::InvalidateFormulaColumn(int32_t Position) {
  if (Position < 1 || Position > Count) return false;
  TColumnType& c = *At0(Position - 1);
  bool had = c.Values->Count > 0;
  c.Values->Clear();
  c.ForgetComputedRows();
  c.ResetProcesses();
  DropProcessesOverX(c);
  // A circular formula comes back here through what it reads: that is emptied already.
  if (c.Invalidating) return had;
  TScopedValue<bool> invalidating(c.Invalidating, true);
  const int32_t p = Position - 1;
  for (int32_t i = 0; i < Count; ++i) {
    if (i == p) continue;
    TColumnType& d = *At0(i);
    if (d.Kind() != ChanKind::Formula) continue;
    if (InColumnSet(d.ReadColumns(), p) && InvalidateFormulaColumn(i + 1)) had = true;
  }
  InvalidateDependents(c);
  return had;
}

void TColumnCollection::InvalidateDependents(TColumnType& C) {
  if (!C.Dependents || C.Dependents->Count == 0) return;
  ttabptrcollection tables;
  for (int32_t i = 0; i < C.Dependents->Count; ++i) {
    const tColumnRec* rec = C.Dependents->Rec(i);
    TColumnCollection* columns = ColumnsOfRecord(*rec);
    if (columns && columns->InvalidateFormulaColumn(rec->ColumnIndex + 1)) tables.Add(rec->Table);
  }
  // Posted: the notice names its table by identity, so a table freed meanwhile is skipped.
  for (int32_t i = 0; i < tables.Count; ++i) PostTableNotice(platform::WM_TABLE_DATA_CHANGED, tables.Table(i));
}

void TColumnCollection::DropProcessesOverX(const TColumnType& C) {
  if (XColumn() != &C) return;
  for (int32_t i = 0; i < Count; ++i) At0(i)->DropProcesses();
}

void TColumnCollection::RecalcFormulas() {
  for (int32_t i = 0; i < Count; ++i)
    if (Column(i)->Kind() == ChanKind::Formula) InvalidateFormulaColumn(i + 1);
}

void TColumnCollection::RecalcAll() {
  if (FixedRows == -1) return;
  for (int32_t i = 0; i < Count; ++i) InvalidateFormulaColumn(i + 1);
}

void TColumnCollection::ComputeFormulaValues(tMeasureColl* Measurement) {
  for (int32_t i = 0; i < Count; ++i) {
    if (Column(i)->Kind() != ChanKind::Formula) continue;
    const int32_t rows = RowCount();
    for (int32_t r = 1; r <= rows; ++r) {
      uint8_t status = 0;
      Value(i + 1, r, status, Measurement, -1, CurrentTimeBase);
    }
  }
}

// ---- rows ----------------------------------------------------------------------------------

void TColumnCollection::InsertRows(int32_t At, int32_t N) {
  if (N <= 0) return;
  for (int32_t i = 0; i < Count; ++i) {
    TColumnType& c = *Column(i);
    c.ResetProcesses();
    if (c.Kind() == ChanKind::Formula) {
      c.Values->InsertRange(At, N, ValueStatus::NoValue);
      InvalidateFormulaColumn(i + 1);
    } else if (c.Kind() == ChanKind::ValueList) {
      c.Values->InsertRange(At, N, ValueStatus::EmptyRow);
      // Linked columns of other tables read the moved values.
      InvalidateDependents(c);
    }
  }
  if (FixedRows == -1) CurrentRows += N;
}

void TColumnCollection::DeleteRows(int32_t At, int32_t N) {
  // Row 0 is no row: nothing is deleted, so nothing may be recorded or counted off.
  if (N <= 0 || At <= 0) return;
  // Rows beyond the row limit never hold a value: no undo record is kept for them.
  const int32_t recorded = static_cast<int32_t>(std::clamp<int64_t>(int64_t{MaxValuesPerColumn} + 1 - At, 0, N));
  // Grown by the vector's own steps: reserving exactly on each call would copy the whole list
  // again for every single row deleted.
  for (int32_t r = At; r < At + recorded; ++r) {
    tUndoRow undo;
    undo.Row = r;
    for (int32_t p = 1; p <= std::min(Count, MaxColumns); ++p) {
      TColumnType& c = *Column(p - 1);
      if (c.Kind() != ChanKind::ValueList) continue;
      double value = 0.0;
      uint8_t status = 0;
      c.Values->GetValue(r, status, value);
      undo.Slots[p - 1] = TValueRecord{status, value};
    }
    UndoRows.push_back(undo);
  }
  for (int32_t i = 0; i < Count; ++i) {
    TColumnType& c = *Column(i);
    c.ResetProcesses();
    if (c.Kind() == ChanKind::Formula) {
      c.Values->DeleteRange(At, N);
      InvalidateFormulaColumn(i + 1);
    } else if (c.Kind() == ChanKind::ValueList) {
      c.Values->DeleteRange(At, N);
      InvalidateDependents(c);
    }
  }
  if (FixedRows == -1) {
    // Rows past the end of the data delete nothing.
    if (int64_t{CurrentRows} < int64_t{At} + N - 1)
      CurrentRows = std::min(CurrentRows, std::max(At - 1, 0));
    else
      CurrentRows -= N;
  }
}

void TColumnCollection::DeleteRowRanges(const std::vector<TRowRange>& Ranges) {
  const int32_t slots = std::min(Count, MaxColumns);
  int32_t held = 0;
  for (int32_t p = 1; p <= slots; ++p)
    if (Column(p - 1)->Kind() == ChanKind::ValueList) held = std::max(held, Column(p - 1)->Values->Count);
  TRowDeletion rows(held);
  bool any = false;
  for (const TRowRange& range : Ranges) {
    const int32_t At = range.Start, N = range.Count;
    if (N <= 0 || At <= 0) continue;
    any = true;
    const int32_t recorded = static_cast<int32_t>(std::clamp<int64_t>(int64_t{MaxValuesPerColumn} + 1 - At, 0, N));
    for (int32_t k = 0; k < N; ++k) {
      // At..At+N-1 as they stand now: each deletion at At brings the next row there.
      const int32_t row = rows.TakeAt(At);
      if (k >= recorded) {
        if (row == 0) break;
        continue;
      }
      tUndoRow undo;
      undo.Row = At + k;
      for (int32_t p = 1; p <= slots; ++p) {
        TColumnType& c = *Column(p - 1);
        if (c.Kind() != ChanKind::ValueList) continue;
        TValueRecord& slot = undo.Slots[p - 1];
        slot = TValueRecord{ValueStatus::NoValue, 0.0};
        if (row != 0) c.Values->GetValue(row, slot.Status, slot.Value);
      }
      UndoRows.push_back(undo);
    }
    if (FixedRows == -1) {
      if (int64_t{CurrentRows} < int64_t{At} + N - 1)
        CurrentRows = std::min(CurrentRows, std::max(At - 1, 0));
      else
        CurrentRows -= N;
    }
  }
  if (!any) return;
  for (int32_t i = 0; i < Count; ++i) {
    TColumnType& c = *Column(i);
    c.ResetProcesses();
    if (c.Kind() == ChanKind::Formula)
      InvalidateFormulaColumn(i + 1);
    else if (c.Kind() == ChanKind::ValueList) {
      rows.Compact(*c.Values);
      InvalidateDependents(c);
    }
  }
}

bool TColumnCollection::UpdateRowCount(int32_t N) {
  const bool grew = CurrentRows < N;
  // The statistics run over the rows: a column whose cells did not change (typed values beyond
  // the points, a formula reading no column) still counts more or fewer of them.
  if (FixedRows == -1 && N != CurrentRows)
    for (int32_t i = 0; i < Count; ++i) At0(i)->StatisticsValid = false;
  RememberChanges(true);
  {
    TScopeExit endChanges([] { RememberChanges(false); });
    const bool appended = grew && FixedRows == -1 && AppendRows(N);
    if (!appended) {
      for (int32_t i = 0; i < Count; ++i) {
        TColumnType& c = *Column(i);
        const uint8_t kind = c.Kind();
        if (IsMeasuredKind(kind) || kind == ChanKind::RowNumber || kind == ChanKind::Sequence) {
          // These columns keep no values of their own: only what was computed from them goes.
          for (int32_t r = CurrentRows + 1; r <= N; ++r) SetValueAndPropagate(i + 1, r, CellStatus::KeepStored, 0.0);
        }
        if (kind == ChanKind::Formula && c.DependsOnRowCount && FixedRows == -1) InvalidateFormulaColumn(i + 1);
      }
    }
  }
  CurrentRows = N;
  return grew;
}

namespace {

constexpr int32_t Unchanged = std::numeric_limits<int32_t>::max();

using TNewPoints = std::vector<std::pair<int32_t, std::pair<double, double>>>;

// The first row of each kind of extendable process of a column whose result changed.
struct TProcessChange {
  bool Handled = false;
  int32_t Integral = Unchanged;
  int32_t Derivative = Unchanged;
  int32_t SecondDerivative = Unchanged;
  int32_t Filter = Unchanged;
};

// Appends the points of the new rows to a process built over the old ones and brings its
// results up to date; answers the first row whose result changed, 0 when the process could not
// follow.
int32_t ExtendProcess(TProcess& p, const TNewPoints& points) {
  if (points.empty()) return Unchanged;
  const int32_t old = p.InputCount();
  if (p.PointRow.size() != static_cast<size_t>(old) + 1) return 0;
  for (const auto& [row, xy] : points) {
    p.AddPointForRow(row, xy.first, xy.second);
    p.PointRow.push_back(row);
  }
  if (p.InputCount() != old + static_cast<int32_t>(points.size())) return 0;
  const int32_t first = p.ExtendCalculation(old);
  if (first <= 0) return 0;
  int32_t row = Unchanged;
  for (int32_t i = first; i <= p.InputCount(); ++i) row = std::min(row, p.PointRow[static_cast<size_t>(i)]);
  return row;
}

// Rows N0 + 1 .. N appended to a table that follows the measurement, taken column by column in
// the order in which the columns read each other: the first row of each column whose cells
// changed, and its processes brought up to date with the new points.
class TRowAppender {
public:
  TRowAppender(TColumnCollection& columns, int32_t n0, int32_t n)
      : columns_(columns), n0_(n0), n_(n), count_(std::min(columns.Count, MaxColumns)) {
    first_.fill(Unchanged);
  }

  // Links, sequences, the cell function, row-count formulas and columns other tables read
  // change in ways only the general way follows.
  bool Followable() const {
    if (columns_.Count > MaxColumns) return false;
    for (int32_t i = 0; i < count_; ++i) {
      const TColumnType& c = Column(i);
      const uint8_t kind = c.Kind();
      if (kind == ChanKind::TableFormula || kind == ChanKind::TableValues || kind == ChanKind::Sequence) return false;
      if (c.Dependents && c.Dependents->Count > 0) return false;
      if (kind == ChanKind::Formula && (c.UsesCellFunction || c.DependsOnRowCount)) return false;
    }
    return true;
  }

  // Formula columns after the columns they read; false for a circular formula.
  bool Ordered() {
    std::array<bool, MaxColumns> placed{};
    for (int32_t i = 0; i < count_; ++i)
      if (Column(i).Kind() != ChanKind::Formula) {
        order_.push_back(i);
        placed[static_cast<size_t>(i)] = true;
      }
    for (bool progress = true; progress;) {
      progress = false;
      for (int32_t i = 0; i < count_; ++i) {
        if (placed[static_cast<size_t>(i)]) continue;
        const TColumnSet r = Column(i).ReadColumns();
        bool ready = !r.test(static_cast<size_t>(i));
        for (size_t j = 0; j < r.size() && ready; ++j)
          if (r.test(j) && (j >= static_cast<size_t>(count_) || !placed[j])) ready = false;
        if (!ready) continue;
        order_.push_back(i);
        placed[static_cast<size_t>(i)] = true;
        progress = true;
      }
    }
    return order_.size() == static_cast<size_t>(count_);
  }

  // Processes are built over the x column: a formula using one must come after it (it does
  // unless the x column was chosen after the formula was checked).
  bool ProcessesFollowX() {
    TColumnType* xColumn = columns_.XColumn();
    x_ = xColumn ? columns_.IndexOfPointer(static_cast<TObject*>(xColumn)) : -1;
    for (int32_t i = 0; i < count_; ++i) {
      const TColumnType& c = Column(i);
      for (const uint8_t code : c.WholeColumnFunctions)
        if ((code & 0xF8) != TableCode::RunningSum && x_ >= 0 && !c.ReadColumns().test(static_cast<size_t>(x_)))
          return false;
    }
    return true;
  }

  // Each column's cells from its first changed row on are thrown away.
  void DiscardChangedRows() {
    for (const int32_t i : order_) {
      TColumnType& c = Column(i);
      const uint8_t kind = c.Kind();
      int32_t from = Unchanged;
      if (IsMeasuredKind(kind) || kind == ChanKind::RowNumber) {
        from = n0_ + 1;
      } else if (kind == ChanKind::Formula) {
        from = FirstChangedFormulaRow(c);
        if (from <= c.Values->Count) {
          c.Values->Truncate(from - 1);
          c.FilledRows = std::min(c.FilledRows, from - 1);
        }
      }
      first_[static_cast<size_t>(i)] = from;
      if (from <= n_) {
        c.StatisticsValid = false;
        if (c.RunningSums.size() >= static_cast<size_t>(from)) c.RunningSums.resize(static_cast<size_t>(from) - 1);
      }
    }
  }

  // Processes nobody reads now are not kept beyond what they were built from.
  void DropUnreadProcesses() {
    for (int32_t i = 0; i < count_; ++i) {
      const bool changed = first_[static_cast<size_t>(i)] <= n_ || (x_ >= 0 && first_[static_cast<size_t>(x_)] <= n_);
      if (changed && !processes_[static_cast<size_t>(i)].Handled) Column(i).DropProcesses();
    }
  }

private:
  TColumnType& Column(int32_t i) const { return *columns_.Column(i); }

  // The first row of formula column C that the rows changed so far reach.
  int32_t FirstChangedFormulaRow(const TColumnType& c) {
    int32_t from = Unchanged;
    TColumnSet covered;
    for (int32_t j = 0; j < count_; ++j) {
      const int32_t at = first_[static_cast<size_t>(j)];
      if (at == Unchanged) continue;
      if (InColumnSet(c.DirectDependencies, j)) from = std::min(from, at);
      if (InColumnSet(c.PreviousRowDependencies, j)) from = std::min(from, at - 1);
      if (InColumnSet(c.WindowDependencies, j)) from = std::min(from, at - 2);
    }
    for (const uint8_t code : c.WholeColumnFunctions) {
      const int32_t j = code & 7;
      covered.set(static_cast<size_t>(j));
      if (j >= count_) continue;
      const uint8_t function = code & 0xF8;
      if (function == TableCode::RunningSum) {
        from = std::min(from, first_[static_cast<size_t>(j)]);
        continue;
      }
      // The processes are built over the x column.
      if (x_ >= 0) covered.set(static_cast<size_t>(x_));
      const TProcessChange& change = ChangedProcesses(j);
      if (function == TableCode::Integral)
        from = std::min(from, change.Integral);
      else if (function == TableCode::Derivative)
        from = std::min(from, change.Derivative);
      else if (function == TableCode::SecondDerivative)
        from = std::min(from, change.SecondDerivative);
      else if (function == TableCode::Filter)
        from = std::min(from, change.Filter);
      else
        from = 1;  // splines, the Bezier curve and the histogram change as a whole
    }
    if ((c.WholeColumnDependencies & ~covered).any()) from = 1;
    return std::max(from, 1);
  }

  // The processes of column J brought up to date with the new rows, once per column.
  TProcessChange& ChangedProcesses(int32_t j) {
    TProcessChange& change = processes_[static_cast<size_t>(j)];
    if (change.Handled) return change;
    change.Handled = true;
    TColumnType& c = Column(j);
    const int32_t from =
        std::min(first_[static_cast<size_t>(j)], x_ >= 0 ? first_[static_cast<size_t>(x_)] : Unchanged);
    if (from > n_) return change;
    const bool hadIntegral = c.IntegralCache.Count > 0, hadDerivative = c.DerivativeProcess != nullptr,
               hadSecond = c.SecondDerivativeProcess != nullptr, hadFilter = c.FilterCache.Count > 0;
    // Only processes whose old points all stay can follow new ones.
    if (from <= n0_ || x_ < 0) {
      c.DropProcesses();
      if (hadIntegral) change.Integral = 1;
      if (hadDerivative) change.Derivative = 1;
      if (hadSecond) change.SecondDerivative = 1;
      if (hadFilter) change.Filter = 1;
      return change;
    }
    // Processes that cannot be extended start again.
    c.SplineCache.FreeAll();
    c.Spline1stDerivCache.FreeAll();
    c.Spline2ndDerivCache.FreeAll();
    c.HistogramCache.FreeAll();
    c.BezierProcess.reset();
    if (!hadIntegral && !hadDerivative && !hadSecond && !hadFilter) return change;
    const TNewPoints points = NewPoints(j);
    auto extendAll = [&](TProcessCache& cache, int32_t& at) {
      for (int32_t k = cache.Count - 1; k >= 0; --k) {
        const int32_t row = ExtendProcess(*cache.AtAs<TCachedProcess>(k)->Process, points);
        if (row == 0) cache.AtFree(k);
        at = std::min(at, row == 0 ? 1 : row);
      }
    };
    extendAll(c.IntegralCache, change.Integral);
    // A width the formula limited to half the rows grows with them: such cells change anywhere.
    const int32_t half = (n0_ - 1) / 2;
    bool limited = false;
    for (int32_t k = 0; k < c.FilterCache.Count; ++k) limited |= c.FilterCache.AtAs<TCachedProcess>(k)->Key.N >= half;
    if (limited && (n_ - 1) / 2 != half) {
      c.FilterCache.FreeAll();
      change.Filter = 1;
    }
    extendAll(c.FilterCache, change.Filter);
    auto single = [&](auto& field, int32_t& at) {
      if (!field) return;
      const int32_t row = ExtendProcess(*field, points);
      if (row == 0) field.reset();
      at = std::min(at, row == 0 ? 1 : row);
    };
    single(c.DerivativeProcess, change.Derivative);
    single(c.SecondDerivativeProcess, change.SecondDerivative);
    return change;
  }

  // The points the new rows add to a process over column J.
  TNewPoints NewPoints(int32_t j) {
    TNewPoints points;
    for (int32_t r = n0_ + 1; r <= n_; ++r) {
      uint8_t xs = 0, ys = 0;
      const double xv = columns_.Value(x_ + 1, r, xs, CurrentMeasurement(), -1, CurrentTimeBase);
      if (xs != ValueStatus::Valid) continue;
      const double yv = columns_.Value(j + 1, r, ys, CurrentMeasurement(), -1, CurrentTimeBase);
      if (ys != ValueStatus::Valid) continue;
      points.push_back({r, {xv * 1.0, yv}});
    }
    return points;
  }

  TColumnCollection& columns_;
  const int32_t n0_;
  const int32_t n_;
  const int32_t count_;
  int32_t x_ = -1;
  std::vector<int32_t> order_;
  std::array<int32_t, MaxColumns> first_;
  std::array<TProcessChange, MaxColumns> processes_{};
};

}  // namespace

bool TColumnCollection::AppendRows(int32_t N) {
  TRowAppender append(*this, CurrentRows, N);
  if (!append.Followable() || !append.Ordered() || !append.ProcessesFollowX()) return false;
  append.DiscardChangedRows();
  append.DropUnreadProcesses();
  return true;
}

void TColumnCollection::ResetDerivedColumns(bool ClearValueLists) {
  if (FixedRows == -1) {
    for (int32_t i = 0; i < Count; ++i) {
      TColumnType& c = *Column(i);
      const uint8_t kind = c.Kind();
      const bool computed = IsMeasuredKind(kind) || kind == ChanKind::Formula || kind == ChanKind::TableFormula ||
                            kind == ChanKind::TableValues || kind == ChanKind::RowNumber ||
                            kind == ChanKind::Sequence || (ClearValueLists && kind == ChanKind::ValueList);
      if (computed)
        InvalidateFormulaColumn(i + 1);
      else
        c.ResetProcesses();
    }
  }
  CurrentRows = 0;
}

void TColumnCollection::ChannelChanged(int32_t Row, int32_t Channel) {
  for (int32_t i = 0; i < Count; ++i) {
    const TColumnType& c = *Column(i);
    if (IsMeasuredKind(c.Kind()) && c.ChannelIndex == Channel)
      SetValueAndPropagate(i + 1, Row, CellStatus::KeepStored, 0.0);
  }
}

bool TColumnCollection::ShowsChannel(int32_t Channel, bool& Shown) {
  bool shows = false;
  Shown = false;
  for (int32_t i = 0; i < Count; ++i) {
    const TColumnType& c = *Column(i);
    if (!IsMeasuredKind(c.Kind()) || c.ChannelIndex != Channel) continue;
    shows = true;
    if (!c.Hidden) Shown = true;
  }
  return shows;
}

bool TColumnCollection::HasNamedChannelColumn(const std::string& AName) {
  for (int32_t i = 0; i < Count; ++i) {
    const TColumnType& c = *Column(i);
    if (c.Kind() == ChanKind::NamedChannel && c.Source->Name == AName) return true;
  }
  return false;
}

// ---- queries -------------------------------------------------------------------------------

TColumnType* TColumnCollection::XColumn() {
  for (int32_t i = 0; i < Count; ++i) {
    TColumnType* c = Column(i);
    if (c->AxisRole == AxisX && ShownAndNotManual(*c)) return c;
  }
  return nullptr;
}

TColumnType* TColumnCollection::FirstYColumn() {
  for (int32_t i = 0; i < Count; ++i) {
    TColumnType* c = Column(i);
    if ((c->AxisRole == AxisY1 || c->AxisRole == AxisY2) && ShownAndNotManual(*c)) return c;
  }
  return nullptr;
}

uint16_t TColumnCollection::VisibleColumnCount() {
  uint16_t n = 0;
  for (int32_t i = 0; i < Count; ++i)
    if (ShownAndNotManual(*Column(i))) ++n;
  return n;
}

uint16_t TColumnCollection::VisibleColumnIndex(int32_t N) {
  int32_t seen = 0;
  for (int32_t i = 0; i < Count; ++i) {
    if (!ShownAndNotManual(*Column(i))) continue;
    if (seen == N) return static_cast<uint16_t>(i);
    ++seen;
  }
  return static_cast<uint16_t>(std::max(Count - 1, 0));
}

// ---- renaming ------------------------------------------------------------------------------

namespace {

// What a name in a formula reads as: the identifier callback's code, and how it was found.
struct TNameMeaning {
  uint8_t Code = TableCode::None;
  uint8_t Kind = fnkKeyword;
  // A column or a form of one, found by name or by number.
  bool IsColumn() const { return Code != TableCode::None && Kind != fnkKeyword; }
};

// The meaning of the identifier symbol Identifier in the formulas of Columns, with Names as the
// columns' names (nil: their own).
TNameMeaning MeaningOf(TColumnCollection& columns, const std::string& identifier, const TStringList* names) {
  bool quoted = false;
  const std::string name = FormulaNameOf(identifier, quoted);
  // The identifier context is the formula check's and stays as it was.
  TTableIdentifierContext& context = IdentifierContext();
  TScopedValue<TTableIdentifierContext> kept(context, context);
  context.ContextColumns = &columns;
  context.AlternativeNames = names;
  context.WindowFunctionsAllowed = true;
  int32_t args = 1, columnArgs = 0, optional = -1;
  TNameMeaning meaning;
  meaning.Code = ColumnIdentifierCodeOf(name, quoted, args, columnArgs, optional, CurrentKeywordTexts(), meaning.Kind);
  return meaning;
}

// Text is one name that reads as Code with the columns named Names.
bool ReadsBackAs(TColumnCollection& columns, const std::string& text, uint8_t code, const TStringList& names) {
  std::string rest = text, identifier, token;
  if (NextFormulaToken(rest, identifier, token, nullptr, nullptr) != fsymIdentifier || !rest.empty()) return false;
  const TNameMeaning meaning = MeaningOf(columns, identifier, &names);
  return meaning.IsColumn() && meaning.Code == code;
}

// How a formula writes the reference Code (a column, or the difference, smoothed difference or
// running sum written before its name) once the columns are named Names: the name as names
// are written, else in brackets, else by the column's number; Token, as it stood, when none of
// them reads back as the same column.
std::string ReferenceTo(TColumnCollection& columns, uint8_t code, const std::string& token, const TStringList& names) {
  const int32_t column = code & 7;
  const uint8_t form = code & 0xF8;
  std::string prefix;
  if (form != TableCode::ColumnValue) {
    // The word as the text spelt it, when the text named the column; else the language's word.
    bool quoted = false;
    const std::string name = FormulaNameOf(token, quoted);
    const std::string& old = columns.Column(column)->Name;
    const int keyword = form == TableCode::SmoothedDifference ? 108 : form == TableCode::Difference ? 102 : 103;
    const lanTXTtype* texts = CurrentKeywordTexts();
    if (name.size() > old.size() && name.compare(name.size() - old.size(), old.size(), old) == 0)
      prefix = name.substr(0, name.size() - old.size());
    else if (texts)
      prefix = texts->Text(keyword);
  }
  const std::string name = prefix + names[column];
  std::vector<std::string> candidates{QuoteColumnName(name)};
  if (name.find(']') == std::string::npos)
    candidates.push_back("[" + name + "]");
  else if (name.find('}') == std::string::npos)
    candidates.push_back("{" + name + "}");
  if (const lanTXTtype* texts = CurrentKeywordTexts())
    candidates.push_back(prefix + texts->Text(110) + IntToText(column + 1));
  for (const std::string& candidate : candidates)
    if (ReadsBackAs(columns, candidate, code, names)) return candidate;
  return token;
}

// Formula Text of the column at index Own with the columns named Names from now on: every name
// that reads as a column (or a form of one) and would read otherwise under the new names is
// written so that it reads as before; the rest of the text stays as it stood. Names of the
// column itself in its own formula stay as they are.
std::string RewrittenFormula(TColumnCollection& columns, int32_t own, const std::string& text,
                             const TStringList& names) {
  std::string rest = text;
  std::string result;
  for (;;) {
    std::string identifier, token;
    const uint8_t symbol = NextFormulaToken(rest, identifier, token, nullptr, nullptr);
    if (symbol == fsymEnd || token.empty()) break;
    if (symbol != fsymIdentifier) {
      result += token;
      continue;
    }
    const TNameMeaning was = MeaningOf(columns, identifier, nullptr);
    const bool keeps = !was.IsColumn() || (was.Code & 7) == own || [&] {
      const TNameMeaning now = MeaningOf(columns, identifier, &names);
      return now.IsColumn() && now.Code == was.Code;
    }();
    result += keeps ? token : ReferenceTo(columns, was.Code, token, names);
  }
  return result + rest;
}

}  // namespace

void TColumnCollection::RenameColumn(TColumnType* AColumn, const std::string& NewName) {
  if (!AColumn) return;
  auto clashes = [&](const std::string& candidate) {
    for (int32_t i = 0; i < Count; ++i) {
      const TColumnType* c = Column(i);
      if (c != AColumn && c->Kind() != ChanKind::Manual && CompareNames(c->Name, candidate) == 0) return true;
    }
    return false;
  };
  std::string candidate = NewName;
  if (clashes(candidate)) {
    candidate += "1";
    while (clashes(candidate)) candidate.back() = static_cast<char>(candidate.back() + 1);
  }
  if (candidate == AColumn->Name) return;
  const int32_t index = IndexOfPointer(static_cast<TObject*>(AColumn));
  TStringList names;
  for (int32_t i = 0; i < Count; ++i) names.Add(i == index ? candidate : Column(i)->Name);
  // Every formula keeps reading the columns it read: the new name may be a word of the formula
  // language, or a form that finds another column first.
  for (int32_t i = 0; index >= 0 && i < Count; ++i) {
    TColumnType* c = Column(i);
    if (c->Kind() != ChanKind::Formula) continue;
    c->Source->Name = RewrittenFormula(*this, i == index ? index : -1, c->Source->Name, names);
  }
  AColumn->Name = candidate;
}

// ---- statistics ----------------------------------------------------------------------------

void TColumnCollection::ColumnStatistics(int32_t Position, tMeasureColl* Measurement, int32_t Run,
                                         const tselcol* Selection, TColumnStatistics& Stats) {
  TColumnType* c = Position >= 1 && Position <= Count ? Column(Position - 1) : nullptr;
  if (c && Selection) c->StatisticsValid = false;
  // The kept figures are the current run's: those of an earlier run are computed each time.
  const bool kept = c && !Selection && Run == -1;
  if (kept && c->StatisticsValid) {
    Stats = c->Statistics;
    return;
  }
  // The selected rows, or without a selection every row.
  std::vector<int32_t> rows;
  if (Selection) {
    int32_t last = 0;
    Selection->ForEachCell([&](int32_t, int32_t row) {
      if (row > last) {
        rows.push_back(row);
        last = row;
      }
    });
  }
  const int32_t n = RowCount();
  TColumnStatistics s;
  auto each = [&](auto&& use) {
    auto at = [&](int32_t r) {
      uint8_t status = 0;
      const double v = Value(Position, r, status, Measurement, Run, CurrentTimeBase);
      if (status == ValueStatus::Valid) use(v);
    };
    if (Selection)
      for (const int32_t r : rows) at(r);
    else
      for (int32_t r = 1; r <= n; ++r) at(r);
  };
  each([&](double v) {
    if (s.Count == 0 || v > s.Maximum) s.Maximum = v;
    if (s.Count == 0 || v < s.Minimum) s.Minimum = v;
    ++s.Count;
    s.Sum += v;
    s.SumOfSquares += v * v;
  });
  if (s.Count >= 1) {
    s.Mean = s.Sum / s.Count;
    double d = 0.0;
    each([&](double v) { d += (v - s.Mean) * (v - s.Mean); });
    s.StdDevPopulation = std::sqrt(d / s.Count);
    s.StdDevSample = s.Count >= 2 ? std::sqrt(d / (s.Count - 1)) : 0.0;
  }
  if (kept) {
    c->Statistics = s;
    c->StatisticsValid = true;
  }
  Stats = s;
}
