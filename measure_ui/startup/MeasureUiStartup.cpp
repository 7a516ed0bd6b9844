#include "measure_ui/startup/MeasureUiStartup.h"

#include "document/activity/ScreenDivision.h"
#include "interface/boxes/Box.h"
#include "interface/boxwindow/BoxWindow.h"
#include "measure_ui/options/OptionsDlgU.h"
#include "measure_ui/run/GetManualsDlgU.h"
#include "measure_ui/run/RepeatDialogU.h"
#include "measure_ui/sensors/SensorQuad.h"
#include "measure_ui/settings/MeasurementSettings.h"

namespace {

int32_t RunActivityOptions(platform::HWND, uint8_t Kind, TActivityBoxWindow* Box, toptionsrec& Options,
                           bool StoreHasData, bool NamedChannelColumns, bool FourthDependencies, TActivity* Activity,
                           std::string& InterfaceName, bool NewActivity) {
  TOptionsBoxWindow window;
  if (auto* boxWindow = dynamic_cast<TBoxWindow*>(Box)) {
    window.Box = boxWindow->box.get();
    window.HasPendingSettings = [boxWindow] { return boxWindow->HasPendingSettings(); };
    window.ApplyPendingSettings = [boxWindow] { boxWindow->ApplyPendingSettings(); };
  }
  return ShowActivityOptions(nullptr, Kind, Box ? &window : nullptr, &Options, StoreHasData, false,
                             NamedChannelColumns, FourthDependencies, Activity, &InterfaceName, NewActivity);
}

}  // namespace

void AddMeasureUiCreators(TMainWindowCreators& Creators) {
  Creators.ActivityOptions = RunActivityOptions;
  Creators.MeasurementSettings = [](platform::HWND, TActivityBoxWindow* Box, toptionsrec& Options, bool HasValues) {
    return ModalDialogOf(Create<TMeasurementSettings>(nullptr, dynamic_cast<TBoxWindow*>(Box), &Options, HasValues));
  };
  Creators.RepeatWait = [](platform::HWND, uint32_t WaitMilliseconds) {
    return ModalDialogOf(Create<TRepeatDialog>(nullptr, WaitMilliseconds));
  };
  // The sensor pane is made on the box window (as the item), and shows no item of its own.
  Creators.Panes[pkSENSORS] = [](TWinControl* Parent, TPaneServices* Old, TObject* Item) -> TPaneServices* {
    auto* box = dynamic_cast<TBoxWindow*>(Item);
    return Old ? Create<TSensorQuad>(Old, box) : Create<TSensorQuad>(static_cast<TComponent*>(Parent), box);
  };
}

void AddMeasureUiServices(TDataServices& Services) { Services.GetManualsDlg = CreateManualEntryDialog; }
