#include "platform/lcl/Controls.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>

#include <algorithm>

#include "platform/lcl/Forms.h"
#include "platform/lcl/PaintedWidget.h"
#include "platform/win/ExceptionRouting.h"
#include "platform/win/Window.h"
#include "platform/win/qt/InputState.h"
#include "platform/win/qt/ScreenWindows.h"

namespace {

const char* const kControlProperty = "kestoControl";

// The form of a control asks first for each key pressed in it.
bool FormTakesShortCut(TWinControl* control, uint16_t key, TShiftState shift) {
  for (TWinControl* c = control; c; c = c->Parent())
    if (auto* form = dynamic_cast<TCustomForm*>(c)) return form->IsShortCut(key, shift);
  return false;
}

TMouseButton buttonOf(Qt::MouseButton button) {
  return button == Qt::RightButton ? mbRight : button == Qt::MiddleButton ? mbMiddle : mbLeft;
}

}  // namespace

TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
  TShiftState s = 0;
  if (modifiers & Qt::ShiftModifier) s |= ssShift;
  if (modifiers & Qt::AltModifier) s |= ssAlt;
  if (modifiers & Qt::ControlModifier) s |= ssCtrl;
  if (buttons & Qt::LeftButton) s |= ssLeft;
  if (buttons & Qt::RightButton) s |= ssRight;
  if (buttons & Qt::MiddleButton) s |= ssMiddle;
  return s;
}

TControl* ControlOfWidget(const QWidget* widget) {
  if (!widget) return nullptr;
  const QVariant v = widget->property(kControlProperty);
  return v.isValid() ? static_cast<TControl*>(v.value<void*>()) : nullptr;
}

// What a control's widget reports goes to the control.
class ControlEvents final : public QObject {
public:
  explicit ControlEvents(TControl* control) : control_(control) {}

  bool eventFilter(QObject*, QEvent* event) override {
    bool swallow = false;
    platform::Guarded([&] { swallow = Handle(event); });
    return swallow;
  }

private:
  bool Handle(QEvent* event) {
    switch (event->type()) {
      case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        const QPoint p = e->position().toPoint();
        control_->pressed_ = e->button() == Qt::LeftButton;
        control_->MouseDown(buttonOf(e->button()), ShiftStateOf(e->modifiers(), e->buttons()), p.x(), p.y());
        return false;
      }
      case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        const QPoint p = e->position().toPoint();
        const bool click = control_->pressed_ && e->button() == Qt::LeftButton && control_->ClicksOnRelease() &&
                           QRect(0, 0, control_->Width(), control_->Height()).contains(p);
        control_->pressed_ = false;
        control_->MouseUp(buttonOf(e->button()), ShiftStateOf(e->modifiers(), e->buttons()), p.x(), p.y());
        if (click) control_->Click();
        return false;
      }
      case QEvent::MouseButtonDblClick: {
        // The second press of a double tap is a press too.
        auto* e = static_cast<QMouseEvent*>(event);
        const QPoint p = e->position().toPoint();
        control_->pressed_ = e->button() == Qt::LeftButton;
        control_->MouseDown(buttonOf(e->button()), ShiftStateOf(e->modifiers(), e->buttons()), p.x(), p.y());
        control_->DblClick();
        return false;
      }
      case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        const QPoint p = e->position().toPoint();
        control_->MouseMove(ShiftStateOf(e->modifiers(), e->buttons()), p.x(), p.y());
        return false;
      }
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
        return Key(static_cast<QKeyEvent*>(event));
      case QEvent::FocusIn:
        if (auto* w = dynamic_cast<TWinControl*>(control_)) w->DoEnter();
        return false;
      case QEvent::FocusOut:
        if (auto* w = dynamic_cast<TWinControl*>(control_)) w->DoExit();
        return false;
      case QEvent::Resize:
        control_->Resized();
        return false;
      case QEvent::Enter:
        control_->MouseEnter();
        return false;
      case QEvent::Leave:
        control_->MouseLeave();
        return false;
      default:
        return false;
    }
  }

  bool Key(QKeyEvent* e) {
    auto* w = dynamic_cast<TWinControl*>(control_);
    if (!w || replacing_) return false;
    uint16_t key = static_cast<uint16_t>(platform::VirtualKeyOf(e->key()));
    const TShiftState shift = ShiftStateOf(e->modifiers(), Qt::NoButton);
    if (e->type() == QEvent::KeyRelease) {
      if (key) w->KeyUp(key, shift);
      return key == 0 && platform::VirtualKeyOf(e->key()) != 0;
    }
    // The form asks before it uses Tab for focus navigation: a control that wants it keeps it.
    constexpr platform::UINT kWantSpecialKey = 0xB01E;
    constexpr uint16_t kTab = 0x09;
    const bool wanted = key == kTab && platform::SendMessage(w->Handle(), kWantSpecialKey, key, 0) == 1;
    if (key && FormTakesShortCut(w, key, shift)) return true;
    if (key) {
      w->KeyDown(key, shift);
      if (key == 0 || wanted) return true;
    }
    if (e->text().isEmpty()) return false;
    const std::string typed = e->text().toStdString();
    std::string changed = typed;
    w->KeyPress(changed);
    if (changed.empty()) return true;
    if (changed == typed) return false;
    // The handler typed something else: that goes to the widget instead.
    QKeyEvent replaced(QEvent::KeyPress, e->key(), e->modifiers(), QString::fromStdString(changed));
    replacing_ = true;
    QCoreApplication::sendEvent(control_->Widget(), &replaced);
    replacing_ = false;
    return true;
  }

  TControl* control_;
  bool replacing_ = false;
};

