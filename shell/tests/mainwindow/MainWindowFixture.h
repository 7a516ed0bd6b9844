#pragma once
// The main window on a copy of the assembled device image (its data files and the example
// project, not its binaries), with the settings loaded as at start and the recording shell
// answering message boxes.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <string>
#include <vector>

#include "document/activity/Activity.h"
#include "document/settings/CommandLine.h"
#include "document/settings/ProgramSettings.h"
#include "document/tools/ExampleActivity.h"
#include "platform/lcl/Forms.h"
#include "shell/dialogs/KestoDialog.h"
#include "shell/mainwindow/MainWindowU.h"
#include "shell/mainwindow/StandInQuad.h"
#include "shell/tests/ShellFixture.h"
#include "shell/utilities/WindowServices.h"
#include "testing/RecordingShell.h"

class MainWindowTest : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    CopyImage(KESTO_DEVICE_DIR, root_);
    platform::SetProgramFolder(root_ / "AppFlash/KestoCE");
    harness::Shell().Install();
    ASSERT_TRUE(LoadSettings());
  }

  void TearDown() override {
    FreeWindow();
    shell::InstallWindowServices({});
    Screen->SetCursor(crDefault);
    ShellTest::TearDown();
  }

  // The image's files without its programs and libraries.
  static void CopyImage(const std::filesystem::path& from, const std::filesystem::path& to) {
    namespace fs = std::filesystem;
    for (const auto& entry : fs::recursive_directory_iterator(from)) {
      const fs::path target = to / fs::relative(entry.path(), from);
      if (entry.is_directory()) {
        fs::create_directories(target);
        continue;
      }
      const std::string ext = entry.path().extension().string();
      if (ext == ".so" || ext == ".DLL") continue;
      fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing);
    }
  }

  // Created as the program creates it; the start message has run once the queue settled.
  TMainWindow* Open(std::vector<std::string> commandLine = {"KestoBody"}, bool settle = true) {
    SetCommandLine(std::move(commandLine));
    window_ = Create<TMainWindow>(nullptr);
    // As the program's main form, a close that is allowed hides it and ends the event loop.
    Application->MainForm = window_;
    if (settle) harness::Settle();
    return window_;
  }

  void FreeWindow() {
    if (!window_) return;
    TMainWindow* w = window_;
    window_ = nullptr;
    if (Application->MainForm == w) Application->MainForm = nullptr;
    TActivity::SetCurrent(nullptr);
    w->Free();
    harness::Settle();
  }

  // The example activity without interface, open.
  TActivity* OpenExampleActivity() {
    const std::string file = "\\DataFlash\\QXA Kesto Projects\\EN\\First steps\\Cart on a slope.qxa";
    TActivity::SetCurrent(example::MakeActivity(file, "", "", 0));
    return TActivity::Current();
  }

  // The device screen, with the clock at a fixed time.
  QImage Shot() const {
    window_->id_TimeLabel->SetCaption("12:00");
    harness::Settle();
    return harness::ScreenWidget()->grab().toImage();
  }

  TStandInQuad* StandIn(int slot) const { return dynamic_cast<TStandInQuad*>(window_->Slot(slot)); }

  TMainWindow* window_ = nullptr;
};
