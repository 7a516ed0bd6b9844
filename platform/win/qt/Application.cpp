#include "platform/win/qt/Application.h"

#include <QEvent>
#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <clocale>

#include "platform/win/ExceptionRouting.h"
#include "platform/win/WinServices.h"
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

void SetPumpHook(std::function<void()> hook) {
  ChangeWinServices([&](TWinServices& services) { services.PostHook = std::move(hook); });
}

}  // namespace

KestoApplication::KestoApplication(int& argc, char** argv) : QApplication(argc, argv) {
  std::setlocale(LC_NUMERIC, "C");
}

KestoApplication::~KestoApplication() { RemoveMessagePump(); }

bool KestoApplication::notify(QObject* receiver, QEvent* event) {
  bool handled = false;
  Guarded([&] { handled = QApplication::notify(receiver, event); });
  return handled;
}

void InstallMessagePump() {
  if (!QCoreApplication::instance()) return;
  if (!pump) {
    pump = new MessagePump;
    QObject::connect(QCoreApplication::instance(), &QObject::destroyed, [] {
      SetPumpHook(nullptr);
      pump = nullptr;
    });
    pump->setParent(QCoreApplication::instance());
  }
  // Again after someone took the hook away.
  MessagePump* target = pump;
  SetPumpHook([target] { target->Schedule(); });
  if (HasPostedMessages()) pump->Schedule();
}

void RemoveMessagePump() {
  SetPumpHook(nullptr);
  delete pump;
  pump = nullptr;
}

void ProcessEvents() {
  DispatchQueuedMessages();
  QCoreApplication::processEvents();
}

}  // namespace platform

namespace platform {

namespace {

int terminatePipe[2] = {-1, -1};

void OnTerminate(int) {
  const char byte = 1;
  // Only what a signal handler may do: one write.
  [[maybe_unused]] const auto written = ::write(terminatePipe[1], &byte, 1);
}

}  // namespace

void InstallCloseOnTerminate(std::function<void()> close) {
  if (terminatePipe[0] < 0 && ::pipe2(terminatePipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(terminatePipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [close = std::move(close)] {
    char drained[16];
    while (::read(terminatePipe[0], drained, sizeof drained) > 0) {
    }
    if (close) close();
    else QCoreApplication::exit(0);
  });
  struct sigaction action{};
  action.sa_handler = &OnTerminate;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGTERM, &action, nullptr);
}

}  // namespace platform
