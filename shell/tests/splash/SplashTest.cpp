#include "shell/splash/Splash.h"

#include <gtest/gtest.h>

#include <QImage>

#include "platform/win/Messages.h"
#include "platform/win/qt/DeviceScreen.h"
#include "platform/win/qt/ScreenWindows.h"
#include <fstream>

#include "shell/tests/ShellFixture.h"

namespace {

using namespace platform;

class SplashTest : public ShellTest {
protected:
  void Picture(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(QString::fromStdString(Host("AppFlash/KestoCE/SPLASH1.png").string()), "PNG"));
  }
  Frame* SplashFrame() { return dynamic_cast<Frame*>(WindowWidget(shell::SplashWindow())); }
};

LRESULT OtherProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) { return DefWindowProc(hwnd, msg, wParam, lParam); }

TEST_F(SplashTest, ThePictureIsCentredAboveEveryWindowUntilClosedForGood) {
  Picture(200, 100, QColor(200, 20, 20));
  Frame panel(Band::InputPanel, 0, 0);
  panel.setGeometry(0, 140, 320, 100);
  panel.show();
  shell::ShowSplash();
  ASSERT_NE(shell::SplashWindow(), 0u);
  RECT r;
  ASSERT_TRUE(GetWindowRect(shell::SplashWindow(), r));
  EXPECT_EQ(r, (RECT{60, 70, 260, 170}));
  EXPECT_EQ(SplashFrame()->FrameBand(), Band::Splash);
  EXPECT_EQ(DeviceScreen::Instance().FrameAt({100, 160}), SplashFrame()) << "above the input panel too";
  const QImage shot = DeviceScreen::Instance().Grab();
  EXPECT_EQ(shot.pixel(60, 70) & 0xFFFFFF, 0xC81414u) << "painted at once";
  EXPECT_EQ(shot.pixel(259, 169) & 0xFFFFFF, 0xC81414u);

  const HWND shown = shell::SplashWindow();
  shell::ShowSplash();
  EXPECT_EQ(shell::SplashWindow(), shown) << "one splash at a time";
  shell::CloseSplash();
  EXPECT_EQ(shell::SplashWindow(), 0u);
  EXPECT_FALSE(IsWindow(shown));
  shell::CloseSplash();
  shell::ShowSplash();
  EXPECT_EQ(shell::SplashWindow(), 0u) << "closed is final";
}

TEST_F(SplashTest, AClosedSplashNeverShowsAndAMissingPictureShowsNothing) {
  shell::CloseSplash();
  Picture(10, 10, Qt::blue);
  shell::ShowSplash();
  EXPECT_EQ(shell::SplashWindow(), 0u);

  shell::ResetSplash();
  std::filesystem::remove(Host("AppFlash/KestoCE/SPLASH1.png"));
  shell::ShowSplash();
  EXPECT_EQ(shell::SplashWindow(), 0u);
  std::ofstream(Host("AppFlash/KestoCE/splash1.PNG")) << "not a picture";
  shell::ShowSplash();
  EXPECT_EQ(shell::SplashWindow(), 0u);
}

TEST_F(SplashTest, APictureLargerThanTheScreenKeepsItsSize) {
  Picture(400, 300, Qt::green);
  shell::ShowSplash();
  RECT r;
  ASSERT_TRUE(GetWindowRect(shell::SplashWindow(), r));
  EXPECT_EQ(r, (RECT{-40, -30, 360, 270}));
}

TEST_F(SplashTest, TheClassIsRegisteredWithTheSplashProcedure) {
  UnregisterClass("SplashWindow1");
  WNDCLASS other;
  other.lpfnWndProc = &OtherProcedure;
  other.lpszClassName = "SplashWindow1";
  ASSERT_TRUE(RegisterClass(other));
  shell::RegisterSplashClass();
  WNDCLASS now;
  ASSERT_TRUE(GetClassInfo("SplashWindow1", now));
  EXPECT_NE(now.lpfnWndProc, &OtherProcedure) << "another procedure is replaced";
  const WNDPROC splash = now.lpfnWndProc;
  shell::RegisterSplashClass();
  ASSERT_TRUE(GetClassInfo("SplashWindow1", now));
  EXPECT_EQ(now.lpfnWndProc, splash);
}

}  // namespace
