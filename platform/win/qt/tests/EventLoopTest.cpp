#include <gtest/gtest.h>

#include <QMouseEvent>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/ExceptionRouting.h"
#include "platform/win/WinServices.h"
#include "platform/win/Messages.h"
#include "platform/win/Timers.h"
#include "platform/win/Window.h"
#include "platform/win/qt/Capture.h"
#include "platform/win/qt/DeviceScreen.h"
#include "platform/win/qt/InputState.h"
#include "platform/win/qt/ModalLoop.h"
#include "platform/win/qt/ScreenWindows.h"
#include "testing/ScreenHarness.h"

using namespace platform;

namespace {

class Handler : public Window {
public:
  LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    seen.push_back(msg);
    return on ? on(msg, wParam, lParam) : 0;
  }
  std::function<LRESULT(UINT, WPARAM, LPARAM)> on;
  std::vector<UINT> seen;
};

// A frame on the screen with its own window, and a widget in it that counts its taps.
class TapFrame {
public:
  TapFrame(Band band, QRect at) : frame(band, 0, 0) {
    frame.SetWindow(window.Handle());
    BindWindow(window.Handle(), &frame);
    frame.setGeometry(at);
    target = new Counter(frame.Client());
    target->setGeometry(0, 0, at.width(), at.height());
    frame.show();
  }
  QPoint Centre() const { return frame.geometry().center(); }
  int Taps() const { return target->taps; }

  struct Counter : QWidget {
    using QWidget::QWidget;
    void mousePressEvent(QMouseEvent*) override { ++taps; }
    int taps = 0;
  };
  Frame frame;
  Handler window;
  Counter* target;
};

class EventLoopTest : public ::testing::Test {
protected:
  void SetUp() override {
    ClearPostedMessages();
    previous_ = WinServices();
    ChangeWinServices([this](TWinServices& services) {
      services.Exceptions = [this](std::exception_ptr e) { reported_.push_back(ExceptionText(e)); };
    });
  }
  void TearDown() override {
    InstallWinServices(*previous_);
    ScriptNextModalLoop({});
    harness::Settle();
    ClearPostedMessages();
  }
  std::shared_ptr<const TWinServices> previous_;
  std::vector<std::string> reported_;
};

TEST_F(EventLoopTest, APostFromAnotherThreadArrivesInsideANestedModalLoop) {
  TapFrame dialog(Band::Normal, QRect(40, 40, 200, 100));
  Handler receiver;
  std::thread poster;
  receiver.on = [&](UINT msg, WPARAM wParam, LPARAM) -> LRESULT {
    if (msg == WM_USER + 1) EndModalLoop(dialog.window.Handle(), static_cast<int>(wParam));
    return 0;
  };
  ScriptNextModalLoop([&](HWND modal) {
    EXPECT_EQ(modal, dialog.window.Handle());
    EXPECT_EQ(ModalDepth(), 1);
    poster = std::thread([&] { PostMessage(receiver.Handle(), WM_USER + 1, 7, 0); });
  });
  EXPECT_EQ(RunModalLoop(dialog.window.Handle()), 7);
  poster.join();
  EXPECT_EQ(ModalDepth(), 0);
  EXPECT_EQ(receiver.seen, std::vector<UINT>{WM_USER + 1});
}

TEST_F(EventLoopTest, TheCaptureHolderHearsWhenItLosesTheStylus) {
  Handler first, second;
  std::vector<LPARAM> lost;
  first.on = [&](UINT msg, WPARAM, LPARAM lParam) -> LRESULT {
    if (msg == WM_CAPTURECHANGED) lost.push_back(lParam);
    return 0;
  };
  EXPECT_EQ(SetCapture(first.Handle()), 0u);
  EXPECT_EQ(SetCapture(first.Handle()), first.Handle());  // taken again: no notice
  EXPECT_TRUE(lost.empty());
  EXPECT_EQ(SetCapture(second.Handle()), first.Handle());
  EXPECT_EQ(lost, std::vector<LPARAM>{static_cast<LPARAM>(second.Handle())});
  SetCapture(first.Handle());
  // A modal loop that starts takes the stylus from the holder.
  TapFrame dialog(Band::Normal, QRect(40, 40, 200, 100));
  ScriptNextModalLoop([&](HWND modal) {
    EXPECT_EQ(GetCapture(), 0u);
    EndModalLoop(modal, 1);
  });
  RunModalLoop(dialog.window.Handle());
  EXPECT_EQ(lost.back(), 0);
  EXPECT_FALSE(ReleaseCapture());
  {
    Handler gone;
    SetCapture(gone.Handle());
  }
  EXPECT_EQ(GetCapture(), 0u);  // a holder that went holds nothing
}

TEST_F(EventLoopTest, NestedLoopsEndInsideOutAndALoopEndsWithItsWindow) {
  TapFrame outer(Band::Normal, QRect(10, 10, 200, 100));
  auto inner = std::make_unique<TapFrame>(Band::Normal, QRect(30, 30, 100, 60));
  std::vector<int> order;
  ScriptNextModalLoop([&](HWND) {
    ScriptNextModalLoop([&](HWND) {
      EXPECT_TRUE(EndModalLoop(outer.window.Handle(), 1)) << "marked; it waits for the inner loop";
      EXPECT_EQ(ModalDepth(), 2);
      inner.reset();  // the inner window goes: its loop ends with 0
    });
    order.push_back(RunModalLoop(inner->window.Handle()));
    order.push_back(ModalDepth());
  });
  order.push_back(RunModalLoop(outer.window.Handle()));
  EXPECT_EQ(order, (std::vector<int>{0, 1, 1}));
  EXPECT_FALSE(EndModalLoop(outer.window.Handle(), 2));
}

