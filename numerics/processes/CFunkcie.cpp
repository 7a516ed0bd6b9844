#include "numerics/processes/CFunkcie.h"

#include <cmath>

#include "foundation/services/AngleMode.h"
#include "foundation/text/DisplayNumbers.h"
#include "foundation/conversion/NumberText.h"
#include "numerics/fit/FitDerivs.h"
#include "platform/rtl/Beep.h"
#include "platform/rtl/Exceptions.h"

namespace {

constexpr double Huge = 1e308;
// The largest exponent whose exponential is a double.
const double ExpLimit = std::log(1.7976931348623157e308);
constexpr double EulerE = 2.718281828459045;
constexpr double Ln2 = 0.6931471805599453;

// A guarded value, evaluated whole and then classified: an overflow gives 1e308 with the sign
// of the true value, any other fault 0.
double Guarded(double V) {
  if (std::isfinite(V)) return V;
  if (std::isinf(V)) return std::copysign(Huge, V);
  return 0.0;
}

// A * e^T, +-1e308 by the sign of A when it leaves the doubles (ln|A| + T above the true limit
// of the exponential or above 8500).
double ScaledExp(double A, double T) {
  const double l = std::log(std::fabs(A)) + T;
  if (l > 8500.0 || l > ExpLimit) return std::copysign(Huge, A);
  // A tiny A with a large T: in three parts, each of which stays in range.
  if (T > ExpLimit) return A * std::exp(T / 3.0) * std::exp(T / 3.0) * std::exp(T / 3.0);
  return A * std::exp(T);
}

// c brought into [-half, half] of a full turn of 2 * half.
double IntoHalfTurn(double C, double Half) {
  if (!std::isfinite(C)) return C;
  if (std::fabs(C) > 64.0 * Half) C = std::remainder(C, 2.0 * Half);
  while (C < -Half) C += 2.0 * Half;
  while (C > Half) C -= 2.0 * Half;
  return C;
}

std::string Num(double X) { return ProcessFloatText(X); }
std::string Signed(double X) { return ProcessSignedFloat(X); }
std::string Arg(double X) { return ProcessFloatArg(X); }
std::string Keyword(int N) { return ProcessKeyword(N); }
std::string LowerKeyword(int N) { return LowerText(ProcessKeyword(N)); }

double Sign(double X) { return static_cast<double>(CompareDoubles(X)); }

// Half-widths and midpoints of the data box.
struct TBox {
  double hx, hy, mx, my;
};
TBox BoxOf(const TFunctionFit& F) {
  return {(F.XMax - F.XMin) / 2.0, (F.YMax - F.YMin) / 2.0, (F.XMax + F.XMin) / 2.0, (F.YMax + F.YMin) / 2.0};
}

// Determinant of the N x N matrix M (N <= 4), by expansion along the first row.
double Determinant(const double M[4][4], int N) {
  if (N == 1) return M[0][0];
  if (N == 2) return M[0][0] * M[1][1] - M[0][1] * M[1][0];
  double det = 0.0;
  double sign = 1.0;
  for (int col = 0; col < N; ++col) {
    double minor[4][4];
    for (int r = 1; r < N; ++r)
      for (int c = 0, mc = 0; c < N; ++c)
        if (c != col) minor[r - 1][mc++] = M[r][c];
    det += sign * M[0][col] * Determinant(minor, N - 1);
    sign = -sign;
  }
  return det;
}

// The least-squares polynomial of W on X of the given degree (1..3), coefficients from the
// constant up. The sums are formed on x' = (x - mean) / half-range, solved by Cramer's rule and
// turned back, so that data far from 0 keep their digits. False when the points do not
// determine it.
bool LeastSquaresPolynomial(const TPoints& X, const std::vector<double>& W, int Degree, double Coef[4]) {
  const int32_t n = X.Count;
  if (n < 1) return false;
  double lo = X.Value(1), hi = lo, mean = 0.0;
  for (int32_t i = 1; i <= n; ++i) {
    const double x = X.Value(i);
    lo = std::min(lo, x);
    hi = std::max(hi, x);
    mean += x;
  }
  mean /= n;
  const double half = (hi - lo) / 2.0;
  if (!(half > 0.0) || !std::isfinite(half) || !std::isfinite(mean)) return false;
  const int size = Degree + 1;
  double power[7] = {};  // sums of x'^k
  double right[4] = {};  // sums of x'^k w
  for (int32_t i = 1; i <= n; ++i) {
    const double t = (X.Value(i) - mean) / half;
    const double w = W[static_cast<size_t>(i) - 1];
    double p = 1.0;
    for (int k = 0; k <= 2 * Degree; ++k) {
      power[k] += p;
      if (k < size) right[k] += p * w;
      p *= t;
    }
  }
  double m[4][4];
  for (int r = 0; r < size; ++r)
    for (int c = 0; c < size; ++c) m[r][c] = power[r + c];
  const double det = Determinant(m, size);
  if (det == 0.0 || !std::isfinite(det)) return false;
  double q[4];
  for (int k = 0; k < size; ++k) {
    double mk[4][4];
    for (int r = 0; r < size; ++r)
      for (int c = 0; c < size; ++c) mk[r][c] = c == k ? right[r] : m[r][c];
    q[k] = Determinant(mk, size) / det;
  }
  // p(x) = sum q_k ((x - mean) / half)^k, expanded in powers of x.
  static constexpr double binomial[4][4] = {{1, 0, 0, 0}, {1, 1, 0, 0}, {1, 2, 1, 0}, {1, 3, 3, 1}};
  for (int j = 0; j < size; ++j) {
    double c = 0.0;
    for (int k = j; k < size; ++k) c += q[k] * binomial[k][j] * std::pow(-mean, k - j) / std::pow(half, k);
    Coef[j] = c;
  }
  for (int j = 0; j < size; ++j)
    if (!std::isfinite(Coef[j])) return false;
  return true;
}

// Slope and intercept of the least-squares line of W on X.
bool LeastSquaresLine(const TPoints& X, const std::vector<double>& W, double& Slope, double& Intercept) {
  double coef[4];
  if (!LeastSquaresPolynomial(X, W, 1, coef)) return false;
  Slope = coef[1];
  Intercept = coef[0];
  return true;
}

bool AllFinite(std::initializer_list<double> Values) {
  for (double v : Values)
    if (!std::isfinite(v)) return false;
  return true;
}

}  // namespace

