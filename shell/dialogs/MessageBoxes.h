#pragma once
// The program's own message box, with the window system's style flags and button codes, the
// non-modal notice and the self-closing note on the same form, and the one-value query box.
// The boxes close the splash, end the hourglass and hide the input panel while they are shown.
// On the device screen a box whose only buttons would be OK, Cancel, or Yes and No shows none:
// the caption bar's OK box answers OK (Yes) and its close box Cancel (No).
//
// These are the handlers of the shell's MessageBox and ShowMessage services; the rest of the
// program calls them through those services (foundation/services/MainWindowServices.h).
#include <cstdint>
#include <string>

#include "platform/lcl/Forms.h"
#include "platform/lcl/Graphics.h"
#include "shell/controls/ValidEdit.h"
#include "shell/dialogs/KestoDialog.h"

// The program's flag bits beside the window system's.
namespace MessageFlags {
constexpr uint32_t ButtonSet = 0xF;
constexpr uint32_t IconKind = 0xF0;
constexpr uint32_t DefaultButton = 0xF00;
constexpr uint32_t TimedNote = 0x2000;      // no OK button; closes itself with OK after 2 s
constexpr uint32_t NonModalNotice = 0x4000;  // no buttons; stays until the program removes it
constexpr uint32_t OnTop = 0x40000;
}  // namespace MessageFlags

// How long a timed note stays, in milliseconds.
constexpr uint32_t TimedNoteMilliseconds = 2000;

// The message box form: a plain form laid out from its text and buttons.
class TMessageForm : public TForm {
public:
  explicit TMessageForm(TComponent* AOwner);
  ~TMessageForm() override;

  // The note that closes itself with OK after TimedNoteMilliseconds.
  bool TimedClose = false;
  // The user may close it; false for the non-modal notice.
  bool Closable = true;
  // A Yes/No question shown without buttons: OK answers Yes, Cancel No.
  bool YesNoAsOKCancel = false;
  // The help topic of its Help button; -1 none.
  int32_t HelpContext = -1;

  TModalResult ShowModal() override;
  bool CloseQuery() override;
  platform::LRESULT WndProc(platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam) override;

protected:
  void DoShow() override;
  void DoClose(TCloseAction& Action) override;
};

// The one-value query box.
class TQueryForm : public TForm {
public:
  explicit TQueryForm(TComponent* AOwner);
  ~TQueryForm() override;

  tValidEdit* Edit = nullptr;
  // OK only with a valid text (range and check included).
  bool CloseQuery() override;

protected:
  void DoShow() override;

private:
  TInputPanelHold panel_;
};

namespace shell {

// The program's message box: the window system's button codes (OK 1, Cancel 2, Abort 3,
// Retry 4, Ignore 5, Yes 6, No 7, Next 10, Yes to all 11, No to all 12, All 13). The owner is
// not used.
int MessageBox(platform::HWND Owner, const std::string& Text, const std::string& Caption, uint32_t Flags);
// Shows the notice and returns at once; it replaces the notice shown before, if any.
void NonModalMessageBox(platform::HWND Owner, const std::string& Text, const std::string& Caption, uint32_t Flags);
// Frees the notice, if any.
void CloseNonModalMessage();
// The notice comes to the front, active and painted at once.
void RefreshNonModalMessage();
// The notice shown; nullptr when none is.
TMessageForm* NonModalMessage();
// An OK box with the application's title as caption.
void ShowMessage(const std::string& Text);
// "Not yet implemented", captioned "Sorry".
void NotImplemented(platform::HWND Owner);

// The query box: true with the edited value when the user confirmed a valid text.
bool QueryValue(const std::string& Caption, const std::string& Prompt, std::string& Value, uint8_t ValidatorType,
                int32_t RangeMin, int32_t RangeMax, tOnValidFunc OnValid);
// The edited text, or empty when the user cancelled.
std::string QueryValueOrEmpty(const std::string& Caption, const std::string& Prompt, const std::string& Default,
                              uint8_t ValidatorType, int32_t RangeMin, int32_t RangeMax);

// a * b div c with a 64-bit product (0 for c = 0).
int32_t MulDiv(int32_t A, int32_t B, int32_t C);
// The average size of a letter of "A".."Z" "a".."z" in the canvas's font.
TPoint GetAveCharSize(TCanvas& Canvas);

// The program's name of a button kind in the language file's section "$common", in English
// where the language has none.
std::string ButtonCaption(int Kind);

// No notice, and the button widths measured again (tests).
void ResetMessageBoxes();

}  // namespace shell
