/*
 * Gives labels, edits, memos, buttons, combo boxes and list boxes their behaviour on top of Qt. A
 * windowed control creates its Qt widget, hands it to SetWidget and connects the widget's signals
 * to its own events through platform::Guarded; TCustomLabel has no widget and paints itself on a
 * canvas. The line and item classes are thin views that work on their owner's data or widget.
 * Because Qt also signals changes made by the program, TMemo and TComboBox raise a flag around
 * their own updates to tell them from the user's.
 */
#include "platform/lcl/StdCtrls.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QProxyStyle>
#include <QFontMetrics>
#include <QStyleFactory>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include <QTextCursor>

#include <algorithm>

#include "platform/win/ExceptionRouting.h"

namespace {

Qt::Alignment qtAlignment(TAlignment a) {
  return a == taCenter ? Qt::AlignHCenter : a == taRightJustify ? Qt::AlignRight : Qt::AlignLeft;
}

// A combo box whose face may be drawn by its owner: the frame and the arrow as the style draws
// them, the chosen item by the owner inside the edit field.
class ComboWidget final : public QComboBox {
public:
  // Set while the combo box is owner-drawn; when empty, paintEvent leaves the whole face to Qt.
  std::function<void(QPainter&, const QRect&)> PaintFace;
  // Runs before Qt sizes the list, so the number of visible rows can be worked out for the box's
  // present position.
  std::function<void()> BeforePopup;
  void showPopup() override {
    if (BeforePopup) BeforePopup();
    QComboBox::showPopup();
  }

protected:
  void paintEvent(QPaintEvent* event) override {
    if (!PaintFace) {
      QComboBox::paintEvent(event);
      return;
    }
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // Text and icon are cleared so that the style has nothing of its own to draw where PaintFace
    // draws the item.
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    PaintFace(painter, style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this));
  }
};

// The application's style, except that a combo box's list opens below the box (not over it)
// with a scroll bar when it holds more items than it shows.
class ListBelowStyle final : public QProxyStyle {
public:
  using QProxyStyle::QProxyStyle;
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* data) const override {
    // Zero tells Qt to use a plain drop-down list instead of a menu-like pop-up; the menu-like
    // kind ignores maxVisibleItems on a box that is not editable.
    if (hint == SH_ComboBox_Popup) return 0;
    return QProxyStyle::styleHint(hint, option, widget, data);
  }
};

QStyle* listBelowStyle() {
  // One style object is shared by the combo boxes, since QWidget::setStyle takes no ownership. The
  // application object is its parent; once that deletes it, the QPointer reads null and the next
  // call makes a new one.
  static QPointer<QStyle> style;
  if (!style) {
    // QProxyStyle takes ownership of its base, so it gets a new style created by name, not the
    // application's own object.
    style = new ListBelowStyle(QStyleFactory::create(QApplication::style()->name()));
    style->setParent(QCoreApplication::instance());
  }
  return style;
}

// The open list's items of an owner-drawn combo box.
class OwnerDrawDelegate final : public QAbstractItemDelegate {
public:
  OwnerDrawDelegate(TComboBox& owner, QObject* parent) : QAbstractItemDelegate(parent), owner_(owner) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The row under the mouse counts as selected too, so the owner draws the highlight as the
    // pointer moves through the open list.
    const bool current = option.state & (QStyle::State_Selected | QStyle::State_MouseOver);
    owner_.PaintItem(*painter, option.rect, index.row(), current ? odSelected | odFocus : 0);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    // At least 1, so that an ItemHeight of zero or less still gives rows with a height.
    return QSize(option.rect.width(), std::max(1, owner_.ItemHeight));
  }

private:
  TComboBox& owner_;
};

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

// Drops the '&' that marks an accelerator and keeps the character after it: "&Open" becomes "Open"
// and "A && B" becomes "A & B". An '&' at the very end has nothing to mark and stays.
std::string TCustomLabel::ShownCaption() const {
  if (!ShowAccelChar) return Caption();
  const std::string caption = Caption();
  std::string shown;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size()) ++i;
    shown += caption[i];
  }
  return shown;
}

