#include "analysis/startup/AnalysisStartup.h"

#include "analysis/area/AreaWindowU.h"
#include "analysis/derivative/DerivWindowU.h"
#include "analysis/fit/FunctionFitWindowU.h"
#include "analysis/histogram/HistogramWindowU.h"
#include "analysis/integral/IntegralWindowU.h"
#include "analysis/selection/SelectDataWindowU.h"
#include "analysis/signal/SignalWindowU.h"
#include "analysis/slope/SlopeWindowU.h"
#include "analysis/smoothing/SmoothWindowU.h"
#include "analysis/smoothing/model/SmoothMethods.h"
#include "analysis/statistics/StatDialogU.h"
#include "data/tables/ColumnCollection.h"

namespace {

template <class TWindow>
TMainWindowCreators::TAnalysisCreator WindowCreator() {
  return [](platform::HWND, TTable* Table, int32_t Column, tOWLcollection* LineStyles, double XMin, double XMax,
            double YMin, double YMax, double Y2Min, double Y2Max) -> std::unique_ptr<TModalDialog> {
    auto* window = Create<TWindow>(nullptr, Table, Column, LineStyles, XMin, XMax, YMin, YMax, Y2Min, Y2Max);
    if (!window->Usable) {
      delete window;
      return nullptr;
    }
    return ModalDialogOf(window);
  };
}

// The tools' texts from the language file; each tool's loader joins here.
void LoadAnalysisTexts() {
  LoadSelectDataTexts();
  LoadSmoothMethodNames();
  LoadSignalMethodNames();
}

}  // namespace

void AddAnalysisCreators(TMainWindowCreators& Creators) {
  Creators.Integral = WindowCreator<TIntegralWindow>();
  Creators.SelectData = WindowCreator<TSelectDataWindow>();
  Creators.Smooth = WindowCreator<TSmoothWindow>();
  Creators.Derivative = WindowCreator<TDerivWindow>();
  Creators.Histogram = WindowCreator<THistogramWindow>();
  Creators.Area = WindowCreator<TAreaWindow>();
  Creators.FunctionFit = WindowCreator<TFunctionFitWindow>();
  Creators.Slope = WindowCreator<TSlopeWindow>();
  Creators.Signal = WindowCreator<TSignalWindow>();
  Creators.Statistics = [](platform::HWND, TTable* Table, TObject* Selection) -> std::unique_ptr<TModalDialog> {
    return ModalDialogOf(Create<Tstatdialog>(nullptr, Table, dynamic_cast<const tselcol*>(Selection)));
  };
  Creators.LoadAnalysisTexts = LoadAnalysisTexts;
}
