#include "analysis/selection/SelectDataWindowU.h"

#include <cmath>

#include "data/processes/Process.h"
#include "data/tables/ColumnCollection.h"
#include "data/tables/ColumnType.h"
#include "data/tables/Table.h"
#include "data/tables/TableNotices.h"
#include "foundation/conversion/NumberText.h"
#include "foundation/text/LanguageFile.h"
#include "platform/win/Messages.h"
#include "shell/dialogs/MessageBoxes.h"
#include "shell/input/InputPanels.h"
#include "shell/utilities/UiUtilities.h"

namespace {

std::string rangeText, pointsText;
int32_t lastTypeIndex = -1;


}  // namespace

void LoadSelectDataTexts() {
  rangeText = Lstr(1046);
  pointsText = Lstr(1047);
}

void ResetSelectDataState() {
  rangeText.clear();
  pointsText.clear();
  lastTypeIndex = -1;
}

TSelectDataWindow::TSelectDataWindow(TComponent* AOwner, TTable* ATable, int32_t AColumn,
                                     tOWLcollection* ALineStyles, double ABegin, double AEnd, double, double, double,
                                     double)
    : TFunctionWindow(AOwner, ATable, AColumn, ALineStyles, 0, -1, 0, -1, 0, -1),
      SelectionBegin(ABegin),
      SelectionEnd(AEnd) {
  SetName("SelectDataWindow");
  SetCaption("Select/Remove Data");
  HelpTopic = 30;
  HandKeysToGraph();
  OkSpeed->SetBounds(268, 214, 25, 25);
  CancelSpeed->SetBounds(294, 214, 25, 25);
  StartButton->SetBounds(0, 0, 0, 0);
  bu_start->SetVisible(false);
  li_typelist->SetWidth(94);
  id_aa->SetBounds(64, 214, 44, id_aa->Height());
  id_bb->SetBounds(176, 214, 44, id_bb->Height());
  id_cc->SetVisible(false);
  id_dd->SetVisible(false);
  id_addtable->SetVisible(false);
  UpBegin = PlaceSpeedButton(this, "UpBegin", 108, 214, 12, 12, "+");
  DownBegin = PlaceSpeedButton(this, "DownBegin", 108, 226, 12, 12, "-");
  UpEnd = PlaceSpeedButton(this, "UpEnd", 221, 215, 12, 12, "+");
  DownEnd = PlaceSpeedButton(this, "DownEnd", 221, 226, 12, 12, "-");
  AllSpeed = PlaceSpeedButton(this, "AllSpeed", 188, 6, 19, 18, "A");
  NoneSpeed = PlaceSpeedButton(this, "NoneSpeed", 208, 6, 19, 18, "N");
  EvenSpeed = PlaceSpeedButton(this, "EvenSpeed", 228, 6, 19, 18, "E");
  OddSpeed = PlaceSpeedButton(this, "OddSpeed", 248, 6, 19, 18, "O");
  ToggleSpeed = PlaceSpeedButton(this, "ToggleSpeed", 280, 6, 19, 18, "T");
  auto button = [this](const char* name, int32_t l, const char* caption) {
    auto* b = PlaceControl(new TButton(this), this, name, l, 248, 50, 25);
    b->SetCaption(caption);
    return b;
  };
  allBtn = button("allBtn", 0, "All");
  NoneBtn = button("NoneBtn", 55, "None");
  EvenBtn = button("EvenBtn", 110, "Even");
  OddBtn = button("OddBtn", 165, "Odd");
  Label1 = PlaceLabel(this, "Label1", 0, 220, 62, true);
  Label2 = PlaceLabel(this, "Label2", 120, 220, 54, true);
  Label3 = PlaceLabel(this, "Label3", 368, 20, 40, false);
  Label4 = PlaceLabel(this, "Label4", 368, 44, 40, false);

  allBtn->OnClick = [this](TObject*) {
    if (auto* g = PointGraph()) g->AllPoints();
  };
  NoneBtn->OnClick = [this](TObject*) {
    if (auto* g = PointGraph()) g->NonePoints();
  };
  EvenBtn->OnClick = [this](TObject*) {
    if (auto* g = PointGraph()) g->EvenPoints();
  };
  OddBtn->OnClick = [this](TObject*) {
    if (auto* g = PointGraph()) g->OddPoints();
  };
  AllSpeed->OnClick = [this](TObject*) { allBtn->Click(); };
  NoneSpeed->OnClick = [this](TObject*) { NoneBtn->Click(); };
  EvenSpeed->OnClick = [this](TObject*) { EvenBtn->Click(); };
  OddSpeed->OnClick = [this](TObject*) { OddBtn->Click(); };
  ToggleSpeed->OnClick = [this](TObject*) {
    if (auto* g = PointGraph()) g->tryinsdel(true, true);
  };
  const std::pair<TSpeedButton*, int32_t> steps[] = {{UpBegin, 1}, {DownBegin, 2}, {UpEnd, 3}, {DownEnd, 4}};
  for (const auto& [b, action] : steps) {
    const int32_t a = action;
    b->OnMouseDown = [this, a](TObject*, TMouseButton, TShiftState, int, int) {
      StartRepeat([this, a] { StepEdge(a); }, SpinFirstDelay, SpinRepeatDelay);
    };
    b->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { StopRepeat(); };
  }
  for (TRadioButton* option : {id_addcolumn, id_replacecolumn})
    option->OnClick = [this](TObject*) {
      if (Mode == 1 && Graph) Graph->Invalidate();
    };
}