// Fits the bounds to the caption as shown, without the accelerator marks. Word-wrapped labels keep
// the size they were given. An empty caption is measured as one space, so the label keeps the
// height of a text line while its width becomes 0.
void TCustomLabel::AdjustSize() {
  if (!autoSize_ || WordWrap) return;
  // TextExtent measures with the canvas font, so the label's font has to be copied there first.
  Canvas()->Font()->Assign(*Font());
  const TPoint measured = Canvas()->TextExtent(Caption().empty() ? std::string(" ") : ShownCaption());
  SetBounds(Left(), Top(), Caption().empty() ? 0 : measured.X, measured.Y);
}

void TCustomLabel::Paint() {
  TCanvas* c = Canvas();
  if (!Transparent) {
    c->Brush()->Color = Color();
    c->Brush()->Style = bsSolid;
    c->FillRect(ClientRect());
  }
  // The text goes straight to the QPainter behind the canvas, which is why font and pen are set on
  // the painter below. Without a device behind the handle no text is drawn.
  platform::Canvas* device = platform::CanvasFromHandle(c->Handle());
  if (!device) return;
  QPainter& painter = device->Painter();
  painter.setFont(Font()->QtFont());
  painter.setPen(platform::ColorOf(ColorToRGB(Enabled() ? Font()->Color() : clGrayText)));
  Qt::Alignment align = qtAlignment(Alignment);
  align |= Layout == tlCenter ? Qt::AlignVCenter : Layout == tlBottom ? Qt::AlignBottom : Qt::AlignTop;
  const int flags = static_cast<int>(align) | (WordWrap ? static_cast<int>(Qt::TextWordWrap) : 0);
  painter.drawText(QRect(0, 0, Width(), Height()), flags, QString::fromStdString(ShownCaption()));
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
  // QLabel::setAlignment replaces the vertical part as well, so AlignVCenter has to be given along
  // with the horizontal one.
  label_->setAlignment(qtAlignment(value) | Qt::AlignVCenter);
}

// ---- edits ----------------------------------------------------------------------------------

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner), edit_(new QLineEdit) {
  // This constructor fills edit_ and the multi-line one fills memo_; the methods below test edit_
  // to tell which widget they work on.
  SetWidget(edit_);
  TabStop = true;
  QObject::connect(edit_, &QLineEdit::textChanged, [this] { platform::Guarded([this] { Change(); }); });
  SetBounds(0, 0, 80, 21);
  TWinControl::SetColor(clWindow);
}

TCustomEdit::TCustomEdit(TComponent* AOwner, MultiLine) : TWinControl(AOwner), memo_(new QPlainTextEdit) {
  SetWidget(memo_);
  TabStop = true;
  memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
  QObject::connect(memo_, &QPlainTextEdit::textChanged, [this] { platform::Guarded([this] { Change(); }); });
  SetBounds(0, 0, 185, 89);
  TWinControl::SetColor(clWindow);
}

std::string TCustomEdit::Caption() const {
  return edit_ ? edit_->text().toStdString() : memo_->toPlainText().toStdString();
}

void TCustomEdit::SetCaption(const std::string& value) {
  const QString text = QString::fromStdString(value);
  if (edit_) {
    // Equal text is not set again, here or for the memo: that would lose the cursor position, the
    // selection and the undo history.
    if (text != edit_->text()) edit_->setText(text);
  } else if (text != memo_->toPlainText()) {
    memo_->setPlainText(text);
  }
}

// Zero means no limit. QLineEdit's default of 32767 stands for it, so SetMaxLength(0) stores 32767
// and this reads it back as 0; an explicit 32767 reads back as 0 too. The multi-line edit keeps no
// limit and answers 0.
int32_t TCustomEdit::MaxLength() const {
  if (!edit_) return 0;
  return edit_->maxLength() == 32767 ? 0 : edit_->maxLength();
}

void TCustomEdit::SetMaxLength(int32_t value) {
  if (edit_) edit_->setMaxLength(value <= 0 ? 32767 : value);
}

bool TCustomEdit::ReadOnly() const { return edit_ ? edit_->isReadOnly() : memo_->isReadOnly(); }

void TCustomEdit::SetReadOnly(bool value) {
  if (edit_) {
    edit_->setReadOnly(value);
  } else {
    memo_->setReadOnly(value);
  }
}

int32_t TCustomEdit::SelStart() const {
  if (!edit_) return memo_->textCursor().selectionStart();
  // selectionStart is -1 without a selection, so the cursor position answers instead.
  return edit_->hasSelectedText() ? edit_->selectionStart() : edit_->cursorPosition();
}

