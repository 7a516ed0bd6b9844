/*
 * Builds forms from a frame and a painted client widget, and holds the application loop and the
 * list of forms. The frame's boxes send messages to the form's WndProc, which leads to Close or to
 * a modal result. Both ways ask CloseQuery and then DoClose before the form goes. ShowModal waits
 * in a nested loop that SetModalResult ends once the form agrees to close. Forms enter themselves
 * in Screen and leave it when destroyed, and closing the main form ends the application.
 */
#include "platform/lcl/Forms.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCursor>

#include <algorithm>

#include "platform/ce/DebugOutput.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/lcl/PaintedWidget.h"
#include "platform/win/ExceptionRouting.h"
#include "platform/win/WinServices.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"
#include "platform/win/WindowStyles.h"
#include "platform/win/qt/Application.h"
#include "platform/win/qt/ModalLoop.h"

// The form constructor and destructor use Screen and Application, so no form may be made before
// these two initialisers have run.
TApplication* const Application = new TApplication(nullptr);
TScreen* const Screen = new TScreen(nullptr);

// ---- forms ----------------------------------------------------------------------------------

TCustomForm::TCustomForm(TComponent* AOwner)
    : TWinControl(AOwner),
      frame_(new platform::Frame(platform::Band::Normal, platform::WS_CAPTION, 0)),
      surface_(nullptr),
      canvas_(std::make_unique<TCanvas>()) {
  surface_ = new PaintedWidget([this](platform::Canvas& device) { PaintSurface(device); }, frame_->Client());
  surface_->setFocusPolicy(Qt::ClickFocus);
  surface_->show();
  // The frame may come back with another client widget after a layout, so the surface moves there
  // first, is then sized to it, and the controls are aligned last to the new size.
  frame_->OnLayout = [this] {
    QWidget* client = frame_->Client();
    if (surface_->parentWidget() != client) {
      surface_->setParent(client);
      // Qt hides a widget when its parent changes, so it has to be shown again.
      surface_->show();
    }
    surface_->setGeometry(0, 0, client->width(), client->height());
    AlignControls();
  };
  SetWidget(frame_, surface_);
  frame_->SetWindow(Handle());
  // Both boxes go through messages and not direct calls, so a WndProc override in a derived form
  // sees them.
  frame_->OnOk = [this] { platform::SendMessage(Handle(), platform::WM_COMMAND, platform::IDOK, 0); };
  frame_->OnCloseBox = [this] { platform::SendMessage(Handle(), platform::WM_CLOSE, 0, 0); };
  frame_->setGeometry(0, 0, 200, 150);
  SetVisible(false);
  Screen->forms_.push_back(this);
}

TCustomForm::~TCustomForm() {
  std::erase(Screen->forms_, this);
  if (Application->MainForm == this) Application->MainForm = nullptr;
  // The controls go first (TWinControl), then the frame with the widget.
}

void TCustomForm::AfterConstruction() {
  if (OnCreate) OnCreate(this);
}

void TCustomForm::BeforeDestruction() {
  if (OnDestroy) OnDestroy(this);
}

int32_t TCustomForm::ClientWidth() const { return surface_->width(); }
int32_t TCustomForm::ClientHeight() const { return surface_->height(); }

// Adds what the frame takes around the client. If the frame is 200 x 150 and its client 198 x 130,
// a client of 240 x 80 needs bounds of 242 x 100.
void TCustomForm::SetClientSize(int32_t width, int32_t height) {
  const int extraW = frame_->width() - frame_->Client()->width();
  const int extraH = frame_->height() - frame_->Client()->height();
  SetBounds(Left(), Top(), width + extraW, height + extraH);
}

void TCustomForm::SetCaption(const std::string& value) {
  TWinControl::SetCaption(value);
  frame_->SetTitle(QString::fromStdString(value));
}

void TCustomForm::SetBorderStyle(TFormBorderStyle value) {
  borderStyle_ = value;
  // The frame takes both caption settings in one call, so this setter and the next each pass on
  // the other's stored value.
  frame_->SetCaption(value != bsNone, okButton_);
}

void TCustomForm::SetCaptionOkButton(bool value) {
  okButton_ = value;
  frame_->SetCaption(borderStyle_ != bsNone, value);
}

void TCustomForm::BoundsChanged() { frame_->LayOutClient(); }

