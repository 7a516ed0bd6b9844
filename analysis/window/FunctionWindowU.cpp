#include "analysis/window/FunctionWindowU.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "analysis/window/CloseDialogU.h"
#include "analysis/window/model/Results.h"
#include "data/formula/FormulaSyntax.h"
#include "data/processes/Process.h"
#include "data/tables/ColumnCollection.h"
#include "data/tables/ColumnType.h"
#include "data/tables/Table.h"
#include "foundation/collections/OWLcollection.h"
#include "foundation/text/LanguageFile.h"
#include "platform/ce/Clock.h"
#include "platform/gdi/Canvas.h"
#include "platform/lcl/Forms.h"
#include "shell/dialogs/MessageBoxes.h"
#include "shell/utilities/UiUtilities.h"

namespace {

constexpr uint32_t WarningStyle = 48;
constexpr TColor WindowColour = 169 | (192 << 8) | (226u << 16);
bool constructionFault = false;

bool NumericValidator(uint8_t t) {
  switch (t) {
    case vtInteger:
    case vtDigits:
    case vtReal:
    case vtRealGE0:
    case vtRealOrEmpty:
    case vtDigitsOrEmpty:
    case vtIntegerOrEmpty:
    case vtDigitsOrEmptyNoZero:
    case vtRealPercent:
    case vtDigitsNoZero:
      return true;
    default:
      return false;
  }
}


bool CanFocus(TControl* c) { return c && c->Visible() && c->Enabled(); }

}  // namespace

void SetFunctionWindowFault(bool Throw) { constructionFault = Throw; }

TEdit* TFunctionWindow::MakeEdit(const char* Name, int32_t Left, int32_t Top, int32_t Width) {
  return PlaceControl(new TEdit(this), this, Name, Left, Top, Width, 23);
}