// Moves the cursor and collapses the selection, so a caller that wants a range sets the start
// first and the length after it.
void TCustomEdit::SetSelStart(int32_t value) {
  if (!edit_) {
    QTextCursor cursor = memo_->textCursor();
    // QTextCursor refuses a position outside the document, so the value is brought into the text
    // first.
    cursor.setPosition(std::clamp(value, 0, static_cast<int32_t>(memo_->toPlainText().size())));
    memo_->setTextCursor(cursor);
    return;
  }
  edit_->deselect();
  edit_->setCursorPosition(value);
}

int32_t TCustomEdit::SelLength() const {
  if (!edit_) {
    const QTextCursor cursor = memo_->textCursor();
    return cursor.selectionEnd() - cursor.selectionStart();
  }
  return edit_->hasSelectedText() ? edit_->selectionLength() : 0;
}

void TCustomEdit::SetSelLength(int32_t value) {
  if (!edit_) {
    QTextCursor cursor = memo_->textCursor();
    const int start = cursor.selectionStart();
    // The first move drops the old selection and puts the anchor at its start; the second extends
    // from there. With the start at 7 in a text of 10 characters, a length of 5 is cut to end at
    // 10 and selects 3.
    cursor.setPosition(start);
    cursor.setPosition(std::clamp(start + std::max(0, value), 0, static_cast<int>(memo_->toPlainText().size())),
                       QTextCursor::KeepAnchor);
    memo_->setTextCursor(cursor);
    return;
  }
  edit_->setSelection(SelStart(), std::max(0, value));
}

void TCustomEdit::SelectAll() {
  if (edit_) {
    edit_->selectAll();
  } else {
    memo_->selectAll();
  }
}

void TCustomEdit::SetColor(TColor value) {
  TWinControl::SetColor(value);
  QWidget* w = Widget();
  QPalette palette = w->palette();
  // Base is the palette role Qt paints behind editable text; ColorToRGB turns the TColor into the
  // RGB value needed here.
  palette.setColor(QPalette::Base, platform::ColorOf(ColorToRGB(value)));
  w->setPalette(palette);
}

void TCustomEdit::Change() {
  if (OnChange) OnChange(this);
}

// ---- memos ----------------------------------------------------------------------------------

int TMemoLines::Count() const { return static_cast<int>(owner_.text_.size()); }

// An index outside the lines throws std::out_of_range, from at().
std::string TMemoLines::operator[](int index) const { return owner_.text_.at(static_cast<size_t>(index)); }

int TMemoLines::Add(const std::string& s) {
  owner_.text_.push_back(s);
  // The lines in text_ are changed first and Show then rebuilds the widget's whole text from them,
  // so the cost of an Add grows with the lines already there.
  owner_.Show();
  return Count() - 1;
}

void TMemoLines::Clear() {
  owner_.text_.clear();
  owner_.Show();
}

TMemo::TMemo(TComponent* AOwner) : TCustomEdit(AOwner, MultiLine{}), lines_(*this) {}

// Joins the lines with "\r\n" and puts no break after the last one. It reads text_ and not the
// widget, so a single empty line and no lines at all both give an empty string.
std::string TMemo::Caption() const {
  std::string text;
  for (size_t i = 0; i < text_.size(); ++i) {
    if (i > 0) text += "\r\n";
    text += text_[i];
  }
  return text;
}

// Splits at "\r\n", a lone '\r' or a lone '\n'. For "a\r\nb" the first break is found at 1, end
// steps over the '\n' to 2 and the next line starts at 3. A break at the very end adds no empty
// line: "a\r\n" is one line, while "a\n\nb" is three.
void TMemo::SetCaption(const std::string& value) {
  text_.clear();
  size_t start = 0;
  while (start < value.size()) {
    size_t end = value.find_first_of("\r\n", start);
    if (end == std::string::npos) end = value.size();
    text_.push_back(value.substr(start, end - start));
    if (end < value.size() && value[end] == '\r' && end + 1 < value.size() && value[end + 1] == '\n') ++end;
    start = end + 1;
  }
  Show();
}

void TMemo::Show() {
  std::string shown;
  for (size_t i = 0; i < text_.size(); ++i) {
    if (i > 0) shown += '\n';
    shown += text_[i];
  }
  // The widget signals textChanged from inside SetCaption, which lands in Change. The flag keeps
  // Change from rebuilding text_ out of the text just derived from it; OnChange still runs.
  showing_ = true;
  TCustomEdit::SetCaption(shown);
  showing_ = false;
}

