#pragma once
// The column set of one table: at most eight columns kept in the order of their numbers 1..8,
// the table's row count, the rows deleted last, the axis roles and ranges and an optional
// background series. Every pane, diagram and analysis window reads a cell through Value; a
// change anywhere throws away exactly what was computed from it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/tables/ColumnType.h"
#include "foundation/collections/OWLcollection.h"
#include "data/measurement/RowDeletion.h"
#include "data/measurement/ValueColl.h"

class lanTXTtype;
class TStringList;
class tMeasureColl;

// A row removed by a row deletion, for undo: for column positions 1..8, the (status, value) of a
// value-list column at that position (other slots stay zero).
struct tUndoRow {
  int32_t Row = 0;
  TValueRecord Slots[8] = {};
};
static_assert(sizeof(tUndoRow) == 136 && offsetof(tUndoRow, Slots) == 8 && sizeof(TValueRecord) == 16);

// The table grid's cell selection: Callback for every selected cell, rows from the first to the
// last selected one, in each row the selected columns 1..8.
class tselcol {
public:
  virtual ~tselcol() = default;
  virtual void ForEachCell(const std::function<void(int32_t Column, int32_t Row)>& Callback) const = 0;
};

// An activity is open and measures event by event (method 3).
bool IsEventBasedActivity();
// An activity is open and its values are entered by hand (method 1, frequency unit 3 or 4).
bool IsManualActivity();

// Statuses the table model adds to those of the value records.
namespace CellStatus {
constexpr uint8_t ProcessFailed = 1;
constexpr uint8_t Infinite = 2;
constexpr uint8_t Failed = 3;
constexpr uint8_t KeepStored = 7;  // to SetValueAndPropagate: only the propagation is wanted
}  // namespace CellStatus

// The colour (and second colour) a new column with number Number (1..8) gets.
uint8_t DefaultColumnColour(int32_t Number);

// The column set of the table a dependency record names; nil when that table is gone, also when
// another table has since been made at its address.
TColumnCollection* ColumnsOfRecord(const tColumnRec& Rec);

// The time base of Value that every caller passes: measured times in the current activity's unit.
constexpr uint8_t CurrentTimeBase = 5;

class TColumnCollection : public tOWLsortedCollection {
public:
  TColumnCollection(int32_t ALimit, int32_t ADelta, int32_t AFixedRows);
  ~TColumnCollection() override;

  int32_t CurrentRows = 0;
  bool RowDependent = false;
  int32_t FixedRows;  // -1: the table follows the measurement
  // The largest constant bin count of the histogram formulas, taken when the formulas are
  // checked: a table that follows the measurement shows at least that many rows.
  int32_t FormulaRows = 0;
  bool HasY2Column = false;
  bool HasY1Column = false;
  bool HasXColumn = false;
  int32_t XIndex = 0;
  double Y1Min = 0.0;
  double Y2Min = 0.0;
  double Y1Max = 0.0;
  double Y2Max = 0.0;
  double XMin = 0.0;
  double XMax = 0.0;
  std::vector<tUndoRow> UndoRows;
  bool HasOld = false;
  std::unique_ptr<TValueColl> OldXValues;
  std::unique_ptr<TValueColl> OldYValues;
  double OldShift = 0.0;
  std::string OldXLabel;
  std::string OldYLabel;
  bool OldConnect = false;
  bool OldPoints = false;
  int32_t OldColor = 0;
  int32_t OldWidth = 0;
  uint8_t Oldaxis = 0;
  double Oldkoefx = 0.0;  // units per second of the background x values; -1 no time scaling
  double Oldkoefy = 0.0;
  double oldXmin = 0.0;
  double OldXmax = 0.0;
  double oldYmin = 0.0;
  double OldYmax = 0.0;
  double OldXScale = 1.0;
  double OldYScale = 1.0;

  int Compare(void* Key1, void* Key2) override;
  void* KeyOf(void* Item) override;
  // A column numbered below 1 or like another gets FreeColumnNumber; a ninth is refused and
  // stays the caller's.
  bool Insert(void* Item) override;
  // Nil when the column was taken, else the refused column.
  std::unique_ptr<TColumnType> InsertColumn(std::unique_ptr<TColumnType> AColumn);
  // A number for a new column; 0 when eight exist.
  int32_t FreeColumnNumber();
  // Without the numbering checks: the caller keeps the order.
  void InsertColumnAt(int32_t AIndex, std::unique_ptr<TColumnType> AColumn);
  // Takes the column out without freeing it.
  std::unique_ptr<TColumnType> RemoveColumn(int32_t AIndex);
  void DeleteColumn(int32_t AIndex);
  void DeleteManualColumns();
  // Fills every missing number 1..8 with a manual-input column.
  void AddDefaultManualColumns();
  bool HasSeveralYColumns();
  // The axis ranges and roles of the shown columns and the background series.
  void UpdateScales();

  // ---- values and recomputation --------------------------------------------------------------