TFunctionWindow::TFunctionWindow(TComponent* AOwner, TTable* ATable, int32_t AColumn, tOWLcollection* ALineStyles,
                                 double AXMin, double AXMax, double AYMin, double AYMax, double AY2Min,
                                 double AY2Max)
    : TKestoDialog(AOwner),
      XMin(AXMin),
      XMax(AXMax),
      YMin(AYMin),
      YMax(AYMax),
      Y2Min(AY2Min),
      Y2Max(AY2Max),
      LineStyles(ALineStyles),
      Table(ATable),
      DataColumn(AColumn) {
  if (constructionFault) throw std::runtime_error("analysis window fault");
  SetName("FunctionWindow");
  capPanel->SetVisible(false);
  ControlsPlaced = true;
  SetColor(WindowColour);
  SetClientSize(320, 240);

  id_columns = PlaceControl(new TComboBox(this), this, "id_columns", 8, 2, 72, 23);
  id_columns->SetStyle(csDropDownList);
  li_typelist = PlaceControl(new TComboBox(this), this, "li_typelist", 88, 2, 152, 23);
  li_typelist->SetStyle(csDropDownList);
  li_typelist->DropDownCount = 20;
  KeyboardBtn = PlaceControl(new TSpeedButton(this), this, "KeyboardBtn", 243, 0, 25, 25);
  KeyboardBtn->SetCaption("K");
  StartButton = PlaceControl(new TSpeedButton(this), this, "StartButton", 294, 0, 25, 25);
  StartButton->SetCaption(">");
  CancelSpeed = PlaceControl(new TSpeedButton(this), this, "CancelSpeed", 268, 236, 25, 25);
  CancelSpeed->SetCaption("X");
  OkSpeed = PlaceControl(new TSpeedButton(this), this, "OkSpeed", 294, 236, 25, 25);
  OkSpeed->SetCaption("OK");
  for (TSpeedButton* b : {KeyboardBtn, StartButton, CancelSpeed, OkSpeed}) b->SetFlat(true);
  id_aa = MakeEdit("id_aa", -2, 236, 70);
  id_bb = MakeEdit("id_bb", 72, 236, 70);
  id_cc = MakeEdit("id_cc", 144, 236, 70);
  id_dd = MakeEdit("id_dd", 216, 236, 50);
  Panel2 = PlaceControl(new TPanel(this), this, "Panel2", 0, 194, 17, 17);
  Panel2->SetColor(clWhite);
  Panel2->BevelOuter = bvNone;
  b_gridVisible = PlaceControl(new TSpeedButton(this), Panel2, "b_gridVisible", 0, 0, 17, 17);
  b_gridVisible->SetCaption("#");
  b_gridVisible->GroupIndex = 1;
  b_gridVisible->AllowAllUp = true;
  b_gridVisible->SetDown(true);
  id_hint = PlaceControl(new TStaticText(this), this, "id_hint", 152, 133, 192, 40);
  id_hint->SetVisible(false);
  Panel1 = PlaceControl(new TPanel(this), this, "Panel1", 180, 140, 140, 60);
  Panel1->BevelOuter = bvNone;
  Panel1->SetColor(WindowColour);
  id_addcolumn = PlaceControl(new TRadioButton(this), Panel1, "id_addcolumn", 2, 0, 136, 19);
  id_addcolumn->SetCaption("Add column");
  id_replacecolumn = PlaceControl(new TRadioButton(this), Panel1, "id_replacecolumn", 2, 19, 136, 19);
  id_replacecolumn->SetCaption("Replace column");
  id_addtable = PlaceControl(new TRadioButton(this), Panel1, "id_addtable", 2, 38, 136, 19);
  id_addtable->SetCaption("Add table");
  bu_start = PlaceControl(new TButton(this), this, "bu_start", 400, 0, 75, 25);
  bu_start->SetCaption("&Start");
  OkBtn = PlaceControl(new TButton(this), this, "OkBtn", 400, 30, 75, 25);
  OkBtn->SetCaption("Ok");
  OkBtn->ModalResult = mrOk;
  OkBtn->Default = true;
  CancelBtn = PlaceControl(new TButton(this), this, "CancelBtn", 400, 60, 75, 25);
  CancelBtn->SetCaption("Cancel");
  CancelBtn->ModalResult = mrCancel;
  CancelBtn->Cancel = true;
  ch_gridvisible = PlaceControl(new TCheckBox(this), this, "ch_gridvisible", 400, 90, 97, 17);
  ch_gridvisible->SetCaption("Show &grid");
  ch_gridvisible->SetVisible(false);
  ch_sort = PlaceControl(new TCheckBox(this), this, "ch_sort", 400, 110, 97, 17);
  ch_sort->SetCaption("Display sorted");
  ch_sort->SetChecked(true);
  ch_toFocus = PlaceControl(new TCheckBox(this), this, "ch_toFocus", 400, 130, 97, 17);
  st_FunctionType = PlaceControl(new TStaticText(this), this, "st_FunctionType", 400, 150, 80, 17);
  st_FunctionType->SetCaption("&Function type:");
  st_FunctionType->SetVisible(false);
  st_Column = PlaceControl(new TStaticText(this), this, "st_Column", 400, 170, 60, 17);
  st_Column->SetCaption("&Column:");
  st_Column->SetVisible(false);
  PrintBtn = PlaceControl(new TButton(this), this, "PrintBtn", 400, 190, 75, 25);
  PrintBtn->SetCaption("Print");
  Timer1 = new TTimer(this);
  Timer1->SetName("Timer1");
  Timer1->SetInterval(200);
  Timer1->SetEnabled(false);

  // The handlers.
  id_columns->OnSelect = [this](TObject*) { ColumnListSelect(); };
  li_typelist->OnSelect = [this](TObject*) { TypeListSelect(); };
  KeyboardBtn->OnClick = [this](TObject* s) { KeyboardBtnClick(s); };
  StartButton->OnClick = [this](TObject* s) { StartButtonClick(s); };
  CancelSpeed->OnClick = [this](TObject* s) { CancelSpeedClick(s); };
  OkSpeed->OnClick = [this](TObject* s) { OkSpeedClick(s); };
  b_gridVisible->OnMouseUp = [this](TObject* s, TMouseButton, TShiftState, int, int) { b_gridVisibleMouseUp(s); };
  ch_gridvisible->OnClick = [this](TObject* s) { ch_gridvisibleClick(s); };
  ch_sort->OnClick = [this](TObject* s) { ch_sortClick(s); };
  PrintBtn->OnClick = [this](TObject* s) { PrintBtnClick(s); };
  Timer1->SetOnTimer([this](TObject* s) { Timer1Timer(s); });
  OnPaint = [this](TObject* s) { FormPaint(s); };

  view_ = std::make_unique<TColumnView>(*Table, DataColumn, TViewWindow{XMin, XMax}, TViewWindow{YMin, YMax},
                                        TViewWindow{Y2Min, Y2Max});
  XColumnNo = view_->XColumnNo;
  KeepEditReferences();
  TFunctionWindow::ComputeDataRange();
}

