#pragma once
// The data-selection window: rows picked by a stretch between two edges or by single points,
// then kept or removed.
#include "analysis/selection/SelectGraphs.h"
#include "analysis/window/FunctionWindowU.h"

class TSelectDataWindow : public TFunctionWindow {
public:
  // Begin and End: the x range the stretch starts on (begin above end: none). The y ranges are
  // not used.
  TSelectDataWindow(TComponent* AOwner, TTable* ATable, int32_t AColumn, tOWLcollection* ALineStyles, double ABegin,
                    double AEnd, double AYMin, double AYMax, double AY2Min, double AY2Max);
  ~TSelectDataWindow() override;

  TSpeedButton* UpBegin;
  TSpeedButton* DownBegin;
  TSpeedButton* UpEnd;
  TSpeedButton* DownEnd;
  TSpeedButton* AllSpeed;
  TSpeedButton* NoneSpeed;
  TSpeedButton* EvenSpeed;
  TSpeedButton* OddSpeed;
  TSpeedButton* ToggleSpeed;
  TButton* allBtn;
  TButton* NoneBtn;
  TButton* EvenBtn;
  TButton* OddBtn;
  TLabel* Label1;
  TLabel* Label2;
  TLabel* Label3;
  TLabel* Label4;

  // 1 points, 2 range.
  int32_t Mode = 2;
  double SelectionBegin, SelectionEnd;

  tselectareadrawwindow* RangeGraph() const { return Mode == 2 ? static_cast<tselectareadrawwindow*>(Graph) : nullptr; }
  tselectdrawwindow* PointGraph() const { return Mode == 1 ? static_cast<tselectdrawwindow*>(Graph) : nullptr; }

  void RegisterSpinEdits() override;
  void Setup() override;
  void CreateDrawWindow(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom) override;
  bool AddResult() override { return ApplySelection(true); }
  bool ReplaceColumn() override { return ApplySelection(false); }
  void KeepEditReferences() override;
  void ColumnListSelect() override;
  void TypeListSelect() override;
  void SetResultReady(bool Ready, bool SetFocus) override;
  void RedrawGraph() override;
  void TypeSelected(int32_t Type) override;
  // No column: the result is the change of the table itself.
  std::unique_ptr<TColumnType> CreateResultColumn(TColumnType&, bool) override;
  void EditChanged(TObject* Sender) override;

  // Asks, then deletes the rows not picked (Keep) or the picked ones; answers whether rows went.
  bool ApplySelection(bool Keep);
  // The picked rows as ascending data rows.
  std::vector<int32_t> PickedRows() const;
  void ShowPointButtons(bool On);
  // One step of an edge: 1 begin up, 2 begin down, 3 end up, 4 end down.
  void StepEdge(int32_t Action);
};

// The type list's texts, once at start (texts 1046 and 1047).
void LoadSelectDataTexts();
// Back to the start of a program run.
void ResetSelectDataState();
