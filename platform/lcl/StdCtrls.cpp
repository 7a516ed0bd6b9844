#include "platform/lcl/StdCtrls.h"

#include <QAbstractItemView>
#include <QFontMetrics>

#include <algorithm>

#include "platform/win/ExceptionRouting.h"

namespace {

template <class F>
void guarded(F&& f) {
  try {
    f();
  } catch (...) {
    platform::HandleException(std::current_exception());
  }
}

Qt::Alignment qtAlignment(TAlignment a) {
  return a == taCenter ? Qt::AlignHCenter : a == taRightJustify ? Qt::AlignRight : Qt::AlignLeft;
}

}  // namespace

// ---- labels ---------------------------------------------------------------------------------

TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) { SetBounds(0, 0, 65, 17); }

void TCustomLabel::SetCaption(const std::string& value) {
  TGraphicControl::SetCaption(value);
  AdjustSize();
}

void TCustomLabel::SetAutoSize(bool value) {
  autoSize_ = value;
  AdjustSize();
}

void TCustomLabel::FontChanged() {
  TGraphicControl::FontChanged();
  AdjustSize();
}

void TCustomLabel::AdjustSize() {
  if (!autoSize_ || WordWrap) return;
  Canvas()->Font()->Assign(*Font());
  const TPoint measured = Canvas()->TextExtent(Caption().empty() ? std::string(" ") : Caption());
  SetBounds(Left(), Top(), Caption().empty() ? 0 : measured.X, measured.Y);
}

void TCustomLabel::Paint() {
  TCanvas* c = Canvas();
  if (!Transparent) {
    c->Brush()->Color = Color();
    c->Brush()->Style = bsSolid;
    c->FillRect(ClientRect());
  }
  platform::Canvas* device = platform::CanvasFromHandle(c->Handle());
  if (!device) return;
  QPainter& painter = device->Painter();
  painter.setFont(Font()->QtFont());
  painter.setPen(platform::ColorOf(ColorToRGB(Enabled() ? Font()->Color() : clGrayText)));
  Qt::Alignment align = qtAlignment(Alignment);
  align |= Layout == tlCenter ? Qt::AlignVCenter : Layout == tlBottom ? Qt::AlignBottom : Qt::AlignTop;
  const int flags = static_cast<int>(align) | (WordWrap ? static_cast<int>(Qt::TextWordWrap) : 0);
  painter.drawText(QRect(0, 0, Width(), Height()), flags, QString::fromStdString(Caption()));
}

TStaticText::TStaticText(TComponent* AOwner) : TWinControl(AOwner), label_(new QLabel) {
  SetWidget(label_);
  label_->setFocusPolicy(Qt::NoFocus);
  SetBounds(0, 0, 65, 17);
}

void TStaticText::SetCaption(const std::string& value) {
  TWinControl::SetCaption(value);
  label_->setText(QString::fromStdString(value));
}

void TStaticText::SetAlignment(TAlignment value) {
  alignment_ = value;
  label_->setAlignment(qtAlignment(value) | Qt::AlignVCenter);
}

// ---- edits ----------------------------------------------------------------------------------

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner), edit_(new QLineEdit) {
  SetWidget(edit_);
  TabStop = true;
  QObject::connect(edit_, &QLineEdit::textChanged, [this] { guarded([this] { Change(); }); });
  SetBounds(0, 0, 80, 21);
  TWinControl::SetColor(clWindow);
}

std::string TCustomEdit::Caption() const { return edit_->text().toStdString(); }

void TCustomEdit::SetCaption(const std::string& value) {
  const QString text = QString::fromStdString(value);
  if (text != edit_->text()) edit_->setText(text);
}

int32_t TCustomEdit::MaxLength() const { return edit_->maxLength() == 32767 ? 0 : edit_->maxLength(); }
void TCustomEdit::SetMaxLength(int32_t value) { edit_->setMaxLength(value <= 0 ? 32767 : value); }
bool TCustomEdit::ReadOnly() const { return edit_->isReadOnly(); }
void TCustomEdit::SetReadOnly(bool value) { edit_->setReadOnly(value); }

int32_t TCustomEdit::SelStart() const {
  return edit_->hasSelectedText() ? edit_->selectionStart() : edit_->cursorPosition();
}

void TCustomEdit::SetSelStart(int32_t value) {
  edit_->deselect();
  edit_->setCursorPosition(value);
}

int32_t TCustomEdit::SelLength() const { return edit_->hasSelectedText() ? edit_->selectionLength() : 0; }

