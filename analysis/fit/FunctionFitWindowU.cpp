#include "analysis/fit/FunctionFitWindowU.h"

#include <cmath>

#include <QLabel>
#include <QPainter>
#include <QPolygon>
#include <QWidget>

#include "analysis/fit/MovableTextWindowUCE.h"
#include "analysis/fit/model/FitFormulas.h"
#include "analysis/fit/model/FitModel.h"
#include "analysis/graphs/Painting.h"
#include "data/measurement/ChanDescription.h"
#include "data/tables/ColumnType.h"
#include "data/tables/Table.h"
#include "foundation/conversion/NumberText.h"
#include "foundation/services/MainWindowServices.h"
#include "foundation/services/Palette.h"
#include "foundation/text/LanguageFile.h"
#include "platform/ce/Clock.h"
#include "platform/gdi/Canvas.h"
#include "shell/controls/ValidEdit.h"
#include "shell/dialogs/MessageBoxes.h"
#include "shell/utilities/UiUtilities.h"

namespace {

template <class T>
T* Place(T* control, TWinControl* parent, const char* name, int32_t left, int32_t top, int32_t width, int32_t height,
         const char* caption = nullptr) {
  control->SetName(name);
  control->SetParent(parent);
  control->SetBounds(left, top, width, height);
  if (caption) control->SetCaption(caption);
  return control;
}

constexpr uint32_t WarningStyle = 48;
constexpr TColor FixedColour = 255 | (255 << 8) | (149u << 16);
constexpr TColor WindowColour = 169 | (192 << 8) | (226u << 16);
constexpr uint16_t NoPivotText = 496, WarningCaption = 289, PinFormat = 593, AddText = 1016, ReplaceText = 1017,
                   ResultNameText = 1032;

void SetShape(QWidget* Widget, TFitCursor Cursor) {
  if (!Widget) return;
  switch (Cursor) {
    case TFitCursor::Pick:
      Widget->setCursor(Qt::PointingHandCursor);
      break;
    case TFitCursor::Form:
      Widget->setCursor(Qt::CrossCursor);
      break;
    case TFitCursor::Move:
      Widget->setCursor(Qt::SizeAllCursor);
      break;
    case TFitCursor::Default:
      Widget->unsetCursor();
      break;
  }
}

// Our pictures of the pin: open, a head with the needle to the right; closed, the needle down.
void DrawOpenPin(QPainter& Dc, int32_t Left, int32_t Top) {
  Dc.setPen(QPen(Qt::black, 1));
  Dc.drawLine(Left, Top + 5, Left + 9, Top + 5);
  Dc.setBrush(QColor(220, 0, 0));
  Dc.drawEllipse(Left + 9, Top, 9, 10);
}

void DrawClosedPin(QPainter& Dc, int32_t Left, int32_t Top, bool Grey) {
  Dc.setPen(QPen(Qt::black, 1));
  Dc.drawLine(Left + 5, Top + 9, Left + 5, Top + 16);
  Dc.setBrush(Grey ? QColor(160, 160, 160) : QColor(220, 0, 0));
  Dc.drawEllipse(Left, Top, 11, 10);
}

}  // namespace

// ---- the fit graph ------------------------------------------------------------------------------

tfitdrawwindow::tfitdrawwindow(TFunctionFitWindow& AOwner, int32_t Left, int32_t Top, int32_t Width, int32_t Height)
    : tGraphDrawWindow(&AOwner, AOwner, Left, Top, Width, Height), FitWindow(AOwner) {
  SetName("FitGraph");
  PinText = new TMovableTextWindow(this, true, false, 10, 0, "");
  PinText->SetVisible(false);
  if (Widget()) Widget()->setMouseTracking(true);
}

bool tfitdrawwindow::Ready() const { return FitWindow.Model && FitWindow.ResultReady; }

void tfitdrawwindow::RefreshPin() {
  if (FitWindow.Model) ::RefreshPin(*FitWindow.Model, Pin);
}

void tfitdrawwindow::ResetPin() {
  if (FitWindow.Model) ::ResetPin(*FitWindow.Model, Scales, Pin);
}