double ClampHuge(double X) {
  if (std::fabs(X) <= Huge) return X;
  return X > Huge ? Huge : -Huge;
}

// ---- the base ----

TFunctionFit::TFunctionFit(double AXMin, double AXMax, double AYMin, double AYMax)
    : XMin(AXMin), XMax(AXMax), YMin(AYMin), YMax(AYMax) {}

void TFunctionFit::Guess() {
  const int32_t n = InputCount();
  if (n < 1) return;
  double ymax = InputY.Value(1), ymin = ymax;
  double xOfMax = InputX.Value(1), xOfMin = xOfMax;
  for (int32_t i = 2; i <= n; ++i) {
    const double y = InputY.Value(i);
    if (y > ymax) {
      ymax = y;
      xOfMax = InputX.Value(i);
    }
    if (y < ymin) {
      ymin = y;
      xOfMin = InputX.Value(i);
    }
  }
  DataRises = xOfMin <= xOfMax;
}

bool TFunctionFit::Estimate() { return false; }

void TFunctionFit::DefaultFixed(TFitFlags& Flags) {
  for (int32_t i = 1; i <= 4; ++i) Flags[i] = false;
}

bool TFunctionFit::PassesOrigin() { return false; }

double TFunctionFit::NextDefinedX(double X) {
  if (!ParamsValid()) return X;
  while (!DefinedAt(X)) {
    const double next = X == 0.0 ? 1e-8 : X + 1e-8 * Sign(X);
    // Far from 0 the step is lost in rounding, and nothing nearer can be found.
    if (next == X || !std::isfinite(next)) break;
    X = next;
  }
  return X;
}

bool TFunctionFit::ParamsValid() { return true; }

uint8_t TFunctionFit::ParamValidator(int32_t) { return FitParamReal; }

void TFunctionFit::NormalizeParams() {}

void TFunctionFit::Translate(double, double) {}

void TFunctionFit::GetParams(TFitVector& Values, int32_t& Count) const {
  Count = NPar;
  for (int32_t i = 1; i <= Count; ++i) Values[i] = Params[i];
}

void TFunctionFit::SetParam(int32_t I, double Value) {
  if (I < 1 || I > MaxFitParams) throw ERangeError();
  Params[I] = Value;
}

void TFunctionFit::SaveParams() { SavedParams = Params; }

void TFunctionFit::ScaleAboutPoint(double SX, double SY, double X0, double Y0) {
  if (std::fabs(SX) > 1e-8 && std::fabs(SY) > 1e-8) {
    Params = SavedParams;
    Transform(SX, SY, X0 * (SX - 1.0) / SX, Y0 * (1.0 - SY));
  }
  if (std::fabs(ValueAt(X0) - Y0) > 1e-5) MessageBeep(0);
}

void TFunctionFit::DragPoint(double X1, double Y1, double X2, double Y2, double X0, double Y0) {
  const double dx = X1 - X0, dy = Y1 - Y0;
  if (!(std::fabs(dx) > 1e-8) || !(std::fabs(dy) > 1e-8)) return;
  const double sx = (X2 - X0) / dx, sy = (Y2 - Y0) / dy;
  if (!std::isfinite(sx) || !std::isfinite(sy)) return;
  ScaleAboutPoint(sx, sy, X0, Y0);
}

void TFunctionFit::MoveBy(double DX, double DY) { Translate(-DX, -DY); }

TFitStatus TFunctionFit::StartFit(const TFitFlags& Fixed) {
  Fit = TFitState{};
  for (int32_t i = 1; i <= NPar; ++i)
    if (!Fixed[i]) Fit.ListA[++Fit.MFit] = i;
  SelectDerivatives();
  Fit.Lambda = -1.0;
  StopCount = 0;
  FitX = InputX.ToVector();
  FitY = InputY.ToVector();
  return MarquardtStep(Fit, static_cast<int32_t>(FitX.size()), Params, FitX.data(), FitY.data());
}

bool TFunctionFit::FitStep(TFitStatus& Status) {
  Status = TFitStatus::Ok;
  if (!Fit.FitDerivs) return false;
  const double chisq = Fit.ChiSq, lambda = Fit.Lambda;
  Status = MarquardtStep(Fit, static_cast<int32_t>(FitX.size()), Params, FitX.data(), FitY.data());
  if (Status != TFitStatus::Ok) return false;
  if (Fit.Lambda <= lambda) {
    if (chisq - Fit.ChiSq < chisq / 100.0) ++StopCount;
  } else if (Fit.Lambda > 1e30) {
    ++StopCount;
  } else {
    StopCount = 0;
  }
  NormalizeParams();
  return StopCount == 4;
}

void TFunctionFit::EndFit() {}

