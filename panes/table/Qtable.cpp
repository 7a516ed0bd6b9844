#include "panes/table/Qtable.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

#include "data/activity/ActivityServices.h"
#include "data/measurement/MeasureColl.h"
#include "data/tables/ColumnType.h"
#include "data/tables/SourceNames.h"
#include "data/tables/TabDiagColl.h"
#include "data/tables/Table.h"
#include "data/tables/TableNotices.h"
#include "document/activity/ScreenDivision.h"
#include "foundation/collections/OWLcollection.h"
#include "foundation/collections/WaitRec.h"
#include "foundation/services/MainWindowServices.h"
#include "foundation/services/Palette.h"
#include "foundation/services/RunFlags.h"
#include "foundation/text/Fonts.h"
#include "foundation/text/LanTXTtype.h"
#include "foundation/text/LanguageFile.h"
#include "panes/grid/TabWin.h"
#include "panes/grid/model/GridClipboard.h"
#include "panes/table/InsDelDlg.h"
#include "panes/table/NewSortDialog.h"
#include "panes/table/model/RowRanges.h"
#include "panes/table/model/ScanPosition.h"
#include "panes/table/model/TableColumns.h"
#include "panes/table/model/TableMenuState.h"
#include "platform/ce/Utf8.h"
#include "platform/gdi/Canvas.h"
#include "platform/lcl/Forms.h"
#include "platform/win/Messages.h"
#include "platform/win/SystemMetrics.h"
#include "platform/win/qt/Clipboard.h"
#include "shell/dialogs/MessageBoxes.h"
#include "shell/mainwindow/Creators.h"
#include "shell/panes/PaneHost.h"
#include "shell/panes/model/ActivityItems.h"
#include "shell/panes/model/ScanMark.h"

namespace {

constexpr uint16_t VkInsert = 45;
constexpr uint32_t MbYesNo = 4, MbQuestion = 0x20;
constexpr int IdYes = 6;
constexpr TColor HeaderColor = 0x800000;
constexpr TColor PaneColor = 0xF6EEE7;

QColor QtColor(TColor c) { return QColor(c & 0xFF, c >> 8 & 0xFF, c >> 16 & 0xFF); }

bool Shown(const TColumnType& c) { return !c.Hidden && c.Kind() != ChanKind::Manual; }

// The table follows the measurement, which holds no value in its first channel.
bool EmptyMeasurement(TTable& table) {
  if (table.Columns->FixedRows != -1) return false;
  tMeasureColl* run = CurrentMeasurement();
  return !run || run->Count == 0 || run->ValueCount(0) == 0;
}

int32_t MeasuredRows() {
  tMeasureColl* run = CurrentMeasurement();
  return run && run->Count > 0 ? run->ValueCount(0) : 0;
}

// An event-based run goes on (Starting: it is about to).
bool EventRun(bool Starting) { return (Starting || RunActive()) && IsEventBasedActivity(); }

TTabDiagColl* ActivityTables() {
  TActivityServices* activity = CurrentActivity();
  return activity ? activity->TablesAndDiagrams() : nullptr;
}

// The table of the source that Item's name names; nil when it names none.
TTable* TableOfSourceItem(TObject* Item) {
  auto* named = dynamic_cast<TKestoObject*>(Item);
  TTabDiagColl* tables = ActivityTables();
  if (!named || !tables) return nullptr;
  const std::unique_ptr<TChanDescription> source = ChanDescriptionFromName(named->Name());
  return source ? dynamic_cast<TTable*>(tables->FindOrAddForChannel(source.get(), true, nullptr)) : nullptr;
}

// The program's font record as the class library's font; an empty face or height keeps the font's.
void AssignFontObject(TFont& font, const TFontObject& source) {
  if (!source.Name.empty()) font.SetName(source.Name);
  if (source.Height != 0) font.SetHeight(source.Height);
  font.SetStyle(source.Style & (fsBold | fsItalic | fsUnderline | fsStrikeOut));
  font.SetColor(source.Color);
}

}  // namespace