void tfitdrawwindow::ShowPinText() {
  if (!Ready()) {
    PinText->SetVisible(false);
    return;
  }
  const int32_t xDecimals = PinTextDecimals(Scales.XHigh - Scales.XLow, ClientWidth());
  const int32_t yDecimals = PinTextDecimals(Scales.YHigh - Scales.YLow, ClientHeight());
  PinText->SetText(LstrFmt(PinFormat, FormatNumber(Pin.X, 0, xDecimals) + " " + FormatNumber(Pin.Y, 0, yDecimals)));
  PinText->SetVisible(true);
}

void tfitdrawwindow::Paint() {
  tGraphDrawWindow::Paint();
  if (!Ready() || FitWindow.FitRunning) return;
  platform::Canvas* canvas = platform::CanvasFromHandle(Canvas()->Handle());
  if (!canvas) return;
  QPainter& dc = canvas->Painter();
  dc.save();
  const int32_t px = XToPixel(Pin.X), py = YToPixel(Pin.Y);
  if (Pin.Closed)
    DrawClosedPin(dc, px - 5, py - 11, FitWindow.Model->PassesOrigin());
  else
    DrawOpenPin(dc, px, py - 5);
  dc.restore();
}

void tfitdrawwindow::SetPinCursor(TPixel P) {
  if (!Ready()) {
    SetShape(Widget(), CursorShown = TFitCursor::Default);
    return;
  }
  const TFitPointer pointer = FitPointerAt(*FitWindow.Model, Scales, Pin, true, P);
  SetShape(Widget(), CursorShown = pointer.Cursor);
  FitWindow.SetHint(pointer.Hint ? Lstr(static_cast<uint16_t>(pointer.Hint)) : std::string());
}

void tfitdrawwindow::MouseDown(TMouseButton Button, TShiftState, int X, int Y) {
  lastPointer_ = {X, Y};
  if (Button != mbLeft || FitWindow.FitRunning || !FitWindow.Model) return;
  gesture_ = std::make_unique<TFitGesture>(*FitWindow.Model, Scales, Pin);
  const TGestureKind kind = gesture_->Press(Ready(), {X, Y}, platform::GetTickCount());
  if (kind == TGestureKind::None) {
    gesture_.reset();
    return;
  }
  FitWindow.HoldPoints(true);
  if (kind == TGestureKind::Move || kind == TGestureKind::Reshape)
    for (int32_t i = 1; i <= MaxFitParams; ++i) FitWindow.UnfixParam(i);
}

void tfitdrawwindow::MouseMove(TShiftState, int X, int Y) {
  if (!gesture_) {
    SetPinCursor({X, Y});
    return;
  }
  if (!PrimaryMouseButtonDown() || FitWindow.ModalResult() != mrNone) {
    EndGesture();
    return;
  }
  const TGestureKind kind = gesture_->Kind;
  if (!gesture_->Move({X, Y}, platform::GetTickCount())) return;
  FitWindow.OneQuality([&] {
    if (kind != TGestureKind::Pin) FitWindow.ShowCoefficients();
    FitWindow.RedrawGraph();
  });
}

void tfitdrawwindow::EndGesture() {
  gesture_.reset();
  FitWindow.HoldPoints(false);
}

void tfitdrawwindow::MouseUp(TMouseButton Button, TShiftState, int, int) {
  if (Button != mbLeft || !gesture_) return;
  const bool changed = gesture_->Release();
  EndGesture();
  if (changed) FitWindow.RedrawGraph();
}

void tfitdrawwindow::DblClick() {
  EndGesture();
  if (!FitWindow.Model || FitWindow.FitRunning) return;
  if (PlacePin(*FitWindow.Model, Scales, Pin, Ready(), lastPointer_)) FitWindow.RedrawGraph();
}

// ---- the window ---------------------------------------------------------------------------------

