#include "analysis/window/CloseDialogU.h"

#include <algorithm>

TCloseDialog::TCloseDialog(TForm* Window, TWinControl* Options) : TKestoDialog(Window), options_(Options) {
  SetName("CloseDialog");
  SetClientSize(226, 100);
  HelpBtn->SetBounds(216, 56, HelpBtn->Width(), HelpBtn->Height());
  KeyboardMode = 1;
  if (Window && !Window->Caption().empty()) SetCaption(Window->Caption());
}

void TCloseDialog::Setup() {
  TKestoDialog::Setup();
  for (int i = 0; i < options_->ControlCount(); ++i) {
    TControl* control = options_->Controls(i);
    TButtonControl* copy = nullptr;
    if (dynamic_cast<TRadioButton*>(control))
      copy = new TRadioButton(this);
    else if (dynamic_cast<TCheckBox*>(control))
      copy = new TCheckBox(this);
    else
      continue;
    auto* original = static_cast<TButtonControl*>(control);
    copy->SetParent(this);
    // As wide as the dialog allows, so that no caption is cut.
    const int32_t left = original->Left() + 10;
    copy->SetBounds(left, original->Top() + 10, std::max(original->Width(), ClientWidth() - left - 2),
                    original->Height());
    copy->SetCaption(original->Caption());
    copy->SetChecked(original->Checked());
    copy->SetEnabled(original->Enabled());
    copy->SetVisible(original->Visible());
    copy->OnClick = [this](TObject* s) { OptionClick(s); };
    Copies.push_back({copy, original});
  }
}

void TCloseDialog::OptionClick(TObject* Sender) {
  for (const TCopy& c : Copies) {
    if (c.Copy != Sender) continue;
    if (dynamic_cast<TRadioButton*>(c.Copy))
      c.Original->SetChecked(true);
    else
      c.Original->SetChecked(c.Copy->Checked());
  }
}
