#include "analysis/AnalysisState.h"

#include "analysis/derivative/model/DerivMethods.h"
#include "analysis/fit/model/FitFormulas.h"
#include "analysis/selection/SelectDataWindowU.h"
#include "analysis/signal/model/SignalMethods.h"
#include "analysis/smoothing/model/SmoothMethods.h"
#include "analysis/window/FunctionWindowU.h"
#include "analysis/window/model/ColumnView.h"

void ResetAnalysisState() {
  ResetWindowModelState();
  ResetFitFormulasState();
  ResetSmoothMethodsState();
  ResetSignalMethodsState();
  ResetDerivMethodsState();
  SetFunctionWindowFault(false);
  ResetSelectDataState();
}
