#include "analysis/fit/model/Refine.h"

#include <cfenv>
#include <exception>

#include "analysis/fit/model/WideVectors.h"
#include "foundation/services/MainWindowServices.h"

namespace {

constexpr int KeyEscape = 27;

class TKeptFloatingPoint {
public:
  TKeptFloatingPoint() { std::fegetenv(&env_); }
  ~TKeptFloatingPoint() { std::fesetenv(&env_); }
  TKeptFloatingPoint(const TKeptFloatingPoint&) = delete;
  TKeptFloatingPoint& operator=(const TKeptFloatingPoint&) = delete;

private:
  std::fenv_t env_;
};

TRefineEnd EndOf(TFitStatus Status) { return Status == TFitStatus::NoPivot ? TRefineEnd::NoPivot : TRefineEnd::Failed; }

}  // namespace

TRefineResult RefineFit(TFunctionFit& Model, const TFitFlags& Fixed, const std::function<void()>& EachStep) {
  TRefineResult result;
  if (Model.InputCount() == 0) return result;
  const TKeptFloatingPoint kept;
  try {
    ClearWideVectorState();
    const TFitStatus started = Model.StartFit(Fixed);
    if (started != TFitStatus::Ok) {
      result.End = EndOf(started);
      return result;
    }
    for (;;) {
      if (EachStep) EachStep();
      ClearWideVectorState();
      TFitStatus status = TFitStatus::Ok;
      const bool done = Model.FitStep(status);
      ++result.Steps;
      if (status != TFitStatus::Ok) {
        result.End = EndOf(status);
        break;
      }
      if (done) {
        result.End = TRefineEnd::Converged;
        break;
      }
      if (PrimaryMouseButtonDown() || AsyncKeyDown(KeyEscape)) {
        result.End = TRefineEnd::Stopped;
        break;
      }
    }
    Model.EndFit();
  } catch (const std::exception&) {
    result.End = TRefineEnd::Failed;
  }
  return result;
}
