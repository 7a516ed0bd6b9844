#pragma once
// Point-list processes applied to a column of a table: smoothing spline and its derivatives,
// Bezier curve, derivative, second derivative, integral, moving-average filter and histogram.
// A process is built from the table the first time a column and a parameter need it, kept in
// the column's caches and asked for its results until the column's values change.
//
// Every function answers a value and a status: 0 valid, 1 the process failed, 2 an infinite
// result, 3 no process or a failed calculation or a result that is not a number, 4 no x column
// or no point for the row, 5 beyond the histogram's bins. ARun is the run whose measured
// channels the table reads, ARunIndex its earlier-run index (-1: the current run).
#include <cstdint>

#include "data/processes/Process.h"

class TColumnCollection;
class tMeasureColl;
class tsplinecollection;

// Fills AProcess's input with (x × AXScale, y) for every row whose x column cell (unless AXScale
// is 0) and cell at APosition are valid and inside their windows (low > high: no window).
void LoadProcessInput(TColumnCollection& AColumns, TProcess& AProcess, int32_t APosition, double AXScale,
                      tMeasureColl* ARun, int32_t ARunIndex, double AXLow, double AXHigh, double AYLow, double AYHigh);

// The cached-by-factor access of the three spline kinds.
double ProcessValueAtX(TColumnCollection& AColumns, tsplinecollection* ACache, TProcessClass AClass,
                       int32_t APosition, double AX, double AParameter, uint8_t& AStatus, tMeasureColl* ARun,
                       int32_t ARunIndex);
double ProcessValueAtRow(TColumnCollection& AColumns, tsplinecollection* ACache, TProcessClass AClass,
                         int32_t APosition, int32_t ARow, double AParameter, uint8_t& AStatus, tMeasureColl* ARun,
                         int32_t ARunIndex);

double SplineValueAtX(TColumnCollection& AColumns, int32_t APosition, double AX, double AFactor, uint8_t& AStatus,
                      tMeasureColl* ARun, int32_t ARunIndex);
double Spline1stDerivValueAtX(TColumnCollection& AColumns, int32_t APosition, double AX, double AFactor,
                              uint8_t& AStatus, tMeasureColl* ARun, int32_t ARunIndex);
double Spline2ndDerivValueAtX(TColumnCollection& AColumns, int32_t APosition, double AX, double AFactor,
                              uint8_t& AStatus, tMeasureColl* ARun, int32_t ARunIndex);
double SplineValueAtRow(TColumnCollection& AColumns, int32_t APosition, int32_t ARow, double AFactor,
                        uint8_t& AStatus, tMeasureColl* ARun, int32_t ARunIndex);
double Spline1stDerivValueAtRow(TColumnCollection& AColumns, int32_t APosition, int32_t ARow, double AFactor,
                                uint8_t& AStatus, tMeasureColl* ARun, int32_t ARunIndex);
double Spline2ndDerivValueAtRow(TColumnCollection& AColumns, int32_t APosition, int32_t ARow, double AFactor,
                                uint8_t& AStatus, tMeasureColl* ARun, int32_t ARunIndex);

double IntegralValueAtRow(TColumnCollection& AColumns, int32_t APosition, int32_t ARow, double AStart,
                          uint8_t& AStatus, tMeasureColl* ARun, int32_t ARunIndex);
// AWidth is the filter's half-width as the evaluator limits it.
double FilterValueAtRow(TColumnCollection& AColumns, int32_t APosition, int32_t ARow, int32_t AWidth,
                        uint8_t& AStatus, tMeasureColl* ARun, int32_t ARunIndex);
// Row i answers the count of bin i.
double HistogramValueAtRow(TColumnCollection& AColumns, int32_t APosition, int32_t ARow, double ALow, double AHigh,
                           int32_t ABins, uint8_t& AStatus, tMeasureColl* ARun, int32_t ARunIndex);
double BezierValueAtX(TColumnCollection& AColumns, int32_t APosition, double AX, uint8_t& AStatus,
                      tMeasureColl* ARun, int32_t ARunIndex);
double DerivativeValueAtRow(TColumnCollection& AColumns, int32_t APosition, int32_t ARow, uint8_t& AStatus,
                            tMeasureColl* ARun, int32_t ARunIndex);
double SecondDerivativeValueAtRow(TColumnCollection& AColumns, int32_t APosition, int32_t ARow, uint8_t& AStatus,
                                  tMeasureColl* ARun, int32_t ARunIndex);
