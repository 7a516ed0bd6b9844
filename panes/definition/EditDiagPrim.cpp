#include "panes/definition/EditDiagPrim.h"

#include <QListWidget>
#include <QWidget>

#include "data/activity/ActivityServices.h"
#include "data/measurement/TimeUnits.h"
#include "data/tables/ColumnCollection.h"
#include "data/tables/ColumnType.h"
#include "data/tables/TabDiagColl.h"
#include "data/tables/Table.h"
#include "document/activity/Activity.h"
#include "foundation/conversion/NumberText.h"
#include "foundation/text/LanTXTtype.h"
#include "foundation/text/LanguageFile.h"
#include "data/formula/FormulaSyntax.h"
#include "data/tables/FormulaColumns.h"
#include "measure_ui/forms/FormParts.h"
#include "panes/definition/FormulaEditor.h"
#include "shell/utilities/UiUtilities.h"

namespace {

// The rows of the form, about 22 pixels apart, below the caption bar.
constexpr int32_t Row[] = {2, 24, 46, 68, 90, 112, 134, 158};
constexpr int32_t EditHeight = 21;
constexpr int32_t FirstTimeUnit = 2;  // millisecond
constexpr int32_t TimeUnitCount = 5;  // to day

bool IsValid(const TEdit* Edit) {
  auto* valid = dynamic_cast<const tValidEdit*>(Edit);
  return !valid || const_cast<tValidEdit*>(valid)->IsValid(valid->Caption());
}

}  // namespace

TTabDiagColl* ActivityTableCollection() {
  TActivity* activity = TActivity::Current();
  return activity ? activity->TablesAndDiagrams() : nullptr;
}