TEST_F(EventLoopTest, ASelfRepostingHandlerLeavesPaintsRunning) {
  int paints = 0;
  struct Painted : QWidget {
    Painted(QWidget* parent, int& count) : QWidget(parent), count(count) {}
    void paintEvent(QPaintEvent*) override { ++count; }
    int& count;
  };
  TapFrame frame(Band::Normal, QRect(0, 0, 100, 100));
  auto* painted = new Painted(frame.frame.Client(), paints);
  painted->setGeometry(0, 0, 50, 50);
  painted->show();
  harness::Settle();
  Handler busy;
  int turns = 0;
  bool keepGoing = true;
  busy.on = [&](UINT, WPARAM, LPARAM) -> LRESULT {
    ++turns;
    if (keepGoing) PostMessage(busy.Handle(), WM_USER, 0, 0);
    return 0;
  };
  PostMessage(busy.Handle(), WM_USER, 0, 0);
  const int before = paints;
  for (int i = 0; i < 10; ++i) {
    painted->update();
    QCoreApplication::processEvents();
  }
  EXPECT_GE(paints - before, 5) << "paints between the passes";
  EXPECT_GE(turns, 5) << "one pass per turn of the event loop";
  keepGoing = false;
  harness::Settle();
}

TEST_F(EventLoopTest, AThrowingHandlerIsReportedAndTheNextMessageArrives) {
  Handler w;
  w.on = [](UINT msg, WPARAM, LPARAM) -> LRESULT {
    if (msg == WM_USER + 1) throw std::runtime_error("message handler failed");
    return 0;
  };
  PostMessage(w.Handle(), WM_USER + 1, 0, 0);
  PostMessage(w.Handle(), WM_USER + 2, 0, 0);
  harness::Settle();
  EXPECT_EQ(w.seen, (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
  EXPECT_EQ(reported_, std::vector<std::string>{"message handler failed"});

  // An event handler's exception stops at the application's notify.
  struct Throwing : QObject {
    bool event(QEvent* e) override {
      if (e->type() == QEvent::User) throw std::runtime_error("event handler failed");
      return QObject::event(e);
    }
  } throwing;
  QCoreApplication::postEvent(&throwing, new QEvent(QEvent::User));
  harness::Settle();
  EXPECT_EQ(reported_.back(), "event handler failed");
}

TEST_F(EventLoopTest, InsideAModalLoopOnlyTheModalFrameAndTheInputPanelTakeTaps) {
  TapFrame main(Band::Normal, QRect(0, 0, 320, 160));
  TapFrame panel(Band::InputPanel, QRect(0, 160, 320, 80));
  TapFrame dialog(Band::Normal, QRect(60, 30, 200, 100));
  ScriptNextModalLoop([&](HWND modal) {
    harness::Tap({10, 10});  // the main window, outside the dialog
    harness::Tap(panel.Centre());
    harness::Tap(dialog.Centre());
    EndModalLoop(modal, IDOK);
  });
  EXPECT_EQ(RunModalLoop(dialog.window.Handle()), IDOK);
  EXPECT_EQ(main.Taps(), 0);
  EXPECT_EQ(panel.Taps(), 1);
  EXPECT_EQ(dialog.Taps(), 1);
  harness::Tap({10, 10});
  EXPECT_EQ(main.Taps(), 1) << "after the loop the main window takes taps again";
}

TEST_F(EventLoopTest, InputWaitingInQtIsFlushed) {
  TapFrame main(Band::Normal, QRect(0, 0, 320, 240));
  const QPointF at(20, 20);
  auto queuedTap = [&] {
    QCoreApplication::postEvent(main.target, new QMouseEvent(QEvent::MouseButtonPress, at, at, Qt::LeftButton,
                                                             Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(main.target, new QMouseEvent(QEvent::MouseButtonRelease, at, at, Qt::LeftButton,
                                                             Qt::NoButton, Qt::NoModifier));
  };
  queuedTap();
  FlushQueuedInput();
  harness::Settle();
  EXPECT_EQ(main.Taps(), 0);
  queuedTap();
  harness::Settle();
  EXPECT_EQ(main.Taps(), 1) << "only what waited at the flush is dropped";
}

TEST_F(EventLoopTest, KeysAndTheStylusAreKnownAtThisMoment) {
  TapFrame main(Band::Normal, QRect(0, 0, 320, 240));
  main.target->setFocusPolicy(Qt::StrongFocus);
  main.target->setFocus();
  QTest::keyPress(main.target, Qt::Key_Escape);
  EXPECT_EQ(GetAsyncKeyState(0x1B), static_cast<std::int16_t>(0x8000));
  QTest::keyRelease(main.target, Qt::Key_Escape);
  EXPECT_EQ(GetAsyncKeyState(0x1B), 0);

  harness::Press({20, 20});
  EXPECT_TRUE(PrimaryButtonDown());
  harness::Release({20, 20});
  EXPECT_FALSE(PrimaryButtonDown());
  SwapMouseButton(true);
  harness::Press({20, 20}, Qt::RightButton);
  EXPECT_TRUE(PrimaryButtonDown()) << "the swapped buttons";
  harness::Release({20, 20}, Qt::RightButton);
  SwapMouseButton(false);
  EXPECT_EQ(VirtualKeyOf(Qt::Key_Q), 'Q');
}

TEST_F(EventLoopTest, TimersTickThroughTheQueueInVirtualTime) {
  VirtualClock clock;
  ScopedClock installed(clock);
  Handler w;
  SetTimer(w.Handle(), 3, 100);
  harness::PumpFor(clock, 350);
  EXPECT_EQ(w.seen, (std::vector<UINT>{WM_TIMER, WM_TIMER, WM_TIMER}));
  KillTimer(w.Handle(), 3);
}

}  // namespace
