#pragma once
// The one-line edit of every dialog for numbers, names and titles: its validator type decides
// which characters may be typed, what may stand while the user types (no edit turns a text
// that could still become valid into one that never can) and what is valid when the dialog
// closes, and it picks the input panel that suits it (1 the numeric panel, 2 the full keyboard).
//
// Characters are judged in the language's code page: the text types accept what the code page
// holds from code 32 up (so nothing typed becomes "?" when saved), without the ASCII characters
// each type excludes; the number types accept only their ASCII characters and the program's
// decimal separator. Typed keys, input-panel keys, pastes, drops and undo all meet the rules.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/lcl/StdCtrls.h"

enum tValidatorType : uint8_t {
  vtCustom,
  vtInteger,
  vtDigits,
  vtReal,
  vtRealGE0,
  vtRealOrEmpty,
  vtMenus,
  vtUnits,
  vtTableTitles,
  vtTableSubtitles,
  vtObjectNames,
  vtTabDiagNames,
  vtTitles,
  vtDigitsOrEmpty,
  vtIntegerOrEmpty,
  vtDigitsOrEmptyNoZero,
  vtRealPercent,
  vtDigitsNoZero,
  vtFileNames,
};

// The last word on a text: true lets it stand.
using tOnValidFunc = std::function<bool(const std::string& Text)>;

class tValidEdit : public TEdit {
public:
  explicit tValidEdit(TComponent* AOwner);

  tValidatorType validatorType() const { return validatorType_; }
  // Also loads the type's character set, with the decimal separator of the moment.
  void SetValidatorType(tValidatorType value);
  // Both 0: no range.
  int32_t rangeMin = 0;
  int32_t rangeMax = 0;
  tOnValidFunc onValid;
  tOnValidFunc onValidInput;
  // The error reaction; without it, an exclamation beep.
  TNotifyEvent onError;
  // Drops the system-key presses Alt and Alt+Space.
  bool NoSystemKeys = false;

  // The complete text: the dialog's OK check and the file dialog's close check.
  virtual bool IsValid(const std::string& Text);
  // A text being typed.
  virtual bool IsValidInput(const std::string& Text);
  virtual void Error();
  // The panel of the type: 1 numeric, 2 full keyboard.
  uint8_t InputMethod() const;
  // Whether the character (one UTF-8 character) is in the type's set.
  bool Allows(const std::string& Character) const;

  // A tap shows the edit's panel (enabled and writable only).
  void Click() override;
  // The focus arriving switches a shown panel to the edit's kind.
  void DoEnter() override;
  // A key of code 32 or more stands only when it is in the set and the text it makes passes
  // IsValidInput.
  void KeyPress(std::string& Key) override;
  void KeyDown(uint16_t& Key, TShiftState Shift) override;
  // Through the parent form, which makes the edit its focused control.
  void SetFocus() override;

protected:
  bool ClicksOnRelease() const override { return true; }

private:
  void UserEdited();

  tValidatorType validatorType_ = vtCustom;
  std::array<bool, 256> charset_{};
  // What the edit showed before the change being made, with its selection.
  std::string shown_;
  int selStart_ = 0;
  int selLength_ = 0;
  bool restoring_ = false;
};

// For a tValidEdit: its panel kind and true; any other control (or none): false.
bool InputMethodFor(TControl* Control, uint8_t& Kind);
