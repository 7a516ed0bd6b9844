#pragma once
// Smoothing splines of degree 2M - 1: the band-matrix fit with a given or automatically chosen
// smoothing parameter, and the evaluation of the fitted curve and its derivatives.
//
// Both routines work on caller-provided arrays, report an integer error code and keep no state
// between calls: whatever they remember lives in the caller's Work array.

// Doubles of work space the fit needs: N + (4M + 3)(N - M).
constexpr long SmoothingSplineFitWorkSize(int N, int M) {
  return static_cast<long>(N) + (4L * M + 3) * (static_cast<long>(N) - M);
}
// Doubles of work space the evaluation needs: K + N(2K + 1).
constexpr long SmoothingSplineEvalWorkSize(int N, int K) {
  return static_cast<long>(K) + static_cast<long>(N) * (2L * K + 1);
}

// Modes of the fit.
constexpr int SmoothingModeGivenParameter = 1;
constexpr int SmoothingModeDegreesOfFreedom = 2;
constexpr int SmoothingModeGCV = 3;
constexpr int SmoothingModeLeaveOneOut = 4;

// Fits the natural smoothing spline of half order M (2..10) to DataSets columns of N values each
// and writes the smoothed values at X into C and the leverages into H.
//
// The spline minimises  sum_i ((y_i - g(x_i))^2 / WX_i) + lambda * integral (g^(M))^2  with
// lambda = P / ((M - 1)!)^2.
//
// Y and C hold data set d in elements (d - 1)N .. dN - 1. GCV is written by Mode 1 only. DF is the
// target of Mode 2 and comes back as the trace of the influence matrix; P is the parameter of
// Mode 1 or the start of a search (0: none) and comes back as the parameter of the values left in
// C. After a cross-validation search whose DF exceeds DFLimit the search is repeated for DFLimit.
// Work holds SmoothingSplineFitWorkSize(N, M) doubles; with Prepared not 0 it must hold the
// matrices of an earlier call with the same N, M, X and WX.
//
// A search passes over trials whose fit cannot be solved and answers the best trial it solved;
// fits in which p S outweighs R beyond what doubles resolve are made in twice their precision.
//
// Err: 0 success; 1 N <= 2M + 1; 2 M outside 2..10; 3 DataSets < 1; 4 P < 0 (or not a number);
// 5 X not strictly increasing (or not finite); 6 some WX not > 0; 7 Mode outside 1..4; 8 a
// search met a criterion that is not a finite number; -i a non-positive pivot in row i of the
// band factor; 10 + i a non-positive pivot met by the band solve or inverse (in a search: of the
// last trial, when no trial could be solved).
void SmoothingSplineFit(int N, int DataSets, int M, const double* X, const double* WX, const double* Y,
                        double* C, double* H, double& GCV, double& OCV, double& DF, double& P,
                        double DFLimit, double* Work, int Mode, int Prepared, int& Err);

// Evaluates the Deriv-th derivative (0..K-1) of the B-spline of order K with not-a-knot knots that
// interpolates C at the strictly increasing X, at the NPoints points T, into V (data set d in
// elements (d - 1)NPoints .. d*NPoints - 1). Outside [X_1, X_N] the first or last polynomial piece
// is continued. Work holds SmoothingSplineEvalWorkSize(N, K) doubles.
//
// Err: 0 success; 1 K >= N, or a point outside its interval while interpolating; 2 the
// interpolation system is singular; 4 Deriv outside 0..K-1; 5 K < 1; 6 X not strictly increasing.
void SmoothingSplineEval(int N, int NPoints, int DataSets, int K, int Deriv, const double* X,
                         const double* C, const double* T, double* V, double* Work, int& Err);

// Evaluates the Deriv-th derivative, at the NPoints points T into V, of the interpolant that a
// successful SmoothingSplineEval with DataSets 1 and the same N and K left in Work, without
// solving for it again; the values are those SmoothingSplineEval gives. Err: 4 Deriv outside
// 0..K-1, 5 K < 1.
void SmoothingSplineEvalSolved(int N, int NPoints, int K, int Deriv, const double* T, double* V, const double* Work,
                               int& Err);