// ---- TControl -------------------------------------------------------------------------------

TControl::TControl(TComponent* AOwner) : TComponent(AOwner), font_(std::make_unique<TFont>()) {
  font_->OnChange = [this] {
    if (!followingParent_) parentFont_ = false;
    FontChanged();
  };
}

TControl::~TControl() {
  if (parent_) std::erase(parent_->controls_, this);
  parent_ = nullptr;
  delete widget_.data();
}

void TControl::SetWidget(QWidget* widget, QWidget* eventSource) {
  widget_ = widget;
  widget->setProperty(kControlProperty, QVariant::fromValue<void*>(this));
  QWidget* source = eventSource ? eventSource : widget;
  auto* events = new ControlEvents(this);
  events->setParent(source);
  source->installEventFilter(events);
  widget->setFont(font_->QtFont());
  widget->hide();
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  if (parent_) std::erase(parent_->controls_, this);
  TWinControl* old = parent_;
  parent_ = parent;
  if (parent_) parent_->controls_.push_back(this);
  if (QWidget* w = Widget()) {
    const QRect geometry = w->geometry();
    w->setParent(parent_ ? parent_->ClientWidget() : nullptr);
    w->setGeometry(geometry);
    w->setVisible(visible_ && parent_);
  }
  if (parent_ && parentFont_) {
    followingParent_ = true;
    font_->Assign(*parent_->Font());
    followingParent_ = false;
  }
  if (old) old->AlignControls();
  if (parent_) parent_->AlignControls();
}

int32_t TControl::Left() const { return Widget() ? Widget()->x() : 0; }
int32_t TControl::Top() const { return Widget() ? Widget()->y() : 0; }
int32_t TControl::Width() const { return Widget() ? Widget()->width() : 0; }
int32_t TControl::Height() const { return Widget() ? Widget()->height() : 0; }

void TControl::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  if (QWidget* w = Widget()) w->setGeometry(left, top, std::max(0, width), std::max(0, height));
  BoundsChanged();
  if (parent_ && align_ != alNone) parent_->AlignControls();
}

TPoint TControl::ClientToScreen(TPoint point) const {
  const QPoint p = platform::WidgetToScreen(ClientWidget(), QPoint(point.X, point.Y));
  return TPoint{p.x(), p.y()};
}