TPaneServices* CreateTablePane(TWinControl* Parent, TPaneServices* Old, TObject* Item) {
  auto* table = dynamic_cast<TTable*>(Item);
  // Any other item names a source: the activity's table of it, made when missing.
  if (!table) table = TableOfSourceItem(Item);
  if (!table) return nullptr;
  TQtable* pane = nullptr;
  if (Old) {
    pane = Create<TQtable>(Old, table);
  } else {
    pane = Create<TQtable>(static_cast<TPaneServices*>(nullptr), table);
    pane->SetParent(Parent);
  }
  return pane;
}

TQtable::TQtable(TPaneServices* Old, TTable* ATable) : TTableGraphQuad(Old, pkTABLE, ATable) {
  SetColor(PaneColor);
  Table = ATable;
  BorderX = platform::GetSystemMetrics(platform::SM_CXBORDER);
  BorderY = platform::GetSystemMetrics(platform::SM_CYBORDER);
  RecomputeState();
  MakeGrid();
  AltPopupHandler = [this](TObject*) { EditTableClick(); };
}

TQtable::~TQtable() {
  HeaderFont.reset();
  ReleaseLineDescs();
}

void TQtable::RecomputeState() {
  SensorsMissing = Table && !Table->SensorsAvailable(MissingSensorsText);
  NoColumns = !Table || Table->Columns->VisibleColumnCount() == 0;
}

bool TQtable::PureMeasurementTable() const {
  if (!Table || Table->Columns->FixedRows != -1) return false;
  for (int32_t i = 0; i < Table->Columns->Count; ++i)
    if (Table->Column(i)->Kind() == ChanKind::ValueList) return false;
  return true;
}

void TQtable::MakeGrid() {
  ExtraRow = false;
  Grid = new TTabWin(this, Table);
  Grid->OnRowChange = [this](TObject*) { ScanRowChanged(); };
  Grid->OnScrollBarChange = [this](TObject*) { HeaderChanged(); };
  Grid->SetVisible(!SensorsMissing && !NoColumns);
}

int32_t TQtable::HeaderHeight() const {
  const int32_t h = HeaderTextHeight;
  return Table && Table->ColumnLetters ? 3 * h + 5 : 2 * h + 3;
}

void TQtable::LayoutGrid() {
  if (!Grid || !Table) return;
  const int32_t hh = HeaderHeight();
  Grid->SetBounds(-BorderX, hh - BorderY, Width() + 2 * BorderX, std::max(0, Height() + 2 * BorderY - hh));
}

void TQtable::AfterCreate() {
  TTableGraphQuad::AfterCreate();
  if (SensorsMissing || NoColumns) Grid->Hide();
  AddStepRow();
  HeaderFont = std::make_unique<TFont>();
  if (Table && Table->Font)
    AssignFontObject(*HeaderFont, *Table->Font);
  else
    HeaderFont->Assign(Application && Application->MainForm ? *Application->MainForm->Font() : *Font());
  HeaderFont->SetStyle(HeaderFont->Style() | fsBold);
  HeaderFont->SetColor(HeaderColor);
  HeaderTextHeight = QFontMetrics(HeaderFont->QtFont()).height();
  RowsShown = 0;
  UpdateQuad();
  FocusGrid();
  Grid->SetSelection({1, 1, 2, 2}, 1, 1);
  Grid->ScrollIntoView(1, 1);
  LayoutGrid();
}

void TQtable::AddStepRow() {
  if (ExtraRow || !EventRun(false) || !PureMeasurementTable()) return;
  Grid->AppendRows(1);
  ExtraRow = true;
}

void TQtable::UpdateQuad() {
  if (!Constructed || SensorsMissing || NoColumns || !Table || Table->Columns->FixedRows != -1) return;
  CatchUp(MeasuredRows());
}

