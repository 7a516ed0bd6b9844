// The diagram's commands from its pop-up menu and its grid button: editing the diagram and its
// style, deleting it, erasing its values, copying a column, deleting earlier runs and the
// background graph.
#include <limits>

#include "data/activity/ActivityServices.h"
#include "data/tables/ColumnCollection.h"
#include "data/tables/TabDiagColl.h"
#include "data/tables/Table.h"
#include "data/tables/TableNotices.h"
#include "diagram/graph/Graph.h"
#include "foundation/services/MainWindowServices.h"
#include "foundation/text/LanguageFile.h"
#include "platform/lcl/Buttons.h"
#include "platform/lcl/Menus.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"
#include "shell/dialogs/MessageBoxes.h"
#include "shell/mainwindow/Creators.h"
#include "shell/panes/PaneHost.h"
#include "shell/panes/model/ActivityItems.h"

namespace {

// The Win32 message box values: 4 and 0x20 join to 0x24, yes and no buttons with the question
// icon.
constexpr uint32_t MbYesNo = 4, MbQuestion = 0x20;
constexpr int IdYes = 6;

void SendItemChanged(TTable* Table, uint32_t Flags) {
  platform::SendMessage(MainWindowHandle(), platform::WM_ITEM_CHANGED, Flags,
                        std::make_unique<TTableNotice>(TableIdentity(Table)));
}

}  // namespace

void TGraph::EditDiagramClick(TObject*) {
  StopScanning();
  const auto creators = MainWindowCreators();
  if (!Table || !creators->EditDiagram) return;
  TTable* table = Table;
  uint8_t resultFlag = 0;
  // The pane can let go of its table while the editor is open, hence the second test of Table; any
  // result but mrOk also stops here, with no notice sent.
  if (creators->EditDiagram(this, table, resultFlag) != mrOk || !Table) return;
  SendTableNotice(platform::WM_TABLE_COLUMNS_CHANGED, Table);
  // The flag moves up two bits: 1 arrives as 4, and 0 stays 0.
  SendItemChanged(Table, static_cast<uint32_t>(resultFlag) * 4);
  if (Table) Table->SetModified(true);
}

void TGraph::DiagramStyleClick(TObject*) {
  StopScanning();
  const auto creators = MainWindowCreators();
  // Unlike the editor, the style dialog is opened only when the table has a y column.
  if (!Table || !creators->DiagramStyle || !Table->Columns->FirstYColumn()) return;
  TTable* table = Table;
  if (creators->DiagramStyle(this, table, Table->Grid) != mrOk || !Table) return;
  SendTableNotice(platform::WM_TABLE_COLUMNS_CHANGED, Table);
  SendItemChanged(Table, 0);
  if (Table) Table->SetModified(true);
}

void TGraph::DeleteDiagramClick(TObject*) {
  TActivityServices* activity = CurrentActivity();
  if (!Table || !activity) return;
  // Asks, tells the panes (this one lets go of its table) and frees the table.
  DeleteActivityItem(Table, activity->TablesAndDiagrams());
}

void TGraph::EraseAllValuesClick(TObject*) {
  if (!Table) return;
  // The sketch goes first, whatever the answer to the question further down.
  ErasePredictionClick(nullptr);
  // Tables with FixedRows at -1 leave the erasing to the pane host; for others the columns are
  // recalculated here after a Yes.
  if (Table->Columns->FixedRows == -1) {
    if (TPaneHost* host = PaneHost()) host->EraseAllValuesClick();
  } else if (::MessageBox(Handle(), Lstr(863), Lstr(864), MbYesNo | MbQuestion) == IdYes) {
    Table->Columns->RecalcAll();
    Redraw();
    SendTableNotice(platform::WM_TABLE_DATA_CHANGED, Table);
  }
  // Focus returns to the diagram after either branch, also after a No.
  SetFocus();
}

void TGraph::CopyColumn(int32_t Index) {
  if (!Table || Index < 0 || Index >= Table->Columns->Count) return;
  StopScanning();
  const std::string name = Table->Column(Index)->Name;
  // Goes in as the suggested name and comes out as the one entered; a cancelled query leaves the
  // table alone.
  std::string value = LstrFmt(582, name);
  const std::string caption = CopyColumnItem ? CopyColumnItem->Caption() : std::string();
  if (!shell::QueryValue(caption, LstrByNameFmt("CopyingColumn", name), value, 8, std::numeric_limits<int32_t>::min(),
                         std::numeric_limits<int32_t>::max(), {})) return;
  Table->CopyColumnAsValues(Index, value);
}

void TGraph::DeletePreviousRunsClick(TObject*) {
  if (TPaneHost* host = PaneHost()) host->DeletePreviousRunsClick();
}

void TGraph::DeleteImportedClick(TObject*) {
  if (Table) Table->DeleteBackgroundGraph();
}

void TGraph::GridButtonMouseUp() {
  if (!Table) return;
  Table->Grid = GridButton->Down();
  SendItemChanged(Table, 0);
  if (Table) Table->SetModified(true);
}

void TGraph::FillCopyColumnItem() {
  // A hidden item keeps its old sub-items, so its visibility must be settled before this runs.
  if (!CopyColumnItem || !CopyColumnItem->Visible() || !Table) return;
  CopyColumnItem->Clear();
  for (int32_t i = 0; i < Table->Columns->Count; ++i) {
    TMenuItem* child = CopyColumnItem->Add(Table->Column(i)->Name);
    // i is captured by value, so each sub-item keeps its own column; CopyColumn checks the index
    // again when clicked.
    child->OnClick = [this, i](TObject*) { CopyColumn(i); };
  }
}
