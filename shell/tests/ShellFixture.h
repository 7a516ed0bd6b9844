#pragma once
// A fresh device root with its program folder for each shell test, on the device screen of the
// screen harness.
#include <gtest/gtest.h>

#include <filesystem>

#include "interface/boxwindow/BoxWindow.h"
#include "interface/services/InterfaceServices.h"
#include "platform/ce/DevicePaths.h"
#include "platform/lcl/LclState.h"
#include "platform/sip/InputPanel.h"
#include "platform/win/Window.h"
#include "shell/ShellState.h"
#include "shell/dialogs/ActivityIODlg.h"
#include "shell/input/InputPanels.h"
#include "shell/mainwindow/Creators.h"
#include "shell/splash/Splash.h"
#include "shell/utilities/UiUtilities.h"
#include "testing/DeviceRootTest.h"
#include "testing/ProgramState.h"
#include "testing/ScreenHarness.h"

// The shell's program-wide state goes back to the start with the rest of the program's.
inline const bool shellStateReset = (harness::AlsoReset([] {
                                       shell::ResetShellState();
                                       platform::ResetSipState();
                                       platform::ResetLclState();
                                       harness::Settle();
                                     }),
                                     true);
// As the composition root installs them.
inline const bool boxWindowServicesKept = (harness::KeepInstalled([] {
                                             TInterfaceServices services = *InterfaceServices();
                                             AddBoxWindowServices(services);
                                             InstallInterfaceServices(std::move(services));
                                           }),
                                           true);

class ShellTest : public harness::DeviceRootTest {
protected:
  void SetUp() override {
    DeviceRootTest::SetUp();
    std::filesystem::create_directories(root_ / "AppFlash/KestoCE");
    platform::SetProgramFolder(root_ / "AppFlash/KestoCE");
  }
};
