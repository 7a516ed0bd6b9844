#include "kestobody/HeadlessRun.h"

#include <memory>

#include "data/measurement/MeasureColl.h"
#include "document/activity/Activity.h"
#include "document/file/FileTypes.h"
#include "document/settings/ProgramSettings.h"
#include "foundation/services/Paths.h"
#include "platform/ce/FileSystem.h"
#include "shell/mainwindow/MainWindowU.h"

std::string MeasureAndSave(TMainWindow& Window, const std::string& ActivityName, std::string& Error) {
  if (ProgramSettings().ProjectFolder.empty()) {
    Error = "no project is open";
    return {};
  }
  const std::string file = JoinPath(ProgramSettings().ProjectFolder, ActivityName);
  Window.OpenActivity(file, true);
  TActivity* activity = TActivity::Current();
  if (!activity || activity->FileName != file) {
    Error = "cannot open " + file;
    return {};
  }
  if (!SettleDetection()) {
    Error = "the interface of " + file + " reports no sensors";
    return {};
  }
  if (!Window.runButton->Visible() || !Window.runButton->Enabled()) {
    Error = "the run button is not there";
    return {};
  }
  Window.runButton->Click();
  tMeasureColl* measured = CurrentMeasurement();
  if (!measured || measured->Count == 0 || measured->RowCount() == 0) {
    Error = "the run measured nothing";
    return {};
  }
  const std::string folder = Window.ResultsFolder.empty() ? ProgramSettings().ProjectFolder : Window.ResultsFolder;
  platform::CreateDirectories(folder);
  const std::string result = ResultSaveProposal(FileKind::Results, folder, "");
  // Saved without dialog under the proposed name, which the document takes.
  activity->FileName = result;
  if (!Window.SaveDocument(false, FileKind::Results, 0, folder, result, false) || !platform::FileExists(result)) {
    Error = "cannot save " + result;
    return {};
  }
  // The picture shows the measured table.
  Window.CategoryClick(slotTable);
  return result;
}

void ShowMeasuredDiagram(TMainWindow& Window) { Window.CategoryClick(slotDiagram); }

std::string DiagramScreenshotName(const std::string& File) {
  const std::string::size_type dot = File.rfind('.');
  const std::string::size_type slash = File.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return File + "-diagram";
  return File.substr(0, dot) + "-diagram" + File.substr(dot);
}
