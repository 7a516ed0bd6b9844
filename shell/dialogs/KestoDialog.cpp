#include "shell/dialogs/KestoDialog.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "foundation/services/ContextHelp.h"
#include "foundation/conversion/NumberText.h"
#include "platform/lcl/ComCtrls.h"
#include "shell/controls/MySpeedButtonU.h"
#include "shell/input/InputPanels.h"
#include "shell/utilities/WindowServices.h"

namespace {
int32_t gOpenDialogs = 0;
}  // namespace

int32_t OpenDialogCount() { return gOpenDialogs; }
void ResetOpenDialogCount() { gOpenDialogs = 0; }
TOpenDialogCounter::TOpenDialogCounter() { ++gOpenDialogs; }
TOpenDialogCounter::~TOpenDialogCounter() { --gOpenDialogs; }

namespace {

// The caption bar's colour: blue 255, green 32, red 0.
constexpr TColor kCaptionColor = 16719872;

// The caption buttons' pictures: white strokes on the bar's colour, which the button leaves
// out (the bottom-left pixel is the transparent one).
enum class Glyph { Keyboard, Ok, Cancel };

void DrawGlyph(TBitmap& bitmap, Glyph kind) {
  bitmap.SetSize(kind == Glyph::Keyboard ? 23 : 15, 14);
  TCanvas* c = bitmap.Canvas();
  c->Brush()->Color = kCaptionColor;
  c->Brush()->Style = bsSolid;
  c->FillRect(TRect{0, 0, bitmap.Width(), bitmap.Height()});
  c->Pen()->Color = clWhite;
  switch (kind) {
    case Glyph::Keyboard:
      c->Brush()->Style = bsClear;
      c->Rectangle(0, 1, 23, 13);
      for (int row = 0; row < 2; ++row)
        for (int key = 0; key < 5; ++key) c->Rectangle(2 + key * 4, 3 + row * 3, 4 + key * 4, 5 + row * 3);
      c->Line(6, 10, 17, 10);
      break;
    case Glyph::Ok:
      for (int w = 0; w < 2; ++w) {
        c->Line(2, 7 + w, 6, 11 + w);
        c->Line(6, 11 + w, 13, 3 + w);
      }
      break;
    case Glyph::Cancel:
      for (int w = 0; w < 2; ++w) {
        c->Line(3 + w, 3, 12 + w, 12);
        c->Line(12 + w, 3, 3 + w, 12);
      }
      break;
  }
}

TSpeedButton* CaptionButton(TKestoDialog* dialog, const char* name, int width, Glyph kind) {
  auto* button = new TSpeedButton(dialog);
  button->SetName(name);
  button->SetBounds(0, 0, width, 24);
  button->SetFlat(true);
  TBitmap glyph;
  DrawGlyph(glyph, kind);
  button->SetGlyph(&glyph);
  return button;
}

bool IsShownForValidation(const TControl* control) {
  for (const TControl* c = control; c; c = c->Parent()) {
    if (c->Visible()) continue;
    // A sheet whose tab shows is only not the current page.
    if (auto* sheet = dynamic_cast<const TTabSheet*>(c); sheet && sheet->TabVisible() && sheet->PageControl()) continue;
    return false;
  }
  return true;
}

void BringIntoView(TControl* control) {
  for (TControl* c = control; c; c = c->Parent()) {
    if (auto* sheet = dynamic_cast<TTabSheet*>(c); sheet && sheet->PageControl() && !sheet->Visible())
      sheet->PageControl()->SetActivePage(sheet);
  }
}

}  // namespace

void TInputPanelHold::Push() {
  if (pushed_) return;
  PushInputPanel();
  pushed_ = true;
}

void TInputPanelHold::Pop() {
  if (!pushed_) return;
  pushed_ = false;
  PopInputPanel();
}

// ---- construction ---------------------------------------------------------------------------

