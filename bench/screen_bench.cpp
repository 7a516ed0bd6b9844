// Our message queue on Qt's event loop against Qt's own posted events: 100,000 messages posted
// and delivered each way, in the same run. The goal: ours within 1.5 times Qt's time.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEvent>

#include "platform/win/Messages.h"
#include "platform/win/Window.h"
#include "platform/win/qt/Application.h"

namespace {

constexpr int kMessages = 100'000;

QCoreApplication& App() {
  static int argc = 1;
  static char name[] = "screen_bench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app = [] {
    auto* a = new QCoreApplication(argc, argv);
    platform::InstallMessagePump();
    return a;
  }();
  return *app;
}

class Counter : public platform::Window {
public:
  platform::LRESULT WndProc(platform::UINT, platform::WPARAM, platform::LPARAM) override {
    ++count;
    return 0;
  }
  int count = 0;
};

class QtCounter : public QObject {
public:
  bool event(QEvent* e) override {
    if (e->type() != QEvent::User) return QObject::event(e);
    ++count;
    return true;
  }
  int count = 0;
};

void OurQueue_PostAndDrain(benchmark::State& state) {
  App();
  Counter window;
  for (auto _ : state) {
    window.count = 0;
    for (int i = 0; i < kMessages; ++i) platform::PostMessage(window.Handle(), platform::WM_USER, i, 0);
    // Delivered from Qt's loop: the one scheduled drain event runs the pass.
    while (window.count < kMessages) QCoreApplication::processEvents();
  }
  state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(OurQueue_PostAndDrain)->Unit(benchmark::kMillisecond);

void QtPostedEvents_PostAndDeliver(benchmark::State& state) {
  App();
  QtCounter target;
  for (auto _ : state) {
    target.count = 0;
    for (int i = 0; i < kMessages; ++i) QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    while (target.count < kMessages) QCoreApplication::processEvents();
  }
  state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(QtPostedEvents_PostAndDeliver)->Unit(benchmark::kMillisecond);

}  // namespace
