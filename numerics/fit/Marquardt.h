#pragma once
// The Levenberg-Marquardt engine of the function fits: one step per call over all points with
// unit weights, for up to MaxFitParams parameters of which any subset is held fixed. Vectors and
// matrices are indexed from 1 as the parameters are (1 = a .. 5 = e); entry 0 is not used.
#include <array>
#include <cstdint>

constexpr int32_t MaxFitParams = 5;

using TFitVector = std::array<double, MaxFitParams + 1>;
using TFitMatrix = std::array<TFitVector, MaxFitParams + 1>;
using TFitIndexList = std::array<int32_t, MaxFitParams + 1>;

// A model's value and its partial derivatives by the parameters at x; entries beyond the model's
// parameter count are neither written nor read.
using TFitDerivs = void (*)(double X, const TFitVector& A, double& Y, TFitVector& DyDa);

// How a step ended.
enum class TFitStatus : uint8_t {
  Ok,
  // A pass of the solver found no pivot (only entries that are not numbers were left).
  NoPivot,
  // The chi-square or the gradient at the accepted parameters is not a finite number.
  NotFinite,
};

// The state of one running fit.
struct TFitState {
  TFitDerivs FitDerivs = nullptr;
  int32_t MFit = 0;
  // Negative: the next step starts a new fit.
  double Lambda = -1.0;
  TFitMatrix Covar{};
  TFitMatrix Alpha{};
  double ChiSq = 0.0;
  // The indexes of the free parameters, ascending, in ListA[1..MFit].
  TFitIndexList ListA{};
  double OChiSq = 0.0;
  TFitVector Beta{};
};

// One step on the N points X[0..N-1], Y[0..N-1]; A holds the accepted parameters before and after.
TFitStatus MarquardtStep(TFitState& State, int32_t N, TFitVector& A, const double* X, const double* Y);

// The curvature matrix (both triangles), the gradient and the chi-square over the free
// parameters at A. The chi-square sums every point.
void MarquardtCurvature(TFitDerivs Derivs, const TFitIndexList& ListA, int32_t MFit, int32_t N, const TFitVector& A,
                        const double* X, const double* Y, TFitMatrix& Curvature, TFitVector& Gradient, double& ChiSq);

// Gauss-Jordan elimination with full pivoting: A (N x N) becomes its inverse and the M columns of
// B the solutions of A X = B. A zero pivot counts as 1e-10. False when a pass finds no pivot.
bool GaussJordanSolve(TFitMatrix& A, int32_t N, TFitMatrix& B, int32_t M);

// Test hook: after Solves more solutions every pass of the solver finds no pivot, so the fit step
// that asks reports NoPivot; negative, as after ResetNumericsState: off.
void SetNoPivotAfter(int32_t Solves);

// The product, with +-1e308 by the signs where finite operands overflow and 0 for an infinity
// times 0; an underflow gives the subnormal or 0.
double SafeMultiply(double P, double Q);

// X to the power N by repeated squaring; 1 for N <= 0.
double IntPowerBySquaring(double X, int64_t N);

// The magnitude of a whole number as the exponent of IntPowerBySquaring; magnitudes beyond the
// 64-bit integers (all even) give the largest even one.
int64_t WholeExponent(double C);