TKestoDialog::TKestoDialog(TComponent*) : TKestoGeneralForm(Application) {
  Screen->SetCursor(crHourGlass);
  // The form description.
  SetBorderStyle(bsNone);
  Position = poScreenCenter;
  SetBounds(0, 0, 452, 373);
  HelpBtn = new TButton(this);
  HelpBtn->SetName("HelpBtn");
  HelpBtn->SetParent(this);
  HelpBtn->SetBounds(16, 24, 75, 25);
  HelpBtn->SetCaption("Help");
  capPanel = new TPanel(this);
  capPanel->SetName("capPanel");
  capPanel->SetParent(this);
  capPanel->SetBounds(0, 0, 450, 24);
  capPanel->BevelOuter = bvNone;
  capPanel->SetColor(kCaptionColor);
  capKeyboardBtn = CaptionButton(this, "capKeyboardBtn", 35, Glyph::Keyboard);
  capOKBtn = CaptionButton(this, "capOKBtn", 25, Glyph::Ok);
  capCancelBtn = CaptionButton(this, "capCancelBtn", 27, Glyph::Cancel);
  // Right to left: Cancel at the right edge, then OK, then the keyboard.
  for (TSpeedButton* b : {capCancelBtn, capOKBtn, capKeyboardBtn}) {
    b->SetParent(capPanel);
    b->SetAlign(alRight);
  }
  PaintBox1 = new TPaintBox(this);
  PaintBox1->SetName("PaintBox1");
  PaintBox1->SetParent(capPanel);
  PaintBox1->SetAlign(alClient);
  kbdTimer = new TTimer(this);
  kbdTimer->SetName("kbdTimer");
  kbdTimer->SetInterval(100);
  PlusMinusTimer = new TTimer(this);
  PlusMinusTimer->SetName("PlusMinusTimer");
  PlusMinusTimer->SetEnabled(false);

  KeyboardMode = 0;
  DefaultInputMethod = 2;
  Font()->SetName("Malgun Gothic");
  Font()->SetSize(-10);
  SetVisible(false);
  ShowAfterConstruction = false;
  HelpBtn->OnClick = [this](TObject* s) { HelpBtnClick(s); };
  kbdTimer->SetOnTimer([this](TObject* s) { kbdTimerTimer(s); });
  PlusMinusTimer->SetOnTimer([this](TObject* s) { PlusMinusTimerTimer(s); });
}

TKestoDialog::~TKestoDialog() { SpinEdits.clear(); }

void TKestoDialog::AfterConstruction() {
  // The derived form descriptions are in place now: the room for the caption bar, the hook,
  // then the translation.
  if (capPanel->Visible()) SetHeight(Height() + capPanel->Height() + 1);
  AfterCreate();
  TKestoGeneralForm::AfterConstruction();
}

// ---- virtual operations ---------------------------------------------------------------------

TModalResult TKestoDialog::ShowModal() {
  const TModalResult result = TKestoGeneralForm::ShowModal();
  if (result != mrCancel) TransferData(1);
  return result;
}

void TKestoDialog::UpdateHelpButton() {
  const int32_t topic = GetHelpTopic();
  HelpBtn->SetVisible(topic != 0 && topic <= 9999);
}

void TKestoDialog::TransferData(uint16_t) {}

int32_t TKestoDialog::GetHelpTopic() { return HelpTopic; }

bool TKestoDialog::DialogQuery() { throw std::logic_error("Abstract error"); }

void TKestoDialog::AfterCreate() {}

void TKestoDialog::RegisterSpinEdits() {}

bool TKestoDialog::Apply() { return true; }

void TKestoDialog::Setup() {
  Canvas()->Font()->Assign(*Font());
  const int32_t h = std::max(23, Canvas()->TextHeight("W") + 6);
  for (int i = 0; i < ComponentCount(); ++i) {
    if (auto* edit = dynamic_cast<TEdit*>(Components(i))) {
      edit->AutoSize = false;
      edit->SetHeight(h);
    }
  }
  UpdateHelpButton();
  const int32_t left = std::max(0, (320 - Width()) / 2);
  const int32_t top = std::max(0, (240 - Height()) / 2);
  SetBounds(left, top, Width(), Height());
  Invalidate();
  ReplaceSpeedButtons(this);
  LayOutSpinButtons();
}

