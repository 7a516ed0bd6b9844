#include "analysis/signal/SignalWindowU.h"

#include <algorithm>

#include <QLabel>

#include "analysis/graphs/model/Scales.h"
#include "analysis/signal/model/AutoEsprit.h"
#include "analysis/signal/model/SignalTables.h"
#include "analysis/window/model/WindowModel.h"
#include "data/measurement/TimeUnits.h"
#include "data/measurement/UserBreak.h"
#include "data/processes/Process.h"
#include "data/tables/ColumnCollection.h"
#include "data/tables/ColumnType.h"
#include "data/tables/Table.h"
#include "data/tables/TableNotices.h"
#include "foundation/conversion/NumberText.h"
#include "foundation/services/ScopeExit.h"
#include "foundation/text/LanguageFile.h"
#include "numerics/frequency/MethodCodes.h"
#include "numerics/processes/ORAProny.h"
#include "platform/lcl/Forms.h"
#include "platform/rtl/Beep.h"
#include "platform/win/Messages.h"
#include "shell/controls/ValidEdit.h"
#include "shell/dialogs/MessageBoxes.h"
#include "shell/utilities/UiUtilities.h"

namespace {

constexpr uint32_t WarningStyle = 48;           // exclamation icon
constexpr uint32_t QuestionStyle = 1 | 32;      // OK and Cancel, question icon
constexpr unsigned ExclamationSound = 48;

const TColumnType* XColumnOf(const TFunctionWindow& w) {
  return w.XColumnNo > 0 ? w.Table->Column(w.XColumnNo - 1) : nullptr;
}

int32_t XDecimals(const TFunctionWindow& w) {
  const TColumnType* x = XColumnOf(w);
  return x ? x->Decimals : 2;
}

void ShowAtOnce(TControl* Control) {
  Control->Invalidate();
  Control->Repaint();
}

}  // namespace

// ---- the graphs -------------------------------------------------------------------------------

tSelectSignalDrawwindow::tSelectSignalDrawwindow(TSignalWindow& AOwner, int32_t Left, int32_t Top, int32_t Width,
                                                 int32_t Height, double ABegin, double AEnd)
    : tselectareadrawwindow(AOwner, Left, Top, Width, Height, ABegin, AEnd), Signal(AOwner) {
  WholeRange = true;
  WindowManaged = true;
}

void tSelectSignalDrawwindow::Rebuild() {
  tselectareadrawwindow::Rebuild();
  SelectionToEdits();
}

void tSelectSignalDrawwindow::SelectionToEdits() {
  const bool active = Signal.EditsActive;
  Signal.EditsActive = false;
  const TScopeExit restore([&] { Signal.EditsActive = active; });
  if (!Valid) return;
  const int32_t decimals = XDecimals(Signal);
  Signal.id_bb->SetText(FloatToText(Edges.Begin.X, 0, decimals));
  Signal.id_cc->SetText(FloatToText(Edges.End.X, 0, decimals));
}

void tSelectSignalDrawwindow::SelectionChanged() {
  tselectareadrawwindow::SelectionChanged();
  Signal.SelectAgain();
}

tsignaldrawwindow::tsignaldrawwindow(TSignalWindow& AOwner, int32_t Left, int32_t Top, int32_t Width, int32_t Height)
    : tpointsdrawwindow(&AOwner, AOwner, Left, Top, Width, Height), Signal(AOwner) {}

void tsignaldrawwindow::drawpoints(QPainter& Dc) {
  if (!Signal.ResultReady) tpointsdrawwindow::drawpoints(Dc);
}

std::string tsignaldrawwindow::maintext() const {
  return Signal.ResultReady ? LstrPlain(1029) : tpointsdrawwindow::maintext();
}

std::string tsignaldrawwindow::subtext() const {
  if (!Signal.ResultReady) return tpointsdrawwindow::subtext();
  return LstrPlain(Signal.Scale == 1 ? 1031 : 1030);
}

