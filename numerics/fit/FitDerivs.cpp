#include "numerics/fit/FitDerivs.h"

#include <cmath>

#include "foundation/services/AngleMode.h"

void FncLinearDerivs(double X, const TFitVector& A, double& Y, TFitVector& DyDa) {
  Y = A[1] * X + A[2];
  DyDa[1] = X;
  DyDa[2] = 1.0;
}

void FncLinear1Derivs(double X, const TFitVector& A, double& Y, TFitVector& DyDa) {
  Y = A[1] * X;
  DyDa[1] = X;
}

void FncSqrDerivs(double X, const TFitVector& A, double& Y, TFitVector& DyDa) {
  Y = A[1] * X * X + A[2] * X + A[3];
  DyDa[1] = X * X;
  DyDa[2] = X;
  DyDa[3] = 1.0;
}

void FncCubeDerivs(double X, const TFitVector& A, double& Y, TFitVector& DyDa) {
  Y = ((A[1] * X + A[2]) * X + A[3]) * X + A[4];
  DyDa[1] = X * X * X;
  DyDa[2] = X * X;
  DyDa[3] = X;
  DyDa[4] = 1.0;
}

void FncSqrtDerivs(double X, const TFitVector& A, double& Y, TFitVector& DyDa) {
  const double u = A[2] * X + A[3];
  if (!(u > 0.0)) {
    Y = 0.0;
    DyDa[1] = DyDa[2] = DyDa[3] = DyDa[4] = 0.0;
    return;
  }
  const double s = std::sqrt(u);
  Y = A[1] * s + A[4];
  DyDa[1] = s;
  DyDa[2] = 0.5 * A[1] * X / s;
  DyDa[3] = 0.5 * A[1] / s;
  DyDa[4] = 1.0;
}

void FncEDerivs(double X, const TFitVector& A, double& Y, TFitVector& DyDa) {
  const double bx = A[2] * X;
  const double e = std::exp(bx);
  const double y = A[1] * e + A[3];
  const double dydb = A[1] * X * e;
  if (std::isfinite(e) && std::isfinite(y) && std::isfinite(dydb)) {
    Y = y;
    DyDa[1] = e;
    DyDa[2] = dydb;
    DyDa[3] = 1.0;
    return;
  }
  // The evaluation overflowed (or met a value that is no number).
  if (!(bx >= 0.0)) {
    Y = A[1] * 1e-20 + A[3];
    DyDa[1] = 1e-20;
    DyDa[2] = 1e-20;
    DyDa[3] = 1.0;
    return;
  }
  Y = (std::fabs(A[1]) < 1.0 ? A[1] * FitE88 : FitE88) + A[3];
  DyDa[1] = FitE88;
  DyDa[2] = std::fabs(A[1] * X) < 1.0 ? A[1] * X * FitE88 : FitE88;
  DyDa[3] = 1.0;
}

void FncExpDerivs(double X, const TFitVector& A, double& Y, TFitVector& DyDa) {
  // b <= 0 gives no number, and the trial is rejected.
  const double p = std::exp(X * std::log(A[2]));
  Y = A[1] * p + A[3];
  DyDa[1] = p;
  DyDa[2] = A[1] * p * (X / A[2]);
  DyDa[3] = 1.0;
}

void FncLnDerivs(double X, const TFitVector& A, double& Y, TFitVector& DyDa) {
  const double u = A[2] * X + A[3];
  if (!(std::fabs(u) > 0.0)) {
    Y = 0.0;
    DyDa[1] = DyDa[2] = DyDa[3] = 0.0;
    DyDa[4] = 1.0;
    return;
  }
  const double l = std::log(std::fabs(u));
  Y = A[1] * l + A[4];
  DyDa[1] = l;
  DyDa[2] = A[1] * X / u;
  DyDa[3] = A[1] / u;
  DyDa[4] = 1.0;
}

void FncSinDerivs(double X, const TFitVector& A, double& Y, TFitVector& DyDa) {
  const double u = A[2] * X + A[3];
  const double s = SinAngle(u), c = CosAngle(u);
  Y = A[1] * s + A[4];
  DyDa[1] = s;
  DyDa[2] = A[1] * X * c * AngleFactor();
  DyDa[3] = A[1] * c * AngleFactor();
  DyDa[4] = 1.0;
}

