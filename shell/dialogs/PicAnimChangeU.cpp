#include "shell/dialogs/PicAnimChangeU.h"

#include "foundation/services/MainWindowServices.h"
#include "foundation/text/LanguageFile.h"
#include "shell/dialogs/ChangeDlgU.h"
#include "shell/dialogs/PicChangeDlgU.h"

namespace {

constexpr uint32_t kStopIcon = 16;

TButton* MakeButton(TPicAnimChange* dialog, const char* name, const char* caption, int left) {
  auto* button = new TButton(dialog);
  button->SetName(name);
  button->SetParent(dialog);
  button->SetBounds(left, 48, 75, 25);
  button->SetCaption(caption);
  return button;
}

}  // namespace

TPicAnimChange::TPicAnimChange(TComponent* AOwner, const std::string& ATitle, TKestoObject* AElement, TKestoColl* ATable)
    : TKestoDialog(AOwner), Title(ATitle), Element(AElement), Table(ATable) {
  SetClientSize(320, 73);
  st_Description = new TLabel(this);
  st_Description->SetName("st_Description");
  st_Description->SetParent(this);
  st_Description->SetBounds(8, 12, 0, 0);
  st_Description->SetCaption("&Title:");
  id_picoms = new TEdit(this);
  id_picoms->SetName("id_picoms");
  id_picoms->SetParent(this);
  id_picoms->SetBounds(56, 8, 224, 25);
  OKBtn = MakeButton(this, "OKBtn", "OK", 0);
  OKBtn->ModalResult = mrOk;
  OKBtn->Default = true;
  CancelBtn = MakeButton(this, "CancelBtn", "Cancel", 80);
  CancelBtn->ModalResult = mrCancel;
  CancelBtn->Cancel = true;
  HelpBtn->SetBounds(160, 48, 75, 25);
  EditBtn = MakeButton(this, "EditBtn", "Edit", 245);
  KeyboardMode = 2;
  DefaultInputMethod = 2;
}

void TPicAnimChange::AfterCreate() {
  TKestoDialog::AfterCreate();
  ReplaceWithValidEdit(id_picoms, vtObjectNames, 0, 0, {}, {}, {}, false);
}

void TPicAnimChange::Setup() {
  TKestoDialog::Setup();
  SetCaption(Title);
  id_picoms->SetText(Element ? Element->Name() : std::string());
}

bool TPicAnimChange::Apply() {
  if (!TKestoDialog::Apply()) return false;
  const std::string title = id_picoms->Text();
  if (title.empty()) {
    ::MessageBox(Handle(), Lstr(505), Lstr(289), kStopIcon);
    id_picoms->SetFocus();
    return false;
  }
  if (Table) {
    TKestoObject* found = Table->FindByName(title);
    if (found && found != Element) {
      ::MessageBox(Handle(), Lstr(380), Lstr(379), kStopIcon);
      id_picoms->SetFocus();
      return false;
    }
  }
  if (Element) {
    Element->SetName(title);
    if (Table) Table->Reposition(Element);
  }
  return true;
}

void TPicChangeDlg::Setup() {
  TPicAnimChange::Setup();
  EditBtn->Hide();
}

TChangeDlg::TChangeDlg(TComponent* AOwner, const std::string& ATitle, TKestoObject* AElement, TKestoColl* ATable)
    : TPicAnimChange(AOwner, ATitle, AElement, ATable) {
  EditBtn->SetVisible(false);
}
