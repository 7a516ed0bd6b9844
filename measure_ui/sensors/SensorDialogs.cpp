#include "measure_ui/sensors/SensorDialogs.h"

#include <algorithm>

#include "data/measurement/ChanDescription.h"
#include "data/measurement/MeasureColl.h"
#include "foundation/text/LanguageFile.h"
#include "interface/boxwindow/BoxWindow.h"
#include "interface/driver/Board.h"
#include "interface/sensors/Actuator.h"
#include "measure_ui/forms/FormParts.h"
#include "measure_ui/sensors/SensorQuad.h"
#include "measure_ui/sensors/model/SensorSettingsModel.h"
#include "platform/lcl/Forms.h"
#include "shell/utilities/UiUtilities.h"

namespace {

constexpr uint32_t kAnalogInput = 1u << 1;
constexpr uint32_t kYesNoQuestion = 0x24;
constexpr int kYes = 6;
constexpr int32_t kTimerInterval = 300;

TLabel* MakeLabel(TComponent* Owner, const std::string& Name, int32_t Left, int32_t Top, int32_t Width,
                  int32_t Height, const char* Caption) {
  auto* label = MakeControl<TLabel>(Owner, static_cast<TWinControl*>(Owner), Name, Left, Top, Width, Height);
  label->SetAutoSize(false);
  label->SetBounds(Left, Top, Width, Height);
  label->SetCaption(Caption);
  return label;
}

TButton* MakeButton(TComponent* Owner, const std::string& Name, int32_t Left, int32_t Top, int32_t Width,
                    const char* Caption, std::function<void()> OnClick) {
  auto* button = MakeControl<TButton>(Owner, static_cast<TWinControl*>(Owner), Name, Left, Top, Width, 23, Caption);
  button->OnClick = [OnClick = std::move(OnClick)](TObject*) { OnClick(); };
  return button;
}

// The large value label of both dialogs.
TLabel* MakeValueLabel(TComponent* Owner, int32_t Left, int32_t Top, int32_t Width) {
  TLabel* label = MakeLabel(Owner, "id_ValueLabel", Left, Top, Width, 30, "");
  label->Font()->SetHeight(24);
  return label;
}

TTimer* MakeTimer(TComponent* Owner, std::function<void()> OnTimer) {
  auto* timer = new TTimer(Owner);
  timer->SetName("Timer1");
  timer->SetInterval(kTimerInterval);
  timer->SetOnTimer([OnTimer = std::move(OnTimer)](TObject*) { OnTimer(); });
  return timer;
}

bool Measuring() { return InterfaceStarted(); }

}  // namespace

TBoxWindow* LiveBoxWindow(TBoxWindow* Box) { return Box && ActivityBoxWindowOfCurrent() == Box ? Box : nullptr; }

tactuatorwindow* LiveSensorWindow(TBoxWindow* Box, int32_t P) {
  TBoxWindow* box = LiveBoxWindow(Box);
  tactuatorwindow* w = box && P > 0 ? box->WindowAt(P) : nullptr;
  return w && w->GetDescription() ? w : nullptr;
}

// ---- set to value ---------------------------------------------------------------------------

TSetToValueDlg::TSetToValueDlg(double* AValue, std::string AUnit, int32_t ADecimals)
    : TKestoDialog(nullptr), Value(AValue), Unit(std::move(AUnit)), Decimals(ADecimals) {
  SetName("SetToValueDlg");
  SetCaption("Set to Value");
  SetClientSize(223, 39);
  Label1 = MakeLabel(this, "Label1", 6, 12, 40, 16, "Value:");
  idValue = MakeControl<TEdit>(this, this, "idValue", 50, 8, 110, 21);
  Label2 = MakeLabel(this, "Label2", 166, 12, 54, 16, "");
  KeyboardMode = 2;
  DefaultInputMethod = 1;
}

void TSetToValueDlg::AfterCreate() {
  TKestoDialog::AfterCreate();
  ReplaceWithValidEdit(idValue, vtReal, 0, 0, {}, {}, {}, false);
}

void TSetToValueDlg::TransferData(uint16_t Direction) {
  if (Direction == 2) {
    SetControlNumber(idValue, Value ? *Value : 0.0, Decimals);
    Label2->SetCaption(Unit);
  } else if (Direction == 1 && Value) {
    bool ok = false;
    const double entered = ControlNumber(idValue, ok, 0.0, 100.0);
    if (ok) *Value = entered;
  }
}

// ---- sensor settings ------------------------------------------------------------------------

