#include "data/processes/SmoothingSpline.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <vector>

namespace {

constexpr int MinHalfOrder = 2;
constexpr int MaxHalfOrder = 10;
// Relative width of the parameter search in its logarithmic variable.
constexpr double SearchTolerance = 0.001;
// ln 16 to six decimals: the search variable runs over p = r * 16^(6x - 2).
constexpr double LnSixteen = 2.772589;

double Sign(double magnitude, double of) { return of >= 0.0 ? std::fabs(magnitude) : -std::fabs(magnitude); }

// Coefficients c_0..c_m with sum c_l f(x_l) = (x_m - x_0) f[x_0, ..., x_m].
void DividedDifferenceCoefficients(const double* x, int m, double* c) {
  if (m == 0) {
    c[0] = 1.0;
    return;
  }
  // Row k: the coefficient vector of the current divided difference that starts at x_k; it is
  // non-zero at points k..k+level only.
  double table[MaxHalfOrder][MaxHalfOrder + 1] = {};
  for (int k = 0; k < m; ++k) {
    const double d = x[k + 1] - x[k];
    table[k][k] = -1.0 / d;
    table[k][k + 1] = 1.0 / d;
  }
  for (int level = 1; level < m; ++level) {
    for (int k = 0; k < m - level; ++k) {
      const double den = x[k + level + 1] - x[k];
      for (int l = k; l <= k + level + 1; ++l) table[k][l] = (table[k + 1][l] - table[k][l]) / den;
    }
  }
  const double last = x[m] - x[0];
  for (int l = 0; l <= m; ++l) c[l] = table[0][l] * last;
}

// Nodes and weights of the n-point Gauss-Legendre rule on [a, b].
void GaussLegendre(int n, double a, double b, double* nodes, double* weights) {
  const double mid = (a + b) / 2;
  const double half = (b - a) / 2;
  for (int i = 1; i <= (n + 1) / 2; ++i) {
    const float shifted = static_cast<float>(i) - 0.25f;
    double z = std::cos(3.141592654 * static_cast<double>(shifted) / (n + 0.5));
    double pp = 0.0;
    double step = 0.0;
    do {
      double p1 = 1.0;
      double p2 = 0.0;
      for (int j = 1; j <= n; ++j) {
        const double p3 = p2;
        p2 = p1;
        p1 = ((2.0 * j - 1.0) * z * p2 - (j - 1.0) * p3) / j;
      }
      pp = n * (z * p1 - p2) / (z * z - 1.0);
      const double z1 = z;
      z = z1 - p1 / pp;
      step = std::fabs(z - z1);
    } while (step > 3e-14);
    nodes[i - 1] = mid - half * z;
    nodes[n - i] = mid + half * z;
    weights[i - 1] = weights[n - i] = (b - a) / ((1.0 - z * z) * pp * pp);
  }
}

// The k normalised B-splines of order k that do not vanish at x, with t_left <= x < t_left+1.
// Knot i (1-based, like left) is t[i - 1]; v[0..k-1] receives the values; dr and dl hold k - 1.
void BSplineValues(const double* t, int k, double x, int left, double* v, double* dr, double* dl) {
  v[0] = 1.0;
  for (int j = 1; j < k; ++j) {
    dr[j - 1] = t[left + j - 1] - x;
    dl[j - 1] = x - t[left - j];
    double saved = 0.0;
    for (int l = 1; l <= j; ++l) {
      const double term = v[l - 1] / (dr[l - 1] + dl[j - l]);
      v[l - 1] = saved + dr[l - 1] * term;
      saved = dl[j - l] * term;
    }
    v[j] = saved;
  }
}

// A number held as the unevaluated sum hi + lo of two doubles, about 106 bits. With many points
// and heavy smoothing p S outweighs R by more than a double resolves (10^19 at 50,000 points):
// R + p S rounded to doubles is p S alone, whose band factor runs into a non-positive pivot or
// answers rounding noise. Fits of that kind are carried out in these numbers.
struct Twice {
  double hi = 0.0;
  double lo = 0.0;
  Twice() = default;
  Twice(double v) : hi(v) {}  // NOLINT: converts like a double
  Twice(double h, double l) : hi(h), lo(l) {}
  explicit operator double() const { return hi; }
};

inline Twice QuickTwoSum(double a, double b) {
  const double s = a + b;
  return {s, b - (s - a)};
}
inline Twice TwoSum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}
inline Twice TwoProduct(double a, double b) {
  const double p = a * b;
  return {p, std::fma(a, b, -p)};
}
inline Twice operator+(Twice a, Twice b) {
  Twice s = TwoSum(a.hi, b.hi);
  const Twice t = TwoSum(a.lo, b.lo);
  s = QuickTwoSum(s.hi, s.lo + t.hi);
  return QuickTwoSum(s.hi, s.lo + t.lo);
}
inline Twice operator+(Twice a, double b) {
  const Twice s = TwoSum(a.hi, b);
  return QuickTwoSum(s.hi, s.lo + a.lo);
}
inline Twice operator-(Twice a) { return {-a.hi, -a.lo}; }
inline Twice operator-(Twice a, Twice b) { return a + -b; }
inline Twice operator*(Twice a, Twice b) {
  const Twice p = TwoProduct(a.hi, b.hi);
  return QuickTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}
