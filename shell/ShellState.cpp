#include "shell/ShellState.h"

#include "shell/changes/model/NewActivity.h"
#include "shell/dialogs/ActivityIODlg.h"
#include "shell/dialogs/DriverNotices.h"
#include "shell/dialogs/KestoDialog.h"
#include "shell/forms/KestoOpenDialog.h"
#include "shell/dialogs/MessageBoxes.h"
#include "shell/input/InputPanels.h"
#include "shell/mainwindow/Creators.h"
#include "shell/panes/KestoGeneralPanel.h"
#include "shell/panes/PaneHost.h"
#include "shell/panes/model/WorkingColumns.h"
#include "shell/panes/model/ScanMark.h"
#include "shell/splash/Splash.h"
#include "shell/utilities/UiUtilities.h"
#include "shell/utilities/WindowServices.h"

namespace shell {

void ResetShellState() {
  ResetSplash();
  ResetActivityEvent();
  ResetInputPanelState();
  ResetMessageBoxes();
  InstallMainWindowCreators({});
  ResetNewActivityPresets();
  SetPaneHost(nullptr);
  TKestoGeneralPanel::ResetPopupScript();
  ResetOpenFilterIndex();
  ResetOpenDialogCount();
  ResetFileDialogError();
  ResetDriverNotices();
  InstallWindowServices({});
  SetCurrentWorkingColumns(nullptr);
  SetDiagramScanMark(false);
}

}  // namespace shell