double TFunctionFit::ThreeSumsOffset() {
  const int32_t n = InputCount() / 3;
  if (n < 1) return std::nan("");
  double s1 = 0.0, s2 = 0.0, s3 = 0.0;
  for (int32_t i = 1; i <= n; ++i) {
    s1 += InputY.Value(i);
    s2 += InputY.Value(n + i);
    s3 += InputY.Value(2 * n + i);
  }
  const double den = s1 - 2.0 * s2 + s3;
  if (den == 0.0) return std::nan("");
  return (s1 * s3 - s2 * s2) / den / n;
}

// ---- f(x) = ax + b ----

double TFncLinear::ValueAt(double X) { return ClampHuge(Params[1] * X + Params[2]); }

void TFncLinear::FormulaText(std::string& Text, const std::string& X) {
  Text = Num(Params[1]) + "*" + X + Signed(Params[2]);
}

void TFncLinear::Guess() {
  TFunctionFit::Guess();
  NPar = 2;
  const TBox b = BoxOf(*this);
  Params[1] = b.hy / b.hx;
  if (!DataRises) Params[1] = -Params[1];
  Params[2] = b.my - Params[1] * b.mx;
}

bool TFncLinear::Estimate() {
  NPar = 2;
  double s, t;
  if (!LeastSquaresLine(InputX, InputY.ToVector(), s, t)) return false;
  Params[1] = s;
  Params[2] = t;
  return true;
}

std::string TFncLinear::FormulaText() { return "f(x) = ax + b"; }

void TFncLinear::SelectDerivatives() { Fit.FitDerivs = &FncLinearDerivs; }

void TFncLinear::Translate(double U, double V) { Params[2] = Params[1] * U + Params[2] - V; }

void TFncLinear::Transform(double SX, double SY, double TX, double TY) {
  const double a = Params[1], b = Params[2];
  Params[2] = SY * (a * TX + b) + TY;
  Params[1] = (SY / SX) * a;
}

// ---- f(x) = ax ----

double TFncLinear1::ValueAt(double X) { return ClampHuge(Params[1] * X); }

void TFncLinear1::FormulaText(std::string& Text, const std::string& X) { Text = Num(Params[1]) + "*" + X; }

void TFncLinear1::Guess() {
  NPar = 1;
  Params[1] = (YMax - YMin) / (XMax - XMin);
}

bool TFncLinear1::Estimate() {
  NPar = 1;
  double sxy = 0.0, sxx = 0.0;
  for (int32_t i = 1; i <= InputCount(); ++i) {
    const double x = InputX.Value(i);
    sxy += x * InputY.Value(i);
    sxx += x * x;
  }
  if (sxx == 0.0) return false;
  const double a = sxy / sxx;
  if (!std::isfinite(a)) return false;
  Params[1] = a;
  return true;
}

bool TFncLinear1::PassesOrigin() { return true; }

std::string TFncLinear1::FormulaText() { return "f(x) = ax"; }

void TFncLinear1::SelectDerivatives() { Fit.FitDerivs = &FncLinear1Derivs; }

void TFncLinear1::Transform(double SX, double SY, double, double) { Params[1] = (SY / SX) * Params[1]; }

// ---- f(x) = ax^2 + bx + c ----

double TFncSqr::ValueAt(double X) { return ClampHuge((Params[1] * X + Params[2]) * X + Params[3]); }

void TFncSqr::FormulaText(std::string& Text, const std::string& X) {
  Text = "(" + Num(Params[1]) + "*" + X + Signed(Params[2]) + ")*" + X + Signed(Params[3]);
}

void TFncSqr::Guess() {
  NPar = 3;
  TBox b = BoxOf(*this);
  double a = 2.0 * b.hy / (b.hx * b.hx);
  const int32_t n = InputCount();
  if (n > 4) {
    const double y2 = InputY.Value(2), ym = InputY.Value(n / 2), yl = InputY.Value(n - 1);
    if (y2 < ym || ym > yl) {
      a = -a;
      b.hy = -b.hy;
    }
  }
  Params[1] = a;
  Params[2] = -2.0 * a * b.mx;
  Params[3] = a * b.mx * b.mx - b.hy + b.my;
}

bool TFncSqr::Estimate() {
  NPar = 3;
  double coef[4];
  if (!LeastSquaresPolynomial(InputX, InputY.ToVector(), 2, coef)) return false;
  Params[1] = coef[2];
  Params[2] = coef[1];
  Params[3] = coef[0];
  return true;
}

std::string TFncSqr::FormulaText() { return "f(x) = ax^2 + bx + c"; }

void TFncSqr::SelectDerivatives() { Fit.FitDerivs = &FncSqrDerivs; }

void TFncSqr::Translate(double U, double V) {
  const double a = Params[1], b = Params[2], c = Params[3];
  Params[2] = b + 2.0 * a * U;
  Params[3] = (a * U + b) * U + c - V;
}

void TFncSqr::Transform(double SX, double SY, double TX, double TY) {
  const double a = Params[1], b = Params[2], c = Params[3];
  Params[3] = SY * ((a * TX + b) * TX + c) + TY;
  Params[2] = (SY / SX) * (2.0 * a * TX + b);
  Params[1] = (SY / (SX * SX)) * a;
}

// ---- f(x) = ax^3 + bx^2 + cx + d ----

double TFncCube::ValueAt(double X) {
  return ClampHuge(((Params[1] * X + Params[2]) * X + Params[3]) * X + Params[4]);
}

void TFncCube::FormulaText(std::string& Text, const std::string& X) {
  Text = "((" + Num(Params[1]) + "*" + X + Signed(Params[2]) + ")*" + X + Signed(Params[3]) + ")*" + X +
         Signed(Params[4]);
}

