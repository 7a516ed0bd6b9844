#include "platform/win/qt/ModalLoop.h"

#include "platform/win/qt/Capture.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <vector>

#include "platform/win/ExceptionRouting.h"
#include "platform/win/Window.h"
#include "platform/win/qt/ScreenWindows.h"

namespace platform {

namespace {

struct Loop {
  HWND hwnd;
  QEventLoop* loop;
  int result = 0;
  bool ended = false;
};

std::vector<Loop*>& loops() {
  static auto* l = new std::vector<Loop*>;
  return *l;
}

std::function<void(HWND)>& nextScript() {
  static auto* s = new std::function<void(HWND)>;
  return *s;
}

}  // namespace

int RunModalLoop(HWND hwnd) {
  QWidget* widget = WindowWidget(hwnd);
  if (!widget) return 0;
  // A gesture under way ends: its window loses the stylus.
  ReleaseCapture();
  QEventLoop eventLoop;
  Loop loop{hwnd, &eventLoop};
  loops().push_back(&loop);
  QPointer<QWidget> watched = widget;
  QMetaObject::Connection gone = QObject::connect(widget, &QObject::destroyed, &eventLoop, [&] {
    loop.ended = true;
    eventLoop.exit();
  });
  if (std::function<void(HWND)> script = std::exchange(nextScript(), {})) {
    QTimer::singleShot(0, &eventLoop, [script, hwnd] { Guarded([&] { script(hwnd); }); });
  }
  while (!loop.ended) {
    if (!IsWindow(hwnd) || watched.isNull()) break;
    eventLoop.exec();
  }
  QObject::disconnect(gone);
  std::erase(loops(), &loop);
  // An outer loop ended meanwhile leaves at once.
  if (!loops().empty() && loops().back()->ended) loops().back()->loop->exit();
  return loop.result;
}

bool EndModalLoop(HWND hwnd, int result) {
  for (auto it = loops().rbegin(); it != loops().rend(); ++it) {
    Loop* loop = *it;
    if (loop->hwnd != hwnd || loop->ended) continue;
    loop->result = result;
    loop->ended = true;
    // The innermost one leaves now; an outer one once those inside it have.
    if (loop == loops().back()) loop->loop->exit();
    return true;
  }
  return false;
}

HWND ModalWindow() { return loops().empty() ? 0 : loops().back()->hwnd; }

int ModalDepth() { return static_cast<int>(loops().size()); }

void ScriptNextModalLoop(std::function<void(HWND hwnd)> script) { nextScript() = std::move(script); }

}  // namespace platform
