#include "platform/win/Window.h"

#include <deque>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/win/ExceptionRouting.h"
#include "platform/win/Messages.h"
#include "platform/win/Timers.h"
#include "platform/win/WinServices.h"

namespace platform {

namespace {

// One lock guards the windows and the queue together, so that a post from another thread
// either lands before a window's destruction drops its messages or is refused.
struct Core {
  std::mutex mutex;
  std::unordered_map<HWND, Window*> windows;
  HWND lastHandle = 0;
  std::deque<MSG> queue;
  std::uint64_t lastSequence = 0;
};

Core& core() {
  // Never destroyed: windows with static lifetime may outlive any other static.
  static Core* c = new Core;
  return *c;
}

// The owned payloads of the messages being dispatched on this thread, innermost last.
thread_local std::vector<std::unique_ptr<TObject>*> dispatching;

class DispatchFrame {
public:
  explicit DispatchFrame(std::unique_ptr<TObject>& payload) { dispatching.push_back(&payload); }
  ~DispatchFrame() { dispatching.pop_back(); }
  DispatchFrame(const DispatchFrame&) = delete;
  DispatchFrame& operator=(const DispatchFrame&) = delete;
};

bool matches(const MSG& m, HWND hwnd, UINT filterMin, UINT filterMax) {
  if (hwnd != 0 && m.hwnd != hwnd) return false;
  if (filterMin == 0 && filterMax == 0) return true;
  return m.message >= filterMin && m.message <= filterMax;
}

bool enqueue(MSG m) {
  // Payloads and closures are freed outside the lock: their destructors may post.
  MSG refused;
  {
    Core& c = core();
    std::lock_guard lock(c.mutex);
    if (m.hwnd == 0 || !c.windows.contains(m.hwnd)) {
      refused = std::move(m);
      return false;
    }
    m.sequence = ++c.lastSequence;
    c.queue.push_back(std::move(m));
  }
  // The record stays alive while its hook runs, even when another is installed meanwhile.
  const auto services = WinServices();
  if (services->PostHook) services->PostHook();
  return true;
}

}  // namespace

Window::Window() {
  Core& c = core();
  std::lock_guard lock(c.mutex);
  handle_ = ++c.lastHandle;
  c.windows.emplace(handle_, this);
}

Window::~Window() {
  KillWindowTimers(handle_);
  std::vector<MSG> dropped;
  {
    Core& c = core();
    std::lock_guard lock(c.mutex);
    c.windows.erase(handle_);
    std::deque<MSG> kept;
    for (MSG& m : c.queue) {
      if (m.hwnd == handle_) {
        dropped.push_back(std::move(m));
      } else {
        kept.push_back(std::move(m));
      }
    }
    c.queue.swap(kept);
  }
}

LRESULT Window::WndProc(UINT, WPARAM, LPARAM) { return 0; }

Window* WindowFromHandle(HWND hwnd) {
  if (hwnd == 0) return nullptr;
  Core& c = core();
  std::lock_guard lock(c.mutex);
  auto it = c.windows.find(hwnd);
  return it == c.windows.end() ? nullptr : it->second;
}

bool IsWindow(HWND hwnd) { return WindowFromHandle(hwnd) != nullptr; }

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = WindowFromHandle(hwnd);
  return w ? w->WndProc(msg, wParam, lParam) : 0;
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, std::unique_ptr<TObject> payload) {
  Window* w = WindowFromHandle(hwnd);
  if (!w) return 0;
  auto lParam = reinterpret_cast<LPARAM>(payload.get());
  DispatchFrame frame(payload);
  return w->WndProc(msg, wParam, lParam);
}

bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  MSG m;
  m.hwnd = hwnd;
  m.message = msg;
  m.wParam = wParam;
  m.lParam = lParam;
  return enqueue(std::move(m));
}

bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, std::unique_ptr<TObject> payload) {
  MSG m;
  m.hwnd = hwnd;
  m.message = msg;
  m.wParam = wParam;
  m.lParam = reinterpret_cast<LPARAM>(payload.get());
  m.payload = std::move(payload);
  return enqueue(std::move(m));
}

bool PostCall(HWND hwnd, std::function<void()> call) { return PostCall(hwnd, WM_DEFERRED_METHOD, 0, std::move(call)); }

bool PostCall(HWND hwnd, UINT msg, WPARAM wParam, std::function<void()> call) {
  MSG m;
  m.hwnd = hwnd;
  m.message = msg;
  m.wParam = wParam;
  m.call = std::move(call);
  return enqueue(std::move(m));
}

std::unique_ptr<TObject> TakeMessagePayload(LPARAM lParam) {
  if (lParam == 0) return nullptr;
  for (auto it = dispatching.rbegin(); it != dispatching.rend(); ++it) {
    std::unique_ptr<TObject>& payload = **it;
    if (reinterpret_cast<LPARAM>(payload.get()) == lParam) return std::move(payload);
  }
  return nullptr;
}

namespace {

bool peek(MSG& msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove, std::uint64_t lastSequence) {
  // Whatever msg still owns is freed outside the lock.
  std::unique_ptr<TObject> oldPayload = std::move(msg.payload);
  std::function<void()> oldCall = std::move(msg.call);
  msg.payload.reset();
  msg.call = nullptr;

  Core& c = core();
  std::lock_guard lock(c.mutex);
  for (auto it = c.queue.begin(); it != c.queue.end(); ++it) {
    if (it->sequence > lastSequence) break;
    if (!matches(*it, hwnd, filterMin, filterMax)) continue;
    msg.hwnd = it->hwnd;
    msg.message = it->message;
    msg.wParam = it->wParam;
    msg.lParam = it->lParam;
    msg.sequence = it->sequence;
    if (remove & PM_REMOVE) {
      msg.payload = std::move(it->payload);
      msg.call = std::move(it->call);
      c.queue.erase(it);
    }
    return true;
  }
  return false;
}

}  // namespace

bool PeekMessage(MSG& msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove) {
  return peek(msg, hwnd, filterMin, filterMax, remove, UINT64_MAX);
}

LRESULT DispatchMessage(MSG& msg) {
  // Taken out of msg first, so that they are freed when this returns, whichever way.
  std::unique_ptr<TObject> payload = std::move(msg.payload);
  std::function<void()> call = std::move(msg.call);
  msg.payload.reset();
  msg.call = nullptr;

  Window* w = WindowFromHandle(msg.hwnd);
  if (!w) return 0;
  if (call) {
    call();
    return 0;
  }
  DispatchFrame frame(payload);
  return w->WndProc(msg.message, msg.wParam, payload ? reinterpret_cast<LPARAM>(payload.get()) : msg.lParam);
}

std::size_t DispatchPostedMessages() {
  std::size_t count = 0;
  for (;;) {
    MSG m;
    if (!PeekMessage(m, 0, 0, 0, PM_REMOVE)) break;
    DispatchMessage(m);
    ++count;
  }
  return count;
}

std::size_t DispatchQueuedMessages() {
  std::uint64_t last;
  {
    Core& c = core();
    std::lock_guard lock(c.mutex);
    last = c.lastSequence;
  }
  std::size_t count = 0;
  for (;;) {
    MSG m;
    if (!peek(m, 0, 0, 0, PM_REMOVE, last)) break;
    Guarded([&] { DispatchMessage(m); });
    ++count;
  }
  return count;
}

bool HasPostedMessages() {
  Core& c = core();
  std::lock_guard lock(c.mutex);
  return !c.queue.empty();
}

void ClearPostedMessages() {
  std::deque<MSG> dropped;
  Core& c = core();
  std::lock_guard lock(c.mutex);
  dropped.swap(c.queue);
  // dropped is declared first, so it is freed after the lock is released.
}

}  // namespace platform
