#pragma once
// Numbers and texts with the program's own decimal separator, and name comparison.
#include <string>

// The decimal separator of every number text the program shows or reads.
char ProgramDecimalSeparator();
// Sets the separator; answers the previous one. Never touches the process locale.
char SetDecimalSeparator(char separator);

// value and the 1-based position of the first character that is not part of the number; 0 on success.
struct TTextToFloatResult {
  double Value = 0.0;
  int ErrorPos = 0;
};
TTextToFloatResult TextToFloat(const std::string& text);

// The locale's case-sensitive comparison of names: ICU's root collation, tertiary strength,
// with ties between different byte strings broken by their bytes, so it is a total order.
int CompareNames(const std::string& a, const std::string& b);
// Both texts upper-cased, then compared like names.
int CompareTextIgnoreCase(const std::string& a, const std::string& b);
// Root-locale case mappings.
std::string UpperText(const std::string& text);
std::string LowerText(const std::string& text);
