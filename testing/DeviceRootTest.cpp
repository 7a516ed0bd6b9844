#include "testing/DeviceRootTest.h"

#include "foundation/text/LanguageFile.h"

namespace harness {

void DeviceRootTest::LoadLanguage(const std::string& text, const std::string& replace) {
  if (!replace.empty()) Make("replace.ini", replace);
  ASSERT_TRUE(LoadLanguageFile(MakeScrambled("K6-XX.LAF", text)));
}

}  // namespace harness
