#pragma once
// The table side of the formula language: checking a column's formula into byte code with the
// dependencies that recomputation needs, and answering the evaluator's questions about columns
// while a cell is computed (the row callback) or while a formula is drawn as a curve (the curve
// callback).
#include <cstdint>
#include <string>

#include "foundation/collections/Stack.h"

class TColumnCollection;

// Checks and translates Text as the formula of the column at 0-based Index; on success the
// column becomes that formula column and every cell of it is computed again when next read.
// A failure leaves the column as it was (and has been shown to the user by the check).
bool CheckColumnFormula(TColumnCollection& Columns, int32_t Index, const std::string& Text,
                        bool WindowFunctionsAllowed);

// The evaluator's callbacks; Context is the formula column's position.
double FormulaRowCallback(uint8_t Code, intptr_t Context, TRealStack& Stack, uint8_t& Status);
double FormulaCurveCallback(uint8_t Code, intptr_t Context, TRealStack& Stack, uint8_t& Status);

// Spline formulas are drawn as curves only for tables of at most this many rows: beyond it
// each point of the curve would need a refit.
constexpr int32_t MaxCurveRows = 160;
