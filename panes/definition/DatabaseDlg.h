#pragma once
// "Database": the user constants of "constants.ini" in a grid of symbol, value, unit and
// quantity; OK (the caption bar's or Insert) hands back the chosen row.
#include <memory>
#include <string>
#include <vector>

#include "platform/lcl/Grids.h"
#include "shell/dialogs/KestoDialog.h"

class TMDConstants;
class TStringList;

class TDatabaseDlg : public TKestoDialog {
public:
  TDatabaseDlg(TComponent* AOwner, std::string& AValue, std::string& ASymbol, std::string& AUnit,
               std::string& AQuantity);
  ~TDatabaseDlg() override;

  // Row 0 the header; a row per constant, or one empty row without any.
  TStringGrid* grid;
  TButton* SelectBtn;
  TButton* CancelBtn;

  bool Apply() override;
  void gridDblClick(TObject* Sender);

private:
  void FillGrid();
  std::unique_ptr<TMDConstants> constants_;
  std::unique_ptr<TStringList> sectionNames_;  // kept, not shown
  std::string& value_;
  std::string& symbol_;
  std::string& unit_;
  std::string& quantity_;
};