TEditDiagPrim::TEditDiagPrim(TComponent* AOwner, TTable*& ATableVar, TTabDiagColl* ATables, uint16_t ANewNameText,
                             uint8_t& AResultFlag, bool ATableDialog, bool ADiagramDialog)
    : TKestoDialog(AOwner),
      IsTableDialog(ATableDialog),
      IsDiagramDialog(ADiagramDialog),
      definition_(&ATableVar, ATables, ANewNameText),
      resultFlag_(AResultFlag) {
  resultFlag_ = 0;
  SetClientSize(320, 198);
  auto label = [this](const char* name, int32_t x, int32_t y, int32_t w, const char* caption) {
    return MakeControl<TLabel>(this, this, name, x, y + 3, w, 16, caption);
  };
  auto edit = [this](const char* name, int32_t x, int32_t y, int32_t w) {
    return MakeControl<TEdit>(this, this, name, x, y, w, EditHeight);
  };
  auto check = [this](const char* name, int32_t x, int32_t y, int32_t w, const char* caption) {
    return MakeControl<TCheckBox>(this, this, name, x, y, w, 20, caption);
  };
  auto radio = [this](const char* name, int32_t x, int32_t w, const char* caption) {
    auto* r = MakeControl<TRadioButton>(this, this, name, x, Row[3], w, 20, caption);
    r->OnClick = [this](TObject* s) { AxisClick(s); };
    return r;
  };
  st_name = label("st_name", 2, Row[0], 36, "Name:");
  id_StuffName = edit("id_StuffName", 40, Row[0], 112);
  ch_ShowLineNumbers = check("ch_ShowLineNumbers", 156, Row[0], 80, "Show row &index");
  ch_ShowColLetters = check("ch_ShowColLetters", 238, Row[0], 80, "Show column &letters");
  ch_GridVisible = check("ch_GridVisible", 156, Row[0], 80, "Show grid");
  ch_KeepRatio = check("ch_KeepRatio", 238, Row[0], 80, "Identical axes ratio");
  st_WhichColumn = label("st_WhichColumn", 2, Row[1], 36, "Column:");
  id_Nummer = MakeControl<TListBox>(this, this, "id_Nummer", 40, Row[1], 278, 21);
  id_Nummer->List()->setFlow(QListView::LeftToRight);
  id_Nummer->List()->setWrapping(false);
  id_Nummer->OnClick = [this](TObject* s) { id_NummerClick(s); };
  patchPanel = MakeControl<TPanel>(this, this, "patchPanel", 306, Row[1] + 2, 10, 17);
  patchPanel->SetCaption("");
  st_Connection = label("st_Connection", 2, Row[2], 60, "Connection:");
  id_MeterOmsY = MakeDropDownList(this, this, "id_MeterOmsY", 64, Row[2], 254);
  id_MeterOmsY->OnChange = [this](TObject* s) { id_MeterOmsYChange(s); };
  st_axis = label("st_axis", 2, Row[3], 36, "Axis:");
  rd_xaxis = radio("rd_xaxis", 40, 44, "x");
  rd_primary = radio("rd_primary", 86, 62, "1st y");
  rd_secondary = radio("rd_secondary", 150, 66, "2nd y");
  rd_invisible = radio("rd_invisible", 218, 100, "Invisible");
  ch_Hidden = check("ch_Hidden", 40, Row[3], 140, "&Invisible");
  ch_Hidden->OnClick = [this](TObject*) { UpdateControls(); };
  st_formula = label("st_formula", 2, Row[4], 48, "Formula:");
  id_FormulaY = edit("id_FormulaY", 52, Row[4], 180);
  FormulaWBtn2 = MakeControl<TSpeedButton>(this, this, "FormulaWBtn2", 234, Row[4], 20, EditHeight, "...");
  FormulaWizardBtn = MakeControl<TButton>(this, this, "FormulaWizardBtn", 256, Row[4], 62, EditHeight, "&Edit Formula");
  FormulaWBtn2->OnClick = [this](TObject*) { FormulaWizardBtn->Click(); };
  FormulaWizardBtn->OnClick = [this](TObject* s) { FormulaWizardBtnClick(s); };
  st_NumberOfRows = label("st_NumberOfRows", 2, Row[4], 48, "Rows:");
  id_NumberOfRows = edit("id_NumberOfRows", 52, Row[4], 80);
  id_NumberOfRows->SetMaxLength(6);
  st_columntext = label("st_columntext", 2, Row[5], 48, "Quantity:");
  id_MainTextY = edit("id_MainTextY", 52, Row[5], 118);
  st_SubTitle = label("st_SubTitle", 174, Row[5], 26, "Unit:");
  id_SubTextY = edit("id_SubTextY", 202, Row[5], 116);
  id_timeUnit = MakeDropDownList(this, this, "id_timeUnit", 202, Row[5], 116);
  id_timeUnit->OnChange = [this](TObject* s) { id_timeUnitChange(s); };
  st_Decimals = label("st_Decimals", 2, Row[6], 48, "Decimals:");
  id_DecPlacesY = edit("id_DecPlacesY", 52, Row[6], 34);
  decUp = MakeControl<TSpeedButton>(this, this, "decUp", 88, Row[6], 16, EditHeight, "+");
  DecDown = MakeControl<TSpeedButton>(this, this, "DecDown", 104, Row[6], 16, EditHeight, "-");
  // Held down, the buttons step on after a pause.
  decUp->OnMouseDown = [this](TObject*, TMouseButton b, TShiftState, int, int) {
    if (b == mbLeft) StartRepeat([this] { StepEditUp(id_DecPlacesY); }, 300, 100);
  };
  DecDown->OnMouseDown = [this](TObject*, TMouseButton b, TShiftState, int, int) {
    if (b == mbLeft) StartRepeat([this] { StepEditDown(id_DecPlacesY); }, 300, 100);
  };
  auto stop = [this](TObject*, TMouseButton b, TShiftState, int, int) {
    if (b == mbLeft) StopRepeat();
  };
  decUp->OnMouseUp = stop;
  DecDown->OnMouseUp = stop;
  st_min = label("st_min", 126, Row[6], 26, "Min:");
  id_MinY = edit("id_MinY", 154, Row[6], 66);
  st_max = label("st_max", 224, Row[6], 28, "Max:");
  id_MaxY = edit("id_MaxY", 254, Row[6], 64);
  StyleFrame = new TGraphStyleFrame(this);
  StyleFrame->SetParent(this);
  StyleFrame->SetBounds(12, Row[7], 296, 37);
  for (TCheckBox* box : {ch_ShowLineNumbers, ch_ShowColLetters, ch_GridVisible, ch_KeepRatio})
    box->OnClick = [this, box](TObject*) {
      TTableDefinition& d = definition_;
      if (box == ch_ShowLineNumbers) d.ShowLineNumbers = box->Checked();
      if (box == ch_ShowColLetters) d.ShowColLetters = box->Checked();
      if (box == ch_GridVisible) d.GridVisible = box->Checked();
      if (box == ch_KeepRatio) d.KeepRatio = box->Checked();
    };
}