void TKestoDialog::LayOutSpinButtons() {
  RegisterSpinEdits();
  const auto services = shell::WindowServices();
  for (const TSpinEdit& spin : SpinEdits) {
    for (TControl* button : {spin.Up, spin.Down}) {
      button->SetCaption({});
      auto* speed = dynamic_cast<TSpeedButton*>(button);
      TBitmap* glyph = button == spin.Up ? services->PlusGlyph : services->MinusGlyph;
      if (speed && glyph) {
        speed->SetGlyph(glyph);
        if (!glyph->Empty()) speed->SetColor(glyph->Canvas()->Pixel(0, 0));
      }
    }
    int32_t x = spin.Edit->Left() + spin.Edit->Width();
    if (dynamic_cast<TStaticText*>(spin.Edit)) --x;
    int32_t y = spin.Edit->Top();
    const int32_t s = (spin.Edit->Height() + 1) / 2;
    spin.Up->SetBounds(spin.Up->Left(), spin.Up->Top(), s, s);
    spin.Down->SetBounds(spin.Down->Left(), spin.Down->Top(), s, s);
    if (spin.Up->Parent() != spin.Edit->Parent() && spin.Up->Parent()) {
      spin.Up->Parent()->SetBounds(x, y, s, 2 * s - 1);
      x = 0;
      y = 0;
    }
    spin.Up->SetBounds(x, y, s, s);
    spin.Down->SetBounds(x, spin.Up->Top() + spin.Up->Height() - 1, s, s);
  }
}

void TKestoDialog::LayOutCaptionBar() {
  if (!capPanel->Visible()) return;
  const int32_t bar = capPanel->Height() + 1;
  capPanel->SetWidth(Width());
  capOKBtn->OnClick = [this](TObject* s) { capOKBtnClick(s); };
  capCancelBtn->OnClick = [this](TObject* s) { capCancelBtnClick(s); };
  capKeyboardBtn->OnClick = [this](TObject* s) { KeyboardBtnClick(s); };
  PaintBox1->OnPaint = [this](TObject* s) { PaintBox1Paint(s); };
  OnPaint = [this](TObject* s) { FormPaint(s); };
  if (ControlsPlaced) return;
  // Over a copy: setting an alignment may reorder nothing, but stays safe if it does.
  std::vector<TControl*> children;
  for (int i = 0; i < ControlCount(); ++i) children.push_back(Controls(i));
  for (TControl* c : children) {
    if (c == capPanel) continue;
    switch (c->Align()) {
      case alNone:
        c->SetTop(c->Top() + bar);
        break;
      case alTop:
        c->SetAlign(alNone);
        c->SetTop(c->Top() + bar);
        break;
      case alBottom:
        break;
      case alLeft:
      case alRight:
      case alClient:
        c->SetAlign(alNone);
        c->SetBounds(c->Left(), c->Top() + bar, c->Width(), c->Height() - bar);
        break;
    }
  }
}

void TKestoDialog::DoShow() {
  TKestoGeneralForm::DoShow();
  Setup();
  LayOutCaptionBar();
  TransferData(2);
  for (int i = 0; i < ControlCount(); ++i)
    if (auto* text = dynamic_cast<TStaticText*>(Controls(i)); text && text->Widget()) text->Widget()->lower();
  panel_.Push();
  switch (KeyboardMode) {
    case 1:
      SetInputPanel(0, true);
      kbdTimer->SetEnabled(false);
      capKeyboardBtn->SetVisible(false);
      break;
    case 2: {
      for (int i = 0; i < ControlCount(); ++i) {
        if (auto* edit = dynamic_cast<TCustomEdit*>(Controls(i))) {
          SetActiveControl(edit);
          LastEdit = edit;
          break;
        }
      }
      uint8_t kind = DefaultInputMethod;
      InputMethodFor(LastEdit, kind);
      SetInputPanel(kind, true);
      break;
    }
    case 3:
      SetInputPanel(0, true);
      break;
    default:
      break;
  }
  if (Screen->Cursor() == crHourGlass) Screen->SetCursor(crNone);
}

