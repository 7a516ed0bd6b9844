#include "data/tables/Table.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "data/activity/ActivityServices.h"
#include "data/operations/GetManualsDlg.h"
#include "foundation/services/MainWindowServices.h"
#include "foundation/services/RunFlags.h"
#include "data/measurement/MeasureColl.h"
#include "platform/win/Messages.h"
#include "foundation/conversion/NumberText.h"
#include "data/tables/SourceNames.h"
#include "data/tables/TabDiagColl.h"
#include "data/tables/TableNotices.h"
#include "data/measurement/TimeUnits.h"

namespace {

constexpr int32_t HourglassCursor = -11;
constexpr int32_t PlainCursor = -1;

bool IsMeasuredKind(uint8_t kind) {
  return kind == ChanKind::Sensor || kind == ChanKind::NamedChannel || kind == ChanKind::TimeInterval;
}

TTabDiagColl* ActivityTables() {
  const TActivityServices* activity = CurrentActivity();
  return activity ? activity->TablesAndDiagrams() : nullptr;
}

const TBoxPositions* ActivityBox() {
  const TActivityServices* activity = CurrentActivity();
  return activity ? activity->BoxWindow() : nullptr;
}

// The main window leaves the measurement's row notices alone for the life of a scope.
class TRowNoticesIgnored {
public:
  TRowNoticesIgnored() : previous_(MeasurementChangeFlag()) { SetMeasurementChangeFlag(false); }
  ~TRowNoticesIgnored() { SetMeasurementChangeFlag(previous_); }
  TRowNoticesIgnored(const TRowNoticesIgnored&) = delete;
  TRowNoticesIgnored& operator=(const TRowNoticesIgnored&) = delete;

private:
  bool previous_;
};

class THourglass {
public:
  THourglass() { SetScreenCursor(HourglassCursor); }
  ~THourglass() { SetScreenCursor(PlainCursor); }
  THourglass(const THourglass&) = delete;
  THourglass& operator=(const THourglass&) = delete;
};

// The tables whose rows are the measured points: Self (when it follows the measurement) first,
// then those of the activity.
std::vector<TTable*> FollowingTables(TTable* Self) {
  std::vector<TTable*> tables;
  if (Self->Columns->FixedRows == -1) tables.push_back(Self);
  if (TTabDiagColl* all = ActivityTables())
    for (int32_t t = 0; t < all->Count; ++t) {
      TTable* table = all->Table(t);
      if (table != Self && table->Columns->FixedRows == -1) tables.push_back(table);
    }
  return tables;
}

bool ReadsMeasurement(TColumnCollection& columns) {
  for (int32_t i = 0; i < columns.Count; ++i)
    if (IsMeasuredKind(columns.Column(i)->Kind())) return true;
  return false;
}

// After rows were reordered under a table: nothing computed from its rows holds any more, here
// nor in the tables whose links read its value lists.
void ForgetComputedAfterReorder(TColumnCollection& columns) {
  for (int32_t i = 0; i < columns.Count; ++i) {
    TColumnType& c = *columns.Column(i);
    if (c.Kind() == ChanKind::Formula) {
      columns.InvalidateFormulaColumn(i + 1);
      continue;
    }
    c.ResetProcesses();
    if (c.Kind() != ChanKind::ValueList || !c.Dependents) continue;
    for (int32_t k = 0; k < c.Dependents->Count; ++k) {
      const tColumnRec* rec = c.Dependents->Rec(k);
      if (TColumnCollection* other = ColumnsOfRecord(*rec)) {
        other->InvalidateFormulaColumn(rec->ColumnIndex + 1);
        PostTableNotice(platform::WM_TABLE_DATA_CHANGED, rec->Table);
      }
    }
  }
}

// Orders values with a NaN after every number, so that sorting always has a strict order.
bool ValueBefore(double a, double b) {
  if (std::isnan(a)) return false;
  if (std::isnan(b)) return true;
  return a < b;
}

}  // namespace

// ---- construction ----------------------------------------------------------------------------

