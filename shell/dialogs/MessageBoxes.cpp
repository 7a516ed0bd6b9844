#include "shell/dialogs/MessageBoxes.h"

#include <QFontMetrics>
#include <QGuiApplication>

#include <algorithm>
#include <array>
#include <map>
#include <utility>

#include "foundation/services/ContextHelp.h"
#include "foundation/services/MainWindowServices.h"
#include "foundation/text/LanguageFile.h"
#include "platform/win/Messages.h"
#include "platform/win/Timers.h"
#include "platform/win/Window.h"
#include "platform/win/qt/ScreenWindows.h"
#include "shell/input/InputPanels.h"
#include "shell/splash/Splash.h"

namespace {

constexpr platform::WPARAM kTimedCloseTimer = 1;

enum Kind { kYes, kNo, kOk, kCancel, kAbort, kRetry, kIgnore, kAll, kNoToAll, kYesToAll, kHelp, kNext, kKinds };

struct TButtonKind {
  const char* Name;
  const char* English;
  TModalResult Result;
};

constexpr std::array<TButtonKind, kKinds> kButtons = {{
    {"YESBtn", "Yes", mrYes},
    {"NOBtn", "No", mrNo},
    {"OKBtn", "OK", mrOk},
    {"CancelBtn", "Cancel", mrCancel},
    {"AbortBtn", "Abort", mrAbort},
    {"RetryBtn", "Retry", mrRetry},
    {"IgnoreBtn", "Ignore", mrIgnore},
    {"AllBtn", "All", 13},
    {"NoToAllBtn", "No to All", 12},
    {"YesToAllBtn", "Yes to All", 11},
    {"HelpBtn", "Help", mrNone},
    {"NextBtn", "Next", 10},
}};

constexpr uint32_t Bit(Kind k) { return 1u << k; }

// The buttons of each button set, by the low four flag bits.
uint32_t ButtonSetOf(uint32_t flags) {
  switch (flags & MessageFlags::ButtonSet) {
    case 1: return Bit(kOk) | Bit(kCancel);
    case 2: return Bit(kAbort) | Bit(kRetry) | Bit(kIgnore);
    case 3: return Bit(kYes) | Bit(kNo) | Bit(kCancel);
    case 4: return Bit(kYes) | Bit(kNo);
    case 5: return Bit(kRetry) | Bit(kCancel);
    case 7: return Bit(kAbort) | Bit(kRetry) | Bit(kIgnore) | Bit(kNext);
    case 8: return Bit(kYes) | Bit(kNo) | Bit(kCancel) | Bit(kYesToAll);
    case 9: return Bit(kYes) | Bit(kNo) | Bit(kYesToAll);
    case 10: return Bit(kRetry) | Bit(kIgnore);
    default: return Bit(kOk);
  }
}

// The default button's 1-based place among the buttons shown; -1 the standard default.
int DefaultIndexOf(uint32_t flags) {
  const uint32_t d = (flags & MessageFlags::DefaultButton) >> 8;
  if (d == 0) return -1;
  if (d == 15) return 1;
  return static_cast<int>(d) + 1;
}

// Widths by caption: a language of its own measures its own captions.
std::map<std::string, int32_t>& measuredWidths() {
  static auto* widths = new std::map<std::string, int32_t>;
  return *widths;
}

TMessageForm* currentNotice = nullptr;

struct TMessageRequest {
  std::string Text;
  std::string Caption;
  uint32_t Buttons = 0;
  int32_t HelpContext = -1;
  int32_t Left = -1;
  int32_t Top = -1;
  bool Timed = false;
  bool NonModal = false;
  bool OnTop = false;
  int DefaultIndex = -1;
};

// Placed centred on the main form (kept on the screen), or on the screen without one.
void PlaceCentred(TCustomForm& form) {
  const int32_t w = form.Width();
  const int32_t h = form.Height();
  if (TCustomForm* main = Application->MainForm; main && main != &form) {
    const int32_t left = std::clamp(main->Left() + (main->Width() - w) / 2, 0, std::max(0, Screen->Width() - w));
    const int32_t top = std::clamp(main->Top() + (main->Height() - h) / 2, 0, std::max(0, Screen->Height() - h));
    form.SetBounds(left, top, w, h);
  } else {
    form.SetBounds(Screen->Width() / 2 - w / 2, Screen->Height() / 2 - h / 2, w, h);
  }
}

TMessageForm* BuildMessageForm(const TMessageRequest& request) {
  auto* form = Create<TMessageForm>(Application);
  try {
    // The system's message font cannot be asked for here: the form's own face, 11 pixels.
    form->Font()->SetHeight(-11);
    form->SetBorderStyle(bsDialog);
    TCanvas& canvas = *form->Canvas();
    canvas.Font()->Assign(*form->Font());
    const TPoint avg = shell::GetAveCharSize(canvas);
    uint32_t buttons = request.Buttons;
    if (buttons == (Bit(kYes) | Bit(kNo))) {
      form->YesNoAsOKCancel = true;
      buttons = 0;
    }
    if ((buttons & ~(Bit(kOk) | Bit(kCancel))) == 0) buttons = 0;

    const int32_t HM = shell::MulDiv(8, avg.X, 4);
    const int32_t VM = shell::MulDiv(8, avg.Y, 8);
    const int32_t VS = shell::MulDiv(10, avg.Y, 8);
    int32_t BW = shell::MulDiv(50, avg.X, 4);
    const int32_t BH = shell::MulDiv(14, avg.Y, 8);
    const int32_t BS = shell::MulDiv(4, avg.X, 4);
    int n = 0;
    for (int k = 0; k < kKinds; ++k) {
      if (!(buttons & Bit(static_cast<Kind>(k)))) continue;
      ++n;
      const std::string caption = shell::ButtonCaption(k);
      auto [it, added] = measuredWidths().try_emplace(caption, 0);
      if (added) it->second = canvas.TextWidth(caption) + 8;
      BW = std::max(BW, it->second);
    }
    const int32_t GW = n == 0 ? 0 : n * BW + BS * (n - 1);
    int32_t CW = 58;
    if (!request.Caption.empty())
      CW = 58 + QFontMetrics(platform::Frame::CaptionFont()).horizontalAdvance(QString::fromStdString(request.Caption)) * 203 / 175;
    const int32_t screenW = Screen->Width();
    const QFontMetrics metrics(form->Font()->QtFont());
    const int flags = Qt::TextWordWrap | Qt::TextExpandTabs |
                      (QGuiApplication::layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    auto measure = [&](int32_t width) {
      return metrics.boundingRect(QRect(0, 0, width, 0), flags, QString::fromStdString(request.Text));
    };
    int32_t W = std::min(std::max(std::max(CW - HM, screenW / 2), GW), screenW - 2 * HM - 4);
    QRect text = measure(W);
    if (text.height() > 3 * metrics.height()) {
      W = std::min(std::max(std::max(CW - HM, screenW - 2 * HM - 4), GW), screenW - 2 * HM - 4);
      text = measure(W);
    }
    const int32_t TW = text.width();
    const int32_t TH = text.height();
    const int32_t clientW = std::min(std::max({TW, CW - HM, GW}) + 2 * HM, screenW);
    const int32_t clientH = 2 * VM + TH + (n > 0 ? VS + BH : 0);
    form->SetClientSize(clientW, clientH);
    PlaceCentred(*form);
    form->SetCaption(request.Caption);

    auto* message = new TLabel(form);
    message->SetName("Message");
    message->SetParent(form);
    message->SetAutoSize(false);
    message->WordWrap = true;
    message->ShowAccelChar = false;
    message->SetBounds(QGuiApplication::layoutDirection() == Qt::RightToLeft ? clientW - HM - TW : HM, VM, TW, TH);
    message->SetCaption(request.Text);

    const Kind defaultKind = (buttons & Bit(kOk)) ? kOk : (buttons & Bit(kYes)) ? kYes : kAbort;
    const Kind cancelKind = (buttons & Bit(kCancel)) ? kCancel : (buttons & Bit(kNo)) ? kNo : kOk;
    int32_t x = (clientW - GW) / 2;
    int place = 0;
    for (int k = 0; k < kKinds; ++k) {
      if (!(buttons & Bit(static_cast<Kind>(k)))) continue;
      ++place;
      auto* button = new TButton(form);
      button->SetName(kButtons[static_cast<size_t>(k)].Name);
      button->SetParent(form);
      button->SetCaption(shell::ButtonCaption(k));
      button->SetBounds(x, VM + TH + VS, BW, BH);
      button->ModalResult = kButtons[static_cast<size_t>(k)].Result;
      if (request.DefaultIndex == place || (request.DefaultIndex == -1 && k == defaultKind)) {
        button->Default = true;
        form->SetActiveControl(button);
      }
      button->Cancel = k == cancelKind;
      if (k == kHelp) button->OnClick = [form](TObject*) { ShowHelpContext(form->HelpContext); };
      x += BW + BS;
    }
    form->TimedClose = request.Timed;
    form->HelpContext = request.HelpContext;
    if (request.Left >= 0) form->SetLeft(request.Left);
    if (request.Top >= 0) form->SetTop(request.Top);
    if (request.OnTop) form->SetFormStyle(fsStayOnTop);
    return form;
  } catch (...) {
    form->Free();
    throw;
  }
}

int RunMessageDialog(TMessageRequest request) {
  if (request.NonModal) request.Buttons = 0;
  if (request.Timed) request.Buttons &= ~Bit(kOk);
  TMessageForm* form = BuildMessageForm(request);
  if (!request.NonModal) {
    struct Free {
      TMessageForm* form;
      ~Free() { form->Free(); }
    } freed{form};
    form->Closable = true;
    return form->ShowModal();
  }
  form->Closable = false;
  shell::CloseNonModalMessage();
  currentNotice = form;
  form->Show();
  return mrOk;
}

}  // namespace

// ---- the forms ------------------------------------------------------------------------------

TMessageForm::TMessageForm(TComponent* AOwner) : TForm(AOwner) {}

TMessageForm::~TMessageForm() {
  if (currentNotice == this) currentNotice = nullptr;
}

void TMessageForm::DoShow() {
  TForm::DoShow();
  SetCaptionOkButton(true);
  if (platform::Frame* frame = Frame()) frame->SetCloseBoxEnabled(Closable);
}

TModalResult TMessageForm::ShowModal() {
  if (TimedClose) platform::SetTimer(Handle(), kTimedCloseTimer, TimedNoteMilliseconds);
  return TForm::ShowModal();
}

platform::LRESULT TMessageForm::WndProc(platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam) {
  if (msg == platform::WM_TIMER && wParam == kTimedCloseTimer) {
    platform::KillTimer(Handle(), kTimedCloseTimer);
    SetModalResult(mrOk);
    return 0;
  }
  return TForm::WndProc(msg, wParam, lParam);
}

bool TMessageForm::CloseQuery() { return Closable && TForm::CloseQuery(); }

void TMessageForm::DoClose(TCloseAction& Action) {
  TForm::DoClose(Action);
  if (!YesNoAsOKCancel) return;
  if (ModalResult() == mrOk) ReplaceModalResult(mrYes);
  if (ModalResult() == mrCancel) ReplaceModalResult(mrNo);
}

TQueryForm::TQueryForm(TComponent* AOwner) : TForm(AOwner) {}

TQueryForm::~TQueryForm() = default;

void TQueryForm::DoShow() {
  TForm::DoShow();
  panel_.Push();
  SetInputPanel(2, true);
  SetCaptionOkButton(true);
}

bool TQueryForm::CloseQuery() {
  if (!TForm::CloseQuery()) return false;
  if (ModalResult() != mrOk || !Edit || Edit->IsValid(Edit->Text())) return true;
  Edit->Error();
  Edit->SetFocus();
  return false;
}

// ---- the program's boxes --------------------------------------------------------------------

namespace shell {

int32_t MulDiv(int32_t A, int32_t B, int32_t C) {
  if (C == 0) return 0;
  const int64_t product = static_cast<int64_t>(A) * B;
  const int64_t q = product / C;
  return static_cast<int32_t>(std::clamp<int64_t>(q, INT32_MIN, INT32_MAX));
}

TPoint GetAveCharSize(TCanvas& Canvas) {
  const TPoint extent = Canvas.TextExtent("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  return TPoint{extent.X / 52, extent.Y};
}

std::string ButtonCaption(int Kind) {
  if (Kind < 0 || Kind >= kKinds) return {};
  const TButtonKind& button = kButtons[static_cast<size_t>(Kind)];
  std::string caption;
  try {
    caption = LstrInSection("$common", button.Name);
  } catch (const std::exception&) {
    // No language file yet: the English name.
  }
  return caption.empty() ? std::string(button.English) : caption;
}

int MessageBox(platform::HWND, const std::string& Text, const std::string& Caption, uint32_t Flags) {
  CloseSplash();
  if (Screen->Cursor() == crHourGlass) Screen->SetCursor(crNone);
  TInputPanelHold panel;
  panel.Push();
  SetInputPanel(0, true);
  TMessageRequest request;
  request.Text = Text;
  request.Caption = Caption;
  request.Buttons = ButtonSetOf(Flags);
  request.Timed = (Flags & MessageFlags::TimedNote) != 0;
  request.NonModal = (Flags & MessageFlags::NonModalNotice) != 0;
  request.OnTop = (Flags & MessageFlags::OnTop) != 0;
  request.DefaultIndex = DefaultIndexOf(Flags);
  const int result = RunMessageDialog(std::move(request));
  panel.Pop();
  return result;
}

void NonModalMessageBox(platform::HWND Owner, const std::string& Text, const std::string& Caption, uint32_t Flags) {
  CloseSplash();
  CloseNonModalMessage();
  if ((Flags & MessageFlags::IconKind) == 0) Flags |= 0x10;
  MessageBox(Owner, Text, Caption, Flags | MessageFlags::NonModalNotice);
  RefreshNonModalMessage();
}

void CloseNonModalMessage() {
  if (TMessageForm* notice = std::exchange(currentNotice, nullptr)) notice->Free();
}

void RefreshNonModalMessage() {
  TMessageForm* notice = currentNotice;
  if (!notice) return;
  if (platform::Frame* frame = notice->Frame()) {
    if (platform::DeviceScreen* screen = platform::DeviceScreen::Existing()) screen->BringToTop(frame);
  }
  platform::SetForegroundWindow(notice->Handle());
  notice->Repaint();
}

TMessageForm* NonModalMessage() { return currentNotice; }

void ShowMessage(const std::string& Text) {
  TMessageRequest request;
  request.Text = Text;
  request.Caption = Application->Title;
  request.Buttons = Bit(kOk);
  RunMessageDialog(std::move(request));
}

void NotImplemented(platform::HWND Owner) { MessageBox(Owner, "Not yet implemented", "Sorry", 0); }

bool QueryValue(const std::string& Caption, const std::string& Prompt, std::string& Value, uint8_t ValidatorType,
                int32_t RangeMin, int32_t RangeMax, tOnValidFunc OnValid) {
  auto* form = Create<TQueryForm>(Application);
  struct Free {
    TQueryForm* form;
    ~Free() { form->Free(); }
  } freed{form};
  TCanvas& canvas = *form->Canvas();
  canvas.Font()->Assign(*form->Font());
  const TPoint avg = GetAveCharSize(canvas);
  form->SetBorderStyle(bsDialog);
  form->SetCaption(Caption);
  form->SetClientSize(MulDiv(180, avg.X, 4), MulDiv(63, avg.Y, 8));
  PlaceCentred(*form);

  auto* prompt = new TLabel(form);
  prompt->SetName("Prompt");
  prompt->SetParent(form);
  prompt->SetAutoSize(false);
  prompt->WordWrap = true;
  prompt->ShowAccelChar = false;
  const int32_t width = MulDiv(164, avg.X, 4);
  const QRect preferred = QFontMetrics(prompt->Font()->QtFont())
                              .boundingRect(QRect(0, 0, width, 0), Qt::TextWordWrap, QString::fromStdString(Prompt));
  prompt->SetBounds(MulDiv(8, avg.X, 4), MulDiv(8, avg.Y, 8), preferred.width(), preferred.height());
  prompt->SetCaption(Prompt);

  auto* edit = new tValidEdit(form);
  edit->SetName("Edit");
  edit->SetParent(form);
  edit->SetBounds(prompt->Left(), prompt->Top() + prompt->Height() + 5, width, edit->Height());
  edit->SetMaxLength(255);
  edit->SetValidatorType(static_cast<tValidatorType>(ValidatorType));
  edit->rangeMin = RangeMin;
  edit->rangeMax = RangeMax;
  edit->onValid = std::move(OnValid);
  edit->SetText(Value);
  edit->SelectAll();
  edit->OnKeyDown = [form](TObject*, uint16_t& key, TShiftState) {
    if (key == 13) {
      key = 0;
      form->SetModalResult(mrOk);
    } else if (key == 27) {
      key = 0;
      form->SetModalResult(mrCancel);
    }
  };
  form->Edit = edit;
  form->SetActiveControl(edit);
  form->SetClientSize(form->ClientWidth(), edit->Top() + edit->Height() + 15);

  TOpenDialogCounter counted;
  if (form->ShowModal() != mrOk) return false;
  Value = edit->Text();
  return true;
}

std::string QueryValueOrEmpty(const std::string& Caption, const std::string& Prompt, const std::string& Default,
                              uint8_t ValidatorType, int32_t RangeMin, int32_t RangeMax) {
  std::string result = Default;
  if (!QueryValue(Caption, Prompt, result, ValidatorType, RangeMin, RangeMax, {})) result.clear();
  return result;
}

void ResetMessageBoxes() {
  CloseNonModalMessage();
  measuredWidths().clear();
}

}  // namespace shell
