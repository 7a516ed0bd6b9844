/*
 * Pins down the contract of the window message core: handles, sending, posting, peeking, closures
 * and who owns a payload. Posts go into one queue, and a drain on the test's thread hands them to
 * Recorder, which logs each delivery and then runs the test's handler. Counted payloads raise a
 * counter when destroyed, so a leak shows as too low a count and a double free as too high.
 * Handlers capture test locals by reference, so those locals must outlive the dispatch that runs
 * the handler.
 */
#include "platform/win/Window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/win/ExceptionRouting.h"
#include "platform/win/Messages.h"
#include "platform/win/WinServices.h"

using namespace platform;

namespace {

// The harness starts and ends every test with an empty queue and no hook.
class MessageCore : public ::testing::Test {};

struct Delivery {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  // Compares all four members, so an lParam that carries a payload address must match as a number
  // too.
  bool operator==(const Delivery&) const = default;
};

// Records what it receives and runs an optional handler.
class Recorder : public Window {
public:
  // Without a log the window records into its own. Several windows can share one log, which then
  // shows the order across them and must outlive them.
  explicit Recorder(std::vector<Delivery>* log = nullptr) : log_(log ? log : &own_) {}

  LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    // Logged before the handler runs, so the entry is there even when the handler throws or
    // deletes this window.
    log_->push_back({Handle(), msg, wParam, lParam});
    return onMessage ? onMessage(msg, wParam, lParam) : 0;
  }

  const std::vector<Delivery>& log() const { return *log_; }

  std::function<LRESULT(UINT, WPARAM, LPARAM)> onMessage;

private:
  std::vector<Delivery> own_;
  std::vector<Delivery>* log_;
};

// A payload that counts its destructions and shows whether it is still alive when read.
class Counted : public TObject {
public:
  // The counter is held by reference and must outlive the payload, which may be freed as late as
  // the end of the test.
  explicit Counted(int& destroyed, int tag = 0) : destroyed_(destroyed), tag(tag) {}
  ~Counted() override { ++destroyed_; }
  int& destroyed_;
  int tag;
};

std::vector<UINT> numbers(const std::vector<Delivery>& log) {
  std::vector<UINT> out;
  for (const Delivery& d : log) out.push_back(d.msg);
  return out;
}

TEST_F(MessageCore, HandlesAreFreshAndGoWithTheWindow) {
  HWND first;
  {
    Recorder w;
    first = w.Handle();
    EXPECT_NE(first, 0u);
    EXPECT_EQ(WindowFromHandle(first), &w);
  }
  Recorder next;
  // A window made after the first is gone must not reuse its handle, or messages meant for the old
  // window would reach the new one.
  EXPECT_NE(next.Handle(), first);
  EXPECT_EQ(WindowFromHandle(first), nullptr);
  EXPECT_EQ(WindowFromHandle(0), nullptr);
  EXPECT_FALSE(IsWindow(first));
  // A send to a dead or zero handle answers 0, while a post answers false and leaves the queue
  // empty.
  EXPECT_EQ(SendMessage(first, WM_USER, 1, 2), 0);
  EXPECT_EQ(SendMessage(0, WM_USER, 1, 2), 0);
  EXPECT_FALSE(PostMessage(first, WM_USER, 1, 2));
  EXPECT_FALSE(PostMessage(0, WM_USER, 1, 2));
  EXPECT_FALSE(HasPostedMessages());
}

TEST_F(MessageCore, SendRunsAtOnceWhilePostWaitsForTheDrain) {
  Recorder w;
  // WM_USER + 3 is posted before WM_USER + 2 is sent, yet 2 arrives first: the send runs inside
  // this handler and its answer, 42, comes straight back.
  w.onMessage = [&](UINT msg, WPARAM, LPARAM) -> LRESULT {
    if (msg == WM_USER + 1) {
      PostMessage(w.Handle(), WM_USER + 3, 0, 0);
      EXPECT_EQ(SendMessage(w.Handle(), WM_USER + 2, 0, 0), 42);
    }
    return msg == WM_USER + 2 ? 42 : 0;
  };
  ASSERT_TRUE(PostMessage(w.Handle(), WM_USER + 1, 7, -8));
  EXPECT_TRUE(HasPostedMessages());
  EXPECT_TRUE(w.log().empty());

  // Two, not three: the sent message never passes through the queue and is not counted.
  EXPECT_EQ(DispatchPostedMessages(), 2u);
  EXPECT_FALSE(HasPostedMessages());
  std::vector<Delivery> expected = {
      {w.Handle(), WM_USER + 1, 7, -8}, {w.Handle(), WM_USER + 2, 0, 0}, {w.Handle(), WM_USER + 3, 0, 0}};
  EXPECT_EQ(w.log(), expected);
}