void TEditDiagPrim::AfterCreate() {
  TKestoDialog::AfterCreate();
  for (TEdit** e : {&id_FormulaY, &id_MainTextY, &id_SubTextY, &id_DecPlacesY, &id_MinY, &id_MaxY, &id_NumberOfRows}) {
    const std::string name = (*e)->Name();
    ReplaceWithValidEdit(*e, vtCustom, 0, 0, {}, {}, {}, false);
    (*e)->SetName(name);
  }
  id_NumberOfRows->SetMaxLength(6);
  id_NumberOfRows->OnChange = [this](TObject*) { definition_.RowsChanged = true; };
}

void TEditDiagPrim::RegisterSpinEdits() { AddSpinEdit(id_DecPlacesY, decUp, DecDown); }

void TEditDiagPrim::Setup() {
  TKestoDialog::Setup();
  id_timeUnit->Items().Clear();
  for (int32_t u = 0; u < TimeUnitCount; ++u)
    id_timeUnit->Items().Add(TimeUnitText(static_cast<uint8_t>(u + FirstTimeUnit)));
  id_timeUnit->SetBounds(id_SubTextY->Left(), id_SubTextY->Top(), id_SubTextY->Width(), id_SubTextY->Height());
  patchPanel->SetVisible(id_Nummer->Visible());
  if (patchPanel->Visible()) {
    patchPanel->SetBounds(id_Nummer->Left() + id_Nummer->Width() - 2 - patchPanel->Width(), id_Nummer->Top() + 2,
                          patchPanel->Width(), patchPanel->Height());
    patchPanel->SetColor(0xFFFFFF);
    if (QWidget* w = patchPanel->Widget()) w->raise();
  }
  definition_.Setup();
  id_NumberOfRows->SetCaption(definition_.InitialRowsText);
  definition_.RowsChanged = false;
  id_StuffName->SetCaption(definition_.Name);
  id_Nummer->Items().Clear();
  TColumnCollection& w = definition_.Working();
  for (int32_t i = 0; i < w.Count; ++i) AddColumnLabel(i);
  ch_ShowLineNumbers->SetChecked(definition_.ShowLineNumbers);
  ch_ShowColLetters->SetChecked(definition_.ShowColLetters);
  ch_GridVisible->SetChecked(definition_.GridVisible);
  ch_KeepRatio->SetChecked(definition_.KeepRatio);
}

void TEditDiagPrim::AddColumnLabel(int32_t Index) {
  const int32_t number = definition_.Working().Column(Index)->Number;
  if (number >= 1 && number <= 40) id_Nummer->Items().Add(ColumnLabels()[static_cast<size_t>(number)]);
}

void TEditDiagPrim::SelectListEntry(int32_t Index) {
  TColumnCollection& w = definition_.Working();
  if (Index < 0 || Index >= w.Count) return;
  const int32_t number = w.Column(Index)->Number;
  if (number >= 1 && number <= 40) id_Nummer->SetItemIndex(id_Nummer->Items().IndexOf(ColumnLabels()[static_cast<size_t>(number)]));
}

