#pragma once
// What the panes ask of the main window: the menu of a page kind, the slots, the tool-bar combos
// and the run button, the refresh of a pane's tool buttons and the pane commands.
// The main window implements it and installs itself; tests install a recording host. Each
// member's default is what a host without it answers. The run flags are foundation's
// (foundation/services/RunFlags.h).
#include <cstdint>
#include <limits>
#include <string>

class TChanDescription;
class TObject;
class TComboBox;
class TKestoGeneralPanel;
class TPaneServices;
class TPopupMenu;
class TSpeedButton;

class TPaneHost {
public:
  virtual ~TPaneHost() = default;
  // The shared pop-up menu of a page kind's category.
  virtual TPopupMenu* PaneMenu(uint8_t /*Kind*/) const { return nullptr; }
  // The slot (0..6) the pane stands in; -1 when none. The pane of a slot; nil when none.
  virtual int32_t SlotOfPane(const TPaneServices* /*Pane*/) const { return -1; }
  virtual TPaneServices* PaneInSlot(int32_t /*Slot*/) const { return nullptr; }
  // Refreshes the tool buttons when the panel is the pane of the current category.
  virtual void RefreshPaneButtons(TKestoGeneralPanel* /*Panel*/) {}
  // The tool-bar combo of a slot (1..5); nil when none. The run button.
  virtual TComboBox* ToolbarCombo(int32_t /*Slot*/) const { return nullptr; }
  virtual TSpeedButton* RunButton() const { return nullptr; }
  // The standing panes and tool bars.
  virtual void ClearToolbarCombos() {}
  virtual void ShowCurrentPane() {}
  // Makes the tool bar and pane of a slot current.
  virtual void SelectPaneBar(int32_t /*Slot*/) {}
  // Replaces the pane of a slot by a pane of the kind on Item (nil: none); nil when none was made.
  virtual TPaneServices* ReplaceSlotPane(int32_t /*Slot*/, uint8_t /*Kind*/, TObject* /*Item*/) { return nullptr; }
  // The activity commands.
  virtual void NewActivityCommand() {}
  virtual void OpenActivityCommand() {}
  virtual void OpenProjectCommand() {}
  virtual void CloseActivityCommand(bool /*ReloadList*/, bool /*AskToSave*/, bool /*NewFolder*/) {}
  virtual void ActivityOptionsCommand() {}
  virtual void SaveCommand() {}
  virtual void SaveAsCommand() {}
  virtual void AddPictureCommand() {}
  virtual void NewNotesCommand() {}
  // While an activity is being opened (its panes then show no message boxes).
  virtual bool OpeningActivity() const { return false; }
  // The activity list of a folder, and the folder it shows.
  virtual void FillActivityList(const std::string& /*Folder*/) {}
  virtual std::string CurrentFolder() const { return {}; }
  // Closes the main window (the program ends).
  virtual void CloseMainWindow() {}
  // The pane commands of the main window.
  virtual void NewDiagramClick() {}
  virtual void NewTableClick() {}
  virtual void EraseAllValuesClick() {}
  virtual void DeletePreviousRunsClick() {}
  // The measurement settings of the open activity.
  virtual void MeasurementSettingsCommand() {}
  // The current value of a channel; NaN when there is none.
  virtual double ChannelValueNow(const TChanDescription* /*Source*/) const {
    return std::numeric_limits<double>::quiet_NaN();
  }
};

// The installed host; nil while there is none.
TPaneHost* PaneHost();
void SetPaneHost(TPaneHost* Host);
