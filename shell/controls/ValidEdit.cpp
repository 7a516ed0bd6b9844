#include "shell/controls/ValidEdit.h"

#include <QContextMenuEvent>
#include <QLineEdit>

#include <cstring>
#include <limits>

#include "foundation/text/CodePages.h"
#include "foundation/conversion/NumberText.h"
#include "platform/rtl/Beep.h"
#include "platform/win/ExceptionRouting.h"
#include "shell/input/InputPanels.h"

namespace {

constexpr unsigned kExclamation = 0x30;
constexpr uint16_t kAltKey = 0x12;
constexpr uint16_t kSpaceKey = 0x20;

bool IsIntegerType(tValidatorType t) {
  return t == vtInteger || t == vtDigits || t == vtDigitsOrEmpty || t == vtIntegerOrEmpty ||
         t == vtDigitsOrEmptyNoZero || t == vtDigitsNoZero;
}

bool IsNoZeroType(tValidatorType t) { return t == vtDigitsOrEmptyNoZero || t == vtDigitsNoZero; }

// The UTF-8 characters of a text; a malformed byte stands for itself.
template <class F>
bool EachCharacter(const std::string& text, F&& f) {
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t n = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
    if (i + n > text.size()) n = 1;
    if (!f(text.substr(i, n))) return false;
    i += n;
  }
  return true;
}

bool ToInteger(const std::string& text, int32_t& value) { return TextToInt(text, value); }

bool ToReal(const std::string& text, double& value) {
  const TTextToFloatResult r = TextToFloat(text);
  value = r.Value;
  return r.ErrorPos == 0;
}

class ContextMenuFilter final : public QObject {
public:
  explicit ContextMenuFilter(tValidEdit* edit) : edit_(edit) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::ContextMenu) return false;
    for (TControl* c = edit_->Parent(); c; c = c->Parent())
      if (dynamic_cast<TCustomForm*>(c)) return false;
    // An edit outside every form only takes the focus.
    if (QWidget* w = edit_->Widget()) w->setFocus(Qt::OtherFocusReason);
    return true;
  }

private:
  tValidEdit* edit_;
};

}  // namespace

tValidEdit::tValidEdit(TComponent* AOwner) : TEdit(AOwner) {
  SetValidatorType(vtCustom);
  QLineEdit* edit = LineEdit();
  auto* filter = new ContextMenuFilter(this);
  filter->setParent(edit);
  edit->installEventFilter(filter);
  // The signals of a user's edit come in this order: the edit, the text, then the selection;
  // so the state before the edit is still here when the edit is judged.
  QObject::connect(edit, &QLineEdit::textEdited, [this] { platform::Guarded([&] { UserEdited(); }); });
  QObject::connect(edit, &QLineEdit::textChanged, [this, edit] { shown_ = edit->text().toStdString(); });
  auto selection = [this, edit] {
    if (restoring_) return;
    selStart_ = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    selLength_ = edit->hasSelectedText() ? static_cast<int>(edit->selectedText().size()) : 0;
  };
  QObject::connect(edit, &QLineEdit::selectionChanged, selection);
  QObject::connect(edit, &QLineEdit::cursorPositionChanged, selection);
}

void tValidEdit::SetValidatorType(tValidatorType value) {
  validatorType_ = value;
  charset_.fill(false);
  auto range = [&](int from, int to) {
    for (int c = from; c <= to; ++c) charset_[static_cast<size_t>(c)] = true;
  };
  auto chars = [&](const char* list, bool on) {
    for (const char* p = list; *p; ++p) charset_[static_cast<unsigned char>(*p)] = on;
  };
  switch (value) {
    case vtInteger:
    case vtIntegerOrEmpty:
      chars("+-0123456789", true);
      break;
    case vtDigits:
    case vtDigitsOrEmpty:
    case vtDigitsOrEmptyNoZero:
    case vtDigitsNoZero:
      chars("0123456789", true);
      break;
    case vtReal:
    case vtRealGE0:
    case vtRealOrEmpty:
    case vtRealPercent:
      chars("+-.0123456789Ee", true);
      charset_[static_cast<unsigned char>(ProgramDecimalSeparator())] = true;
      if (value == vtRealPercent) chars("%", true);
      break;
    case vtTableSubtitles:
      range(33, 255);
      chars("\",", false);
      break;
    default:
      range(32, 255);
      break;
  }
  switch (value) {
    case vtMenus: chars("\"", false); break;
    case vtUnits: chars("\"(,", false); break;
    case vtTableTitles:
    case vtTitles: chars("\",", false); break;
    case vtObjectNames: chars("\",:@", false); break;
    case vtTabDiagNames: chars("\",@", false); break;
    case vtFileNames: chars("\"*/:<>?\\|", false); break;
    default: break;
  }
}

bool tValidEdit::Allows(const std::string& Character) const {
  if (Character.empty()) return false;
  const std::string byte = Utf8ToCodePage(Character);
  if (byte.size() != 1) return false;
  // A character the code page lacks comes out as "?".
  if (byte[0] == '?' && Character != "?") return false;
  return charset_[static_cast<unsigned char>(byte[0])];
}