std::string tsignaldrawwindow::mainxtext() const {
  return Signal.ResultReady ? LstrPlain(1045) : tpointsdrawwindow::mainxtext();
}

std::string tsignaldrawwindow::subxtext() const {
  return Signal.ResultReady ? LstrPlain(Signal.FrequencyText) : tpointsdrawwindow::subxtext();
}

// ---- the window -------------------------------------------------------------------------------

TSignalWindow::TSignalWindow(TComponent* AOwner, TTable* ATable, int32_t AColumn, tOWLcollection* ALineStyles,
                             double AXMin, double AXMax, double, double, double, double)
    : TFunctionWindow(AOwner, ATable, AColumn, ALineStyles, 0, -1, 0, -1, 0, -1), RangeBegin(AXMin), RangeEnd_(AXMax) {
  SetName("SignalWindow");
  SetCaption("Signal Analysis");
  HelpTopic = 38;
  KeepColumnOrder();

  // The time unit of the x column, asked for when it has none.
  uint8_t unit = 0;
  if (TColumnType* x = XColumnNo > 0 ? Table->Column(XColumnNo - 1) : nullptr) {
    unit = x->ShownTimeUnit(ActivityTimeUnitInForce());
    if (unit == 0) {
      const std::string text = FormatText(
          Lstr(490), {TimeUnitText(2), TimeUnitText(3), TimeUnitText(4), TimeUnitText(5), TimeUnitText(6)});
      if (::MessageBox(Handle(), text, Lstr(491), QuestionStyle) == mrOk) {
        x->SetUnitText(TimeUnitText(3));
        PostTableNotice(platform::WM_ITEM_CHANGED, Table);
        unit = 3;
      } else {
        Usable = false;
      }
    }
  }
  const TFrequencyUnit frequency = FrequencyUnitFor(unit);
  XFactor = frequency.Factor;
  FrequencyText = frequency.Text;
  NoColumnResult = true;
  StartFollowsResult = false;

  // The graph's row: li_typelist narrowed for OK and Cancel beside Start.
  li_typelist->SetWidth(124);
  CancelSpeed->SetBounds(216, 0, 25, 25);
  OkSpeed->SetBounds(242, 0, 25, 25);
  KeyboardBtn->SetBounds(268, 0, 25, 25);
  StartButton->GroupIndex = 5;
  StartButton->AllowAllUp = true;
  // The stretch and the scale.
  Label2 = PlaceLabel(this, "Label2", 0, 157, 34, true);
  Label2->SetCaption("Begin:");
  id_bb->SetBounds(36, 153, 62, id_bb->Height());
  UpBegin = PlaceSpeedButton(this, "UpBegin", 99, 153, 12, 12, "+");
  DownBegin = PlaceSpeedButton(this, "DownBegin", 99, 165, 12, 12, "-");
  Label3 = PlaceLabel(this, "Label3", 112, 157, 28, true);
  Label3->SetCaption("End:");
  id_cc->SetBounds(142, 153, 62, id_cc->Height());
  UpEnd = PlaceSpeedButton(this, "UpEnd", 205, 153, 12, 12, "+");
  DownEnd = PlaceSpeedButton(this, "DownEnd", 205, 165, 12, 12, "-");
  id_scale = PlaceControl(new TComboBox(this), this, "id_scale", 222, 153, 96, 23);
  id_scale->SetStyle(csDropDownList);
  // The method's parameters.
  st_Coefficients = PlaceLabel(this, "st_Coefficients", 0, 181, 34, true);
  st_Coefficients->SetCaption("Coef:");
  st_Frequencies = PlaceLabel(this, "st_Frequencies", 0, 181, 34, true);
  st_Frequencies->SetCaption("Freq:");
  ComboBox1 = PlaceControl(new TComboBox(this), this, "ComboBox1", 36, 177, 38, 23);
  ComboBox1->SetStyle(csDropDownList);
  Label1 = PlaceLabel(this, "Label1", 76, 181, 110, true);
  Label1->SetCaption("Snapshot dimension:");
  id_aa->SetBounds(188, 177, 32, id_aa->Height());
  UpArrow = PlaceSpeedButton(this, "UpArrow", 221, 177, 12, 12, "+");
  DownArrow = PlaceSpeedButton(this, "DownArrow", 221, 189, 12, 12, "-");
  id_AMButton = PlaceSpeedButton(this, "id_AMButton", 235, 177, 23, 23, "M");
  id_AMButton->GroupIndex = 2;
  id_AMButton->AllowAllUp = true;
  id_minmax = PlaceControl(new TStaticText(this), this, "id_minmax", 260, 181, 60, 17);
  // The result's read-outs.
  st_SSR = PlaceLabel(this, "st_SSR", 0, 205, 122, true);
  st_SSR->SetCaption("Sum of squared errors:");
  id_SSR = PlaceControl(new TStaticText(this), this, "id_SSR", 124, 205, 74, 17);
  Label4 = PlaceLabel(this, "Label4", 198, 205, 50, true);
  Label4->SetCaption("Decimals:");
  id_dd->SetBounds(250, 201, 30, id_dd->Height());
  Panel3 = PlaceControl(new TPanel(this), this, "Panel3", 0, 224, 150, 16);
  Panel3->BevelOuter = bvNone;
  rd_automatic = PlaceControl(new TRadioButton(this), Panel3, "rd_automatic", 0, 0, 70, 16);
  rd_automatic->SetCaption("Auto");
  rd_manual = PlaceControl(new TRadioButton(this), Panel3, "rd_manual", 72, 0, 76, 16);
  rd_manual->SetCaption("Manual");
  bu_ShowData = PlaceControl(new TButton(this), this, "bu_ShowData", 236, 224, 84, 16);
  bu_ShowData->SetCaption("Show data");
  bu_ShowData->SetVisible(false);
  id_hint->SetBounds(8, 96, 304, 36);
  id_hint->SetColor(clWhite);
  if (auto* label = dynamic_cast<QLabel*>(id_hint->Widget())) {
    label->setWordWrap(true);
    label->setAutoFillBackground(true);
  }
  Panel2->SetBounds(0, 133, 17, 17);
  // The result options go to the closing question; the approximation is one of them.
  Panel1->SetBounds(400, 140, 140, 60);
  id_replacecolumn->SetVisible(false);
  id_addtable->SetVisible(false);
  ch_addResult = PlaceControl(new TCheckBox(this), Panel1, "ch_addResult", 2, 19, 136, 38);
  ch_addResult->SetCaption("Add approximation to original diagram");

  bu_start->OnClick = [this](TObject* s) { id_DoItClick(s); };
  StartButton->OnClick = [](TObject*) {};
  StartButton->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { StartButtonMouseUp(); };
  bu_ShowData->OnClick = [this](TObject*) { SetResultReady(false, false); };
  id_scale->OnSelect = [this](TObject*) {
    const int32_t scale = std::max(0, id_scale->ItemIndex());
    if (scale != Scale) SetResultReady(false, false);
    Scale = scale;
    RedrawGraph();
  };
  ComboBox1->OnSelect = [this](TObject* s) {
    EditChanged(s);
    ShowMRange();
    RedrawGraph();
  };
  id_AMButton->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { SelectAgain(); };
  rd_automatic->OnClick = [this](TObject*) {
    id_AMButton->SetDown(false);
    SelectAgain();
  };
  rd_manual->OnClick = [this](TObject*) {
    id_AMButton->SetDown(true);
    SelectAgain();
  };
  for (const auto& [button, direction] : {std::pair{UpArrow, 1}, std::pair{DownArrow, -1}}) {
    const int32_t d = direction;
    button->OnMouseDown = [this, d](TObject*, TMouseButton, TShiftState, int, int) {
      StartRepeat([this, d] { StepM(d); }, SpinFirstDelay, SpinRepeatDelay);
    };
    button->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { StopRepeat(); };
  }
  const std::pair<TSpeedButton*, int32_t> steps[] = {{UpBegin, 1}, {DownBegin, 2}, {UpEnd, 3}, {DownEnd, 4}};
  for (const auto& [button, action] : steps) {
    const int32_t a = action;
    button->OnMouseDown = [this, a](TObject*, TMouseButton, TShiftState, int, int) {
      StartRepeat([this, a] { StepEdge(a); }, SpinFirstDelay, SpinRepeatDelay);
    };
    button->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { StopRepeat(); };
  }
}

