#include "panes/startup/AddPaneCreators.h"

#include "data/tables/Table.h"
#include "document/activity/ScreenDivision.h"
#include "panes/definition/EditDiagPrim.h"
#include "panes/definition/EditDiagStDlg.h"
#include "panes/media/PictureQuad.h"
#include "panes/table/Qtable.h"
#include "panes/text/MemoQuad.h"
#include "panes/tree/ActivityQuad.h"
#include "panes/web/HTMLQuad.h"

namespace {

// A pane on Item in the place of Old, or standing in Parent.
template <class Pane>
TPaneCreator ItemPane() {
  return [](TWinControl* Parent, TPaneServices* Old, TObject* Item) -> TPaneServices* {
    return Old ? Create<Pane>(Old, Item) : Create<Pane>(static_cast<TComponent*>(Parent), Item);
  };
}

// Runs a definition dialog on a new table; the table after OK, nil after Cancel.
template <class TDialog, class... Args>
TObject* NewItem(Args... args) {
  TTable* table = nullptr;
  uint8_t resultFlag = 0;
  if (!ActivityTableCollection()) return nullptr;
  const int32_t result = ExecuteDialog(Create<TDialog>(nullptr, table, args..., resultFlag));
  return result == ModalResult::Ok ? table : nullptr;
}

}  // namespace

void AddPaneCreators(TMainWindowCreators& Creators) {
  Creators.Panes[pkTABLE] = CreateTablePane;
  Creators.Panes[pkACTIVITY] = [](TWinControl* Parent, TPaneServices* Old, TObject*) -> TPaneServices* {
    return Old ? Create<TActivityQuad>(Old) : Create<TActivityQuad>(static_cast<TComponent*>(Parent));
  };
  Creators.Panes[pkEXPLANATION] = ItemPane<TTextQuad>();
  Creators.Panes[pkNOTES] = ItemPane<TNotesQuad>();
  Creators.Panes[pkDRAWING] = ItemPane<TPictureQuad>();
  Creators.Panes[pkWEB] = ItemPane<THTMLQuad>();
  Creators.NewTable = [](platform::HWND) { return NewItem<TEditTableDlg>(0); };
  Creators.NewDiagram = [](platform::HWND) { return NewItem<TEditDiagDlg>(); };
  Creators.EditTable = [](TComponent* Owner, TTable*& Table, int32_t ColumnIndex, uint8_t& ResultFlag) {
    return ExecuteDialog(Create<TEditTableDlg>(Owner, Table, ColumnIndex, ResultFlag));
  };
  Creators.EditDiagram = [](TComponent* Owner, TTable*& Table, uint8_t& ResultFlag) {
    return ExecuteDialog(Create<TEditDiagDlg>(Owner, Table, ResultFlag));
  };
  Creators.DiagramStyle = [](TComponent* Owner, TTable*& Table, bool& Grid) {
    return ExecuteDialog(Create<TEditDiagStDlg>(Owner, Table, Table, Grid));
  };
}
