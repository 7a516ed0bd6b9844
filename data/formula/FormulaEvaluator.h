#pragma once
// The formula evaluator: runs the byte code of a checked formula on a stack of doubles and
// answers one value with a status. Byte code is language-independent: one byte per operation,
// a constant as byte 0 followed by the 8 bytes of the double in little-endian order, and every
// byte of 0x80 or more a table reference that the caller's callback answers.
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/collections/Stack.h"

// Operation bytes.
enum : uint8_t {
  fopNumber = 0,  // followed by the 8 bytes of a double
  fopPi = 1,
  fopNegate = 2,
  fopAdd = 3,
  fopSubtract = 4,
  fopMultiply = 5,
  fopDivide = 6,
  fopPower = 7,
  fopSin = 8,
  fopCos = 9,
  fopTan = 10,
  fopArcSin = 11,
  fopArcCos = 12,
  fopArcTan = 13,
  fopSquare = 14,
  fopSqrt = 15,
  fopLn = 16,
  fopLog = 17,
  fopExp = 18,
  fopInt = 19,
  fopRound = 20,
  fopAbs = 21,
  fopRandom = 22,
  fopMax = 23,  // the argument count is on top
  fopMin = 24,
  fopSign = 25,
  fopFactorial = 26,
  fopPulse = 27,
  fopPulseTrain = 28,
  fopLastOperation = 28,
  fopTableReference = 0x80,  // this and above
};

// Statuses of an evaluation besides those a callback answers.
enum : uint8_t {
  fsOk = 0,
  fsDivisionByZero = 1,
  fsFailed = 3,  // an invalid argument, an overflow of a guarded operation, or no code at all
};

// The caller's answer to a table reference (Code 0x80..0xFF). Stack is the evaluator's stack:
// the reference's further arguments are on it, the last on top, and the callback pops them
// (changes go through its Push, Pop and Clear, not its item slots). Status 0 is success; any
// other status ends the evaluation with it.
using FormulaValueCallback = double (*)(uint8_t Code, intptr_t Context, TRealStack& Stack, uint8_t& Status);

// Runs Code. On success Result is the value left on top and the answer is 0; otherwise Result
// is left as it was and the answer is the status. An empty code is no formula: status 3.
// Re-entrant: a callback may evaluate other formulas.
uint8_t EvaluateFormula(std::string_view Code, intptr_t Context, FormulaValueCallback Callback, double& Result);

// Runs Code for each of Count contexts: Results[i] and Statuses[i] are what
// EvaluateFormula(Code, Contexts[i], Callback, Results[i]) answers, to the bit (Results[i] is
// left as it was where Statuses[i] is not 0). The rows are evaluated side by side, so the
// callback is called for one row after another at each reference: it answers from its Context
// alone, never from what it answered an earlier row.
void EvaluateFormulaRows(std::string_view Code, const intptr_t* Contexts, size_t Count, FormulaValueCallback Callback,
                         double* Results, uint8_t* Statuses);

// Appends a constant as it stands in byte code.
void AppendFormulaNumber(std::string& Code, double Value);
// Reads the double of a constant whose 8 bytes start at Bytes.
double ReadFormulaNumber(const char* Bytes);