void TFncCube::Guess() {
  TFunctionFit::Guess();
  NPar = 4;
  TBox b = BoxOf(*this);
  double a = 4.0 * b.hy / (b.hx * b.hx * b.hx);
  if (!DataRises) {
    a = -a;
    b.hx = -b.hx;
  }
  Params[1] = a;
  Params[2] = -3.0 * a * b.mx;
  Params[3] = -Params[2] * b.mx - 3.0 * b.hy / b.hx;
  Params[4] = Params[2] * b.mx * b.mx / 3.0 + 3.0 * b.hy * b.mx / b.hx + b.my;
}

bool TFncCube::Estimate() {
  NPar = 4;
  double coef[4];
  if (!LeastSquaresPolynomial(InputX, InputY.ToVector(), 3, coef)) return false;
  for (int k = 0; k < 4; ++k) Params[4 - k] = coef[k];
  return true;
}

std::string TFncCube::FormulaText() { return "f(x) = ax^3 + bx^2 + cx + d"; }

void TFncCube::SelectDerivatives() { Fit.FitDerivs = &FncCubeDerivs; }

void TFncCube::Translate(double U, double V) {
  const double a = Params[1], b = Params[2], c = Params[3];
  Params[4] = ValueAt(U) - V;
  Params[2] = 3.0 * a * U + b;
  Params[3] = (3.0 * a * U + 2.0 * b) * U + c;
}

void TFncCube::Transform(double SX, double SY, double TX, double TY) {
  const double a = Params[1], b = Params[2], c = Params[3], d = Params[4];
  Params[4] = SY * (((a * TX + b) * TX + c) * TX + d) + TY;
  Params[3] = (SY / SX) * ((3.0 * a * TX + 2.0 * b) * TX + c);
  Params[2] = (SY / (SX * SX)) * (3.0 * a * TX + b);
  Params[1] = SY * a / (SX * SX * SX);
}

// ---- a * F(bx + c) + d ----

void TFncSqrtLn::Translate(double U, double V) {
  Params[3] = Params[2] * U + Params[3];
  Params[4] = Params[4] - V;
}

void TFncSqrtLn::Transform(double SX, double SY, double TX, double TY) {
  Params[4] = SY * Params[4] + TY;
  Params[3] = Params[2] * TX + Params[3];
  Params[2] = Params[2] / SX;
  Params[1] = SY * Params[1];
}

// ---- f(x) = a * sqrt(bx + c) + d ----

double TFncSqrt::ValueAt(double X) {
  return ClampHuge(Params[1] * std::sqrt(Params[2] * X + Params[3]) + Params[4]);
}

bool TFncSqrt::DefinedAt(double X) { return Params[2] * X + Params[3] >= 0.0; }

void TFncSqrt::FormulaText(std::string& Text, const std::string& X) {
  Text = Num(Params[1]) + "*" + Keyword(47) + "(" + Num(Params[2]) + "*" + X + Signed(Params[3]) + ")" +
         Signed(Params[4]);
}

void TFncSqrt::Guess() {
  NPar = 4;
  Params[1] = YMax - YMin;
  Params[2] = 1.0 / (XMax - XMin);
  Params[3] = -XMin * Params[2];
  Params[4] = YMin;
}

bool TFncSqrt::Estimate() {
  NPar = 4;
  const double d = ThreeSumsOffset();
  if (!std::isfinite(d)) return false;
  std::vector<double> w(static_cast<size_t>(InputCount()));
  for (int32_t i = 1; i <= InputCount(); ++i) {
    const double r = InputY.Value(i) - d;
    w[static_cast<size_t>(i) - 1] = r * r;
  }
  double s, t;
  if (!LeastSquaresLine(InputX, w, s, t)) return false;
  Params[1] = 1.0;
  Params[2] = s;
  Params[3] = t;
  Params[4] = d;
  return true;
}

double TFncSqrt::NextDefinedX(double X) {
  const double b = Params[2], c = Params[3];
  double r = X;
  if (!DefinedAt(X)) r = -c / b;
  if (b != 0.0 && std::fabs(r + c / b) < 1e-6) r = r + Sign(b) * 1e-6;
  return r;
}

std::string TFncSqrt::FormulaText() { return "f(x) = a*" + LowerKeyword(47) + "(bx + c) + d"; }

void TFncSqrt::SelectDerivatives() { Fit.FitDerivs = &FncSqrtDerivs; }

// ---- f(x) = a * ln|bx + c| + d ----

double TFncLn::ValueAt(double X) {
  const double u = std::fabs(Params[2] * X + Params[3]);
  // The logarithm of 0 is a fault, not an overflow.
  if (u == 0.0) return 0.0;
  return Guarded(Params[1] * std::log(u) + Params[4]);
}

void TFncLn::FormulaText(std::string& Text, const std::string& X) {
  Text = Num(Params[1]) + "*" + Keyword(49) + "(" + Keyword(58) + "(" + Num(Params[2]) + "*" + X +
         Signed(Params[3]) + "))" + Signed(Params[4]);
}

void TFncLn::Guess() {
  NPar = 4;
  Params[1] = YMax - YMin;
  Params[2] = (EulerE - 1.0) / (XMax - XMin);
  Params[3] = 1.0 - Params[2] * XMin;
  Params[4] = YMin;
}

bool TFncLn::Estimate() {
  NPar = 4;
  std::vector<double> y = InputY.ToVector();
  TPoints l;
  l.Reserve(InputCount());
  for (int32_t i = 1; i <= InputCount(); ++i) {
    const double x = std::fabs(InputX.Value(i));
    l.Add(x > 1e-8 ? std::log(x) : 0.0);
  }
  double slope, intercept;
  if (!LeastSquaresLine(l, y, slope, intercept)) return false;
  if (slope == 0.0) return false;
  const double b = std::exp(intercept / slope);
  if (!AllFinite({slope, b})) return false;
  Params[1] = slope;
  Params[2] = b;
  Params[3] = 0.0;
  Params[4] = 0.0;
  return true;
}