TFunctionWindow::~TFunctionWindow() {
  // The graph reads the window while it goes.
  delete Graph;
  Graph = nullptr;
}

const TColumnView& TFunctionWindow::View() const {
  view_->DataColumn = DataColumn;
  view_->Sorted = Process && ch_sort->Checked() && ch_sort->Enabled();
  view_->Order = OrderKept && SortOrder.size() > 1 ? &SortOrder : Process ? &Process->PointRow : nullptr;
  return *view_;
}

void TFunctionWindow::AfterCreate() {
  TKestoDialog::AfterCreate();
  MakeValidEdits();
}

void TFunctionWindow::MakeValidEdits() {
  for (TEdit** edit : {&id_aa, &id_bb, &id_cc, &id_dd}) {
    ReplaceWithValidEdit(*edit, vtCustom, 0, 0, nullptr, nullptr, nullptr, false);
    (*edit)->OnChange = [this](TObject* s) { EditChanged(s); };
  }
  KeepEditReferences();
  if (EditsTakeReals()) {
    static_cast<tValidEdit*>(id_aa)->SetValidatorType(vtReal);
    if (MoreEditsTakeReals()) {
      static_cast<tValidEdit*>(id_bb)->SetValidatorType(vtReal);
      static_cast<tValidEdit*>(id_cc)->SetValidatorType(vtReal);
    }
  }
}

void TFunctionWindow::KeepEditReferences() {
  ParamEdit1 = id_aa;
  ParamEdit2 = id_bb;
  ParamEdit3 = id_cc;
}

void TFunctionWindow::Setup() {
  TKestoDialog::Setup();
  SetResultReady(false, true);
  SetHint("");
  FocusControl = nullptr;
  CreateDrawWindow(0, 27, 320, GraphBottom());
  li_typelist->Items().Clear();
  for (const TTypeEntry& t : TypeTable) li_typelist->Items().Add(t.Name);
  FitComboDropDownWidth(li_typelist);
  if (!TypeTable.empty()) {
    li_typelist->SetItemIndex(0);
    TypeSelected(1);
  }
  if (Graph) ch_gridvisible->SetChecked(Graph->GridVisible);
  b_gridVisible->SetDown(ch_gridvisible->Checked());

  id_columns->Items().Clear();
  int32_t remembered = -1;
  std::vector<int32_t> positions;
  for (int32_t i = 0; i < Table->Columns->Count; ++i) {
    const TColumnType* c = Table->Column(i);
    const tlinedesc* style = GraphLineStyle(i);
    if (!GraphDrawsRole(c->AxisRole) || c->Hidden || !style || style->Colour == 0 || !ColumnHasPoints(i + 1))
      continue;
    if (i + 1 == DataColumn) remembered = static_cast<int32_t>(positions.size());
    positions.push_back(i);
    id_columns->Items().Add(c->Name);
  }
  columnPositions_ = positions;
  FitComboDropDownWidth(id_columns);
  if (remembered < 0 && !positions.empty()) {
    DataColumn = positions.front() + 1;
    remembered = 0;
  }
  if (remembered >= 0) {
    id_columns->SetItemIndex(remembered);
    SelectColumn(DataColumn);
  }
  if (CanFocus(FocusControl)) FocusControl->SetFocus();
  SetBounds(0, 0, 320, 240);
}