void TCustomForm::SetFormStyle(TFormStyle value) {
  formStyle_ = value;
  frame_->SetBand(value == fsStayOnTop ? platform::Band::OnTop : platform::Band::Normal);
}

void TCustomForm::SetVisible(bool value) {
  if (value == Visible() && value == frame_->isVisible()) return;
  if (value) {
    // Centres at the first showing only, so a form moved since then comes back where it was. A
    // form of 240 x 100 on the 320 x 240 screen goes to (40, 70).
    if (!shownOnce_ && Position != poDesigned) {
      SetBounds((platform::DeviceScreen::Width - Width()) / 2, (platform::DeviceScreen::Height - Height()) / 2, Width(),
                Height());
    }
    shownOnce_ = true;
    // Runs while the form is not yet visible. A modal result set in OnShow is therefore just
    // stored by SetModalResult, and ShowModal deals with it after Show returns.
    DoShow();
  }
  TWinControl::SetVisible(value);
  frame_->setVisible(value);
  if (value) {
    // SetActiveControl gives no focus while the frame is hidden, so it is made up for here.
    if (activeControl_ && activeControl_->Widget()) activeControl_->Widget()->setFocus(Qt::OtherFocusReason);
  } else if (OnHide) {
    OnHide(this);
  }
}

TModalResult TCustomForm::ShowModal() {
  modalResult_ = mrNone;
  modal_ = true;
  // Clears the modal state even when showing the form or the loop throws.
  struct EndModal {
    TCustomForm* form;
    ~EndModal() { form->modal_ = false; }
  } end{this};
  Show();
  // A result set while showing (the form closed itself at once) still asks the form.
  if (modalResult_ != mrNone && !CloseModal()) modalResult_ = mrNone;
  if (modalResult_ == mrNone) platform::RunModalLoop(Handle());
  // A window that went away ends the loop without a result.
  if (modalResult_ == mrNone) modalResult_ = mrCancel;
  Hide();
  return modalResult_;
}

void TCustomForm::SetModalResult(TModalResult value) {
  modalResult_ = value;
  // Asked again while closing (a handler of the closing sets a result): the closing decides.
  if (!modal_ || value == mrNone || closing_ || !Visible()) return;
  // A refusal sets the result back to mrNone, so the modal loop goes on and a later result is
  // asked afresh.
  if (CloseModal()) {
    platform::EndModalLoop(Handle(), modalResult_);
  } else {
    modalResult_ = mrNone;
  }
}

bool TCustomForm::CloseModal() {
  closing_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{closing_};
  // A handler that throws leaves the form open; its fault is reported.
  bool closed = false;
  platform::Guarded([&] {
    if (!CloseQuery()) return;
    TCloseAction action = caHide;
    DoClose(action);
    if (action == caNone) return;
    // Release only posts the deletion, so the form is not destroyed in the middle of its own
    // closing.
    if (action == caFree) Release();
    closed = true;
  });
  return closed;
}

bool TCustomForm::IsShortCut(uint16_t key, TShiftState shift) {
  bool handled = false;
  if (OnShortCut) OnShortCut(this, key, shift, handled);
  return handled;
}

bool TCustomForm::CloseQuery() {
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  return canClose;
}

void TCustomForm::DoShow() {
  if (OnShow) OnShow(this);
}

void TCustomForm::DoClose(TCloseAction& action) {
  if (OnClose) OnClose(this, action);
}

