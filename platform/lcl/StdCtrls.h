#pragma once
// Standard controls: labels, static texts, edits, buttons and combo boxes.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <string>
#include <vector>

#include "platform/lcl/Controls.h"
#include "platform/lcl/Forms.h"

enum TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };
enum TTextLayout : uint8_t { tlTop, tlCenter, tlBottom };

// A caption painted on its parent, sized to its text while AutoSize is set.
class TCustomLabel : public TGraphicControl {
public:
  explicit TCustomLabel(TComponent* AOwner);
  void SetCaption(const std::string& value) override;
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool value);
  TAlignment Alignment = taLeftJustify;
  TTextLayout Layout = tlTop;
  bool WordWrap = false;
  bool Transparent = true;
  // "&" marks the next character as the accelerator and is not shown ("&&" shows one "&").
  bool ShowAccelChar = true;
  // The caption as shown.
  std::string ShownCaption() const;
  void Paint() override;
  void FontChanged() override;

private:
  void AdjustSize();
  bool autoSize_ = true;
};

class TLabel : public TCustomLabel {
public:
  using TCustomLabel::TCustomLabel;
};

// A text in a window of its own.
class TStaticText : public TWinControl {
public:
  explicit TStaticText(TComponent* AOwner);
  void SetCaption(const std::string& value) override;
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment value);
  // Whether the control is to follow its caption's width; what changes a caption (form
  // translation) fits the width while it is set. Nothing here resizes by itself.
  bool AutoSize = true;

private:
  QLabel* label_;
  TAlignment alignment_ = taLeftJustify;
};

// An edit: one line (TEdit), or several (TMemo).
class TCustomEdit : public TWinControl {
public:
  explicit TCustomEdit(TComponent* AOwner);

  std::string Caption() const override;
  void SetCaption(const std::string& value) override;
  int32_t MaxLength() const;
  void SetMaxLength(int32_t value);
  bool ReadOnly() const;
  void SetReadOnly(bool value);
  int32_t SelStart() const;
  void SetSelStart(int32_t value);
  int32_t SelLength() const;
  void SetSelLength(int32_t value);
  void SelectAll();
  void SetColor(TColor value) override;
  // The height follows the font while set; nothing here resizes by itself.
  bool AutoSize = true;

  // After every change of the text, by the user or the program.
  TNotifyEvent OnChange;
  virtual void Change();

  // The one-line edit's widget; nullptr for a memo.
  QLineEdit* LineEdit() const { return edit_; }
  // The memo's widget; nullptr for a one-line edit.
  QPlainTextEdit* TextEdit() const { return memo_; }

protected:
  struct MultiLine {};
  TCustomEdit(TComponent* AOwner, MultiLine);
  bool ClicksOnRelease() const override { return false; }

private:
  QLineEdit* edit_ = nullptr;
  QPlainTextEdit* memo_ = nullptr;
};

class TEdit : public TCustomEdit {
public:
  explicit TEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}
};

class TMemo;

// The lines of a memo; its text is the lines, each ended by CR LF but the last.
class TMemoLines {
public:
  explicit TMemoLines(TMemo& owner) : owner_(owner) {}
  int Count() const;
  std::string operator[](int index) const;
  int Add(const std::string& s);
  void Clear();

private:
  TMemo& owner_;
};

// An edit of several lines.
class TMemo : public TCustomEdit {
public:
  explicit TMemo(TComponent* AOwner);
  TMemoLines& Lines() { return lines_; }
  const TMemoLines& Lines() const { return lines_; }
  std::string Caption() const override;
  void SetCaption(const std::string& value) override;
  void Change() override;

private:
  friend class TMemoLines;
  void Show();

  TMemoLines lines_;
  std::vector<std::string> text_;
  bool showing_ = false;
};

// A check box or a radio button: a caption beside a mark the user taps.
class TButtonControl : public TWinControl {
public:
  void SetCaption(const std::string& value) override;
  bool Checked() const;
  void SetChecked(bool value);
  // Whether the control is to follow its caption's width; what changes a caption (form
  // translation) fits the width while it is set. Nothing here resizes by itself.
  bool AutoSize = false;
  TNotifyEvent OnClick;

protected:
  TButtonControl(TComponent* AOwner, QAbstractButton* button);
  bool ClicksOnRelease() const override { return false; }

private:
  QAbstractButton* button_;
};

class TCheckBox : public TButtonControl {
public:
  explicit TCheckBox(TComponent* AOwner);
};

class TRadioButton : public TButtonControl {
public:
  explicit TRadioButton(TComponent* AOwner);
};

// A push button; a ModalResult other than mrNone ends its form's modal loop with it.
class TButton : public TWinControl {
public:
  explicit TButton(TComponent* AOwner);
  void SetCaption(const std::string& value) override;
  TModalResult ModalResult = mrNone;
  bool Default = false;
  bool Cancel = false;
  void Click() override;

protected:
  bool ClicksOnRelease() const override { return false; }

private:
  QPushButton* button_;
};

