#pragma once
// The table pane of the run tests: a stand-in that calls OnUpdate on each update, so a test sees
// what the pane was shown and when, or makes it fail as a broken pane would.
#include <functional>

#include "document/activity/ScreenDivision.h"
#include "shell/mainwindow/Creators.h"
#include "shell/mainwindow/StandInQuad.h"
#include "shell/panes/Quad.h"

class TWatchingPane : public TStandInQuad {
public:
  using TStandInQuad::TStandInQuad;
  std::function<void()> OnUpdate;
  void UpdateQuad() override {
    TStandInQuad::UpdateQuad();
    if (OnUpdate) OnUpdate();
  }
};

// Installs creators that make every table pane a TWatchingPane and hand it to Made.
inline void WatchTablePanes(std::function<void(TWatchingPane&)> Made) {
  TMainWindowCreators creators;
  creators.Panes[pkTABLE] = [Made](TWinControl* Parent, TPaneServices* Old, TObject* Item) -> TPaneServices* {
    auto* pane = new TWatchingPane(nullptr, pkTABLE, Item);
    if (Old) {
      pane->SetParent(Old->Parent());
      pane->SetBounds(Old->Left(), Old->Top(), Old->Width(), Old->Height());
      TQuad::Retire(Old);
    } else {
      pane->SetParent(Parent);
      pane->SetBounds(0, 0, Parent->Width(), Parent->Height());
    }
    Made(*pane);
    return pane;
  };
  InstallMainWindowCreators(std::move(creators));
}