TFunctionFitWindow::TFunctionFitWindow(TComponent* AOwner, TTable* ATable, int32_t AColumn,
                                       tOWLcollection* ALineStyles, double AXMin, double AXMax, double AYMin,
                                       double AYMax, double AY2Min, double AY2Max)
    : TFunctionWindow(AOwner, ATable, AColumn, ALineStyles, AXMin, AXMax, AYMin, AYMax, AY2Min, AY2Max) {
  for (int32_t i = 1; i <= FitFormulaCount; ++i) FitFormulaText(i);
  SetName("FunctionFitWindow");
  SetCaption("Function Fit");
  HelpTopic = 37;
  StartFollowsResult = false;
  id_addtable->SetVisible(false);
  bu_start->SetVisible(false);

  // Below the graph: the coefficients with their Fix boxes, the quality and the buttons.
  st_Coefficients = Place(new TStaticText(this), this, "st_Coefficients", 400, 210, 80, 17, "&Coefficients:");
  st_Coefficients->SetVisible(false);
  Label14 = Place(new TLabel(this), this, "Label14", 134, 154, 22, 15, "Fix:");
  id_ee = Place(new TEdit(this), this, "id_ee", 16, 0, 90, 17);
  id_ee->Tag = 5;
  const char* labelNames[] = {"", "Label1", "Label2", "Label3", "Label4", "Label13"};
  const char* labelTexts[] = {"", "a:", "b:", "c:", "d:", "e:"};
  const char* boxNames[] = {"", "CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4", "CheckBox5"};
  for (int32_t i = 1; i <= MaxFitParams; ++i) {
    const int32_t top = 153 + (i - 1) * 17;
    ParamLabels[static_cast<size_t>(i)] =
        Place(new TLabel(this), this, labelNames[i], 2, top + 1, 14, 15, labelTexts[i]);
    FixBoxes[static_cast<size_t>(i)] = Place(new TCheckBox(this), this, boxNames[i], 116, top, 17, 17);
    ParamLabels[static_cast<size_t>(i)]->OnClick = [this, i](TObject*) { ToggleFixed(i); };
  }
  st_FitQuality = Place(new TStaticText(this), this, "st_FitQuality", 160, 156, 58, 17, "Fit quality:");
  id_q = Place(new TStaticText(this), this, "id_q", 220, 156, 98, 17);
  bu_AutoFit = Place(new TButton(this), this, "bu_AutoFit", 160, 178, 64, 24, "Refine");
  Button1 = Place(new TButton(this), this, "Button1", 226, 178, 64, 24, "Estimate");
  EstimateBtn = Place(new TSpeedButton(this), this, "EstimateBtn", 276, 178, 25, 25, "E");
  EstimateBtn->SetFlat(true);
  EstimateBtn->SetVisible(false);
  id_hint->SetBounds(136, 204, 104, 36);
  if (auto* label = dynamic_cast<QLabel*>(id_hint->Widget())) label->setWordWrap(true);
  // The result options show in the closing dialog; the grid button sits in the graph's corner.
  Panel1->SetBounds(400, 140, Panel1->Width(), Panel1->Height());
  Panel2->SetBounds(2, 131, 17, 17);
  KeyboardBtn->SetBounds(242, 214, 25, 25);
  CancelSpeed->SetBounds(268, 214, 25, 25);
  OkSpeed->SetBounds(294, 214, 25, 25);

  bu_AutoFit->OnClick = [this](TObject*) { Refine(); };
  Button1->OnClick = [this](TObject*) { Estimate(); };
  EstimateBtn->OnClick = [this](TObject*) { Button1->Click(); };
  StartButton->OnClick = [this](TObject*) {
    if (bu_AutoFit->Enabled()) bu_AutoFit->Click();
  };
}

TFunctionFitWindow::~TFunctionFitWindow() { SetLastFitFormula(li_typelist->ItemIndex()); }

void TFunctionFitWindow::MakeValidEdits() {
  TFunctionWindow::MakeValidEdits();
  ReplaceWithValidEdit(id_ee, vtReal, 0, 0, nullptr, nullptr, nullptr, false);
  Edits = {nullptr, id_aa, id_bb, id_cc, id_dd, id_ee};
  for (int32_t i = 1; i <= MaxFitParams; ++i) {
    TEdit* edit = Edits[static_cast<size_t>(i)];
    edit->Tag = i;
    edit->SetBounds(16, 153 + (i - 1) * 17, 96, 17);
    edit->OnChange = [this](TObject* s) { CoefChange(s); };
  }
  KeepEditReferences();
}

