// Replacing a description in every window and slot of the box window (WM_USER+120).
#include <algorithm>
#include <cmath>

#include "foundation/conversion/NumberText.h"
#include "foundation/services/MainWindowServices.h"
#include "foundation/services/ScopeExit.h"
#include "foundation/text/LanguageFile.h"
#include "interface/boxwindow/BoxMessages.h"
#include "interface/boxwindow/BoxWindow.h"
#include "interface/boxwindow/RunChannels.h"
#include "interface/sensors/Actuator.h"

namespace {

constexpr uint32_t MbYesNo = 0x04, MbIconQuestion = 0x20, MbIconWarning = 0x30;
constexpr int IdYes = 6;

bool Replacing = false;

// What differs between two descriptions, as change flags.
uint32_t DifferenceFlags(const tActuator& O, const tActuator& N) {
  uint32_t flags = 0;
  if (O.Min != N.Min) flags |= ChangeFlag::Low;
  if (O.Max != N.Max) flags |= ChangeFlag::High;
  if (O.Decimals != N.Decimals) flags |= ChangeFlag::Decimals;
  if (O.Quantity != N.Quantity) flags |= ChangeFlag::Quantity;
  if (O.Unit != N.Unit) flags |= ChangeFlag::Unit;
  if (O.DisplayType != N.DisplayType) flags |= ChangeFlag::DisplayType;
  if (O.Type == 4 && N.Type == 4 && (O.OutputLow != N.OutputLow || O.OutputHigh != N.OutputHigh))
    flags |= ChangeFlag::Low | ChangeFlag::High;
  const auto output = [](uint8_t Type) { return Type == 4 || (Type >= 6 && Type <= 9); };
  if (O.Type != N.Type && (output(O.Type) || output(N.Type))) flags |= ChangeFlag::Low | ChangeFlag::High;
  return flags;
}


}  // namespace

void CopyWindowSettings(const tactuatorwindow& From, tactuatorwindow& To) {
  To.MinForFrequency = From.MinForFrequency;
  To.MaxForFrequency = From.MaxForFrequency;
  To.FrequencyDecimals = From.FrequencyDecimals;
  To.SetFrequencyUnit(From.FrequencyUnit());
  To.FrequencyQuantity = From.FrequencyQuantity;
  To.DigitalQuantity = From.DigitalQuantity;
  To.MinForPeriod = From.MinForPeriod;
  To.MaxForPeriod = From.MaxForPeriod;
  To.PeriodDecimals = From.PeriodDecimals;
  To.SetPeriodUnit(From.PeriodUnit());
  To.PeriodQuantity = From.PeriodQuantity;
  To.LastPeriodThresholdDir = From.LastPeriodThresholdDir;
  To.MaxForCounter = From.MaxForCounter;
  To.MaxForCounterSet = From.MaxForCounterSet;
  To.CounterQuantity = From.CounterQuantity;
  To.CounterQuantitySet = From.CounterQuantitySet;
  To.CounterUnit = From.CounterUnit;
  To.CounterUnitSet = From.CounterUnitSet;
  To.Threshold = From.Threshold;
  To.ThresholdUp = From.ThresholdUp;
  To.Decimals = From.Decimals;
  To.EventCal = From.EventCal;
  To.EventCalEquals = From.EventCalEquals;
  To.Shift = From.Shift;
  To.EventCalPeriod = From.EventCalPeriod;
  To.OnValue = From.OnValue;
  To.OffValue = From.OffValue;
}

bool BoxWindowReplacing() { return Replacing; }

