#pragma once
// The function-fit window: a formula of the list fitted to a column, its coefficients typed,
// fixed, estimated, refined or dragged on the graph, and the fitted curve kept as a formula
// column. The graph adds a pin on the curve with its coordinates in a movable label.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/fit/model/FitModel.h"
#include "analysis/fit/model/Gestures.h"
#include "analysis/fit/model/Refine.h"
#include "analysis/window/FunctionWindowU.h"

class TFunctionFitWindow;
class TMovableTextWindow;

class tfitdrawwindow : public tGraphDrawWindow {
public:
  tfitdrawwindow(TFunctionFitWindow& AOwner, int32_t Left, int32_t Top, int32_t Width, int32_t Height);

  TPin Pin;
  TFunctionFitWindow& FitWindow;
  TMovableTextWindow* PinText;

  void RefreshPin();
  void ResetPin();
  void ShowPinText();
  TFitCursor CursorShown = TFitCursor::Default;

  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void DblClick() override;

private:
  bool Ready() const;
  void SetPinCursor(TPixel P);
  std::unique_ptr<TFitGesture> gesture_;
  void EndGesture();
  TPixel lastPointer_{};
};

class TFunctionFitWindow : public TFunctionWindow {
public:
  TFunctionFitWindow(TComponent* AOwner, TTable* ATable, int32_t AColumn, tOWLcollection* ALineStyles, double AXMin,
                     double AXMax, double AYMin, double AYMax, double AY2Min, double AY2Max);
  ~TFunctionFitWindow() override;

  TSpeedButton* EstimateBtn;
  TStaticText* st_Coefficients;
  TEdit* id_ee;
  TLabel* Label14;
  TStaticText* st_FitQuality;
  TStaticText* id_q;
  TButton* bu_AutoFit;
  TButton* Button1;

  TFunctionFit* Model = nullptr;
  bool FitRunning = false;
  std::array<TEdit*, 6> Edits{};
  std::array<TLabel*, 6> ParamLabels{};
  std::array<TCheckBox*, 6> FixBoxes{};
  TRefineResult LastRefine;

  tfitdrawwindow* FitGraph() const { return static_cast<tfitdrawwindow*>(Graph); }

  void MakeValidEdits() override;
  void Setup() override;
  void CreateDrawWindow(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom) override;
  std::unique_ptr<TColumnType> CreateResultColumn(TColumnType& Source, bool IntoOwnTable) override;
  void KeepEditReferences() override;
  void RedrawGraph() override;
  void TypeSelected(int32_t Type) override;
  int32_t GraphBottom() override { return 150; }

  void ShowCoefficients();
  double FitQuality();
  // While a Refine or a gesture runs the points stay as they are: they are read once.
  void HoldPoints(bool Hold);
  // Runs one step's updates of the edits and the graph with one computation of the quality.
  void OneQuality(const std::function<void()>& Step);
  void UnfixParam(int32_t I);
  void ToggleFixed(int32_t I);
  void CoefChange(TObject* Sender);
  void Estimate();
  void Refine();

private:
  void ShowQuality(int32_t Digits);
  bool filling_ = false;
  std::optional<std::vector<TRowPoint>> heldPoints_;
  // While a Refine runs.
  std::optional<TStepQuality> refineQuality_;
  bool inStep_ = false;
  std::optional<double> stepQuality_;
};