TPoint TControl::ScreenToClient(TPoint point) const {
  const QPoint p = platform::ScreenToWidget(ClientWidget(), QPoint(point.X, point.Y));
  return TPoint{p.x(), p.y()};
}

void TControl::SetVisible(bool value) {
  if (value == visible_) return;
  visible_ = value;
  // A control without a parent is nowhere to be seen.
  if (QWidget* w = Widget()) w->setVisible(value && parent_);
  if (parent_ && align_ != alNone) parent_->AlignControls();
}

bool TControl::IsVisible() const {
  for (const TControl* c = this; c; c = c->parent_)
    if (!c->visible_) return false;
  return true;
}

void TControl::SetEnabled(bool value) {
  if (value == enabled_) return;
  enabled_ = value;
  if (QWidget* w = Widget()) w->setEnabled(value);
  Invalidate();
}

void TControl::SetCaption(const std::string& value) {
  if (value == caption_) return;
  caption_ = value;
  Invalidate();
}

void TControl::SetColor(TColor value) {
  color_ = value;
  if (QWidget* w = Widget()) {
    QPalette palette = w->palette();
    palette.setColor(QPalette::Window, platform::ColorOf(ColorToRGB(value)));
    w->setPalette(palette);
  }
  Invalidate();
}

void TControl::SetParentFont(bool value) {
  parentFont_ = value;
  if (value && parent_) {
    followingParent_ = true;
    font_->Assign(*parent_->Font());
    followingParent_ = false;
  }
}

void TControl::SetAlign(TAlign value) {
  if (value == align_) return;
  align_ = value;
  if (parent_) parent_->AlignControls();
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::Invalidate() {
  if (QWidget* w = Widget()) w->update();
}

void TControl::InvalidateRect(const TRect& rect) {
  if (QWidget* w = Widget()) w->update(QRect(rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top));
}

void TControl::Repaint() {
  if (QWidget* w = Widget(); w && w->isVisible()) w->repaint();
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y) {
  if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TControl::Resized() {
  if (OnResize) OnResize(this);
}

void TControl::FontChanged() {
  if (QWidget* w = Widget()) w->setFont(font_->QtFont());
  Invalidate();
}

// ---- TWinControl ----------------------------------------------------------------------------

class TWinControl::ControlWindow final : public platform::Window {
public:
  explicit ControlWindow(TWinControl* control) : control_(control) {}
  platform::LRESULT WndProc(platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam) override {
    return control_->WndProc(msg, wParam, lParam);
  }

private:
  TWinControl* control_;
};

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner), window_(std::make_unique<ControlWindow>(this)) {}

TWinControl::~TWinControl() {
  for (TControl* c = Parent(); c; c = c->Parent())
    if (auto* form = dynamic_cast<TCustomForm*>(c)) form->ForgetControl(this);
  // Child controls go with their parent, the last inserted first.
  while (!controls_.empty()) {
    TControl* child = controls_.back();
    child->BeforeDestruction();
    delete child;
  }
  window_.reset();
}

void TWinControl::SetWidget(QWidget* widget, QWidget* eventSource) {
  TControl::SetWidget(widget, eventSource);
  platform::BindWindow(window_->Handle(), widget);
}

platform::HWND TWinControl::Handle() const { return window_->Handle(); }

platform::LRESULT TWinControl::WndProc(platform::UINT, platform::WPARAM, platform::LPARAM) { return 0; }

void TWinControl::AlignControls() {
  QWidget* client = ClientWidget();
  if (!client) return;
  QRect rest(0, 0, client->width(), client->height());
  auto place = [&](TAlign align) {
    for (TControl* c : controls_) {
      if (c->align_ != align || !c->visible_ || !c->Widget()) continue;
      QWidget* w = c->Widget();
      switch (align) {
        case alTop:
          w->setGeometry(rest.left(), rest.top(), rest.width(), w->height());
          rest.setTop(rest.top() + w->height());
          break;
        case alBottom:
          w->setGeometry(rest.left(), rest.bottom() + 1 - w->height(), rest.width(), w->height());
          rest.setBottom(rest.bottom() - w->height());
          break;
        case alLeft:
          w->setGeometry(rest.left(), rest.top(), w->width(), rest.height());
          rest.setLeft(rest.left() + w->width());
          break;
        case alRight:
          w->setGeometry(rest.right() + 1 - w->width(), rest.top(), w->width(), rest.height());
          rest.setRight(rest.right() - w->width());
          break;
        case alClient:
          w->setGeometry(rest);
          break;
        case alNone:
          break;
      }
      c->BoundsChanged();
    }
  };
  for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient}) place(a);
}

