#include "shell/input/InputPanels.h"

#include <cstring>
#include <exception>
#include <string>

bool NumericFound = false;
bool FullFound = false;
platform::CLSID NumericIM;
platform::CLSID FullIM;
platform::RECT NumericRect;
platform::RECT FullRect;
bool NumericRectSaved = false;
bool FullRectSaved = false;
int32_t PanelDepth = 0;
uint8_t PanelStack[101] = {};

namespace {

constexpr uint32_t kOtherError = 99;

// What the registration tool's run for one module answers.
int32_t Register(const char* module) {
  try {
    return static_cast<int32_t>(platform::RegisterInputPanelModule(module));
  } catch (...) {
    return kOtherError;
  }
}

bool PanelRect(platform::RECT& rect) {
  platform::SIPINFO info;
  info.cbSize = sizeof info;
  if (!platform::SipGetInfo(&info)) return false;
  rect = info.rcSipRect;
  return true;
}

void MovePanel(const platform::RECT& rect) {
  platform::SIPINFO info;
  info.cbSize = sizeof info;
  if (!platform::SipGetInfo(&info)) return;
  info.rcSipRect = rect;
  platform::SipSetInfo(&info);
}

// Makes `target` current, leaving `other` where the user last put it.
void SwitchTo(const platform::CLSID& target, const platform::RECT& targetRect, bool targetSaved,
              const platform::CLSID& other, platform::RECT& otherRect, bool& otherSaved) {
  platform::CLSID current;
  if (platform::SipGetCurrentIM(&current) && current == target) return;
  if (platform::SipGetCurrentIM(&current) && current == other) otherSaved = PanelRect(otherRect);
  if (targetSaved) platform::SipSetDefaultRect(&targetRect);
  platform::SipSetCurrentIM(&target);
  if (targetSaved) MovePanel(targetRect);
}

}  // namespace

int32_t InitInputPanels() {
  const int32_t numeric = Register("newsip.dll");
  const int32_t full = Register("fullsip.dll");
  platform::SipEnumIM([](const platform::IMENUMINFO& info) {
    const std::string name = info.szName;
    if (name == "Numeric keyboard") {
      NumericFound = true;
      NumericIM = info.clsid;
    } else if (name == "Full keyboard" || !FullFound) {
      FullFound = true;
      FullIM = info.clsid;
    }
    return true;
  });
  // The first failure counts: a later success must not hide it.
  return numeric != 0 ? numeric : full;
}

uint8_t CurrentPanelMode() {
  platform::SIPINFO info;
  info.cbSize = sizeof info;
  if (!platform::SipGetInfo(&info) || !(info.fdwFlags & platform::SIPF_ON)) return 0;
  platform::CLSID current;
  if (!platform::SipGetCurrentIM(&current)) return 0;
  return NumericFound && current == NumericIM ? 1 : 2;
}

void SetInputPanel(uint8_t kind, bool show) {
  if (CurrentPanelMode() == kind) return;
  if (kind == 0) {
    platform::SipShowIM(platform::SIPF_OFF);
    return;
  }
  if (kind == 1 && NumericFound) SwitchTo(NumericIM, NumericRect, NumericRectSaved, FullIM, FullRect, FullRectSaved);
  if (kind == 2 && FullFound) SwitchTo(FullIM, FullRect, FullRectSaved, NumericIM, NumericRect, NumericRectSaved);
  if (show) platform::SipShowIM(platform::SIPF_ON);
}

void ToggleInputPanel(uint8_t kind) {
  if (CurrentPanelMode() != 0) {
    SetInputPanel(0, true);
  } else {
    SetInputPanel(kind, true);
  }
}

void SwitchInputPanelIfShown(uint8_t kind) {
  if (CurrentPanelMode() != 0) SetInputPanel(kind, true);
}

void PushInputPanel() {
  ++PanelDepth;
  if (PanelDepth >= 1 && PanelDepth <= 100) PanelStack[PanelDepth] = CurrentPanelMode();
}

void PopInputPanel() {
  if (PanelDepth >= 1 && PanelDepth <= 100 && CurrentPanelMode() != PanelStack[PanelDepth])
    SetInputPanel(PanelStack[PanelDepth], true);
  if (PanelDepth >= 1) --PanelDepth;
}

void ResetInputPanelState() {
  NumericFound = false;
  FullFound = false;
  NumericIM = {};
  FullIM = {};
  NumericRect = {};
  FullRect = {};
  NumericRectSaved = false;
  FullRectSaved = false;
  PanelDepth = 0;
  std::memset(PanelStack, 0, sizeof PanelStack);
}
