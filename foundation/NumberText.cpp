#include "NumberText.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <charconv>
#include <memory>

namespace {
char gDecimalSeparator = '.';

icu::Collator& NameCollator() {
  // One collator per thread: comparisons must not depend on the process locale.
  thread_local std::unique_ptr<icu::Collator> collator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> c(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !c) throw std::runtime_error("Internal error -- no collator for names");
    c->setStrength(icu::Collator::TERTIARY);
    return c;
  }();
  return *collator;
}
}  // namespace

char ProgramDecimalSeparator() { return gDecimalSeparator; }

char SetDecimalSeparator(char separator) {
  const char previous = gDecimalSeparator;
  gDecimalSeparator = separator;
  return previous;
}

TTextToFloatResult TextToFloat(const std::string& text) {
  std::string s = text;
  if (auto pos = s.find(gDecimalSeparator); pos != std::string::npos) s[pos] = '.';
  if (auto dot = s.find('.'); dot == 0) s.insert(0, "0");
  TTextToFloatResult result;
  const char* begin = s.data();
  const char* end = s.data() + s.size();
  const char* p = begin;
  if (p != end && *p == '+') ++p;
  if (p == end) {
    result.ErrorPos = static_cast<int>(s.size()) + 1;
    return result;
  }
  auto [ptr, ec] = std::from_chars(p, end, result.Value, std::chars_format::general);
  if (ec != std::errc() || ptr != end) result.ErrorPos = static_cast<int>((ec != std::errc() ? p : ptr) - begin) + 1;
  return result;
}

int CompareNames(const std::string& a, const std::string& b) {
  UErrorCode status = U_ZERO_ERROR;
  const UCollationResult r = NameCollator().compareUTF8(a, b, status);
  if (U_SUCCESS(status) && r != UCOL_EQUAL) return r == UCOL_LESS ? -1 : 1;
  const int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::string UpperText(const std::string& text) {
  std::string out;
  icu::UnicodeString::fromUTF8(text).toUpper(icu::Locale::getRoot()).toUTF8String(out);
  return out;
}

std::string LowerText(const std::string& text) {
  std::string out;
  icu::UnicodeString::fromUTF8(text).toLower(icu::Locale::getRoot()).toUTF8String(out);
  return out;
}

int CompareTextIgnoreCase(const std::string& a, const std::string& b) { return CompareNames(UpperText(a), UpperText(b)); }
