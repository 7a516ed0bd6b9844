#include <gtest/gtest.h>

#include <QImage>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/ce/Process.h"
#include "platform/win/qt/InputState.h"
#include "platform/ce/DevicePaths.h"
#include "shell/startup/ScreenServices.h"
#include "shell/utilities/UiUtilities.h"
#include "testing/RecordingShell.h"
#include "testing/ScratchFolder.h"
#include "testing/ScreenHarness.h"

namespace {

TEST(KestoBody, OffscreenItWritesAScreenshotOfTheDeviceScreenAndEnds) {
  const std::filesystem::path folder = MakeScratchFolder("kestobody");
  const std::filesystem::path shot = folder / "screenshot.png";
  ::setenv("KESTO_SCREENSHOT", shot.c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  auto program = platform::Process::Start(KESTO_BODY, {});
  ::unsetenv("KESTO_SCREENSHOT");
  ASSERT_NE(program, nullptr);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (program->Running() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_FALSE(program->Running());
  EXPECT_EQ(program->ExitCode(), 0);
  const QImage image(QString::fromStdString(shot.string()));
  EXPECT_EQ(image.size(), QSize(320, 240));
  // The image's splash sits in the middle of the empty screen.
  EXPECT_NE(image.pixel(160, 120), image.pixel(2, 2));
  std::filesystem::remove_all(folder);
}

TEST(ScreenServices, TheModelLayersSeeTheStylusAndTheirSplashThroughTheShell) {
  harness::ChangeServices([](TShellServices& services) { AddScreenServices(services); });
  harness::Press({20, 20});
  EXPECT_TRUE(PrimaryMouseButtonDown());
  harness::Release({20, 20});
  EXPECT_FALSE(PrimaryMouseButtonDown());
  platform::SwapMouseButton(true);
  harness::Press({20, 20}, Qt::RightButton);
  EXPECT_TRUE(PrimaryMouseButtonDown()) << "swapped buttons honoured";
  harness::Release({20, 20}, Qt::RightButton);
  platform::SwapMouseButton(false);
  InstallShellServices({});
}

}  // namespace

namespace {

TEST(DeviceImage, TheRegistryHoldsTheSystemsBacklightValuesAndActivityEvent) {
  platform::SetDeviceRoot(KESTO_DEVICE_DIR);
  EXPECT_EQ(RegReadInteger(platform::HKEY_CURRENT_USER, "ControlPanel\\Backlight", "BatteryTimeout"), 60);
  EXPECT_EQ(RegReadInteger(platform::HKEY_CURRENT_USER, "ControlPanel\\Backlight", "ACTimeout"), 300);
  EXPECT_FALSE(RegReadString(platform::HKEY_LOCAL_MACHINE, "SYSTEM\\GWE", "ActivityEvent").empty());
  platform::SetDeviceRoot({});
}

}  // namespace
