#pragma once
// The dialog in which a table or a diagram gets its name, display flags and up to eight columns
// with their sources, names, units, ranges, axis roles and styles. It edits a working copy
// (TTableDefinition); OK commits it, Cancel leaves the activity as it was. The table and diagram
// dialogs derive from it and choose what is shown.
#include <cstdint>
#include <memory>

#include "panes/definition/GraphStyleFrame.h"
#include "panes/definition/SourceEnvironment.h"
#include "panes/definition/model/SourceList.h"
#include "panes/definition/model/TableDefinition.h"
#include "shell/dialogs/KestoDialog.h"

class TTable;
class TTabDiagColl;

class TEditDiagPrim : public TKestoDialog {
public:
  // TableVar: the caller's table variable (nil: a new table is made there); NewNameText: the
  // language text new names are made from; ResultFlag: set to 1 when the time unit changed.
  TEditDiagPrim(TComponent* AOwner, TTable*& ATableVar, TTabDiagColl* ATables, uint16_t ANewNameText,
                uint8_t& AResultFlag, bool ATableDialog, bool ADiagramDialog);

  TLabel* st_name;
  TEdit* id_StuffName;
  TCheckBox* ch_GridVisible;
  TCheckBox* ch_KeepRatio;
  TCheckBox* ch_ShowLineNumbers;
  TCheckBox* ch_ShowColLetters;
  TLabel* st_WhichColumn;
  TListBox* id_Nummer;
  TPanel* patchPanel;
  TLabel* st_Connection;
  TComboBox* id_MeterOmsY;
  TLabel* st_axis;
  TRadioButton* rd_xaxis;
  TRadioButton* rd_primary;
  TRadioButton* rd_secondary;
  TRadioButton* rd_invisible;
  TCheckBox* ch_Hidden;
  TLabel* st_formula;
  TEdit* id_FormulaY;
  TSpeedButton* FormulaWBtn2;
  TButton* FormulaWizardBtn;
  TLabel* st_NumberOfRows;
  TEdit* id_NumberOfRows;
  TLabel* st_columntext;
  TEdit* id_MainTextY;
  TLabel* st_SubTitle;
  TEdit* id_SubTextY;
  TComboBox* id_timeUnit;
  TLabel* st_Decimals;
  TEdit* id_DecPlacesY;
  TSpeedButton* decUp;
  TSpeedButton* DecDown;
  TLabel* st_min;
  TEdit* id_MinY;
  TLabel* st_max;
  TEdit* id_MaxY;
  TGraphStyleFrame* StyleFrame;

  TTableDefinition& Definition() { return definition_; }
  const TVarDescList& SourceDefaults() const { return defaults_; }

  void AfterCreate() override;
  void RegisterSpinEdits() override;
  void Setup() override;
  bool Apply() override;

  // The current column into the controls, and the rules that show and enable them.
  void ShowColumn();
  virtual void ShowAxisRole();
  virtual void UpdateControls();
  // What the controls of the current column hold.
  TColumnControls ReadControls() const;
  // The list entry of a working column's index, and the working index of the selected entry.
  virtual void AddColumnLabel(int32_t Index);
  void SelectListEntry(int32_t Index);
  int32_t SelectedColumnIndex() const;
  void GoToColumn(int32_t Number);

  void id_NummerClick(TObject* Sender);
  void id_MeterOmsYChange(TObject* Sender);
  void id_timeUnitChange(TObject* Sender);
  void AxisClick(TObject* Sender);
  // The formula editor, opened again with the text just entered while the formula fails.
  void FormulaWizardBtnClick(TObject* Sender);

protected:
  struct TShowFlags {
    bool P1, P2, P3, P4, P5, P6, P7, P8, P9, P10, P11, P12;
  };
  void ShowControls(const TShowFlags& F);
  // The source selected in the Connection list; nil when none.
  std::unique_ptr<TChanDescription> SelectedSource() const;
  TShowFlags BaseFlags() const;

  bool IsTableDialog;
  bool IsDiagramDialog;

private:
  void Focus(TColumnField Field);
  TProgramSourceEnvironment env_;
  TTableDefinition definition_;
  TVarDescList defaults_;
  uint8_t& resultFlag_;
};

// "Create/Edit a Table": the table view's flags, hidden columns and the row count.
class TEditTableDlg : public TEditDiagPrim {
public:
  TEditTableDlg(TComponent* AOwner, TTable*& ATableVar, int32_t AColumnIndex, uint8_t& AResultFlag);
  TButton* FontButton;
  void Setup() override;
  void UpdateControls() override;
  int32_t StartColumnNumber = 1;
};

// "Create/Edit a Diagram": grid, axes ratio, axis roles and styles.
class TEditDiagDlg : public TEditDiagPrim {
public:
  TEditDiagDlg(TComponent* AOwner, TTable*& ATableVar, uint8_t& AResultFlag);
  void Setup() override;
};

// The open activity's table collection; nil without an activity.
TTabDiagColl* ActivityTableCollection();
