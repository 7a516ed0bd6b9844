#pragma once
// The form of a modal loop's window, for tests that script a dialog while it runs.
#include "platform/lcl/Forms.h"

template <class T>
T* ShownForm(platform::HWND hwnd) {
  for (int i = 0; i < Screen->FormCount(); ++i)
    if (auto* form = dynamic_cast<T*>(Screen->Forms(i)); form && form->Handle() == hwnd) return form;
  return nullptr;
}
