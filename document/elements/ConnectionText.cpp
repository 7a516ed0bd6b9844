#include "document/elements/ConnectionText.h"

#include <cstdint>
#include <optional>
#include <string_view>

#include "foundation/services/MainWindowServices.h"
#include "foundation/text/LanguageFile.h"
#include "foundation/conversion/NumberText.h"
#include "platform/ce/HexDigit.h"

namespace {

// The run-time library's whole-text conversion to an unsigned 32-bit number: leading blanks and
// tabs, one "+", then "%" binary, "&" octal, "$", "x", "X" or "0x" hexadecimal, or decimal
// digits, and nothing after them.
std::optional<uint32_t> WholeTextToUnsigned(std::string_view text) {
  if (text.size() > 255) return std::nullopt;
  size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  if (at < text.size() && text[at] == '+') ++at;
  int base = 10;
  if (at < text.size()) {
    const char c = text[at];
    if (c == '%') {
      base = 2, ++at;
    } else if (c == '&') {
      base = 8, ++at;
    } else if (c == '$' || c == 'x' || c == 'X') {
      base = 16, ++at;
    } else if (c == '0' && at + 1 < text.size() && (text[at + 1] == 'x' || text[at + 1] == 'X')) {
      base = 16, at += 2;
    }
  }
  if (at == text.size()) return std::nullopt;
  uint64_t value = 0;
  for (; at < text.size(); ++at) {
    const int digit = platform::HexDigitValue(text[at]);
    if (digit < 0 || digit >= base) return std::nullopt;
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    if (value > 0xFFFFFFFFu) return std::nullopt;
  }
  return static_cast<uint32_t>(value);
}

std::optional<uint16_t> ChannelNumber(const std::string& text) {
  // A hexadecimal prefix at the very start is no number here, although the conversion takes
  // it after blanks or a "+". Nor is a text that begins with "+": that is a link, and the link
  // to a column named "9" must not come back as the sensor at position 9.
  if (text[0] == '$' || text[0] == 'X' || text[0] == 'x' || text[0] == '+') return std::nullopt;
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) return std::nullopt;
  const std::optional<uint32_t> value = WholeTextToUnsigned(text);
  if (!value) return std::nullopt;
  return static_cast<uint16_t>(*value & 0xFFFF);
}

std::unique_ptr<TChanDescription> Description(uint8_t kind, const std::string& name = "") {
  return std::make_unique<TChanDescription>(kind, 0, name, nullptr);
}

}  // namespace

std::unique_ptr<TChanDescription> TextToChanDescription(const std::string& AText) {
  if (AText.empty()) return nullptr;
  if (const std::optional<uint16_t> number = ChannelNumber(AText))
    return std::make_unique<TChanDescription>(ChanKind::Sensor, *number, "", nullptr);
  const std::string rest = AText.substr(1);
  switch (AText[0]) {
    case '/': return Description(ChanKind::Formula, rest);
    case '+': return Description(ChanKind::TableFormula, rest);
    case ';': return Description(ChanKind::TableValues, rest);
  }
  if (AText == "*") return Description(ChanKind::ValueList);
  if (AText == "%") {
    MessageBox(0, Lstr(12000), Lstr(12001), MessageBoxFlags::Exclamation);
    return Description(ChanKind::ValueList);
  }
  if (AText == "=") return Description(ChanKind::DigitalInputs);
  if (AText == "-") return Description(ChanKind::DigitalOutputs);
  if (AText == ":") return Description(ChanKind::RowNumber);
  if (AText == "::") return Description(ChanKind::Sequence);
  if (AText == ":<") return Description(ChanKind::TimeInterval);
  return Description(ChanKind::NamedChannel, AText);
}

std::unique_ptr<TChanDescription> KeyTextToChanDescription(const std::string& AText) {
  if (!AText.empty() && AText.front() == '"') return TextToChanDescription(UnquoteField(AText));
  return TextToChanDescription(AText);
}

std::string ChanDescriptionToText(const TChanDescription* ADescription) {
  if (!ADescription) return {};
  const TChanDescription& d = *ADescription;
  switch (d.Kind) {
    case ChanKind::Sensor: return std::to_string(d.Number);
    case ChanKind::NamedChannel: return QuoteField(d.Name);
    case ChanKind::Formula: return QuoteField("/" + d.Name);
    case ChanKind::ValueList: return "*";
    case ChanKind::DigitalInputs: return "=";
    case ChanKind::DigitalOutputs: return "-";
    case ChanKind::TableFormula: return QuoteField("+" + d.Name);
    case ChanKind::TableValues: return QuoteField(";" + d.Name);
    case ChanKind::RowNumber: return ":";
    case ChanKind::Sequence: return "::";
    case ChanKind::TimeInterval: return ":<";
  }
  return {};  // manual input, no source, and kinds beyond the enumeration
}