  int32_t RowCount() const { return FixedRows != -1 ? FixedRows : std::max(CurrentRows, FormulaRows); }
  // Raises the collection's index error for a bad index.
  TColumnType* Column(int32_t Index) { return AtAs<TColumnType>(Index); }
  // The cell (Position 1-based in the set, Row 1-based) of Measurement (the current run, or
  // earlier run Run of it; Run -1 the current run). Status always receives the cell's status.
  double Value(int32_t Position, int32_t Row, uint8_t& Status, tMeasureColl* Measurement, int32_t Run,
               uint8_t TimeBase);
  // Stores a cell of the set's own values (status 7: only propagates) and throws away what was
  // computed from it; answers whether anything beyond the cell was thrown away or marked.
  bool SetValueAndPropagate(int32_t Position, int32_t Row, uint8_t Status, double AValue);
  // Empties a column's own values and throws away what was computed from it; answers whether
  // any value was thrown away.
  bool InvalidateFormulaColumn(int32_t Position);
  void RecalcFormulas();
  // Erases the values of every column, value lists included, of a table with its own rows.
  void RecalcAll();
  // Computes every formula cell of the current run.
  void ComputeFormulaValues(tMeasureColl* Measurement);

  // ---- formula columns -----------------------------------------------------------------------

  // The index of the first formula column whose formula fails the check, or -1 after setting
  // RowDependent.
  int32_t FindBadFormula(bool WindowFunctionsAllowed);
  // Checks every formula column, also past a failing one; a column whose formula fails keeps its
  // text but loses its code, so that its cells answer status 3. Sets RowDependent from the
  // columns; answers how many failed.
  int32_t CheckAllFormulas(bool WindowFunctionsAllowed);
  // A column as a function of x, for drawing formula curves.
  double ValueAtX(int32_t Position, double X, uint8_t& Status);
  // The same at each of Points values of X, evaluated side by side.
  void ValuesAtX(int32_t Position, const double* X, size_t Points, double* Values, uint8_t* Statuses);
  // Retranslates every formula text from one language's keyword texts into another's and renews
  // the time-unit texts; answers whether a unit text changed.
  bool TranslateTexts(const lanTXTtype* FromTexts, const lanTXTtype* ToTexts, bool WindowFunctionsAllowed,
                      const TStringList* AlternativeNames);

  // ---- rows, channels, names and statistics --------------------------------------------------

  void InsertRows(int32_t At, int32_t N);
  // The removed value-list values go to UndoRows.
  void DeleteRows(int32_t At, int32_t N);
  // The same as DeleteRows for each range in turn, in one pass over the values.
  void DeleteRowRanges(const std::vector<TRowRange>& Ranges);
  // A table that follows the measurement catches up with N measured points; answers whether N
  // is above the rows it had.
  bool UpdateRowCount(int32_t N);
  void ResetDerivedColumns(bool ClearValueLists);
  // A measured value of the current run changed.
  void ChannelChanged(int32_t Row, int32_t Channel);
  bool ShowsChannel(int32_t Channel, bool& Shown);
  bool HasNamedChannelColumn(const std::string& AName);
  // Renames a column of the set ("1" appended, then its last byte raised, until no other column
  // bears the name) and rewrites the other formulas that name it.
  void RenameColumn(TColumnType* AColumn, const std::string& NewName);
  TColumnType* XColumn();
  TColumnType* FirstYColumn();
  uint16_t VisibleColumnCount();
  uint16_t VisibleColumnIndex(int32_t N);
  // Over the table's rows, or over the rows that hold a selected cell.
  void ColumnStatistics(int32_t Position, tMeasureColl* Measurement, int32_t Run, const tselcol* Selection,
                        TColumnStatistics& Stats);

private:
  void UpdateRowDependent();
  void UpdateFormulaRows();
  TColumnType* At0(int32_t Index) { return static_cast<TColumnType*>(static_cast<TObject*>(Items[Index])); }
  double SourceValue(TColumnType& C, int32_t Row, uint8_t& Status, tMeasureColl* Measurement, int32_t Run,
                     uint8_t TimeBase);
  double ComputeFormulaCell(TColumnType& C, int32_t Position, int32_t Row, uint8_t& Status,
                            tMeasureColl* Measurement, int32_t Run);
  double EvaluateFormulaCell(TColumnType& C, int32_t Position, int32_t Row, uint8_t& Status,
                             tMeasureColl* Measurement, int32_t Run);
  bool PropagateFrom(TColumnType& C, int32_t Position, int32_t Row);
  // Throws away what the linked columns of other tables took from C; their tables are told.
  void InvalidateDependents(TColumnType& C);
  // Processes are built over the x column: a change of it reaches every column's processes.
  void DropProcessesOverX(const TColumnType& C);
  // New measured points at the end of a table that follows the measurement: throws away only
  // the rows that can have changed and extends the processes that can be extended. False (with
  // nothing done) when the table holds what this cannot follow.
  bool AppendRows(int32_t N);
};

inline double TColumnCollection::Value(int32_t Position, int32_t Row, uint8_t& Status, tMeasureColl* Measurement,
                                       int32_t Run, uint8_t TimeBase) {
  if (Position < 1 || Position > Count || Row < 1) {
    Status = ValueStatus::EmptyRow;
    return 0.0;
  }
  TColumnType& c = *At0(Position - 1);
  if (Run == -1 && c.Kind() == ChanKind::Formula) {
    double value = 0.0;
    c.Values->GetValue(Row, Status, value);
    if (Status != ValueStatus::NoValue) return value;
    return ComputeFormulaCell(c, Position, Row, Status, Measurement, Run);
  }
  return SourceValue(c, Row, Status, Measurement, Run, TimeBase);
}

// A test hook: the number of formula cells computed so far in this process.
uint64_t FormulaCellsComputed();
