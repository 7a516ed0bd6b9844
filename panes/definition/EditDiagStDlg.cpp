#include "panes/definition/EditDiagStDlg.h"

#include "data/tables/ColumnCollection.h"
#include "data/tables/ColumnType.h"
#include "data/tables/Table.h"
#include "platform/rtl/Exceptions.h"

namespace {

TTable* Checked(TTable* Table) {
  if (!Table || Table->Columns->Count < 2) Abort();
  return Table;
}

uint8_t unreadFlag = 0;

}  // namespace

TEditDiagStDlg::TEditDiagStDlg(TComponent* AOwner, TTable*& ATableVar, TTable* ATable, bool& AGridFlag)
    : TEditDiagDlg(AOwner, ATableVar, unreadFlag), table_(Checked(ATable)), gridFlag_(AGridFlag) {
  SetName("EditDiagStDlg");
  SetCaption("Diagram Style");
  HelpTopic = 156;
  IsTableDialog = false;
  IsDiagramDialog = false;
  Definition().AutoRenameDuplicate = true;
  Definition().StyleOnly = true;
  // Right under the column list, as the frame stood at the top of the column group.
  StyleFrame->SetTop(id_Nummer->Top() + id_Nummer->Height() + 1);
}

void TEditDiagStDlg::Setup() {
  severalY_ = table_->Columns->HasSeveralYColumns();
  TEditDiagDlg::Setup();
  ch_GridVisible->SetChecked(gridFlag_);
  Definition().GridVisible = gridFlag_;
  if (!severalY_) {
    id_Nummer->Hide();
    st_WhichColumn->Hide();
    StyleFrame->SetTop(StyleFrame->Top() - id_Nummer->Height() * 3 / 4);
    patchPanel->Hide();
  } else {
    patchPanel->Show();
  }
  TColumnCollection& w = Definition().Working();
  TColumnType* first = w.FirstYColumn();
  Definition().CurrentIndex = first ? w.IndexOfPointer(static_cast<TObject*>(first)) : 0;
  SelectListEntry(Definition().CurrentIndex);
  // The dialog ends below the frame.
  SetClientSize(ClientWidth(), capPanel->Height() + StyleFrame->Top() + StyleFrame->Height() + 4);
  ShowColumn();
}

void TEditDiagStDlg::AddColumnLabel(int32_t Index) {
  TColumnCollection& w = Definition().Working();
  const TColumnType* c = w.Column(Index);
  if (c == w.XColumn() || c->Kind() == ChanKind::Manual || c->Hidden) return;
  TEditDiagPrim::AddColumnLabel(Index);
}

void TEditDiagStDlg::UpdateControls() {
  TShowFlags f{};
  f.P1 = false;
  f.P3 = true;
  f.P4 = severalY_;
  f.P9 = true;
  ShowControls(f);
  ch_GridVisible->Show();
  ch_KeepRatio->Hide();
}

bool TEditDiagStDlg::Apply() {
  if (!TEditDiagDlg::Apply()) return false;
  gridFlag_ = Definition().GridVisible;
  return true;
}
