// The estimates of the models whose parameters come from three partial sums (the exponentials
// and the logistic curve) or from one sinusoid of Prony's method (the sine and the damped
// oscillation). Each answers false, and the fit window restores its parameters, when the data
// determine none.
#include <cmath>

#include "foundation/services/AngleMode.h"
#include "numerics/linalg/Matrices.h"
#include "numerics/processes/CFunkcie.h"
#include "numerics/frequency/Prony.h"

namespace {

// A e^(r x) + C through values v at evenly spaced x (only x_1 and x_2 are read), from the sums
// of the three thirds of the points; false for fewer than 3 points, a zero spacing, equal sums
// or a result that is not finite.
struct TThreeSums {
  double A0 = 0.0;  // the amplitude times e^(r x1)
  double r = 0.0, C = 0.0, x1 = 0.0;
};

template <class Values>
bool ThreeSums(const TProcess& P, Values v, TThreeSums& T) {
  const int32_t n = P.InputCount();
  const int32_t m = n / 3;
  if (m < 1) return false;
  T.x1 = P.InputX.Value(1);
  const double h = P.InputX.Value(2) - T.x1;
  if (h == 0.0 || !std::isfinite(h)) return false;
  double S1 = 0.0, S2 = 0.0, S3 = 0.0;
  for (int32_t i = 1; i <= m; ++i) {
    S1 += v(i);
    S2 += v(m + i);
    S3 += v(2 * m + i);
  }
  if (!(std::isfinite(S1) && std::isfinite(S2) && std::isfinite(S3))) return false;
  if (S2 == S1 || S3 == S2) return false;
  const double G = S1 - 2.0 * S2 + S3;
  if (G == 0.0) return false;
  const double k = std::log(std::fabs((S3 - S2) / (S2 - S1))) / m;
  T.r = k / h;
  T.A0 = (std::exp(k) - 1.0) * (S2 - S1) * (S2 - S1) * (S2 - S1) / (G * G);
  T.C = (S1 * S3 - S2 * S2) / G / m;
  return std::isfinite(T.A0) && std::isfinite(T.r) && std::isfinite(T.C);
}

bool AllFinite(const TFitVector& P, int32_t Count) {
  for (int32_t i = 1; i <= Count; ++i)
    if (!std::isfinite(P[i])) return false;
  return true;
}

// One sinusoid of Prony's method over the input points; false unless its code is 0 and it
// found one.
bool OneSinusoid(const TProcess& P, bool Damped, TPronyModel& Model) {
  const int32_t n = P.InputCount();
  TVector X, Y;
  SizeVector(X, n < 2 ? 2 : n);
  SizeVector(Y, n < 2 ? 2 : n);
  for (int32_t i = 1; i <= n; ++i) {
    X[i] = P.InputX.Value(i);
    Y[i] = P.InputY.Value(i);
  }
  return ORAPronyEstimate(1, Damped, X, Y, n, Model) == 0 && Model.K >= 1;
}

}  // namespace

bool TFncE::Estimate() {
  NPar = 3;
  TThreeSums T;
  if (!ThreeSums(*this, [this](int32_t i) { return InputY.Value(i); }, T)) return false;
  TFitVector P = Params;
  P[1] = T.A0 / std::exp(T.r * T.x1);
  P[2] = T.r;
  P[3] = T.C;
  if (!AllFinite(P, 3)) return false;
  Params = P;
  return true;
}

bool TFncExp::Estimate() {
  NPar = 3;
  TThreeSums T;
  if (!ThreeSums(*this, [this](int32_t i) { return InputY.Value(i); }, T)) return false;
  TFitVector P = Params;
  P[2] = std::exp(T.r);
  // The amplitude's factor e^(r x1) as b^x1.
  P[1] = T.A0 / std::exp(T.x1 * std::log(P[2]));
  P[3] = T.C;
  if (!AllFinite(P, 3) || !(P[2] > 0.0)) return false;
  Params = P;
  return true;
}

bool TFncLogistic::Estimate() {
  NPar = 4;
  const double D = ThreeSumsOffset();
  if (!std::isfinite(D)) return false;
  // 1/(y - D) = 1/a + (e^-c / a) e^(-b x): every y above the offset.
  for (int32_t i = 1; i <= InputCount(); ++i)
    if (!(InputY.Value(i) > D)) return false;
  TThreeSums T;
  if (!ThreeSums(*this, [this, D](int32_t i) { return 1.0 / (InputY.Value(i) - D); }, T)) return false;
  const double B = std::exp(T.r);
  const double A = T.A0 / std::exp(T.x1 * std::log(B));
  TFitVector P = Params;
  P[1] = 1.0 / T.C;
  // e^-c = A a: the amplitude of 1/(y - D) over its offset 1/a.
  P[3] = -std::log(std::fabs(A * P[1]));
  P[2] = -std::log(std::fabs(B));
  P[4] = D;
  if (!AllFinite(P, 4)) return false;
  Params = P;
  return true;
}

bool TFncSin::Estimate() {
  NPar = 4;
  TPronyModel Model;
  if (!OneSinusoid(*this, false, Model)) return false;
  TFitVector P = Params;
  P[1] = Model.Amplitudes[1];
  P[4] = Model.Amplitudes[0];
  P[2] = Model.Omegas[1] / AngleFactor();
  P[3] = Model.Phases[1] / AngleFactor();
  if (!AllFinite(P, 4)) return false;
  Params = P;
  return true;
}

bool TFncOscil::Estimate() {
  NPar = 5;
  TPronyModel Model;
  if (!OneSinusoid(*this, true, Model)) return false;
  TFitVector P = Params;
  P[1] = Model.Amplitudes[1];
  P[5] = Model.Amplitudes[0];
  P[2] = -Model.DampingFactors[1];
  P[3] = Model.Omegas[1] / AngleFactor();
  P[4] = Model.Phases[1] / AngleFactor();
  if (!AllFinite(P, 5)) return false;
  Params = P;
  return true;
}