platform::LRESULT TBoxWindow::ReplaceDescription(uint32_t Flags, tActuator* O, tActuator* N) {
  // The same description for itself changes nothing.
  if (!O || !N || O == N) return 0;
  const auto shows = [&](const std::unique_ptr<tactuatorwindow>& c) {
    return !c->IsPlaceholder() && c->GetDescription() == O;
  };
  std::vector<int32_t> positions;
  for (const auto& c : children_)
    if (shows(c) && c->Position != 0) positions.push_back(c->Position);
  if (!positions.empty()) BeginChannelChange(positions);
  Replacing = true;
  TScopeExit end([&] {
    Replacing = false;
    LayoutShelf();
    if (!positions.empty()) EndChannelChange();
  });
  const uint32_t flags = (Flags & 16) ? DifferenceFlags(*O, *N) : ChangeFlag::Disconnection;
  if ((Flags & 1) && std::any_of(positions.begin(), positions.end(), [](int32_t p) { return RunHoldsValuesAt(p); }) &&
      MessageBox(Handle(), Lstr(575), Lstr(291), MbYesNo | MbIconQuestion) != IdYes)
    return 0;

  bool owned = false;  // N is held by a slot
  TEmptySensorPlace* home = nullptr;
  if ((Flags & 4) && std::any_of(children_.begin(), children_.end(),
                                 [&](const auto& c) { return shows(c) && !c->HomePlace; })) {
    int32_t slot = 0;
    for (int32_t k = 1; k <= SensorSlots + ActuatorSlots && slot == 0; ++k)
      if (Slots[static_cast<size_t>(k - 1)] == N) slot = k;
    // A slot of the same file stands in for N, but never the one that holds O itself.
    for (int32_t k = 1; k <= SensorSlots + ActuatorSlots && slot == 0; ++k) {
      tActuator* held = Slots[static_cast<size_t>(k - 1)];
      if (held && held != O && CompareTextIgnoreCase(held->FileName, N->FileName) == 0) {
        delete N;
        N = held;
        slot = k;
      }
    }
    if (slot == 0) {
      TEmptySensorPlace* place = FindFreePlaceholder(N->IsSensor);
      if (!place) return 0;
      slot = place->Slot;
      Slots[static_cast<size_t>(slot - 1)] = N;
    }
    owned = true;
    home = Placeholder(slot);
  }

  for (bool changed = true; changed;) {
    changed = false;
    const auto at = std::find_if(children_.begin(), children_.end(), shows);
    if (at == children_.end()) break;
    ReplaceWindow(**at, *N, Flags, flags, home);
    changed = true;
  }

  bool oFreed = false;
  for (int32_t k = 1; k <= SensorSlots + ActuatorSlots; ++k) {
    tActuator*& slot = Slots[static_cast<size_t>(k - 1)];
    if (slot != O) continue;
    slot = owned ? nullptr : N;
    owned = true;
    if (!oFreed) {
      delete O;
      oFreed = true;
    }
  }
  // Taken, but held by no slot: kept until the box window goes.
  if (!owned) adopted_.emplace_back(N);
  for (TEmptySensorPlace* place : SlotPlaceholders)
    if (place) place->Invalidate();
  return 1;
}

void TBoxWindow::ReplaceWindow(tactuatorwindow& W, tActuator& N, uint32_t Flags, uint32_t ChangeFlags,
                               TEmptySensorPlace* Home) {
  TEmptySensorPlace* home = W.HomePlace ? W.HomePlace : Home;
  const bool pinned = W.HomePlace ? W.Pinned : Home != nullptr;
  const int32_t left = W.Left(), top = W.Top(), p = W.Position;
  const bool detected = (Flags & 2) ? false : W.Detected;
  const uint8_t useAs = W.UseAs();
  const int32_t calibration = W.CalibrationIndex;
  const std::string unit = W.GetUnit();
  ::ActuatorPosDesc* pos = Pos(p);
  const tLastDetectRec detect = pos ? pos->LastDetect : tLastDetectRec{};
  // The old window's settings outlive it in a copy of its values.
  tactuatorwindow* fresh = p == 0 ? tactuatorwindow::CreateEmpty(*this, &N, pinned, home)
                                  : tactuatorwindow::Create(*this, &N, pinned, detected, home, left, top, 0);
  CopyWindowSettings(W, *fresh);
  if (Flags & 16) SetBoxWindowBusy(true);
  FreeWindow(W);
  if (Flags & 16) SetBoxWindowBusy(false);
  if (p == 0) return;
  fresh->SetUseAs(N.Type == 1 && !(Flags & 32) && CanUseAsAt(p, useAs, N) ? useAs : 0);
  fresh->SetCalibrationIndex(calibration);
  fresh->UpdateEventCalibration();
  fresh->UpdateHint();
  fresh->UpdateColors();
  int32_t at = p;
  if (!ConnectWindow(*fresh, at, false, true, false, ChangeFlags)) {
    fresh->Reset();
    return;
  }
  pos->Window = fresh;
  fresh->SetPosition(p);
  if (fresh->UseAs() >= 1 && fresh->UseAs() <= 4) {
    double level = fresh->Threshold;
    uint8_t direction = fresh->ThresholdUp;
    if (fresh->GetUnit() != unit)
      MessageBox(Handle(), LstrByName("ChangethresholdDifferentUnitMSG"), LstrByName("ChangethresholdDifferentUnit"),
                 MbIconWarning);
    else if (fresh->Threshold < fresh->GetMinValue() || fresh->Threshold > fresh->GetMaxValue() ||
             !fresh->ConvertThreshold(level, direction))
      MessageBox(Handle(), Lstr(560), Lstr(561), MbIconWarning);
  }
  pos->LastDetect = detect;
}
