#pragma once
// Text in sections of "key = value" lines, as the device root's simulated hardware file is
// written: section and key names without case, ';' starts a comment, as does '#' at the start
// of a line, blanks around names and values do not count.
#include <string>
#include <string_view>

namespace platform {

class SectionTextReader {
public:
  virtual ~SectionTextReader() = default;

  // Hands every section and key line to the handlers, names in lower case; a line that is
  // neither, or a key before the first section, goes to Fail.
  void Read(std::string_view text);

protected:
  virtual void Section(const std::string& name) = 0;
  virtual void Key(const std::string& key, std::string_view value) = 0;
  // Throws the reader's own error for the current line.
  [[noreturn]] virtual void Fail(const std::string& message) = 0;
  // 1-based number of the line being read.
  int Line() const { return line_; }

private:
  int line_ = 0;
};

std::string_view TrimBlanks(std::string_view s);
std::string LowerAscii(std::string_view s);
// A finite number in '.' notation whatever the locale, an optional '+' in front.
bool ParseSectionNumber(std::string_view text, double& out);

}  // namespace platform
