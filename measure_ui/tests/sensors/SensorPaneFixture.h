#pragma once
// The sensor pane and its dialogs on the image's example activity "Four sensors.qxa": Bexil4.box
// with its four sensors, measured by the built-in port driver on the simulated board (its clock
// at five times real time), as the program opens it. A test may write its own hardware file
// before it opens the activity; a recording host stands for the main window, whose handle
// answers WM_USER+134 as the test says.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QImage>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "data/measurement/MeasureColl.h"
#include "document/activity/Activity.h"
#include "document/file/ActivityFile.h"
#include "interface/boxwindow/BoxWindow.h"
#include "interface/boxwindow/GlobalSensors.h"
#include "interface/driver/RunClock.h"
#include "interface/sensors/SenLaF.h"
#include "measure_ui/sensors/SensorQuad.h"
#include "measure_ui/tests/MeasureUiFixture.h"
#include "platform/ce/Clock.h"
#include "platform/lcl/Buttons.h"
#include "platform/lcl/Menus.h"
#include "platform/win/Messages.h"
#include "shell/panes/PaneHost.h"
#include "shell/panes/PaneMenus.h"
#include "shell/panes/model/ActivityItems.h"

namespace sensor_pane {

inline const std::string kActivity = "\\DataFlash\\QXA Kesto Projects\\EN\\First steps\\Four sensors.qxa";

// What the panes ask of the main window: the sensors menu, the run button and the sensors combo.
class Host : public TPaneHost {
public:
  Host() : Menu(std::make_unique<TPopupMenu>(nullptr)) {
    FillPaneMenu(Menu.get(), miSensors);
    Run = new TSpeedButton(nullptr);
    Combo = new TComboBox(nullptr);
    for (const char* line : {"All", "1", "2", "3", "4"}) Combo->Items().Add(line);
  }
  ~Host() override {
    Run->Free();
    Combo->Free();
  }
  TPopupMenu* PaneMenu(uint8_t) const override { return Menu.get(); }
  TSpeedButton* RunButton() const override { return Run; }
  TComboBox* ToolbarCombo(int32_t Slot) const override { return Slot == 1 ? Combo : nullptr; }
  void MeasurementSettingsCommand() override { ++MeasurementSettings; }
  std::unique_ptr<TPopupMenu> Menu;
  TSpeedButton* Run;
  TComboBox* Combo;
  int MeasurementSettings = 0;
};

// The main window's handle: records WM_USER+134 and answers it with Answer.
class MainWindow : public platform::Window {
public:
  platform::LRESULT WndProc(platform::UINT msg, platform::WPARAM wParam, platform::LPARAM) override {
    if (msg != platform::WM_QUERY_CONNECTION_CHANGE) return 0;
    Asked.push_back(static_cast<int32_t>(wParam));
    return Answer;
  }
  platform::LRESULT Answer = 1;
  std::vector<int32_t> Asked;
};

}  // namespace sensor_pane

class SensorPaneTest : public MeasureUiTest {
protected:
  void SetUp() override {
    MeasureUiTest::SetUp();
    namespace fs = std::filesystem;
    const fs::path image(KESTO_DEVICE_DIR);
    if (!fs::exists(image / "AppFlash/KestoCE/BexilCE.so")) GTEST_SKIP() << "the device image holds no BexilCE.so";
    for (const auto& entry : fs::directory_iterator(image / "AppFlash/KestoCE"))
      if (entry.path().extension() == ".so" || entry.path().extension() == ".xml")
        fs::copy_file(entry.path(), root_ / "AppFlash/KestoCE" / entry.path().filename(),
                      fs::copy_options::overwrite_existing);
    const fs::path activity = "DataFlash/QXA Kesto Projects/EN/First steps/Four sensors.qxa";
    fs::create_directories((root_ / activity).parent_path());
    fs::copy_file(image / activity, root_ / activity, fs::copy_options::overwrite_existing);
    fs::copy_file(image / "hardware.ini", root_ / "hardware.ini", fs::copy_options::overwrite_existing);
    (void)platform::GetTickCount();
    ::setenv("KESTO_DEVICE_ROOT", root_.c_str(), 1);
    ::setenv("KESTO_PROGRAM_FOLDER", (root_ / "AppFlash/KestoCE").c_str(), 1);
    ::setenv("KESTO_CLOCK_RATE", "5", 1);
    CreateGlobalSensors();
    SetPaneHost(&host_);
    SetMainWindowHandle(main_.Handle());
    parent_ = Create<TPanel>(nullptr);
    parent_->SetBounds(0, 0, 316, 176);
    parent_->Show();
  }