void TMemo::Change() {
  // The user's edit: the lines are what the widget now shows.
  if (!showing_) {
    const std::string shown = TextEdit()->toPlainText().toStdString();
    text_.clear();
    size_t start = 0;
    // Unlike in SetCaption, a break at the end counts as starting a new line: "a\n" gives "a" and
    // an empty line, because start reaches 2, the size, and the loop runs once more. Empty text
    // gives no lines.
    while (!shown.empty() && start <= shown.size()) {
      size_t end = shown.find('\n', start);
      if (end == std::string::npos) end = shown.size();
      text_.push_back(shown.substr(start, end - start));
      start = end + 1;
    }
  }
  // Comes after the lines are refreshed, so an OnChange handler reads the new text from them.
  TCustomEdit::Change();
}

// ---- check boxes and radio buttons ------------------------------------------------------------

TButtonControl::TButtonControl(TComponent* AOwner, QAbstractButton* button) : TWinControl(AOwner), button_(button) {
  SetWidget(button_);
  TabStop = true;
  // Qt emits clicked for a user's click but not for setChecked, so SetChecked does not run
  // OnClick.
  QObject::connect(button_, &QAbstractButton::clicked, [this] {
    if (OnClick) platform::Guarded([this] { OnClick(this); });
  });
  SetBounds(0, 0, 97, 17);
}

void TButtonControl::SetCaption(const std::string& value) {
  TWinControl::SetCaption(value);
  button_->setText(QString::fromStdString(value));
}

bool TButtonControl::Checked() const { return button_->isChecked(); }

void TButtonControl::SetChecked(bool value) { button_->setChecked(value); }

TCheckBox::TCheckBox(TComponent* AOwner) : TButtonControl(AOwner, new QCheckBox) {}

TRadioButton::TRadioButton(TComponent* AOwner) : TButtonControl(AOwner, new QRadioButton) {}

// ---- buttons --------------------------------------------------------------------------------

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner), button_(new QPushButton) {
  SetWidget(button_);
  TabStop = true;
  QObject::connect(button_, &QPushButton::clicked, [this] { platform::Guarded([this] { Click(); }); });
  SetBounds(0, 0, 75, 25);
}

void TButton::SetCaption(const std::string& value) {
  TWinControl::SetCaption(value);
  button_->setText(QString::fromStdString(value));
}

// Walks up from the button to the nearest form and gives it the button's ModalResult; with mrNone
// or no form above, nothing is set. This precedes the inherited Click, so code run from there
// finds the result in place.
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

int TComboItems::AddObject(const std::string& s, TObject* object) {
  // The pointer is stored as a void* in the item's user data, and Objects casts it back to the
  // same TObject*. The list does not own the object.
  owner_.combo_->addItem(QString::fromStdString(s), QVariant::fromValue(static_cast<void*>(object)));
  return Count() - 1;
}

TObject* TComboItems::Objects(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  // An item added without an object has no user data, which converts to a null pointer.
  return static_cast<TObject*>(owner_.combo_->itemData(index).value<void*>());
}

void TComboItems::Insert(int index, const std::string& s) { owner_.combo_->insertItem(index, QString::fromStdString(s)); }

void TComboItems::Delete(int index) { owner_.combo_->removeItem(index); }

void TComboItems::Clear() { owner_.combo_->clear(); }

int TComboItems::IndexOf(const std::string& s) const {
  // MatchFixedString alone ignores case, so the case flag is needed for an exact match. The result
  // is -1 when no item matches.
  return owner_.combo_->findText(QString::fromStdString(s), Qt::MatchFixedString | Qt::MatchCaseSensitive);
}