int32_t TEditDiagPrim::SelectedColumnIndex() const {
  const int32_t i = id_Nummer->ItemIndex();
  if (i < 0) return 0;
  const std::string text = id_Nummer->Items()[i];
  for (int32_t n = 1; n <= 8; ++n)
    if (ColumnLabels()[static_cast<size_t>(n)] == text) return n - 1;
  return 0;
}

void TEditDiagPrim::GoToColumn(int32_t Number) {
  definition_.GoToColumn(Number);
  SelectListEntry(definition_.CurrentIndex);
  ShowColumn();
  if (id_FormulaY->IsVisible()) id_FormulaY->SetFocus();
}

void TEditDiagPrim::ShowColumn() {
  TColumnType* c = definition_.CurrentColumn();
  if (!c) return;
  const std::vector<std::string> list =
      BuildSourceList(definition_.Tables, c, &definition_.Working(), &defaults_, *definition_.TableVar, nullptr,
                      SourceBits::Dialogs, env_);
  id_MeterOmsY->Items().Clear();
  for (const std::string& s : list) id_MeterOmsY->Items().Add(s);
  const TColumnStyle style{c->LineKind, c->MarkerKind, c->Colour, c->LineWidth};
  if (c->Kind() == ChanKind::Manual) {
    id_FormulaY->SetCaption("");
    id_MeterOmsY->SetItemIndex(0);
  } else {
    id_MainTextY->SetCaption(c->Name);
    id_SubTextY->SetCaption(c->UnitText);
    if (IsTimeSource(c->Source.get())) id_timeUnit->SetItemIndex(c->TimeUnit - FirstTimeUnit);
    id_DecPlacesY->SetCaption(IntToText(c->Decimals));
    id_MeterOmsY->SetItemIndex(id_MeterOmsY->Items().IndexOf(env_.SourceText(c->Source.get(), true)));
    id_FormulaY->SetCaption(c->Kind() == ChanKind::Formula ? c->Source->Name : "");
  }
  SetControlNumber(id_MinY, c->Minimum, c->Decimals);
  SetControlNumber(id_MaxY, c->Maximum, c->Decimals);
  StyleFrame->SetStyle(style, DialogHighestColour);
  ch_Hidden->SetChecked(c->Hidden);
  for (TRadioButton* r : {rd_xaxis, rd_primary, rd_secondary, rd_invisible}) r->SetChecked(false);
  ShowAxisRole();
  UpdateControls();
}

void TEditDiagPrim::ShowAxisRole() {
  const TColumnType* c = definition_.CurrentColumn();
  if (!c) return;
  if (c->Hidden)
    rd_invisible->SetChecked(true);
  else if (c->AxisRole == AxisX)
    rd_xaxis->SetChecked(true);
  else if (c->AxisRole == AxisY2)
    rd_secondary->SetChecked(true);
  else
    rd_primary->SetChecked(true);
}

std::unique_ptr<TChanDescription> TEditDiagPrim::SelectedSource() const {
  const int32_t i = id_MeterOmsY->ItemIndex();
  return i < 0 ? nullptr : env_.SourceOfText(id_MeterOmsY->Items()[i]);
}

