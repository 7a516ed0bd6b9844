#include "platform/win/qt/DeviceScreen.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "platform/win/Messages.h"
#include "platform/win/Window.h"
#include "platform/win/WindowStyles.h"

namespace platform {

namespace {

DeviceScreen* theScreen = nullptr;

// The empty screen: the device's desktop colour.
const QColor kDesktop(0, 128, 128);
const QColor kActiveCaption(0, 0, 128);
const QColor kInactiveCaption(128, 128, 128);
const QColor kFrameBorder(64, 64, 64);

int rank(Band band) { return static_cast<int>(band); }

}  // namespace

// ---- the screen -----------------------------------------------------------------------------

DeviceScreen& DeviceScreen::Instance() {
  if (!theScreen) theScreen = new DeviceScreen;
  return *theScreen;
}

DeviceScreen* DeviceScreen::Existing() { return theScreen; }

void DeviceScreen::Destroy() {
  delete theScreen;
  theScreen = nullptr;
}

DeviceScreen::DeviceScreen() : widget_(new QWidget) {
  widget_->setObjectName("DeviceScreen");
  widget_->setWindowTitle("KestoBody");
  widget_->setFixedSize(Width, Height);
  widget_->setAutoFillBackground(true);
  QPalette palette = widget_->palette();
  palette.setColor(QPalette::Window, kDesktop);
  widget_->setPalette(palette);
}

DeviceScreen::~DeviceScreen() {
  // Frames still here are the program's to free; they only forget the screen.
  for (Frame* f : frames_) f->setParent(nullptr);
  frames_.clear();
  active_ = nullptr;
  delete widget_;
}

void DeviceScreen::Show() {
  widget_->show();
  // The screen is the program's one window: the keys go to it.
  widget_->activateWindow();
}

QImage DeviceScreen::Grab() const {
  QImage image(Width, Height, QImage::Format_RGB32);
  image.fill(kDesktop);
  widget_->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
  return image;
}

Frame* DeviceScreen::FrameAt(QPoint point) const {
  for (auto it = frames_.rbegin(); it != frames_.rend(); ++it)
    if ((*it)->isVisible() && (*it)->geometry().contains(point)) return *it;
  return nullptr;
}

void DeviceScreen::Add(Frame* frame) {
  frames_.push_back(frame);
  Restack();
}

void DeviceScreen::Remove(Frame* frame) {
  std::erase(frames_, frame);
  if (active_ == frame) {
    active_ = nullptr;
    ActivateNext(frame);
  }
}

void DeviceScreen::BringToTop(Frame* frame) {
  auto it = std::find(frames_.begin(), frames_.end(), frame);
  if (it == frames_.end()) return;
  frames_.erase(it);
  frames_.push_back(frame);
  Restack();
}

void DeviceScreen::Restack() {
  // Stable: within a band the order of raising stays.
  std::stable_sort(frames_.begin(), frames_.end(),
                   [](const Frame* a, const Frame* b) { return rank(a->FrameBand()) < rank(b->FrameBand()); });
  for (Frame* f : frames_) f->raise();
}

void DeviceScreen::Activate(Frame* frame) {
  if (!frame || !frame->CanActivate() || active_ == frame) return;
  Frame* previous = active_;
  active_ = frame;
  if (previous) previous->update();
  frame->update();
  // The focus goes where it was in the frame, else to its first focusable widget.
  QWidget* focus = frame->focusWidget();
  if (!focus || !frame->isAncestorOf(focus)) focus = frame->Client()->nextInFocusChain();
  if (focus && frame->isAncestorOf(focus) && focus->focusPolicy() != Qt::NoFocus) {
    focus->setFocus(Qt::ActiveWindowFocusReason);
  } else {
    frame->setFocus(Qt::ActiveWindowFocusReason);
  }
}

void DeviceScreen::ActivateNext(Frame* leaving) {
  for (auto it = frames_.rbegin(); it != frames_.rend(); ++it) {
    if (*it != leaving && (*it)->isVisible() && (*it)->CanActivate()) {
      Activate(*it);
      return;
    }
  }
}

// ---- frames ---------------------------------------------------------------------------------

Frame::Frame(Band band, std::uint32_t style, std::uint32_t exStyle)
    : QWidget(DeviceScreen::Instance().Widget()), band_(band), client_(this) {
  setAttribute(Qt::WA_DeleteOnClose, false);
  setAutoFillBackground(true);
  setFocusPolicy(CanActivate() ? Qt::ClickFocus : Qt::NoFocus);
  if (!CanActivate()) setAttribute(Qt::WA_ShowWithoutActivating);
  hide();
  SetCaption((style & WS_CAPTION) == WS_CAPTION, (exStyle & WS_EX_CAPTIONOKBTN) != 0);
  DeviceScreen::Instance().Add(this);
}

Frame::~Frame() {
  if (DeviceScreen* screen = DeviceScreen::Existing()) screen->Remove(this);
}

void Frame::SetBand(Band band) {
  if (band == band_) return;
  band_ = band;
  setFocusPolicy(CanActivate() ? Qt::ClickFocus : Qt::NoFocus);
  setAttribute(Qt::WA_ShowWithoutActivating, !CanActivate());
  if (DeviceScreen* screen = DeviceScreen::Existing()) {
    if (screen->active_ == this && !CanActivate()) {
      screen->active_ = nullptr;
      screen->ActivateNext(this);
    }
    screen->Restack();
  }
}

bool Frame::IsActive() const {
  DeviceScreen* screen = DeviceScreen::Existing();
  return screen && screen->ActiveFrame() == this;
}

void Frame::SetTitle(const QString& title) {
  title_ = title;
  if (caption_) update(0, 0, width(), CaptionHeight);
}

void Frame::SetCaption(bool caption, bool okBox) {
  caption_ = caption;
  okBox_ = caption && okBox;
  if (caption_ && client_ == this) {
    client_ = new QWidget(this);
    client_->setObjectName("FrameClient");
    client_->setAutoFillBackground(true);
    client_->show();
  } else if (!caption_ && client_ != this) {
    // The content stays: it moves up into the frame itself, shown as it was.
    for (QObject* child : client_->children()) {
      auto* w = qobject_cast<QWidget*>(child);
      if (!w) continue;
      const bool hidden = w->isHidden();
      const QRect geometry = w->geometry();
      w->setParent(this);
      w->setGeometry(geometry);
      w->setVisible(!hidden);
    }
    delete client_;
    client_ = this;
  }
  LayOutClient();
  update();
}

QFont Frame::CaptionFont() {
  QFont font = QApplication::font();
  font.setPixelSize(11);
  font.setBold(true);
  return font;
}

void Frame::SetCloseBoxEnabled(bool enabled) {
  closeEnabled_ = enabled;
  if (caption_) update(0, 0, width(), CaptionHeight);
}

void Frame::LayOutClient() {
  if (client_ != this)
    client_->setGeometry(1, CaptionHeight, std::max(0, width() - 2), std::max(0, height() - CaptionHeight - 1));
  if (OnLayout) OnLayout();
}

QRect Frame::CloseBoxRect() const {
  if (!caption_) return {};
  return QRect(width() - 1 - 18, 2, 16, CaptionHeight - 4);
}

QRect Frame::OkBoxRect() const {
  if (!okBox_) return {};
  const QRect close = CloseBoxRect();
  return QRect(close.left() - 2 - 24, 2, 24, CaptionHeight - 4);
}

void Frame::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayOutClient();
}