TSignalWindow::~TSignalWindow() {
  TSignalSettings& s = SignalSettings();
  s.Automatic = !id_AMButton->Down();
  s.Method = li_typelist->ItemIndex();
  s.Scale = id_scale->ItemIndex();
  s.MText = id_aa->Text();
  s.ListIndex = ComboBox1->Items().Count() > 0 ? ComboBox1->ItemIndex() : -1;
  // The base frees the current graph.
  if (Graph != RangeGraph) delete RangeGraph;
  if (Graph != SpectrumGraph) delete SpectrumGraph;
  RangeGraph = nullptr;
  SpectrumGraph = nullptr;
}

void TSignalWindow::MakeValidEdits() {
  TFunctionWindow::MakeValidEdits();
  static_cast<tValidEdit*>(id_aa)->SetValidatorType(vtDigits);
  static_cast<tValidEdit*>(id_dd)->SetValidatorType(vtDigits);
  static_cast<tValidEdit*>(id_bb)->SetValidatorType(vtRealOrEmpty);
  static_cast<tValidEdit*>(id_cc)->SetValidatorType(vtRealOrEmpty);
  id_dd->SetText("2");
}

void TSignalWindow::RegisterSpinEdits() {
  AddSpinEdit(id_aa, UpArrow, DownArrow);
  AddSpinEdit(id_bb, UpBegin, DownBegin);
  AddSpinEdit(id_cc, UpEnd, DownEnd);
}