void TFunctionFitWindow::KeepEditReferences() {
  ParamEdit1 = id_aa;
  ParamEdit2 = id_bb;
  ParamEdit3 = id_cc;
  ParamLabel1 = ParamLabels[1];
  ParamLabel2 = ParamLabels[2];
  ParamLabel3 = ParamLabels[3];
  ParamUnit1 = ParamUnit2 = ParamUnit3 = nullptr;
}

void TFunctionFitWindow::CreateDrawWindow(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom) {
  TypeTable.clear();
  for (int32_t i = 1; i <= FitFormulaCount; ++i) TypeTable.push_back({ListedFormula(FitFormulaText(i)), i});
  Graph = new tfitdrawwindow(*this, Left, Top, Right - Left, Bottom - Top);
  id_addcolumn->SetChecked(true);
  SetResultCaptions(AddText, ReplaceText, 0);
}

void TFunctionFitWindow::Setup() {
  TFunctionWindow::Setup();
  const int32_t last = LastFitFormula();
  if (last >= 0 && last < li_typelist->Items().Count()) {
    li_typelist->SetItemIndex(last);
    TypeListSelect();
  }
  SetResultReady(Model && FitResultReady(*Model), false);
  StartButton->SetEnabled(true);
  // The grid button lies over the graph.
  if (Panel2->Widget()) Panel2->Widget()->raise();
}

void TFunctionFitWindow::TypeSelected(int32_t Type) {
  if (Type < 1 || Type > FitFormulaCount) Type = 1;
  Model = nullptr;
  Process = CreateFitModel(Type, DataXMin, DataXMax, DataYMin, DataYMax);
  Model = static_cast<TFunctionFit*>(Process.get());
  LoadProcessData();
  GuessFitModel(*Model);
  ShowCoefficients();
  if (FitGraph()) FitGraph()->ResetPin();
  RedrawGraph();
}

double TFunctionFitWindow::FitQuality() {
  if (!Model) return std::nan("");
  if (inStep_ && stepQuality_) return *stepQuality_;
  const double q = refineQuality_  ? (*refineQuality_)()
                   : heldPoints_   ? ::FitQuality(*Model, *heldPoints_)
                                   : ::FitQuality(*Model, View());
  if (inStep_) stepQuality_ = q;
  return q;
}

void TFunctionFitWindow::HoldPoints(bool Hold) {
  if (Hold)
    heldPoints_ = View().Points();
  else
    heldPoints_.reset();
}

void TFunctionFitWindow::OneQuality(const std::function<void()>& Step) {
  struct TStep {
    explicit TStep(TFunctionFitWindow& W) : w(W) { w.inStep_ = true; }
    ~TStep() {
      w.inStep_ = false;
      w.stepQuality_.reset();
    }
    TFunctionFitWindow& w;
  } step(*this);
  Step();
}

void TFunctionFitWindow::ShowQuality(int32_t Digits) {
  const double q = FitQuality();
  if (std::isnan(q))
    id_q->SetCaption(" - ");
  else
    SetControlNumber(id_q, q, Digits);
}

void TFunctionFitWindow::ShowCoefficients() {
  if (!Model || Edits[1] == nullptr) return;
  TFitVector values{};
  int32_t n = 0;
  Model->GetParams(values, n);
  filling_ = true;
  ShowQuality(8);
  const bool ready = FitResultReady(*Model);
  SetResultReady(ready, false);
  if (!FitRunning) SetHint(ready ? std::string() : LstrByName("InvalidCoefs"));
  for (int32_t i = 1; i <= MaxFitParams; ++i) {
    const auto k = static_cast<size_t>(i);
    const bool shown = i <= n;
    if (shown) {
      static_cast<tValidEdit*>(Edits[k])->SetValidatorType(static_cast<tValidatorType>(Model->ParamValidator(i)));
      Edits[k]->SetText(CoefficientText(values[k]));
    } else {
      UnfixParam(i);
    }
    Edits[k]->SetVisible(shown);
    ParamLabels[k]->SetVisible(shown);
    FixBoxes[k]->SetVisible(shown);
  }
  filling_ = false;
}