void TFunctionWindow::SelectColumn(int32_t Column) {
  DataColumn = Column;
  ComputeDataRange();
  if (Graph) Graph->Rebuild();
  TypeSelected(li_typelist->ItemIndex() + 1);
}

void TFunctionWindow::ColumnListSelect() {
  const int32_t i = id_columns->ItemIndex();
  if (i < 0 || i >= static_cast<int32_t>(columnPositions_.size())) return;
  SelectColumn(columnPositions_[static_cast<size_t>(i)] + 1);
}

void TFunctionWindow::TypeListSelect() { TypeSelected(li_typelist->ItemIndex() + 1); }

bool TFunctionWindow::ComputeDataRange() {
  const TDataRange r = View().ComputeDataRange();
  if (r.Found) {
    DataXMin = r.XMin;
    DataXMax = r.XMax;
    DataYMin = r.YMin;
    DataYMax = r.YMax;
  }
  return r.Found;
}

bool TFunctionWindow::ColumnHasPoints(int32_t Position) { return Table->ColumnHasPoints(Position); }

const tlinedesc* TFunctionWindow::GraphLineStyle(int32_t Position) const {
  if (!LineStyles || Position < 0 || Position >= LineStyles->Count) return nullptr;
  return LineStyles->AtAs<tlinedesc>(Position);
}

void TFunctionWindow::LoadProcessData() {
  if (!Process) return;
  InputRising = View().LoadProcess(*Process, XFactor, RangeStart(), RangeEnd());
  ch_sort->SetEnabled(!InputRising);
  LoadingGuard = true;
  if (ch_sort->Enabled())
    ch_sort->SetChecked(DisplaySortedDefault());
  else
    ch_sort->SetChecked(true);
  LoadingGuard = false;
}

void TFunctionWindow::KeepColumnOrder() {
  TProcess all;
  TColumnView whole(*Table, DataColumn, {}, {}, {});
  whole.LoadProcess(all, XFactor, 0, -1);
  if (all.InputX.Count < 1) return;
  SortOrder = all.PointRow;
  OrderKept = true;
}

bool TFunctionWindow::RunProcess(int32_t Count, double A, double B, TProcess* AProcess) {
  TProcess* p = AProcess ? AProcess : Process.get();
  if (!p) return false;
  try {
    return p->Calculate(Count, A, B);
  } catch (const std::exception& e) {
    LastErrorText = e.what();
  } catch (...) {
    LastErrorText.clear();
  }
  p->Valid = false;
  p->ResultCode = ProcessRaised;
  return false;
}

void TFunctionWindow::ReportFailure(int32_t Code) {
  std::string message;
  if (Code == ProcessNotMonotonic)
    message = Lstr(519);
  else if (Code == ProcessRaised)
    message = LstrByNameFmt("MethodFailed", LastErrorText);
  else
    message = std::to_string(Code);
  SetHint(message);
  ::MessageBox(Handle(), message, Lstr(289), WarningStyle);
}

void TFunctionWindow::SetHint(const std::string& Text) {
  id_hint->SetCaption(Text);
  id_hint->SetVisible(!Text.empty());
}

void TFunctionWindow::SetResultCaptions(uint16_t Add, uint16_t Replace, uint16_t Table) {
  if (Add) id_addcolumn->SetCaption(Lstr(Add));
  if (Replace) id_replacecolumn->SetCaption(Lstr(Replace));
  if (Table) id_addtable->SetCaption(Lstr(Table));
}

void TFunctionWindow::SpinStep() {
  if (!SpinEditControl) return;
  std::string text = SpinEditControl->Text();
  if (StepIntegerText(text, SpinStepBy, SpinMin, SpinMax)) SpinEditControl->SetText(text);
}