double TFncLn::NextDefinedX(double X) {
  const double b = Params[2], c = Params[3];
  if (std::fabs(b) > 1e-6 && std::fabs(X + c / b) < 1e-6) return X + Sign(b) * 1e-6;
  return X;
}

std::string TFncLn::FormulaText() { return "f(x) = a*" + LowerKeyword(49) + "|bx + c| + d"; }

void TFncLn::SelectDerivatives() { Fit.FitDerivs = &FncLnDerivs; }

// ---- f(x) = a * sin(bx + c) + d ----

double TFncSin::ValueAt(double X) { return ClampHuge(Params[1] * SinAngle(Params[2] * X + Params[3]) + Params[4]); }

void TFncSin::FormulaText(std::string& Text, const std::string& X) {
  Text = Num(Params[1]) + "*" + Keyword(51) + "(" + Num(Params[2]) + "*" + X + Signed(Params[3]) + ")" +
         Signed(Params[4]);
}

void TFncSin::Guess() {
  NPar = 4;
  const TBox box = BoxOf(*this);
  Params[1] = box.hy;
  double b = 2.0 * Pi / (XMax - XMin);
  double c = IntoHalfTurn(-XMin * b, Pi);
  Params[2] = b / AngleFactor();
  Params[3] = c / AngleFactor();
  Params[4] = box.my;
}

double TFncSin::NextDefinedX(double X) {
  const double b = Params[2], c = Params[3];
  if (b != 0.0 && std::fabs(X + c / b) < 1e-6) return X + Sign(b) * 1e-6;
  return X;
}

std::string TFncSin::FormulaText() { return "f(x) = a*" + LowerKeyword(51) + "(bx + c) + d"; }

void TFncSin::NormalizeParams() {
  if (Params[1] < 0.0) {
    Params[1] = -Params[1];
    Params[3] += StraightAngle();
  }
  Params[3] = IntoHalfTurn(Params[3], StraightAngle());
}

void TFncSin::SelectDerivatives() { Fit.FitDerivs = &FncSinDerivs; }

// ---- f(x) = a * e^(bx) + c ----

double TFncE::ValueAt(double X) { return ClampHuge(ScaledExp(Params[1], Params[2] * X) + Params[3]); }

void TFncE::FormulaText(std::string& Text, const std::string& X) {
  Text = Num(Params[1]) + "*" + Keyword(48) + "(" + Num(Params[2]) + "*" + X + ")" + Signed(Params[3]);
}

void TFncE::Guess() {
  NPar = 3;
  const double b = Ln2 / (XMax - XMin);
  const double t = ClampHuge(-b * XMin);
  Params[2] = b;
  Params[1] = ClampHuge(ScaledExp(YMax - YMin, t));
  Params[3] = 2.0 * YMin - YMax;
}

std::string TFncE::FormulaText() { return "f(x) = a*" + LowerKeyword(48) + "(bx) + c"; }

void TFncE::SelectDerivatives() { Fit.FitDerivs = &FncEDerivs; }

void TFncE::Translate(double U, double V) {
  const double a = ScaledExp(Params[1], Params[2] * U);
  if (std::fabs(a) < Huge) {
    Params[1] = a;
    Params[3] -= V;
  }
}

void TFncE::Transform(double SX, double SY, double TX, double TY) {
  Params[1] = SY * Params[1] * std::exp(Params[2] * TX);
  Params[2] = Params[2] / SX;
  Params[3] = SY * Params[3] + TY;
}

// ---- f(x) = a * b^x + c ----

double TFncExp::ValueAt(double X) {
  if (!(Params[2] > 0.0)) return std::nan("");
  const double lnb = std::log(Params[2]);
  return Guarded(Params[1] * std::exp(X * lnb) + Params[3]);
}

void TFncExp::FormulaText(std::string& Text, const std::string& X) {
  Text = Num(Params[1]) + "*" + Arg(Params[2]) + "^" + X + Signed(Params[3]);
}

void TFncExp::Guess() {
  NPar = 3;
  const TBox box = BoxOf(*this);
  const double fa = box.hy * std::exp(-Ln2 * box.mx / box.hx);
  const double fb = std::exp(Ln2 / box.hx);
  const double fc = box.my - box.hy;
  const int32_t n = InputCount();
  bool ok = n >= 4;
  double a = 0.0, b = 0.0, c = 0.0;
  if (ok) {
    const int32_t m = n / 3;
    double s1 = 0.0, s2 = 0.0, s3 = 0.0;
    for (int32_t i = 1; i <= m; ++i) {
      s1 += InputY.Value(i);
      s2 += InputY.Value(m + i);
      s3 += InputY.Value(2 * m + i);
    }
    const double d1 = s2 - s1, d2 = s3 - s2, g = d2 - d1;
    ok = d1 != 0.0 && d2 != 0.0 && g != 0.0;
    if (ok) {
      b = std::exp(std::log(std::fabs(d2 / d1)) / (3.0 * m));
      ok = b != 0.0;
      if (ok) {
        a = (b - 1.0) * d1 * d1 * d1 / (b * g * g);
        c = (s1 * s3 - s2 * s2) / (3.0 * m) / g;
        ok = AllFinite({a, b, c});
      }
    }
  }
  Params[1] = ok ? a : fa;
  Params[2] = ok ? b : fb;
  Params[3] = ok ? c : fc;
}

bool TFncExp::ParamsValid() { return Params[2] > 0.0; }

