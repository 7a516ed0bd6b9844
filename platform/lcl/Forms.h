#pragma once
// Forms, the application object and the screen object of the class library. A form is a frame
// on the device screen (platform/win/qt/DeviceScreen.h); its controls lie in the frame's client
// area. ShowModal runs a modal loop of the window system.
//
// User-interface thread only.
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "platform/lcl/Controls.h"
#include "platform/win/qt/DeviceScreen.h"

enum TFormBorderStyle : uint8_t { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TFormStyle : uint8_t { fsNormal, fsStayOnTop };
enum TPosition : uint8_t { poDesigned, poScreenCenter, poMainFormCenter, poOwnerFormCenter };
enum TCloseAction : uint8_t { caNone, caHide, caFree, caMinimize };

using TModalResult = int32_t;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;
// A key pressed anywhere in the form, before the control with the focus sees it; a handler that
// sets Handled keeps it from the control.
using TShortCutEvent = std::function<void(TObject* Sender, uint16_t Key, TShiftState Shift, bool& Handled)>;

class TCustomForm : public TWinControl {
public:
  explicit TCustomForm(TComponent* AOwner);
  ~TCustomForm() override;

  // OnCreate, once every constructor has run.
  void AfterConstruction() override;
  // OnDestroy, while the form is still whole.
  void BeforeDestruction() override;

  platform::Frame* Frame() const { return frame_; }
  int32_t ClientWidth() const override;
  int32_t ClientHeight() const override;
  void SetClientSize(int32_t width, int32_t height);

  void SetCaption(const std::string& value) override;
  TFormBorderStyle BorderStyle() const { return borderStyle_; }
  // bsNone: no caption bar; the others: our caption bar with its close box.
  void SetBorderStyle(TFormBorderStyle value);
  // The caption bar's OK box (the window style WS_EX_CAPTIONOKBTN).
  bool CaptionOkButton() const { return okButton_; }
  void SetCaptionOkButton(bool value);
  TFormStyle FormStyle() const { return formStyle_; }
  void SetFormStyle(TFormStyle value);
  TPosition Position = poDesigned;
  bool KeyPreview = false;

  void SetVisible(bool value) override;
  // Shows the form and runs a modal loop until a modal result is set and the form agrees to
  // close (CloseQuery, then DoClose with an action other than caNone); answers the result.
  virtual TModalResult ShowModal();
  TModalResult ModalResult() const { return modalResult_; }
  // While the form runs modally, a result other than mrNone asks the form to close at once; a
  // refusal sets the result back to mrNone and the loop goes on.
  void SetModalResult(TModalResult value);
  bool Modal() const { return modal_; }
  // CloseQuery, then DoClose with the action: hide by default, free, or nothing.
  void Close();
  // OnCloseQuery.
  virtual bool CloseQuery();
  // Frees the form once the handler that calls this has returned.
  void Release();

  // The control that has the focus in the form (the one to get it when the form is shown).
  TWinControl* ActiveControl() const;
  void SetActiveControl(TWinControl* control);
  // A control of the form that goes is no longer the active one.
  void ForgetControl(const TWinControl* control);

  TCanvas* Canvas() const { return canvas_.get(); }
  virtual void Paint();

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TNotifyEvent OnPaint;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;
  TShortCutEvent OnShortCut;

  // OnShortCut for a key pressed in one of the form's controls: true when it took the key.
  virtual bool IsShortCut(uint16_t key, TShiftState shift);

  // WM_CLOSE closes the form; the caption bar's OK box ends a modal loop with mrOk.
  platform::LRESULT WndProc(platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam) override;

protected:
  // OnShow, as the form is being shown.
  virtual void DoShow();
  // OnClose with the action the closing will take.
  virtual void DoClose(TCloseAction& action);
  // Changes the result of a modal form that is closing without asking again (a CloseQuery or
  // DoClose that answers for another button).
  void ReplaceModalResult(TModalResult value) { modalResult_ = value; }
  QWidget* ClientWidget() const override { return surface_; }
  void BoundsChanged() override;

private:
  void PaintSurface(platform::Canvas& device);
  // The modal form's answer to a result being set: true when it closes.
  bool CloseModal();

  platform::Frame* frame_;
  QWidget* surface_;
  std::unique_ptr<TCanvas> canvas_;
  TFormBorderStyle borderStyle_ = bsSizeable;
  bool okButton_ = false;
  TFormStyle formStyle_ = fsNormal;
  TModalResult modalResult_ = mrNone;
  bool modal_ = false;
  bool shownOnce_ = false;
  bool released_ = false;
  bool closing_ = false;
  TWinControl* activeControl_ = nullptr;
};

class TForm : public TCustomForm {
public:
  using TCustomForm::TCustomForm;
};

// A part of a form designed on its own and placed in a form (or another frame): a windowed
// container that owns its components.
class TCustomFrame : public TWinControl {
public:
  explicit TCustomFrame(TComponent* AOwner);
};

class TFrame : public TCustomFrame {
public:
  using TCustomFrame::TCustomFrame;
};

class TApplication : public TComponent {
public:
  explicit TApplication(TComponent* AOwner);
  ~TApplication() override;

  // Exceptions that no handler caught come here from now on (HandleException).
  void Initialize();
  // The first form made by CreateForm becomes the main form.
  template <class T>
  void CreateForm(T*& reference) {
    reference = Create<T>(this);
    if (!MainForm) MainForm = reference;
  }
  // Shows the main form and runs the event loop until Terminate.
  void Run();
  void Terminate();
  bool Terminated() const { return terminated_; }
  void ProcessMessages();

  // OnException when set, else ShowException.
  void HandleException(std::exception_ptr exception);
  void ShowException(const std::string& message);

  TCustomForm* MainForm = nullptr;
  std::string Title;
  int32_t HintPause = 500;
  int32_t HintHidePause = 2500;
  std::function<void(TObject* Sender, std::exception_ptr E)> OnException;
  // Every time the event loop has nothing more to do.
  TNotifyEvent OnIdle;
  // What ShowException shows its message with (the program's message box); without it the
  // message goes to the debug output.
  std::function<void(const std::string& Message)> ShowExceptionBox;

private:
  bool terminated_ = false;
};

// Cursor shapes.
constexpr int32_t crDefault = 0;
constexpr int32_t crNone = -1;
constexpr int32_t crHourGlass = -11;

class TScreen : public TComponent {
public:
  explicit TScreen(TComponent* AOwner) : TComponent(AOwner) {}

  int32_t Width() const { return platform::DeviceScreen::Width; }
  int32_t Height() const { return platform::DeviceScreen::Height; }
  int32_t PixelsPerInch() const;
  int32_t Cursor() const { return cursor_; }
  void SetCursor(int32_t value);
  // The form of the active frame; nullptr when another window or none is active.
  TCustomForm* ActiveForm() const;
  int FormCount() const { return static_cast<int>(forms_.size()); }
  TCustomForm* Forms(int index) const { return forms_.at(static_cast<size_t>(index)); }

private:
  friend class TCustomForm;
  std::vector<TCustomForm*> forms_;
  int32_t cursor_ = crDefault;
};

// The class library's application and screen objects: made once at program start, never
// replaced, and called on as the library's own (Application->MainForm, Screen->SetCursor).
// What they keep between calls goes back to the start with platform::ResetLclState().
extern TApplication* const Application;
extern TScreen* const Screen;
