#include "foundation/services/MainWindowServices.h"

#include <atomic>

#include "platform/rtl/ServicesRecord.h"
#include "platform/win/Window.h"

namespace {
std::atomic<platform::HWND> gMainWindow{0};

platform::TServicesRecord<TShellServices>& Installed() {
  static platform::TServicesRecord<TShellServices> installed;
  return installed;
}
}  // namespace

void InstallShellServices(TShellServices Services) { Installed().Install(std::move(Services)); }

std::shared_ptr<const TShellServices> ShellServices() { return Installed().Get(); }

platform::HWND MainWindowHandle() { return gMainWindow; }
void SetMainWindowHandle(platform::HWND Handle) { gMainWindow = Handle; }

int MessageBox(platform::HWND Owner, const std::string& Text, const std::string& Caption, uint32_t Flags) {
  const auto services = ShellServices();
  if (!services->MessageBox) return 0;
  return services->MessageBox(Owner, Text, Caption, Flags);
}

void ShowMessage(const std::string& Text) {
  const auto services = ShellServices();
  if (services->ShowMessage) services->ShowMessage(Text);
}

void SetStatusText(const std::string& Text) {
  const auto services = ShellServices();
  if (services->StatusText) services->StatusText(Text);
}

void RememberChanges(bool Begin) {
  const auto services = ShellServices();
  if (services->RememberChanges) services->RememberChanges(Begin);
}

int32_t ChannelIndexByName(const std::string& Name) {
  const auto services = ShellServices();
  return services->ChannelIndexByName ? services->ChannelIndexByName(Name) : -1;
}

bool AsyncKeyDown(int VirtualKey) {
  const auto services = ShellServices();
  return services->KeyState && services->KeyState(VirtualKey);
}

bool PrimaryMouseButtonDown() {
  const auto services = ShellServices();
  return services->PrimaryButton && services->PrimaryButton();
}

bool StopOnClick() { return false; }

void ProcessMessages() {
  platform::DispatchQueuedMessages();
  // Held: the event loop may run a handler that installs other services.
  const auto services = ShellServices();
  if (services->EventLoop) services->EventLoop();
}

TChannelInfo ChannelInfo(uint8_t Kind, uint16_t Number, const std::string& SourceName) {
  const auto services = ShellServices();
  if (!services->ChannelInfo) return {};
  return services->ChannelInfo(Kind, Number, SourceName);
}

TChannelInfo ChannelInfoOf(uint16_t Number, uint8_t Kind) { return ChannelInfo(Kind, Number, std::string()); }

TObject* ChannelObject(uint8_t Position) {
  const auto services = ShellServices();
  return services->ChannelObject ? services->ChannelObject(Position) : nullptr;
}


void ColumnLinksResolved(TObject*) {}

void SetScreenCursor(int32_t Cursor) {
  const auto services = ShellServices();
  if (services->ScreenCursor) services->ScreenCursor(Cursor);
}

void SetCurrentFolder(const std::string& Folder) {
  const auto services = ShellServices();
  if (services->CurrentFolder) services->CurrentFolder(Folder);
}

int32_t ExecuteDialog(std::unique_ptr<TModalDialog> Dialog) {
  if (!Dialog) return ModalResult::Cancel;
  CloseSplash();
  return Dialog->ShowModal();
}

void ShowSplash() {
  if (const auto services = ShellServices(); services->ShowSplash) services->ShowSplash();
}

void CloseSplash() {
  if (const auto services = ShellServices(); services->CloseSplash) services->CloseSplash();
}

int32_t MainClientWidth() {
  const auto services = ShellServices();
  return services->ClientWidth ? services->ClientWidth() : 320;
}

int32_t MainClientHeight() {
  const auto services = ShellServices();
  return services->ClientHeight ? services->ClientHeight() : 240;
}

int32_t TopBarHeight() {
  const auto services = ShellServices();
  return services->TopBarHeight ? services->TopBarHeight() : 0;
}

int32_t BottomBarHeight() {
  const auto services = ShellServices();
  return services->BottomBarHeight ? services->BottomBarHeight() : 0;
}

TObject* TimeChannelSensor() {
  const auto services = ShellServices();
  return services->TimeChannelSensor ? services->TimeChannelSensor() : nullptr;
}

void BeginChannelChange(const std::vector<int32_t>& Positions) {
  if (const auto services = ShellServices(); services->ChannelChange) services->ChannelChange(true, Positions);
}

void EndChannelChange() {
  if (const auto services = ShellServices(); services->ChannelChange) services->ChannelChange(false, {});
}

void SetBoxWindowBusy(bool Busy) {
  if (const auto services = ShellServices(); services->BoxWindowBusy) services->BoxWindowBusy(Busy);
}
