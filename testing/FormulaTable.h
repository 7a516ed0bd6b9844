#pragma once
// A table as the formula language sees it, for formula tests and the formula fuzz target:
// keywords of the table side first, then the columns by name (plain, and with the prefixes of
// keywords 108, 102 and 103), then by number (keyword 110 and the column's number).
#include <cstdint>
#include <string>
#include <vector>

class lanTXTtype;

namespace harness {

struct TFormulaTestTable {
  // The table's columns in order; the codes 0x90 + i name them.
  static inline std::vector<std::string> Columns;

  // The identifier callback of the check.
  static uint8_t Identifier(const std::string& Name, int32_t& ArgCount, int32_t& ColumnArgs, int32_t& Optional,
                            const lanTXTtype* Texts, uint8_t& NameKind);
  // The token callback: a column function's code with its column.
  static uint8_t Token(uint8_t FunctionCode, uint8_t ColumnCode);
};

}  // namespace harness