void TSignalWindow::KeepEditReferences() {
  ParamEdit1 = ComboBox1;
  ParamLabel1 = st_Coefficients;
  ParamEdit2 = id_aa;
  ParamLabel2 = Label1;
  ParamEdit3 = ParamLabel3 = nullptr;
  ParamUnit1 = ParamUnit2 = ParamUnit3 = nullptr;
}

void TSignalWindow::CreateDrawWindow(int32_t Left, int32_t Top, int32_t Right, int32_t) {
  TypeTable.clear();
  for (int32_t i = 1; i <= SignalMethodCount; ++i) TypeTable.push_back({SignalMethod(i).Name, i});
  RangeGraph = new tSelectSignalDrawwindow(*this, Left, Top, Right - Left, id_cc->Top() - 2 - Top, RangeBegin,
                                           RangeEnd_);
  Graph = RangeGraph;
  id_addcolumn->SetChecked(true);
  SetResultCaptions(1023, 0, 0);
  id_replacecolumn->SetCaption("");
  id_addtable->SetCaption("");
  RangeGraph->InitSelection();
  RangeGraph->SelectionToEdits();
  RaiseOverGraph();
}

int32_t TSignalWindow::GraphBottom() { return id_bb->Top() - 3; }

void TSignalWindow::Setup() {
  TFunctionWindow::Setup();
  id_scale->Items().Clear();
  id_scale->Items().Add(LstrPlain(996));
  id_scale->Items().Add(LstrPlain(997));
  FitComboDropDownWidth(id_scale);
  id_scale->SetItemIndex(0);
  Scale = 0;
  TSignalSettings& s = SignalSettings();
  if (s.Method >= 0 && s.Method < li_typelist->Items().Count()) {
    id_AMButton->SetDown(!s.Automatic);
    li_typelist->SetItemIndex(s.Method);
    Scale = std::max(0, s.Scale);
    id_scale->SetItemIndex(Scale);
    TypeListSelect();
  }
  s.MText.clear();
  s.ListIndex = -1;
}