TComboBox::TComboBox(TComponent* AOwner)
    : TWinControl(AOwner), combo_(new ComboWidget), items_(*this), canvas_(std::make_unique<TCanvas>()) {
  SetWidget(combo_);
  TabStop = true;
  combo_->setStyle(listBelowStyle());
  // The row limit is set anew at each opening, because it depends on where the box now stands in
  // its window.
  static_cast<ComboWidget*>(combo_)->BeforePopup = [this] { combo_->setMaxVisibleItems(VisibleItems()); };
  combo_->setEditable(true);
  // Otherwise Enter in the edit field would add the typed text to the list.
  combo_->setInsertPolicy(QComboBox::NoInsert);
  QObject::connect(combo_, &QComboBox::currentTextChanged, [this] {
    // Qt signals the program's own changes as well; changing_ keeps SetItemIndex and SetCaption
    // from running OnChange.
    if (!changing_ && OnChange) platform::Guarded([this] { OnChange(this); });
  });
  // Qt emits activated for a choice by the user, even of the item already current, and not for
  // setCurrentIndex, so no flag is needed here.
  QObject::connect(combo_, &QComboBox::activated, [this] {
    if (OnSelect) platform::Guarded([this] { OnSelect(this); });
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
    // A box without an edit field can show nothing but its items: a text that is not among them
    // gives index -1 and leaves no item chosen.
    combo_->setCurrentIndex(items_.IndexOf(value));
  }
  changing_ = false;
}

void TComboBox::SetStyle(TComboBoxStyle value) {
  style_ = value;
  combo_->setEditable(value == csDropDown);
  if (value == csDropDown) combo_->setInsertPolicy(QComboBox::NoInsert);
  auto* widget = static_cast<ComboWidget*>(combo_);
  if (value == csOwnerDrawFixed) {
    combo_->setItemDelegate(new OwnerDrawDelegate(*this, combo_));
    widget->PaintFace = [this](QPainter& painter, const QRect& rect) {
      const int32_t index = ItemIndex();
      const bool focused = combo_->hasFocus();
      // With no item chosen the face stays empty. odComboBoxEdit lets the handler tell the face
      // from a row of the open list.
      if (index >= 0) PaintItem(painter, rect, index, odComboBoxEdit | (focused ? odSelected | odFocus : 0));
    };
  } else if (widget->PaintFace) {
    // A set PaintFace also marks that the box was owner-drawn. Clearing it returns the face to Qt,
    // and the new delegate does the same for the rows of the list.
    widget->PaintFace = {};
    combo_->setItemDelegate(new QStyledItemDelegate(combo_));
  }
}

// Lets OnDrawItem draw into an image of the item's size and copies that to the target. The handler
// works from (0, 0): for a 100 by 16 item at (3, 40) it gets the rectangle 0, 0, 100, 16, and the
// image then lands at (3, 40).
void TComboBox::PaintItem(QPainter& Painter, const QRect& Rect, int32_t Index, TOwnerDrawState State) {
  if (!OnDrawItem || Rect.isEmpty()) return;
  QImage image(Rect.size(), QImage::Format_RGB32);
  // A new QImage has undefined pixels, so whatever the handler leaves undrawn must be filled
  // first; it shows white.
  image.fill(Qt::white);
  {
    platform::Canvas device(&image);
    // The device lives in this block alone, so canvas_ is detached before it goes, and the image
    // is drawn out after that.
    canvas_->Attach(&device);
    platform::Guarded([&] { OnDrawItem(this, Index, TRect{0, 0, Rect.width(), Rect.height()}, State); });
    canvas_->Detach();
  }
  Painter.drawImage(Rect.topLeft(), image);
}

bool TComboBox::DroppedDown() const { return combo_->view()->isVisible(); }

void TComboBox::SetDroppedDown(bool value) {
  if (value == DroppedDown()) return;
  if (value)
    combo_->showPopup();
  else
    combo_->hidePopup();
}

int32_t TComboBox::VisibleItems() const {
  // No more than the rows between the box and the bottom of the screen.
  const int32_t row = std::max(1, combo_->view()->sizeHintForRow(0));
  const QWidget* screen = combo_->window();
  // In a window 600 high with the bottom of the box at 500, 98 remain; rows of 16 make that 6, so
  // a DropDownCount of 8 is cut to 6. At least one row is shown even when no room is left.
  const int32_t below = screen->height() - combo_->mapTo(screen, QPoint(0, combo_->height())).y() - 2;
  return std::max(1, std::min(DropDownCount, below / row));
}

int32_t TComboBox::DroppedWidth() const { return std::max(droppedWidth_, Width()); }

platform::LRESULT TComboBox::WndProc(platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam) {
  // A width below the box's own is stored, but the box's width is applied and returned: asking for
  // 80 on a box 100 wide answers 100.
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
  // The drawing canvas holds its own font, so a font change has to be copied over for OnDrawItem
  // to see it.
  canvas_->Font()->Assign(*Font());
}

// ---- list boxes -----------------------------------------------------------------------------

int TListItems::Count() const { return owner_.list_->count(); }

std::string TListItems::operator[](int index) const {
  const QListWidgetItem* item = owner_.list_->item(index);
  return item ? item->text().toStdString() : std::string();
}

int TListItems::Add(const std::string& s) {
  owner_.list_->addItem(QString::fromStdString(s));
  return Count() - 1;
}

// takeItem hands the item to the caller, who must delete it; for a bad index it returns null and
// the delete does nothing.
void TListItems::Delete(int index) { delete owner_.list_->takeItem(index); }

void TListItems::Clear() { owner_.list_->clear(); }

int TListItems::IndexOf(const std::string& s) const {
  for (int i = 0; i < Count(); ++i)
    if ((*this)[i] == s) return i;
  return -1;
}

// Presses on a list's viewport reach the control after the list has handled them.
class TListBox::PressFilter final : public QObject {
public:
  // The list widget is the filter's parent, so Qt deletes the filter along with it.
  explicit PressFilter(TListBox& owner) : QObject(owner.list_), owner_(owner) {}

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The second press of a double tap is a press too.
    const QEvent::Type type = event->type();
    // inside_ marks the press sent again below; returning false lets that one through to the list.
    if ((type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick) || inside_) return false;
    inside_ = true;
    // The list handles the press here, before MouseDown, so the control's handler already sees the
    // new current item. Returning true at the end stops Qt from delivering the same press a second
    // time.
    QCoreApplication::sendEvent(watched, event);
    inside_ = false;
    auto* e = static_cast<QMouseEvent*>(event);
    // The event's position is relative to the viewport, while MouseDown gets it relative to the
    // whole list widget, frame included.
    const QPoint p = owner_.list_->viewport()->mapTo(owner_.list_, e->position().toPoint());
    const TMouseButton button =
        e->button() == Qt::RightButton ? mbRight : e->button() == Qt::MiddleButton ? mbMiddle : mbLeft;
    platform::Guarded([&] { owner_.MouseDown(button, ShiftStateOf(e->modifiers(), e->buttons()), p.x(), p.y()); });
    return true;
  }

private:
  TListBox& owner_;
  bool inside_ = false;
};