void TQtable::CatchUp(int32_t N) {
  if (!Table || N <= 0 || N <= RowsShown) return;
  const int32_t added = N - RowsShown;
  Table->Columns->UpdateRowCount(N);
  if (!ExtraRow)
    Grid->AppendRows(added);
  else
    Grid->InsertRows(Grid->RowCount() - 1, added, true);
  if (Table->Columns->RowDependent) Grid->InvalidateGrid();
  RowsShown = N;
}

void TQtable::DataChanged() {
  RowsShown = 0;
  const bool focused = Grid && Grid->Focused();
  if (Grid) Grid->Free();
  MakeGrid();
  AddStepRow();
  LayoutGrid();
  if (focused) Grid->SetFocus();
  Invalidate();
}

void TQtable::UpdateCaption() {
  if (!Table || !Grid) {
    TTableGraphQuad::UpdateCaption();
    return;
  }
  platform::SendMessage(MainWindowHandle(), WM_GRID_UNDO_DROPPED, 0, 0);
  Table->RecalcDerivedColumns(false);
  RecomputeState();
  Grid->SetVisible(!SensorsMissing && !NoColumns);
  SetScreenCursor(crHourGlass);
  TTableGraphQuad::UpdateCaption();
  auto copy = std::make_unique<TGridSelection>(Grid->Selection());
  const int32_t col = Grid->CurCol(), row = Grid->CurRow(), top = Grid->TopRow();
  DataChanged();
  UpdateQuad();
  if (copy->Count() > 0 && Grid->RowCount() > 0) {
    Grid->ApplySelection(std::move(copy), false, std::clamp(col, 1, Grid->ColCount()),
                         std::clamp(row, 1, Grid->RowCount()));
    Grid->SetTopRow(top);
  }
  SetScreenCursor(crNone);
}

void TQtable::ItemDataChanged() {
  if (Grid) Grid->InvalidateGrid();
}

void TQtable::FocusGrid() {
  TWinControl* parent = Parent();
  if (!IsVisible() || !Grid || !Grid->Visible() || !Grid->Enabled() || !parent || !parent->IsVisible()) return;
  if (parent->Widget()) parent->Widget()->raise();
  Grid->SetFocus();
}

void TQtable::SetFocus() {
  TTableGraphQuad::SetFocus();
  if (!Grid || !Grid->Visible()) return;
  if (EditDialogOpen)
    FocusPending = true;
  else
    FocusGrid();
}

void TQtable::Resized() {
  TTableGraphQuad::Resized();
  if (Table) LayoutGrid();
}

void TQtable::HeaderChanged() {
  // The header cells follow the grid's client width.
  Invalidate();
}

void TQtable::ScanRowChanged() {
  if (!DiagramScanMark() || !Grid) return;
  TScanPosition record;
  record.Kind = ScanTableRow;
  record.Row = Grid->CurRow();
  platform::SendMessage(MainWindowHandle(), platform::WM_SCAN_POSITION, static_cast<platform::WPARAM>(Handle()),
                        std::make_unique<TScanPositionPayload>(record));
}

// ---- painting ------------------------------------------------------------------------------------