void FncReciprocDerivs(double X, const TFitVector& A, double& Y, TFitVector& DyDa) {
  const double u = X + A[2];
  if (!(std::fabs(u) > 0.0)) {
    Y = 0.0;
    DyDa[1] = DyDa[2] = 0.0;
    DyDa[3] = 1.0;
    return;
  }
  Y = A[1] / u + A[3];
  DyDa[1] = 1.0 / u;
  DyDa[2] = -A[1] / (u * u);
  DyDa[3] = 1.0;
}

void FncReciproc2Derivs(double X, const TFitVector& A, double& Y, TFitVector& DyDa) {
  const double u = X + A[2];
  const double u2 = u * u;
  if (!(std::fabs(u2) > 0.0)) {
    Y = 0.0;
    DyDa[1] = DyDa[2] = 0.0;
    DyDa[3] = 1.0;
    return;
  }
  Y = A[1] / u2 + A[3];
  DyDa[1] = 1.0 / u2;
  DyDa[2] = -2.0 * A[1] / (u2 * u);
  DyDa[3] = 1.0;
}

void FncPowerDerivs(double X, const TFitVector& A, double& Y, TFitVector& DyDa) {
  const double u = X + A[2];
  const double c = A[3];
  DyDa[4] = 1.0;
  if (IsWholeNumber(c)) {
    double p = IntPowerBySquaring(u, WholeExponent(c));
    if (p != 0.0 && c < 0.0) p = 1.0 / p;
    const double t = A[1] * p;
    Y = t + A[4];
    DyDa[1] = p;
    DyDa[2] = u == 0.0 ? 0.0 : t * c / u;
    DyDa[3] = u > 0.0 ? t * std::log(u) : 0.0;
    return;
  }
  if (!(u > 0.0)) {
    Y = 0.0;
    DyDa[1] = DyDa[2] = DyDa[3] = 0.0;
    return;
  }
  const double l = std::log(u);
  const double p = std::exp(c * l);
  const double t = A[1] * p;
  Y = t + A[4];
  DyDa[1] = p;
  DyDa[2] = t * c / u;
  DyDa[3] = t * l;
}

void FncPower2Derivs(double X, const TFitVector& A, double& Y, TFitVector& DyDa) {
  const double b = A[2];
  if (IsWholeNumber(b)) {
    double p = IntPowerBySquaring(X, WholeExponent(b));
    if (p != 0.0 && b < 0.0) p = 1.0 / p;
    Y = A[1] * p;
    DyDa[1] = p;
    DyDa[2] = X > 0.0 ? Y * std::log(X) : 0.0;
    return;
  }
  if (!(X > 0.0)) {
    Y = 0.0;
    DyDa[1] = DyDa[2] = 0.0;
    return;
  }
  const double l = std::log(X);
  const double p = std::exp(b * l);
  Y = A[1] * p;
  DyDa[1] = p;
  DyDa[2] = Y * l;
}

void FncLogisticDerivs(double X, const TFitVector& A, double& Y, TFitVector& DyDa) {
  const double z = -A[2] * X - A[3];
  double invD, eOverD2;
  if (z > 0.0) {
    // e^z would overflow for a steep step: the same quantities through e^-z.
    const double e = std::exp(-z);
    invD = e / (1.0 + e);
    eOverD2 = e / ((1.0 + e) * (1.0 + e));
  } else {
    const double e = std::exp(z);
    const double d = e + 1.0;
    invD = 1.0 / d;
    eOverD2 = e / (d * d);
  }
  Y = A[1] * invD + A[4];
  DyDa[1] = invD;
  DyDa[2] = X * A[1] * eOverD2;
  DyDa[3] = A[1] * eOverD2;
  DyDa[4] = 1.0;
}

void FncGaussDerivs(double X, const TFitVector& A, double& Y, TFitVector& DyDa) {
  const double u = A[2] * X + A[3];
  const double e = std::exp(-u * u);
  const double w = A[1] * e * -2.0 * u;
  Y = A[1] * e + A[4];
  DyDa[1] = e;
  DyDa[2] = w * X;
  DyDa[3] = w;
  DyDa[4] = 1.0;
}

void FncOscilDerivs(double X, const TFitVector& A, double& Y, TFitVector& DyDa) {
  const double e = std::exp(-A[2] * X);
  const double v = A[3] * X + A[4];
  const double s = SinAngle(v);
  const double w = A[1] * e * CosAngle(v) * AngleFactor();
  Y = A[1] * e * s + A[5];
  DyDa[1] = e * s;
  DyDa[2] = -A[1] * e * s * X;
  DyDa[3] = w * X;
  DyDa[4] = w;
  DyDa[5] = 1.0;
}