inline Twice operator*(Twice a, double b) {
  const Twice p = TwoProduct(a.hi, b);
  return QuickTwoSum(p.hi, p.lo + a.lo * b);
}
[[gnu::always_inline]] inline Twice operator/(Twice a, Twice b) {
  const double q1 = a.hi / b.hi;
  Twice r = a - b * q1;
  const double q2 = r.hi / b.hi;
  r = r - b * q2;
  return QuickTwoSum(q1, q2) + r.hi / b.hi;
}
inline Twice& operator+=(Twice& a, Twice b) { return a = a + b; }
inline Twice& operator-=(Twice& a, Twice b) { return a = a - b; }
inline Twice& operator/=(Twice& a, Twice b) { return a = a / b; }
inline bool operator>(Twice a, double b) { return a.hi > b || (a.hi == b && a.lo > 0.0); }

// A symmetric band matrix of order n stored by upper diagonals: element (j, j + d) at
// base[d * stride + j], d = 0..width.
template <class Real>
struct Band {
  Real* base;
  long stride;
  Real& at(int j, int d) const { return base[d * stride + j]; }
};

// Root-free Cholesky A = L D L^T in place: the diagonal takes D, diagonal d at row k the
// multiplier L(k + d, k). Answers 0, or -i for a pivot that is not positive in row i (1-based).
template <class Real>
int BandLDLFactor(const Band<Real>& a, int n, int width) {
  Real scaled[MaxHalfOrder + 1];  // L(i, k) * D(k) for the columns k of row i
  // In twice the precision a division costs several products: each pivot is inverted once.
  constexpr bool invert = !std::is_same_v<Real, double>;
  Real inverse[MaxHalfOrder + 1];  // 1 / D(k) of the last rows, at k mod (width + 1)
  for (int i = 0; i < n; ++i) {
    const int first = std::max(0, i - width);
    Real diag = a.at(i, 0);
    for (int k = first; k < i; ++k) {
      Real s = a.at(k, i - k);
      for (int m = first; m < k; ++m) s -= scaled[m - first] * a.at(m, k - m);
      scaled[k - first] = s;
      Real l;
      if constexpr (invert)
        l = s * inverse[k % (width + 1)];
      else
        l = s / a.at(k, 0);
      a.at(k, i - k) = l;
      diag -= l * s;
    }
    if (!(diag > 0.0)) return -(i + 1);
    a.at(i, 0) = diag;
    if constexpr (invert) inverse[i % (width + 1)] = Real(1.0) / diag;
  }
  return 0;
}

// Solves L D L^T z = u in place for one right-hand side.
template <class Real>
int BandLDLSolve(const Band<Real>& a, int n, int width, int rightHandSides, Real* u) {
  if (n < 1) return 1;
  if (width < 1) return 2;
  if (n < width) return 3;
  if (rightHandSides < 1) return 4;
  for (int i = 0; i < n; ++i) {
    Real s = u[i];
    for (int k = std::max(0, i - width); k < i; ++k) s -= a.at(k, i - k) * u[k];
    u[i] = s;
  }
  for (int i = 0; i < n; ++i) {
    if (!(a.at(i, 0) > 0.0)) return 10 + i + 1;
    u[i] /= a.at(i, 0);
  }
  for (int i = n - 1; i >= 0; --i) {
    Real s = u[i];
    for (int k = i + 1; k <= std::min(n - 1, i + width); ++k) s -= a.at(i, k - i) * u[k];
    u[i] = s;
  }
  return 0;
}