void TQtable::Paint() {
  TTableGraphQuad::Paint();
  platform::Canvas* dc = platform::CanvasFromHandle(Canvas()->Handle());
  if (!dc || !Table) return;
  QPainter& p = dc->Painter();
  p.save();
  const int32_t cw = ClientWidth(), ch = ClientHeight();
  if (SensorsMissing || NoColumns) {
    const QRect box(cw / 10, ch / 10, cw - 2 * (cw / 10), ch - 2 * (ch / 10));
    const std::string text = SensorsMissing ? LstrFmt(890, MissingSensorsText) : Lstr(485);
    p.setPen(QtColor(PaletteColor(1)));
    p.setFont(Font()->QtFont());
    p.drawText(box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, QString::fromStdString(text));
    p.restore();
    return;
  }
  const int32_t h = HeaderTextHeight, hh = HeaderHeight();
  std::vector<const TColumnType*> shown;
  for (int32_t i = 0; i < Table->Columns->Count; ++i)
    if (Shown(*Table->Column(i))) shown.push_back(Table->Column(i));
  const int32_t n = static_cast<int32_t>(shown.size());
  const int32_t sb = Grid->ScrollBarShown() ? platform::GetSystemMetrics(platform::SM_CXVSCROLL) : 0;
  const int32_t rnw = Grid->RowNumberWidth();
  const int32_t r = rnw - BorderX;
  const int32_t w = n > 0 ? std::max(1, (cw - sb - rnw) / n) : 1;
  p.setPen(QPen(Qt::black, 1));
  p.drawLine(r, 2 * h + 2, cw - sb + BorderX, 2 * h + 2);
  for (int32_t i = 0; i < n; ++i) p.drawLine(rnw + i * w - 1, 0, rnw + i * w - 1, hh);
  p.drawLine(cw - sb, 0, cw - sb, hh);
  if (HeaderFont) p.setFont(HeaderFont->QtFont());
  p.setPen(QtColor(HeaderColor));
  const QFontMetrics fm(p.font());
  auto centred = [&](int32_t x, int32_t y, const std::string& s) {
    const QString q = QString::fromStdString(s);
    p.drawText(x - fm.horizontalAdvance(q) / 2, y + fm.ascent(), q);
  };
  for (int32_t k = 0; k < n; ++k) {
    p.save();
    p.setClipRect(QRect(r + 2 + k * w, 2, w - 2, 2 * h), Qt::IntersectClip);
    const int32_t x = r + k * w + w / 2;
    centred(x, 0, shown[static_cast<size_t>(k)]->Name);
    if (!shown[static_cast<size_t>(k)]->UnitText.empty()) centred(x, h, "(" + shown[static_cast<size_t>(k)]->UnitText + ")");
    p.restore();
  }
  if (Table->ColumnLetters) {
    const auto& labels = ColumnLabels();
    for (int32_t k = 0; k < n; ++k) {
      p.save();
      p.setClipRect(QRect(r + 2 + k * w, 2 * h + 2, w - 2, h + 3), Qt::IntersectClip);
      const size_t number = static_cast<size_t>(std::max(0, shown[static_cast<size_t>(k)]->Number));
      if (number < labels.size()) centred(r + k * w + w / 2, 2 * h + 3, labels[number]);
      p.restore();
    }
  }
  p.restore();
}

// ---- base operations for the analysis tools --------------------------------------------------------

int32_t TQtable::CurrentColumn(bool ForAnalysis) {
  return Table && Grid ? CursorColumnPosition(*Table, Grid->CurCol(), ForAnalysis) : 0;
}

tOWLcollection* TQtable::GetLineDescs() {
  ReleaseLineDescs();
  if (Table) UpdateLineDescs(*Table->Columns, LineDescs);
  return LineDescs.get();
}

void TQtable::ReleaseLineDescs() { LineDescs.reset(); }

const tselcol* TQtable::CellSelection() {
  if (!Grid) return nullptr;
  const TGridSelection& s = Grid->Selection();
  return s.LastRowPlus1() - s.FirstRow() > 1 ? &s : nullptr;
}

std::array<const char*, 10> TQtable::AnalysisKeys() const {
  return {"SelectRemoveData2", "SmoothGraph2", "Derivative2", "Integral2", "Slope2",
          "Area2",             "Functionfit2", "Signalanalysis2", "Summary2", "Histogram2"};
}

// ---- messages and keys ---------------------------------------------------------------------------

void TQtable::KeyDown(uint16_t& Key, TShiftState Shift) {
  const bool paste = (Key == VkInsert && (Shift & ssShift)) || (Key == 'V' && (Shift & ssCtrl));
  if (paste && Table && Table->Columns->Count == 0) {
    CreateColumnsFromClipboard();
    if (Grid) platform::SendMessage(Grid->Handle(), platform::WM_PASTE, 0, 0);
    Key = 0;
    return;
  }
  TTableGraphQuad::KeyDown(Key, Shift);
}

