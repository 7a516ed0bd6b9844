#include "numerics/fit/Marquardt.h"

#include <cmath>
#include <type_traits>
#include <utility>

double SafeMultiply(double P, double Q) {
  const double r = P * Q;
  if (std::isfinite(r)) return r;
  if (std::isinf(r)) return std::isfinite(P) && std::isfinite(Q) ? std::copysign(1e308, r) : r;
  // NaN: an infinity times 0 is the only invalid product of operands that are numbers.
  if ((std::isinf(P) && Q == 0.0) || (std::isinf(Q) && P == 0.0)) return 0.0;
  return r;
}

double IntPowerBySquaring(double X, int64_t N) {
  double result = 1.0;
  while (N >= 1) {
    if (N & 1) result *= X;
    X *= X;
    N /= 2;
  }
  return result;
}

int64_t WholeExponent(double C) {
  const double m = std::fabs(C);
  // 2^63: every double from there on is even.
  if (!(m < 9223372036854775808.0)) return INT64_MAX - 1;
  return static_cast<int64_t>(m);
}

namespace {
int32_t noPivotAfter = -1;
}  // namespace

void SetNoPivotAfter(int32_t Solves) { noPivotAfter = Solves; }

bool GaussJordanSolve(TFitMatrix& A, int32_t N, TFitMatrix& B, int32_t M) {
  if (noPivotAfter == 0) return false;
  if (noPivotAfter > 0) --noPivotAfter;
  TFitIndexList indxc{}, indxr{}, ipiv{};
  for (int32_t i = 1; i <= N; ++i) {
    double big = 0.0;
    int32_t irow = 0, icol = 0;
    for (int32_t j = 1; j <= N; ++j) {
      if (ipiv[j] == 1) continue;
      for (int32_t k = 1; k <= N; ++k) {
        if (ipiv[k] != 0) continue;
        if (std::fabs(A[j][k]) >= big) {
          big = std::fabs(A[j][k]);
          irow = j;
          icol = k;
        }
      }
    }
    if (irow == 0) return false;
    ++ipiv[icol];
    if (irow != icol) {
      for (int32_t l = 1; l <= N; ++l) std::swap(A[irow][l], A[icol][l]);
      for (int32_t l = 1; l <= M; ++l) std::swap(B[irow][l], B[icol][l]);
    }
    indxr[i] = irow;
    indxc[i] = icol;
    if (A[icol][icol] == 0.0) A[icol][icol] = 1e-10;
    const double pivinv = 1.0 / A[icol][icol];
    A[icol][icol] = 1.0;
    for (int32_t l = 1; l <= N; ++l) A[icol][l] *= pivinv;
    for (int32_t l = 1; l <= M; ++l) B[icol][l] *= pivinv;
    for (int32_t ll = 1; ll <= N; ++ll) {
      if (ll == icol) continue;
      const double dum = A[ll][icol];
      A[ll][icol] = 0.0;
      for (int32_t l = 1; l <= N; ++l) A[ll][l] -= A[icol][l] * dum;
      for (int32_t l = 1; l <= M; ++l) B[ll][l] -= B[icol][l] * dum;
    }
  }
  for (int32_t l = N; l >= 1; --l) {
    if (indxr[l] == indxc[l]) continue;
    for (int32_t k = 1; k <= N; ++k) std::swap(A[k][indxr[l]], A[k][indxc[l]]);
  }
  return true;
}