// Replaces the factor by the elements of A^-1 within the band, from the last row upwards.
template <class Real>
int BandInverse(const Band<Real>& a, int n, int width) {
  Real l[MaxHalfOrder + 1];
  Real row[MaxHalfOrder + 1];
  for (int i = n - 1; i >= 0; --i) {
    const Real d = a.at(i, 0);
    if (!(d > 0.0)) return 10 + i + 1;
    const int reach = std::min(width, n - 1 - i);
    for (int q = 1; q <= reach; ++q) l[q] = a.at(i, q);
    // Sigma(i, i + q) = -sum over r of L(i + r, i) Sigma(i + r, i + q); the rows below are done.
    for (int q = 1; q <= reach; ++q) {
      Real s = 0.0;
      for (int r = 1; r <= reach; ++r) {
        const int j = i + std::min(r, q);
        s -= l[r] * a.at(j, std::abs(r - q));
      }
      row[q] = s;
    }
    Real diag = Real(1.0) / d;
    for (int q = 1; q <= reach; ++q) diag -= l[q] * row[q];
    a.at(i, 0) = diag;
    for (int q = 1; q <= reach; ++q) a.at(i, q) = row[q];
  }
  return 0;
}

struct FitResults {
  double gcv = 0.0;
  double ocv = 0.0;
  double df = 0.0;
};

// The prepared matrices inside the caller's work array, and one fit of them for a parameter.
class Fitter {
 public:
  Fitter(int n, int dataSets, int m, const double* x, const double* wx, const double* y, double* c,
         double* h, double* work)
      : n_(n), sets_(dataSets), m_(m), cols_(n - m), x_(x), wx_(wx), y_(y), c_(c), h_(h) {
    const long cols = cols_;
    r_ = {work, cols};
    s_ = {work + m * cols, cols};
    a_ = {work + (2L * m + 1) * cols, cols};
    q_ = work + (3L * m + 2) * cols;
    vec_ = work + (4L * m + 3) * cols;
  }

  void Prepare(bool equallySpaced) {
    BuildR(equallySpaced);
    BuildQ(equallySpaced);
    BuildS();
  }

  // Sum of the diagonal of R over that of S: the scale of the search's parameter.
  double Ratio() const {
    double r = 0.0;
    double s = 0.0;
    for (int j = 0; j < cols_; ++j) {
      r += r_.at(j, 0);
      s += s_.at(j, 0);
    }
    return r / s;
  }

  // One fit for parameter p; C, H and the results stay as they were when the factor fails.
  int FitForParameter(double p, FitResults& out) {
    if (!(p * Dominance() > DominanceForDoubles)) return FitWith<double>(p, out, a_, vec_);
    if (twiceBand_.empty()) {
      twiceBand_.resize(static_cast<size_t>(m_ + 1) * static_cast<size_t>(cols_));
      twiceVector_.resize(static_cast<size_t>(cols_));
      BuildTwicePenalty();
    }
    return FitWith<Twice>(p, out, Band<Twice>{twiceBand_.data(), cols_}, twiceVector_.data());
  }

 private:
  // Up to this ratio of p S to R on the diagonal a fit in doubles keeps R to ten digits.
  static constexpr double DominanceForDoubles = 1e6;

  // The largest ratio of S to R on the diagonal.
  double Dominance() {
    if (dominance_ < 0.0) {
      dominance_ = 0.0;
      for (int j = 0; j < cols_; ++j) {
        const double ratio = s_.at(j, 0) / r_.at(j, 0);
        // A ratio that is no number takes the careful path.
        dominance_ = ratio <= dominance_ ? dominance_ : ratio;
      }
    }
    return dominance_;
  }

  // S in twice the precision, built on the first fit that needs it: the rounding of S to doubles
  // alone outweighs R.
  void BuildTwicePenalty() {
    twicePenalty_.resize(static_cast<size_t>(m_ + 1) * static_cast<size_t>(cols_));
    const Band<Twice> band{twicePenalty_.data(), cols_};
    for (int j = 0; j < cols_; ++j) {
      for (int d = 0; d <= m_; ++d) {
        Twice s = 0.0;
        if (j + d < cols_) {
          const double* qj = Column(j);
          const double* qk = Column(j + d);
          for (int i = j + d; i <= j + m_; ++i) s += TwoProduct(qj[i - j], wx_[i]) * qk[i - j - d];
        }
        band.at(j, d) = s;
      }
    }
  }

  template <class Real>
  Real Penalty(int j, int d) const {
    if constexpr (std::is_same_v<Real, double>)
      return s_.at(j, d);
    else
      return twicePenalty_[static_cast<size_t>(d) * static_cast<size_t>(cols_) + static_cast<size_t>(j)];
  }

