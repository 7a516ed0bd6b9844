#include "testing/RecordingShell.h"

#include "platform/rtl/RtlServices.h"

namespace harness {

platform::LRESULT RecordingWindow::WndProc(platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam) {
  Messages.push_back({msg, wParam, lParam});
  Received(msg, wParam, lParam);
  return 0;
}

RecordingWindow& RecordingShell::Install(const std::function<void(TShellServices&)>& Change,
                                        std::unique_ptr<RecordingWindow> MainWindow) {
  TShellServices s;
  s.MessageBox = [this](platform::HWND owner, const std::string& text, const std::string& caption, uint32_t flags) {
    Boxes.push_back({owner, text, caption, flags});
    if (Answers.empty()) return ModalResult::Ok;
    const int32_t answer = Answers.front();
    Answers.pop_front();
    return answer;
  };
  s.ShowMessage = [this](const std::string& text) { Messages.push_back(text); };
  s.StatusText = [this](const std::string& text) { StatusTexts.push_back(text); };
  s.RememberChanges = [this](bool begin) { ChangeNesting.push_back(begin); };
  s.KeyState = [this](int key) { return KeysDown.count(key) > 0; };
  s.PrimaryButton = [this] { return PrimaryButtonDown; };
  s.EventLoop = [this] { ++EventLoopTurns; };
  s.ChannelInfo = [this](uint8_t kind, uint16_t number, const std::string&) {
    const auto at = Channels.find({kind, number});
    return at == Channels.end() ? TChannelInfo{} : at->second;
  };
  s.ChannelObject = [this](uint8_t position) -> TObject* {
    const auto at = ChannelObjects.find(position);
    return at == ChannelObjects.end() ? nullptr : at->second;
  };
  s.ScreenCursor = [this](int32_t cursor) { Cursors.push_back(cursor); };
  s.CloseSplash = [this] { ++SplashCloses; };

  if (Change) Change(s);
  InstallShellServices(std::move(s));

  platform::InstallRtlServices({.Beep = [this](unsigned type) { Beeps.push_back(type); }});
  window_ = MainWindow ? std::move(MainWindow) : std::make_unique<RecordingWindow>();
  SetMainWindowHandle(window_->Handle());
  return *window_;
}

void RecordingShell::Reset() {
  InstallShellServices({});
  platform::InstallRtlServices({});
  if (window_ && MainWindowHandle() == window_->Handle()) SetMainWindowHandle(0);
  window_.reset();
  *this = RecordingShell();
}

RecordingShell& Shell() {
  static RecordingShell shell;
  return shell;
}

}  // namespace harness
