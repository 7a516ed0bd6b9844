#include <gtest/gtest.h>

#include <QImage>
#include <QMouseEvent>

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>
#include <thread>

#include "platform/ce/Process.h"
#include "platform/win/qt/InputState.h"
#include "data/measurement/UserBreak.h"
#include "foundation/services/RunFlags.h"
#include "platform/ce/DevicePaths.h"
#include "platform/win/qt/DeviceScreen.h"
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
  // The main window shows the example project's picture between its bars.
  EXPECT_NE(image.pixel(160, 120), image.pixel(2, 2));
  std::filesystem::remove_all(folder);
}

// Runs the image's program on a copy of the image's data files (its binaries stay where they
// are) and answers its exit code; -1 when it did not end within a minute.
int RunOnCopy(const std::filesystem::path& root, const std::function<void()>& change) {
  namespace fs = std::filesystem;
  for (const auto& entry : fs::recursive_directory_iterator(KESTO_DEVICE_DIR)) {
    const fs::path target = root / fs::relative(entry.path(), KESTO_DEVICE_DIR);
    const std::string ext = entry.path().extension().string();
    if (entry.is_directory())
      fs::create_directories(target);
    else if (ext != ".so" && !ext.empty())
      fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing);
  }
  change();
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (entry.rfind("KESTO_", 0) != 0 && entry.rfind("QT_QPA_PLATFORM=", 0) != 0) env.push_back(entry);
  }
  env.push_back("QT_QPA_PLATFORM=offscreen");
  env.push_back("KESTO_DEVICE_ROOT=" + root.string());
  env.push_back("KESTO_PROGRAM_FOLDER=" + (root / "AppFlash/KestoCE").string());
  env.push_back("KESTO_SCREENSHOT=" + (root / "shot.png").string());
  auto program = platform::Process::Start(KESTO_BODY, {"/S"}, env);
  if (!program) return -2;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (program->Running() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return program->Running() ? -1 : program->ExitCode().value_or(-3);
}

TEST(KestoBody, TheHeadlessRunMeasuresTheExampleActivitySavesItsResultAndWritesTheScreenshot) {
  namespace fs = std::filesystem;
  if (!fs::exists(fs::path(KESTO_DEVICE_DIR) / "AppFlash/KestoCE/BexilCE.so")) GTEST_SKIP() << "no BexilCE.so";
  const fs::path root = MakeScratchFolder("kestobody-run");
  // The whole image, the drivers among it: the driver takes its device lock in the copy.
  fs::copy(KESTO_DEVICE_DIR, root, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (entry.rfind("KESTO_", 0) != 0 && entry.rfind("QT_QPA_PLATFORM=", 0) != 0) env.push_back(entry);
  }
  for (const std::string& v :
       {std::string("QT_QPA_PLATFORM=offscreen"), "KESTO_DEVICE_ROOT=" + root.string(),
        "KESTO_PROGRAM_FOLDER=" + (root / "AppFlash/KestoCE").string(), "KESTO_SCREENSHOT=" + (root / "shot.png").string(),
        std::string("KESTO_RUN_ACTIVITY=Four sensors.qxa"), std::string("KESTO_CLOCK_RATE=20")})
    env.push_back(v);
  auto program = platform::Process::Start(KESTO_BODY, {}, env);
  ASSERT_NE(program, nullptr);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  while (program->Running() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_FALSE(program->Running());
  EXPECT_EQ(program->ExitCode(), 0);
  std::vector<fs::path> results;
  if (fs::exists(root / "DataFlash/Results"))
    for (const auto& entry : fs::directory_iterator(root / "DataFlash/Results"))
      if (entry.path().extension() == ".qxr") results.push_back(entry.path());
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].filename().string().rfind("Result_", 0), 0u) << results[0];
  EXPECT_GT(fs::file_size(results[0]), 1000u);
  const QImage image(QString::fromStdString((root / "shot.png").string()));
  EXPECT_EQ(image.size(), QSize(320, 240));
  // The diagram's picture beside it shows its curves: more than the ground's and the axes' colours.
  const QImage diagram(QString::fromStdString((root / "shot-diagram.png").string()));
  ASSERT_EQ(diagram.size(), QSize(320, 240));
  std::set<QRgb> colours;
  for (int y = 30; y < 210; ++y)
    for (int x = 0; x < 320; ++x) colours.insert(diagram.pixel(x, y));
  EXPECT_GT(colours.size(), 4u);
  EXPECT_NE(diagram, image);
  fs::remove_all(root);
}

TEST(KestoBody, WithoutTheFormulaKeywordTextsItEndsWithExitCodeThree) {
  const std::filesystem::path root = MakeScratchFolder("kestobody-keywords");
  EXPECT_EQ(RunOnCopy(root, [&] { std::filesystem::remove(root / "AppFlash/KestoCE/VEM_EN.LAF"); }), 3);
  std::filesystem::remove_all(root);
}

TEST(ScreenServices, TheModelLayersSeeTheStylusThroughTheShell) {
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

TEST(ScreenServices, ATapQueuedDuringAQuickRunIsThrownAwayWhenTheRunEnds) {
  harness::ChangeServices([](TShellServices& services) { AddScreenServices(services); });
  platform::Frame frame(platform::Band::Normal, 0, 0);
  frame.setGeometry(0, 0, 320, 240);
  struct Counter : QWidget {
    using QWidget::QWidget;
    void mousePressEvent(QMouseEvent*) override { ++taps; }
    int taps = 0;
  };
  auto* target = new Counter(frame.Client());
  target->setGeometry(0, 0, 320, 240);
  frame.show();
  SetQuickRun(true);
  const QPointF at(30, 30);
  QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton,
                                                      Qt::NoModifier));
  PollMessagesAndBreak();  // a quick run's pump leaves Qt's events alone
  SetQuickRun(false);
  FlushInputMessages();
  harness::Settle();
  EXPECT_EQ(target->taps, 0);
  harness::Tap({30, 30});
  EXPECT_EQ(target->taps, 1);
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