  template <class Real>
  int FitWith(double p, FitResults& out, const Band<Real>& a, Real* u) {
    for (int j = 0; j < cols_; ++j) {
      for (int d = 0; d <= m_; ++d) {
        const Real rjd = d < m_ ? r_.at(j, d) : 0.0;
        a.at(j, d) = rjd + Penalty<Real>(j, d) * p;
      }
    }
    if (const int err = BandLDLFactor(a, cols_, m_)) return err;

    for (int set = 0; set < sets_; ++set) {
      const double* y = y_ + static_cast<long>(set) * n_;
      double* c = c_ + static_cast<long>(set) * n_;
      for (int j = 0; j < cols_; ++j) {
        const double* q = Column(j);
        Real s = 0.0;
        for (int l = 0; l <= m_; ++l) s += Real(q[l]) * y[j + l];
        u[j] = s;
      }
      if (const int err = BandLDLSolve(a, cols_, m_, 1, u)) return err;
      for (int i = 0; i < n_; ++i) {
        Real s = 0.0;
        for (int j = std::max(0, i - m_); j <= std::min(i, cols_ - 1); ++j) s += u[j] * Column(j)[i - j];
        c[i] = static_cast<double>(Real(y[i]) - Real(p) * wx_[i] * s);
      }
    }

    if (const int err = BandInverse(a, cols_, m_)) return err;

    // The quadratic forms cancel (a row of Q is a difference) and need the fit's numbers; the
    // sums of squares below have no cancellation and are kept in doubles.
    Real t = 0.0;
    double rss = 0.0;
    double loo = 0.0;
    bool looDefined = true;
    for (int i = 0; i < n_; ++i) {
      const int first = std::max(0, i - m_);
      const int last = std::min(i, cols_ - 1);
      Real s = 0.0;
      for (int j = first; j <= last; ++j) {
        const double qj = Column(j)[i - j];
        if constexpr (std::is_same_v<Real, double>) {
          s += qj * qj * a.at(j, 0);
          for (int k = j + 1; k <= last; ++k) s += 2.0 * qj * Column(k)[i - k] * a.at(j, k - j);
        } else {
          Real row = a.at(j, 0) * qj;
          for (int k = j + 1; k <= last; ++k) row += a.at(j, k - j) * (2.0 * Column(k)[i - k]);
          s += row * qj;
        }
      }
      const Real tiFit = Real(p) * wx_[i] * s;
      const double ti = static_cast<double>(tiFit);
      h_[i] = static_cast<double>(Real(1.0) - tiFit);
      t += tiFit;
      for (int set = 0; set < sets_; ++set) {
        const long at = static_cast<long>(set) * n_ + i;
        const double r = (y_[at] - c_[at]) / wx_[i];
        rss += r * r;
        // With p = 0 the fit interpolates and leaves no point out: no leave-one-out residual.
        if (ti != 0.0)
          loo += (r / ti) * (r / ti);
        else
          looDefined = false;
      }
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double spread = (sets_ * static_cast<double>(t)) / n_;
    out.gcv = spread != 0.0 ? (rss / n_) / (spread * spread) : nan;
    out.ocv = looDefined ? loo / n_ : nan;
    out.df = static_cast<double>(Real(static_cast<double>(n_)) - t);
    return 0;
  }

  const double* Column(int j) const { return q_ + static_cast<long>(j) * (m_ + 1); }
  double* Column(int j) { return q_ + static_cast<long>(j) * (m_ + 1); }

  void BuildR(bool equallySpaced) {
    for (int d = 0; d < m_; ++d)
      for (int j = 0; j < cols_; ++j) r_.at(j, d) = 0.0;
    if (m_ == 2) {
      for (int j = 0; j < cols_; ++j) {
        if (equallySpaced) {
          r_.at(j, 0) = (x_[2] - x_[0]) / 3;
          if (j + 1 < cols_) r_.at(j, 1) = (x_[1] - x_[0]) / 6;
        } else {
          r_.at(j, 0) = (x_[j + 2] - x_[j]) / 3;
          if (j + 1 < cols_) r_.at(j, 1) = (x_[j + 2] - x_[j + 1]) / 6;
        }
      }
      return;
    }
    // Interval i ([x_i, x_i+1], from 0) carries the B-splines i-m+1..i; products[a][b] sums the
    // products of its a-th and b-th (a <= b) over the Gauss nodes of the interval.
    double products[MaxHalfOrder][MaxHalfOrder];
    if (equallySpaced) {
      IntervalProducts(m_, products);
      for (int i = 0; i < n_ - 1; ++i) AddProducts(i, products);
    } else {
      for (int i = 0; i < n_ - 1; ++i) {
        IntervalProducts(i, products);
        AddProducts(i, products);
      }
    }
  }

  void IntervalProducts(int i, double (&products)[MaxHalfOrder][MaxHalfOrder]) const {
    // Local knots x_{i-m+1}..x_{i+m}, clamped to the data at both ends.
    double lt[2 * MaxHalfOrder];
    for (int l = 1; l <= 2 * m_; ++l) lt[l - 1] = x_[std::clamp(i - m_ + l, 0, n_ - 1)];
    double nodes[MaxHalfOrder];
    double weights[MaxHalfOrder];
    GaussLegendre(m_, x_[i], x_[i + 1], nodes, weights);
    for (int a = 0; a < m_; ++a)
      for (int b = 0; b < m_; ++b) products[a][b] = 0.0;
    double v[MaxHalfOrder];
    double dr[MaxHalfOrder];
    double dl[MaxHalfOrder];
    for (int g = 0; g < m_; ++g) {
      BSplineValues(lt, m_, nodes[g], m_, v, dr, dl);
      for (int a = 0; a < m_; ++a)
        for (int b = a; b < m_; ++b) products[a][b] += weights[g] * v[a] * v[b];
    }
  }

  void AddProducts(int i, const double (&products)[MaxHalfOrder][MaxHalfOrder]) {
    for (int a = 0; a < m_; ++a) {
      const int j = i - m_ + 1 + a;
      if (j < 0 || j >= cols_) continue;
      for (int b = a; b < m_; ++b) {
        const int k = i - m_ + 1 + b;
        if (k >= cols_) break;
        r_.at(j, b - a) += products[a][b];
      }
    }
  }

  void BuildQ(bool equallySpaced) {
    if (equallySpaced) {
      double c[MaxHalfOrder + 1];
      DividedDifferenceCoefficients(x_, m_, c);
      for (int j = 0; j < cols_; ++j) std::copy(c, c + m_ + 1, Column(j));
    } else {
      for (int j = 0; j < cols_; ++j) DividedDifferenceCoefficients(x_ + j, m_, Column(j));
    }
  }

  void BuildS() {
    for (int j = 0; j < cols_; ++j) {
      for (int d = 0; d <= m_; ++d) {
        double s = 0.0;
        if (j + d < cols_) {
          const double* qj = Column(j);
          const double* qk = Column(j + d);
          for (int i = j + d; i <= j + m_; ++i) s += qj[i - j] * wx_[i] * qk[i - j - d];
        }
        s_.at(j, d) = s;
      }
    }
  }

  int n_, sets_, m_, cols_;
  const double* x_;
  const double* wx_;
  const double* y_;
  double* c_;
  double* h_;
  Band<double> r_{}, s_{}, a_{};
  double* q_ = nullptr;
  double* vec_ = nullptr;
  double dominance_ = -1.0;
  std::vector<Twice> twicePenalty_;
  std::vector<Twice> twiceBand_;
  std::vector<Twice> twiceVector_;
};

// Golden-section search with parabolic interpolation over the logarithm of the parameter.
// Leaves in C, H, OCV, DF and P the last trial point's fit, or the best point's when the last
// trial could not be solved. A trial whose band factor fails counts as worse than every other
// and the search goes on; only when no trial can be solved does it answer that trial's code.
int SearchParameter(Fitter& fitter, int mode, double& OCV, double& DF, double& P) {
  const double target = DF;
  const double ratio = fitter.Ratio();
  double eps = 1.0;
  while (1.0 + eps > 1.0) eps /= 2;
  eps = std::sqrt(eps);

  double a = 1e-10;
  double b = 3.0;
  auto parameter = [ratio](double at) { return ratio * std::exp(LnSixteen * (6.0 * at - 2.0)); };
  FitResults fit;
  double criterion = 0.0;
  int unsolved = 0;  // the code of the last trial that could not be solved, 0 when it could
  int lastUnsolved = 0;
  auto trial = [&](double at) {
    P = parameter(at);
    if (const int err = fitter.FitForParameter(P, fit)) {
      unsolved = lastUnsolved = err;
      criterion = std::numeric_limits<double>::infinity();
      return 0;
    }
    unsolved = 0;
    OCV = fit.ocv;
    DF = fit.df;
    switch (mode) {
      case SmoothingModeDegreesOfFreedom: criterion = (target - fit.df) * (target - fit.df); break;
      case SmoothingModeGCV: criterion = fit.gcv; break;
      default: criterion = fit.ocv; break;
    }
    // A criterion that is not a number would steer the search into an endless walk.
    return std::isfinite(criterion) ? 0 : 8;
  };

  double x = P <= 0.0 ? 0.75 : (2.0 + std::log(P / ratio) / LnSixteen) / 6.0;
  double v = x;
  double w = x;
  double e = 0.0;
  double d = 0.0;
  if (const int err = trial(x)) return err;
  double fx = criterion;
  double fv = fx;
  double fw = fx;
  for (;;) {
    const double xm = (a + b) / 2;
    const double tol1 = eps * std::fabs(x) + SearchTolerance / 3;
    const double t2 = 2.0 * tol1;
    if (std::fabs(x - xm) <= t2 - (b - a) / 2) break;
    bool golden = true;
    // No parabola runs through a trial that could not be solved.
    if (std::fabs(e) > tol1 && std::isfinite(fx) && std::isfinite(fw) && std::isfinite(fv)) {
      const double q1 = (x - w) * (fx - fv);
      double q2 = (x - v) * (fx - fw);
      double pp = (x - v) * q2 - (x - w) * q1;
      double q = 2.0 * (q2 - q1);
      if (q > 0.0) pp = -pp;
      q = std::fabs(q);
      const double eold = e;
      e = d;
      if (!(std::fabs(pp) >= std::fabs(q * eold / 2) || pp <= q * (a - x) || pp >= q * (b - x))) {
        d = pp / q;
        const double u = x + d;
        if (u - a < t2 || b - u < t2) d = Sign(tol1, xm - x);
        golden = false;
      }
    }
    if (golden) {
      e = x >= xm ? a - x : b - x;
      d = 0.382 * e;
    }
    const double u = std::fabs(d) >= tol1 ? x + d : x + Sign(tol1, d);
    if (const int err = trial(u)) return err;
    const double fu = criterion;
    if (fu <= fx) {
      if (u >= x)
        a = x;
      else
        b = x;
      v = w;
      fv = fw;
      w = x;
      fw = fx;
      x = u;
      fx = fu;
    } else {
      if (u < x)
        a = u;
      else
        b = u;
      if (fu <= fw || w == x) {
        v = w;
        fv = fw;
        w = u;
        fw = fu;
      } else if (fu <= fv || v == x || v == w) {
        v = u;
        fv = fu;
      }
    }
  }
  if (!std::isfinite(fx)) return lastUnsolved;
  if (unsolved != 0) return trial(x);
  return 0;
}

// The interval of the knots t_1..t_n (t_i at t[i - 1]) that holds x: t_left <= x < t_left+1.
// memory carries the previous answer of the same caller, where the search starts. flag: -1 below
// t_1, 1 above t_n, 0 otherwise (also at x = t_n, where left is the last non-empty interval).
int FindInterval(const double* t, int n, double x, int& memory, int& flag) {
  auto knot = [t](int i) { return t[i - 1]; };
  if (!(x >= knot(1))) {
    flag = -1;
    return 1;
  }
  if (x >= knot(n)) {
    flag = x == knot(n) ? 0 : 1;
    int i = n - 1;
    while (i > 1 && !(knot(i) < knot(n))) --i;
    return i;
  }
  flag = 0;
  int lo = std::clamp(memory, 1, n - 1);
  int hi = 0;
  if (x >= knot(lo)) {
    int step = 1;
    hi = lo + 1;
    while (hi < n && x >= knot(hi)) {
      lo = hi;
      step *= 2;
      hi = std::min(n, lo + step);
    }
  } else {
    int step = 1;
    hi = lo;
    lo = hi - 1;
    while (lo > 1 && x < knot(lo)) {
      hi = lo;
      step *= 2;
      lo = std::max(1, hi - step);
    }
  }
  // Now t_lo <= x < t_hi.
  while (hi - lo > 1) {
    const int mid = lo + (hi - lo) / 2;
    if (x >= knot(mid))
      lo = mid;
    else
      hi = mid;
  }
  memory = lo;
  return lo;
}

// Value of the deriv-th derivative at x of the spline of order k with knots t and coefficients b
// (knot and coefficient i at index i - 1), on the interval left (k <= left <= number of
// coefficients). scratch holds 3k doubles.
double BSplineDerivativeValue(const double* t, const double* b, int k, int deriv, int left, double x,
                              double* scratch) {
  if (deriv >= k) return 0.0;
  // 1-based like the knots: a[1..k], dm[1..k-1], dp[1..k-1].
  double* a = scratch;
  double* dm = scratch + k;
  double* dp = scratch + 2 * k;
  auto A = [a](int l) -> double& { return a[l - 1]; };
  auto DM = [dm](int j) -> double& { return dm[j - 1]; };
  auto DP = [dp](int j) -> double& { return dp[j - 1]; };
  for (int l = 1; l <= k; ++l) A(l) = b[left - k + l - 1];
  for (int j = 1; j < k; ++j) {
    DM(j) = x - t[left - j];
    DP(j) = t[left + j - 1] - x;
  }
  for (int j = 1; j <= deriv; ++j)
    for (int l = 1; l <= k - j; ++l) A(l) = (A(l + 1) - A(l)) / (DM(k - j + 1 - l) + DP(l)) * (k - j);
  for (int j = deriv + 1; j < k; ++j)
    for (int l = 1; l <= k - j; ++l)
      A(l) = (A(l + 1) * DM(k - j + 1 - l) + A(l) * DP(l)) / (DM(k - j + 1 - l) + DP(l));
  return A(1);
}

// Gaussian elimination without pivoting on the band matrix of order n with w sub- and
// super-diagonals, stored by rows: element (i, j) at band[i * (2w + 1) + j - i + w].
bool BandLUFactor(double* band, int n, int w) {
  const int width = 2 * w + 1;
  for (int r = 0; r < n; ++r) {
    const double pivot = band[static_cast<long>(r) * width + w];
    if (pivot == 0.0) return false;
    for (int s = r + 1; s <= std::min(n - 1, r + w); ++s) {
      double* row = band + static_cast<long>(s) * width;
      const double factor = row[r - s + w] / pivot;
      row[r - s + w] = factor;
      if (factor == 0.0) continue;
      const double* upper = band + static_cast<long>(r) * width;
      for (int c = r + 1; c <= std::min(n - 1, r + w); ++c) row[c - s + w] -= factor * upper[c - r + w];
    }
  }
  return true;
}

void BandLUSolve(const double* band, int n, int w, double* b) {
  const int width = 2 * w + 1;
  for (int s = 0; s < n; ++s) {
    const double* row = band + static_cast<long>(s) * width;
    for (int r = std::max(0, s - w); r < s; ++r) b[s] -= row[r - s + w] * b[r];
  }
  for (int s = n - 1; s >= 0; --s) {
    const double* row = band + static_cast<long>(s) * width;
    for (int c = s + 1; c <= std::min(n - 1, s + w); ++c) b[s] -= row[c - s + w] * b[c];
    b[s] /= row[w];
  }
}

// The spline of knots t and coefficients b, or its derivative, at the NPoints abscissas T.
void EvaluatePieces(const double* t, const double* b, int N, int K, int Deriv, int NPoints, const double* T, double* V,
                    double* scratch, int& memory) {
  for (int j = 0; j < NPoints; ++j) {
    int flag = 0;
    int at = FindInterval(t, N + K, T[j], memory, flag);
    // Outside the data the first or last polynomial piece goes on, as the K-fold end knots leave
    // no other interval there. From x_N on that is the piece of the last coefficient, also for
    // K = 1, where the last knot interval below t_N+K is the one before it.
    if (flag < 0)
      at = K;
    else if (T[j] >= t[N + K - 1])
      at = N;
    V[j] = BSplineDerivativeValue(t, b, K, Deriv, at, T[j], scratch);
  }
}

}  // namespace