TSensorSettingsDlg::TSensorSettingsDlg(TSensorQuad* AOwner, int32_t APosition, TBoxWindow* ABoxWindow)
    : TKestoDialog(AOwner), InitialPosition(APosition), box_(ABoxWindow), pane_(AOwner) {
  if (AOwner) paneWidget_ = AOwner->Widget();
  SetName("SensorSettingsDlg");
  SetCaption("Sensor Settings");
  SetClientSize(315, 159);
  constexpr int32_t top = 26;
  Label1 = MakeLabel(this, "Label1", 4, top + 3, 50, 16, "Sensor:");
  id_SensorName = MakeLabel(this, "id_SensorName", 58, top + 3, 170, 16, "");
  ch_Enabled = MakeControl<TCheckBox>(this, this, "ch_Enabled", 232, top + 1, 80, 19, "Enabled");
  ch_Enabled->OnClick = [this](TObject*) { EnabledClick(); };
  Label3 = MakeLabel(this, "Label3", 4, top + 29, 50, 16, "Range:");
  RangesCombo = MakeDropDownList(this, this, "RangesCombo", 58, top + 25, 254);
  RangesCombo->OnChange = [this](TObject*) { RangeChange(); };
  bu_SetToZero = MakeButton(this, "bu_SetToZero", 4, top + 52, 74, "Set to zero", [this] { SetToZeroClick(); });
  bu_SetTo = MakeButton(this, "bu_SetTo", 81, top + 52, 80, "Set to value...", [this] { SetToClick(); });
  bu_reset = MakeButton(this, "bu_reset", 164, top + 52, 66, "Reset", [this] { ResetClick(); });
  bu_adv = MakeButton(this, "bu_adv", 233, top + 52, 79, "Calibrate...", [this] { AdvClick(); });
  Label2 = MakeLabel(this, "Label2", 4, top + 92, 90, 16, "Current value:");
  id_ValueLabel = MakeValueLabel(this, 96, top + 84, 216);
  Timer1 = MakeTimer(this, [this] { UpdateValue(); });
  KeyboardMode = 1;
  capCancelBtn->SetVisible(false);
}

TSensorSettingsDlg::~TSensorSettingsDlg() = default;

TSensorQuad* TSensorSettingsDlg::Pane() const { return paneWidget_ ? pane_ : nullptr; }

void TSensorSettingsDlg::Setup() {
  TKestoDialog::Setup();
  capCancelBtn->SetVisible(false);
  std::vector<int32_t> passing;
  std::vector<std::string> captions;
  if (TBoxWindow* box = Box())
    for (int32_t p = 1; p <= box->PositionCount(); ++p)
      if (box->HasChannelKindAt(p, kAnalogInput) && box->DetectedMatchesAt(p)) passing.push_back(p);
  Positions = SettingsTabs(passing);
  for (int32_t p : Positions) captions.push_back(Box()->PositionName(p));
  const int32_t initial = InitialTab(passing, InitialPosition);
  Tabs = new TMyTabs(this, captions, initial);
  Tabs->SetName("Tabs");
  Tabs->SetParent(this);
  // Moved below the caption bar with the other controls when the dialog shows.
  Tabs->SetBounds(1, -1, ClientWidth() - 2, 24);
  Tabs->OnChange = [this](TObject*) {
    const int32_t tab = Tabs->TabIndex();
    if (tab >= 0 && tab < static_cast<int32_t>(Positions.size())) SelectPosition(Positions[static_cast<size_t>(tab)]);
  };
  if (!Positions.empty()) SelectPosition(Positions[static_cast<size_t>(initial)]);
}

void TSensorSettingsDlg::SelectPosition(int32_t P) {
  if (P == CurrentPosition) return;
  CurrentPosition = P;
  tactuatorwindow* w = Window();
  if (!w) return;
  const tActuator* d = w->GetDescription();
  id_SensorName->SetCaption(d->Name);
  std::vector<TRangeChoice> calibrations;
  const int32_t count = std::clamp(d->NumCalibrations, 0, static_cast<int32_t>(d->Calibrations.size()));
  for (int32_t k = 1; k <= count; ++k)
    calibrations.push_back(
        {d->Calibrations[static_cast<size_t>(k - 1)].ModeName, d->MinOf(k), d->MaxOf(k), d->UnitOf(k)});
  const TRangeList list = RangeList(calibrations, {"", d->Min, d->Max, d->Unit}, w->CalibrationIndex);
  RangeChanging = true;
  RangesCombo->Items().Clear();
  for (const std::string& entry : list.Entries) RangesCombo->Items().Add(entry);
  RangesCombo->SetItemIndex(list.Selected);
  RangeChanging = false;
  RangesCombo->SetEnabled(list.Enabled);
  PreviousRangeIndex = RangesCombo->ItemIndex();
  bu_reset->SetEnabled(w->ExtraShiftSet);
  filling_ = true;
  TSensorQuad* pane = Pane();
  ch_Enabled->SetEnabled(pane && pane->CanHidePosition(P));
  ch_Enabled->SetChecked(pane && pane->PositionShown(P));
  filling_ = false;
  id_ValueLabel->SetVisible(ch_Enabled->Checked());
  Label2->SetVisible(ch_Enabled->Checked());
  TBoard* board = Box() ? Box()->Board() : nullptr;
  bu_adv->SetEnabled(board && board->GetNumUserCalibrationPoints(P) > 0);
  UpdateValue();
}