TEditDiagPrim::TShowFlags TEditDiagPrim::BaseFlags() const {
  const auto source = SelectedSource();
  const bool has = source && source->Kind != ChanKind::Manual;
  const uint8_t kind = source ? source->Kind : ChanKind::NoSource;
  bool p2 = ch_Hidden->Checked();
  TColumnCollection& w = const_cast<TTableDefinition&>(definition_).Working();
  for (int32_t i = 0; i < w.Count && !p2; ++i) {
    const TColumnType* c = w.Column(i);
    if (c->Kind() == ChanKind::Manual) continue;
    const bool shown = c == definition_.CurrentColumn() ? !ch_Hidden->Checked() || c->Hidden : !c->Hidden;
    if (shown && c != definition_.CurrentColumn()) p2 = true;
  }
  TShowFlags f{};
  f.P1 = true;
  f.P2 = p2;
  f.P3 = true;
  f.P4 = true;
  f.P5 = true;
  f.P6 = has;
  f.P7 = has && kind == ChanKind::Formula;
  f.P8 = has;
  f.P9 = has && !ch_Hidden->Checked() && (rd_primary->Checked() || rd_secondary->Checked());
  f.P10 = has && kind == ChanKind::Sequence;
  f.P11 = has;
  f.P12 = has && IsTimeSource(source.get());
  return f;
}

void TEditDiagPrim::UpdateControls() { ShowControls(BaseFlags()); }

void TEditDiagPrim::ShowControls(const TShowFlags& F) {
  auto show = [](TControl* c, bool visible, bool enabled = true) {
    c->SetVisible(visible);
    c->SetEnabled(visible && enabled);
  };
  show(id_StuffName, true, F.P1);
  show(st_WhichColumn, F.P4);
  show(id_Nummer, F.P4);
  show(st_Connection, F.P5);
  show(id_MeterOmsY, F.P5, F.P3);
  show(ch_Hidden, F.P6 && IsTableDialog, F.P2 && IsTableDialog);
  for (TControl* c : {static_cast<TControl*>(st_axis), static_cast<TControl*>(rd_xaxis),
                      static_cast<TControl*>(rd_primary), static_cast<TControl*>(rd_secondary),
                      static_cast<TControl*>(rd_invisible)})
    show(c, F.P6 && IsDiagramDialog);
  show(st_formula, F.P7);
  show(id_FormulaY, F.P7, F.P3);
  show(FormulaWizardBtn, F.P7 && F.P3);
  show(FormulaWBtn2, F.P7 && F.P3);
  show(st_min, F.P8);
  show(st_max, F.P8);
  show(id_MinY, F.P8, F.P3);
  show(id_MaxY, F.P8, F.P3);
  show(StyleFrame, F.P9);
  show(st_NumberOfRows, F.P10);
  show(id_NumberOfRows, F.P10);
  show(st_columntext, F.P11);
  show(st_SubTitle, F.P11);
  show(st_Decimals, F.P11);
  show(id_MainTextY, F.P11, F.P3);
  show(id_DecPlacesY, F.P11, F.P3);
  show(decUp, F.P11, F.P3);
  show(DecDown, F.P11, F.P3);
  show(id_SubTextY, F.P11 && !F.P12, F.P3);
  show(id_timeUnit, F.P11 && F.P12, F.P3);
}

TColumnControls TEditDiagPrim::ReadControls() const {
  TColumnControls c;
  c.ManualEntry = id_MeterOmsY->ItemIndex() == 0;
  c.Source = SelectedSource();
  c.Name = id_MainTextY->Caption();
  c.NameValid = IsValid(id_MainTextY);
  c.UnitText = id_SubTextY->Caption();
  c.UnitVisible = id_SubTextY->Visible();
  c.UnitValid = IsValid(id_SubTextY);
  c.TimeUnit = static_cast<uint8_t>(std::max(0, id_timeUnit->ItemIndex()) + FirstTimeUnit);
  c.DecimalsText = id_DecPlacesY->Caption();
  c.MinText = id_MinY->Caption();
  c.MaxText = id_MaxY->Caption();
  c.FormulaText = id_FormulaY->Caption();
  c.Hidden = ch_Hidden->Checked();
  c.RowsText = id_NumberOfRows->Caption();
  c.Style = StyleFrame->GetStyle();
  if (rd_xaxis->Checked()) c.AxisRole = AxisX;
  if (rd_primary->Checked()) c.AxisRole = AxisY1;
  if (rd_secondary->Checked()) c.AxisRole = AxisY2;
  if (rd_invisible->Checked()) c.AxisRole = AxisY1;
  return c;
}