void SmoothingSplineFit(int N, int DataSets, int M, const double* X, const double* WX, const double* Y,
                        double* C, double* H, double& GCV, double& OCV, double& DF, double& P,
                        double DFLimit, double* Work, int Mode, int Prepared, int& Err) {
  Err = 0;
  if (2L * M + 1 >= N) {
    Err = 1;
    return;
  }
  if (M < MinHalfOrder || M > MaxHalfOrder) {
    Err = 2;
    return;
  }
  if (DataSets < 1) {
    Err = 3;
    return;
  }
  if (!(P >= 0.0)) {
    Err = 4;
    return;
  }
  if (Mode < SmoothingModeGivenParameter || Mode > SmoothingModeLeaveOneOut) {
    Err = 7;
    return;
  }

  const double span = X[N - 1] - X[0];
  const double h = span / (N - 1);
  bool equallySpaced = true;
  for (int i = 1; i < N && equallySpaced; ++i)
    if (std::fabs((X[i] - X[i - 1]) - h) > 1e-7 * span) equallySpaced = false;
  // Equal abscissae anywhere make the divided differences divide by zero, so every step must rise.
  // An infinite abscissa rises too, but its steps are no numbers: the spacing test above would
  // take the points as equally spaced and fit other data without a word.
  for (int i = 0; i < N; ++i) {
    if (!(WX[i] > 0.0)) Err = 6;
    if (!std::isfinite(X[i]) || (i >= 1 && !(X[i] > X[i - 1]))) Err = 5;
  }
  if (Err != 0) return;

  Fitter fitter(N, DataSets, M, X, WX, Y, C, H, Work);
  if (Prepared == 0) fitter.Prepare(equallySpaced);

  if (Mode == SmoothingModeGivenParameter) {
    FitResults fit;
    Err = fitter.FitForParameter(P, fit);
    if (Err == 0) {
      GCV = fit.gcv;
      OCV = fit.ocv;
      DF = fit.df;
    }
    return;
  }
  Err = SearchParameter(fitter, Mode, OCV, DF, P);
  if (Err == 0 && Mode > SmoothingModeDegreesOfFreedom && DF > DFLimit) {
    DF = DFLimit;
    Err = SearchParameter(fitter, SmoothingModeDegreesOfFreedom, OCV, DF, P);
  }
}