TEST_F(MessageCore, PostsFromTwoThreadsKeepEachThreadsOrder) {
  constexpr int perThread = 2000;
  Recorder w;
  std::mutex hookMutex;
  std::multiset<std::thread::id> hookThreads;
  // The hook runs on whichever thread posts, so both threads can be in it at once and the set
  // needs the mutex.
  InstallWinServices({.PostHook = [&] {
    std::lock_guard lock(hookMutex);
    hookThreads.insert(std::this_thread::get_id());
  }});

  // Holds both threads back until each has been started, so that their posts overlap.
  std::atomic<bool> go{false};
  std::thread::id ids[3];
  auto poster = [&](LPARAM source) {
    ids[source] = std::this_thread::get_id();
    while (!go) std::this_thread::yield();
    // wParam carries the sequence number and lParam the posting thread, which lets the receiver
    // check each thread's order separately.
    for (int i = 0; i < perThread; ++i) PostMessage(w.Handle(), WM_USER, static_cast<WPARAM>(i), source);
  };
  std::thread a(poster, 1), b(poster, 2);
  go = true;
  a.join();
  b.join();

  // The hook ran on the posting threads, once per post.
  EXPECT_EQ(hookThreads.size(), 2u * perThread);
  EXPECT_EQ(hookThreads.count(ids[1]), std::size_t{perThread});
  EXPECT_EQ(hookThreads.count(ids[2]), std::size_t{perThread});

  EXPECT_EQ(DispatchPostedMessages(), 2u * perThread);
  // next[s] is the sequence number expected next from thread s. The two streams may interleave
  // freely, but a gap, a repeat or a swap within one of them fails. Slot 0 is unused because the
  // sources are 1 and 2.
  WPARAM next[3] = {0, 0, 0};
  for (const Delivery& d : w.log()) {
    // Must stop the test on failure, since lParam indexes next just below.
    ASSERT_TRUE(d.lParam == 1 || d.lParam == 2);
    ASSERT_EQ(d.wParam, next[d.lParam]) << "from thread " << d.lParam;
    ++next[d.lParam];
  }
  EXPECT_EQ(next[1], WPARAM{perThread});
  EXPECT_EQ(next[2], WPARAM{perThread});
}

TEST_F(MessageCore, HookIsCalledOncePerQueuedPost) {
  Recorder w;
  int calls = 0;
  InstallWinServices({.PostHook = [&] {
    ++calls;
    EXPECT_TRUE(HasPostedMessages());  // already queued, and the lock is free
  }});
  int destroyed = 0;
  PostMessage(w.Handle(), WM_USER, 0, 0);
  PostMessage(w.Handle(), WM_USER, 0, std::make_unique<Counted>(destroyed));
  PostCall(w.Handle(), [] {});
  PostMessage(0, WM_USER, 0, 0);  // refused: nothing queued, no wake-up
  // One call each for the plain message, the payload and the closure.
  EXPECT_EQ(calls, 3);
  // Installing empty services removes the hook, so the next post is queued without raising the
  // count.
  InstallWinServices({});
  PostMessage(w.Handle(), WM_USER, 0, 0);
  EXPECT_EQ(calls, 3);
}

