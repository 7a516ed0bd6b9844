#pragma once
// "Formula Editor": the formula of a formula column tapped together from lists of the column
// names, the operators and the functions, inserted at the caret; Constants appends a constant's
// value. OK hands the text back; the caller checks it.
#include <cstdint>
#include <string>
#include <vector>

#include "shell/dialogs/KestoDialog.h"

class TFormulaEditor : public TKestoDialog {
public:
  // ErrorStart, ErrorEnd: 1-based byte positions of the formula's error (0: none), as the
  // formula check reports them; the edit marks those characters.
  TFormulaEditor(TComponent* AOwner, std::string& AFormula, uint16_t AErrorStart, uint16_t AErrorEnd,
                 std::vector<std::string> AVariables, bool AMoreFunctions, bool AMoreOperators, bool AQuoteNames);

  TEdit* id_edit;
  TPanel* btnPanel;
  TSpeedButton* SpeedButton1;
  TListBox* liVars;
  TListBox* liOps;
  TListBox* liFuns;
  TListBox* liOpers;
  TButton* DatabaseBtn;

  void AfterCreate() override;
  void Setup() override;
  bool Apply() override;

  // The tapped list's selected item at the caret.
  void liVarsMouseDown(TListBox* List);
  void SpeedButton1Click(TObject* Sender);
  void DatabaseBtnClick(TObject* Sender);

private:
  std::string& formula_;
  uint16_t errorStart_;
  uint16_t errorEnd_;
  std::vector<std::string> variables_;
  bool moreFunctions_;
  bool moreOperators_;
  bool quoteNames_;
  // The formula's selection when the edit lost the focus (a tapped list takes it); the edit
  // itself then holds only the caret at its end.
  struct TSelection {
    int32_t Start = -1, Length = 0;
  } leftSelection_;
};