void TSensorSettingsDlg::UpdateValue() {
  if (CurrentPosition == 0 || !ch_Enabled->Checked()) return;
  TBoxWindow* box = Box();
  if (!box || !box->box) return;
  const TValueLine line = SettingsValueLine(
      box->box->PositionCanStandBy(CurrentPosition), Measuring(), box->box->InterpretNaNAsCannotStandby,
      LstrByName("NoStandbyValue"), [&](const std::string& NotAvailable) {
        return box->FormatValueAt(CurrentPosition, 0.0, true, true, -1, false, NotAvailable);
      });
  id_ValueLabel->SetCaption(line.Text);
  id_ValueLabel->SetVisible(line.Shown);
  Label2->SetVisible(line.Shown);
  bu_SetTo->SetEnabled(line.SetButtonsEnabled);
  bu_SetToZero->SetEnabled(line.SetButtonsEnabled);
}

void TSensorSettingsDlg::SetToZeroClick() {
  if (!Window()) return;
  SetSensorToZero(Box(), CurrentPosition);
  bu_reset->SetEnabled(true);
}

void TSensorSettingsDlg::SetToClick() {
  if (!Window()) return;
  SetSensorToValue(Box(), CurrentPosition);
  bu_reset->SetEnabled(true);
}

void TSensorSettingsDlg::ResetClick() {
  if (tactuatorwindow* w = Window()) {
    w->ClearZeroShift();
    bu_reset->SetEnabled(false);
  }
}

void TSensorSettingsDlg::AdvClick() {
  if (Window()) ExecuteDialog(Create<TAdvancedSettings>(this, CurrentPosition, Box()));
}

void TSensorSettingsDlg::EnabledClick() {
  if (filling_ || !ch_Enabled->Enabled()) return;
  if (TSensorQuad* pane = Pane()) pane->SetPositionShown(CurrentPosition, ch_Enabled->Checked());
  id_ValueLabel->SetVisible(ch_Enabled->Checked());
  Label2->SetVisible(ch_Enabled->Checked());
  UpdateValue();
}

bool TSensorSettingsDlg::HasMeasuredData(int32_t P) {
  tMeasureColl* run = CurrentMeasurement();
  if (!run || run->Count < 1 || run->ValueCount(0) < 1) return false;
  const TChanDescription sensor(ChanKind::Sensor, static_cast<uint16_t>(P), "", nullptr);
  int32_t index = 0;
  return run->Search(const_cast<TChanDescription*>(&sensor), index) && run->ValueCount(index) > 0;
}

void TSensorSettingsDlg::AskAndApplyRange(const std::vector<int32_t>& Group, bool ApplyToGroup) {
  bool measured = false;
  TBoxWindow* box = Box();
  for (int32_t p : Group) measured = measured || (p >= 1 && box && p <= box->PositionCount() && HasMeasuredData(p));
  if (measured &&
      MessageBox(Handle(), LstrByName("ChangingRangeWarning"), Lstr(291), kYesNoQuestion) != kYes) {
    RangeChanging = true;
    RangesCombo->SetItemIndex(PreviousRangeIndex);
    RangeChanging = false;
    return;
  }
  const int32_t index = RangesCombo->ItemIndex() + 1;
  for (int32_t p : ApplyToGroup ? Group : std::vector<int32_t>{CurrentPosition})
    if (tactuatorwindow* w = LiveSensorWindow(box_, p)) w->SetCalibrationIndex(index);
  if (tactuatorwindow* w = Window()) bu_reset->SetEnabled(w->ExtraShiftSet);
  PreviousRangeIndex = RangesCombo->ItemIndex();
  if (TSensorQuad* pane = Pane()) pane->CheckAllSensors();
}

void TSensorSettingsDlg::RangeChange() {
  if (RangeChanging) return;
  TBoxWindow* box = Box();
  if (!box || !Window()) return;
  if (box->SensorStateAt(CurrentPosition) == 0)
    AskAndApplyRange({CurrentPosition}, false);
  else
    AskAndApplyRange(box->GroupPositions(CurrentPosition), true);
}