void TEditDiagPrim::Focus(TColumnField Field) {
  TControl* c = nullptr;
  switch (Field) {
    case TColumnField::Name:
      c = id_MainTextY;
      break;
    case TColumnField::Unit:
      c = id_SubTextY;
      break;
    case TColumnField::Decimals:
      c = id_DecPlacesY;
      break;
    case TColumnField::Minimum:
      c = id_MinY;
      break;
    case TColumnField::Maximum:
      c = id_MaxY;
      break;
    case TColumnField::Rows:
      c = id_NumberOfRows;
      break;
    case TColumnField::TableName:
      c = id_StuffName;
      break;
    case TColumnField::None:
      break;
  }
  auto* w = dynamic_cast<TWinControl*>(c);
  if (w && w->IsVisible() && w->Enabled()) w->SetFocus();
}

void TEditDiagPrim::id_NummerClick(TObject*) {
  TColumnType* current = definition_.CurrentColumn();
  TColumnControls c = ReadControls();
  const TCheckResult r = current ? definition_.StoreColumn(*current, c, Handle()) : TCheckResult{};
  if (r.Ok) {
    definition_.CurrentIndex = SelectedColumnIndex();
    ShowColumn();
  } else {
    Focus(r.Focus);
  }
  SelectListEntry(definition_.CurrentIndex);
}

void TEditDiagPrim::id_MeterOmsYChange(TObject*) {
  const auto source = SelectedSource();
  if (source && IsTimeChannel(source.get()))
    id_timeUnit->SetItemIndex(ActivityToColumnTimeUnit(CurrentActivity() ? CurrentActivity()->MeasurementOptions().TimeUnit : 1) -
                              FirstTimeUnit);
  if (source && source->Kind == ChanKind::TimeInterval) id_timeUnit->SetItemIndex(3 - FirstTimeUnit);
  const auto applied =
      SourceDefaultsFor(defaults_, id_MeterOmsY->ItemIndex(), source.get(), definition_.Tables, definition_.Working(),
                        definition_.CurrentIndex, definition_.Table, env_);
  if (applied) {
    id_SubTextY->SetCaption(applied->UnitText);
    id_MainTextY->SetCaption(applied->Quantity);
    if (applied->MinText) id_MinY->SetCaption(*applied->MinText);
    if (applied->MaxText) id_MaxY->SetCaption(*applied->MaxText);
    id_DecPlacesY->SetCaption(applied->DecimalsText);
  }
  UpdateControls();
}

void TEditDiagPrim::id_timeUnitChange(TObject*) {
  resultFlag_ = 1;
  const auto source = SelectedSource();
  if (!source || id_timeUnit->ItemIndex() < 0) return;
  const uint8_t unit = static_cast<uint8_t>(id_timeUnit->ItemIndex() + FirstTimeUnit);
  const TChannelInfo info = ChannelInfoOf(source->Number, source->Kind);
  const double factor =
      source->Kind == ChanKind::TimeInterval ? TimeUnitCoef(unit, 0) : TimeUnitToColumnCoef(unit);
  SetControlNumber(id_MinY, info.Minimum * factor, info.Decimals);
  SetControlNumber(id_MaxY, info.Maximum * factor, info.Decimals);
  if (IsTimeChannel(source.get()))
    id_DecPlacesY->SetCaption(IntToText(TActivity::TimeDecimalsOf(TActivity::Current(), unit)));
}

void TEditDiagPrim::FormulaWizardBtnClick(TObject*) {
  TColumnCollection& w = definition_.Working();
  std::vector<std::string> names;
  for (int32_t i = 0; i < w.Count; ++i)
    if (i != definition_.CurrentIndex && w.Column(i)->Kind() != ChanKind::Manual) names.push_back(w.Column(i)->Name);
  ClearFormulaError();
  std::string text = id_FormulaY->Caption();
  while (true) {
    const uint16_t error = FormulaErrorPosition();
    if (ExecuteDialog(Create<TFormulaEditor>(this, text, error, error, names, true, false, true)) != mrOk) return;
    if (CheckColumnFormula(w, definition_.CurrentIndex, text, FormulaCheckFlag())) break;
  }
  id_FormulaY->SetCaption(text);
}