  void TearDown() override {
    if (parent_) parent_->Free();
    harness::Settle();
    TActivity::SetCurrent(nullptr);
    SetCurrentMeasurement(nullptr);
    ShutdownInterface();
    SetPaneHost(nullptr);
    FreeGlobalSensors();
    ::unsetenv("KESTO_DEVICE_ROOT");
    ::unsetenv("KESTO_PROGRAM_FOLDER");
    ::unsetenv("KESTO_CLOCK_RATE");
    MeasureUiTest::TearDown();
  }

  // The example activity open with its box window on the driver; the detection has seen the
  // ports Settled (a count of positions 1..).
  TBoxWindow* OpenActivity(int32_t Settled = 4) {
    TBinActivityFile file(sensor_pane::kActivity, false);
    TActivity* activity = nullptr;
    std::unique_ptr<tMeasureColl> run;
    ReadActivityFile(file, activity, run, false);
    if (!activity) return nullptr;
    SetCurrentMeasurement(std::move(run));
    activity->AttachBoxWindow(
        CreateBoxWindow(nullptr, activity->BoxFileName, sensor_pane::kActivity, "", false, false, true));
    initcardint();
    activity->ActivityBoxWindow()->SendActivityOptions();
    auto* box = dynamic_cast<TBoxWindow*>(activity->ActivityBoxWindow());
    EXPECT_TRUE(Detect(box, [&] {
      for (int32_t p = 1; p <= Settled; ++p)
        if (!box->DetectedMatchesAt(p)) return false;
      return true;
    })) << "the driver reports the sensors";
    return box;
  }

  // Runs the detection until Done answers true (five seconds at most), at about the main
  // window's pace: the driver sees a sensor leave only between passes that far apart.
  static bool Detect(TBoxWindow* Box, const std::function<bool()>& Done) {
    for (int pass = 0; Box && pass < 20; ++pass) {
      Box->ApplyDetection();
      if (Done()) return true;
      platform::Sleep(250);
    }
    return false;
  }

  TSensorQuad* MakePane(TBoxWindow* Box) {
    auto* pane = Create<TSensorQuad>(static_cast<TComponent*>(parent_), Box);
    pane->CheckAllSensors();
    harness::Settle();
    return pane;
  }

  // A file of the image's program folder.
  static std::string ReadShipped(const std::string& Path) {
    std::ifstream in(std::filesystem::path(KESTO_DEVICE_DIR) / "AppFlash/KestoCE" / Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // The values read afresh and the tiles painted.
  static QImage Painted(TSensorQuad* Pane) {
    if (TBoxWindow* box = Pane->BoxWindow()) box->UpdateInputs();
    Pane->Tick();
    harness::Settle();
    return Pane->Widget()->grab().toImage();
  }

  // Opens the pane's menu from a control of a tile at a point of it and answers the visible
  // items (the choice is clicked).
  static std::vector<std::string> Popup(TSensorQuad* Pane, TControl* Control, TPoint At,
                                        const std::string& Choice = "") {
    std::vector<std::string> seen;
    bool shown = false;
    TKestoGeneralPanel::ScriptNextPopup([&](TPopupMenu& menu) {
      shown = true;
      for (int i = 0; i < menu.Items()->Count(); ++i)
        if (TMenuItem* item = menu.Items()->Items(i); item->Visible() && item->Caption() != "-")
          seen.push_back(item->Name() + (item->Enabled() ? "" : " (off)"));
      return Choice;
    });
    Pane->ContextMenuHandled = false;
    Pane->TilePopup(*Control, Control->ClientToScreen(At));
    TKestoGeneralPanel::ResetPopupScript();
    if (!shown) seen.push_back("(no menu)");
    return seen;
  }

  sensor_pane::Host host_;
  sensor_pane::MainWindow main_;
  TPanel* parent_ = nullptr;
};
