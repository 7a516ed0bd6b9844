#include "shell/utilities/UiUtilities.h"

#include <QFontMetrics>

#include <algorithm>
#include <array>
#include <functional>

#include "document/settings/CommandLine.h"
#include "foundation/text/DisplayNumbers.h"
#include "platform/ce/NamedEvent.h"
#include "platform/ce/Power.h"
#include "platform/gdi/Canvas.h"
#include "platform/lcl/Menus.h"
#include "platform/lcl/StdCtrls.h"
#include "platform/win/Window.h"
#include "platform/win/qt/Clipboard.h"
#include "platform/win/qt/ScreenWindows.h"
#include "shell/utilities/WindowServices.h"

// ---- numbers in controls --------------------------------------------------------------------

void SetControlNumber(TControl* control, double value, int32_t decimals) {
  if (!dynamic_cast<TCustomEdit*>(control) && !dynamic_cast<TCustomLabel*>(control) &&
      !dynamic_cast<TStaticText*>(control))
    return;
  control->SetText(FloatToDigitsText(value, decimals));
}

double ControlNumber(TControl* control, bool& ok, double minimum, double maximum) {
  std::string text;
  if (dynamic_cast<TCustomEdit*>(control) || dynamic_cast<TCustomLabel*>(control)) text = control->Text();
  return ControlTextNumber(text, ok, minimum, maximum);
}

// ---- drawing --------------------------------------------------------------------------------

bool DrawTextAt(platform::HDC dc, int32_t x, int32_t y, const std::string& text) {
  platform::Canvas* canvas = platform::CanvasFromHandle(dc);
  return canvas && canvas->TextOut(x, y, text);
}

int32_t OffsetClipRgn(platform::HDC dc, int32_t dx, int32_t dy) {
  const platform::HRGN region = platform::CreateRectRgn(0, 0, 1, 1);
  struct Delete {
    platform::HRGN region;
    ~Delete() { platform::DeleteObject(region); }
  } temporary{region};
  const int got = platform::GetClipRgn(dc, region);
  if (got == -1) return 0;
  // Without a clip region the context draws everywhere, and keeps doing so: the 1 x 1 region
  // moved and selected would hide every later drawing.
  if (got == 0) return platform::SelectClipRgn(dc, 0);
  if (platform::OffsetRgn(region, dx, dy) == platform::RGN_ERROR) return 0;
  return platform::SelectClipRgn(dc, region);
}

void ReplaceGdiObject(platform::HGDIOBJ& handle, platform::HGDIOBJ newHandle) {
  if (handle != 0) platform::DeleteObject(handle);
  handle = newHandle;
}

void DiscardHandle(platform::HGDIOBJ) {}

// ---- windows and controls -------------------------------------------------------------------