// csOwnerDrawFixed: a read-only list whose items, and the face showing the chosen one, are drawn
// by OnDrawItem, each item ItemHeight pixels high.
enum TComboBoxStyle : uint8_t { csDropDown, csDropDownList, csOwnerDrawFixed };

// The state of an owner-drawn item: the current one in the open list, the one with the focus,
// the face of the closed combo box.
enum TOwnerDrawStateBit : uint8_t { odSelected = 1, odFocus = 2, odComboBoxEdit = 4 };
using TOwnerDrawState = uint8_t;
// Draws the whole item on the control's Canvas (attached for the call) inside Rect.
using TDrawItemEvent =
    std::function<void(TWinControl* Control, int32_t Index, const TRect& Rect, TOwnerDrawState State)>;

class TComboBox;

// The lines of a combo box.
class TComboItems {
public:
  explicit TComboItems(TComboBox& owner) : owner_(owner) {}
  int Count() const;
  std::string operator[](int index) const;
  int Add(const std::string& s);
  // With an object the line carries (not owned); Objects answers nil for a line without one.
  int AddObject(const std::string& s, TObject* object);
  TObject* Objects(int index) const;
  void Insert(int index, const std::string& s);
  void Delete(int index);
  void Clear();
  int IndexOf(const std::string& s) const;

private:
  TComboBox& owner_;
};

// Combo boxes take the system's messages for the drop-down width.
constexpr platform::UINT CB_GETDROPPEDWIDTH = 0x015F;
constexpr platform::UINT CB_SETDROPPEDWIDTH = 0x0160;

class TComboBox : public TWinControl {
public:
  explicit TComboBox(TComponent* AOwner);
  ~TComboBox() override;

  TComboItems& Items() { return items_; }
  const TComboItems& Items() const { return items_; }
  int32_t ItemIndex() const;
  void SetItemIndex(int32_t value);
  std::string Caption() const override;
  void SetCaption(const std::string& value) override;
  TComboBoxStyle Style() const { return style_; }
  void SetStyle(TComboBoxStyle value);
  int32_t DropDownCount = 8;
  int32_t ItemHeight = 16;
  // The list open below the box, showing at most DropDownCount items at once and no more than
  // fit above the bottom of the screen.
  bool DroppedDown() const;
  void SetDroppedDown(bool value);
  TDrawItemEvent OnDrawItem;
  // Has OnDrawItem draw item Index into Rect of the painter.
  void PaintItem(QPainter& Painter, const QRect& Rect, int32_t Index, TOwnerDrawState State);
  // For measuring item texts in the combo's font; the device of owner drawing.
  TCanvas* Canvas() const { return canvas_.get(); }

  TNotifyEvent OnChange;
  TNotifyEvent OnSelect;

  QComboBox* Combo() const { return combo_; }
  // The drop-down list's width in pixels (at least the combo's own).
  int32_t DroppedWidth() const;

  platform::LRESULT WndProc(platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam) override;
  void FontChanged() override;

protected:
  bool ClicksOnRelease() const override { return false; }

private:
  friend class TComboItems;
  int32_t VisibleItems() const;
  QComboBox* combo_;
  TComboItems items_;
  TComboBoxStyle style_ = csDropDown;
  std::unique_ptr<TCanvas> canvas_;
  int32_t droppedWidth_ = 0;
  bool changing_ = false;
};

class TListBox;

// The lines of a list box.
class TListItems {
public:
  explicit TListItems(TListBox& owner) : owner_(owner) {}
  int Count() const;
  std::string operator[](int index) const;
  int Add(const std::string& s);
  void Delete(int index);
  void Clear();
  int IndexOf(const std::string& s) const;

private:
  TListBox& owner_;
};

// A list of lines to choose from; with MultiSelect several at a time.
class TListBox : public TWinControl {
public:
  explicit TListBox(TComponent* AOwner);

  TListItems& Items() { return items_; }
  const TListItems& Items() const { return items_; }
  // -1 when no line is current.
  int32_t ItemIndex() const;
  void SetItemIndex(int32_t value);
  bool MultiSelect() const { return multiSelect_; }
  void SetMultiSelect(bool value);
  bool Selected(int index) const;
  void SetSelected(int index, bool value);
  int SelCount() const;
  // The first visible line.
  int32_t TopIndex() const;

  // A tap that changed the current line or the selection.
  TNotifyEvent OnClick;
  // OnMouseDown comes for every press on the lines' area, below the last line too, once the
  // list has taken it (the line under it selected, or none).
  QListWidget* List() const { return list_; }

protected:
  bool ClicksOnRelease() const override { return false; }

private:
  friend class TListItems;
  class PressFilter;
  QListWidget* list_;
  PressFilter* pressFilter_;
  TListItems items_;
  bool multiSelect_ = false;
};
