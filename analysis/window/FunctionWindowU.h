#pragma once
// The base of every analysis window: one column of one table, its points loaded into the tool's
// calculation object, a small diagram, the parameter edits, Start, OK and Cancel, and the result
// options that act on OK (add a column, replace the column by a formula, a new table).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/graphs/GraphDrawWindow.h"
#include "analysis/window/model/ColumnView.h"
#include "shell/dialogs/KestoDialog.h"

class TColumnType;
class TProcess;
class TTable;
class tOWLcollection;

// A tool's type: its name and what selecting it does.
struct TTypeEntry {
  std::string Name;
  int32_t Kind = 0;
};

// A control of a window's form: named, in its parent, at its bounds.
template <class T>
T* PlaceControl(T* Control, TWinControl* Parent, const char* Name, int32_t Left, int32_t Top, int32_t Width,
                int32_t Height) {
  Control->SetName(Name);
  Control->SetParent(Parent);
  Control->SetBounds(Left, Top, Width, Height);
  return Control;
}

// A label of a window's form, its own size, left or right aligned; a flat speed button with a
// text caption.
TLabel* PlaceLabel(TWinControl* Form, const char* Name, int32_t Left, int32_t Top, int32_t Width, bool RightAligned);
TSpeedButton* PlaceSpeedButton(TWinControl* Form, const char* Name, int32_t Left, int32_t Top, int32_t Width,
                               int32_t Height, const char* Caption);

// A fault switch for tests: the next window's construction throws after the flag was taken.
void SetFunctionWindowFault(bool Throw);

class TFunctionWindow : public TKestoDialog, public TGraphOwner {
public:
  // Column 1-based; a view window's minimum above its maximum means none.
  TFunctionWindow(TComponent* AOwner, TTable* ATable, int32_t AColumn, tOWLcollection* ALineStyles, double AXMin,
                  double AXMax, double AYMin, double AYMax, double AY2Min, double AY2Max);
  ~TFunctionWindow() override;

  // The form's components.
  TComboBox* id_columns;
  TComboBox* li_typelist;
  TSpeedButton* KeyboardBtn;
  TSpeedButton* StartButton;
  TSpeedButton* CancelSpeed;
  TSpeedButton* OkSpeed;
  TEdit* id_aa;
  TEdit* id_bb;
  TEdit* id_cc;
  TEdit* id_dd;
  TPanel* Panel2;
  TSpeedButton* b_gridVisible;
  TStaticText* id_hint;
  TPanel* Panel1;
  TRadioButton* id_addcolumn;
  TRadioButton* id_replacecolumn;
  TRadioButton* id_addtable;
  TButton* bu_start;
  TButton* OkBtn;
  TButton* CancelBtn;
  TCheckBox* ch_gridvisible;
  TCheckBox* ch_sort;
  TCheckBox* ch_toFocus;
  TStaticText* st_FunctionType;
  TStaticText* st_Column;
  TButton* PrintBtn;
  TTimer* Timer1;

  tGraphDrawWindow* Graph = nullptr;
  std::vector<TTypeEntry> TypeTable;
  TWinControl* FocusControl = nullptr;
  double XFactor = 1.0;
  bool NoColumnResult = false;
  double XMin, XMax, YMin, YMax, Y2Min, Y2Max;
  std::string LastErrorText;
  bool InputRising = false;
  bool LoadingGuard = false;
  std::vector<int32_t> SortOrder;
  bool OrderKept = false;
  int32_t SpinFirstDelay = 300, SpinRepeatDelay = 100;
  TControl* SpinEditControl = nullptr;
  int32_t SpinStepBy = 0, SpinMin = 0, SpinMax = 0;
  bool StartFollowsResult = true;
  tOWLcollection* LineStyles;
  std::unique_ptr<TProcess> Process;
  bool ResultReady = false;
  TTable* Table;
  bool Usable = true;
  TControl* ParamEdit1 = nullptr;
  TControl* ParamEdit2 = nullptr;
  TControl* ParamEdit3 = nullptr;
  TControl* ParamLabel1 = nullptr;
  TControl* ParamLabel2 = nullptr;
  TControl* ParamLabel3 = nullptr;
  TControl* ParamUnit1 = nullptr;
  TControl* ParamUnit2 = nullptr;
  TControl* ParamUnit3 = nullptr;
  int32_t DataColumn;
  int32_t XColumnNo = 0;
  double DataXMin = 0, DataXMax = 0, DataYMin = 0, DataYMax = 0;
  bool EditsActive = true;
  // Axis roles offered and drawn: bit r for role r.
  uint8_t AxisRoles = 0b11;

  // The dialog base's operations.
  void AfterCreate() override;
  void Setup() override;
  bool Apply() override { return TKestoDialog::Apply() && ApplyResult(); }