void TFunctionFitWindow::UnfixParam(int32_t I) {
  if (I < 1 || I > MaxFitParams) return;
  const auto k = static_cast<size_t>(I);
  FixBoxes[k]->SetChecked(false);
  ParamLabels[k]->SetColor(WindowColour);
  Edits[k]->SetEnabled(true);
}

void TFunctionFitWindow::ToggleFixed(int32_t I) {
  if (I < 1 || I > MaxFitParams) return;
  const auto k = static_cast<size_t>(I);
  TFixState state{Edits[k]->Enabled(), FixBoxes[k]->Checked()};
  state.Toggle();
  Edits[k]->SetEnabled(state.EditEnabled);
  FixBoxes[k]->SetChecked(state.Checked);
  ParamLabels[k]->SetColor(state.EditEnabled ? WindowColour : FixedColour);
}

void TFunctionFitWindow::CoefChange(TObject* Sender) {
  if (filling_ || !Model) return;
  auto* edit = dynamic_cast<TEdit*>(Sender);
  if (!edit) return;
  const bool ready = TypedCoefficient(*Model, static_cast<int32_t>(edit->Tag), edit->Text());
  SetResultReady(ready, false);
  SetHint(ready ? std::string() : LstrByName("InvalidCoefs"));
  if (FitGraph()) {
    FitGraph()->Pin.Closed = Model->PassesOrigin();
    FitGraph()->RefreshPin();
  }
  RedrawGraph();
}

void TFunctionFitWindow::Estimate() {
  if (!Model) return;
  EstimateFitModel(*Model);
  ShowCoefficients();
  if (FitGraph()) {
    FitGraph()->RefreshPin();
    FitGraph()->Pin.Closed = Model->PassesOrigin();
  }
  RedrawGraph();
}

void TFunctionFitWindow::Refine() {
  if (!Model) return;
  TFitFlags fixed{};
  for (int32_t i = 1; i <= MaxFitParams; ++i) fixed[static_cast<size_t>(i)] = FixBoxes[static_cast<size_t>(i)]->Checked();
  FitRunning = true;
  SetHint(LstrByName("AutofitRunning"));
  SetEnabled(false);
  if (FitGraph()) FitGraph()->Pin.Closed = Model->PassesOrigin();
  HoldPoints(true);
  refineQuality_.emplace(*Model, *heldPoints_);
  LastRefine = RefineFit(*Model, fixed, [this] {
    OneQuality([this] {
      RedrawGraph();
      ShowCoefficients();
    });
    ProcessMessages();
  });
  refineQuality_.reset();
  HoldPoints(false);
  FitRunning = false;
  SetHint("");
  SetEnabled(true);
  // The edits, the quality and the kept column follow the final parameters.
  ShowCoefficients();
  if (FitGraph()) FitGraph()->RefreshPin();
  RedrawGraph();
  if (LastRefine.End == TRefineEnd::NoPivot) ::MessageBox(Handle(), Lstr(NoPivotText), Lstr(WarningCaption), WarningStyle);
}

void TFunctionFitWindow::RedrawGraph() {
  if (!Model || !Graph) return;
  ShowQuality(5);
  FitGraph()->ShowPinText();
  Graph->Invalidate();
}

std::unique_ptr<TColumnType> TFunctionFitWindow::CreateResultColumn(TColumnType& Source, bool) {
  if (!Model) return nullptr;
  std::string formula;
  Model->MakeFormula(formula, ResultName(), 1.0, 1.0);
  const uint8_t colour = static_cast<uint8_t>(Source.Colour);
  return std::make_unique<TColumnType>(LstrFmt(ResultNameText, Source.Name), Source.UnitText,
                                       std::make_unique<TChanDescription>(ChanKind::Formula, 0, formula, nullptr),
                                       Source.Decimals, Source.Minimum, Source.Maximum, colour, 1, 1, 0, 1, 0, false,
                                       false, false, Source.AxisRole, colour, Source.TimeUnit);
}
