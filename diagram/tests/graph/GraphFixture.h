/*
 * Stands a diagram pane in a panel on a small form, so that tests can drive it with real events,
 * messages and menu choices. A test usually makes its table first, with RunTable and perhaps
 * EarlierRun, then hands it to Pane and works on the pane it gets back. Menus are answered by a
 * script that has to be set before the pop-up opens. The pane host and that script are shared
 * beyond the fixture, so TearDown resets both.
 */
#pragma once
// The diagram pane in a slot of 320 x 190 of a form, with the diagram's pop-up menu.
#include <gtest/gtest.h>

#include <QMenu>
#include <QTest>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "data/tests/tables/TablesFixture.h"
#include "diagram/graph/Graph.h"
#include "foundation/services/MainWindowServices.h"
#include "shell/mainwindow/Creators.h"
#include "shell/dialogs/MessageBoxes.h"
#include "testing/RecordingShell.h"
#include "foundation/text/LanguageFile.h"
#include "platform/lcl/Forms.h"
#include "platform/lcl/Menus.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"
#include "platform/win/qt/Capture.h"
#include "data/measurement/MeasureColl.h"
#include "platform/ce/Clock.h"
#include "shell/mainwindow/StandInQuad.h"
#include "panes/table/model/ScanPosition.h"
#include "shell/panes/KestoGeneralPanel.h"
#include "shell/panes/model/ScanMark.h"
#include "shell/panes/PaneHost.h"
#include "shell/panes/PaneMenus.h"
#include "shell/panes/model/ActivityItems.h"
#include "shell/tests/ShellFixture.h"
#include "testing/ScreenHarness.h"

namespace {

// A host whose pop-up menu of every kind is the diagram's.
class MenuHost : public TPaneHost {
public:
  // Not owned: the fixture's menu_ keeps the menu alive.
  TPopupMenu* Menu = nullptr;
  int NewDiagrams = 0;
  TPopupMenu* PaneMenu(uint8_t) const override { return Menu; }
  void NewDiagramClick() override { ++NewDiagrams; }
};

class GraphTest : public TablesFixture {
protected:
  void SetUp() override {
    TablesFixture::SetUp();
    menu_ = std::make_unique<TPopupMenu>(nullptr);
    FillPaneMenu(menu_.get(), miGraph);
    host_.Menu = menu_.get();
    SetPaneHost(&host_);
    form_ = Create<TForm>(nullptr);
    form_->SetBorderStyle(bsNone);
    form_->SetBounds(0, 0, 320, 240);
    form_->Show();
    slot_ = Create<TPanel>(form_);
    slot_->SetParent(form_);
    // The slot starts 25 below the form's top, so a point in the pane lies 25 lower on the form:
    // (80, 40) becomes (80, 65).
    slot_->SetBounds(0, 25, 320, 190);
    harness::Settle();
  }
  void TearDown() override {
    // The form goes first and takes the slot and its panes with it, while the host and the menu
    // they may still ask for exist.
    FreeAndNil(form_);
    harness::Settle();
    SetPaneHost(nullptr);
    TKestoGeneralPanel::ResetPopupScript();
    TablesFixture::TearDown();
  }

  // Time on x, sensor 1 on the left axis, `rows` points so far, a fixed view of 0..20 by 0..200.
  TTable& RunTable(int32_t rows) {
    KnowSensor(1, "Force", "N");
    AddSensorChannel(1);
    // Rows count from 1, with time r and force 10 r: row 5 reads 5 and 50. Twenty rows end exactly
    // in the view's corner, 20 and 200.
    for (int32_t r = 1; r <= rows; ++r) AddPoint(r, {10.0 * r});
    auto cols = std::make_unique<TColumnCollection>(10, 10, -1);
    AddMeasured(*cols, "t", 0, AxisX);
    AddMeasured(*cols, "F", 1);
    TTable& t = NewTable("M", std::move(cols));
    t.Setup();
    t.Columns->UpdateRowCount(Run().RowCount());
    t.Columns->UpdateScales();
    t.Columns->XMin = 0;
    t.Columns->XMax = 20;
    t.Columns->Y1Min = 0;
    t.Columns->Y1Max = 200;
    return t;
  }

  TGraph* Pane(TObject* Item) {
    // Null when the item does not resolve to a table; the caller gets that null back.
    TGraph* g = TGraph::CreateStanding(slot_, Item);
    if (g) {
      g->SetParent(slot_);
      g->SetBounds(0, 0, 320, 190);
      harness::Settle();
    }
    return g;
  }

  // The items the menu shows when it opens, and a choice made in it.
  std::set<std::string> OpenMenu(TGraph* g, const std::string& choice = "") {
    std::set<std::string> shown;
    // The script runs inside PopupAtControl below, so the locals it captures by reference are
    // still alive. The name it returns is the item chosen.
    TKestoGeneralPanel::ScriptNextPopup([&](TPopupMenu& m) {
      std::function<void(TMenuItem*)> walk = [&](TMenuItem* parent) {
        for (int32_t i = 0; i < parent->Count(); ++i) {
          TMenuItem* item = parent->Items(i);
          // Skips the item's children too, so an entry in a hidden submenu does not count as
          // shown.
          if (!item->Visible()) continue;
          if (item->Caption() != "-") shown.insert(item->Name());
          walk(item);
        }
      };
      walk(m.Items());
      return choice;
    });
    g->PopupAtControl(g);
    return shown;
  }
  // The menu as it shows when it opens.
  static QImage MenuPicture(TGraph* g) {
    QImage shot;
    TKestoGeneralPanel::ScriptNextPopup([&](TPopupMenu& m) {
      QMenu menu;
      FillQtMenu(menu, *m.Items());
      menu.ensurePolished();
      menu.adjustSize();
      shot = menu.grab().toImage();
      return std::string();
    });
    g->PopupAtControl(g);
    return shot;
  }
  // An earlier run of the same times with F = 5 t (every second time moved by 0.5 when Shifted).
  static void EarlierRun(TTable& T, int32_t Rows, bool Shifted) {
    auto m = std::make_unique<tMeasureColl>();
    m->AddChannel(std::make_unique<TChanDescription>(ChanKind::Sensor, 1, "", nullptr));
    for (int32_t r = 1; r <= Rows; ++r) {
      m->AddValue(0, Shifted && r % 2 == 0 ? r + 0.5 : r, ValueStatus::Valid);
      m->AddValue(1, 0.0, ValueStatus::Valid);
      m->AddValue(2, 5.0 * r, ValueStatus::Valid);
    }
    PreviousMeasurements()->InsertAt(0, std::move(m));
    // Each column keeps its own run lists, so all of them are rebuilt after the insertion;
    // otherwise the table would not know the new run.
    for (int32_t i = 0; i < T.Columns->Count; ++i) T.Columns->Column(i)->RebuildRunLists();
  }

  MenuHost host_;
  std::unique_ptr<TPopupMenu> menu_;
  TForm* form_ = nullptr;
  TPanel* slot_ = nullptr;
};

}  // namespace
