// The main window's documents: opening an activity or result, saving it, the close question,
// the idle tick, the run's bookkeeping, the channel information the other layers ask for and
// the small commands on the open activity.
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "data/measurement/ChanDescription.h"
#include "data/measurement/MeasureColl.h"
#include "data/services/DataServices.h"
#include "data/tables/ColumnCollection.h"
#include "data/tables/ColumnType.h"
#include "data/tables/FAT.h"
#include "data/tables/TabDiagColl.h"
#include "data/tables/Table.h"
#include "document/activity/Activity.h"
#include "document/activity/ElementTables.h"
#include "document/activity/ScreenDivision.h"
#include "document/file/ActivityFile.h"
#include "document/file/FileTypes.h"
#include "document/settings/ProgramSettings.h"
#include "foundation/collections/WaitRec.h"
#include "foundation/services/MainWindowServices.h"
#include "foundation/services/Paths.h"
#include "foundation/services/RunFlags.h"
#include "foundation/services/ScopeExit.h"
#include "foundation/text/LanguageFile.h"
#include "foundation/services/AngleMode.h"
#include "interface/boxes/BoardList.h"
#include "interface/boxwindow/ActuatorWindow.h"
#include "interface/boxwindow/BoxWindow.h"
#include "interface/driver/Board.h"
#include "interface/driver/RunClock.h"
#include "interface/sensors/Actuator.h"
#include "platform/rtl/Exceptions.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"
#include "shell/dialogs/ActivityIODlg.h"
#include "shell/dialogs/DriverNotices.h"
#include "shell/dialogs/IoDlg.h"
#include "shell/dialogs/MessageBoxes.h"
#include "shell/dialogs/PicAnimChangeU.h"
#include "shell/documents/model/ChannelInformation.h"
#include "shell/documents/model/MethodFit.h"
#include "shell/documents/model/Saving.h"
#include "shell/mainwindow/Creators.h"
#include "shell/mainwindow/MainWindowU.h"
#include "shell/run/model/MeasurementRun.h"
#include "shell/panes/PaneServices.h"
#include "shell/panes/model/ActivityItems.h"