platform::LRESULT TQtable::WndProc(platform::UINT Msg, platform::WPARAM WParam, platform::LPARAM LParam) {
  using namespace platform;
  switch (Msg) {
    case WM_ITEM_CHANGED:
      // The table is being deleted: nothing of the pane may reach it any more.
      if ((WParam & 1) && Table && LParam && NoticeTable(LParam) == Table) {
        StopMediaPlay();
        Table = nullptr;
        RecomputeState();
        DataChanged();
      }
      break;
    case WM_SCAN_POSITION:
      if (WParam != 0 && LParam != 0 && Grid) {
        const int32_t row = TScanPositionPayload::Of(LParam).Row;
        if (row >= 1 && row <= Grid->RowCount()) Grid->SelectRow(row - 1);
      }
      return 0;
    case WM_MEASUREMENT_ROWS:
      if (Table && Grid && Table->Columns->FixedRows == -1 && LParam != 0) {
        const TMeasurementRows rows = TMeasurementRowsPayload::Of(LParam);
        if (WParam == MeasurementValueSet) {
          bool shown = false;
          if (Table->Columns->ShowsChannel(rows.Second, shown) && shown) Grid->InvalidateGrid();
        } else if (WParam == MeasurementRowsDeleted) {
          Grid->DeleteRows(rows.First, rows.Second);
          RowsShown = std::min(RowsShown, Table->Columns->RowCount());
        } else if (WParam == MeasurementRowsInserted) {
          Grid->InsertRows(rows.First, rows.Second, false);
          RowsShown = Table->Columns->RowCount();
        }
      }
      return 0;
    case WM_FORMULA_LANGUAGE_CHANGED:
      if (Grid) Grid->InvalidateGrid();
      return 0;
    case WM_GRID_UNDO_DROPPED:
      if (Grid) Grid->ForgetUndo();
      return 0;
    case WM_GRID_STOP_REDRAW:
      if (Grid) Grid->SetRedraw(false);
      return 0;
    case WM_GRID_RESUME_REDRAW:
      if (Grid) {
        Grid->SetRedraw(true);
        Grid->InvalidateGrid();
      }
      return 0;
    default:
      break;
  }
  const LRESULT result = TTableGraphQuad::WndProc(Msg, WParam, LParam);
  if (Msg == WM_RUN_STARTED) {
    SendMessage(MainWindowHandle(), WM_GRID_UNDO_DROPPED, 0, 0);
    if (!ExtraRow && EventRun(true) && PureMeasurementTable() && Grid) {
      Grid->AppendRows(1);
      ExtraRow = true;
    }
  } else if (Msg == WM_RUN_ENDED && ExtraRow && Grid) {
    Grid->DeleteRows(Grid->RowCount(), 1);
    ExtraRow = false;
  }
  return result;
}

// ---- the menu ------------------------------------------------------------------------------------