void TSignalWindow::SelectColumn(int32_t Column) {
  // Back to the range graph on the old column's extent, then the new column's.
  if (ResultReady) SetResultReady(false, false);
  DataColumn = Column;
  ComputeDataRange();
  FullRange = {DataXMin, DataXMax, DataYMin, DataYMax, true};
  TFunctionWindow::SelectColumn(Column);
}

int32_t TSignalWindow::PointCount() const { return Process ? Process->InputCount() : 0; }

int32_t TSignalWindow::ListValue() const {
  const int32_t i = ComboBox1->ItemIndex();
  if (!ComboBox1->Visible() || i < 0 || i >= static_cast<int32_t>(ListValues.size())) return 0;
  return ListValues[static_cast<size_t>(i)];
}

bool TSignalWindow::StartAllowed() const {
  if (!Process || PointCount() <= 1) return false;
  if (ComboBox1->Visible() && ComboBox1->ItemIndex() < 0) return false;
  if (id_aa->Visible() && id_aa->Enabled() && id_aa->Text().empty()) return false;
  return true;
}

void TSignalWindow::TypeSelected(int32_t Position) {
  const int32_t previous = MethodType;
  const int32_t type = SignalTypeFor(Position, !id_AMButton->Down());
  {
    const bool active = EditsActive;
    EditsActive = false;
    const TScopeExit restore([&] { EditsActive = active; });
    MethodType = type;
    Process = SignalMethod(type).Creator(DataXMin, DataXMax, DataYMin, DataYMax);
    if (type == SignalAutoEsprit)
      static_cast<tREspritAuto&>(*Process).Progress = [this](int32_t M, double Best) { AutoProgress(M, Best); };
    LoadProcessData();
    const int32_t n = PointCount();

    // The list: the counts the method accepts on these points, its chosen entry kept while offered.
    st_Coefficients->SetVisible(false);
    st_Frequencies->SetVisible(false);
    TLabel* listLabel = IsModelType(type) ? st_Frequencies : st_Coefficients;
    ParamLabel1 = listLabel;
    std::string hint;
    if (!Process->HasParameter()) {
      ComboBox1->SetVisible(false);
      ListValues.clear();
    } else {
      const TListChoices choices = ListChoicesFor(type, *Process);
      const int32_t chosen = ListValue();
      const bool sameList = previous == type || (IsEspritType(previous) && IsEspritType(type));
      const TSignalSettings& s = SignalSettings();
      int32_t index = choices.Default;
      if (s.ListIndex >= 0 && s.ListIndex < static_cast<int32_t>(choices.Values.size())) {
        index = s.ListIndex;
      } else if (sameList && ComboBox1->ItemIndex() >= 0) {
        const auto at = std::find(choices.Values.begin(), choices.Values.end(), chosen);
        if (at != choices.Values.end()) index = static_cast<int32_t>(at - choices.Values.begin());
      }
      if (choices.Values != ListValues || index != ComboBox1->ItemIndex()) {
        ComboBox1->Items().Clear();
        for (const int32_t v : choices.Values) ComboBox1->Items().Add(ListValueText(v));
        ListValues = choices.Values;
        ComboBox1->SetItemIndex(index);
      }
      ComboBox1->SetVisible(true);
      listLabel->SetVisible(true);
      if (ListValues.empty()) hint = LstrByNameFmt("SignalErrorTooFewObservations", std::to_string(n / 2));
    }

    // M: typed for manual ESPRIT, kept across method and range changes within the new bounds.
    if (!Process->HasSecondParameter()) {
      for (TControl* c : std::initializer_list<TControl*>{id_aa, UpArrow, DownArrow, Label1, id_AMButton, id_minmax})
        c->SetVisible(false);
      id_SSR->SetCaption("");
    } else {
      const bool typed = type == SignalEsprit;
      for (TControl* c : std::initializer_list<TControl*>{id_aa, UpArrow, DownArrow}) {
        c->SetVisible(true);
        c->SetEnabled(typed);
      }
      id_SSR->SetCaption("");
      if (!typed) {
        id_aa->SetText("");
      } else {
        const TMInterval range = SnapshotInterval(ListValue(), n, false);
        const std::string text = id_aa->Text().empty() ? SignalSettings().MText : id_aa->Text();
        if (!range.Empty()) id_aa->SetText(BoundedMText(text, range));
      }
      Label1->SetVisible(true);
      id_AMButton->SetVisible(true);
      id_minmax->SetVisible(typed);
      ShowMRange();
    }
    rd_automatic->SetChecked(!id_AMButton->Down());
    rd_manual->SetChecked(id_AMButton->Down());
    Panel3->SetVisible(IsEspritType(type));

    for (TControl* c : std::initializer_list<TControl*>{ch_addResult, st_SSR, id_SSR}) c->SetVisible(IsModelType(type));
    if (id_SSR->Widget()) id_SSR->Widget()->raise();
    if (IsModelType(type)) {
      Scale = 1;
      id_scale->SetItemIndex(1);
      id_scale->SetEnabled(false);
    } else {
      id_scale->SetEnabled(true);
    }
    SetHint(hint);
  }
  SetResultReady(false, false);
  RedrawGraph();
}