// Each path a posted payload can take frees it exactly once, and never before the
// window procedure has finished with it.
TEST_F(MessageCore, PostedPayloadIsFreedOnceOnEveryPath) {
  struct Case {
    const char* name;
    // Posts one payload (tag 5) and runs the path; answers the payload that the test holds.
    std::function<std::unique_ptr<TObject>(int& destroyed)> run;
    // Whether the window procedure sees the message: if so, one log entry and tag 5 are expected,
    // otherwise no entry and tag 0.
    bool delivered;
  };
  std::vector<Delivery> log;
  int seenTag = 0;
  // Installs a handler that reads the payload and, when asked, takes it over into *kept. kept may
  // be null only when take is false.
  auto reader = [&](Recorder& w, bool take, std::unique_ptr<TObject>* kept) {
    // take and kept are parameters of reader, gone by the time the handler runs, so they are
    // captured by value.
    w.onMessage = [&, take, kept](UINT, WPARAM, LPARAM lParam) -> LRESULT {
      auto* p = static_cast<Counted*>(reinterpret_cast<TObject*>(lParam));
      seenTag = p->tag;
      if (take) *kept = TakeMessagePayload(lParam);
      // Read through the payload itself after the take: it must still be alive here whether it was
      // taken or not.
      EXPECT_EQ(p->destroyed_, 0);
      return 0;
    };
  };
  const Case cases[] = {
      {"taken by the receiver",
       [&](int& destroyed) {
         // Declared before the window, so it outlives the handler that writes to it.
         std::unique_ptr<TObject> kept;
         Recorder w(&log);
         reader(w, true, &kept);
         PostMessage(w.Handle(), WM_DEFERRED_COMMAND, 0, std::make_unique<Counted>(destroyed, 5));
         DispatchPostedMessages();
         EXPECT_EQ(destroyed, 0);
         return kept;
       },
       true},
      {"not taken",
       [&](int& destroyed) {
         Recorder w(&log);
         reader(w, false, nullptr);
         PostMessage(w.Handle(), WM_DEFERRED_COMMAND, 0, std::make_unique<Counted>(destroyed, 5));
         DispatchPostedMessages();
         return std::unique_ptr<TObject>();
       },
       true},
      {"target destroyed before delivery",
       [&](int& destroyed) {
         {
           Recorder w(&log);
           PostMessage(w.Handle(), WM_DEFERRED_COMMAND, 0, std::make_unique<Counted>(destroyed, 5));
           EXPECT_EQ(destroyed, 0);
         }
         EXPECT_EQ(destroyed, 1);  // freed with the window, not at the next drain
         EXPECT_FALSE(HasPostedMessages());
         DispatchPostedMessages();
         return std::unique_ptr<TObject>();
       },
       false},
      {"queue cleared",
       [&](int& destroyed) {
         Recorder w(&log);
         PostMessage(w.Handle(), WM_DEFERRED_COMMAND, 0, std::make_unique<Counted>(destroyed, 5));
         ClearPostedMessages();
         EXPECT_EQ(destroyed, 1);
         DispatchPostedMessages();
         return std::unique_ptr<TObject>();
       },
       false},
      {"refused post",
       [&](int& destroyed) {
         HWND gone;
         {
           Recorder w(&log);
           gone = w.Handle();
         }
         // The post takes ownership even when it refuses, so the payload is freed by the time the
         // call returns.
         EXPECT_FALSE(PostMessage(gone, WM_DEFERRED_COMMAND, 0, std::make_unique<Counted>(destroyed, 5)));
         EXPECT_EQ(destroyed, 1);
         return std::unique_ptr<TObject>();
       },
       false},
      {"removed by a peek, window destroyed before the dispatch",
       [&](int& destroyed) {
         MSG m;
         {
           Recorder w(&log);
           PostMessage(w.Handle(), WM_DEFERRED_COMMAND, 0, std::make_unique<Counted>(destroyed, 5));
           EXPECT_TRUE(PeekMessage(m, 0, 0, 0, PM_REMOVE));
         }
         EXPECT_EQ(destroyed, 0);  // the removed message owns it now
         // The window is gone, so nothing is delivered, but the dispatch still frees the payload.
         // m is still in scope at the check below, so its destructor cannot be what freed it.
         DispatchMessage(m);
         EXPECT_EQ(destroyed, 1);
         return std::unique_ptr<TObject>();
       },
       false},
      {"sent with a payload, taken",
       [&](int& destroyed) {
         std::unique_ptr<TObject> kept;
         Recorder w(&log);
         reader(w, true, &kept);
         // A send delivers before it returns, so without the take the payload could already be
         // gone at the next check.
         SendMessage(w.Handle(), WM_DEFERRED_COMMAND, 0, std::make_unique<Counted>(destroyed, 5));
         EXPECT_EQ(destroyed, 0);
         return kept;
       },
       true},
      {"sent with a payload, not taken",
       [&](int& destroyed) {
         Recorder w(&log);
         reader(w, false, nullptr);
         SendMessage(w.Handle(), WM_DEFERRED_COMMAND, 0, std::make_unique<Counted>(destroyed, 5));
         return std::unique_ptr<TObject>();
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share the log and seenTag, so both start afresh for each one.
    log.clear();
    seenTag = 0;
    int destroyed = 0;
    std::unique_ptr<TObject> kept = c.run(destroyed);
    EXPECT_EQ(log.size(), c.delivered ? 1u : 0u);
    EXPECT_EQ(seenTag, c.delivered ? 5 : 0);
    // Only the cases that take the payload still hold it here: their count goes from 0 to 1 now,
    // while the others must already be at 1.
    kept.reset();
    EXPECT_EQ(destroyed, 1);
  }
}

TEST_F(MessageCore, TakeFindsOnlyThePayloadOfAMessageBeingDispatched) {
  int destroyed = 0;
  // Owned by this frame and sent only as an address. If a take handed out a unique_ptr to it, it
  // would be deleted once there and destroyed again at the end of the scope.
  Counted onStack(destroyed);
  Recorder inner;
  std::unique_ptr<TObject> fromInner, fromOuter, fromStack;
  LPARAM outerParam = 0;
  inner.onMessage = [&](UINT msg, WPARAM, LPARAM lParam) -> LRESULT {
    if (msg == WM_USER + 2) fromStack = TakeMessagePayload(lParam);  // sender keeps it
    if (msg == WM_USER + 3) {
      // Nested inside the outer dispatch: both payloads are reachable by their address.
      fromOuter = TakeMessagePayload(outerParam);
      fromInner = TakeMessagePayload(lParam);
      EXPECT_EQ(TakeMessagePayload(lParam), nullptr);  // already taken
    }
    return 0;
  };
  Recorder outer;
  outer.onMessage = [&](UINT, WPARAM, LPARAM lParam) -> LRESULT {
    // Remembered so that the inner window can ask for the outer message's payload, and so that the
    // test can ask again after the dispatch.
    outerParam = lParam;
    SendMessage(inner.Handle(), WM_USER + 2, 0, reinterpret_cast<LPARAM>(&onStack));
    SendMessage(inner.Handle(), WM_USER + 3, 0, std::make_unique<Counted>(destroyed, 3));
    return 0;
  };
  PostMessage(outer.Handle(), WM_USER + 1, 0, std::make_unique<Counted>(destroyed, 1));
  DispatchPostedMessages();

  EXPECT_EQ(fromStack, nullptr);
  ASSERT_NE(fromOuter, nullptr);
  ASSERT_NE(fromInner, nullptr);
  // The tags show that each address led to its own payload: 1 was posted to the outer window and 3
  // sent to the inner one.
  EXPECT_EQ(static_cast<Counted*>(fromOuter.get())->tag, 1);
  EXPECT_EQ(static_cast<Counted*>(fromInner.get())->tag, 3);
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(TakeMessagePayload(outerParam), nullptr);  // nothing is being dispatched now
}

TEST_F(MessageCore, ValuePayloadIsACopyOfTheSendersData) {
  Recorder w;
  std::pair<int, int> received{};
  w.onMessage = [&](UINT, WPARAM, LPARAM lParam) -> LRESULT {
    received = ValuePayload<std::pair<int, int>>::Of(lParam);
    return 0;
  };
  {
    std::pair<int, int> rows{10, 3};  // the sender's frame is gone before delivery
    ASSERT_TRUE(PostMessageValue(w.Handle(), WM_MEASUREMENT_ROWS, 3, rows));
    // Overwritten after the post: a payload that merely referred to rows would deliver 0, 0
    // instead of 10, 3.
    rows = {0, 0};
  }
  DispatchPostedMessages();
  EXPECT_EQ(received, std::make_pair(10, 3));
}

TEST_F(MessageCore, ClosuresRunInQueueOrderAndAreDroppedWithTheirWindow) {
  std::vector<std::string> ran;
  // Its use count tells how many closures are still alive: 1 for this variable plus 1 for each
  // closure that holds a copy.
  auto alive = std::make_shared<int>(0);
  Recorder keeper;
  keeper.onMessage = [&](UINT msg, WPARAM, LPARAM) -> LRESULT {
    ran.push_back("message " + std::to_string(msg - WM_USER));
    return 0;
  };
  {
    Recorder doomed;
    ASSERT_TRUE(PostCall(doomed.Handle(), [&ran, alive] { ran.push_back("doomed"); }));
    PostMessage(keeper.Handle(), WM_USER + 1, 0, 0);
    ASSERT_TRUE(PostCall(keeper.Handle(), [&ran, alive] { ran.push_back("kept"); }));
    // This variable, the doomed window's closure and the keeper's closure.
    EXPECT_EQ(alive.use_count(), 3);
  }
  EXPECT_EQ(alive.use_count(), 2);  // the doomed window's closure is freed with it

  HWND gone;
  {
    Recorder w;
    gone = w.Handle();
  }
  // The refused closure is destroyed with its copy of alive, so the count stays at 2.
  EXPECT_FALSE(PostCall(gone, [&ran, alive] { ran.push_back("refused"); }));
  EXPECT_EQ(alive.use_count(), 2);

  DispatchPostedMessages();
  EXPECT_EQ(ran, (std::vector<std::string>{"message 1", "kept"}));
  // The keeper's closure has run and been freed, which leaves only this variable.
  EXPECT_EQ(alive.use_count(), 1);
  EXPECT_TRUE(keeper.log().size() == 1) << "a closure does not reach the window procedure";
}

// A window destroyed during its own dispatch must not be touched afterwards; the
// sanitizer build catches any access. Messages still queued for it are dropped.
TEST_F(MessageCore, WindowDestroyedInsideItsOwnDispatch) {
  int destroyed = 0;
  std::vector<Delivery> log;
  Recorder other(&log);

  // Through a deferred delete: a closure queued for the window itself, followed by a
  // message that must never arrive.
  auto* viaCall = new Recorder(&log);
  viaCall->onMessage = [&, viaCall](UINT msg, WPARAM, LPARAM) -> LRESULT {
    if (msg == WM_CLOSE) {
      PostCall(viaCall->Handle(), [viaCall] { delete viaCall; });
      PostMessage(viaCall->Handle(), WM_PAINT, 0, std::make_unique<Counted>(destroyed));
    }
    return 0;
  };
  // Saved now, because the window can no longer be asked for its handle after the drain.
  const HWND viaCallHandle = viaCall->Handle();
  PostMessage(viaCallHandle, WM_CLOSE, 0, 0);
  PostMessage(other.Handle(), WM_USER + 1, 0, 0);

  // Directly inside the window procedure, while its payload is still owned by the queue.
  auto* direct = new Recorder(&log);
  direct->onMessage = [&, direct](UINT msg, WPARAM, LPARAM) -> LRESULT {
    if (msg == WM_DESTROY) delete direct;
    return 0;
  };
  const HWND directHandle = direct->Handle();
  PostMessage(directHandle, WM_DESTROY, 0, std::make_unique<Counted>(destroyed));

  // WM_PAINT stands behind the delete in the queue, so it is dropped with its window and not
  // counted.
  EXPECT_EQ(DispatchPostedMessages(), 4u);  // close, user+1, destroy, the delete
  // One payload came with the dropped WM_PAINT, the other with the WM_DESTROY whose handler
  // deleted its window.
  EXPECT_EQ(destroyed, 2);
  EXPECT_FALSE(HasPostedMessages());
  EXPECT_FALSE(IsWindow(viaCallHandle));
  EXPECT_FALSE(IsWindow(directHandle));
  EXPECT_FALSE(PostMessage(viaCallHandle, WM_PAINT, 0, 0));
  // Must hold before log[2] is read below.
  ASSERT_EQ(log.size(), 3u);
  // The payload's address is not known beforehand, so the third entry takes its lParam from the
  // log and checks only the other fields.
  std::vector<Delivery> expected = {{viaCallHandle, WM_CLOSE, 0, 0},
                                    {other.Handle(), WM_USER + 1, 0, 0},
                                    {directHandle, WM_DESTROY, 0, log[2].lParam}};
  EXPECT_EQ(log, expected);
}

TEST_F(MessageCore, PeekWithFiltersLeavesTheRestInOrder) {
  std::vector<Delivery> log;
  Recorder a(&log), b(&log);
  const HWND ha = a.Handle(), hb = b.Handle();
  PostMessage(ha, WM_KEYDOWN, 1, 0);
  PostMessage(hb, WM_LBUTTONDOWN, 2, 0);
  PostMessage(ha, WM_LBUTTONUP, 3, 0);
  PostCall(hb, [] {});
  PostMessage(hb, WM_COPYDATA, 4, 0);
  PostMessage(ha, WM_MEASUREMENT_RESET, 5, 0);

  // One peek and its expected result. A window of 0 matches any window, and both ends of the
  // number range are included.
  struct Peek {
    HWND hwnd;
    UINT min, max;
    UINT remove;
    bool found;
    HWND gotWindow;
    WPARAM gotWParam;
  };
  // The rows run in order on one queue, so a message taken by a PM_REMOVE row is gone for the rows
  // after it.
  const Peek peeks[] = {
      {0, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE, true, hb, 2},  // looks, leaves it
      {ha, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE, true, ha, 3},   // a's mouse message only
      {0, WM_COPYDATA, WM_COPYDATA, PM_REMOVE, true, hb, 4},       // a single number
      {hb, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE, false, 0, 0},       // b has no key message
      {0, WM_NCMOUSEFIRST, WM_NCMOUSELAST, PM_REMOVE, false, 0, 0},
      {ha, 0, 0, PM_NOREMOVE, true, ha, 1},                        // 0, 0 = any number
  };
  for (const Peek& p : peeks) {
    SCOPED_TRACE(testing::Message() << "peek " << &p - peeks);
    MSG m;
    ASSERT_EQ(PeekMessage(m, p.hwnd, p.min, p.max, p.remove), p.found);
    if (p.found) {
      EXPECT_EQ(m.hwnd, p.gotWindow);
      EXPECT_EQ(m.wParam, p.gotWParam);
    }
  }

  // The closure is found by its number; not removed, it stays queued and runs once.
  MSG call;
  ASSERT_TRUE(PeekMessage(call, hb, WM_DEFERRED_METHOD, WM_DEFERRED_METHOD, PM_NOREMOVE));
  // A peek that leaves the message queued must not hand out its closure, or it could run twice.
  EXPECT_FALSE(call.call);

  // Six were posted and the peeks removed wParam 3 and 4. The closure is one of the four left, but
  // it does not appear in the log.
  EXPECT_EQ(DispatchPostedMessages(), 4u);
  std::vector<Delivery> expected = {
      {ha, WM_KEYDOWN, 1, 0}, {hb, WM_LBUTTONDOWN, 2, 0}, {ha, WM_MEASUREMENT_RESET, 5, 0}};
  EXPECT_EQ(log, expected);
}

TEST_F(MessageCore, PeekedAndRemovedMessageIsDeliveredByDispatch) {
  Recorder w;
  bool ran = false;
  PostMessage(w.Handle(), WM_TIMER, 9, 10);
  PostCall(w.Handle(), [&] { ran = true; });
  MSG m;
  // Picks the closure out from behind the timer message, which stays queued for the second peek.
  ASSERT_TRUE(PeekMessage(m, 0, WM_DEFERRED_METHOD, WM_DEFERRED_METHOD, PM_REMOVE));
  DispatchMessage(m);
  EXPECT_TRUE(ran);
  ASSERT_TRUE(PeekMessage(m, w.Handle(), 0, 0, PM_REMOVE));
  DispatchMessage(m);
  EXPECT_EQ(w.log(), (std::vector<Delivery>{{w.Handle(), WM_TIMER, 9, 10}}));
  EXPECT_FALSE(HasPostedMessages());
}

// Both drains take from the same queue, so each message is delivered once, by whichever drain
// reaches it, and the log still reads 1 to 6.
TEST_F(MessageCore, DrainIsReentrantAndDeliversLatePostsAfterTheQueuedOnes) {
  Recorder w;
  w.onMessage = [&](UINT msg, WPARAM, LPARAM) -> LRESULT {
    if (msg == WM_USER + 1) {
      PostMessage(w.Handle(), WM_USER + 4, 0, 0);  // behind 2 and 3
      EXPECT_EQ(DispatchPostedMessages(), 4u);      // 2, 3 (which posts 5), 4, 5
      PostMessage(w.Handle(), WM_USER + 6, 0, 0);
    }
    if (msg == WM_USER + 3) PostMessage(w.Handle(), WM_USER + 5, 0, 0);
    return 0;
  };
  for (UINT n : {1u, 2u, 3u}) PostMessage(w.Handle(), WM_USER + n, 0, 0);
  // The outer drain counts 1 and the 6 posted after the nested drain emptied the queue.
  EXPECT_EQ(DispatchPostedMessages(), 2u);
  std::vector<UINT> expected;
  for (UINT n : {1u, 2u, 3u, 4u, 5u, 6u}) expected.push_back(WM_USER + n);
  EXPECT_EQ(numbers(w.log()), expected);
}

TEST_F(MessageCore, ExceptionInAHandlerFreesItsPayloadAndKeepsTheRestQueued) {
  Recorder w;
  w.onMessage = [](UINT msg, WPARAM, LPARAM) -> LRESULT {
    if (msg == WM_USER + 1) throw std::runtime_error("handler failed");
    return 0;
  };
  int destroyed = 0;
  PostMessage(w.Handle(), WM_USER + 1, 0, std::make_unique<Counted>(destroyed));
  PostMessage(w.Handle(), WM_USER + 2, 0, 0);
  // The plain drain lets the exception out to its caller. The failed message has already left the
  // queue, so the next drain delivers only WM_USER + 2 and does not repeat the failure.
  EXPECT_THROW(DispatchPostedMessages(), std::runtime_error);
  EXPECT_EQ(destroyed, 1);
  EXPECT_TRUE(HasPostedMessages());
  EXPECT_EQ(DispatchPostedMessages(), 1u);
  EXPECT_EQ(numbers(w.log()), (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
}

}  // namespace

namespace {

TEST_F(MessageCore, AQueuedPassLeavesLatePostsQueuedAndRoutesExceptions) {
  std::vector<std::string> reported;
  // Keeps the services as they were, so that the end of the test can put them back.
  const auto previous = WinServices();
  ChangeWinServices([&](TWinServices& services) {
    services.Exceptions = [&](std::exception_ptr e) { reported.push_back(ExceptionText(e)); };
  });
  Recorder w;
  w.onMessage = [&](UINT msg, WPARAM, LPARAM) -> LRESULT {
    // A drain that runs until the queue is empty would never end with this handler. The queued
    // pass stops after the messages that were waiting when it began.
    if (msg == WM_USER + 1) PostMessage(w.Handle(), WM_USER + 1, 0, 0);  // reposts itself
    if (msg == WM_USER + 2) throw std::runtime_error("handler failed");
    return 0;
  };
  for (UINT n : {1u, 2u, 3u}) PostMessage(w.Handle(), WM_USER + n, 0, 0);
  // The message whose handler throws counts too: its exception goes to the Exceptions service and
  // the pass moves on to the third message.
  EXPECT_EQ(DispatchQueuedMessages(), 3u);
  EXPECT_EQ(numbers(w.log()), (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_USER + 3}));
  EXPECT_EQ(reported, std::vector<std::string>{"handler failed"});
  EXPECT_EQ(DispatchQueuedMessages(), 1u) << "only the repost";
  // Delivering the repost has queued yet another one.
  EXPECT_TRUE(HasPostedMessages());

  ChangeWinServices([](TWinServices& services) {
    // Now the service that receives exceptions throws as well, and the pass must not let that out
    // either.
    services.Exceptions = [](std::exception_ptr) { throw std::logic_error("the handler fails too"); };
  });
  PostMessage(w.Handle(), WM_USER + 2, 0, 0);
  EXPECT_NO_THROW(DispatchQueuedMessages());
  InstallWinServices(*previous);
}

}  // namespace
