#include "shell/utilities/ClipboardDecimal.h"

#include <gtest/gtest.h>

#include "document/settings/ProgramSettings.h"
#include "foundation/conversion/NumberText.h"

namespace {

TEST(ClipboardDecimal, TheSettingChoosesTheMarkWhateverTheScreenShows) {
  const struct {
    uint8_t setting;
    char configured;
    char program;
    char expected;
  } cases[] = {
      {0, '.', ',', ','},                         // the program's own
      {1, '.', '.', '.'},                         // the run-time library's
      {2, ';', ',', ';'},                         // the configured character
      {2, static_cast<char>(0xC3), ',', ','},     // the first byte of "ä": never a stray byte
      {2, '\t', '.', '.'},
      {7, ';', '.', '.'},
  };
  for (const auto& c : cases) {
    ChangeProgramSettings([&](TProgramSettings& s) {
      s.ClipDecimalPoint = c.setting;
      s.ClipDecimalChar = c.configured;
    });
    SetDecimalSeparator(c.program);
    EXPECT_EQ(ClipboardDecimalPoint(), c.expected) << int(c.setting) << " " << c.configured;
  }
  // The run-time library's separator follows the program's once the program sets one.
  ChangeProgramSettings([&](TProgramSettings& s) { s.ClipDecimalPoint = 1; });
  SetDecimalSeparator(',');
  EXPECT_EQ(ClipboardDecimalPoint(), ',');
  SetDecimalSeparator('.');
  ResetProgramSettings();
}

}  // namespace