void TQtable::BuildPopupMenu() {
  TTableGraphQuad::BuildPopupMenu();
  if (!PaneMenu) return;
  using H = TNotifyEvent;
  auto on = [this](void (TQtable::*f)()) { return H([this, f](TObject*) { (this->*f)(); }); };
  std::vector<std::string> keys;
  std::vector<TNotifyEvent> handlers;
  std::vector<TMenuItem**> refs;
  MenuItems.clear();
  // Every reference gets its slot first, so that the pointers into the map stay put.
  const char* const own[] = {"DisplayasaDiagram1", "Eraseallvalues2", "Sortrows1",   "CreateEdittable1",
                             "Changefont1",        "Insert1",         "Oddrows1",    "Evenrows1",
                             "Userdefined1",       "Sort1",           "Selectall1",  "Undo1",
                             "Cut1",               "Copy1",           "Paste1",      "Copycolumn2",
                             "Importdata1",        "Exportdata1",     "Delete1",     "Rows1",
                             "Edit1",              "NewTable",        "DeleteTable"};
  for (const char* key : own) MenuItems[key] = nullptr;
  auto add = [&](const char* key, TNotifyEvent handler, TMenuItem** ref) {
    keys.emplace_back(key);
    handlers.push_back(std::move(handler));
    refs.push_back(ref);
  };
  add("DisplayasaDiagram1", on(&TQtable::DisplayAsDiagramClick), &MenuItems["DisplayasaDiagram1"]);
  add("Eraseallvalues2", on(&TQtable::EraseValuesClick), &MenuItems["Eraseallvalues2"]);
  add("Sortrows1", {}, &MenuItems["Sortrows1"]);
  add("CreateEdittable1", on(&TQtable::EditTableClick), &MenuItems["CreateEdittable1"]);
  add("Changefont1", [](TObject*) { shell::NotImplemented(MainWindowHandle()); }, &MenuItems["Changefont1"]);
  const std::array<const char*, 10> analysis = AnalysisKeys();
  for (size_t i = 0; i < analysis.size(); ++i)
    add(analysis[i], [this, i](TObject*) { LaunchAnalysis(static_cast<int32_t>(i)); }, &AnalysisItems[i]);
  add("Insert1", on(&TQtable::InsertRowsClick), &MenuItems["Insert1"]);
  add("Oddrows1", on(&TQtable::DeleteOddRowsClick), &MenuItems["Oddrows1"]);
  add("Evenrows1", on(&TQtable::DeleteEvenRowsClick), &MenuItems["Evenrows1"]);
  add("Userdefined1", on(&TQtable::DeleteRowsClick), &MenuItems["Userdefined1"]);
  add("Sort1", on(&TQtable::SortClick), &MenuItems["Sort1"]);
  add("Selectall1", [this](TObject*) { if (Grid) Grid->SelectAll(); }, &MenuItems["Selectall1"]);
  add("Undo1", [this](TObject*) { if (Grid) Grid->Undo(); }, &MenuItems["Undo1"]);
  add("Cut1", [this](TObject*) { if (Grid) platform::SendMessage(Grid->Handle(), platform::WM_CUT, 0, 0); },
      &MenuItems["Cut1"]);
  add("Copy1", [this](TObject*) { if (Grid) platform::SendMessage(Grid->Handle(), platform::WM_COPY, 0, 0); },
      &MenuItems["Copy1"]);
  add("Paste1", on(&TQtable::PasteClick), &MenuItems["Paste1"]);
  add("Copycolumn2", {}, &MenuItems["Copycolumn2"]);
  add("DataAnalysis2", {}, &AnalysisItem);
  add("Importdata1", {}, &MenuItems["Importdata1"]);
  add("Exportdata1", {}, &MenuItems["Exportdata1"]);
  add("Delete1", {}, &MenuItems["Delete1"]);
  add("Rows1", {}, &MenuItems["Rows1"]);
  add("Edit1", {}, &MenuItems["Edit1"]);
  add("NewTable", [](TObject*) { if (TPaneHost* host = PaneHost()) host->NewTableClick(); }, &MenuItems["NewTable"]);
  add("DeleteTable", [this](TObject*) { if (Table) DeleteActivityItem(Table, ActivityTables()); },
      &MenuItems["DeleteTable"]);
  add("PlayColumnAsWav", {}, &PlaySoundItem);
  BindMenuItems(PaneMenu->Items(), keys, handlers, refs);
}

