#pragma once
// The signal analysis window: a stretch of a time signal chosen on a range graph, its spectrum by
// FFT, linear prediction, ESPRIT (with a typed or a searched snapshot dimension) or Prony, kept as
// a new table, with the fitted sinusoids as a formula column of the source table.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/selection/SelectGraphs.h"
#include "analysis/signal/model/SignalMethods.h"
#include "analysis/window/FunctionWindowU.h"

class TSignalWindow;

// The range graph: the whole data extent without a given range; the window shows the edges in
// its Begin and End edits and reloads the method when the selection changed.
class tSelectSignalDrawwindow : public tselectareadrawwindow {
public:
  tSelectSignalDrawwindow(TSignalWindow& AOwner, int32_t Left, int32_t Top, int32_t Width, int32_t Height,
                          double ABegin, double AEnd);
  TSignalWindow& Signal;
  void Rebuild() override;
  void SelectionToEdits() override;
  void ReportSelection(bool) override {}
  void SelectionChanged() override;
};

// The spectrum graph: frequency against amplitude while a result exists.
class tsignaldrawwindow : public tpointsdrawwindow {
public:
  tsignaldrawwindow(TSignalWindow& AOwner, int32_t Left, int32_t Top, int32_t Width, int32_t Height);
  TSignalWindow& Signal;
  void drawpoints(QPainter& Dc) override;
  std::string maintext() const override;
  std::string subtext() const override;
  std::string mainxtext() const override;
  std::string subxtext() const override;
};

class TSignalWindow : public TFunctionWindow {
public:
  // Only the x view range is kept, as the first stretch.
  TSignalWindow(TComponent* AOwner, TTable* ATable, int32_t AColumn, tOWLcollection* ALineStyles, double AXMin,
                double AXMax, double AYMin, double AYMax, double AY2Min, double AY2Max);
  ~TSignalWindow() override;

  TComboBox* id_scale;
  TComboBox* ComboBox1;
  TLabel* st_Frequencies;
  TLabel* st_Coefficients;
  TLabel* Label1;
  TSpeedButton* UpArrow;
  TSpeedButton* DownArrow;
  TSpeedButton* id_AMButton;
  TStaticText* id_minmax;
  TLabel* Label4;
  TLabel* st_SSR;
  TStaticText* id_SSR;
  TCheckBox* ch_addResult;
  TButton* bu_ShowData;
  TPanel* Panel3;
  TRadioButton* rd_automatic;
  TRadioButton* rd_manual;
  TLabel* Label2;
  TLabel* Label3;
  TSpeedButton* UpBegin;
  TSpeedButton* DownBegin;
  TSpeedButton* UpEnd;
  TSpeedButton* DownEnd;

  int32_t Scale = 0;  // 0 linear, 1 decibel
  uint16_t FrequencyText = 1043;
  int32_t MethodType = SignalFFT;
  TMInterval MRange;
  double RangeBegin, RangeEnd_;
  TDataRange FullRange;
  tSelectSignalDrawwindow* RangeGraph = nullptr;
  tsignaldrawwindow* SpectrumGraph = nullptr;
  bool PreviousReady = false;
  // The values behind ComboBox1's entries.
  std::vector<int32_t> ListValues;

  void MakeValidEdits() override;
  void RegisterSpinEdits() override;
  void Setup() override;
  bool EditsTakeReals() override { return false; }
  void CreateDrawWindow(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom) override;
  void SelectColumn(int32_t Column) override;
  bool AddResult() override;
  std::unique_ptr<TColumnType> CreateResultColumn(TColumnType& Source, bool IntoOwnTable) override;
  void KeepEditReferences() override;
  double RangeEnd() override;
  double RangeStart() override;
  int32_t GraphBottom() override;
  void SetResultReady(bool Ready, bool SetFocus) override;
  void TypeSelected(int32_t Position) override;
  void EditChanged(TObject* Sender) override;

  void id_DoItClick(TObject* Sender);
  void AutoProgress(int32_t M, double BestSum);
  void ShowMRange();
  // One arrow step of M (Direction +1 or -1).
  void StepM(int32_t Direction);
  // One step of an edge to the next shown row with a valid x: 1 begin up, 2 begin down, 3 end
  // up, 4 end down.
  void StepEdge(int32_t Action);
  void EdgesTyped(bool BeginChanged);
  void StartButtonMouseUp();
  void SelectAgain() { TypeSelected(li_typelist->ItemIndex() + 1); }
  // The list value chosen, 0 without a list.
  int32_t ListValue() const;
  int32_t PointCount() const;
  // Start may run: more than one point, a list entry when the method takes one and an M when
  // the edit asks for it.
  bool StartAllowed() const;
  tGraphDrawWindow* CurrentGraph() const { return Graph; }
  bool ShowsRangeGraph() const { return Graph && Graph == RangeGraph; }

private:
  void ExchangeGraphs(bool Ready);
  // The grid button and the hint lie on the graph.
  void RaiseOverGraph();
  void ReportFailure();
  std::string FrequencyUnitText() const;
};
