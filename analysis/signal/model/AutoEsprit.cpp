/*
 * Runs ESPRIT once per snapshot dimension and leaves the object holding the run with the smallest
 * sum of squared errors. Calculate refuses an impossible range first, then keeps the best run in a
 * TREspritState, because the next CalculateAt works in the same object, and puts it back at the
 * end.
 */
#include "analysis/signal/model/AutoEsprit.h"

#include <optional>

#include "numerics/frequency/MethodCodes.h"

namespace {

std::vector<double> Copy(const TPoints& P) { return P.ToVector(); }

void Fill(TPoints& P, const std::vector<double>& Values) {
  P.Clear();
  P.Reserve(static_cast<int32_t>(Values.size()));
  for (const double v : Values) P.Add(v);
}

}  // namespace

TREspritState::TREspritState(const TRESPRIT& Method)
    : Model(Method.Model),
      Valid(Method.Valid),
      ResultCode(Method.ResultCode),
      Decibels(Method.Decibels),
      OutputX(Copy(Method.OutputX)),
      OutputY(Copy(Method.OutputY)) {}

void TREspritState::Restore(TRESPRIT& Method) const {
  Method.Model = Model;
  Method.Valid = Valid;
  Method.ResultCode = ResultCode;
  Method.Decibels = Decibels;
  Fill(Method.OutputX, OutputX);
  Fill(Method.OutputY, OutputY);
}

bool tREspritAuto::CalculateAt(int32_t Mode, double ListValue, int32_t M) {
  return TRESPRIT::Calculate(Mode, ListValue, M);
}

bool tREspritAuto::Calculate(int32_t Mode, double ListValue, double) {
  Valid = false;
  StopCode = 0;
  StoppedByTap = false;
  BestM = 0;
  // The range test comes before the cast, which is undefined for a double beyond int32_t; NaN
  // fails it too and gives -1.
  const int32_t p = ListValue >= -1.0 && ListValue <= 1e9 ? static_cast<int32_t>(ListValue) : -1;
  const int32_t N = InputCount();
  // With N = 30 and p = 2 the search tries M = 4 to 15; with N = 10 and p = 4 the smallest M, 6,
  // exceeds 5 and nothing is run.
  const int32_t last = std::min(N / 2, 40);
  if (p + 2 > last) {
    OutputX.Clear();
    OutputY.Clear();
    ResultCode = SpectralTooManySinusoids;
    return false;
  }
  if (!CalculateAt(Mode, ListValue, p + 2)) return false;
  double best = Model.SSR;
  BestM = p + 2;
  std::optional<TREspritState> snapshot(std::in_place, *this);
  if (Progress) Progress(BestM, best);
  for (int32_t M = p + 3; M <= last; ++M) {
    if (ScreenTapped()) {
      StoppedByTap = true;
      break;
    }
    if (!CalculateAt(Mode, ListValue, M)) {
      // A tap inside the calculation only ends the search; any other failure is kept as a warning.
      if (ResultCode == SpectralTapped)
        StoppedByTap = true;
      else
        StopCode = ResultCode;
      break;
    }
    // Strictly less, so on equal sums the smaller M stays.
    if (Model.SSR < best) {
      best = Model.SSR;
      BestM = M;
      snapshot.emplace(*this);
    }
    if (Progress) Progress(M, best);
  }
  // Also puts back Valid and ResultCode of the best run, which a later failed run may have
  // overwritten.
  snapshot->Restore(*this);
  return true;
}