namespace {

void convertCorners(platform::HWND window, platform::RECT& rect, bool (*convert)(platform::HWND, platform::POINT&)) {
  platform::POINT topLeft{rect.left, rect.top};
  platform::POINT bottomRight{rect.right, rect.bottom};
  convert(window, topLeft);
  convert(window, bottomRight);
  rect = platform::RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

}  // namespace

void ClientRectToScreen(platform::HWND window, platform::RECT& rect) {
  convertCorners(window, rect, &platform::ClientToScreen);
}

void ScreenToClientRect(platform::HWND window, platform::RECT& rect) {
  convertCorners(window, rect, &platform::ScreenToClient);
}

void ForEachChildWindow(platform::HWND parent, TChildWindowCallback callback, void* data) {
  if (!callback) return;
  for (platform::HWND child = platform::GetWindow(parent, platform::GW_CHILD); child != 0;
       child = platform::GetWindow(child, platform::GW_HWNDNEXT)) {
    if (!callback(child, data)) return;
  }
}

void FitComboDropDownWidth(TComboBox* combo) {
  if (!combo) return;
  constexpr int kScrollBarWidth = 13;
  int32_t width = combo->Width();
  const TComboItems& items = combo->Items();
  const bool scrolls = items.Count() > combo->DropDownCount;
  for (int i = 0; i < items.Count(); ++i) {
    int32_t w = combo->Canvas()->TextWidth(items[i]) + 4;
    if (scrolls) w += kScrollBarWidth;
    width = std::max(width, w);
  }
  width = std::min<int32_t>(width, 320);
  platform::SendMessage(combo->Handle(), CB_SETDROPPEDWIDTH, static_cast<platform::WPARAM>(width), 0);
}

void ResetMenuItems(TMenu* menu) {
  if (!menu) return;
  std::function<void(TMenuItem*)> reset = [&](TMenuItem* item) {
    for (int i = 0; i < item->Count(); ++i) {
      TMenuItem* child = item->Items(i);
      if (TAction* action = child->Action()) {
        action->Enabled = true;
        action->Visible = true;
        action->Checked = false;
      } else {
        child->SetEnabled(true);
        child->SetVisible(true);
        child->SetChecked(false);
      }
      reset(child);
    }
  };
  reset(menu->Items());
}

bool CopyTextToClipboard(const std::string& text) {
  std::u16string unicode = Utf8ToWideMove(text);
  unicode.push_back(u'\0');
  if (!platform::OpenClipboard(0)) return false;
  platform::EmptyClipboard();
  platform::SetClipboardData(platform::CF_UNICODETEXT, unicode);
  platform::CloseClipboard();
  return true;
}

// ---- registry -------------------------------------------------------------------------------

namespace {

// A key opened for the operation and closed after it.
class OpenedKey {
public:
  OpenedKey(platform::HKEY root, const std::string& key, bool create) {
    const std::uint32_t result =
        create ? platform::RegCreateKeyEx(root, key, &key_) : platform::RegOpenKeyEx(root, key, &key_);
    if (result != platform::ERROR_SUCCESS) key_ = 0;
  }
  ~OpenedKey() {
    if (key_) platform::RegCloseKey(key_);
  }
  OpenedKey(const OpenedKey&) = delete;
  OpenedKey& operator=(const OpenedKey&) = delete;
  platform::HKEY Get() const { return key_; }

private:
  platform::HKEY key_ = 0;
};

}  // namespace

int32_t RegReadInteger(platform::HKEY root, const std::string& key, const std::string& name) {
  OpenedKey opened(root, key, false);
  if (!opened.Get()) return 0;
  std::uint32_t type = 0;
  std::uint32_t value = 0;
  std::uint32_t size = sizeof value;
  if (platform::RegQueryValueEx(opened.Get(), name, &type, &value, &size) != platform::ERROR_SUCCESS) return 0;
  return type == platform::REG_DWORD && size == sizeof value ? static_cast<int32_t>(value) : 0;
}

std::string RegReadString(platform::HKEY root, const std::string& key, const std::string& name) {
  OpenedKey opened(root, key, false);
  if (!opened.Get()) return {};
  std::uint32_t type = 0;
  std::uint32_t size = 0;
  if (platform::RegQueryValueEx(opened.Get(), name, &type, nullptr, &size) != platform::ERROR_SUCCESS) return {};
  if (type != platform::REG_SZ || size == 0) return {};
  std::string text(size, '\0');
  if (platform::RegQueryValueEx(opened.Get(), name, nullptr, text.data(), &size) != platform::ERROR_SUCCESS) return {};
  text.resize(std::min<std::size_t>(size, text.find('\0')));
  return text;
}

void RegWriteInteger(platform::HKEY root, const std::string& key, const std::string& name, int32_t value,
                     bool createKey) {
  OpenedKey opened(root, key, createKey);
  if (!opened.Get()) return;
  const auto dword = static_cast<std::uint32_t>(value);
  platform::RegSetValueEx(opened.Get(), name, platform::REG_DWORD, &dword, sizeof dword);
}

void RegDeleteValue(platform::HKEY root, const std::string& key, const std::string& name) {
  OpenedKey opened(root, key, false);
  if (opened.Get()) platform::RegDeleteValue(opened.Get(), name);
}

bool RegValueExists(platform::HKEY root, const std::string& key, const std::string& name) {
  OpenedKey opened(root, key, false);
  return opened.Get() && platform::RegQueryValueEx(opened.Get(), name, nullptr, nullptr, nullptr) == platform::ERROR_SUCCESS;
}

// ---- device services ------------------------------------------------------------------------

namespace {

std::shared_ptr<platform::Event>& activityEvent() {
  static auto* event = new std::shared_ptr<platform::Event>;
  return *event;
}

const std::string kBacklightKey = "ControlPanel\\Backlight";
constexpr std::array<const char*, 4> kBacklightValues = {"UseBattery", "BatteryTimeout", "UseExt", "ACTimeout"};

std::string kept(const char* name) { return std::string("KestoOld") + name; }

void signalBacklightChange() {
  // Made, set and let go: whoever waits for the name holds it.
  platform::CreateNamedEvent("BackLightChangeEvent", false, false)->Set();
}

}  // namespace

std::shared_ptr<platform::Event> GetActivityEvent() {
  std::shared_ptr<platform::Event>& event = activityEvent();
  if (!event) {
    const std::string name = RegReadString(platform::HKEY_LOCAL_MACHINE, "SYSTEM\\GWE", "ActivityEvent");
    if (!name.empty()) event = platform::CreateNamedEvent(name, false, false);
  }
  return event;
}

void ResetActivityEvent() { activityEvent().reset(); }

void KeepDeviceAwake() {
  platform::SystemIdleTimerReset();
  if (std::shared_ptr<platform::Event> event = GetActivityEvent()) event->Set();
}

void SuspendBacklightTimeouts(int32_t battery, int32_t external, bool saveOld) {
  const platform::HKEY user = platform::HKEY_CURRENT_USER;
  if (saveOld) {
    // A copy kept by an earlier call holds the originals; copying again would keep the
    // suspended values in their place.
    for (const char* name : kBacklightValues)
      if (!RegValueExists(user, kBacklightKey, kept(name)))
        RegWriteInteger(user, kBacklightKey, kept(name), RegReadInteger(user, kBacklightKey, name), false);
  }
  RegWriteInteger(user, kBacklightKey, "UseBattery", battery <= 0 ? 0 : 1, false);
  RegWriteInteger(user, kBacklightKey, "BatteryTimeout", battery <= 0 ? -1 : battery, false);
  if (!saveOld) {
    RegDeleteValue(user, kBacklightKey, "KestoOldUseBattery");
    RegDeleteValue(user, kBacklightKey, "KestoOldBatteryTimeout");
  }
  RegWriteInteger(user, kBacklightKey, "UseExt", external == 0 ? 0 : 1, false);
  RegWriteInteger(user, kBacklightKey, "ACTimeout", external == 0 ? -1 : external, false);
  if (!saveOld) {
    RegDeleteValue(user, kBacklightKey, "KestoOldUseExt");
    RegDeleteValue(user, kBacklightKey, "KestoOldACTimeout");
  }
  signalBacklightChange();
}

void RestoreBacklightTimeouts() {
  const platform::HKEY user = platform::HKEY_CURRENT_USER;
  auto restorePair = [&](const char* use, const char* timeout) {
    if (!RegValueExists(user, kBacklightKey, kept(use)) || !RegValueExists(user, kBacklightKey, kept(timeout))) return;
    RegWriteInteger(user, kBacklightKey, use, RegReadInteger(user, kBacklightKey, kept(use)), false);
    RegWriteInteger(user, kBacklightKey, timeout, RegReadInteger(user, kBacklightKey, kept(timeout)), false);
  };
  restorePair("UseBattery", "BatteryTimeout");
  restorePair("UseExt", "ACTimeout");
  for (const char* name : kBacklightValues) RegDeleteValue(user, kBacklightKey, kept(name));
  signalBacklightChange();
}

// ---- debug log ------------------------------------------------------------------------------

void DebugLog(const std::string& text) {
  if (const auto services = shell::WindowServices(); services->DebugLog) services->DebugLog(text);
}
