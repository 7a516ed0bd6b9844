#pragma once
// How table formulas name their table: the identifier callback turns a name into a column
// reference or a column-function code, the token callback joins a column function with its
// column; both collect which columns the formula depends on and how.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "data/tables/ColumnType.h"

class lanTXTtype;
class TStringList;
class TColumnCollection;

// Codes of table references in the byte code (the low three bits of a column operation carry
// the column index).
namespace TableCode {
constexpr uint8_t SplineSecondDerivative = 0x80;
constexpr uint8_t ColumnValue = 0x90;
constexpr uint8_t Bezier = 0x98;
constexpr uint8_t Difference = 0xA0;
constexpr uint8_t Spline = 0xA8;
constexpr uint8_t RunningSum = 0xB0;
constexpr uint8_t Histogram = 0xB8;
constexpr uint8_t Sequence = 0xC1;
constexpr uint8_t Cell = 0xC2;
constexpr uint8_t RowNumber = 0xC3;
constexpr uint8_t SecondDerivative = 0xC8;
constexpr uint8_t SmoothedDifference = 0xD0;
constexpr uint8_t SplineDerivative = 0xD8;
constexpr uint8_t Filter = 0xE0;
constexpr uint8_t Derivative = 0xE8;
constexpr uint8_t Integral = 0xF0;
constexpr uint8_t None = 0xFF;
}  // namespace TableCode

// What the caller sets before the translator runs, and reads afterwards.
struct TTableIdentifierContext {
  TColumnCollection* ContextColumns = nullptr;
  int32_t ContextColumnNumber = 0;  // 1-based position of the column whose formula it is
  bool WindowFunctionsAllowed = true;
  int32_t ContextXIndex = -1;
  // Entry i: the name to match for column i instead of its current name; nil: the names.
  const TStringList* AlternativeNames = nullptr;
  TColumnSet CollectedDirect;
  TColumnSet CollectedPreviousRow;
  TColumnSet CollectedWindow;
  TColumnSet CollectedWholeColumn;
  // Per column, how often it is named plainly other than as a column function's argument.
  std::array<int32_t, 8> CollectedPlainReads{};
  bool CollectedRowCount = false;
  bool CollectedRowNumber = false;
  bool CollectedCell = false;
  // The whole-column functions met, each code with its column's index.
  std::vector<uint8_t> CollectedWholeFunctions;

  // Empties the collected sets and flags.
  void ClearCollected();
  // The columns read by their value in the row computed.
  TColumnSet CollectedOwnRow() const;
};

// The context the callbacks below read: the translator's caller sets it before each run and
// reads what was collected afterwards. User-interface thread.
TTableIdentifierContext& IdentifierContext();
// Back to a fresh context, as at program start.
void ResetIdentifierContext();

// The identifier callback of table formulas.
uint8_t ColumnIdentifierCode(const std::string& AName, int32_t& AArgCount, int32_t& AColumnArgs, int32_t& AOptional,
                             const lanTXTtype* ATexts, uint8_t& ANameKind);
// The same for a name known to be written in brackets or not (AQuoted): a name in brackets is
// no keyword, and it is the column that bears it before any form of an earlier column.
uint8_t ColumnIdentifierCodeOf(const std::string& AName, bool AQuoted, int32_t& AArgCount, int32_t& AColumnArgs,
                               int32_t& AOptional, const lanTXTtype* ATexts, uint8_t& ANameKind);
// The token callback: the function's code with the column's index, recording the dependency.
uint8_t ColumnTokenCode(uint8_t ACode, uint8_t AColumnCode);

