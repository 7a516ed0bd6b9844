#include "shell/forms/KestoGeneralForm.h"

#include "platform/win/Messages.h"
#include "platform/win/Window.h"

namespace {

void PostOnce(platform::HWND window, std::function<void()> method, int32_t delay) {
  platform::PostCall(window, platform::WM_DEFERRED_METHOD, static_cast<platform::WPARAM>(delay),
                     [window, method = std::move(method), delay]() mutable {
                       if (delay <= 0) {
                         method();
                       } else {
                         PostOnce(window, std::move(method), delay - 1);
                       }
                     });
}

}  // namespace

TKestoGeneralForm::TKestoGeneralForm(TComponent* AOwner) : TLangForm(AOwner ? AOwner : Application) {
  if (auto* holder = dynamic_cast<TWinControl*>(AOwner)) SetParent(holder);
}

void TKestoGeneralForm::AfterConstruction() {
  TLangForm::AfterConstruction();
  SetVisible(ShowAfterConstruction);
}

void TKestoGeneralForm::PostDeferredCall(std::function<void()> Method, int32_t Delay) {
  if (Method) PostOnce(Handle(), std::move(Method), Delay);
}

void TKestoGeneralForm::SetFocus() {
  try {
    TLangForm::SetFocus();
  } catch (...) {
  }
}

platform::LRESULT TKestoGeneralForm::WndProc(platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam) {
  // A deferred call arrives as its closure; the bare message carries nothing that may run.
  if (msg == platform::WM_DEFERRED_METHOD) return 0;
  return TLangForm::WndProc(msg, wParam, lParam);
}
