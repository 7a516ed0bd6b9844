#pragma once
// A speed button for the touch screen: no hover look and no pressed look. Every picture speed
// button of the main window and of the dialogs becomes one at run time.
#include "platform/lcl/Buttons.h"

class TMySpeedButton : public TSpeedButton {
public:
  explicit TMySpeedButton(TComponent* AOwner) : TSpeedButton(AOwner) { SetStateLooks(false); }
};

// Walks the control tree from the control: a speed button that is not yet a TMySpeedButton and
// has a glyph of some width becomes one in place, so that every reference to it stays valid;
// a windowed control's children are visited over a copy of its child list.
void ReplaceSpeedButtons(TControl* control);