void TSignalWindow::ShowMRange() {
  if (!id_minmax->Visible()) return;
  MRange = SnapshotInterval(ListValue(), PointCount(), false);
  id_minmax->SetCaption(MRange.Text());
}

void TSignalWindow::StepM(int32_t Direction) {
  if (!id_aa->Visible() || !id_aa->Enabled()) return;
  MRange = SnapshotInterval(ListValue(), PointCount(), false);
  if (const std::optional<std::string> text = StepMText(id_aa->Text(), Direction, MRange)) id_aa->SetText(*text);
}

void TSignalWindow::EditChanged(TObject* Sender) {
  if (Sender == id_dd) return;
  if (Sender == id_bb || Sender == id_cc) {
    if (EditsActive && !ResultReady) EdgesTyped(Sender == id_bb);
    return;
  }
  TFunctionWindow::EditChanged(Sender);
  if (Sender == id_aa) {
    ShowMRange();
    RedrawGraph();
  }
}

void TSignalWindow::EdgesTyped(bool BeginChanged) {
  if (!ShowsRangeGraph()) return;
  bool bok = false, eok = false;
  const double b = ControlNumber(id_bb, bok, 0, 100);
  const double e = ControlNumber(id_cc, eok, 0, 100);
  if (bok && eok && b <= e)
    RangeGraph->SetSelectionX(b, e);
  else if (BeginChanged && eok)
    RangeGraph->SetSelectionX(e, e);
  else if (!BeginChanged && bok)
    RangeGraph->SetSelectionX(b, b);
  else
    return;
  RangeGraph->SelectionChanged();
}

void TSignalWindow::StepEdge(int32_t Action) {
  if (!ShowsRangeGraph()) return;
  TEdit* edit = Action <= 2 ? id_bb : id_cc;
  const int32_t direction = Action % 2 == 1 ? 1 : -1;
  bool ok = false;
  const double value = ControlNumber(edit, ok, 0, 100);
  if (!ok) return;
  const TEdge nearest = RangeGraph->FindNearestPoint(value);
  if (nearest.Row == 0) return;
  const int32_t rows = View().RowCount();
  double x = 0;
  for (int32_t r = nearest.Row + direction; r >= 1 && r <= rows; r += direction) {
    if (!RowX(r, x)) continue;
    edit->SetText(FloatToText(x, 0, XDecimals(*this)));
    return;
  }
}

double TSignalWindow::RangeStart() {
  if (ShowsRangeGraph() && RangeGraph->Valid) return RangeGraph->Edges.Begin.X;
  return RangeBegin;
}