void TFunctionWindow::ShowPointValues(bool Visible) {
  for (TControl* c : {ParamLabel1, ParamEdit1, ParamUnit1, ParamLabel2, ParamEdit2, ParamUnit2})
    if (c) c->SetVisible(Visible);
}

void TFunctionWindow::ShowThirdValue(bool Visible) {
  for (TControl* c : {ParamLabel3, ParamEdit3, ParamUnit3})
    if (c) c->SetVisible(Visible);
}

void TFunctionWindow::SetResultReady(bool Ready, bool SetFocus) {
  ResultReady = Ready;
  if (StartFollowsResult) StartButton->SetEnabled(!Ready);
  OkSpeed->SetEnabled(Ready);
  OkBtn->SetEnabled(Ready);
  bu_start->SetEnabled(!Ready);
  const bool startDefault = bu_start->Visible() && bu_start->Enabled();
  bu_start->Default = startDefault;
  OkBtn->Default = !startDefault;
  id_addcolumn->SetEnabled(Ready && !NoColumnResult);
  id_replacecolumn->SetEnabled(Ready && CanReplaceColumn() && !NoColumnResult);
  id_addtable->SetEnabled(Ready);
  if (!SetFocus) return;
  if (Ready) {
    for (TControl* c : {ParamEdit1, static_cast<TControl*>(id_addcolumn), static_cast<TControl*>(OkBtn)}) {
      if (auto* w = dynamic_cast<TWinControl*>(c); w && CanFocus(w)) {
        w->SetFocus();
        break;
      }
    }
  } else if (auto* edit = dynamic_cast<TWinControl*>(ParamEdit1); edit && CanFocus(edit)) {
    if (!edit->Focused()) edit->SetFocus();
  } else if (CanFocus(bu_start)) {
    bu_start->SetFocus();
  }
}

void TFunctionWindow::RedrawGraph() {
  if (Graph) Graph->Invalidate();
}

void TFunctionWindow::HandKeysToGraph() {
  OnShortCut = [this](TObject*, uint16_t Key, TShiftState, bool& Handled) {
    if (!Graph || !Graph->processKey(Key)) return;
    Graph->Invalidate();
    Graph->Repaint();
    Handled = true;
  };
}

void TFunctionWindow::EditChanged(TObject* Sender) {
  if (!EditsActive) return;
  auto* edit = dynamic_cast<tValidEdit*>(Sender);
  if (!edit || NumericValidator(edit->validatorType())) {
    SetResultReady(false, false);
    return;
  }
  if (ResultReady && Graph) {
    Timer1->SetEnabled(false);
    Timer1->SetEnabled(true);
  }
}

void TFunctionWindow::Timer1Timer(TObject*) {
  const uint32_t start = platform::GetTickCount();
  if (Graph) {
    Graph->RebuildPictures();
    Graph->Invalidate();
  }
  const uint32_t took = platform::GetTickCount() - start;
  Timer1->SetInterval(std::clamp<uint32_t>(took, 1, 1000));
  Timer1->SetEnabled(false);
}

void TFunctionWindow::b_gridVisibleMouseUp(TObject*) {
  ch_gridvisible->SetChecked(b_gridVisible->Down());
  ch_gridvisibleClick(ch_gridvisible);
}

void TFunctionWindow::ch_gridvisibleClick(TObject*) {
  if (!Graph) return;
  Graph->GridVisible = ch_gridvisible->Checked();
  Graph->RebuildPictures();
  RedrawGraph();
}

void TFunctionWindow::ch_sortClick(TObject*) {
  if (LoadingGuard) return;
  SetDisplaySortedDefault(ch_sort->Checked());
  if (Graph) Graph->Redraw();
}

void TFunctionWindow::StartButtonClick(TObject*) {
  if (bu_start->Enabled()) bu_start->Click();
}

void TFunctionWindow::CancelSpeedClick(TObject*) { CancelBtn->Click(); }

void TFunctionWindow::OkSpeedClick(TObject*) {
  if (!OkBtn->Enabled()) return;
  if (ch_toFocus->Visible() && ch_toFocus->Enabled()) ch_toFocus->SetFocus();
  if (ExecuteDialog(Create<TCloseDialog>(this, Panel1)) == mrOk) OkBtn->Click();
}