int TWinControl::IndexOfControl(const TControl* control) const {
  auto it = std::find(controls_.begin(), controls_.end(), control);
  return it == controls_.end() ? -1 : static_cast<int>(it - controls_.begin());
}

void TWinControl::MoveControl(TControl* control, int index) {
  const int from = IndexOfControl(control);
  if (from < 0 || index < 0 || index >= ControlCount() || from == index) return;
  controls_.erase(controls_.begin() + from);
  controls_.insert(controls_.begin() + index, control);
  // The focus moves through the windowed children in their order.
  QWidget* previous = nullptr;
  for (TControl* c : controls_) {
    auto* w = dynamic_cast<TWinControl*>(c);
    if (!w || !w->Widget()) continue;
    if (previous) QWidget::setTabOrder(previous, w->Widget());
    previous = w->Widget();
  }
  AlignControls();
}

bool TWinControl::Focused() const { return Widget() && Widget()->hasFocus(); }

void TWinControl::SetFocus() {
  if (QWidget* w = Widget()) w->setFocus(Qt::OtherFocusReason);
}

void TWinControl::KeyDown(uint16_t& key, TShiftState shift) {
  if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TWinControl::KeyUp(uint16_t& key, TShiftState shift) {
  if (OnKeyUp) OnKeyUp(this, key, shift);
}

void TWinControl::KeyPress(std::string& key) {
  if (OnKeyPress) OnKeyPress(this, key);
}

void TWinControl::DoEnter() {
  if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
  if (OnExit) OnExit(this);
}

void TWinControl::Resized() {
  AlignControls();
  TControl::Resized();
}

void TWinControl::FontChanged() {
  TControl::FontChanged();
  for (TControl* c : controls_) {
    if (!c->parentFont_) continue;
    c->followingParent_ = true;
    c->font_->Assign(*Font());
    c->followingParent_ = false;
  }
}

// ---- painted controls -----------------------------------------------------------------------

void PaintedWidget::paintEvent(QPaintEvent*) {
  platform::Canvas device(this);
  platform::Guarded([&] { paint_(device); });
}

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner), canvas_(std::make_unique<TCanvas>()) {
  SetWidget(new PaintedWidget([this](platform::Canvas& device) { PaintWidget(device); }));
  Widget()->setFocusPolicy(Qt::NoFocus);
}

TGraphicControl::~TGraphicControl() = default;

void TGraphicControl::PaintWidget(platform::Canvas& device) {
  canvas_->PaintOn(device, *Font(), [this] { Paint(); });
}

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner), canvas_(std::make_unique<TCanvas>()) {
  SetWidget(new PaintedWidget([this](platform::Canvas& device) { PaintWidget(device); }));
}

TCustomControl::~TCustomControl() = default;

void TCustomControl::Paint() {
  Canvas()->Brush()->Color = Color();
  Canvas()->Brush()->Style = bsSolid;
  Canvas()->FillRect(ClientRect());
}

void TCustomControl::PaintWidget(platform::Canvas& device) {
  canvas_->PaintOn(device, *Font(), [this] { Paint(); });
}