bool TQtable::UpdatePopupMenu() {
  TTableMenuFacts facts;
  facts.Running = RunActive();
  facts.SensorsMissing = SensorsMissing;
  facts.NoColumns = NoColumns;
  facts.EmptyMeasurement = Table && EmptyMeasurement(*Table);
  facts.ColumnCount = Table ? Table->Columns->Count : 0;
  facts.GridRows = Grid ? Grid->RowCount() : 0;
  facts.Connected = Table && Table->IsConnected();
  const TMenuStates states = TableMenuStates(facts);
  auto apply = [&](bool finalOnly) {
    for (const auto& [key, state] : states) {
      const bool final = key == "DisplayasaDiagram1" || key == "Changefont1" || key == "Importdata1" ||
                         key == "Exportdata1";
      if (final != finalOnly) continue;
      auto it = MenuItems.find(key);
      if (it == MenuItems.end() || !it->second) continue;
      if (!state.Visible) it->second->SetVisible(false);
      if (!state.Enabled) it->second->SetEnabled(false);
    }
  };
  apply(false);
  if (TMenuItem* copy = MenuItems["Copycolumn2"]; copy && states.at("Copycolumn2").Visible && Table) {
    copy->Clear();
    for (int32_t i = 0; i < Table->Columns->Count; ++i) {
      TMenuItem* child = copy->Add(Table->Column(i)->Name);
      child->OnClick = [this, i](TObject*) { CopyColumn(i); };
    }
    if (copy->Count() == 0) copy->SetVisible(false);
  }
  const bool answer = TTableGraphQuad::UpdatePopupMenu();
  apply(true);
  return answer;
}

// ---- commands ------------------------------------------------------------------------------------

void TQtable::EraseValuesClick() {
  if (!Table) return;
  if (Table->Columns->FixedRows == -1) {
    if (TPaneHost* host = PaneHost()) host->EraseAllValuesClick();
  } else if (::MessageBox(MainWindowHandle(), Lstr(863), Lstr(864), MbYesNo | MbQuestion) == IdYes) {
    Table->Columns->RecalcAll();
    if (Grid) Grid->InvalidateGrid();
    SendTableNotice(platform::WM_TABLE_DATA_CHANGED, Table);
  }
  SetFocus();
}

void TQtable::EditTableClick() {
  SetDiagramScanMark(false);
  platform::SendMessage(MainWindowHandle(), platform::WM_SCAN_POSITION, 0, 0);
  EditDialogOpen = true;
  FocusPending = false;
  const auto creators = MainWindowCreators();
  if (Table && creators->EditTable) {
    TTable* table = Table;
    uint8_t resultFlag = 0;
    const int32_t column = Table->Columns->VisibleColumnIndex(std::max(0, Grid ? Grid->CurCol() - 1 : 0));
    if (creators->EditTable(Parent(), table, column, resultFlag) == mrOk && Table) {
      platform::SendMessage(MainWindowHandle(), WM_GRID_UNDO_DROPPED, 0, 0);
      SendTableNotice(platform::WM_TABLE_COLUMNS_CHANGED, Table);
      platform::SendMessage(MainWindowHandle(), platform::WM_ITEM_CHANGED, static_cast<platform::WPARAM>(resultFlag) * 4,
                            std::make_unique<TTableNotice>(TableIdentity(Table)));
      EditDialogOpen = false;
      if (FocusPending) FocusGrid();
      Table->SetModified(true);
    }
  }
  EditDialogOpen = false;
}

void TQtable::DisplayAsDiagramClick() {
  if (Table) PostWaitRec(std::make_unique<TWaitRec>(wkDiagram, Table, 0));
}

int32_t TQtable::SortStartColumn() { return CurrentColumn(false); }

void TQtable::InsertRowsClick() {
  if (!Grid || Grid->RowCount() >= TGridSelection::MaxRows) return;
  const TGridSelection& s = Grid->Selection();
  const TRowSpan start = InsertStart(s.Count() ? s.FirstRow() : 0, s.Count() ? s.LastRowPlus1() - 1 : 0,
                                     Grid->RowCount());
  int32_t first = start.First, last = start.Last;
  const int32_t freeRows = TGridSelection::MaxRows - Grid->RowCount();
  if (ExecuteDialog(Create<TInsDlg>(Parent(), first, last, 1, Grid->RowCount() + 1, freeRows)) != mrOk) return;
  Grid->InsertTableRows(first, last - first + 1);
}

