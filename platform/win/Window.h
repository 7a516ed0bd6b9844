#pragma once
// The message core of the window system: window objects with handles, the direct send,
// and the one FIFO queue of posted messages and deferred calls.
//
// Windows are created, destroyed, sent to and pumped on the user-interface thread.
// PostMessage, PostCall, HasPostedMessages and the post hook (WinServices.h) may be used from any thread.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "platform/win/Handles.h"
#include "platform/rtl/Object.h"

namespace platform {

// A window: a fresh handle from construction to destruction and a window procedure.
// Destroying a window drops the messages still queued for it. A window may be destroyed
// while one of its messages is being dispatched; the queue does not touch it afterwards.
class Window {
public:
  Window();
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  HWND Handle() const { return handle_; }

  // Answers 0 for every message it does not handle.
  virtual LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam);

private:
  HWND handle_;
};

// The window that has the handle; nullptr for 0 or a handle whose window is gone.
Window* WindowFromHandle(HWND hwnd);
bool IsWindow(HWND hwnd);

// Calls the target's window procedure at once; 0 when the handle is gone.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The same with an owned payload whose address is the lParam during the call. The receiver
// may take it (TakeMessagePayload); otherwise it is freed when the call returns.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, std::unique_ptr<TObject> payload);

// Appends a message to the queue; false (and nothing queued) when the handle is gone.
bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The same with an owned payload: the queue entry owns it and its address is the lParam
// when dispatched. Not taken by the receiver, it is freed after the window procedure
// returns; a message that is dropped, or refused here, frees it too.
bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, std::unique_ptr<TObject> payload);
// Queues a closure that runs, instead of the window procedure, when it is dispatched and
// the window still exists. It travels as WM_DEFERRED_METHOD with wParam and lParam 0.
bool PostCall(HWND hwnd, std::function<void()> call);
// The same travelling as the message msg with wParam, so that peeks filtered by number find it.
bool PostCall(HWND hwnd, UINT msg, WPARAM wParam, std::function<void()> call);

// Takes ownership of the payload of a message being dispatched (posted or sent with a
// payload) whose address is lParam; nullptr when no such message is being dispatched,
// e.g. when the sender passed a pointer to data it keeps.
std::unique_ptr<TObject> TakeMessagePayload(LPARAM lParam);

// Data that a sender would pass by pointer travels as an owned copy.
template <class T>
class ValuePayload : public TObject {
public:
  explicit ValuePayload(T value) : Value(std::move(value)) {}
  // The value of a message known to carry a ValuePayload<T>.
  static T& Of(LPARAM lParam) { return static_cast<ValuePayload*>(reinterpret_cast<TObject*>(lParam))->Value; }

  T Value;
};

template <class T>
bool PostMessageValue(HWND hwnd, UINT msg, WPARAM wParam, T value) {
  return PostMessage(hwnd, msg, wParam, std::make_unique<ValuePayload<T>>(std::move(value)));
}

// A queued message. A removed message owns its payload or closure; a message peeked
// without removal only describes the queued one (its lParam stays valid while it is queued).
struct MSG {
  HWND hwnd = 0;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  std::unique_ptr<TObject> payload;
  std::function<void()> call;
  // The queue's order: later posts have larger numbers.
  std::uint64_t sequence = 0;
};

constexpr UINT PM_NOREMOVE = 0;
constexpr UINT PM_REMOVE = 1;

// The first queued message for hwnd (0 = any window) whose number lies in
// filterMin..filterMax (both 0 = any number); the others keep their order. False when none.
bool PeekMessage(MSG& msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove);
// Delivers a peeked message: runs its closure or calls the window procedure, then frees
// the payload unless the receiver took it. Nothing is delivered when the window is gone.
LRESULT DispatchMessage(MSG& msg);

// Dispatches queued messages in order until the queue is empty, including those posted
// meanwhile. A handler may drain again. Answers the number dispatched.
std::size_t DispatchPostedMessages();
// One pass: dispatches what was queued when it began, in order, and leaves later posts queued.
// An exception from a handler goes to the exception handler (ExceptionRouting.h) and the pass
// goes on. Answers the number dispatched.
std::size_t DispatchQueuedMessages();
bool HasPostedMessages();
// Drops every queued message, freeing payloads and closures.
void ClearPostedMessages();

}  // namespace platform