void TKestoDialog::DoClose(TCloseAction& Action) {
  TKestoGeneralForm::DoClose(Action);
  if (!IsModal) Action = caFree;
  panel_.Pop();
}

bool TKestoDialog::CloseQuery() {
  if (!TKestoGeneralForm::CloseQuery()) return false;
  if (ModalResult() != mrOk) return true;
  if (!ValidateControls(this)) return false;
  return Apply();
}

bool TKestoDialog::ValidateControls(TWinControl* Container) {
  for (int i = 0; i < Container->ControlCount(); ++i) {
    TControl* c = Container->Controls(i);
    auto* edit = dynamic_cast<tValidEdit*>(c);
    if (edit && edit->Enabled() && IsShownForValidation(edit)) {
      if (!edit->IsValid(edit->Text())) {
        edit->Error();
        BringIntoView(edit);
        edit->SetFocus();
        return false;
      }
      continue;
    }
    if (auto* inner = dynamic_cast<TWinControl*>(c); inner && !ValidateControls(inner)) return false;
  }
  return true;
}

// ---- edits and spin buttons -----------------------------------------------------------------

void TKestoDialog::ReplaceWithValidEdit(TEdit*& Edit, uint8_t ValidatorType, int32_t RangeMin, int32_t RangeMax,
                                        tOnValidFunc OnValid, tOnValidFunc OnValidInput, TNotifyEvent OnError,
                                        bool NoSystemKeys) {
  TEdit* plain = Edit;
  auto* edit = new tValidEdit(this);
  edit->SetBounds(plain->Left(), plain->Top(), plain->Width(), plain->Height());
  edit->SetValidatorType(static_cast<tValidatorType>(ValidatorType));
  edit->rangeMin = RangeMin;
  edit->rangeMax = RangeMax;
  edit->onValid = std::move(OnValid);
  edit->onValidInput = std::move(OnValidInput);
  edit->onError = std::move(OnError);
  edit->NoSystemKeys = NoSystemKeys;
  edit->SetVisible(plain->Visible());
  edit->OnChange = plain->OnChange;
  edit->SetReadOnly(plain->ReadOnly());
  edit->SetColor(plain->Color());
  edit->Tag = plain->Tag;
  if (TWinControl* parent = plain->Parent()) {
    edit->SetParent(parent);
    // Its place among the parent's controls is the plain edit's: the order the dialog walks
    // (the first edit, the validation) and the tab order.
    if (edit->TabStop) parent->MoveControl(edit, parent->IndexOfControl(plain));
  }
  plain->Free();
  Edit = edit;
}

void TKestoDialog::AddSpinEdit(TControl* Edit, TControl* Up, TControl* Down) { SpinEdits.push_back({Edit, Up, Down}); }

void TKestoDialog::StepEdit(TControl* Edit, int Direction) {
  auto* edit = dynamic_cast<tValidEdit*>(Edit);
  if (!edit) return;
  int32_t low = edit->rangeMin;
  int32_t high = edit->rangeMax;
  if (high < low || (low == 0 && high == 0)) {
    high = std::numeric_limits<int32_t>::max();
    low = edit->validatorType() == vtDigits ? 0 : std::numeric_limits<int32_t>::min();
  }
  int32_t value = 0;
  const std::string text = edit->Text();
  if (!text.empty() && !TextToInt(text, value)) return;
  if (Direction > 0 && value < high) ++value;
  if (Direction < 0 && value > low) --value;
  value = std::clamp(value, low, high);
  edit->SetText(IntToText(value));
  edit->SetFocus();
}