void TEditDiagPrim::AxisClick(TObject*) {
  ch_Hidden->SetChecked(rd_invisible->Checked());
  UpdateControls();
}

bool TEditDiagPrim::Apply() {
  if (!TKestoDialog::Apply()) return false;
  TColumnControls c = ReadControls();
  const TCheckResult r = definition_.CommitTable(id_StuffName->Caption(), c, Handle());
  if (r.Ok) return true;
  if (r.Focus == TColumnField::TableName) id_StuffName->SetCaption(definition_.Name);
  if (r.BadFormulaColumn > 0 || r.Focus == TColumnField::None) {
    id_Nummer->Items().Clear();
    for (int32_t i = 0; i < definition_.Working().Count; ++i) AddColumnLabel(i);
    if (r.BadFormulaColumn > 0) {
      GoToColumn(r.BadFormulaColumn);
      return false;
    }
    SelectListEntry(definition_.CurrentIndex);
    ShowColumn();
  }
  Focus(r.Focus);
  return false;
}

// ---- the table dialog ------------------------------------------------------------------------

TEditTableDlg::TEditTableDlg(TComponent* AOwner, TTable*& ATableVar, int32_t AColumnIndex, uint8_t& AResultFlag)
    : TEditDiagPrim(AOwner, ATableVar, ActivityTableCollection(), 800, AResultFlag, true, false) {
  SetName("EditTableDlg");
  SetCaption("Create/Edit a Table");
  HelpTopic = 21;
  ch_GridVisible->Hide();
  ch_KeepRatio->Hide();
  // Hidden and without a command.
  FontButton = MakeControl<TButton>(this, this, "FontButton", 330, 2, 60, 21, "Font...");
  FontButton->Hide();
  if (ATableVar && ATableVar->Columns->Count > 0)
    StartColumnNumber =
        ATableVar->Column(std::clamp(AColumnIndex, 0, ATableVar->Columns->Count - 1))->Number;
}

void TEditTableDlg::Setup() {
  TEditDiagPrim::Setup();
  if (Definition().IsNew) StartColumnNumber = 0;
  Definition().GoToColumn(StartColumnNumber);
  SelectListEntry(Definition().CurrentIndex);
  ShowColumn();
  StyleFrame->Hide();
}

void TEditTableDlg::UpdateControls() {
  TShowFlags f = BaseFlags();
  f.P8 = f.P6 && f.P10;
  f.P9 = false;
  ShowControls(f);
  ch_GridVisible->Hide();
  ch_KeepRatio->Hide();
}

// ---- the diagram dialog ----------------------------------------------------------------------

TEditDiagDlg::TEditDiagDlg(TComponent* AOwner, TTable*& ATableVar, uint8_t& AResultFlag)
    : TEditDiagPrim(AOwner, ATableVar, ActivityTableCollection(), 801, AResultFlag, false, true) {
  SetName("EditDiagDlg");
  SetCaption("Create/Edit a Diagram");
  HelpTopic = 20;
  ch_ShowLineNumbers->Hide();
  ch_ShowColLetters->Hide();
  ch_Hidden->Hide();
}

void TEditDiagDlg::Setup() {
  TEditDiagPrim::Setup();
  TColumnCollection& w = Definition().Working();
  int32_t index = 0;
  if (!Definition().IsNew)
    if (TColumnType* x = w.XColumn()) index = w.IndexOfPointer(static_cast<TObject*>(x));
  Definition().CurrentIndex = std::max(0, index);
  ShowColumn();
  SelectListEntry(Definition().CurrentIndex);
}
