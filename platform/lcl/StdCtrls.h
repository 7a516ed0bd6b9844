#pragma once
// Standard controls: labels, static texts, edits, buttons and combo boxes.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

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

private:
  QLabel* label_;
  TAlignment alignment_ = taLeftJustify;
};

// A one-line edit.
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

  // After every change of the text, by the user or the program.
  TNotifyEvent OnChange;
  virtual void Change();

  QLineEdit* LineEdit() const { return edit_; }

protected:
  bool ClicksOnRelease() const override { return false; }

private:
  QLineEdit* edit_;
};

class TEdit : public TCustomEdit {
public:
  using TCustomEdit::TCustomEdit;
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

enum TComboBoxStyle : uint8_t { csDropDown, csDropDownList };

class TComboBox;

// The lines of a combo box.
class TComboItems {
public:
  explicit TComboItems(TComboBox& owner) : owner_(owner) {}
  int Count() const;
  std::string operator[](int index) const;
  int Add(const std::string& s);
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
  // For measuring item texts in the combo's font.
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
  QComboBox* combo_;
  TComboItems items_;
  TComboBoxStyle style_ = csDropDown;
  std::unique_ptr<TCanvas> canvas_;
  int32_t droppedWidth_ = 0;
  bool changing_ = false;
};