std::string TFncExp::FormulaText() { return "f(x) = ab^x + c"; }

uint8_t TFncExp::ParamValidator(int32_t I) { return I == 2 ? FitParamRealGE0 : FitParamReal; }

void TFncExp::SelectDerivatives() { Fit.FitDerivs = &FncExpDerivs; }

void TFncExp::Translate(double U, double V) {
  Params[1] = Params[1] * std::exp(U * std::log(Params[2]));
  Params[3] -= V;
}

void TFncExp::Transform(double SX, double SY, double TX, double TY) {
  const double lnb = std::log(Params[2]);
  Params[1] = SY * Params[1] * std::exp(TX * lnb);
  Params[2] = std::exp(lnb / SX);
  Params[3] = SY * Params[3] + TY;
}

// ---- f(x) = a / (x + b) + c ----

double TFncReciproc::ValueAt(double X) {
  const double a = Params[1];
  const double t = X + Params[2];
  if (std::fabs(t) > 1e-8) return ClampHuge(a / t + Params[3]);
  if ((t > 0.0 && a > 0.0) || (t <= 0.0 && a <= 0.0)) return Huge;
  return -Huge;
}

void TFncReciproc::FormulaText(std::string& Text, const std::string& X) {
  Text = Num(Params[1]) + "/(" + X + Signed(Params[2]) + ")" + Signed(Params[3]);
}

void TFncReciproc::Guess() {
  TFunctionFit::Guess();
  NPar = 3;
  const TBox box = BoxOf(*this);
  Params[1] = DataRises ? -1.0 : 1.0;
  Params[2] = -box.mx;
  Params[3] = box.my;
}

namespace {

// The line of z = 1 / (y - D)^Power on x for the two reciprocal models: A = 1 / slope and
// B = A * intercept. False where a point lies at (or, for the root, below) the offset.
bool ReciprocalLine(TFunctionFit& F, bool Root, double D, double& A, double& B) {
  std::vector<double> z(static_cast<size_t>(F.InputCount()));
  for (int32_t i = 1; i <= F.InputCount(); ++i) {
    const double r = F.InputY.Value(i) - D;
    if (Root ? !(r > 0.0) : r == 0.0) return false;
    z[static_cast<size_t>(i) - 1] = 1.0 / (Root ? std::sqrt(r) : r);
  }
  double s, t;
  if (!LeastSquaresLine(F.InputX, z, s, t) || s == 0.0) return false;
  A = 1.0 / s;
  B = A * t;
  return AllFinite({A, B});
}

}  // namespace

bool TFncReciproc::Estimate() {
  NPar = 3;
  const double d = ThreeSumsOffset();
  double a, b;
  if (!std::isfinite(d) || !ReciprocalLine(*this, false, d, a, b)) return false;
  Params[1] = a;
  Params[2] = b;
  Params[3] = d;
  return true;
}

std::string TFncReciproc::FormulaText() { return "f(x) = a/(x + b) + c"; }

void TFncReciproc::SelectDerivatives() { Fit.FitDerivs = &FncReciprocDerivs; }

void TFncReciproc::Translate(double U, double V) {
  Params[2] += U;
  Params[3] -= V;
}

void TFncReciproc::Transform(double SX, double SY, double TX, double TY) {
  Params[1] = SX * SY * Params[1];
  Params[2] = SX * (TX + Params[2]);
  Params[3] = SY * Params[3] + TY;
}

// ---- f(x) = a / (x + b)^2 + c ----

double TFncReciproc2::ValueAt(double X) {
  const double t = X + Params[2];
  const double t2 = t * t;
  if (t2 == 0.0) return 0.0;
  return Guarded(Params[1] / t2 + Params[3]);
}

void TFncReciproc2::FormulaText(std::string& Text, const std::string& X) {
  const std::string b = Signed(Params[2]);
  Text = Num(Params[1]) + "/((" + X + b + ")*(" + X + b + "))" + Signed(Params[3]);
}

void TFncReciproc2::Guess() {
  NPar = 3;
  Params[1] = 1.0;
  Params[2] = (XMin - XMax) / 2.0;
  Params[3] = YMin;
}

bool TFncReciproc2::Estimate() {
  NPar = 3;
  const double d = ThreeSumsOffset();
  double a, b;
  if (!std::isfinite(d) || !ReciprocalLine(*this, true, d, a, b)) return false;
  const double a2 = a * a;
  if (!std::isfinite(a2)) return false;
  Params[1] = a2;
  Params[2] = b;
  Params[3] = d;
  return true;
}

std::string TFncReciproc2::FormulaText() { return "f(x) = a/(x + b)^2 + c"; }

void TFncReciproc2::SelectDerivatives() { Fit.FitDerivs = &FncReciproc2Derivs; }

void TFncReciproc2::Transform(double SX, double SY, double TX, double TY) {
  TFncReciproc::Transform(SX, SY, TX, TY);
  Params[1] = SX * Params[1];
}

// ---- f(x) = a (x + b)^c + d ----

double TFncPower::ValueAt(double X) {
  const double u = X + Params[2];
  const double c = Params[3];
  double p;
  if (IsWholeNumber(c)) {
    p = IntPowerBySquaring(u, WholeExponent(c));
    if (p != 0.0 && c < 0.0) p = 1.0 / p;
  } else {
    if (!(u > 0.0)) return 0.0;
    p = std::exp(c * std::log(u));
  }
  return Guarded(Params[1] * p + Params[4]);
}

bool TFncPower::DefinedAt(double X) {
  const double u = X + Params[2];
  return u > 0.0 || (u < 0.0 && IsWholeNumber(Params[3]));
}