TTable::TTable(const std::string& AName, std::unique_ptr<TColumnCollection> AColumns, bool ALineNumbers,
               bool AColumnLetters, bool AGrid, bool AKeepRatio, uint8_t ANameAsConnection,
               std::unique_ptr<TChanDescription> ADefaultFor)
    : TFatElementWithDefaults("", AName) {
  Init(std::move(AColumns), ALineNumbers, AColumnLetters, AGrid, AKeepRatio, ANameAsConnection, TTableBackground{},
       nullptr, std::move(ADefaultFor));
}

std::unique_ptr<TTable> TTable::CreateFull(const std::string& AName, std::unique_ptr<TColumnCollection> AColumns,
                                           bool ALineNumbers, bool AColumnLetters, bool AGrid, bool AKeepRatio,
                                           uint8_t ANameAsConnection, const TTableBackground& ABackground,
                                           const TFontObject* AFont, std::unique_ptr<TChanDescription> ADefaultFor) {
  auto table = std::make_unique<TTable>(AName, nullptr, ALineNumbers, AColumnLetters, AGrid, AKeepRatio,
                                        ANameAsConnection, nullptr);
  table->Init(std::move(AColumns), ALineNumbers, AColumnLetters, AGrid, AKeepRatio, ANameAsConnection, ABackground,
              AFont, std::move(ADefaultFor));
  return table;
}

std::unique_ptr<TTable> TTable::CreateFor(const TChanDescription* ASource) {
  std::unique_ptr<TColumnCollection> columns = BuildDefaultColumns(ASource);
  std::string name = DefaultNameOfSource(ASource);
  if (TTabDiagColl* owner = ActivityTables()) name = owner->UniqueName(name, nullptr);
  return std::make_unique<TTable>(name, std::move(columns), true, false, true, false, 2, Clone(ASource));
}

TTable::~TTable() {
  if (TActivityServices* activity = CurrentActivity();
      activity && activity->AssociatedDiagram() == static_cast<TObject*>(this))
    activity->SetAssociatedDiagram(nullptr);
  XColumnRef = nullptr;
  Columns.reset();
  Font.reset();
  Disconnect();
}

void TTable::BindColumns() { BindTableColumns(this, Columns.get()); }

void TTable::Init(std::unique_ptr<TColumnCollection> AColumns, bool ALineNumbers, bool AColumnLetters, bool AGrid,
                  bool AKeepRatio, uint8_t ANameAsConnection, const TTableBackground& ABackground,
                  const TFontObject* AFont, std::unique_ptr<TChanDescription> ADefaultFor) {
  XColumnRef = nullptr;
  Columns.reset();
  Columns = AColumns ? std::move(AColumns) : std::make_unique<TColumnCollection>(10, 10, -1);
  BindColumns();
  TColumnCollection& c = *Columns;
  c.HasOld = ABackground.HasOld;
  c.OldXLabel = ABackground.OldXLabel;
  c.OldYLabel = ABackground.OldYLabel;
  c.OldShift = ABackground.OldShift;
  c.OldColor = ABackground.OldColor;
  c.OldWidth = ABackground.OldWidth;
  c.OldConnect = ABackground.OldConnect;
  c.OldPoints = ABackground.OldPoints;
  c.Oldaxis = ABackground.Oldaxis;
  c.oldXmin = ABackground.oldXmin;
  c.OldXmax = ABackground.OldXmax;
  c.oldYmin = ABackground.oldYmin;
  c.OldYmax = ABackground.OldYmax;
  c.Oldkoefx = ABackground.Oldkoefx;
  c.Oldkoefy = ABackground.Oldkoefy;
  c.DeleteManualColumns();
  InitialColumnCount = c.Count;
  LineNumbers = ALineNumbers;
  ColumnLetters = AColumnLetters;
  Grid = AGrid;
  KeepRatio = AKeepRatio;
  NameAsConnection = ANameAsConnection;
  SetFont(AFont);
  c.UpdateScales();
  DefaultFor = std::move(ADefaultFor);
  Setup();
}