bool tValidEdit::IsValid(const std::string& Text) {
  if (!EachCharacter(Text, [this](const std::string& c) { return Allows(c); })) return false;
  const tValidatorType t = validatorType_;
  bool valid = true;
  if (IsIntegerType(t)) {
    int32_t low = rangeMin;
    int32_t high = rangeMax;
    if (low == 0 && high == 0 && IsNoZeroType(t)) {
      low = 1;
      high = std::numeric_limits<int32_t>::max();
    }
    int32_t value = 0;
    if (Text.empty() && (t == vtDigitsOrEmpty || t == vtIntegerOrEmpty || t == vtDigitsOrEmptyNoZero)) {
      valid = true;
    } else {
      valid = ToInteger(Text, value) && ((low == 0 && high == 0) || (low <= value && value <= high));
    }
  } else if (t == vtReal || t == vtRealGE0 || t == vtRealOrEmpty) {
    double value = 0;
    if (t == vtRealOrEmpty && Text.empty()) {
      valid = true;
    } else {
      valid = ToReal(Text, value) && (t != vtRealGE0 || value >= 0);
    }
  } else if (t == vtRealPercent) {
    double value = 0;
    if (!Text.empty() && Text.back() == '%') {
      valid = ToReal(Text.substr(0, Text.size() - 1), value) && value >= 0;
    } else {
      valid = ToReal(Text, value);
    }
  } else if (t == vtFileNames) {
    // The device's file system cannot hold a name of only dots and blanks.
    valid = Text.empty() || Text.find_first_not_of(". ") != std::string::npos;
  }
  if (valid && onValid) valid = onValid(Text);
  return valid;
}

bool tValidEdit::IsValidInput(const std::string& Text) {
  if (Text.empty()) return true;
  if (!EachCharacter(Text, [this](const std::string& c) { return Allows(c); })) return false;
  const tValidatorType t = validatorType_;
  // The partial rule of a real number.
  auto partialReal = [this](const std::string& s) {
    if (s.find('%') != std::string::npos) return false;
    if (IsValid(s)) return true;
    if (s.empty() || s == "-" || s == "+") return true;
    const char last = s.back();
    const std::string rest = s.substr(0, s.size() - 1);
    if ((last == 'E' || last == 'e') && rest.find_first_of("Ee") == std::string::npos && IsValid(rest)) return true;
    if (s.size() >= 3 && (s[s.size() - 2] == 'E' || s[s.size() - 2] == 'e') && (last == '-' || last == '+') &&
        IsValid(s.substr(0, s.size() - 2)))
      return true;
    return false;
  };
  bool valid = true;
  if (IsIntegerType(t)) {
    int32_t value = 0;
    valid = (Text == "-" && (t == vtInteger || t == vtIntegerOrEmpty)) ||
            (ToInteger(Text, value) && (value != 0 || !IsNoZeroType(t)));
  } else if (t == vtReal || t == vtRealOrEmpty) {
    valid = partialReal(Text);
  } else if (t == vtRealGE0) {
    valid = partialReal(Text) && Text.front() != '-';
  } else if (t == vtRealPercent) {
    if (Text.back() == '%') {
      const std::string number = Text.substr(0, Text.size() - 1);
      valid = partialReal(number) && (number.empty() || number.front() != '-');
    } else {
      valid = partialReal(Text);
    }
  }
  if (valid && onValidInput) valid = onValidInput(Text);
  return valid;
}

void tValidEdit::Error() {
  if (onError) {
    onError(this);
  } else {
    MessageBeep(kExclamation);
  }
}

uint8_t tValidEdit::InputMethod() const {
  switch (validatorType_) {
    case vtInteger:
    case vtDigits:
    case vtReal:
    case vtRealGE0:
    case vtRealOrEmpty:
    case vtDigitsOrEmpty:
    case vtIntegerOrEmpty:
    case vtDigitsOrEmptyNoZero:
    case vtDigitsNoZero:
      return 1;
    default:
      return 2;
  }
}

void tValidEdit::Click() {
  if (Enabled() && !ReadOnly()) SetInputPanel(InputMethod(), true);
  TEdit::Click();
}

void tValidEdit::DoEnter() {
  TEdit::DoEnter();
  SwitchInputPanelIfShown(InputMethod());
}

void tValidEdit::KeyPress(std::string& Key) {
  TEdit::KeyPress(Key);
  if (Key.empty() || static_cast<unsigned char>(Key[0]) < 32) return;
  if (!EachCharacter(Key, [this](const std::string& c) { return Allows(c); })) {
    Key.clear();
    return;
  }
  QLineEdit* edit = LineEdit();
  const QString text = edit->text();
  const int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
  const int length = edit->hasSelectedText() ? static_cast<int>(edit->selectedText().size()) : 0;
  const QString result = text.left(start) + QString::fromStdString(Key) + text.mid(start + length);
  if (!IsValidInput(result.toStdString())) Key.clear();
}

void tValidEdit::KeyDown(uint16_t& Key, TShiftState Shift) {
  if (NoSystemKeys && (Shift & ssAlt) && (Key == kAltKey || Key == kSpaceKey)) {
    Key = 0;
    return;
  }
  TEdit::KeyDown(Key, Shift);
}

void tValidEdit::SetFocus() {
  for (TControl* c = Parent(); c; c = c->Parent()) {
    if (auto* form = dynamic_cast<TCustomForm*>(c)) {
      form->SetActiveControl(this);
      return;
    }
  }
  TEdit::SetFocus();
}

void tValidEdit::UserEdited() {
  if (restoring_) return;
  QLineEdit* edit = LineEdit();
  const std::string now = edit->text().toStdString();
  if (!IsValidInput(shown_) || IsValidInput(now)) return;
  // Undone: the text and the selection as they were.
  restoring_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{restoring_};
  edit->setText(QString::fromStdString(shown_));
  if (selLength_ > 0) {
    edit->setSelection(selStart_, selLength_);
  } else {
    edit->setCursorPosition(selStart_);
  }
}

bool InputMethodFor(TControl* Control, uint8_t& Kind) {
  auto* edit = dynamic_cast<tValidEdit*>(Control);
  if (!edit) return false;
  Kind = edit->InputMethod();
  return true;
}