namespace {

inline double Product(double P, double Q, std::true_type) { return SafeMultiply(P, Q); }
inline double Product(double P, double Q, std::false_type) { return P * Q; }

// One pass of sums. The plain product equals the guarded one wherever it is finite, and a
// product that is not leaves a sum that is not: such a pass is taken again with the guard.
template <class Guarded>
bool CurvaturePass(TFitDerivs Derivs, const TFitIndexList& ListA, int32_t MFit, int32_t N, const TFitVector& A,
                   const double* X, const double* Y, TFitMatrix& Curvature, TFitVector& Gradient, double& ChiSq) {
  // The sums stay in locals: the model's routine is opaque, and sums in the caller's arrays
  // would be stored and reloaded around every call.
  double curvature[MaxFitParams + 1][MaxFitParams + 1] = {};
  double gradient[MaxFitParams + 1] = {};
  double w[MaxFitParams + 1] = {};
  int32_t list[MaxFitParams + 1] = {};
  for (int32_t j = 1; j <= MFit; ++j) list[j] = ListA[j];
  const TFitVector a = A;
  double chisq = 0.0;
  TFitVector dyda{};
  for (int32_t i = 0; i < N; ++i) {
    double ymod = 0.0;
    Derivs(X[i], a, ymod, dyda);
    const double dy = Y[i] - ymod;
    for (int32_t j = 1; j <= MFit; ++j) w[j] = dyda[list[j]];
    for (int32_t j = 1; j <= MFit; ++j) {
      for (int32_t k = 1; k <= j; ++k) curvature[j][k] += Product(w[j], w[k], Guarded{});
      gradient[j] += Product(dy, w[j], Guarded{});
    }
    chisq += Product(dy, dy, Guarded{});
  }
  bool finite = std::isfinite(chisq);
  ChiSq = chisq;
  for (int32_t j = 1; j <= MFit; ++j) {
    for (int32_t k = 1; k <= j; ++k) {
      Curvature[j][k] = Curvature[k][j] = curvature[j][k];
      finite = finite && std::isfinite(curvature[j][k]);
    }
    Gradient[j] = gradient[j];
    finite = finite && std::isfinite(gradient[j]);
  }
  return finite;
}

}  // namespace

void MarquardtCurvature(TFitDerivs Derivs, const TFitIndexList& ListA, int32_t MFit, int32_t N, const TFitVector& A,
                        const double* X, const double* Y, TFitMatrix& Curvature, TFitVector& Gradient, double& ChiSq) {
  if (!CurvaturePass<std::false_type>(Derivs, ListA, MFit, N, A, X, Y, Curvature, Gradient, ChiSq))
    CurvaturePass<std::true_type>(Derivs, ListA, MFit, N, A, X, Y, Curvature, Gradient, ChiSq);
}

namespace {

bool FiniteCurvature(const TFitMatrix& Curvature, const TFitVector& Gradient, double ChiSq, int32_t MFit) {
  if (!std::isfinite(ChiSq)) return false;
  for (int32_t j = 1; j <= MFit; ++j) {
    if (!std::isfinite(Gradient[j])) return false;
    for (int32_t k = 1; k <= j; ++k)
      if (!std::isfinite(Curvature[j][k])) return false;
  }
  return true;
}

}  // namespace

TFitStatus MarquardtStep(TFitState& S, int32_t N, TFitVector& A, const double* X, const double* Y) {
  if (S.Lambda < 0.0) {
    S.Lambda = 0.001;
    MarquardtCurvature(S.FitDerivs, S.ListA, S.MFit, N, A, X, Y, S.Alpha, S.Beta, S.ChiSq);
    S.OChiSq = S.ChiSq;
    if (!FiniteCurvature(S.Alpha, S.Beta, S.ChiSq, S.MFit)) return TFitStatus::NotFinite;
  }
  TFitVector atry = A;
  TFitMatrix da{};
  for (int32_t j = 1; j <= S.MFit; ++j) {
    for (int32_t k = 1; k <= S.MFit; ++k) S.Covar[j][k] = S.Alpha[j][k];
    S.Covar[j][j] = SafeMultiply(S.Alpha[j][j], 1.0 + S.Lambda);
    da[j][1] = S.Beta[j];
  }
  if (!GaussJordanSolve(S.Covar, S.MFit, da, 1)) return TFitStatus::NoPivot;
  for (int32_t j = 1; j <= S.MFit; ++j) atry[S.ListA[j]] = A[S.ListA[j]] + da[j][1];
  TFitVector gradient{};
  MarquardtCurvature(S.FitDerivs, S.ListA, S.MFit, N, atry, X, Y, S.Covar, gradient, S.ChiSq);
  // A trial whose chi-square is no number compares false and is rejected.
  if (std::isfinite(S.ChiSq) && S.ChiSq < S.OChiSq) {
    S.Lambda *= 0.1;
    S.OChiSq = S.ChiSq;
    for (int32_t j = 1; j <= S.MFit; ++j) {
      for (int32_t k = 1; k <= S.MFit; ++k) S.Alpha[j][k] = S.Covar[j][k];
      S.Beta[j] = gradient[j];
      A[S.ListA[j]] = atry[S.ListA[j]];
    }
    if (!FiniteCurvature(S.Alpha, S.Beta, S.ChiSq, S.MFit)) return TFitStatus::NotFinite;
  } else {
    S.Lambda *= 10.0;
    S.ChiSq = S.OChiSq;
  }
  return TFitStatus::Ok;
}