void TTable::Setup() {
  XColumnRef = Columns->XColumn();
  AttachMeasurement(CurrentMeasurement());
  ResetProcesses();
}

void TTable::AttachMeasurement(tMeasureColl* AMeasurement) {
  for (int32_t i = 0; i < Columns->Count; ++i) Column(i)->LocateChannel(AMeasurement);
}

void TTable::ResetProcesses() {
  for (int32_t i = 0; i < Columns->Count; ++i) Column(i)->RebuildRunLists();
}

void TTable::ClearColumnMarks() {
  for (int32_t i = 0; i < Columns->Count; ++i) Column(i)->Mark = 0;
}

bool TTable::FindColumnByName(const std::string& AName, int32_t& AIndex, std::initializer_list<uint8_t> AKinds) {
  for (int32_t i = 0; i < Columns->Count; ++i) {
    const TColumnType& c = *Column(i);
    if (std::find(AKinds.begin(), AKinds.end(), c.Kind()) == AKinds.end()) continue;
    if (CompareNames(c.Name, AName) != 0) continue;
    AIndex = i;
    return true;
  }
  return false;
}

void TTable::SetFont(const TFontObject* AFont) {
  Font.reset();
  if (AFont) Font = std::make_unique<TFontObject>(*AFont);
}

void TTable::Assign(TTable& ASource) {
  if (&ASource == this) return;
  SetName(ASource.Name());
  TColumnType* xColumn = ASource.XColumnRef;
  XColumnRef = nullptr;
  ASource.XColumnRef = nullptr;
  Columns = std::move(ASource.Columns);
  ASource.Columns = std::make_unique<TColumnCollection>(10, 10, Columns->FixedRows);
  BindColumns();
  ASource.BindColumns();
  LineNumbers = ASource.LineNumbers;
  ColumnLetters = ASource.ColumnLetters;
  Grid = ASource.Grid;
  KeepRatio = ASource.KeepRatio;
  XColumnRef = xColumn;
  NameAsConnection = ASource.NameAsConnection;
  ViewState = ASource.ViewState;
  InitialColumnCount = ASource.InitialColumnCount;
  Disconnect();
  DefaultFor = Clone(ASource.DefaultFor.get());
  SetFont(ASource.Font.get());
}

std::unique_ptr<TColumnCollection> TTable::ReleaseColumns() {
  std::unique_ptr<TColumnCollection> released = std::move(Columns);
  Columns = std::make_unique<TColumnCollection>(10, 10, released->FixedRows);
  XColumnRef = nullptr;
  BindColumns();
  return released;
}

// ---- the element -----------------------------------------------------------------------------

void TTable::Connect(const TChanDescription* Source, bool ARePosition) {
  if (!Source && !DefaultFor) return;
  std::unique_ptr<TChanDescription> source = Clone(Source ? Source : DefaultFor.get());
  std::string name = DefaultNameOfSource(source.get());
  TFAT* owner = OwnerCollection();
  if (owner) name = owner->UniqueName(name, this);
  SetName(name);
  if (ARePosition && owner) owner->Reposition(this);
  std::unique_ptr<TColumnCollection> columns = BuildDefaultColumns(source.get());
  Init(std::move(columns), true, false, true, false, 2, TTableBackground{}, nullptr, std::move(source));
}

TFAT* TTable::OwnerCollection() const { return ActivityTables(); }

bool TTable::IsMeasured() const {
  for (int32_t i = 0; i < Columns->Count; ++i)
    if (::IsMeasured(Columns->Column(i)->Source.get())) return true;
  return false;
}