void SmoothingSplineEval(int N, int NPoints, int DataSets, int K, int Deriv, const double* X,
                         const double* C, const double* T, double* V, double* Work, int& Err) {
  Err = 0;
  if (K >= N)
    Err = 1;
  else if (Deriv < 0 || Deriv >= K)
    Err = 4;
  else if (K < 1)
    Err = 5;
  else
    for (int i = 0; i + 1 < N; ++i)
      if (!(X[i + 1] > X[i])) Err = 6;
  if (Err != 0) return;

  // Knots t_1..t_N+K: K-fold end knots, interior knots at the data less K/2 beside each end.
  // Knot i is t[i - 1] and coefficient i is b[i - 1].
  double* t = Work;
  double* b = Work + N + K;
  double* band = Work + 2L * N + K;
  const int w = K - 1;
  const int width = 2 * w + 1;
  for (int j = 1; j <= K; ++j) t[j - 1] = X[0];
  for (int j = N + 1; j <= N + K; ++j) t[j - 1] = X[N - 1];
  for (int j = K + 1; j <= N; ++j) t[j - 1] = X[j - K / 2 - 1];

  std::vector<double> scratch(3 * static_cast<std::size_t>(K));
  std::fill(band, band + static_cast<long>(N) * width, 0.0);
  int left = K;
  for (int i = 1; i <= N; ++i) {
    const double xi = X[i - 1];
    left = std::max(left, i);
    while (left < N && xi >= t[left]) ++left;
    if (xi < t[left - 1] || (left == N && xi > t[N])) {
      Err = 1;
      return;
    }
    double* row = band + static_cast<long>(i - 1) * width;
    // Row i holds b_{left-K+1}..b_left: columns left-K..left-1 counted from 0.
    BSplineValues(t, K, xi, left, row + (left - K) - (i - 1) + w, scratch.data(), scratch.data() + K);
  }
  if (!BandLUFactor(band, N, w)) {
    Err = 2;
    return;
  }

  int memory = 1;
  for (int set = 0; set < DataSets; ++set) {
    std::copy(C + static_cast<long>(set) * N, C + static_cast<long>(set + 1) * N, b);
    BandLUSolve(band, N, w, b);
    EvaluatePieces(t, b, N, K, Deriv, NPoints, T, V + static_cast<long>(set) * NPoints, scratch.data(), memory);
  }
}

void SmoothingSplineEvalSolved(int N, int NPoints, int K, int Deriv, const double* T, double* V, const double* Work,
                               int& Err) {
  Err = 0;
  if (Deriv < 0 || Deriv >= K)
    Err = 4;
  else if (K < 1)
    Err = 5;
  if (Err != 0) return;
  // The knots and the coefficients, where SmoothingSplineEval keeps them.
  const double* t = Work;
  const double* b = Work + N + K;
  std::vector<double> scratch(3 * static_cast<std::size_t>(K));
  int memory = 1;
  EvaluatePieces(t, b, N, K, Deriv, NPoints, T, V, scratch.data(), memory);
}
