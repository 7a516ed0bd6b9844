#pragma once
// The value forms of the sensor description file: every value is an element's text, read as a
// number, a real number, a keyword, a keyword or number, a flag or a list of numbers.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace bexil {

// "0x" (lower-case x) and hexadecimal digits, else an optional sign and leading decimal digits;
// both wrap to 32 bits. Anything else reads as 0 from the first character that does not fit:
// "3FFF" is 3, "FFFF" and "" are 0, "0X1F" is 0.
std::int32_t ReadNumber(std::string_view text);
// A "." after the first character makes it a decimal real number ("+1.25"), else a Number
// converted to float (".5" is 0). A real that is no finite float reads as 0.
float ReadReal(std::string_view text);
// The keyword's value, 0 for any other text (case matters).
std::int32_t ReadKeyword(std::string_view text);
// The keyword, or the Number when the keyword gives 0.
std::int32_t ReadKeywordOrNumber(std::string_view text);
// 1 for "SIGNED", else 0.
std::int32_t ReadFlag(std::string_view text);
// Numbers between commas, at most `limit` of them; an empty text is one 0.
std::vector<std::int32_t> ReadNumberList(std::string_view text, std::size_t limit);

}  // namespace bexil