std::unique_ptr<TColumnCollection> TTable::BuildDefaultColumns(const TChanDescription* ASource) {
  const bool manual = IsManualActivity();
  auto set = std::make_unique<TColumnCollection>(10, 10, -1);
  uint8_t lineKind = 1, marker = 3;
  if (IsEventBasedActivity()) {
    lineKind = 0;
  } else if (manual) {
    lineKind = 0;
    marker = 17;
  }
  auto add = [&](std::unique_ptr<TChanDescription> source, int32_t number, uint8_t axisRole) {
    const TChannelInfo info =
        source ? ChannelInfo(source->Kind, source->Number, source->Name) : TChannelInfo{};
    const uint8_t colour = DefaultColumnColour(number);
    std::unique_ptr<TColumnType> column = TColumnType::CreateForSource(
        info.Name.empty() ? NotGivenMarker : info.Name, info.UnitText, std::move(source), info.Decimals,
        info.Minimum, info.Maximum, colour, lineKind, 1, marker, 1, number, false, true, true, axisRole, colour,
        nullptr);
    column->MakeNameUnique(*set);
    set->InsertColumn(std::move(column));
  };
  add(std::make_unique<TChanDescription>(manual ? ChanKind::RowNumber : ChanKind::Sensor, 0, "", nullptr), 1, AxisX);
  add(Clone(ASource), 2, AxisY1);
  return set;
}

void TTable::SyncSensorColumns() {
  NameAsConnection = 0;
  if (const TBoxPositions* box = ActivityBox()) {
    for (int32_t i = 0; i < Columns->Count; ++i) {
      const TColumnType& c = *Column(i);
      if (c.Kind() != ChanKind::Sensor || c.Source->Number > 255) continue;
      if (CompareTextIgnoreCase(box->ChannelName(static_cast<uint8_t>(c.Source->Number)), Name()) == 0) {
        NameAsConnection = static_cast<uint8_t>(i + 1);
        break;
      }
    }
  }
  for (int32_t i = 0; i < Columns->Count; ++i) {
    TColumnType& c = *Column(i);
    if (c.Kind() != ChanKind::Sensor) continue;
    const TChannelInfo info = ChannelInfo(c.Source->Kind, c.Source->Number, c.Source->Name);
    c.NameFromSensor = CompareNames(c.Name, info.Name) == 0;
    c.UnitFromSensor = CompareNames(c.UnitText, info.UnitText) == 0;
  }
}

bool TTable::SensorsAvailable(std::string& AMissing) {
  AMissing.clear();
  if (InterfaceNotListed()) return true;
  const TBoxPositions* box = ActivityBox();
  bool available = true;
  std::string missing;
  for (int32_t i = 0; i < Columns->Count; ++i) {
    const TColumnType& c = *Column(i);
    if (c.Kind() != ChanKind::Sensor) continue;
    const uint16_t position = c.Source->Number;
    if (position <= 255 && ChannelObject(static_cast<uint8_t>(position))) continue;
    available = false;
    const std::string name =
        box && position <= 255 ? box->PositionLabel(static_cast<uint8_t>(position)) : IntToText(position);
    if (!missing.empty()) missing += ",";
    missing += name;
  }
  if (!available) AMissing = missing;
  return available;
}

bool TTable::IsPureMeasurementTable() const {
  if (Columns->FixedRows != -1) return false;
  for (int32_t i = 0; i < Columns->Count; ++i)
    if (Columns->Column(i)->Kind() == ChanKind::ValueList) return true;
  return false;
}

bool TTable::IsDefaultLayout(const TChanDescription*& ASource, bool& AOwnsSource) {
  AOwnsSource = false;
  ASource = nullptr;
  if (Columns->Count < 2) return false;
  ASource = Column(1)->Source.get();
  if (!ASource || ASource->Kind != ChanKind::Sensor || ASource->Number == 0) return false;
  if (NameAsConnection != 2 || Columns->HasOld || !LineNumbers || ColumnLetters || Grid || KeepRatio || Font)
    return false;
  std::unique_ptr<TColumnCollection> defaults = BuildDefaultColumns(ASource);
  if (defaults->Count != Columns->Count) return false;
  for (int32_t i = 0; i < Columns->Count; ++i) {
    const TColumnType& a = *Column(i);
    const TColumnType& b = *defaults->Column(i);
    if (::Compare(a.Source.get(), b.Source.get()) != 0 || a.Number != b.Number || a.TimeUnit != b.TimeUnit ||
        a.Decimals != b.Decimals || !SameFloat(a.Minimum, b.Minimum) || !SameFloat(a.Maximum, b.Maximum) ||
        a.LineKind != b.LineKind || a.MarkerKind != b.MarkerKind || a.Colour != b.Colour ||
        a.LineWidth != b.LineWidth || a.Hidden != b.Hidden || a.NameFromSensor != b.NameFromSensor ||
        a.UnitFromSensor != b.UnitFromSensor || a.AxisRole != b.AxisRole)
      return false;
  }
  return true;
}

