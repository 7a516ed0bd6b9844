#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <set>
#include <fstream>

#include "platform/ce/Process.h"
#include "platform/rtl/Stream.h"
#include "platform/zip/ZipArchive.h"
#include "testing/ScratchFolder.h"
#include "updater/link/DeviceLink.h"
#include "updater/tests/UpdateDevice.h"
#include "updater/window/BexilUpdateForm.h"
#include "updater/window/UpdaterServices.h"

namespace fs = std::filesystem;

namespace {

// The desktop's Qt application, offscreen, for the whole program; it goes at the end.
class DesktopApplication : public ::testing::Environment {
public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "updater_tests";
    static char* argv[] = {name, nullptr};
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (!QCoreApplication::instance()) app_ = std::make_unique<QApplication>(argc, argv);
  }
  void TearDown() override { app_.reset(); }

private:
  std::unique_ptr<QApplication> app_;
};
const ::testing::Environment* const desktop = ::testing::AddGlobalTestEnvironment(new DesktopApplication);

void EnsureApplication() { ASSERT_NE(QCoreApplication::instance(), nullptr); }

void Settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

TEST(BexilUpdateForm, ControlsProgressAndAClosingWithoutDevice) {
  EnsureApplication();
  const fs::path base = MakeScratchFolder("update-form");
  ::setenv("KESTO_LINK_DEVICE", (base / "nowhere").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (base / "data").c_str(), 1);
  SetLinkFolder(KESTO_DESKTOP_DIR);
  std::vector<std::string> messages;
  InstallUpdaterServices({.MessageBox = [&](const std::string& text, const std::string&) { messages.push_back(text); }});
  {
    TBexilUpdateForm form({});
    form.show();
    EXPECT_EQ(form.size(), QSize(428, 545));
    EXPECT_EQ(form.Memo1->geometry(), QRect(0, 0, 312, 545));
    EXPECT_TRUE(form.Memo1->isReadOnly());
    EXPECT_EQ(form.BtnUpdate->geometry(), QRect(328, 16, 75, 25));
    EXPECT_EQ(form.LblProgress->pos(), QPoint(334, 72));

    // Dots up to 16, empty at the 17th; "value / total".
    for (int i = 1; i <= 16; ++i) form.Progress(-1, 0);
    EXPECT_EQ(form.LblProgress->text(), QString(16, '.'));
    form.Progress(-1, 0);
    EXPECT_EQ(form.LblProgress->text(), "");
    form.Progress(3, 10);
    EXPECT_EQ(form.LblProgress->text(), "3 / 10");
    // The sequence passes nothing on while no update runs.
    form.ClearProgress();
    form.Sequence().ProgressHandler(-1, 0);
    EXPECT_EQ(form.LblProgress->text(), "");

    form.FormCreate();
    Settle();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "No connection with the device.");
    EXPECT_FALSE(form.isVisible()) << "the window closed itself";
  }
  EXPECT_FALSE(fs::exists(base / "data/QXA/Kesto/Temp/CEUpgrade"));
  InstallUpdaterServices({});
  UnloadLink();
  SetLinkFolder({});
  ResetUpgradeTexts();
  ::unsetenv("KESTO_LINK_DEVICE");
  ::unsetenv("XDG_DATA_HOME");
  fs::remove_all(base);
}