// ---- user calibration -----------------------------------------------------------------------

TBoard* TBoardCalibration::Board() const {
  TBoxWindow* box = LiveBoxWindow(box_);
  return box ? box->Board() : nullptr;
}
uint8_t TBoardCalibration::PointCount(int32_t Channel) {
  TBoard* b = Board();
  return b ? b->GetNumUserCalibrationPoints(Channel) : 0;
}
bool TBoardCalibration::HasCalibration(int32_t Channel) {
  TBoard* b = Board();
  return b && b->HasUserCalibration(Channel);
}
bool TBoardCalibration::Start(int32_t Channel, double (&References)[4]) {
  TBoard* b = Board();
  return b && b->StartUserCalibration(Channel, References);
}
bool TBoardCalibration::SetPoint(int32_t Channel, int32_t Point, double Value) {
  TBoard* b = Board();
  return b && b->DoUserCalibration(Channel, Point, Value);
}
bool TBoardCalibration::Finish(int32_t Channel) {
  TBoard* b = Board();
  return b && b->FinishUserCalibration(Channel);
}
bool TBoardCalibration::Delete(int32_t Channel) {
  TBoard* b = Board();
  return b && b->DeleteUserCalibration(Channel);
}

TAdvancedSettings::TAdvancedSettings(TComponent* AOwner, int32_t APosition, TBoxWindow* ABoxWindow,
                                     TCalibrationDriver* Driver)
    : TKestoDialog(AOwner),
      box_(ABoxWindow),
      boardDriver_(ABoxWindow),
      Position(APosition),
      Calibration(Driver ? *Driver : boardDriver_, APosition, Handle()) {
  SetName("AdvancedSettings");
  SetCaption("User Calibration");
  SetClientSize(297, 156);
  Label1 = MakeLabel(this, "Label1", 4, 4, 100, 16, "User calibration:");
  lb_Defined = MakeLabel(this, "lb_Defined", 108, 4, 120, 16, "Already defined");
  lb_None = MakeLabel(this, "lb_None", 150, 4, 120, 16, "None defined yet");
  lb_Cannot = MakeLabel(this, "lb_Cannot", 190, 4, 104, 16, "Cannot calibrate");
  for (int32_t k = 0; k < MaxCalibrationPoints; ++k) {
    const int32_t top = 24 + k * 25;
    const std::string n = std::to_string(k + 1);
    const auto at = static_cast<size_t>(k);
    RowLabels[at] = MakeLabel(this, "Label" + std::to_string(k + 2), 4, top + 3, 16, 16, (n + ".").c_str());
    Edits[at] = MakeControl<TEdit>(this, this, "Edit" + n, 22, top, 84, 21);
    Edits[at]->Tag = k + 1;
    SetButtons[at] = MakeButton(this, "Button" + std::to_string(k + 2), 110, top - 1, 44, "Set",
                                [this, k] { SetClick(k + 1); });
    SetButtons[at]->Tag = k + 1;
  }
  bu_Reset = MakeButton(this, "bu_Reset", 162, 23, 131, "Reset all", [this] { RestartCalibration(); });
  bu_Set = MakeButton(this, "bu_Set", 162, 49, 131, "Confirm calibration", [this] { ConfirmClick(); });
  bu_Factory = MakeButton(this, "bu_Factory", 162, 75, 131, "Factory calibration", [this] { FactoryClick(); });
  Label6 = MakeLabel(this, "Label6", 162, 104, 131, 16, "Current value:");
  id_ValueLabel = MakeValueLabel(this, 162, 122, 131);
  Timer1 = MakeTimer(this, [this] {
    if (!SensorSwapped()) UpdateValue();
  });
  capCancelBtn->SetVisible(false);
  lb_None->SetLeft(lb_Defined->Left());
  lb_Cannot->SetLeft(lb_Defined->Left());
  if (tactuatorwindow* w = LiveSensorWindow(box_, Position)) sensor_ = w->GetDescription()->FileName;
}

void TAdvancedSettings::AfterCreate() {
  TKestoDialog::AfterCreate();
  for (size_t k = 0; k < Edits.size(); ++k) {
    ReplaceWithValidEdit(Edits[k], vtRealOrEmpty, 0, 0, {}, {}, {}, false);
    Edits[k]->Tag = static_cast<intptr_t>(k + 1);
    static_cast<TCustomEdit*>(Edits[k])->OnChange = [this, k](TObject*) { EditChange(static_cast<int32_t>(k + 1)); };
  }
}