// ---- cells -----------------------------------------------------------------------------------

void TTable::SetValue(int32_t Position, int32_t Row, uint8_t Status, double Value, bool Notify) {
  TColumnType& c = *Column(Position - 1);
  if (IsMeasuredKind(c.Kind())) {
    if (Status == ValueStatus::Valid && c.TimeUnit != 0) Value /= TimeUnitToColumnCoef(c.TimeUnit);
    tMeasureColl* run = CurrentMeasurement();
    // A column whose channel is not in the run has no cell to take the value.
    if (run && c.ChannelIndex >= 0 && c.ChannelIndex < run->Count) run->SetValue(c.ChannelIndex, Row, Status, Value);
    return;
  }
  Columns->SetValueAndPropagate(Position, Row, Status, Value);
  if (Notify) SendTableNotice(platform::WM_TABLE_DATA_CHANGED, this);
}

void TTable::BackgroundValue(int32_t Series, int32_t Row, uint8_t& Status, double& Value) {
  if (Series != 1 && Series != 2) {
    Status = ValueStatus::Invalid;
    Value = 0.0;
    return;
  }
  TValueColl& values = Series == 1 ? *Columns->OldXValues : *Columns->OldYValues;
  values.GetValue(Row, Status, Value);
  if (Status == ValueStatus::Valid) Value *= Series == 1 ? Columns->OldXScale : Columns->OldYScale;
}

void TTable::DeleteBackgroundGraph() {
  TColumnCollection& c = *Columns;
  c.HasOld = false;
  c.OldXValues->Clear();
  c.OldYValues->Clear();
  c.OldShift = 0.0;
  c.OldXLabel.clear();
  c.OldYLabel.clear();
  c.UpdateScales();
  SendTableNotice(platform::WM_ITEM_CHANGED, this);
}

// ---- rows ------------------------------------------------------------------------------------

void TTable::InsertRows(int32_t At, int32_t N) {
  if (N <= 0) return;
  if (Columns->FixedRows == -1) {
    if (tMeasureColl* run = CurrentMeasurement()) run->InsertRows(At, N);
    return;
  }
  Columns->InsertRows(At, N);
  SendTableNotice(platform::WM_TABLE_DATA_CHANGED, this);
}

void TTable::DeleteRows(int32_t Start, int32_t Count, int32_t Step, bool RemoveSelected) {
  const int32_t rows = Columns->RowCount();
  if (Start < 1 || Step < 1) return;
  if (int64_t{Start} + Count - 1 > rows) Count = rows - Start + 1;
  if (Count <= 0) return;
  const bool following = Columns->FixedRows == -1;
  const int32_t selected = (Count - 1) / Step + 1;
  const int32_t end = Start + Count;  // the first row after the range
  // The ranges in the order the rows go, each in the positions left by the ones before: a
  // measurement loses its rows from the back, a table with its own rows from the front.
  std::vector<TRowRange> ranges;
  auto rowsAfter = [&] {
    if (end <= rows) ranges.push_back({end, rows - end + 1});
  };
  auto rowsBefore = [&] {
    if (Start > 1) ranges.push_back({1, Start - 1});
  };
  if (Step == 1) {
    if (RemoveSelected) {
      ranges.push_back({Start, Count});
    } else {
      rowsAfter();
      rowsBefore();
    }
  } else if (RemoveSelected) {
    for (int32_t j = 0; j < selected; ++j)
      ranges.push_back(following ? TRowRange{Start + (selected - 1 - j) * Step, 1} : TRowRange{Start + j * (Step - 1), 1});
  } else {
    rowsAfter();
    if (following) {
      for (int32_t j = selected - 1; j >= 0; --j) ranges.push_back({Start + j * Step + 1, Step - 1});
      rowsBefore();
    } else {
      rowsBefore();
      // The selection now starts at row 1, and each selected row stands right after the last.
      for (int32_t j = 0; j < selected; ++j) ranges.push_back({j + 2, Step - 1});
    }
  }
  DeleteRowRanges(ranges);
}

