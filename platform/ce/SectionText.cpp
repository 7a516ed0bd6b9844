#include "platform/ce/SectionText.h"

#include <charconv>
#include <cmath>

namespace platform {

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

std::string LowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool ParseSectionNumber(std::string_view text, double& out) {
  text = TrimBlanks(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

void SectionTextReader::Read(std::string_view text) {
  line_ = 0;
  bool inSection = false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++line_;
    if (const std::size_t semi = line.find(';'); semi != std::string_view::npos) line = line.substr(0, semi);
    line = TrimBlanks(line);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      if (line.back() != ']') Fail("a section name must end with ']'");
      inSection = true;
      Section(LowerAscii(TrimBlanks(line.substr(1, line.size() - 2))));
      continue;
    }
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) Fail("expected \"key = value\"");
    if (!inSection) Fail("a key before the first section");
    Key(LowerAscii(TrimBlanks(line.substr(0, eq))), TrimBlanks(line.substr(eq + 1)));
  }
}

}  // namespace platform