TSelectDataWindow::~TSelectDataWindow() { lastTypeIndex = li_typelist->ItemIndex(); }

void TSelectDataWindow::RegisterSpinEdits() {
  AddSpinEdit(id_aa, UpBegin, DownBegin);
  AddSpinEdit(id_bb, UpEnd, DownEnd);
}

void TSelectDataWindow::KeepEditReferences() {
  ParamEdit1 = id_aa;
  ParamLabel1 = Label1;
  ParamUnit1 = Label3;
  ParamEdit2 = id_bb;
  ParamLabel2 = Label2;
  ParamUnit2 = Label4;
  ParamEdit3 = ParamLabel3 = ParamUnit3 = nullptr;
}

void TSelectDataWindow::Setup() {
  TFunctionWindow::Setup();
  if (lastTypeIndex >= 0 && lastTypeIndex < li_typelist->Items().Count()) {
    li_typelist->SetItemIndex(lastTypeIndex);
    TypeListSelect();
  }
}

void TSelectDataWindow::CreateDrawWindow(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom) {
  TypeTable = {{rangeText, 1}, {pointsText, 2}};
  Graph = new tselectareadrawwindow(*this, Left, Top, Right - Left, Bottom - Top, SelectionBegin, SelectionEnd);
  id_addcolumn->SetChecked(true);
  SetResultCaptions(1024, 1025, 0);
  st_FunctionType->SetCaption(Lstr(573));
  Process = std::make_unique<TProcess>();
  LoadProcessData();
}

void TSelectDataWindow::ShowPointButtons(bool On) {
  for (TControl* c : std::initializer_list<TControl*>{allBtn, OddBtn, EvenBtn, NoneBtn, AllSpeed, OddSpeed, EvenSpeed,
                                                      NoneSpeed, ToggleSpeed})
    c->SetVisible(On);
  KeyboardBtn->SetVisible(!On);
  if (On) SetInputPanel(0, true);
}

void TSelectDataWindow::TypeSelected(int32_t Type) {
  const int32_t mode = 3 - Type;
  if (mode != 1 && mode != 2) return;
  if (mode == Mode && Graph) {
    if (auto* g = PointGraph()) {
      g->reset();
      ShowPointButtons(true);
    } else if (auto* r = RangeGraph()) {
      r->InitSelection();
      ShowPointButtons(false);
    }
    RedrawGraph();
  } else if (Graph) {
    const int32_t l = Graph->Left(), t = Graph->Top(), w = Graph->Width(), h = Graph->Height();
    tGraphDrawWindow* next = nullptr;
    if (mode == 1) {
      next = new tselectdrawwindow(*this, l, t, w, h);
      id_aa->SetReadOnly(true);
      id_bb->SetReadOnly(true);
      UpEnd->SetVisible(false);
      DownEnd->SetVisible(false);
    } else {
      next = new tselectareadrawwindow(*this, l, t, w, h, SelectionBegin, SelectionEnd);
      id_aa->SetReadOnly(false);
      id_bb->SetReadOnly(false);
      for (TControl* c : {UpBegin, DownBegin, UpEnd, DownEnd}) c->SetVisible(true);
    }
    tGraphDrawWindow* old = Graph;
    Mode = mode;
    Graph = next;
    delete old;
    next->GridVisible = ch_gridvisible->Checked();
    next->Rebuild();
    ShowPointButtons(mode == 1);
    RedrawGraph();
  }
  bool ready = false;
  if (auto* g = PointGraph()) ready = !g->Selection.empty();
  if (auto* r = RangeGraph()) ready = r->Valid && r->Edges.Begin.Row != r->Edges.End.Row;
  SetResultReady(ready, true);
}