void Frame::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (DeviceScreen* screen = DeviceScreen::Existing()) {
    screen->BringToTop(this);
    if (!testAttribute(Qt::WA_ShowWithoutActivating)) screen->Activate(this);
  }
}

void Frame::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  DeviceScreen* screen = DeviceScreen::Existing();
  if (screen && screen->active_ == this) {
    screen->active_ = nullptr;
    screen->ActivateNext(this);
  }
}

void Frame::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  if (!caption_) return;
  QPainter p(this);
  p.setPen(kFrameBorder);
  p.drawRect(0, 0, width() - 1, height() - 1);
  const QColor bar = IsActive() ? kActiveCaption : kInactiveCaption;
  p.fillRect(1, 1, width() - 2, CaptionHeight - 1, bar);
  const QFont font = CaptionFont();
  p.setFont(font);
  p.setPen(Qt::white);
  const QRect text(5, 1, (okBox_ ? OkBoxRect().left() : CloseBoxRect().left()) - 7, CaptionHeight - 1);
  p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, QFontMetrics(font).elidedText(title_, Qt::ElideRight, text.width()));
  auto box = [&](const QRect& r, const QString& label, bool down, bool enabled) {
    const QColor ink = enabled ? QColor(Qt::white) : QColor(160, 160, 160);
    p.fillRect(r, down ? QColor(255, 255, 255) : bar);
    p.setPen(ink);
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.setPen(down ? bar : ink);
    p.drawText(r, Qt::AlignCenter, label);
  };
  if (okBox_) box(OkBoxRect(), "OK", pressed_ == 1, true);
  box(CloseBoxRect(), QString(QChar(0x00D7)), pressed_ == 2, closeEnabled_);
}

void Frame::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  pressed_ = OkBoxRect().contains(at) ? 1 : closeEnabled_ && CloseBoxRect().contains(at) ? 2 : 0;
  if (DeviceScreen* screen = DeviceScreen::Existing()) screen->Activate(this);
  if (pressed_) update(0, 0, width(), CaptionHeight);
  event->accept();
}

void Frame::mouseReleaseEvent(QMouseEvent* event) {
  const int was = pressed_;
  pressed_ = 0;
  if (!was) return;
  update(0, 0, width(), CaptionHeight);
  const QPoint at = event->position().toPoint();
  if (was == 1 && OkBoxRect().contains(at)) {
    if (OnOk) {
      OnOk();
    } else {
      SendMessage(window_, WM_COMMAND, IDOK, 0);
    }
  } else if (was == 2 && CloseBoxRect().contains(at)) {
    if (OnCloseBox) {
      OnCloseBox();
    } else {
      SendMessage(window_, WM_CLOSE, 0, 0);
    }
  }
}

Frame* FrameOf(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget())
    if (auto* frame = dynamic_cast<const Frame*>(w)) return const_cast<Frame*>(frame);
  return nullptr;
}

}  // namespace platform
