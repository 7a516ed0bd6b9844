#include "foundation/services/MainWindowServices.h"

#include <atomic>

#include "platform/win/Window.h"

namespace {
std::atomic<platform::HWND> gMainWindow{0};
TMessageBoxHandler gMessageBox;
}  // namespace

platform::HWND MainWindowHandle() { return gMainWindow; }
void SetMainWindowHandle(platform::HWND Handle) { gMainWindow = Handle; }

int MessageBox(platform::HWND Owner, const std::string& Text, const std::string& Caption, uint32_t Flags) {
  if (!gMessageBox) return 0;
  return gMessageBox(Owner, Text, Caption, Flags);
}

void SetMessageBoxHandler(TMessageBoxHandler Handler) { gMessageBox = std::move(Handler); }

namespace {
TShowMessageHandler gShowMessage;
}  // namespace

void ShowMessage(const std::string& Text) {
  if (gShowMessage) gShowMessage(Text);
}

void SetShowMessageHandler(TShowMessageHandler Handler) { gShowMessage = std::move(Handler); }

namespace {
TStatusTextHandler gStatusText;
TKeyStateHandler gKeyState;
TButtonStateHandler gPrimaryButton;
std::function<void()> gEventLoop;
}  // namespace

void SetStatusText(const std::string& Text) {
  if (gStatusText) gStatusText(Text);
}

void SetStatusTextHandler(TStatusTextHandler Handler) { gStatusText = std::move(Handler); }

namespace {
TRememberChangesHandler gRememberChanges;
}  // namespace

void RememberChanges(bool Begin) {
  if (gRememberChanges) gRememberChanges(Begin);
}

void SetRememberChangesHandler(TRememberChangesHandler Handler) { gRememberChanges = std::move(Handler); }

bool MeasurementChangeFlag = true;
bool StopRequested = false;
bool QuickRun = false;

bool AsyncKeyDown(int VirtualKey) { return gKeyState && gKeyState(VirtualKey); }
bool PrimaryMouseButtonDown() { return gPrimaryButton && gPrimaryButton(); }
void SetKeyStateHandler(TKeyStateHandler Handler) { gKeyState = std::move(Handler); }
void SetPrimaryButtonHandler(TButtonStateHandler Handler) { gPrimaryButton = std::move(Handler); }

bool StopOnClick() { return false; }

void ProcessMessages() {
  platform::DispatchPostedMessages();
  // A copy: the event loop may run a handler that replaces the hook.
  if (std::function<void()> hook = gEventLoop) hook();
}

void SetEventLoopHook(std::function<void()> Hook) { gEventLoop = std::move(Hook); }

namespace {
TChannelInfoHandler gChannelInfo;
TChannelObjectHandler gChannelObject;
TScreenCursorHandler gScreenCursor;
std::function<void()> gCloseSplash;
}  // namespace

TChannelInfo ChannelInfo(uint8_t Kind, uint16_t Number, const std::string& SourceName) {
  if (!gChannelInfo) return {};
  return gChannelInfo(Kind, Number, SourceName);
}

TChannelInfo ChannelInfoOf(uint16_t Number, uint8_t Kind) { return ChannelInfo(Kind, Number, std::string()); }

void SetChannelInfoHandler(TChannelInfoHandler Handler) { gChannelInfo = std::move(Handler); }

TObject* ChannelObject(uint8_t Position) { return gChannelObject ? gChannelObject(Position) : nullptr; }

void SetChannelObjectHandler(TChannelObjectHandler Handler) { gChannelObject = std::move(Handler); }

void ColumnLinksResolved(TObject*) {}

bool InterfaceNotListed = false;

void SetScreenCursor(int32_t Cursor) {
  if (gScreenCursor) gScreenCursor(Cursor);
}

void SetScreenCursorHandler(TScreenCursorHandler Handler) { gScreenCursor = std::move(Handler); }

int32_t ExecuteDialog(std::unique_ptr<TModalDialog> Dialog) {
  if (!Dialog) return ModalResult::Cancel;
  if (std::function<void()> close = gCloseSplash) close();
  return Dialog->ShowModal();
}

void SetCloseSplashHandler(std::function<void()> Handler) { gCloseSplash = std::move(Handler); }
