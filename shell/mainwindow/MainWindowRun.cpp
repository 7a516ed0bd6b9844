// The main window's part of the measurement run: its buttons, Escape, the run's host (bar,
// panes, notices, backlight, repeat wait, recovery copy) and the refresh of the panes.
#include <memory>
#include <utility>

#include "data/measurement/MeasureColl.h"
#include "data/tables/ColumnCollection.h"
#include "data/tables/TabDiagColl.h"
#include "data/tables/Table.h"
#include "document/activity/Activity.h"
#include "document/file/FileTypes.h"
#include "foundation/services/MainWindowServices.h"
#include "foundation/services/RunFlags.h"
#include "interface/driver/Board.h"
#include "shell/dialogs/DriverNotices.h"
#include "shell/dialogs/KestoDialog.h"
#include "shell/dialogs/MessageBoxes.h"
#include "shell/mainwindow/Creators.h"
#include "shell/mainwindow/MainWindowU.h"
#include "shell/panes/PaneServices.h"
#include "shell/run/model/MeasurementRun.h"
#include "shell/run/model/RunHost.h"
#include "shell/utilities/UiUtilities.h"
#include "shell/utilities/WindowServices.h"

namespace {

constexpr uint16_t VK_ESCAPE = 27;
constexpr uint32_t MbIconInformation = 0x40;
constexpr int32_t crHourGlass = -11;
constexpr int32_t crNoCursor = 0;

class TMainWindowRunHost final : public TRunHost {
public:
  explicit TMainWindowRunHost(TMainWindow& W) : w_(W) {}

  void SetBarMode(uint8_t Mode) override { w_.SetBarMode(Mode); }
  void RelayoutBar() override {
    w_.DelayDone = w_.Run().DelayDone;
    w_.SetBarMode(w_.BarMode());
  }
  void PollTick() override { w_.Timer2Timer(nullptr); }
  void RefreshPanes() override { w_.RefreshPanes(); }
  void ResetRun() override { w_.ResetRun(); }
  void SetLastRowCount(int32_t Rows) override { w_.LastRowCount = Rows; }
  void Activate() override {
    if (w_.Visible()) w_.SetFocus();
  }
  void PostManualPoint() override {
    w_.PostDeferredCall([this] { w_.Run().TakeManualPoint(); }, 0);
  }
  void ShowNotice(const std::string& Text, const std::string& Caption) override {
    shell::NonModalMessageBox(w_.Handle(), Text, Caption, MbIconInformation | MessageFlags::OnTop);
  }
  void RefreshNotice() override { shell::RefreshNonModalMessage(); }
  void CloseNotice() override { shell::CloseNonModalMessage(); }
  void KeepDeviceAwake() override { ::KeepDeviceAwake(); }
  void SuspendBacklight() override { SuspendBacklightTimeouts(0, 0, true); }
  void RestoreBacklight() override { RestoreBacklightTimeouts(); }
  bool RepeatWait(uint32_t Milliseconds) override {
    const auto creators = MainWindowCreators();
    // Without the wait dialog the wait counts as passed.
    if (!creators->RepeatWait) return true;
    return ExecuteDialog(creators->RepeatWait(w_.Handle(), Milliseconds)) == ModalResult::Ok;
  }
  void SendOptionsToDriver() override {
    if (TActivity* a = TActivity::Current(); a && a->ActivityBoxWindow()) a->ActivityBoxWindow()->SendActivityOptions();
  }
  bool SaveResultCopy(const std::string& FileName) override {
    if (!TActivity::Current()) return false;
    // A failed copy says nothing: the run goes on without recovery files.
    const auto services = ShellServices();
    TShellServices quiet = *services;
    quiet.MessageBox = [](platform::HWND, const std::string&, const std::string&, uint32_t) { return 0; };
    InstallShellServices(std::move(quiet));
    struct TRestore {
      std::shared_ptr<const TShellServices> Services;
      ~TRestore() { InstallShellServices(*Services); }
    } restore{services};
    return w_.SaveDocument(false, FileKind::Results, 0, "", FileName, true);
  }
  void WaitCursor(bool On) override { SetScreenCursor(On ? crHourGlass : crNoCursor); }
  double TimeScale() const override { return w_.TimeScale; }
  void SetTriggerArmed(bool Armed) override { w_.TriggerArmed = Armed; }

private:
  TMainWindow& w_;
};

}  // namespace

void TMainWindow::WireRunButtons() {
  runHost_ = std::make_unique<TMainWindowRunHost>(*this);
  run_ = std::make_unique<TMeasurementRun>(*runHost_, &RunClock);
  runButton->OnClick = [this](TObject* s) { runButtonClick(s); };
  stopButton->OnClick = [this](TObject* s) { stopButtonClick(s); };
  StepButton->OnClick = [this](TObject* s) { StepButtonClick(s); };
  stopDelayButton->OnClick = [this](TObject* s) { stopDelayButtonClick(s); };
  MeasurementsSBtn->OnClick = [this](TObject* s) { MeasurementSettingsClick(s); };
  NewActButton->OnClick = [this](TObject*) { NewActButtonClick(); };
  shell::ChangeWindowServices([this](shell::TWindowServices& s) { s.DriverStop = [this] { stopButtonClick(nullptr); }; });
  // Escape stops a run; when idle it starts one, as the run button would.
  KeyPreview = true;
  TKeyEvent previous = OnKeyDown;
  OnKeyDown = [this, previous](TObject* sender, uint16_t& key, TShiftState shift) {
    if (key == VK_ESCAPE) {
      if (RunActive() || InterfaceStarted()) {
        SetStopRequested(true);
        key = 0;
      } else if (TActivity::Current() && OpenDialogCount() == 0 && runButton->Visible() && runButton->Enabled()) {
        PostDeferredCall([this] { run_->StartRun(); }, 0);
        key = 0;
      }
    }
    if (previous && key != 0) previous(sender, key, shift);
  };
}

void TMainWindow::ReleaseRun() {
  shell::ChangeWindowServices([](shell::TWindowServices& s) { s.DriverStop = nullptr; });
  run_.reset();
  runHost_.reset();
}

void TMainWindow::runButtonClick(TObject*) { run_->StartRun(); }

void TMainWindow::stopButtonClick(TObject*) { run_->RequestStop(); }

void TMainWindow::StepButtonClick(TObject*) { run_->TakeManualPoint(); }

void TMainWindow::stopDelayButtonClick(TObject*) { run_->StopDelay(); }

void TMainWindow::MeasurementSettingsClick(TObject*) {
  TActivity* a = TActivity::Current();
  if (!a || RunActive() || InterfaceStarted()) return;
  const auto creators = MainWindowCreators();
  if (!creators->MeasurementSettings) return;
  tMeasureColl* m = CurrentMeasurement();
  const bool values = m && m->Count > 0 && m->RowCount() > 0;
  ExecuteDialog(creators->MeasurementSettings(Handle(), a->ActivityBoxWindow(), a->Options, values));
}
