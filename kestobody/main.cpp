// KestoBody, the device program and its composition root: the services of every layer and the
// main window's creators, the device screen, then the settings start-up (with the splash), then
// the main window and the message loop.
//
// With KESTO_SCREENSHOT set, the program takes a picture of the screen once the start-up has
// settled, writes it there as PNG, prints where, and ends. With KESTO_RUN_ACTIVITY set too, it
// first measures that activity of the project once and saves the result (printing where), and
// takes a second picture of its diagram beside the first ("name-diagram.png").
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "analysis/startup/AnalysisStartup.h"
#include "diagram/startup/DiagramStartup.h"
#include "data/services/DataServices.h"
#include "document/settings/CommandLine.h"
#include "foundation/services/MainWindowServices.h"
#include "interface/boxwindow/BoxWindow.h"
#include "interface/sensors/SenLaF.h"
#include "interface/services/InterfaceServices.h"
#include "kestobody/HeadlessRun.h"
#include "measure_ui/startup/MeasureUiStartup.h"
#include "panes/startup/AddPaneCreators.h"
#include "platform/gdi/FontServices.h"
#include "platform/ce/DebugOutput.h"
#include "platform/ce/DevicePaths.h"
#include "platform/ce/ProgramInstance.h"
#include "platform/gdi/QtFontServices.h"
#include "platform/lcl/Forms.h"
#include "platform/win/qt/Application.h"
#include "platform/win/qt/DeviceScreen.h"
#include "platform/win/qt/InputState.h"
#include "shell/dialogs/BackLightDlgU.h"
#include "panes/startup/AddPaneCreators.h"
#include "shell/mainwindow/Creators.h"
#include "shell/mainwindow/MainWindowU.h"
#include "shell/startup/DialogServices.h"
#include "shell/startup/ScreenServices.h"

namespace {

int gScreenshotResult = 0;

// Ends the program's loops: a modal window still open (a message at start) is cancelled, and the
// event loop is asked to end until it has.
void EndAfterScreenshot(int code) {
  gScreenshotResult = code;
  auto* ender = new QTimer(QCoreApplication::instance());
  QObject::connect(ender, &QTimer::timeout, [code] {
    if (TCustomForm* modal = Screen->ActiveForm(); modal && modal->Modal()) modal->SetModalResult(mrCancel);
    QCoreApplication::exit(code);
  });
  ender->start(50);
}

// Writes the picture of the screen and prints where; false when it cannot be written.
bool TakeScreenshot(const std::string& file) {
  platform::ProcessEvents();
  const QImage shot = platform::DeviceScreen::Instance().Grab();
  if (!shot.save(QString::fromStdString(file), "PNG")) {
    std::fprintf(stderr, "KestoBody: cannot write the screenshot %s\n", file.c_str());
    return false;
  }
  std::printf("screenshot: %s\n", file.c_str());
  std::fflush(stdout);
  return true;
}

// The picture of the screen, once the start-up's posted work has had its turn.
void ScheduleScreenshot(const std::string& file) {
  QTimer::singleShot(300, [file] { EndAfterScreenshot(TakeScreenshot(file) ? 0 : 1); });
}

// The headless run: once the start-up has settled, the activity is measured and its result
// saved; then the picture of the screen, and the program ends (1 with the reason on failure).
void ScheduleHeadlessRun(const std::string& activity, const std::string& file, TMainWindow*& window) {
  QTimer::singleShot(300, [activity, file, &window] {
    platform::ProcessEvents();
    std::string error;
    const std::string result = window ? MeasureAndSave(*window, activity, error) : std::string();
    if (result.empty()) {
      std::fprintf(stderr, "KestoBody: %s\n", window ? error.c_str() : "no main window");
      EndAfterScreenshot(1);
      return;
    }
    std::printf("result: %s\n", platform::HostPath(result).string().c_str());
    std::fflush(stdout);
    // The measured table, then the diagram beside it ("name-diagram.png").
    bool written = file.empty() || TakeScreenshot(file);
    if (written && !file.empty()) {
      ShowMeasuredDiagram(*window);
      written = TakeScreenshot(DiagramScreenshotName(file));
    }
    EndAfterScreenshot(written ? 0 : 1);
  });
}

}  // namespace

int main(int argc, char** argv) {
  SetCommandLine(argc, argv);
  platform::KestoApplication app(argc, argv);
  // While it runs, the desktop's updater can find it and ask it to close.
  const platform::ProgramInstance instance("KestoBody");
  platform::InstallCloseOnTerminate();
  platform::InstallGdiServices({.Fonts = &platform::QtFonts()});
  platform::InstallMessagePump();
  platform::InstallInputState();
  Application->Initialize();
  Application->ShowExceptionBox = [](const std::string& message) {
    platform::OutputDebugString("Exception: " + message + "\r\n");
    ShowMessage(message);
  };

  TShellServices services = *ShellServices();
  AddScreenServices(services);
  AddDialogServices(services);
  InstallShellServices(std::move(services));
  TDataServices dataServices = *DataServices();
  AddMeasureUiServices(dataServices);
  InstallDataServices(std::move(dataServices));
  TInterfaceServices interfaceServices = *InterfaceServices();
  AddBoxWindowServices(interfaceServices);
  InstallInterfaceServices(std::move(interfaceServices));
  TMainWindowCreators creators = *MainWindowCreators();
  AddMeasureUiCreators(creators);
  AddPaneCreators(creators);
  AddAnalysisCreators(creators);
  AddDiagramCreators(creators);
  InstallMainWindowCreators(std::move(creators));
  // The settings start-up opens the sensor library's texts through these.
  InstallSensorLibraryServices();

  // The screen exists before the settings start-up, which may show the splash on it.
  platform::DeviceScreen::Instance().Show();
  RepairBacklightSettings();
  if (!InitialiseSettings()) return 3;

  // Scheduled first: a message of the main window's creation is on the picture too.
  TMainWindow* mainWindow = nullptr;
  const char* shot = std::getenv("KESTO_SCREENSHOT");
  if (const char* run = std::getenv("KESTO_RUN_ACTIVITY"); run && *run)
    ScheduleHeadlessRun(run, shot ? shot : "", mainWindow);
  else if (shot && *shot)
    ScheduleScreenshot(shot);
  Application->CreateForm(mainWindow);
  Application->Run();
  // Without the formula keyword texts the program ends as when the settings fail.
  const int result = mainWindow && mainWindow->KeywordsMissing ? 3 : gScreenshotResult;
  if (mainWindow && Application->MainForm == mainWindow) mainWindow->Free();
  FinaliseSettings();
  InstallMainWindowCreators({});
  InstallShellServices({});
  platform::DeviceScreen::Destroy();
  platform::InstallGdiServices({});
  return result;
}