void TTable::DeleteRowRanges(const std::vector<TRowRange>& Ranges) {
  if (Ranges.empty()) return;
  if (Columns->FixedRows != -1) {
    Columns->DeleteRowRanges(Ranges);
    SendTableNotice(platform::WM_TABLE_DATA_CHANGED, this);
    return;
  }
  tMeasureColl* run = CurrentMeasurement();
  if (!run) return;
  // The measurement still announces every range; the tables that follow it take them all at
  // once instead of one notice at a time.
  const std::vector<TTable*> tables = FollowingTables(this);
  {
    TRowNoticesIgnored ignored;
    const std::vector<TRowRange> deleted = run->DeleteRowRanges(Ranges);
    for (TTable* table : tables) table->Columns->DeleteRowRanges(deleted);
  }
  for (TTable* table : tables) SendTableNotice(platform::WM_TABLE_DATA_CHANGED, table);
}

void TTable::SortRows(int32_t Position, bool Ascending, tMeasureColl* Measurement) {
  const int32_t rows = Columns->RowCount();
  if (rows <= 1 || Position < 1 || Position > Columns->Count) return;
  THourglass hourglass;
  std::vector<TTable*> refreshed;
  {
    TRowNoticesIgnored ignored;
    // The keys are read once, before anything moves: a formula column sorts by its values as
    // they were.
    std::vector<TValueRecord> keys(static_cast<size_t>(rows));
    for (int32_t r = 1; r <= rows; ++r) {
      TValueRecord& key = keys[static_cast<size_t>(r) - 1];
      key.Value = Columns->Value(Position, r, key.Status, Measurement, -1, CurrentTimeBase);
    }
    // Valid values first, by value; other statuses in rising order.
    auto before = [&](int32_t a, int32_t b) {
      const TValueRecord& x = keys[static_cast<size_t>(a) - 1];
      const TValueRecord& y = keys[static_cast<size_t>(b) - 1];
      if (x.Status != y.Status) return x.Status < y.Status;
      return x.Status == ValueStatus::Valid && ValueBefore(x.Value, y.Value);
    };
    std::vector<int32_t> order(static_cast<size_t>(rows));
    std::iota(order.begin(), order.end(), 1);
    std::stable_sort(order.begin(), order.end(),
                     [&](int32_t a, int32_t b) { return Ascending ? before(a, b) : before(b, a); });

    const bool following = Columns->FixedRows == -1;
    tMeasureColl* run = CurrentMeasurement();
    bool channelsMoved = false;
    if (run && following) {
      // A measured point stays whole: every channel of the run moves, not only those shown here.
      for (int32_t i = 0; i < run->Count; ++i) channelsMoved |= PermuteRows(*run->Channel(i), order);
    } else if (run) {
      std::vector<int32_t> done;
      for (int32_t i = 0; i < Columns->Count; ++i) {
        const TColumnType& c = *Column(i);
        const int32_t channel = c.ChannelIndex;
        if (!IsMeasuredKind(c.Kind()) || channel < 0 || channel >= run->Count) continue;
        if (std::find(done.begin(), done.end(), channel) != done.end()) continue;
        done.push_back(channel);
        channelsMoved |= PermuteRows(*run->Channel(channel), order);
      }
    }
    // Typed values go with their rows: in every table whose rows are the measured points.
    refreshed = following ? FollowingTables(this) : std::vector<TTable*>{this};
    for (TTable* table : refreshed)
      for (int32_t i = 0; i < table->Columns->Count; ++i) {
        TColumnType& c = *table->Column(i);
        if (c.Kind() == ChanKind::ValueList) PermuteRows(*c.Values, order);
      }
    if (channelsMoved)
      if (TTabDiagColl* all = ActivityTables())
        for (int32_t t = 0; t < all->Count; ++t) {
          TTable* table = all->Table(t);
          if (std::find(refreshed.begin(), refreshed.end(), table) == refreshed.end() &&
              ReadsMeasurement(*table->Columns))
            refreshed.push_back(table);
        }
    for (TTable* table : refreshed) ForgetComputedAfterReorder(*table->Columns);
  }
  for (TTable* table : refreshed) SendTableNotice(platform::WM_TABLE_DATA_CHANGED, table);
}

