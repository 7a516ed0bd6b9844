#pragma once
// What the main window asks of a pane: a panel in its content panel with a window handle (the
// main window relays its messages to it), the page kind and item it shows, and the operations
// that the main window calls on every pane. The pane bases implement it; each operation's
// default here is what a pane without its own answers.
#include <cstdint>
#include <string>

#include "shell/panes/KestoGeneralPanel.h"

class TChanDescription;

class TPaneServices : public TKestoGeneralPanel {
public:
  TPaneServices(TComponent* AOwner, TPopupMenu* AMenu) : TKestoGeneralPanel(AOwner, AMenu) {}

  // The page kind of what it shows (pkEMPTY .. pkSENSORS, document/activity/ScreenDivision.h).
  uint8_t PageKind = 0;
  // The element it shows; nil when none. Not owned.
  TObject* Item = nullptr;

  // Brings what it shows up to date.
  virtual void UpdateQuad() {}
  // The idle tick of the main window (the diagram and the sensor pane use it).
  virtual void Tick() {}
  // The name and key of its item, for the screen division; empty without one.
  virtual std::string ItemName() const { return {}; }
  virtual std::string ItemKey() const { return {}; }
  // Its view state as the screen division keeps it.
  virtual std::string ViewState() const { return {}; }
  virtual void SetViewState(const std::string&) {}
  // The data source it shows; nil when none.
  virtual const TChanDescription* ItemSource() const { return nullptr; }
  virtual void RefreshPane() {}
  // The activity pane's new-activity command (the bottom bar's button); others do nothing.
  virtual void NewActCommand() {}
  // Whether the activity may be saved as the pane stands; Flag: the question comes from a close.
  virtual bool CanSave(bool /*Flag*/) { return true; }
  // Its state goes back into its item.
  virtual void StoreBack() {}
  virtual void ClearChanged() {}
  virtual bool IsModified() const { return false; }
  virtual bool CanClose() { return true; }
  virtual bool GetLayoutChanged() const { return false; }
  virtual void ClearLayoutChanged() {}
  // Shows its tools in the tool bar of its slot.
  virtual void ShowToolButtons() {}

  // The activity tree pane: rebuilds the tree.
  virtual void FillTree() {}
  // The sensor pane: shows the sensor of a combo index; checks every sensor.
  virtual void SelectSensor(int32_t /*Index*/) {}
  virtual void CheckAllSensors() {}
};