void TCustomEdit::SetSelLength(int32_t value) { edit_->setSelection(SelStart(), std::max(0, value)); }

void TCustomEdit::SelectAll() { edit_->selectAll(); }

void TCustomEdit::SetColor(TColor value) {
  TWinControl::SetColor(value);
  QPalette palette = edit_->palette();
  palette.setColor(QPalette::Base, platform::ColorOf(ColorToRGB(value)));
  edit_->setPalette(palette);
}

void TCustomEdit::Change() {
  if (OnChange) OnChange(this);
}

// ---- buttons --------------------------------------------------------------------------------

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner), button_(new QPushButton) {
  SetWidget(button_);
  TabStop = true;
  QObject::connect(button_, &QPushButton::clicked, [this] { guarded([this] { Click(); }); });
  SetBounds(0, 0, 75, 25);
}

void TButton::SetCaption(const std::string& value) {
  TWinControl::SetCaption(value);
  button_->setText(QString::fromStdString(value));
}

void TButton::Click() {
  if (ModalResult != mrNone) {
    for (TControl* c = this; c; c = c->Parent()) {
      if (auto* form = dynamic_cast<TCustomForm*>(c)) {
        form->SetModalResult(ModalResult);
        break;
      }
    }
  }
  TWinControl::Click();
}

// ---- combo boxes ----------------------------------------------------------------------------

int TComboItems::Count() const { return owner_.combo_->count(); }

std::string TComboItems::operator[](int index) const { return owner_.combo_->itemText(index).toStdString(); }

int TComboItems::Add(const std::string& s) {
  owner_.combo_->addItem(QString::fromStdString(s));
  return Count() - 1;
}

void TComboItems::Insert(int index, const std::string& s) { owner_.combo_->insertItem(index, QString::fromStdString(s)); }

void TComboItems::Delete(int index) { owner_.combo_->removeItem(index); }

void TComboItems::Clear() { owner_.combo_->clear(); }

int TComboItems::IndexOf(const std::string& s) const {
  return owner_.combo_->findText(QString::fromStdString(s), Qt::MatchFixedString | Qt::MatchCaseSensitive);
}

TComboBox::TComboBox(TComponent* AOwner)
    : TWinControl(AOwner), combo_(new QComboBox), items_(*this), canvas_(std::make_unique<TCanvas>()) {
  SetWidget(combo_);
  TabStop = true;
  combo_->setEditable(true);
  combo_->setInsertPolicy(QComboBox::NoInsert);
  QObject::connect(combo_, &QComboBox::currentTextChanged, [this] {
    if (!changing_ && OnChange) guarded([this] { OnChange(this); });
  });
  QObject::connect(combo_, &QComboBox::activated, [this] {
    if (OnSelect) guarded([this] { OnSelect(this); });
  });
  SetBounds(0, 0, 100, 21);
  canvas_->Font()->Assign(*Font());
}

TComboBox::~TComboBox() = default;

int32_t TComboBox::ItemIndex() const { return combo_->currentIndex(); }

void TComboBox::SetItemIndex(int32_t value) {
  changing_ = true;
  combo_->setCurrentIndex(value);
  changing_ = false;
}

std::string TComboBox::Caption() const { return combo_->currentText().toStdString(); }

void TComboBox::SetCaption(const std::string& value) {
  changing_ = true;
  if (combo_->isEditable()) {
    combo_->setEditText(QString::fromStdString(value));
  } else {
    combo_->setCurrentIndex(items_.IndexOf(value));
  }
  changing_ = false;
}

void TComboBox::SetStyle(TComboBoxStyle value) {
  style_ = value;
  combo_->setEditable(value == csDropDown);
  if (value == csDropDown) combo_->setInsertPolicy(QComboBox::NoInsert);
}

int32_t TComboBox::DroppedWidth() const { return std::max(droppedWidth_, Width()); }

platform::LRESULT TComboBox::WndProc(platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam) {
  if (msg == CB_SETDROPPEDWIDTH) {
    droppedWidth_ = static_cast<int32_t>(wParam);
    combo_->view()->setMinimumWidth(DroppedWidth());
    return DroppedWidth();
  }
  if (msg == CB_GETDROPPEDWIDTH) return DroppedWidth();
  return TWinControl::WndProc(msg, wParam, lParam);
}

void TComboBox::FontChanged() {
  TWinControl::FontChanged();
  canvas_->Font()->Assign(*Font());
}
