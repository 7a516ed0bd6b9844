#pragma once
// The main window measuring the example project's activity through a driver: a watchdog that
// fails the program when a run does not end, the activity opened with its box window as the
// program opens it, and a hook on every pass of the run's message pump.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "data/measurement/MeasureColl.h"
#include "document/file/ActivityFile.h"
#include "interface/boxwindow/GlobalSensors.h"
#include "interface/driver/RunClock.h"
#include "interface/sensors/SenLaF.h"
#include "platform/win/Messages.h"
#include "shell/mainwindow/MainWindowU.h"
#include "shell/tests/mainwindow/MainWindowFixture.h"
#include "shell/tests/run/RunWatchdog.h"

// The box window after the activity file, kept apart from the measurement's header.
std::unique_ptr<TActivityBoxWindow> OpenMeasuringBoxWindow(const std::string& ActivityFile);

namespace run_test {

inline const std::string kActivity = "\\DataFlash\\QXA Kesto Projects\\EN\\First steps\\Four sensors.qxa";

class RunOnMainWindowTest : public MainWindowTest {
protected:
  void SetUp() override {
    // A run that does not end fails the program instead of blocking it.
    watchdog_ = std::make_unique<RunWatchdog>(std::chrono::seconds(120),
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    MainWindowTest::SetUp();
  }

  void TearDown() override {
    FreeRun();
    MainWindowTest::TearDown();
    watchdog_.reset();
  }

  // The window, the measurements, the interface, the sensors and their texts; a fixture that
  // set up more frees it after these.
  virtual void FreeRun() {
    FreeWindow();
    SetCurrentMeasurement(nullptr);
    PreviousMeasurements()->Clear();
    ShutdownInterface();
    FreeGlobalSensors();
    ReleaseSensorLibraryTexts();
  }

  // The measuring activity with its box window on the driver, which has learnt the activity's
  // options, as the opening does; null when the file cannot be read.
  static TActivity* OpenMeasuringActivity() {
    TBinActivityFile file(kActivity, false);
    TActivity* activity = nullptr;
    std::unique_ptr<tMeasureColl> run;
    ReadActivityFile(file, activity, run, false);
    if (!activity) return nullptr;
    SetCurrentMeasurement(std::move(run));
    activity->AttachBoxWindow(OpenMeasuringBoxWindow(kActivity));
    initcardint();
    activity->ActivityBoxWindow()->SendActivityOptions();
    return activity;
  }

  // Calls Each on every pass of the run's message pump until it answers false.
  void DuringTheRun(std::function<bool()> Each) {
    each_ = std::move(Each);
    Repost();
  }

private:
  void Repost() {
    platform::PostCall(window_->Handle(), [this] {
      if (each_ && each_()) Repost();
    });
  }

  std::function<bool()> each_;
  std::unique_ptr<RunWatchdog> watchdog_;
};

}  // namespace run_test