namespace {

constexpr int32_t kHourGlass = -11;
constexpr int32_t kHiddenCursor = -1;

// The result has no trailing backslash: "C:\Lab\run1" gives "C:\Lab", and a bare "run1" gives an
// empty folder.
std::string FolderOf(const std::string& path) {
  const size_t at = path.find_last_of('\\');
  return at == std::string::npos ? std::string() : path.substr(0, at);
}

// The counterpart of FolderOf: a path without a backslash is already a name and comes back whole.
std::string NameOf(const std::string& path) {
  const size_t at = path.find_last_of('\\');
  return at == std::string::npos ? path : path.substr(at + 1);
}

// Compares byte by byte, lengths first, so std::equal never reads past the end of b. The lambda
// takes unsigned char because std::tolower is undefined for negative char values.
bool SameText(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

// Either flag is enough; opening and closing an activity both refuse while this is true.
bool Running() { return RunActive() || InterfaceStarted(); }

// The hourglass while it lives.
class TWaitCursor {
public:
  TWaitCursor() { SetScreenCursor(kHourGlass); }
  ~TWaitCursor() { SetScreenCursor(kHiddenCursor); }
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;
};


// Includes the null test, so loops over slots_ can use the pane directly once this is true.
bool ShowsItem(const TPaneServices* pane) { return pane && pane->Item && pane->PageKind != pkEMPTY; }

}  // namespace

// Null both without a current activity and when nothing, or an object of another type, is
// attached. Callers test the result before use.
TBoxWindow* TMainWindow::BoxWindow() const {
  TActivity* activity = TActivity::Current();
  return activity ? dynamic_cast<TBoxWindow*>(activity->ActivityBoxWindow()) : nullptr;
}

// ---- opening ----------------------------------------------------------------------------------

void TMainWindow::OpenActivityDialogAndOpen(const std::string& Preset) {
  // Goes in as the preset and comes back as the choice; empty afterwards means there is nothing to
  // open.
  std::string name = Preset;
  bool flag = ProgramSettings().OpenInterfaces;
  // The dialog remembers the chosen file's folder as the project folder.
  std::string folder = ProgramSettings().ProjectFolder;
  const std::string before = folder;
  OpenActivityDialog(name, FileKind::ActivitiesAndResults, Lstr(668), 157, folder);
  // Done before the test for an empty name, so a folder changed in the dialog is kept even when no
  // file was chosen.
  if (folder != before) SetProjectFolder(folder);
  if (name.empty()) return;
  OpenActivity(name, flag);
}

// The order is fixed: close the old activity, read the file, build and attach the box window, fit
// options and tables to it, then make the panes, start the timer and clear the change marks. Each
// later step relies on the current activity and box window set up by the earlier ones.
void TMainWindow::OpenActivity(const std::string& FileName, bool InterfaceFlag) {
  if (FileName.empty()) return;
  // A run's loop holds the box window: nothing opens under it.
  if (Running()) return;
  const std::string folder = FolderOf(FileName);
  // False means the user cancelled or the save did not go through; the old activity then stays
  // open and nothing of the new file has been touched.
  if (TActivity::Current() && !CloseActivity(true, true, folder)) return;
  // CloseActivity already handles a changed folder, so this matters chiefly when no activity was
  // open before.
  if (!SameText(folder, ProgramSettings().ProjectFolder)) {
    SetProjectFolder(folder);
    ShowFolderStart();
  }
  Opening = true;
  std::unique_ptr<TBinActivityFile> file;
  // Runs on every way out from here, including the early returns and exceptions. The file object
  // is destroyed first, before the sensor pane is rebuilt and the options go to the driver.
  TScopeExit after([&] {
    Opening = false;
    file.reset();
    SetScreenCursor(kHiddenCursor);
    RecreateSensorPane();
    SendOptionsToDriver();
  });
  SetScreenCursor(kHourGlass);
  file = std::make_unique<TBinActivityFile>(FileName, false);
  TActivity* activity = nullptr;
  std::unique_ptr<tMeasureColl> measurement;
  try {
    ReadActivityFile(*file, activity, measurement, true);
  } catch (...) {
    // A read that breaks off must not leave a half-filled activity current. The exception still
    // goes on to the caller.
    TActivity::SetCurrent(nullptr);
    throw;
  }
  if (!activity) return;
  if (measurement) SetCurrentMeasurement(std::move(measurement));
  // User level 1 needs only the file's DoubleClickType of 0; level 0 also needs secondLevel_ to be
  // set already.
  if ((UserLevel() == 1 || (UserLevel() == 0 && secondLevel_)) && activity->Options.DoubleClickType == 0)
    SetSecondLevel(true);
  // True only when the file names a box whose interfaces are not listed. The activity then still
  // opens, but without a box window.
  SetInterfaceNotListed(!activity->BoxFileName.empty() && !FileInterfacesListed(activity->BoxFileName));
  if (!activity->BoxFileName.empty() && !InterfaceNotListed()) {
    // The scope exit above does not cover this flag, so the normal path and the catch each clear
    // it.
    BuildingBoxWindow = true;
    std::unique_ptr<TBoxWindow> box;
    try {
      box = CreateBoxWindow(nullptr, activity->BoxFileName, activity->FileName, "", true, false, InterfaceFlag);
    } catch (...) {
      BuildingBoxWindow = false;
      TActivity::SetCurrent(nullptr);
      ResetStandingPanes();
      throw;
    }
    BuildingBoxWindow = false;
    if (!box) {
      // A code of 10 is kept; otherwise a nonzero UseIt turns the code into 9. With code 4 and
      // UseIt 1 it becomes 9 and no message is shown here; with code 4 and UseIt 0 it stays 4 and
      // ShowPendingHardwareError runs.
      if (activity->Options.UseIt != 0 && SensorLoadError() != 10) SetSensorLoadError(9);
      const uint8_t error = SensorLoadError();
      if (error != 1 && error != 9 && error != 10) ShowPendingHardwareError();
      // Gives up the opening. The activity goes first, so ResetRun finds none and makes a run
      // store with neither activity nor box window.
      TActivity::SetCurrent(nullptr);
      ResetStandingPanes();
      ResetRun();
      return;
    }
    // The activity takes over the file name the box really has. This must precede the move below,
    // which leaves box null.
    if (box->box) activity->BoxFileName = box->box->FileName;
    activity->AttachBoxWindow(std::move(box));
  }
  SetAngleMode(activity->Options.AngleUnits, Lstr(572), Lstr(568));
  SetClockValue(0);
  SetUpTimeChannel();
  initcardint();
  // Looks the box up through BoxWindow(), so it can only come after AttachBoxWindow.
  FitMethodToInterface(true);
  activity->ConvertDefaultTables();
  if (TTabDiagColl* tables = activity->Tables.get()) {
    for (int32_t i = 0; i < tables->Count; ++i) {
      TTable* t = tables->Table(i);
      if (!t) continue;
      for (int32_t c = 0; c < t->Columns->Count; ++c) {
        TColumnType* column = t->Columns->Column(c);
        // A range that runs upward is kept. An empty or reversed one, such as 0 to 0, is replaced:
        // by the channel's own range for a sensor column, by 0 to 100 for the others. A NaN bound
        // fails the comparison too and is also replaced.
        if (column->Minimum < column->Maximum) continue;
        if (column->Source && column->Source->Kind == ChanKind::Sensor) {
          ChannelValueRange(column->Source->Number, column->Minimum, column->Maximum);
        } else {
          column->Minimum = 0.0;
          column->Maximum = 100.0;
        }
      }
    }
    // Without a measurement the tables are set to zero rows.
    const int32_t rows = CurrentMeasurement() ? CurrentMeasurement()->RowCount() : 0;
    for (int32_t i = 0; i < tables->Count; ++i)
      if (TTable* t = tables->Table(i)) t->Columns->UpdateRowCount(rows);
  }
  CreateActivityPanes(FileName);
  activity->SyncTablesWithBox();
  SetBarMode(1);
  OutputsOff();
  if (CurrentMeasurement()) CurrentMeasurement()->UpdateChannelMap();
  // The conversions and filled-in ranges above may have altered the activity although the user
  // changed nothing, so the mark is set after them.
  activity->MarkSaved();
  // Cleared before polling starts instead of waiting for the scope exit, which sets it again
  // harmlessly.
  Opening = false;
  SetBoxMeasureMode();
  StartPollTimer();
  // Below 1, so the first idle tick runs a detection at once.
  DetectionCountdown = 0;
  RefreshPanes();
  // Row 0 is where CloseActivity puts the heading, so only a position above 0 counts as the file;
  // -1 leaves nothing selected.
  const int found = ActivityFiles->Items().IndexOf(NameOf(FileName));
  ActivityFiles->SetItemIndex(found > 0 ? found : -1);
  LastOpenedFile = FileName;
  // Comes after the panes have been made and refreshed, so marks set while building them do not
  // count as changes by the user.
  ClearChangeMarks();
  SetResultsUnsaved(false);
  ShowActivityLayout();
  ShowPane(slotActivity);
  ComposeTitle(NameOf(FileName));
}

// Lets the free function of the same name adjust the options to what the box supports. With
// Notify, the expected point count is taken before and after, and a message goes out only if it
// differs.
void TMainWindow::FitMethodToInterface(bool Notify) {
  TActivity* activity = TActivity::Current();
  if (!activity) return;
  const int32_t before = Notify ? ExpectedPointCount() : 0;
  TBoxWindow* box = BoxWindow();
  // Without a box window the lambda answers false for every channel, so none can serve as a sample
  // event source.
  const bool counting = ::FitMethodToInterface(activity->Options, box ? box->box.get() : nullptr,
                                               [box](int32_t p) { return box && box->CanBeSampleEventSource(p); });
  if (counting) SetBoxMeasureMode();
  // Posted, not sent: the message waits in the queue and is handled after this call has returned
  // to the message loop.
  if (Notify && ExpectedPointCount() != before)
    platform::PostMessage(Handle(), platform::WM_EXPECTED_POINTS_CHANGED, 0, 0);
}

void TMainWindow::ClearUnsupportedOptions() {
  TActivity* activity = TActivity::Current();
  if (!activity) return;
  TBoxWindow* box = BoxWindow();
  // True from the free function means the counting mode has to be passed on to the box window
  // again.
  if (::ClearUnsupportedOptions(activity->Options, box ? box->box.get() : nullptr)) SetBoxMeasureMode();
}

// The returned factor is kept in TimeScale, by which ChannelValueAt and ChannelValueNow multiply
// the run time. Without an activity or time sensor the old factor stays.
void TMainWindow::SetUpTimeChannel() {
  if (TActivity* activity = TActivity::Current(); activity && timeSensor_)
    TimeScale = ::SetUpTimeChannel(*activity, *timeSensor_);
}

void TMainWindow::ChannelValueRange(int32_t Channel, double& Minimum, double& Maximum) const {
  ::ChannelValueRange({BoxWindow(), timeSensor_.get(), TActivity::Current(), CurrentMeasurement()}, Channel, Minimum,
                      Maximum);
}

void TMainWindow::RecreateSensorPane() {
  FollowBoxWindow();
  TBoxWindow* box = BoxWindow();
  // Null from MakePane means the slot keeps the pane it has. A new one is shown only if the
  // sensors are the current pane and the content panel itself is visible.
  if (TPaneServices* made = MakePane(pkSENSORS, slots_[slotSensors], box)) {
    slots_[slotSensors] = made;
    made->SetVisible(currentPane_ == slotSensors && ContentPanel->IsVisible());
  }
  if (SensorsCombo->Items().Count() > 0) SensorsCombo->SetItemIndex(0);
}

void TMainWindow::OutputsOff() {
  TBoxWindow* box = BoxWindow();
  // Without a board there are no outputs to switch, so an activity without an interface passes
  // through here unchanged.
  if (!box || !box->Board()) return;
  box->Board()->SetAllOutBits(0);
  box->Board()->AllFlashOff();
}

void TMainWindow::SendOptionsToDriver() {
  // Nothing is sent while the options of a new activity are still open.
  if (NewActivityOptionsOpen) return;
  TBoxWindow* box = BoxWindow();
  if (box && box->Board()) box->SendActivityOptions();
}

void TMainWindow::CreateActivityPanes(const std::string&) {
  TActivity* activity = TActivity::Current();
  ClearToolbarCombos();
  RefreshActivityTree();
  if (!activity) return;
  // Puts a new pane in a slot and leaves it hidden; ShowPane at the end decides what is seen. If
  // MakePane gives null the old pane stays, but the combo still moves to its first entry.
  const auto replace = [this](uint8_t slot, uint8_t kind, TObject* item, TComboBox* combo) {
    if (TPaneServices* made = MakePane(kind, slots_[slot], item)) {
      slots_[slot] = made;
      made->SetVisible(false);
      made->UpdateQuad();
    }
    if (combo && combo->Items().Count() > 0) combo->SetItemIndex(0);
  };
  // Notes and explanation texts share one slot and one combo. The kind of the combo's first entry
  // decides which of them fills the slot, so pane and selected entry agree; an empty combo fits
  // neither.
  const auto firstIsKind = [this](uint8_t kind) {
    if (TextCombo->Items().Count() == 0) return false;
    auto* data = dynamic_cast<twData*>(TextCombo->Items().Objects(0));
    return data && data->Kind == kind;
  };
  if (activity->Bitmaps && activity->Bitmaps->Count > 0)
    replace(slotPicture, pkDRAWING, static_cast<TObject*>(activity->Bitmaps->Items[0]), PictureCombo);
  if (activity->Notes && activity->Notes->Count > 0 && firstIsKind(pkNOTES))
    replace(slotText, pkNOTES, static_cast<TObject*>(activity->Notes->Items[0]), TextCombo);
  if (activity->ExplanationTexts && activity->ExplanationTexts->Count > 0 && firstIsKind(pkEXPLANATION))
    replace(slotText, pkEXPLANATION, static_cast<TObject*>(activity->ExplanationTexts->Items[0]), TextCombo);
  if (activity->Tables && activity->Tables->Count > 0) {
    // The diagram and the table pane both start on the first table, so they show the same data.
    TObject* first = activity->Tables->Table(0);
    replace(slotDiagram, pkGRAPH, first, DiagramCombo);
    replace(slotTable, pkTABLE, first, TableCombo);
  }
  ShowPane(slotActivity);
}

// ---- saving -----------------------------------------------------------------------------------

bool TMainWindow::SaveDocument(bool Ask, int32_t Kind, int32_t Filter, const std::string& Folder,
                               const std::string& Name, bool AsCopy) {
  // Works in stages: settle the target name, give the document that name, describe the panes,
  // write, then either restore the names or update the window. False covers a cancelled dialog, a
  // refusal by CanSaveAll and a failed write.
  TActivity* activity = TActivity::Current();
  if (!activity) return false;
  const std::string oldName = activity->FileName;
  const std::string oldFolder = ProgramSettings().ProjectFolder;
  std::string target;
  if (!Ask) {
    // Without the dialog, a copy goes to Name while a plain save goes back to the document's own
    // file.
    if (!CanSaveAll(AsCopy)) return false;
    target = AsCopy ? Name : activity->FileName;
  } else {
    std::string chosen;
    SaveResultAsDialog(chosen, Kind, Filter, Folder, Name, nullptr);
    // An empty choice means the dialog was left without a file; nothing has been changed yet, so
    // no restore is needed.
    if (chosen.empty() || !CanSaveAll(false)) return false;
    target = chosen;
  }
  if (target.empty()) return false;
  // A failed save leaves the document as it was before the dialog.
  const auto restore = [&] {
    activity->FileName = oldName;
    SetProjectFolder(oldFolder);
  };
  if (!AsCopy) {
    activity->FileName = target;
    SetProjectFolder(FolderOf(target));
  }
  // Used twice: it tells the writer whether to include the measurement, and later whether the
  // unsaved-results mark may be cleared.
  const bool withResults = SavesWithResults(*activity, CurrentMeasurement());
  std::vector<TPaneDescription> panes;
  for (TPaneServices* pane : slots_) {
    // Only panes that show an item are described; empty slots leave no trace in the saved
    // division.
    if (!ShowsItem(pane)) continue;
    TPaneDescription d;
    d.Kind = pane->PageKind;
    d.Name = pane->ItemName();
    d.Key = pane->ItemKey();
    // Cloned so that the description owns its source and does not share the pane's.
    d.Source = Clone(pane->ItemSource());
    d.ViewState = pane->ViewState();
    panes.push_back(std::move(d));
  }
  // The division built from the panes is in place only for the write. The scope exit puts the
  // earlier one back on success, failure and exception alike.
  std::unique_ptr<TScreenDivision> kept = std::move(activity->ScreenDivision);
  activity->ScreenDivision = BuildScreenDivision(std::move(panes));
  TScopeExit division([&] { activity->ScreenDivision = std::move(kept); });
  // Must precede the write, so that what the panes still hold gets into the file.
  StoreBackAll();
  bool saved = false;
  try {
    // For a copy of "C:\Lab\a" to "D:\b" the activity is called "D:\b" during the write and
    // "C:\Lab\a" again afterwards. For a plain save both names are the same and the exchange has
    // no effect.
    const std::string saveAs = AsCopy ? target : activity->FileName;
    const std::string ownName = activity->FileName;
    // A copy is written under its own name, the document keeps its own.
    activity->FileName = saveAs;
    TBinActivityFile file(saveAs, true);
    saved = WriteActivityFile(file, *activity, withResults, CurrentMeasurement(), !AsCopy);
    activity->FileName = ownName;
  } catch (...) {
    // A throw skips the line that gives the activity its own name back, so restore() does it here,
    // for a copy as well.
    restore();
    throw;
  }
  if (!saved) {
    restore();
    return false;
  }
  // A copy leaves list, title and change marks alone: the document itself has not been saved and
  // still counts as changed.
  if (!AsCopy) {
    ShowFolderStart();
    const int found = ActivityFiles->Items().IndexOf(NameOf(target));
    if (found > 0) ActivityFiles->SetItemIndex(found);
    ComposeTitle(NameOf(target));
    // Saving without results keeps the mark, so the close question still comes for the measured
    // values.
    if (withResults) SetResultsUnsaved(false);
    ClearChangeMarks();
  }
  return true;
}

bool TMainWindow::SaveResultsAs() {
  TActivity* activity = TActivity::Current();
  if (!activity) return false;
  const std::string proposed = ProposedResultName(activity->FileName, ResultsFolder, ProgramSettings().ProjectFolder);
  // The folder last used for results goes before the project folder; the first time there is none
  // and the project folder serves.
  const std::string folder = ResultsFolder.empty() ? ProgramSettings().ProjectFolder : ResultsFolder;
  const bool saved = SaveDocument(true, FileKind::Results, 1, folder, NameOf(proposed), false);
  // The save has just moved the project folder to the chosen file's folder. It is remembered for
  // the next proposal only if the document now has a result file name.
  if (saved && IsResultDocument()) ResultsFolder = ProgramSettings().ProjectFolder;
  return saved;
}

bool TMainWindow::SaveResults() {
  TActivity* activity = TActivity::Current();
  if (!activity) return false;
  // A document without a name, or with an activity's name, goes through the dialog, so results are
  // not written over the activity file.
  if (activity->FileName.empty() || !IsResultFileName(activity->FileName)) return SaveResultsAs();
  return SaveDocument(false, FileKind::Results, 1, "", activity->FileName, false);
}

// Any one source of change is enough: a shown pane's contents or layout, a note, the activity
// itself, the box window or unsaved results. CloseActivity uses this to decide whether to ask.
bool TMainWindow::ActivityModified() const {
  TActivity* activity = TActivity::Current();
  if (!activity) return false;
  for (TPaneServices* pane : slots_)
    if (ShowsItem(pane) && (pane->IsModified() || pane->GetLayoutChanged())) return true;
  if (activity->Notes) {
    for (int32_t i = 0; i < activity->Notes->Count; ++i) {
      auto* note = static_cast<TKestoObject*>(static_cast<TObject*>(activity->Notes->Items[i]));
      if (note && note->Modified()) return true;
    }
  }
  if (activity->IsModified()) return true;
  if (TBoxWindow* box = BoxWindow(); box && box->GetChanged()) return true;
  tMeasureColl* run = CurrentMeasurement();
  // The unsaved mark alone does not count: a run without channels or rows has nothing to lose.
  return ResultsUnsaved() && run && run->Count > 0 && run->RowCount() > 0;
}

// Clears the marks of panes and notes that ActivityModified looks at. The mark for unsaved results
// is left to the callers, since a save may have gone without them.
void TMainWindow::ClearChangeMarks() {
  TActivity* activity = TActivity::Current();
  if (!activity) return;
  for (TPaneServices* pane : slots_)
    if (pane) {
      pane->ClearChanged();
      pane->ClearLayoutChanged();
    }
  if (activity->Notes) {
    activity->Notes->ClearModified();
    for (int32_t i = 0; i < activity->Notes->Count; ++i)
      if (auto* note = static_cast<TKestoObject*>(static_cast<TObject*>(activity->Notes->Items[i])))
        note->SetModified(false);
  }
}

// ---- closing ----------------------------------------------------------------------------------

bool TMainWindow::CloseActivity(bool ShowStartScreen, bool AskToSave, const std::string& NewFolder) {
  // Nothing open counts as closed, so callers can go on.
  if (!TActivity::Current()) return true;
  // The run's loop holds the activity and its box window.
  if (Running()) return false;
  if (AskToSave && ActivityModified()) {
    const int answer = MessageBox(Handle(), Lstr(615), LstrByName("CloseResults"), 0x03 | 0x20);
    // Answers 2 and 0 keep the activity open. 6 saves first, and a save that fails or is cancelled
    // stops the closing too. Any other answer closes without saving.
    if (answer == 2 || answer == 0) return false;
    if (answer == 6 && !SaveResults()) return false;
  }
  // Waits until the close is certain, so a cancelled question does not switch the folder.
  if (!NewFolder.empty() && !SameText(NewFolder, ProgramSettings().ProjectFolder)) {
    SetProjectFolder(NewFolder);
    ShowFolderStart();
  }
  if (ShowStartScreen) ShowNoActivityLayout();
  // Held until the scope exit below releases it, so the lock is paired even if a step throws.
  ChangeCloseLock(true);
  TScopeExit after([this] {
    ChangeCloseLock(false);
    SetBarMode(0);
    ResourcesWarned = false;
  });
  // The panes show items of the activity, so they are reset while it is still current.
  ResetStandingPanes();
  // ResetRun is called twice on purpose of order: here it still finds the activity and stores the
  // panes' data back; after SetCurrent(nullptr) it makes a run store tied to no activity or box
  // window.
  ResetRun();
  PreviousMeasurements()->Clear();
  // Stops the ticks until the next opening calls StartPollTimer.
  Timer2->SetEnabled(false);
  TActivity::SetCurrent(nullptr);
  SetInterfaceNotListed(false);
  ResetRun();
  initcardint();
  ComposeTitle("");
  SetResultsUnsaved(false);
  // The first row is replaced, not added to, so repeated closing does not pile up headings.
  if (ActivityFiles->Items().Count() > 0) ActivityFiles->Items().Delete(0);
  ActivityFiles->Items().Insert(0, LstrByName("ActivitiesHeading"));
  ActivityFiles->SetItemIndex(0);
  return true;
}

// ---- replacing a pane -------------------------------------------------------------------------

void TMainWindow::MakeNewQuad(TPaneServices* Pane, const TKwadrantIndeling& Description) {
  const int32_t quadrant = QuadIndexOf(Pane);
  // Quadrant 0 means the pane is in none, so there is no place to put a new one.
  if (quadrant == 0) return;
  // The slot is kept by position: a cleared quadrant number would name the next pane.
  auto at = std::find(slots_.begin(), slots_.end(), Pane);
  if (at == slots_.end()) return;
  TPaneServices* made = nullptr;
  {
    TWaitCursor wait;
    bool mayClose = false;
    try {
      mayClose = Pane->CanClose();
    } catch (const EAbort&) {
      mayClose = false;
    }
    if (mayClose) {
      TActivity* activity = TActivity::Current();
      TObject* item = nullptr;
      // With an empty or unknown name the item stays null, and the new pane is asked for without a
      // table.
      if (activity && activity->Tables && !Description.Name().empty())
        item = activity->Tables->FindTable(Description.Name());
      switch (Description.Kind) {
        case pkEMPTY:
          made = MakePane(pkEMPTY, Pane, nullptr);
          break;
        case pkGRAPH:
          made = MakePane(pkGRAPH, Pane, item);
          break;
        case pkTABLE:
          made = MakePane(pkTABLE, Pane, item);
          break;
        default:
          break;
      }
    }
  }
  // Reached with null if the old pane refused to close, the kind is not one of the three above or
  // MakePane made nothing. slots_ is still unchanged then, and the wait cursor has already gone
  // with its block.
  if (!made) throw Exception("Internal error -- p = nil in MakeNewQuad");
  *at = made;
  made->UpdateQuad();
}

// ---- the tick ---------------------------------------------------------------------------------

uint16_t TMainWindow::PollInterval() const {
  TBoxWindow* box = BoxWindow();
  if (!box || !box->box) return ProgramSettings().PollIntervalWithoutInterface;
  // The longer interval wins: 50 from the box and 100 from the settings give 100.
  return std::max(box->box->UpdateTimer, ProgramSettings().UpdateTimer);
}

void TMainWindow::StartPollTimer() {
  Timer2->SetInterval(PollInterval());
  Timer2->SetEnabled(true);
}

void TMainWindow::Timer2Timer(TObject*) {
  // A tick that arrives while an earlier one is still at work, for instance through a nested
  // message loop, is dropped.
  if (tickBusy_) return;
  tickBusy_ = true;
  TScopeExit done([this] { tickBusy_ = false; });
  if (!TriggerArmed || shell::DriverMessageShowing() || PrimaryMouseButtonDown()) return;
  shell::RefreshNonModalMessage();
  // Points are taken in before the inputs and panes are updated, so the refresh below already sees
  // the new rows.
  if (InterfaceStarted()) Run().PointIntake(false);
  SelectPointIndex(0);
  if (TBoxWindow* box = BoxWindow()) box->UpdateInputs();
  // Idle: the panes tick and detection may run. During a run or manual measurement detection is
  // left out and the panes follow the row count instead.
  if (!RunActive() && !InterfaceStarted() && !ManualRun()) {
    TickPanes();
    if (!Detecting) {
      // RunDetection leaves the countdown at 11 and the decrement makes it 10. Ten more idle ticks
      // bring it to 0 and the next one detects again, so a detection comes every eleventh idle
      // tick.
      if (DetectionCountdown < 1) RunDetection();
      --DetectionCountdown;
    }
    if (TPaneServices* sensors = slots_[slotSensors]) sensors->Tick();
  } else {
    RefreshPanes();
    if (TPaneServices* sensors = slots_[slotSensors]) sensors->UpdateQuad();
  }
  ResetPointIndex();
}

void TMainWindow::TickPanes() {
  TBoxWindow* box = BoxWindow();
  // A box that cannot stand by keeps the shown panes from ticking; without a box they do tick.
  if (box && box->box && !box->box->CanStandBy()) return;
  for (TPaneServices* pane : slots_)
    if (ShowsItem(pane)) pane->Tick();
}

void TMainWindow::RefreshPanes() {
  tMeasureColl* run = CurrentMeasurement();
  const int32_t rows = run && run->Count > 0 ? run->RowCount() : 0;
  // An unchanged row count needs only a tick. When it goes from 20 to 21, the tables get the new
  // count first and then the panes are redrawn, so they never draw with the old one.
  if (rows == LastRowCount) {
    TickPanes();
    return;
  }
  LastRowCount = rows;
  if (TActivity* activity = TActivity::Current(); activity && activity->Tables)
    for (int32_t i = 0; i < activity->Tables->Count; ++i)
      if (TTable* t = activity->Tables->Table(i)) t->Columns->UpdateRowCount(rows);
  for (TPaneServices* pane : slots_)
    if (ShowsItem(pane)) pane->UpdateQuad();
}

// Brings the run's bookkeeping back to its start and makes a new run store. It may be called
// without an activity; the store is then made with null for both activity and box window.
void TMainWindow::ResetRun() {
  LastRowCount = 0;
  RunClock.ZeroAtFirstPoint = false;
  RunClock.TimeZeroTaken = false;
  FirstPointSeen = false;
  EventChannelIndex = -1;
  ResetMeasurementClock();
  TActivity* activity = TActivity::Current();
  // Before the new store is made, so the panes' data is in the activity by then.
  if (activity) StoreBackAll();
  CreateRunStore(activity, BoxWindow());
}

void TMainWindow::RunDetection() {
  // Keeps a tick that comes in during detection from starting a second one. The scope exit clears
  // it and restarts the countdown even if ApplyDetection throws.
  Detecting = true;
  TScopeExit done([this] {
    Detecting = false;
    DetectionCountdown = 11;
    if (TPaneServices* sensors = slots_[slotSensors]) sensors->CheckAllSensors();
    RefreshActivityTree();
  });
  if (TBoxWindow* box = BoxWindow()) box->ApplyDetection();
}

void TMainWindow::SelectPointIndex(int32_t Index) {
  TBoxWindow* box = BoxWindow();
  if (!box || !box->Board()) return;
  // Index 0 is accepted whenever there is a board; other points can be chosen only once the
  // interface has started.
  if (Index != 0 && !InterfaceStarted()) return;
  box->Board()->SetMeasurementIndex(Index);
}

double TMainWindow::RawRunTime(bool Measured) {
  TBoxWindow* box = BoxWindow();
  return ::RawRunTime(Measured, box ? box->Board() : nullptr);
}

double TMainWindow::RunTime(bool Measured) {
  TBoxWindow* box = BoxWindow();
  // Takes RunClock along, whose flags ResetRun clears for each new run.
  return ::RunTime(RunClock, Measured, box ? box->Board() : nullptr, TActivity::Current());
}

// ---- channel information -------------------------------------------------------------------------

TChannelInfo TMainWindow::ChannelInfo(uint8_t Kind, uint16_t Number, const std::string& Name, bool Normalize) const {
  // The four pointers are looked up at each call, because opening and closing replace them; any of
  // them may be null.
  return ChannelInformation({BoxWindow(), timeSensor_.get(), TActivity::Current(), CurrentMeasurement()}, Kind,
                            Number, Name, Normalize);
}

uint8_t TMainWindow::ChannelKindCode(const TChanDescription& Source) const {
  return ChannelKindCodeOf({BoxWindow(), timeSensor_.get(), TActivity::Current(), CurrentMeasurement()}, Source);
}

// Reads at the point index currently selected on the board; choosing it is up to the caller. A
// missing box or board and other kinds of channel give 0.
double TMainWindow::ChannelValueAt(const TChanDescription& Source) {
  TBoxWindow* box = BoxWindow();
  switch (Source.Kind) {
    case ChanKind::Sensor:
      // Sensor channel 0 is the time. With a TimeScale of 1000, a run time of 2.5 gives 2500.
      if (Source.Number == 0) return RunTime(true) * TimeScale;
      return box ? box->CurrentValueAt(Source.Number) : 0.0;
    case ChanKind::DigitalInputs:
      return box && box->Board() ? static_cast<double>(box->Board()->GetMeasuredInBits()) : 0.0;
    case ChanKind::DigitalOutputs:
      return box && box->Board() ? static_cast<double>(box->Board()->GetMeasuredOutBits()) : 0.0;
    default:
      return 0.0;
  }
}

double TMainWindow::ChannelValueNow(const TChanDescription* Source) const {
  // NaN marks the absence of a channel, unlike the 0 that ChannelValueAt gives for a missing box.
  if (!Source) return std::nan("");
  // Reading the time moves the run's time bookkeeping, as every read of the run's time does.
  auto* self = const_cast<TMainWindow*>(this);
  if (Source->Kind == ChanKind::Sensor && Source->Number == 0) return self->RunTime(false) * TimeScale;
  TBoxWindow* box = BoxWindow();
  // Index 0 is selected for this one reading, and the scope exit puts the former index back. The
  // return value is computed before that happens, so it still belongs to index 0.
  const int32_t kept = box && box->Board() ? box->Board()->MeasuredIndex : 0;
  if (box && box->Board()) box->Board()->SetMeasurementIndex(0);
  TScopeExit restore([&] {
    if (box && box->Board()) box->Board()->SetMeasurementIndex(kept);
  });
  return self->ChannelValueAt(*Source);
}

int32_t TMainWindow::ExpectedPointCount() const {
  return ::ExpectedPointCount(TActivity::Current(), CurrentMeasurement());
}

void TMainWindow::InstallDocumentServices() {
  // Starts from a copy of the installed services and replaces only some entries, so the others
  // keep working. Each lambda looks up MainWindow() when called and gives an empty answer if there
  // is none.
  TShellServices services = *ShellServices();
  services.ChannelInfo = [](uint8_t kind, uint16_t number, const std::string& name) {
    return MainWindow() ? MainWindow()->ChannelInfo(kind, number, name) : TChannelInfo{};
  };
  services.ChannelObject = [](uint8_t position) { return MainWindow() ? MainWindow()->ChannelObject(position) : nullptr; };
  services.BoxWindowBusy = [](bool busy) {
    if (MainWindow()) MainWindow()->BoxWindowBusy = busy;
  };
  services.ChannelChange = [](bool begin, const std::vector<int32_t>& positions) {
    if (!MainWindow()) return;
    // The list becomes a set, so a position named twice counts once.
    if (begin)
      MainWindow()->BeginChannelChange(std::set<int32_t>(positions.begin(), positions.end()));
    else
      MainWindow()->EndChannelChange();
  };
  services.TimeChannelSensor = [] {
    return MainWindow() ? static_cast<TObject*>(MainWindow()->TimeChannelSensor()) : nullptr;
  };
  InstallShellServices(std::move(services));
  TDataServices data = *DataServices();
  data.ChannelKindCode = [](const TChanDescription& source) -> uint8_t {
    return MainWindow() ? MainWindow()->ChannelKindCode(source) : 8;
  };
  InstallDataServices(std::move(data));
}

// ---- messages of this share ------------------------------------------------------------------------

platform::LRESULT TMainWindow::MeasurementOptionsChanged(platform::WPARAM WParam, platform::LPARAM LParam) {
  // Gathers what changed for WM_SENSOR_CHANGED: 3 for a WParam of 0, 4 for another unit index, 16
  // for another unit text. A WParam of 0 with only the index changed gives 7.
  uint8_t flags = 0;
  if (timeSensor_) {
    // Copied before SetUpTimeChannel, which may change both, so they can be compared afterwards.
    const int32_t unitIndex = timeSensor_->UnitIndex;
    const std::string unit = timeSensor_->Unit;
    SetUpTimeChannel();
    if (WParam == 0) flags |= 3;
    if (timeSensor_->UnitIndex != unitIndex) flags |= 4;
    if (timeSensor_->Unit != unit) flags |= 16;
  }
  // Clears the runs before the messages below go out, so their receivers already find the new,
  // empty store.
  if (WParam == 0) {
    ResetRun();
    PreviousMeasurements()->Clear();
  }
  if (flags != 0) platform::SendMessage(Handle(), platform::WM_SENSOR_CHANGED, 0, flags);
  if (WParam == 0) platform::SendMessage(Handle(), platform::WM_ZOOM_OUT_CHANNEL, 0, 0);
  return BroadcastToPanes(platform::WM_MEASUREMENT_OPTIONS_CHANGED, WParam, LParam);
}

// ---- commands ---------------------------------------------------------------------------------

void TMainWindow::EraseAllValuesClick() {
  tMeasureColl* run = CurrentMeasurement();
  // The question is skipped when there are no measured values; otherwise only answer 6 goes on.
  const bool values = run && run->Count > 0 && run->RowCount() > 0;
  if (values && MessageBox(Handle(), Lstr(635), Lstr(634), 0x04 | 0x20) != 6) return;
  EraseAllValues();
}

// Erases without asking; EraseAllValuesClick puts the question first. Marking the activity as
// modified makes a later close ask about saving.
void TMainWindow::EraseAllValues() {
  if (TActivity* activity = TActivity::Current()) activity->SetModified(true);
  PreviousMeasurements()->Clear();
  ResetRun();
}

void TMainWindow::DeletePreviousRunsClick() { PreviousMeasurements()->Clear(); }

void TMainWindow::OpenActivityItemClick(TObject*) { OpenActivityDialogAndOpen(LastOpenedFile); }

void TMainWindow::NewNotesClick(TObject*) {
  TActivity* activity = TActivity::Current();
  if (!activity || !activity->Notes) return;
  std::string name = Lstr(698);
  activity->Notes->MakeNameUnique(name, nullptr, true);
  // The dialog works on this element directly. Until it is inserted the unique_ptr owns it, so
  // leaving the dialog without Ok also frees it.
  auto notes = std::make_unique<tNotesFatElement>(name, "", "");
  if (ExecuteDialog(Create<TPicAnimChange>(this, LstrByName("NewNotes"), notes.get(), activity->Notes.get())) !=
      ModalResult::Ok)
    return;
  // Kept for the wait record, as the unique_ptr is empty after release. The release follows only a
  // successful Insert; a refused element is still freed here.
  tNotesFatElement* element = notes.get();
  if (!activity->Notes->Insert(notes.get())) return;
  (void)notes.release();
  PostWaitRec(std::make_unique<TWaitRec>(wkNotes, element, 0));
}

void TMainWindow::AddPictureFileClick(TObject*) {
  TActivity* activity = TActivity::Current();
  if (!activity || !activity->Bitmaps) return;
  std::string file;
  auto* dialog = Create<tIoDlg>(file, nullptr, FileKind::Picture, Lstr(656), false);
  if (ExecuteIoDialog(dialog) != ModalResult::Ok || file.empty()) return;
  std::string name = NameOf(file);
  // Only the last extension goes: "scope.v2.bmp" becomes "scope.v2".
  if (const size_t dot = name.find_last_of('.'); dot != std::string::npos) name.erase(dot);
  activity->Bitmaps->MakeNameUnique(name, nullptr, true);
  auto element = std::make_unique<tFileDescriptionFatElement>(file, name, file, FileStampText(file), 1, false);
  TObject* target = element.get();
  if (!activity->Bitmaps->Insert(element.get())) return;
  (void)element.release();
  PostWaitRec(std::make_unique<TWaitRec>(wkPicture, target, 0));
}

bool TMainWindow::IsResultDocument() const {
  TActivity* activity = TActivity::Current();
  // Judged by the file name alone, whether or not any values have been measured.
  return activity && IsResultFileName(activity->FileName);
}

void TMainWindow::SetAlwaysMonitor(bool Value) {
  if (TActivity* activity = TActivity::Current()) activity->Options.AlwaysMonitor = Value ? 1 : 0;
}

void TMainWindow::SetBoxMeasureMode() {
  TActivity* activity = TActivity::Current();
  TBoxWindow* box = BoxWindow();
  if (!activity || !box) return;
  const toptionsrec& o = activity->Options;
  // Applies only with Kind 1, MeasureMode 1 and a box that lacks CanRelativeCounter: the box
  // window then gets ResetCountersEachInterval. In every other case it gets 0, which also ends a
  // mode set earlier.
  const bool relative = o.Kind == 1 && o.MeasureMode == 1 && box->box && !box->box->CanRelativeCounter;
  box->SetMeasureMode(relative ? o.ResetCountersEachInterval : 0);
}
