#include "shell/controls/MySpeedButtonU.h"

#include <typeinfo>
#include <vector>

void ReplaceSpeedButtons(TControl* control) {
  if (!control) return;
  if (auto* button = dynamic_cast<TSpeedButton*>(control)) {
    // Converted where it stands, with its class tag and its look: a new object in its place
    // would leave every reference to the old one dangling.
    if (!button->InheritsFrom("TMySpeedButton") && button->Glyph()->Width() > 0) {
      button->SetClassTag(typeid(TMySpeedButton));
      button->SetStateLooks(false);
    }
  }
  auto* windowed = dynamic_cast<TWinControl*>(control);
  if (!windowed) return;
  std::vector<TControl*> children;
  for (int i = 0; i < windowed->ControlCount(); ++i) children.push_back(windowed->Controls(i));
  for (TControl* child : children) ReplaceSpeedButtons(child);
}