void TFunctionWindow::FormPaint(TObject*) {
  TCanvas* c = Canvas();
  c->Pen()->Color = clBlack;
  c->Brush()->Color = clWhite;
  c->Brush()->Style = bsSolid;
  c->Rectangle(0, 26, 320, GraphBottom() + 2);
  c->Pen()->Color = clWhite;
  c->Line(1, GraphBottom(), 319, GraphBottom());
}

bool TFunctionWindow::ApplyResult() {
  if (AddColumnChosen()) return AddResult();
  if (ReplaceColumnChosen()) return ReplaceColumn();
  if (AddTableChosen()) return AddTable();
  return false;
}

bool TFunctionWindow::AddResult() { return AddColumn(*Table, *Table, true, true); }

bool TFunctionWindow::AddColumn(TTable& Source, TTable& Destination, bool IntoOwnTable, bool ColourByNumber) {
  if (!ResultReady) return false;
  if (Destination.Columns->Count >= 8) {
    ::MessageBox(Handle(), Lstr(495), Lstr(289), WarningStyle);
    return false;
  }
  std::unique_ptr<TColumnType> column = CreateResultColumn(*Source.Column(DataColumn - 1), IntoOwnTable);
  if (!column) return false;
  const TResultStatus status = InsertResultColumn(Destination, std::move(column), ColourByNumber);
  if (status == TResultStatus::TooManyColumns) ::MessageBox(Handle(), Lstr(495), Lstr(289), WarningStyle);
  return status == TResultStatus::Done;
}

std::string TFunctionWindow::ResultName() {
  if (XColumnNo < 1) return std::string();
  return QuoteColumnName(Table->Column(XColumnNo - 1)->Name);
}

bool TFunctionWindow::ReplaceColumn() {
  if (!ResultReady || !Process) return false;
  std::string formula;
  Process->MakeFormula(formula, ResultName(), 1.0, 1.0);
  return ReplaceColumnFormula(*Table, DataColumn, formula) == TResultStatus::Done;
}

void TFunctionWindow::GraphScanLabels(const std::string& XName, const std::string& YName, const std::string& XUnit,
                                      const std::string& YUnit) {
  if (ParamLabel1) ParamLabel1->SetCaption(XName);
  if (ParamLabel2) ParamLabel2->SetCaption(YName);
  if (ParamUnit1) ParamUnit1->SetCaption(XUnit);
  if (ParamUnit2) ParamUnit2->SetCaption(YUnit);
}

void TFunctionWindow::GraphScanValues(const std::string& X, const std::string& Y) {
  const bool active = EditsActive;
  EditsActive = false;
  id_aa->SetText(X);
  id_bb->SetText(Y);
  EditsActive = active;
}

TLabel* PlaceLabel(TWinControl* Form, const char* Name, int32_t Left, int32_t Top, int32_t Width, bool RightAligned) {
  auto* label = PlaceControl(new TLabel(Form), Form, Name, Left, Top, Width, 17);
  label->SetAutoSize(false);
  if (RightAligned) label->Alignment = taRightJustify;
  return label;
}

TSpeedButton* PlaceSpeedButton(TWinControl* Form, const char* Name, int32_t Left, int32_t Top, int32_t Width,
                               int32_t Height, const char* Caption) {
  auto* button = PlaceControl(new TSpeedButton(Form), Form, Name, Left, Top, Width, Height);
  button->SetCaption(Caption);
  button->SetFlat(true);
  return button;
}

void TFunctionWindow::HideMethodControls() {
  for (TControl* c : std::initializer_list<TControl*>{OkSpeed, li_typelist, st_FunctionType, bu_start, id_dd, Panel1,
                                                      StartButton, KeyboardBtn})
    c->SetVisible(false);
  CancelBtn->SetCaption("Close");
  id_columns->SetBounds(8, 2, 90, id_columns->Height());
}
