#include "platform/win/qt/InputState.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <set>

#include "platform/win/qt/DeviceScreen.h"
#include "platform/win/qt/ModalLoop.h"
#include "platform/win/qt/ScreenWindows.h"

namespace platform {

namespace {

const QEvent::Type kFlushMark = static_cast<QEvent::Type>(QEvent::registerEventType());

bool isInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu:
      return true;
    default:
      return false;
  }
}

class InputFilter final : public QObject {
public:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (!isInput(type)) return false;
    Track(event);
    if (flushing_) return true;
    auto* widget = qobject_cast<QWidget*>(receiver);
    return widget && !Allowed(widget);
  }

  bool event(QEvent* e) override {
    if (e->type() != kFlushMark) return QObject::event(e);
    // Window-system input is delivered after the posted events of the same pass: a second mark
    // lets that pass's input go by too.
    if (--marks_ > 0) {
      QCoreApplication::postEvent(this, new QEvent(kFlushMark), Qt::LowEventPriority);
    } else {
      flushing_ = false;
    }
    return true;
  }

  void Flush() {
    flushing_ = true;
    marks_ = 2;
    QCoreApplication::postEvent(this, new QEvent(kFlushMark), Qt::LowEventPriority);
  }

  std::set<int> keys;
  Qt::MouseButtons buttons;
  bool swapped = false;

private:
  void Track(QEvent* event) {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->isAutoRepeat()) return;
        const int vk = VirtualKeyOf(key->key());
        if (vk == 0) return;
        if (event->type() == QEvent::KeyPress) {
          keys.insert(vk);
        } else {
          keys.erase(vk);
        }
        return;
      }
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
        buttons = static_cast<QMouseEvent*>(event)->buttons();
        return;
      default:
        return;
    }
  }

  // Outside a modal loop everything; inside one, the modal frame, pop-ups and the input panel.
  static bool Allowed(QWidget* widget) {
    const HWND modal = ModalWindow();
    if (modal == 0) return true;
    if (widget->window()->windowType() == Qt::Popup) return true;
    QWidget* frame = WindowWidget(modal);
    if (frame && (frame == widget || frame->isAncestorOf(widget))) return true;
    Frame* holder = FrameOf(widget);
    return holder && holder->FrameBand() == Band::InputPanel;
  }

  bool flushing_ = false;
  int marks_ = 0;
};

InputFilter* filter = nullptr;

}  // namespace

void InstallInputState() {
  if (filter || !QCoreApplication::instance()) return;
  filter = new InputFilter;
  filter->setParent(QCoreApplication::instance());
  QObject::connect(filter, &QObject::destroyed, [] { filter = nullptr; });
  QCoreApplication::instance()->installEventFilter(filter);
}

std::int16_t GetAsyncKeyState(int virtualKey) {
  return filter && filter->keys.count(virtualKey) ? static_cast<std::int16_t>(0x8000) : 0;
}

bool PrimaryButtonDown() {
  if (!filter) return false;
  return filter->buttons.testFlag(filter->swapped ? Qt::RightButton : Qt::LeftButton);
}

bool SwapMouseButton(bool swap) {
  if (!filter) return false;
  const bool previous = filter->swapped;
  filter->swapped = swap;
  return previous;
}

void FlushQueuedInput() {
  if (filter) filter->Flush();
}

int VirtualKeyOf(int qtKey) {
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return '0' + (qtKey - Qt::Key_0);
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 'A' + (qtKey - Qt::Key_A);
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 0x70 + (qtKey - Qt::Key_F1);
  switch (qtKey) {
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Tab: return 0x09;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Shift: return 0x10;
    case Qt::Key_Control: return 0x11;
    case Qt::Key_Alt: return 0x12;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    default: return 0;
  }
}

}  // namespace platform