void TCustomForm::Close() {
  if (modal_) {
    // A modal form closes through its result, which asks the form.
    if (modalResult_ == mrNone) SetModalResult(mrCancel);
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction action = caHide;
  DoClose(action);
  if (action == caNone) return;
  // The main form is hidden and not freed even for caFree; any action but caNone ends the
  // application.
  if (Application->MainForm == this) {
    Application->Terminate();
    Hide();
    return;
  }
  if (action == caFree) {
    Release();
  } else {
    Hide();
  }
}

// Puts the deletion off to a posted call, because the request often comes from a handler of the
// form or one of its controls, which must return first. The flag keeps a second call from posting
// a second Free.
void TCustomForm::Release() {
  if (released_) return;
  released_ = true;
  Hide();
  platform::PostCall(Handle(), [this] { Free(); });
}

TWinControl* TCustomForm::ActiveControl() const {
  // The focus as the user moved it, while it lies on one of the form's controls.
  for (QWidget* w = frame_->focusWidget(); w && w != frame_; w = w->parentWidget()) {
    auto* control = dynamic_cast<TWinControl*>(ControlOfWidget(w));
    // Widgets that belong to no control are passed over on the way up. The first control found
    // decides: if this form is not among its parents, the stored control is returned.
    if (!control || control == this) continue;
    for (const TControl* c = control->Parent(); c; c = c->Parent())
      if (c == this) return control;
    break;
  }
  return activeControl_;
}

void TCustomForm::SetActiveControl(TWinControl* control) {
  activeControl_ = control;
  // The widget itself: a control's own focus request may come here.
  if (control && control->Widget() && frame_->isVisible()) control->Widget()->setFocus(Qt::OtherFocusReason);
}

void TCustomForm::ForgetControl(const TWinControl* control) {
  // Without this the form would later give the focus to a control that is gone.
  if (activeControl_ == control) activeControl_ = nullptr;
}

void TCustomForm::Paint() {
  if (OnPaint) OnPaint(this);
}

void TCustomForm::PaintSurface(platform::Canvas& device) {
  device.FillRect(QRect(0, 0, surface_->width(), surface_->height()), ColorToRGB(Color()));
  canvas_->PaintOn(device, *Font(), [this] { Paint(); });
}

platform::LRESULT TCustomForm::WndProc(platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam) {
  if (msg == platform::WM_CLOSE) {
    Close();
    return 0;
  }
  // Only a message with lParam 0, as the frame's OK box sends it, counts here; others go on to the
  // base.
  if (msg == platform::WM_COMMAND && wParam == static_cast<platform::WPARAM>(platform::IDOK) && lParam == 0) {
    if (modal_) {
      SetModalResult(mrOk);
    } else {
      Close();
    }
    return 0;
  }
  return TWinControl::WndProc(msg, wParam, lParam);
}

// ---- frames ---------------------------------------------------------------------------------

TCustomFrame::TCustomFrame(TComponent* AOwner) : TWinControl(AOwner) {
  SetWidget(new QWidget);
  SetBounds(0, 0, 320, 240);
}

// ---- application ----------------------------------------------------------------------------

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {}

TApplication::~TApplication() = default;

void TApplication::Initialize() {
  platform::ChangeWinServices([](platform::TWinServices& services) {
    services.Exceptions = [](std::exception_ptr e) { Application->HandleException(e); };
  });
  // The dispatcher exists only once the Qt application does, so Initialize must come after that or
  // OnIdle is never called. The signal comes each time the event loop is about to wait.
  if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [] {
      if (Application->OnIdle) Application->OnIdle(Application);
    });
  }
}

void TApplication::Run() {
  // Showing the form may already call Terminate. Qt ignores a quit made before exec, so the flag
  // is checked after this and keeps the loop from starting.
  if (MainForm) MainForm->Show();
  // Also when the desktop window of the device screen is closed.
  if (!terminated_) QApplication::exec();
  terminated_ = true;
}

void TApplication::Terminate() {
  terminated_ = true;
  QCoreApplication::quit();
}

void TApplication::ProcessMessages() { platform::ProcessEvents(); }

void TApplication::HandleException(std::exception_ptr exception) {
  // A handler takes over completely; without one the text goes to the message box hook or, failing
  // that, to the debug output.
  if (OnException) {
    OnException(this, exception);
    return;
  }
  ShowException(platform::ExceptionText(exception));
}

void TApplication::ShowException(const std::string& message) {
  if (ShowExceptionBox) {
    ShowExceptionBox(message);
  } else {
    platform::OutputDebugString("Exception: " + message + "\r\n");
  }
}

// ---- screen ---------------------------------------------------------------------------------

int32_t TScreen::PixelsPerInch() const { return platform::ScreenPixelsPerInchY(); }

void TScreen::SetCursor(int32_t value) {
  if (value == cursor_) return;
  // Qt stacks override cursors, so the old one is taken off first; otherwise it would reappear
  // when the new one is removed.
  if (cursor_ != crDefault) QApplication::restoreOverrideCursor();
  cursor_ = value;
  if (value == crNone) QApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
  if (value == crHourGlass) QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

TCustomForm* TScreen::ActiveForm() const {
  platform::DeviceScreen* screen = platform::DeviceScreen::Existing();
  platform::Frame* active = screen ? screen->ActiveFrame() : nullptr;
  for (TCustomForm* f : forms_)
    if (f->Frame() == active) return f;
  return nullptr;
}
