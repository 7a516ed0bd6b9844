#pragma once
// The base of nearly every dialog: a borderless form with its own caption bar (the title, and
// the keyboard, OK and Cancel buttons), centred on the screen, with the input panel its edits
// need, spin buttons with auto-repeat for numeric edits, and no closing with OK while a
// validated edit holds an invalid value.
//
// A dialog's life: Create<T>(...) constructs it (derived constructors make their components,
// in the order in which they are translated), then AfterCreate and the translation run;
// ExecuteDialog shows it modally (Setup, the caption bar, TransferData(2), the input panel),
// checks it on OK (the validated edits, then Apply), hands the data back (TransferData(1))
// unless cancelled, and frees it. A dialog shown without ExecuteDialog frees itself when closed.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/services/MainWindowServices.h"
#include "platform/lcl/Buttons.h"
#include "platform/lcl/ExtCtrls.h"
#include "platform/lcl/StdCtrls.h"
#include "shell/controls/ValidEdit.h"
#include "shell/forms/KestoGeneralForm.h"

// The dialogs of the program that exist, and the query box while it is shown; the main window's
// Escape key acts only while it is 0.
int32_t OpenDialogCount();
// No dialog counted (program start).
void ResetOpenDialogCount();

// One count in OpenDialogCount for as long as it lives.
class TOpenDialogCounter {
public:
  TOpenDialogCounter();
  ~TOpenDialogCounter();
  TOpenDialogCounter(const TOpenDialogCounter&) = delete;
  TOpenDialogCounter& operator=(const TOpenDialogCounter&) = delete;
};

// A window that pushed the input panel's state pops it once: when it closes, or when it goes
// without having closed; one that never pushed never pops.
class TInputPanelHold {
public:
  ~TInputPanelHold() { Pop(); }
  void Push();
  void Pop();
  bool Pushed() const { return pushed_; }

private:
  bool pushed_ = false;
};

struct TSpinEdit {
  TControl* Edit;
  TControl* Up;
  TControl* Down;
};

class TKestoDialog : public TKestoGeneralForm {
public:
  // The owner is not used: the application owns every dialog.
  explicit TKestoDialog(TComponent* AOwner);
  ~TKestoDialog() override;

  // The form's components.
  TButton* HelpBtn;
  TPanel* capPanel;
  TSpeedButton* capKeyboardBtn;
  TSpeedButton* capOKBtn;
  TSpeedButton* capCancelBtn;
  TPaintBox* PaintBox1;
  TTimer* kbdTimer;
  TTimer* PlusMinusTimer;

  // The control that last had the focus (not the caption panel); the keyboard button gives the
  // focus back to it.
  TWinControl* LastEdit = nullptr;
  std::vector<TSpinEdit> SpinEdits;
  bool KeyboardPressed = false;
  // True while ExecuteDialog runs the dialog.
  bool IsModal = false;
  // Showing the dialog: 0 leaves the input panel alone, 1 hides it and removes the keyboard
  // button, 2 focuses the first edit and shows its panel, 3 hides it.
  uint8_t KeyboardMode = 0;
  // The panel of an edit that is not a tValidEdit: 1 numeric, 2 full keyboard.
  uint8_t DefaultInputMethod = 2;
  // The dialog placed its controls below the caption bar itself.
  bool ControlsPlaced = false;
  std::function<void()> RepeatStep;
  int32_t RepeatInterval = 0;
  // 0 none; 1 to 9999 the dialogs' topics of the help books.
  int32_t HelpTopic = 0;

  // Cancel (2) hands nothing back; any other result TransferData(1).
  TModalResult ShowModal() override;
  // HelpBtn shows while GetHelpTopic answers 1 to 9999.
  virtual void UpdateHelpButton();
  // 2: data into the controls (when shown); 1: the controls into the data (after a result
  // other than Cancel). The base does nothing.
  virtual void TransferData(uint16_t Direction);
  virtual int32_t GetHelpTopic();
  // For subclasses that use it; the base raises an abstract error.
  virtual bool DialogQuery();
  // The end of the construction, before the translation.
  virtual void AfterCreate();
  // Subclasses call AddSpinEdit for each numeric edit.
  virtual void RegisterSpinEdits();
  // Edit heights, the help button, centring, touch speed buttons, spin buttons.
  virtual void Setup();
  // OK with every validated edit valid: true lets the dialog close.
  virtual bool Apply();

  // A tValidEdit in the place of a plain edit, which is freed; the variable then refers to the
  // new edit. The text is not copied.
  void ReplaceWithValidEdit(TEdit*& Edit, uint8_t ValidatorType, int32_t RangeMin, int32_t RangeMax,
                            tOnValidFunc OnValid, tOnValidFunc OnValidInput, TNotifyEvent OnError,
                            bool NoSystemKeys);
  void AddSpinEdit(TControl* Edit, TControl* Up, TControl* Down);
  // One step of a tValidEdit's integer within its range; a text that is not an integer stays.
  void StepEditUp(TControl* Edit);
  void StepEditDown(TControl* Edit);
  // The step at once, then after FirstDelay, then every Interval until StopRepeat.
  void StartRepeat(std::function<void()> Step, int32_t FirstDelay, int32_t Interval);
  void StopRepeat();

  void HelpBtnClick(TObject* Sender);
  void kbdTimerTimer(TObject* Sender);
  void capOKBtnClick(TObject* Sender);
  void FormPaint(TObject* Sender);
  void capCancelBtnClick(TObject* Sender);
  void KeyboardBtnClick(TObject* Sender);
  void PaintBox1Paint(TObject* Sender);
  void PlusMinusTimerTimer(TObject* Sender);

  // The step shared by StepEditUp and StepEditDown: +1 or -1.
  void StepEdit(TControl* Edit, int Direction);

  // The caption bar's height, AfterCreate, then the translation and the visibility.
  void AfterConstruction() override;
  // OK: the validated edits, then Apply; any other result closes.
  bool CloseQuery() override;

protected:
  // The show sequence.
  void DoShow() override;
  // A dialog that is not modal frees itself; the input panel comes back.
  void DoClose(TCloseAction& Action) override;

private:
  void LayOutCaptionBar();
  void LayOutSpinButtons();
  // The first enabled and shown tValidEdit inside the container that is invalid; it is shown
  // and focused after its error reaction. False then.
  bool ValidateControls(TWinControl* Container);

  TOpenDialogCounter counted_;
  TInputPanelHold panel_;
};

// Runs the dialog modally with IsModal held (also when showing it raises) and answers its
// result; the dialog stays the caller's.
int32_t RunKestoDialog(TKestoDialog& Dialog);
// The dialog as foundation's modal dialog, which owns it and frees it with itself; nullptr for
// nullptr.
std::unique_ptr<TModalDialog> ModalDialogOf(TKestoDialog* Dialog);
// Foundation's ExecuteDialog with the dialog: the splash closes, the dialog runs modally and is
// freed in every case; a missing dialog answers Cancel.
int32_t ExecuteDialog(TKestoDialog* Dialog);
