#include "panes/definition/DatabaseDlg.h"

#include "foundation/services/Paths.h"
#include "foundation/services/SettingsServices.h"
#include "foundation/text/LanguageFile.h"
#include "foundation/text/MDConstants.h"
#include "measure_ui/forms/FormParts.h"

namespace {

constexpr int32_t ColumnWidths[] = {57, 81, 81, 196};

}  // namespace

TDatabaseDlg::TDatabaseDlg(TComponent* AOwner, std::string& AValue, std::string& ASymbol, std::string& AUnit,
                           std::string& AQuantity)
    : TKestoDialog(AOwner), value_(AValue), symbol_(ASymbol), unit_(AUnit), quantity_(AQuantity) {
  SetName("DatabaseDlg");
  SetCaption("Database");
  SetClientSize(320, 214);
  KeyboardMode = 1;
  grid = MakeControl<TStringGrid>(this, this, "grid", 1, 0, 318, 214);
  grid->SetColCount(4);
  for (int32_t c = 0; c < 4; ++c) grid->SetColWidths(c, ColumnWidths[c]);
  grid->SetOptions(goVertLine | goHorzLine | goRowSelect);
  grid->OnDblClick = [this](TObject* s) { gridDblClick(s); };
  SelectBtn = MakeControl<TButton>(this, this, "SelectBtn", 330, 20, 75, 25, "Insert");
  SelectBtn->Default = true;
  SelectBtn->ModalResult = mrOk;
  CancelBtn = MakeControl<TButton>(this, this, "CancelBtn", 330, 50, 75, 25, "Cancel");
  CancelBtn->Cancel = true;
  CancelBtn->ModalResult = mrCancel;
  constants_ = std::make_unique<TMDConstants>(JoinPath(ProgramFolder(), "constants.ini"));
  sectionNames_ = constants_->SectionNames();
  grid->SetRowCount(2);
  grid->SetFixedRows(1);
  const int texts[] = {5531, 5528, 5529, 5532};
  for (int32_t c = 0; c < 4; ++c) grid->SetCells(c, 0, Lstr(texts[c]));
  FillGrid();
  grid->SetRow(1);
}

TDatabaseDlg::~TDatabaseDlg() = default;

void TDatabaseDlg::FillGrid() {
  int32_t row = 1;
  for (int i = 0; i < constants_->Count(); ++i, ++row) {
    const auto c = constants_->Items(i);
    grid->SetRowCount(row + 1);
    const std::string* cells[] = {&c->Symbol, &c->Value, &c->Unit, &c->Quantity};
    for (int32_t col = 0; col < 4; ++col) grid->SetCells(col, row, *cells[col]);
  }
  if (row == 1)
    for (int32_t col = 0; col < 4; ++col) grid->SetCells(col, 1, "");
}

bool TDatabaseDlg::Apply() {
  const int32_t row = grid->Selection().Top;
  if (row < 1) return true;
  symbol_ = grid->Cells(0, row);
  value_ = grid->Cells(1, row);
  unit_ = grid->Cells(2, row);
  quantity_ = grid->Cells(3, row);
  return true;
}

void TDatabaseDlg::gridDblClick(TObject*) { SelectBtn->Click(); }