void TQtable::DeleteOddRowsClick() {
  if (!Grid || ::MessageBox(0, Lstr(480), Lstr(291), MbYesNo | MbQuestion) != IdYes) return;
  Grid->DeleteTableRows(1, Grid->RowCount(), 2, true);
}

void TQtable::DeleteEvenRowsClick() {
  if (!Grid || ::MessageBox(0, Lstr(480), Lstr(291), MbYesNo | MbQuestion) != IdYes) return;
  Grid->DeleteTableRows(2, Grid->RowCount(), 2, true);
}

void TQtable::DeleteRowsClick() {
  if (!Grid || Grid->RowCount() == 0) return;
  const TGridSelection& s = Grid->Selection();
  const TRowSpan start = DeleteStart(s.Count() ? s.FirstRow() : 0, s.Count() ? s.LastRowPlus1() - 1 : 0);
  int32_t first = start.First, last = start.Last, step = 1;
  bool remove = true;
  const int32_t rows = Grid->RowCount();
  if (ExecuteDialog(Create<TDelDlg>(Parent(), Lstr(984), Lstr(982), Lstr(983), Lstr(985), first, last, step, 1,
                                    rows, 1, rows, 1, rows, remove, Lstr(988), Lstr(989))) != mrOk)
    return;
  Grid->DeleteTableRows(first, last - first + 1, step, remove);
}

void TQtable::SortClick() {
  if (!Grid || !Table || Grid->RowCount() == 0) return;
  // Nothing to list: every column takes manual input.
  if (SortEntries(*Table).empty()) return;
  int32_t column = SortStartColumn();
  bool ascending = true;
  if (ExecuteDialog(Create<TNewSortDialog>(Parent(), column, Table, ascending)) != mrOk) return;
  Table->SortRows(column, ascending, CurrentMeasurement());
}

void TQtable::PasteClick() {
  if (Table && (Table->Columns->Count == 0 || Table->Columns->RowCount() == 0)) CreateColumnsFromClipboard();
  if (Grid) platform::SendMessage(Grid->Handle(), platform::WM_PASTE, 0, 0);
}

void TQtable::CopyColumn(int32_t Index) {
  if (!Table || Index < 0 || Index >= Table->Columns->Count) return;
  StopScanning();
  const std::string name = Table->Column(Index)->Name;
  TMenuItem* item = MenuItems["Copycolumn2"];
  std::string value = LstrFmt(582, name);
  if (!shell::QueryValue(item ? item->Caption() : std::string(), LstrByNameFmt("CopyingColumn", name), value, 8, 0, 0, {}))
    return;
  Table->CopyColumnAsValues(Index, value);
}

void TQtable::CreateColumnsFromClipboard() {
  if (!Table || !platform::OpenClipboard(Handle())) return;
  std::string text;
  {
    const auto data = platform::GetClipboardData(platform::CF_UNICODETEXT);
    platform::CloseClipboard();
    if (!data) return;
    std::u16string_view units(*data);
    if (const size_t zero = units.find(u'\0'); zero != std::u16string_view::npos) units = units.substr(0, zero);
    text = platform::Utf8FromUtf16(units);
  }
  const TBlockSize block = MeasureBlock(text);
  if (block.Width <= 0 || block.Height <= 0) return;
  AddColumnsForBlock(*Table, block.Width, Lstr(865));
  Table->Setup();
  SendTableNotice(platform::WM_ITEM_CHANGED, Table);
  const int32_t height = std::min(block.Height, TGridSelection::MaxRows);
  const int32_t rows = Table->Columns->RowCount();
  // After the last row: at row 0 of an empty table the run took nothing.
  if (rows < height && Grid) Grid->InsertTableRows(rows + 1, height - rows);
  if (Grid) Grid->GoToCell(1, 1, false, false);
  SetFocus();
}