void TSelectDataWindow::SetResultReady(bool Ready, bool SetFocus) {
  bool focus = SetFocus;
  if (Mode == 1) {
    focus = false;
  } else if (Ready && SetFocus && (id_aa->Focused() || id_bb->Focused())) {
    focus = false;
  }
  TFunctionWindow::SetResultReady(Ready, focus);
}

void TSelectDataWindow::RedrawGraph() {
  TFunctionWindow::RedrawGraph();
  if (auto* r = RangeGraph(); r && r->Valid) r->SelectionToEdits();
}

void TSelectDataWindow::ColumnListSelect() {
  TFunctionWindow::ColumnListSelect();
  LoadProcessData();
  if (Mode == 1 && Graph) Graph->Invalidate();
}

void TSelectDataWindow::TypeListSelect() {
  TFunctionWindow::TypeListSelect();
  if (Mode == 1 && Graph) Graph->Invalidate();
}

void TSelectDataWindow::EditChanged(TObject* Sender) {
  if (Mode == 1) {
    TFunctionWindow::EditChanged(Sender);
    return;
  }
  if (!EditsActive || (Sender != id_aa && Sender != id_bb)) return;
  if (auto* graph = RangeGraph()) graph->EdgesTyped(Sender == id_aa);
}

void TSelectDataWindow::StepEdge(int32_t Action) {
  if (auto* g = PointGraph()) {
    if (Action == 1) g->NextPoint();
    if (Action == 2) g->PreviousPoint();
    return;
  }
  if (auto* graph = RangeGraph()) graph->StepEdgeEdit(Action <= 2, Action % 2 == 1 ? 1 : -1);
}

std::vector<int32_t> TSelectDataWindow::PickedRows() const {
  std::vector<int32_t> rows;
  const TColumnView& view = View();
  if (auto* g = PointGraph()) {
    for (int32_t shown : g->Selection) {
      const int32_t r = InputRising ? shown : view.DataRow(shown);
      if (r > 0) rows.push_back(r);
    }
  } else if (auto* graph = RangeGraph()) {
    const int32_t first = graph->Edges.Begin.Row, last = graph->Edges.End.Row;
    if (InputRising) {
      for (int32_t r = first; r >= 1 && r <= last; ++r) rows.push_back(r);
    } else if (ch_sort->Checked()) {
      for (int32_t p = first; p >= 1 && p <= last; ++p)
        if (const int32_t r = view.DataRow(p); r > 0) rows.push_back(r);
    } else {
      const double low = graph->Edges.Begin.X, high = graph->Edges.End.X;
      for (int32_t r = 1; r <= view.RowCount(); ++r) {
        double x = 0;
        if (RowX(r, x) && x >= low && x <= high) rows.push_back(r);
      }
    }
  }
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

bool TSelectDataWindow::ApplySelection(bool Keep) {
  if (::MessageBox(Handle(), Lstr(Keep ? 467 : 480), Lstr(470), 36) != mrYes) return false;
  const int32_t rowCount = Table->Columns->RowCount();
  std::vector<TRowRange> ranges;
  auto* range = RangeGraph();
  if (range && InputRising)
    ranges = StretchDeletions(range->Edges.Begin.Row, range->Edges.End.Row, rowCount, Keep);
  else
    ranges = DeletionRanges(PickedRows(), rowCount, Keep);
  Table->DeleteRowRanges(ranges);
  if (Mode == 1) {
    TColumnType* c = Table->Column(DataColumn - 1);
    c->LineKind = 0;
    c->MarkerKind = 3;
    SendTableNotice(platform::WM_TABLE_COLUMNS_CHANGED, Table);
    SendTableNotice(platform::WM_ITEM_CHANGED, Table);
  }
  return true;
}

std::unique_ptr<TColumnType> TSelectDataWindow::CreateResultColumn(TColumnType&, bool) { return nullptr; }