// ---- manual values, copies and runs ---------------------------------------------------------

void TTable::AskManualValues(platform::HWND Owner, int32_t Row) {
  if (!IsPureMeasurementTable()) return;
  tOWLcollection missing(8, 8);
  for (int32_t i = 0; i < Columns->Count; ++i) {
    const TColumnType& c = *Column(i);
    if (c.Kind() != ChanKind::ValueList) continue;
    uint8_t status = 0;
    Columns->Value(i + 1, Row, status, CurrentMeasurement(), -1, CurrentTimeBase);
    if (status == ValueStatus::Valid) continue;
    missing.Insert(static_cast<TObject*>(new temptydescription(i + 1, c.Name, c.UnitText)));
  }
  constexpr int32_t PerDialog = 5;
  while (missing.Count > 0) {
    tOWLcollection shown(PerDialog, PerDialog);
    while (shown.Count < PerDialog && missing.Count > 0) {
      shown.Insert(missing.At(0));
      missing.AtDelete(0);
    }
    if (ExecuteDialog(CreateGetManualsDlg(Owner, Name(), shown)) != ModalResult::Ok) break;
    for (int32_t k = 0; k < shown.Count; ++k) {
      const temptydescription& e = *shown.AtAs<temptydescription>(k);
      Columns->SetValueAndPropagate(e.ColumnNumber, Row, e.Status, e.Value);
    }
    SendTableNotice(platform::WM_TABLE_DATA_CHANGED, this);
  }
}

bool TTable::CopyColumnAsValues(int32_t Index, const std::string& NewName) {
  if (Index < 0 || Index >= Columns->Count) return false;
  TColumnType* source = Column(Index);
  auto copy = std::make_unique<TColumnType>(
      NewName, source->UnitText, std::make_unique<TChanDescription>(ChanKind::ValueList, 0, "", nullptr),
      source->Decimals, source->Minimum, source->Maximum, static_cast<uint8_t>(source->Colour), source->LineKind,
      source->LineWidth, source->MarkerKind, 1, 0, source->Hidden, false, false,
      source->AxisRole == AxisX ? AxisY1 : source->AxisRole, 9, 0);
  copy->MakeNameUnique(*Columns);
  TColumnType* added = copy.get();
  // A full set takes no ninth column.
  if (Columns->InsertColumn(std::move(copy))) return false;
  TTabDiagColl* tables = ActivityTables();
  const bool copied = Columns->FindBadFormula(FormulaCheckFlag()) == -1;
  if (copied) {
    DropDefaultName(false, true);
    if (tables) tables->ResolveColumnLinks();
    added->Colour = added->Number - 1;
    // Only the new column has no lists for the earlier runs yet; the others keep theirs.
    added->RebuildRunLists();
    added->ResetProcesses();
    SendTableNotice(platform::WM_TABLE_COLUMNS_CHANGED, this);
    SendTableNotice(platform::WM_ITEM_CHANGED, this);
    const int32_t from = Columns->IndexOfPointer(static_cast<TObject*>(source)) + 1;
    const int32_t to = Columns->IndexOfPointer(static_cast<TObject*>(added)) + 1;
    const int32_t rows = Columns->RowCount();
    for (int32_t r = 1; r <= rows; ++r) {
      uint8_t status = 0;
      const double value = Columns->Value(from, r, status, CurrentMeasurement(), -1, CurrentTimeBase);
      SetValue(to, r, status, value, false);
    }
  } else {
    const int32_t number = added->Number;
    for (int32_t i = 0; i < Columns->Count; ++i)
      if (Column(i)->Number == number) {
        Columns->DeleteColumn(i);
        break;
      }
    Columns->FindBadFormula(FormulaCheckFlag());
    if (tables) tables->ResolveColumnLinks();
  }
  SendTableNotice(platform::WM_TABLE_DATA_CHANGED, this);
  return copied;
}

