#include "sdk/database/SensorValues.h"
#include "platform/ce/HexDigit.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

namespace bexil {

namespace {

using platform::HexDigitValue;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

struct Keyword {
  std::string name;
  std::int32_t value;
};

std::vector<Keyword> MakeKeywords() {
  std::vector<Keyword> table;
  // 50 kHz to 530 kHz in steps of 15 kHz: codes 1 to 33.
  for (int code = 1; code <= 33; ++code)
    table.push_back({"IIC_CLK_" + std::to_string(35 + 15 * code) + "KHZ", code});
  const std::pair<const char*, std::int32_t> fixed[] = {
      {"IIC_DATA8", 1},
      {"IIC_DATA16", 2},
      {"IIC_DATA24", 3},
      {"IIC_DATA32", 4},
      {"READ_ADDRESS_DATA", 0},
      {"READ_NOADDRESS_DATA", 1},
      {"WRITE_ADDRESS_AND_DATA", 2},
      {"WRITE_ADDRESS_PLUS_DATA", 3},
      {"WRITE_NOADDRESS_DATA", 4},
      {"SCC_READ_ADDRESS_DATA", 128},
      {"SCC_READ_NOADDRESS_DATA", 129},
      {"SCC_WRITE_ADDRESS_AND_DATA", 130},
      {"SCC_WRITE_ADDRESS_PLUS_DATA", 131},
      {"SCC_WRITE_NOADDRESS_DATA", 132},
      {"READ_ADC_DATA", 160},
      {"SCC_FILTER_AVG", 241},
      {"NO_TYPE", 0},
      {"C_TYPE", 1},
      {"C_EEPROM_TYPE", 2},
      {"K_TYPE", 3},
      {"K_EEPROM_TYPE", 4},
      {"Z_TYPE", 5},
      {"Z_EEPROM_TYPE", 6},
  };
  for (const auto& [name, value] : fixed) table.push_back({name, value});
  return table;
}

}  // namespace

std::int32_t ReadNumber(std::string_view text) {
  text = Trim(text);
  std::uint32_t value = 0;
  if (text.size() >= 2 && text[0] == '0' && text[1] == 'x') {
    for (char c : text.substr(2)) {
      const int digit = HexDigitValue(c);
      if (digit < 0) break;
      value = (value << 4) | static_cast<std::uint32_t>(digit);
    }
    return static_cast<std::int32_t>(value);
  }
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10u + static_cast<std::uint32_t>(c - '0');
  }
  return static_cast<std::int32_t>(negative ? 0u - value : value);
}

float ReadReal(std::string_view text) {
  text = Trim(text);
  if (text.size() < 2 || text.substr(1).find('.') == std::string_view::npos)
    return static_cast<float>(ReadNumber(text));
  bool negative = false;
  if (text.front() == '-' || text.front() == '+') {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) return 0;
  double value = 0;
  // Leading digits, point and digits; what follows them is ignored.
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (result.ec != std::errc() || !std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max())
    return 0;
  return static_cast<float>(negative ? -value : value);
}

std::int32_t ReadKeyword(std::string_view text) {
  static const std::vector<Keyword> table = MakeKeywords();
  text = Trim(text);
  for (const Keyword& k : table) {
    if (k.name == text) return k.value;
  }
  return 0;
}

std::int32_t ReadKeywordOrNumber(std::string_view text) {
  const std::int32_t keyword = ReadKeyword(text);
  return keyword != 0 ? keyword : ReadNumber(text);
}

std::int32_t ReadFlag(std::string_view text) { return Trim(text) == "SIGNED" ? 1 : 0; }

std::vector<std::int32_t> ReadNumberList(std::string_view text, std::size_t limit) {
  std::vector<std::int32_t> numbers;
  while (numbers.size() < limit) {
    const std::size_t comma = text.find(',');
    numbers.push_back(ReadNumber(text.substr(0, comma)));
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return numbers;
}

}  // namespace bexil
