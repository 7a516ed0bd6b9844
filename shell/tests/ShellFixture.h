#pragma once
// A fresh device root with its program folder for each shell test, on the device screen of the
// screen harness; the shell's program-wide state goes back to the start afterwards.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/ce/DevicePaths.h"
#include "platform/sip/InputPanel.h"
#include "platform/win/Window.h"
#include "shell/input/InputPanels.h"
#include "shell/splash/Splash.h"
#include "shell/utilities/UiUtilities.h"
#include "testing/ScratchFolder.h"
#include "testing/ScreenHarness.h"

class ShellTest : public ::testing::Test {
protected:
  void SetUp() override {
    base_ = MakeScratchFolder("shell");
    root_ = base_ / "device";
    std::filesystem::create_directories(root_ / "AppFlash/KestoCE");
    platform::SetDeviceRoot(root_);
    platform::SetProgramFolder(root_ / "AppFlash/KestoCE");
  }

  void TearDown() override {
    shell::ResetSplash();
    ResetActivityEvent();
    ResetInputPanelState();
    platform::ResetInputPanels();
    harness::Settle();
    platform::ClearPostedMessages();
    platform::SetProgramFolder({});
    platform::SetDeviceRoot({});
    std::error_code ec;
    std::filesystem::remove_all(base_, ec);
  }

  std::filesystem::path Host(const std::string& relative) const { return root_ / relative; }

  std::filesystem::path base_;
  std::filesystem::path root_;
};
