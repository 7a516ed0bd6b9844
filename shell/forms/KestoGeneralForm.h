#pragma once
// The base of the main window and of the dialogs: a translated form that can lie inside a
// windowed owner, decides whether it shows itself once constructed, posts deferred calls to
// itself and never lets a failed focus request escape.
#include <cstdint>
#include <functional>

#include "shell/forms/LangForm.h"

class TKestoGeneralForm : public TLangForm {
public:
  // Owned by the owner, or by the application without one; a windowed owner holds the form as
  // a child window.
  explicit TKestoGeneralForm(TComponent* AOwner);

  // Whether the form shows itself once constructed; true unless a derived constructor says no.
  bool ShowAfterConstruction = true;

  // The translation, then the visibility from ShowAfterConstruction.
  void AfterConstruction() override;

  // The call runs on the form after Delay further passes through the message queue (Delay 0:
  // at the next pass); it never runs once the form is gone. Deferred calls are closures: the
  // message number they travel under, posted with an address, does nothing here.
  void PostDeferredCall(std::function<void()> Method, int32_t Delay);

  // The focus request; whatever it raises (a hidden control, say) is dropped.
  void SetFocus() override;

  platform::LRESULT WndProc(platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam) override;
};