// The cable pulled during the first update: the old program stays; plugged in again, the second
// press reconnects and updates. A close asked for during that update waits for its end, and then
// the window closes and takes the service files off the device.
TEST(BexilUpdateForm, TheSecondPressReconnectsAndACloseWaitsForTheUpdate) {
  EnsureApplication();
  updater_test::UpdateDevice update("update-form-device");
  update.SpeakEnglish();
  const harness::DeviceRoot& device = update.device;
  const fs::path unplugged = device.Base() / "unplugged";
  std::vector<std::string> messages;
  InstallUpdaterServices({.MessageBox = [&](const std::string& text, const std::string&) { messages.push_back(text); }});
  {
    TBexilUpdateForm form(update.payload);
    form.show();
    form.FormCreate();
    Settle();
    ASSERT_TRUE(form.isVisible()) << form.Memo1->toPlainText().toStdString();
    ASSERT_TRUE(fs::exists(device.Host("DataFlash/VersionProbe")));

    // Events run at the update's first progress report.
    QTimer::singleShot(0, &form, [&] { fs::rename(device.Root(), unplugged); });
    form.BtnUpdate->click();
    ASSERT_TRUE(fs::exists(unplugged));
    fs::rename(unplugged, device.Root());
    EXPECT_EQ(messages, std::vector<std::string>{"The update has failed."});
    EXPECT_EQ(device.Content("AppFlash/KestoCE/old.txt"), "old");
    EXPECT_TRUE(form.BtnUpdate->isEnabled());

    bool busyAtClose = false, visibleAfterClose = false;
    QTimer::singleShot(0, &form, [&] {
      busyAtClose = form.Sequence().Busy();
      form.close();
      visibleAfterClose = form.isVisible();
    });
    form.BtnUpdate->click();
    EXPECT_TRUE(busyAtClose);
    EXPECT_TRUE(visibleAfterClose) << "the close waits for the update";
    EXPECT_EQ(messages, (std::vector<std::string>{"The update has failed.", "The update has finished."}))
        << form.Memo1->toPlainText().toStdString();
    EXPECT_EQ(device.NamesIn("AppFlash/KestoCE"), updater_test::NewProgramNames());
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(fs::exists(device.Host("DataFlash/VersionProbe")));
    Settle();
    EXPECT_FALSE(form.isVisible()) << "the waiting close came after the update";
    EXPECT_FALSE(fs::exists(device.Host("DataFlash/VersionProbe")));
  }
  EXPECT_FALSE(fs::exists(device.Base() / "desktop-data/QXA/Kesto/Temp/CEUpgrade"));
  InstallUpdaterServices({});
}

TEST(MakePayload, TheArchiveHoldsExactlyTheManifest) {
  const fs::path base = MakeScratchFolder("payload");
  const fs::path image = base / "image";
  fs::create_directories(image / "Temp");
  std::ofstream(image / "Kesto.ini") << "[Product]";
  std::ofstream(image / "KestoLocal.ini") << "rewritten by a run";
  std::ofstream(image / "Temp" / "stray.tmp") << "left by a run";
  const fs::path source = base / "KestoLocal.ini";
  std::ofstream(source) << "as built";
  std::ofstream(base / "manifest") << "Kesto.ini\t" << (image / "Kesto.ini").string() << "\nKestoLocal.ini\t"
                                   << source.string() << "\nTemp/\n";
  const fs::path zip = base / "out.zip";
  auto make = platform::Process::Start(KESTO_MAKE_PAYLOAD, {zip.string(), "KestoCE", (base / "manifest").string()});
  ASSERT_NE(make, nullptr);
  ASSERT_TRUE(make->Wait(std::chrono::seconds(30)));
  ASSERT_EQ(make->ExitCode(), 0);
  std::ifstream in(zip, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  TMemoryStream stream;
  stream.Write(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  stream.Seek(0, TSeekOrigin::soBeginning);
  platform::ZipReader reader(stream);
  std::set<std::string> names;
  for (const platform::ZipEntry& e : reader.Entries()) names.insert(e.Name);
  EXPECT_EQ(names, (std::set<std::string>{"KestoCE/Kesto.ini", "KestoCE/KestoLocal.ini", "KestoCE/Temp/"}));
  std::string local;
  ASSERT_TRUE(reader.ExtractToString("KestoCE/KestoLocal.ini", local, 1000));
  EXPECT_EQ(local, "as built");
  fs::remove_all(base);
}

}  // namespace