void TFncPower::FormulaText(std::string& Text, const std::string& X) {
  Text = Num(Params[1]) + "*(" + X + Signed(Params[2]) + ")^" + Arg(Params[3]) + Signed(Params[4]);
}

void TFncPower::Guess() {
  NPar = 4;
  const TBox box = BoxOf(*this);
  Params[3] = 4.0;
  Params[1] = box.hy / std::exp(Params[3] * std::log(box.hx));
  Params[2] = -box.mx;
  Params[4] = box.my;
}

namespace {

// ln|x| for the power models: 0 for |x| up to 0.001.
std::vector<double> LogAbsX(const TPoints& X) {
  std::vector<double> l(static_cast<size_t>(X.Count));
  for (int32_t i = 1; i <= X.Count; ++i) {
    const double x = std::fabs(X.Value(i));
    l[static_cast<size_t>(i) - 1] = x > 0.001 ? std::log(x) : 0.0;
  }
  return l;
}

// The line of ln Y on ln|x| (Y = y, or -y for data below 0; with Floor, |Y| below 1e-8 counts as
// 1e-8). False where a Y is not above 0.
bool PowerLine(TFunctionFit& F, bool Floor, double& Slope, double& Intercept) {
  const std::vector<double> l = LogAbsX(F.InputX);
  TPoints lx;
  lx.Reserve(F.InputCount());
  for (double v : l) lx.Add(v);
  std::vector<double> ly(l.size());
  for (int32_t i = 1; i <= F.InputCount(); ++i) {
    double y = F.InputY.Value(i);
    if (F.YMax < 0.0) y = -y;
    if (Floor && std::fabs(y) < 1e-8) y = 1e-8;
    if (!(y > 0.0)) return false;
    ly[static_cast<size_t>(i) - 1] = std::log(y);
  }
  return LeastSquaresLine(lx, ly, Slope, Intercept);
}

}  // namespace

bool TFncPower::Estimate() {
  NPar = 4;
  double slope, intercept;
  if (!PowerLine(*this, false, slope, intercept)) return false;
  const double a = std::exp(intercept);
  if (!AllFinite({a, slope})) return false;
  Params[3] = YMax < 0.0 ? -slope : slope;
  Params[1] = a;
  Params[2] = 0.0;
  Params[4] = 0.0;
  return true;
}

void TFncPower::DefaultFixed(TFitFlags& Flags) {
  TFunctionFit::DefaultFixed(Flags);
  Flags[3] = true;
}

double TFncPower::NextDefinedX(double X) { return DefinedAt(X) ? X : -Params[2] + 1e-8; }

std::string TFncPower::FormulaText() { return "f(x) = a(x + b)^c + d"; }

void TFncPower::SelectDerivatives() { Fit.FitDerivs = &FncPowerDerivs; }

void TFncPower::Translate(double U, double V) {
  Params[2] += U;
  Params[4] -= V;
}

void TFncPower::Transform(double SX, double SY, double TX, double TY) {
  const double c = Params[3];
  double p;
  if (IsWholeNumber(c)) {
    p = IntPowerBySquaring(SX, WholeExponent(c));
    if (c < 0.0) p = 1.0 / p;
  } else {
    p = SX > 0.0 ? std::exp(c * std::log(SX)) : std::nan("");
  }
  const double a = SY * Params[1] / p;
  if (std::isfinite(p) && !std::isnan(a)) Params[1] = a;
  Params[2] = SX * (TX + Params[2]);
  Params[4] = SY * Params[4] + TY;
}

// ---- f(x) = a x^b ----

double TFncPower2::ValueAt(double X) {
  const double b = Params[2];
  if (IsWholeNumber(b)) {
    // A whole power is defined on both sides of 0, as the fit's own routine takes it.
    double p = IntPowerBySquaring(X, WholeExponent(b));
    if (p != 0.0 && b < 0.0) p = 1.0 / p;
    return Guarded(Params[1] * p);
  }
  if (!(X > 0.0)) return 0.0;
  return Guarded(Params[1] * std::exp(b * std::log(X)));
}

bool TFncPower2::DefinedAt(double X) { return (X > 0.0 && YMin > 0.0) || (X < 0.0 && YMax < 0.0); }

void TFncPower2::FormulaText(std::string& Text, const std::string& X) {
  Text = Num(Params[1]) + "*" + X + "^" + Arg(Params[2]);
}

void TFncPower2::Guess() {
  TFunctionFit::Guess();
  NPar = 2;
  const TBox box = BoxOf(*this);
  double b = 0.0;
  if (box.hy > 0.0 && box.hx > 0.0) b = box.hx == 1.0 ? 1.0 : std::log(box.hy) / std::log(box.hx);
  if (!DataRises) b = -b;
  const double lm = box.my == 0.0 ? 0.0 : std::log(std::fabs(box.my));
  const double lx = box.mx == 0.0 ? 0.0 : std::log(std::fabs(box.mx));
  Params[2] = b;
  Params[1] = std::exp(lm - lx * b);
}

bool TFncPower2::Estimate() {
  NPar = 2;
  double slope, intercept;
  if (!PowerLine(*this, true, slope, intercept)) return false;
  const double a = std::exp(intercept);
  if (!AllFinite({a, slope})) return false;
  Params[2] = YMax < 0.0 ? -slope : slope;
  Params[1] = a;
  return true;
}

bool TFncPower2::PassesOrigin() { return true; }

double TFncPower2::NextDefinedX(double X) { return DefinedAt(X) ? X : 1e-8; }

std::string TFncPower2::FormulaText() { return "f(x) = ax^b"; }

void TFncPower2::SelectDerivatives() { Fit.FitDerivs = &FncPower2Derivs; }