double TSignalWindow::RangeEnd() {
  if (ShowsRangeGraph() && RangeGraph->Valid) return RangeGraph->Edges.End.X;
  return RangeEnd_;
}

void TSignalWindow::AutoProgress(int32_t M, double BestSum) {
  const bool active = EditsActive;
  EditsActive = false;
  id_aa->SetText(std::to_string(M));
  EditsActive = active;
  SetControlNumber(id_SSR, BestSum, 8);
  ShowAtOnce(id_aa);
  ShowAtOnce(id_SSR);
}

void TSignalWindow::id_DoItClick(TObject*) {
  if (!Process) {
    SetResultReady(false, false);
    return;
  }
  const double a = Process->HasParameter() ? ListValue() : 0;
  double b = 0;
  // Beyond the methods' range M stays above every bound, so that the method refuses it.
  if (Process->HasSecondParameter() && id_aa->Enabled()) b = std::min(ReadDigits(id_aa->Text()).value_or(0), 999999999);
  const int32_t cursor = Screen->Cursor();
  if (IsEspritType(MethodType)) {
    SetHint(LstrByName("REspritRunning"));
    if (id_hint->Widget()) id_hint->Widget()->raise();
    ShowAtOnce(id_hint);
  } else {
    Screen->SetCursor(crHourGlass);
  }
  LoadProcessData();
  RunProcess(Scale, a, b);
  TDataRange out;
  if (PointsMinMax(*Process, out.XMin, out.XMax, out.YMin, out.YMax)) {
    WidenRange(out.XMin, out.XMax);
    WidenRange(out.YMin, out.YMax);
    DataXMin = out.XMin;
    DataXMax = out.XMax;
    DataYMin = out.YMin;
    DataYMax = out.YMax;
  }
  SetResultReady(Process->Valid, true);
  {
    const bool active = EditsActive;
    EditsActive = false;
    if (!Process->Valid) {
      id_SSR->SetCaption("");
      if (MethodType == SignalAutoEsprit) id_aa->SetText("");
    } else if (MethodType == SignalFFT || MethodType == SignalLP) {
      id_SSR->SetCaption("");
    } else {
      const auto* esprit = dynamic_cast<const TRESPRIT*>(Process.get());
      const auto* prony = dynamic_cast<const TORAProny*>(Process.get());
      SetControlNumber(id_SSR, esprit ? esprit->Model.SSR : prony ? prony->Model.SSR : 0.0, 8);
      if (auto* automatic = dynamic_cast<tREspritAuto*>(Process.get()))
        id_aa->SetText(std::to_string(automatic->BestM));
    }
    EditsActive = active;
  }
  Screen->SetCursor(cursor);
  ReportFailure();
  if (Graph) Graph->RebuildPictures();
  RedrawGraph();
}

void TSignalWindow::ReportFailure() {
  const int32_t code = Process->ErrorCode();
  auto* automatic = dynamic_cast<tREspritAuto*>(Process.get());
  if (Process->Valid) {
    std::string hint = SignalResultHint(code, LastErrorText);
    if (automatic && automatic->StopCode != 0)
      hint = SignalFailureText(automatic->StopCode, ListValue(), PointCount(), ComboBox1->Items().Count(),
                               LastErrorText);
    SetHint(hint);
    // The tap that ended the search only stops it.
    if (automatic && automatic->StoppedByTap) FlushInputMessages();
    return;
  }
  if (code == SpectralTapped) {
    SetHint("");
    MessageBeep(ExclamationSound);
    FlushInputMessages();
    return;
  }
  const std::string text =
      SignalFailureText(code, ListValue(), PointCount(), ComboBox1->Items().Count(), LastErrorText);
  SetHint(text);
  if (!text.empty()) ::MessageBox(Handle(), text, Lstr(289), WarningStyle);
}