TListBox::TListBox(TComponent* AOwner) : TWinControl(AOwner), list_(new QListWidget), items_(*this) {
  SetWidget(list_);
  pressFilter_ = new PressFilter(*this);
  list_->viewport()->installEventFilter(pressFilter_);
  TabStop = true;
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Taps land on the list's viewport, which the control's own filter does not see.
  QObject::connect(list_, &QListWidget::itemClicked, [this] {
    if (OnClick) platform::Guarded([this] { OnClick(this); });
  });
  QObject::connect(list_, &QListWidget::itemDoubleClicked, [this] { platform::Guarded([this] { DblClick(); }); });
  SetBounds(0, 0, 121, 97);
  TWinControl::SetColor(clWindow);
}

int32_t TListBox::ItemIndex() const { return list_->currentRow(); }

void TListBox::SetItemIndex(int32_t value) {
  if (value < 0 || value >= list_->count()) {
    // Clearing the current row need not clear the selection when several items may be selected, so
    // both are done.
    list_->setCurrentRow(-1);
    list_->clearSelection();
    return;
  }
  // With multiple selection the current row moves and the selected items stay as they are;
  // otherwise the row becomes the one selected item and is scrolled into view.
  list_->setCurrentRow(value, multiSelect_ ? QItemSelectionModel::Current : QItemSelectionModel::ClearAndSelect);
  if (!multiSelect_) list_->scrollToItem(list_->item(value));
}

void TListBox::SetMultiSelect(bool value) {
  multiSelect_ = value;
  list_->setSelectionMode(value ? QAbstractItemView::MultiSelection : QAbstractItemView::SingleSelection);
}

bool TListBox::Selected(int index) const {
  const QListWidgetItem* item = list_->item(index);
  // An index without an item counts as not selected, and SetSelected ignores it.
  return item && item->isSelected();
}

void TListBox::SetSelected(int index, bool value) {
  if (QListWidgetItem* item = list_->item(index)) item->setSelected(value);
}

int TListBox::SelCount() const { return static_cast<int>(list_->selectedItems().size()); }

int32_t TListBox::TopIndex() const {
  // The item at the viewport's top left corner is the first one in view; an empty list has none
  // and gives 0.
  const QListWidgetItem* top = list_->itemAt(0, 0);
  return top ? list_->row(top) : 0;
}