void TKestoDialog::StepEditUp(TControl* Edit) { StepEdit(Edit, +1); }

void TKestoDialog::StepEditDown(TControl* Edit) { StepEdit(Edit, -1); }

void TKestoDialog::StartRepeat(std::function<void()> Step, int32_t FirstDelay, int32_t Interval) {
  if (Step) Step();
  RepeatStep = std::move(Step);
  RepeatInterval = Interval;
  PlusMinusTimer->SetInterval(static_cast<uint32_t>(std::max(0, FirstDelay)));
  PlusMinusTimer->SetEnabled(true);
}

void TKestoDialog::StopRepeat() { PlusMinusTimer->SetEnabled(false); }

// ---- handlers -------------------------------------------------------------------------------

void TKestoDialog::HelpBtnClick(TObject*) { ShowHelpContext(GetHelpTopic()); }

void TKestoDialog::kbdTimerTimer(TObject*) {
  if (!KeyboardPressed) {
    if (TWinControl* active = ActiveControl(); active != capPanel) LastEdit = active;
    return;
  }
  if (LastEdit && LastEdit->Enabled() && LastEdit->IsVisible()) {
    SetActiveControl(LastEdit);
    if (auto* edit = dynamic_cast<TCustomEdit*>(LastEdit); edit && !edit->Text().empty()) edit->SelectAll();
  }
  KeyboardPressed = false;
}

void TKestoDialog::capOKBtnClick(TObject*) { SetModalResult(mrOk); }

void TKestoDialog::capCancelBtnClick(TObject*) { SetModalResult(mrCancel); }

void TKestoDialog::KeyboardBtnClick(TObject*) {
  uint8_t kind = DefaultInputMethod;
  InputMethodFor(LastEdit, kind);
  ToggleInputPanel(kind);
  KeyboardPressed = true;
}

void TKestoDialog::FormPaint(TObject*) {
  TCanvas* c = Canvas();
  c->Pen()->Color = clBlack;
  c->Brush()->Style = bsClear;
  c->Rectangle(0, 0, ClientWidth(), ClientHeight());
}

void TKestoDialog::PaintBox1Paint(TObject*) {
  TCanvas* c = PaintBox1->Canvas();
  c->Font()->Assign(*Font());
  c->Font()->SetStyle(c->Font()->Style() | fsBold);
  const int32_t y = (PaintBox1->Height() - c->TextHeight(Caption())) / 2;
  // The shadow and the white title over it, both on the bar's own colour.
  c->Brush()->Style = bsClear;
  c->TextOut(6, y + 1, Caption());
  c->Font()->SetColor(clWhite);
  c->TextOut(4, y - 1, Caption());
}

void TKestoDialog::PlusMinusTimerTimer(TObject*) {
  if (RepeatStep) RepeatStep();
  PlusMinusTimer->SetInterval(static_cast<uint32_t>(std::max(0, RepeatInterval)));
}

// ---- running --------------------------------------------------------------------------------

int32_t RunKestoDialog(TKestoDialog& Dialog) {
  Dialog.IsModal = true;
  struct Reset {
    TKestoDialog& dialog;
    ~Reset() { dialog.IsModal = false; }
  } reset{Dialog};
  return Dialog.ShowModal();
}

namespace {

class TKestoDialogRun final : public TModalDialog {
public:
  explicit TKestoDialogRun(TKestoDialog* dialog) : dialog_(dialog) {}
  ~TKestoDialogRun() override { dialog_->Free(); }
  int32_t ShowModal() override { return RunKestoDialog(*dialog_); }

private:
  TKestoDialog* dialog_;
};

}  // namespace

std::unique_ptr<TModalDialog> ModalDialogOf(TKestoDialog* Dialog) {
  if (!Dialog) return nullptr;
  return std::make_unique<TKestoDialogRun>(Dialog);
}

int32_t ExecuteDialog(TKestoDialog* Dialog) { return ::ExecuteDialog(ModalDialogOf(Dialog)); }