void TSignalWindow::SetResultReady(bool Ready, bool SetFocus) {
  TFunctionWindow::SetResultReady(Ready, SetFocus);
  ch_addResult->SetEnabled(Ready);
  id_dd->SetEnabled(Ready);
  if (!Ready) bu_start->SetEnabled(StartAllowed());
  if (Graph && Ready != PreviousReady) ExchangeGraphs(Ready);
  for (TControl* c : std::initializer_list<TControl*>{id_bb, id_cc, UpBegin, DownBegin, UpEnd, DownEnd})
    c->SetEnabled(!Ready);
  PreviousReady = Ready;
  bu_ShowData->SetVisible(Ready);
  StartButton->SetDown(Ready);
}

void TSignalWindow::ExchangeGraphs(bool Ready) {
  tGraphDrawWindow* old = Graph;
  const int32_t l = old->Left(), t = old->Top(), w = old->Width(), h = old->Height();
  if (!Ready) {
    DataXMin = FullRange.XMin;
    DataXMax = FullRange.XMax;
    DataYMin = FullRange.YMin;
    DataYMax = FullRange.YMax;
    if (!RangeGraph) {
      RangeGraph = new tSelectSignalDrawwindow(*this, l, t, w, h, RangeBegin, RangeEnd_);
      RangeGraph->GridVisible = ch_gridvisible->Checked();
      RangeGraph->Rebuild();
    } else {
      RangeGraph->RebuildPictures();
    }
    Graph = RangeGraph;
  } else {
    if (old == RangeGraph) {
      RangeBegin = RangeGraph->Edges.Begin.X;
      RangeEnd_ = RangeGraph->Edges.End.X;
    }
    if (!SpectrumGraph) {
      SpectrumGraph = new tsignaldrawwindow(*this, l, t, w, h);
      SpectrumGraph->GridVisible = ch_gridvisible->Checked();
    }
    Graph = SpectrumGraph;
    SpectrumGraph->RebuildPictures();
  }
  if (old != Graph) {
    old->SetVisible(false);
    Graph->SetVisible(true);
  }
  RaiseOverGraph();
  if (id_hint->Visible()) {
    if (id_hint->Widget()) id_hint->Widget()->raise();
    ShowAtOnce(id_hint);
  }
}

void TSignalWindow::RaiseOverGraph() {
  for (TControl* c : std::initializer_list<TControl*>{Panel2, id_hint})
    if (c->Widget()) c->Widget()->raise();
}

void TSignalWindow::StartButtonMouseUp() {
  if (bu_start->Enabled())
    bu_start->Click();
  else if (bu_ShowData->Enabled() && bu_ShowData->Visible())
    bu_ShowData->Click();
  StartButton->SetDown(ResultReady);
  ShowAtOnce(StartButton);
}

bool TSignalWindow::AddResult() {
  if (!ResultReady || !Process) return false;
  if (ch_addResult->Visible() && ch_addResult->Checked() && !AddColumn(*Table, *Table, true, false)) return false;
  TSpectrumTableLayout layout;
  const int32_t position = std::clamp(li_typelist->ItemIndex() + 1, 1, SignalMethodCount);
  layout.Name = SignalMethod(position).Name + " " + Table->Column(DataColumn - 1)->Name;
  layout.FrequencyUnit = LstrPlain(FrequencyText);
  layout.AmplitudeUnit = LstrPlain(Scale == 1 ? 1031 : 1030);
  layout.Decimals = DecimalsFromText(id_dd->Text());
  layout.XMin = DataXMin;
  layout.XMax = DataXMax;
  layout.YMin = DataYMin;
  layout.YMax = DataYMax;
  layout.Grid = ch_gridvisible->Checked();
  return AddSpectrumTable(BuildSpectrumTable(layout, *Process));
}

std::unique_ptr<TColumnType> TSignalWindow::CreateResultColumn(TColumnType& Source, bool) {
  if (!Process) return nullptr;
  return SignalModelColumn(Source, MethodType, *Process, ResultName(), XFactor);
}
