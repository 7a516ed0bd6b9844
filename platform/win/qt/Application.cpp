#include "platform/win/qt/Application.h"

#include <QEvent>

#include <atomic>
#include <clocale>

#include "platform/win/ExceptionRouting.h"
#include "platform/win/Window.h"

namespace platform {

namespace {

const QEvent::Type kDrainEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class MessagePump final : public QObject {
public:
  bool event(QEvent* e) override {
    if (e->type() != kDrainEvent) return QObject::event(e);
    scheduled.store(false);
    DispatchQueuedMessages();
    if (HasPostedMessages()) Schedule();
    return true;
  }

  void Schedule() {
    if (!scheduled.exchange(true)) QCoreApplication::postEvent(this, new QEvent(kDrainEvent));
  }

  std::atomic<bool> scheduled{false};
};

// Lives as long as the application; deleted with it.
MessagePump* pump = nullptr;

}  // namespace

KestoApplication::KestoApplication(int& argc, char** argv) : QApplication(argc, argv) {
  std::setlocale(LC_NUMERIC, "C");
}

KestoApplication::~KestoApplication() { RemoveMessagePump(); }

bool KestoApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    HandleException(std::current_exception());
    return false;
  }
}

void InstallMessagePump() {
  if (!QCoreApplication::instance()) return;
  if (!pump) {
    pump = new MessagePump;
    QObject::connect(QCoreApplication::instance(), &QObject::destroyed, [] {
      SetPostHook(nullptr);
      pump = nullptr;
    });
    pump->setParent(QCoreApplication::instance());
  }
  // Again after someone took the hook away.
  MessagePump* target = pump;
  SetPostHook([target] { target->Schedule(); });
  if (HasPostedMessages()) pump->Schedule();
}

void RemoveMessagePump() {
  SetPostHook(nullptr);
  delete pump;
  pump = nullptr;
}

void ProcessEvents() {
  DispatchQueuedMessages();
  QCoreApplication::processEvents();
}

}  // namespace platform