void TTable::SelectRun(uint16_t Code, int32_t Run, TTabDiagColl* OtherTables) {
  TTable* other = nullptr;
  if (Code == EarlierRunInserted) {
    Columns->ComputeFormulaValues(CurrentMeasurement());
    other = OtherTables ? OtherTables->FindTable(Name()) : nullptr;
    // Its own values stand in for this table's only where the kinds agree column by column.
    for (int32_t i = 0; other && i < Columns->Count && i < other->Columns->Count; ++i) {
      const uint8_t kind = other->Column(i)->Kind();
      if ((kind == ChanKind::Formula || kind == ChanKind::ValueList) && kind != Column(i)->Kind()) other = nullptr;
    }
    if (other) {
      TOldMeasurements* runs = PreviousMeasurements();
      if (Run >= 0 && Run < runs->Count) other->Columns->ComputeFormulaValues(runs->Measurement(Run));
    }
  }
  for (int32_t i = 0; i < Columns->Count; ++i) {
    TColumnType* c = Column(i);
    TColumnType* from = c;
    if (other) {
      TColumnType* d = i < other->Columns->Count ? other->Column(i) : nullptr;
      from = d && (d->Kind() == ChanKind::Formula || d->Kind() == ChanKind::ValueList) ? d : nullptr;
    }
    c->RunsChanged(Code, Run, from);
  }
  if (Code == EarlierRunInserted)
    for (int32_t i = 0; i < Columns->Count; ++i) Column(i)->RunMarks.Add(11);
  SendTableNotice(platform::WM_TABLE_DATA_CHANGED, this);
}

bool TTable::ColumnHasPoints(int32_t Position) {
  TColumnType* x = Columns->XColumn();
  if (!x) return false;
  const int32_t xPosition = Columns->IndexOfPointer(static_cast<TObject*>(x)) + 1;
  const int32_t rows = Columns->RowCount();
  for (int32_t r = 1; r <= rows; ++r) {
    uint8_t xs = 0, ys = 0;
    Columns->Value(xPosition, r, xs, CurrentMeasurement(), -1, CurrentTimeBase);
    if (xs != ValueStatus::Valid) continue;
    Columns->Value(Position, r, ys, CurrentMeasurement(), -1, CurrentTimeBase);
    if (ys == ValueStatus::Valid) return true;
  }
  return false;
}

bool TTable::HasPoints() {
  TColumnType* x = Columns->XColumn();
  if (!x) return false;
  const int32_t xPosition = Columns->IndexOfPointer(static_cast<TObject*>(x)) + 1;
  const int32_t rows = Columns->RowCount();
  for (int32_t r = 1; r <= rows; ++r) {
    uint8_t xs = 0;
    Columns->Value(xPosition, r, xs, CurrentMeasurement(), -1, CurrentTimeBase);
    if (xs != ValueStatus::Valid) continue;
    for (int32_t p = 1; p <= Columns->Count; ++p) {
      if (p == xPosition) continue;
      uint8_t ys = 0;
      Columns->Value(p, r, ys, CurrentMeasurement(), -1, CurrentTimeBase);
      if (ys == ValueStatus::Valid) return true;
    }
  }
  return false;
}