void TFncPower2::Transform(double SX, double SY, double, double) {
  if (!(SX > 0.0)) return;
  Params[1] = SY * Params[1] / std::exp(Params[2] * std::log(SX));
}

// ---- f(x) = a / (1 + e^(-bx - c)) + d ----

double TFncLogistic::ValueAt(double X) {
  const double z = -Params[2] * X - Params[3];
  // Past the step the exponential would overflow: the same value through e^-z.
  const double q = z > 0.0 ? std::exp(-z) / (1.0 + std::exp(-z)) : 1.0 / (1.0 + std::exp(z));
  return Guarded(Params[1] * q + Params[4]);
}

void TFncLogistic::FormulaText(std::string& Text, const std::string& X) {
  Text = Num(Params[1]) + "/(1+" + Keyword(48) + "(" + Num(-Params[2]) + "*" + X + Signed(-Params[3]) + "))" +
         Signed(Params[4]);
}

void TFncLogistic::Guess() {
  NPar = 4;
  const TBox box = BoxOf(*this);
  Params[1] = YMax - YMin;
  Params[2] = 8.0 / (XMax - XMin);
  Params[3] = -box.mx * Params[2];
  Params[4] = YMin;
}

std::string TFncLogistic::FormulaText() { return "f(x) = a / (1 + " + LowerKeyword(48) + "(-bx - c)) + d"; }

void TFncLogistic::SelectDerivatives() { Fit.FitDerivs = &FncLogisticDerivs; }

void TFncLogistic::Translate(double U, double V) {
  Params[3] = Params[3] + Params[2] * U;
  Params[4] -= V;
}

void TFncLogistic::Transform(double SX, double SY, double TX, double TY) {
  Params[1] = SY * Params[1];
  Params[3] = Params[2] * TX + Params[3];
  Params[2] = Params[2] / SX;
  Params[4] = SY * Params[4] + TY;
}

// ---- f(x) = a * e^(-(bx + c)^2) + d ----

double TFncGauss::ValueAt(double X) {
  const double u = Params[2] * X + Params[3];
  return Guarded(Params[1] * std::exp(-(u * u)) + Params[4]);
}

void TFncGauss::FormulaText(std::string& Text, const std::string& X) {
  Text = Num(Params[1]) + "*" + Keyword(48) + "(-(" + Num(Params[2]) + "*" + X + Signed(Params[3]) + ")^2)" +
         Signed(Params[4]);
}

bool TFncGauss::Estimate() {
  NPar = 4;
  const double d = ThreeSumsOffset();
  if (!std::isfinite(d)) return false;
  std::vector<double> l(static_cast<size_t>(InputCount()));
  for (int32_t i = 1; i <= InputCount(); ++i) {
    const double r = InputY.Value(i) - d;
    if (!(r > 0.0)) return false;
    l[static_cast<size_t>(i) - 1] = std::log(r);
  }
  double coef[4];
  if (!LeastSquaresPolynomial(InputX, l, 2, coef)) return false;
  const double p = coef[2], q = coef[1], r = coef[0];
  if (!(p < 0.0)) return false;
  const double b = std::sqrt(-p);
  const double c = -q / (2.0 * b);
  const double a = std::exp(r + c * c);
  if (!AllFinite({a, b, c})) return false;
  Params[1] = a;
  Params[2] = b;
  Params[3] = c;
  Params[4] = d;
  return true;
}

std::string TFncGauss::FormulaText() { return "f(x) = a*" + LowerKeyword(48) + "(-(b.x + c)^2) + d"; }

void TFncGauss::SelectDerivatives() { Fit.FitDerivs = &FncGaussDerivs; }

// ---- f(x) = a * e^(-bx) * sin(cx + d) + e ----

double TFncOscil::ValueAt(double X) {
  return Guarded(Params[1] * std::exp(-Params[2] * X) * SinAngle(Params[3] * X + Params[4]) + Params[5]);
}

void TFncOscil::FormulaText(std::string& Text, const std::string& X) {
  Text = Num(Params[1]) + "*" + Keyword(48) + "(" + Num(-Params[2]) + "*" + X + ")" + "*" + Keyword(51) + "(" +
         Num(Params[3]) + "*" + X + Signed(Params[4]) + ")" + Signed(Params[5]);
}

void TFncOscil::Guess() {
  NPar = 5;
  const TBox box = BoxOf(*this);
  const double w = (XMax - XMin) / (6.0 * Pi);
  const double d = 3.0 * Pi - box.mx / w;
  Params[1] = box.hy * std::exp(-d / (3.0 * Pi));
  const double c = 1.0 / w;
  Params[2] = c / (3.0 * Pi);
  Params[5] = box.my;
  Params[3] = c / AngleFactor();
  Params[4] = d / AngleFactor();
}

std::string TFncOscil::FormulaText() {
  return "f(x) = a*" + LowerKeyword(48) + "(-bx)*" + LowerKeyword(51) + "(cx + d) + e";
}

void TFncOscil::SelectDerivatives() { Fit.FitDerivs = &FncOscilDerivs; }

void TFncOscil::Translate(double U, double V) {
  Params[1] = Params[1] / std::exp(Params[2] * U);
  Params[4] = Params[4] + Params[3] * U;
  Params[5] -= V;
}

void TFncOscil::Transform(double SX, double SY, double TX, double TY) {
  Params[1] = SY * Params[1] / std::exp(Params[2] * TX);
  Params[4] = Params[3] * TX + Params[4];
  Params[2] = Params[2] / SX;
  Params[3] = Params[3] / SX;
  Params[5] = SY * Params[5] + TY;
}