void TAdvancedSettings::Setup() {
  TKestoDialog::Setup();
  RestartCalibration();
}

bool TAdvancedSettings::SensorSwapped() {
  tactuatorwindow* w = LiveSensorWindow(box_, Position);
  const bool same = w && w->GetDescription()->FileName == sensor_ && LiveBoxWindow(box_)->DetectedMatchesAt(Position);
  if (same) return false;
  if (ModalResult() == mrNone) SetModalResult(mrCancel);
  return true;
}

void TAdvancedSettings::RestartCalibration() {
  if (SensorSwapped()) return;
  Calibration.Restart();
  ShowState();
}

void TAdvancedSettings::ShowState() {
  const bool cannot = Calibration.CannotCalibrate();
  for (int32_t k = 1; k <= MaxCalibrationPoints; ++k) {
    const auto at = static_cast<size_t>(k - 1);
    const bool visible = Calibration.RowVisible(k);
    RowLabels[at]->SetVisible(visible);
    Edits[at]->SetVisible(visible);
    SetButtons[at]->SetVisible(visible);
    Edits[at]->SetEnabled(true);
    SetButtons[at]->SetEnabled(true);
  }
  for (TControl* c : std::initializer_list<TControl*>{bu_Reset, bu_Set, bu_Factory, lb_Defined, lb_None})
    c->SetVisible(!cannot);
  lb_Cannot->SetVisible(cannot);
  if (!cannot) {
    // Without the sensor window (gone in a reconnection) the shortest number text.
    const tactuatorwindow* w = LiveSensorWindow(box_, Position);
    const int32_t decimals = w ? w->GetDecimals() : -1;
    for (int32_t k = 1; k <= Calibration.PointCount; ++k)
      SetControlNumber(Edits[static_cast<size_t>(k - 1)], Calibration.References[static_cast<size_t>(k - 1)],
                       decimals);
    lb_Defined->SetVisible(Calibration.AlreadyDefined);
    lb_None->SetVisible(!Calibration.AlreadyDefined);
    bu_Factory->SetEnabled(Calibration.FactoryEnabled());
  }
  UpdateButtons();
  UpdateValue();
}

void TAdvancedSettings::UpdateButtons() {
  bu_Reset->SetEnabled(Calibration.ResetAndConfirmEnabled());
  bu_Set->SetEnabled(Calibration.ResetAndConfirmEnabled());
  capCancelBtn->SetVisible(!Calibration.CaptionOk());
  capOKBtn->SetVisible(Calibration.CaptionOk());
}

void TAdvancedSettings::UpdateValue() {
  TBoxWindow* box = LiveBoxWindow(box_);
  if (Position == 0 || !id_ValueLabel->Visible() || !box) return;
  id_ValueLabel->SetCaption(box->FormatValueAt(Position, 0.0, true, true, -1, false, ""));
}

void TAdvancedSettings::EditChange(int32_t Row) {
  if (Row < 1 || Row > MaxCalibrationPoints) return;
  bool ok = false;
  (void)ControlNumber(Edits[static_cast<size_t>(Row - 1)], ok, 0.0, 100.0);
  SetButtons[static_cast<size_t>(Row - 1)]->SetEnabled(ok && Calibration.RowEnabled[static_cast<size_t>(Row - 1)]);
}

void TAdvancedSettings::SetClick(int32_t Row) {
  if (Row < 1 || Row > MaxCalibrationPoints || SensorSwapped()) return;
  bool ok = false;
  const double value = ControlNumber(Edits[static_cast<size_t>(Row - 1)], ok, 0.0, 100.0);
  if (!ok || !Calibration.SetPoint(Row, value)) return;
  Edits[static_cast<size_t>(Row - 1)]->SetEnabled(false);
  SetButtons[static_cast<size_t>(Row - 1)]->SetEnabled(false);
  UpdateButtons();
}

void TAdvancedSettings::WithHourGlass(bool (TUserCalibration::*Step)()) {
  if (SensorSwapped()) return;
  const int32_t cursor = Screen ? Screen->Cursor() : crDefault;
  struct TRestore {
    int32_t Cursor;
    ~TRestore() {
      if (Screen) Screen->SetCursor(Cursor);
    }
  } restore{cursor};
  if (Screen) Screen->SetCursor(crHourGlass);
  // The step starts the calibration again, also after a refusal.
  (Calibration.*Step)();
  ShowState();
}

void TAdvancedSettings::ConfirmClick() { WithHourGlass(&TUserCalibration::Confirm); }

void TAdvancedSettings::FactoryClick() { WithHourGlass(&TUserCalibration::Factory); }
