// Typed text through the keyword scanner: every symbol consumes what it reports and makes
// progress, and canonical names stay bounded whatever the layout characters say.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/text/KeywordScanner.h"
#include "foundation/text/LanguageFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);

  std::string text = input;
  std::string name, consumed;
  int32_t code = 0;
  for (;;) {
    const std::string before = text;
    const uint8_t symbol = GetFirstSymbol(text, name, consumed, code, nullptr);
    if (consumed + text != before) std::abort();
    if (symbol == symEnd) {
      if (!consumed.empty()) std::abort();
      break;
    }
    if (consumed.empty()) std::abort();
    if (name.size() > consumed.size() && !(symbol == symName && name.size() <= 255)) std::abort();
  }

  const std::string canonical = CanonicalName(input);
  if (canonical != input && canonical.size() > 255) std::abort();

  const std::string cut = CutUtf8(input, size / 2);
  if (cut.size() > size / 2 || input.compare(0, cut.size(), cut) != 0) std::abort();
  StripAccelerators(input);
  FormatText(input, input);
  return 0;
}
