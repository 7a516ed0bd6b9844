#include <gtest/gtest.h>

#include <QPainter>

#include <memory>
#include <vector>

#include "platform/ce/TaskBar.h"
#include "platform/gdi/Canvas.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"
#include "platform/win/qt/Cursors.h"
#include "platform/win/qt/DeviceScreen.h"
#include "platform/win/qt/ScreenWindows.h"
#include "testing/DeviceRoot.h"
#include "testing/ScreenHarness.h"

using namespace platform;

namespace {

// A frame filled with one colour, for pictures of the z-order.
class Plain : public Frame {
public:
  Plain(Band band, QColor colour, QRect at, std::uint32_t style = 0, std::uint32_t exStyle = 0)
      : Frame(band, style, exStyle) {
    QPalette p = Client()->palette();
    p.setColor(QPalette::Window, colour);
    Client()->setPalette(p);
    Client()->setAutoFillBackground(true);
    setGeometry(at);
  }
};

struct Seen {
  UINT msg;
  WPARAM wParam;
};
std::vector<Seen>* seen = nullptr;

LRESULT Recording(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (seen && msg != WM_PAINT) seen->push_back({msg, wParam});
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

class ScreenTest : public ::testing::Test {
protected:
  void SetUp() override {
    seen = &seen_;
    WNDCLASS c;
    c.lpfnWndProc = Recording;
    c.lpszClassName = "Recording";
    RegisterClass(c);
  }
  void TearDown() override {
    UnregisterClass("Recording");
    seen = nullptr;
    harness::Settle();
  }
  std::vector<Seen> seen_;
};

const std::filesystem::path kGolden = std::filesystem::path(KESTO_TEST_DATA) / "golden";

TEST_F(ScreenTest, FramesStackByBandAndOnlyWindowsOfTheLowerBandsActivate) {
  auto dialog = std::make_unique<Plain>(Band::Normal, QColor(255, 255, 255), QRect(20, 20, 200, 120), WS_CAPTION,
                                        WS_EX_CAPTIONOKBTN);
  dialog->SetTitle("Settings");
  auto notice = std::make_unique<Plain>(Band::OnTop, QColor(255, 255, 160), QRect(150, 60, 150, 60));
  auto panel = std::make_unique<Plain>(Band::InputPanel, QColor(160, 160, 160), QRect(0, 170, 320, 70));
  auto splash = std::make_unique<Plain>(Band::Splash, QColor(200, 80, 40), QRect(100, 100, 120, 100));
  auto main = std::make_unique<Plain>(Band::Normal, QColor(230, 238, 246), QRect(0, 0, 320, 240));
  for (Frame* f : std::vector<Frame*>{splash.get(), panel.get(), notice.get(), dialog.get(), main.get()}) f->show();
  DeviceScreen& screen = DeviceScreen::Instance();
  EXPECT_EQ(screen.ActiveFrame(), main.get()) << "shown last";
  screen.BringToTop(dialog.get());
  screen.Activate(dialog.get());
  screen.Activate(panel.get());
  screen.Activate(splash.get());
  EXPECT_EQ(screen.ActiveFrame(), dialog.get());
  harness::Settle();

  EXPECT_EQ(screen.FrameAt({30, 30}), dialog.get());
  EXPECT_EQ(screen.FrameAt({160, 70}), notice.get()) << "on top of the raised dialog";
  EXPECT_EQ(screen.FrameAt({110, 180}), splash.get());
  EXPECT_EQ(screen.FrameAt({10, 200}), panel.get());
  EXPECT_EQ(screen.FrameAt({5, 5}), main.get());
  EXPECT_TRUE(harness::MatchesGolden(screen.Grab(), kGolden, "frame-bands"));

  dialog->hide();
  EXPECT_EQ(screen.ActiveFrame(), notice.get()) << "the topmost frame that can be active takes over";
  notice.reset();
  EXPECT_EQ(screen.ActiveFrame(), main.get());
  main.reset();
  EXPECT_EQ(screen.ActiveFrame(), nullptr) << "panels and the splash never";
}

TEST_F(ScreenTest, TheCaptionBarsBoxesSendOkAndClose) {
  const HWND hwnd = CreateWindowEx(WS_EX_CAPTIONOKBTN, "recording", "Box", WS_POPUP | WS_CAPTION | WS_VISIBLE, 40,
                                   40, 160, 100, 0);
  ASSERT_NE(hwnd, 0u);
  auto* frame = dynamic_cast<Frame*>(WindowWidget(hwnd));
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(GetActiveWindow(), hwnd);
  harness::Tap(frame->mapTo(harness::ScreenWidget(), frame->OkBoxRect().center()));
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].msg, WM_COMMAND);
  EXPECT_EQ(seen_[0].wParam, static_cast<WPARAM>(IDOK));
  harness::Tap(frame->mapTo(harness::ScreenWidget(), frame->CloseBoxRect().center()));
  ASSERT_EQ(seen_.size(), 3u) << "WM_CLOSE, then WM_DESTROY from the default procedure";
  EXPECT_EQ(seen_[1].msg, WM_CLOSE);
  EXPECT_EQ(seen_[2].msg, WM_DESTROY);
  EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(ScreenTest, WindowsTakeTheirWidgetsGeometry) {
  const HWND top = CreateWindowEx(0, "Recording", "Top", WS_POPUP | WS_CAPTION, 30, 20, 200, 150, 0);
  const HWND first = CreateWindowEx(0, "Recording", "", WS_CHILD | WS_VISIBLE, 10, 5, 50, 40, top);
  const HWND second = CreateWindowEx(0, "Recording", "", WS_CHILD | WS_VISIBLE, 70, 5, 50, 40, top);
  ShowWindow(top, SW_SHOW);
  RECT r;
  ASSERT_TRUE(GetWindowRect(top, r));
  EXPECT_EQ(r, (RECT{30, 20, 230, 170}));
  ASSERT_TRUE(GetClientRect(top, r));
  EXPECT_EQ(r, (RECT{0, 0, 198, 150 - Frame::CaptionHeight - 1})) << "under the caption bar, inside the border";
  ASSERT_TRUE(GetWindowRect(first, r));
  EXPECT_EQ(r, (RECT{41, 25 + Frame::CaptionHeight, 91, 65 + Frame::CaptionHeight}));
  POINT p{100, 100};
  ASSERT_TRUE(ScreenToClient(first, p));
  EXPECT_EQ(p, (POINT{59, 75 - Frame::CaptionHeight}));
  ASSERT_TRUE(ClientToScreen(first, p));
  EXPECT_EQ(p, (POINT{100, 100}));

  EXPECT_EQ(GetParent(first), top);
  EXPECT_EQ(GetParent(top), 0u);
  EXPECT_EQ(GetWindow(top, GW_CHILD), second) << "the top of the z-order first";
  EXPECT_EQ(GetWindow(second, GW_HWNDNEXT), first);
  EXPECT_EQ(GetWindow(first, GW_HWNDNEXT), 0u);

  EXPECT_TRUE(SetWindowPos(top, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
  EXPECT_EQ(dynamic_cast<Frame*>(WindowWidget(top))->FrameBand(), Band::OnTop);
  EXPECT_TRUE(SetWindowPos(top, HWND_TOP, 5, 6, 100, 80, SWP_NOZORDER));
  ASSERT_TRUE(GetWindowRect(top, r));
  EXPECT_EQ(r, (RECT{5, 6, 105, 86}));

  EXPECT_EQ(FindWindow("RECORDING", "Top"), top);
  EXPECT_EQ(FindWindow("HHTaskBar"), 0u) << "the device's task bar is not here";
  DestroyWindow(top);
  EXPECT_FALSE(IsWindow(top));
  EXPECT_TRUE(IsWindow(first)) << "child windows are their owners' to destroy";
  DestroyWindow(first);
  DestroyWindow(second);
}

TEST_F(ScreenTest, AClassIsRegisteredOnceAndItsWindowsPaintThroughTheirProcedure) {
  WNDCLASS other;
  other.lpfnWndProc = [](HWND hwnd, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg != WM_PAINT) return DefWindowProc(hwnd, msg, w, l);
    PAINTSTRUCT ps;
    const HDC dc = BeginPaint(hwnd, ps);
    if (Canvas* c = CanvasFromHandle(dc)) c->FillRect(QRect(0, 0, 10, 10), RGB(255, 0, 0));
    EndPaint(hwnd, ps);
    return 0;
  };
  other.lpszClassName = "recording";
  EXPECT_FALSE(RegisterClass(other)) << "names without case";
  WNDCLASS found;
  ASSERT_TRUE(GetClassInfo("RECORDING", found));
  EXPECT_EQ(found.lpfnWndProc, &Recording);
  ASSERT_TRUE(UnregisterClass("Recording"));
  other.lpszClassName = "Painter";
  ASSERT_TRUE(RegisterClass(other));
  const HWND hwnd = CreateWindowEx(0, "Painter", "", WS_POPUP, 0, 0, 20, 20, 0);
  ShowWindow(hwnd, SW_SHOWNA);
  UpdateWindow(hwnd);
  const QImage shot = DeviceScreen::Instance().Grab();
  EXPECT_EQ(shot.pixel(5, 5) & 0xFFFFFF, 0xFF0000u);
  PAINTSTRUCT ps;
  EXPECT_EQ(BeginPaint(hwnd, ps), 0u) << "only inside WM_PAINT";
  DestroyWindow(hwnd);
  UnregisterClass("Painter");
  EXPECT_EQ(CreateWindowEx(0, "Painter", "", WS_POPUP, 0, 0, 20, 20, 0), 0u);
}

}  // namespace

namespace {

TEST(TaskBar, FindWindowAnswersItOnlyWhilePresentAndShowWindowShowsAndHidesIt) {
  harness::DeviceRoot root("taskbar");
  EXPECT_EQ(platform::FindWindow("HHTaskBar"), 0u) << "never put up";
  platform::SetTaskBarState({true, true});
  const platform::HWND bar = platform::FindWindow("hhtaskbar");
  ASSERT_EQ(bar, platform::TaskBarWindow);
  EXPECT_TRUE(platform::IsWindowVisible(bar));
  EXPECT_TRUE(platform::ShowWindow(bar, platform::SW_HIDE)) << "was visible";
  EXPECT_FALSE(platform::GetTaskBarState().shown);
  EXPECT_FALSE(platform::ShowWindow(bar, platform::SW_SHOW));
  EXPECT_TRUE(platform::GetTaskBarState().shown);
  platform::SetTaskBarState({false, false});
  EXPECT_EQ(platform::FindWindow("HHTaskBar"), 0u);
  EXPECT_FALSE(platform::ShowTaskBar(true)) << "nothing to show";
}

}  // namespace

namespace {

TEST(Cursors, NamedCursorsAreShownOverTheScreen) {
  QImage cross(16, 16, QImage::Format_ARGB32);
  cross.fill(Qt::transparent);
  for (int i = 0; i < 16; ++i) {
    cross.setPixelColor(i, 8, Qt::black);
    cross.setPixelColor(8, i, Qt::black);
  }
  const platform::HCURSOR h = platform::RegisterCursor("ScanCursor", cross, QPoint(8, 8));
  EXPECT_NE(h, 0u);
  EXPECT_EQ(platform::LoadCursor("scancursor"), h);
  EXPECT_EQ(platform::RegisterCursor("SCANCURSOR", cross, QPoint(7, 7)), h);  // the same name, a new picture
  EXPECT_EQ(platform::LoadCursor("NoSuchCursor"), 0u);
  EXPECT_EQ(platform::CursorName(h), "ScanCursor");
  const platform::HCURSOR arrow = platform::LoadCursor(platform::ArrowCursorName);
  EXPECT_EQ(platform::GetCursor(), arrow);
  EXPECT_EQ(platform::SetCursor(h), arrow);
  QWidget* screen = platform::DeviceScreen::Instance().Widget();
  EXPECT_EQ(screen->cursor().shape(), Qt::BitmapCursor);
  EXPECT_EQ(screen->cursor().hotSpot(), QPoint(7, 7));
  EXPECT_EQ(platform::SetCursor(0), h);
  EXPECT_EQ(screen->cursor().shape(), Qt::BlankCursor);
  EXPECT_EQ(platform::SetCursor(12345), 0u);  // unknown: none shown
  EXPECT_EQ(platform::GetCursor(), 0u);
}

}  // namespace