  virtual void MakeValidEdits();
  virtual bool ApplyResult();
  virtual bool EditsTakeReals() { return true; }
  virtual bool MoreEditsTakeReals() { return true; }
  virtual bool ComputeDataRange();
  virtual void CreateDrawWindow(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom) = 0;
  virtual void SelectColumn(int32_t Column);
  virtual bool AddResult();
  virtual bool AddTable() { return false; }
  virtual bool ReplaceColumn();
  virtual std::string ResultName();
  virtual bool AddColumnChosen() { return id_addcolumn->Checked(); }
  virtual bool ReplaceColumnChosen() { return id_replacecolumn->Checked(); }
  virtual bool AddTableChosen() { return id_addtable->Checked(); }
  virtual std::unique_ptr<TColumnType> CreateResultColumn(TColumnType& Source, bool IntoOwnTable) = 0;
  virtual bool CanReplaceColumn() { return true; }
  virtual bool ColumnHasPoints(int32_t Position);
  virtual void KeepEditReferences();
  virtual void ColumnListSelect();
  virtual void TypeListSelect();
  virtual double RangeEnd() { return XMax; }
  virtual double RangeStart() { return XMin; }
  virtual void EditChanged(TObject* Sender);
  virtual int32_t GraphBottom() { return 211; }
  virtual void ShowPointValues(bool Visible);
  virtual void ShowThirdValue(bool Visible);
  virtual void SetResultReady(bool Ready, bool SetFocus);
  virtual void RedrawGraph();
  virtual void TypeSelected(int32_t Type) { (void)Type; }

  // For the tools.
  // Adds the result column into Destination (Source's column at DataColumn gives it).
  bool AddColumn(TTable& Source, TTable& Destination, bool IntoOwnTable, bool ColourByNumber);
  void LoadProcessData();
  void KeepColumnOrder();
  // Process nil: the window's. An exception marks it invalid with code 11, its message kept.
  bool RunProcess(int32_t Count, double A, double B, TProcess* AProcess = nullptr);
  void SetHint(const std::string& Text);
  // A tool window of one column: no method list, no Start, no keyboard, Close in place of Cancel.
  void HideMethodControls();
  // Keys pressed anywhere in the window go first to the graph; a key it takes repaints it at once.
  void HandKeysToGraph();
  void SetResultCaptions(uint16_t Add, uint16_t Replace, uint16_t Table);
  void SpinStep();
  bool RowX(int32_t Position, double& X) const { return View().RowX(Position, X); }
  bool RowY(int32_t Position, double& Y, int32_t Column = -1) const { return View().RowY(Position, Y, Column); }
  bool RowXY(int32_t Position, double& X, double& Y, int32_t Column = -1) const {
    return View().RowXY(Position, X, Y, Column);
  }
  int32_t DataRow(int32_t Position) const { return View().DataRow(Position); }
  // The column's view with the current display order.
  const TColumnView& View() const;
  // The reports of a failed calculation: text 519 for code 1, "MethodFailed" for 11, else the
  // code; in the hint and in a warning box.
  void ReportFailure(int32_t Code);

  // Event handlers.
  void StartButtonClick(TObject* Sender);
  void CancelSpeedClick(TObject* Sender);
  void OkSpeedClick(TObject* Sender);
  void PrintBtnClick(TObject*) {}
  void ch_gridvisibleClick(TObject* Sender);
  void ch_sortClick(TObject* Sender);
  void b_gridVisibleMouseUp(TObject* Sender);
  void Timer1Timer(TObject* Sender);
  void FormPaint(TObject* Sender);

  // The diagram's view of the window.
  const TColumnView& GraphView() const override { return View(); }
  TDataRange GraphDataRange() const override { return {DataXMin, DataXMax, DataYMin, DataYMax, true}; }
  TProcess* GraphProcess() const override { return Process.get(); }
  bool GraphHasResult() const override { return ResultReady; }
  const tlinedesc* GraphLineStyle(int32_t Position) const override;
  bool GraphDrawsRole(uint8_t Role) const override { return Role < 8 && (AxisRoles >> Role) & 1; }
  std::string GraphResultName() const override { return id_bb->Text(); }
  std::string GraphResultUnit() const override { return id_cc->Text(); }
  void GraphScanLabels(const std::string& XName, const std::string& YName, const std::string& XUnit,
                       const std::string& YUnit) override;
  void GraphShowPointValues(bool Visible) override { ShowPointValues(Visible); }
  void GraphShowThirdValue(bool Visible) override { ShowThirdValue(Visible); }
  void GraphScanValues(const std::string& X, const std::string& Y) override;

private:
  TAnalysisWindowFlag flag_;
  mutable std::unique_ptr<TColumnView> view_;
  // The column position (0-based) of each entry of id_columns.
  std::vector<int32_t> columnPositions_;
  TEdit* MakeEdit(const char* Name, int32_t Left, int32_t Top, int32_t Width);
};
