#include "document/file/FileCharset.h"

#include <cstdint>

#include "document/settings/ProgramSettings.h"
#include "foundation/container/BinaryConfigFile.h"
#include "foundation/services/Paths.h"
#include "foundation/text/LanguageFile.h"
#include "foundation/conversion/NumberText.h"
#include "platform/rtl/Exceptions.h"

void SelectFileCharset(tBinaryConfigFile& File, const std::string& Code) {
  if (!ProgramSettings().UseActivityLangugeForUTF8 || Code.empty() || Code == "en" || Code == "EN") return;
  if (!IsFileNameCode(Code)) return;
  std::string text;
  try {
    tLanguageFile language(JoinPath(ProgramSettings().ProgramFolder, "K6-" + Code + ".LAF"), true, true);
    text = language.ReadText("strings", "20000");
  } catch (const Exception&) {
    // A language file that cannot be read names no character set; the file is read on.
    return;
  }
  if (text.empty()) return;
  int32_t charset = -1;
  if (!TextToInt(text, charset)) charset = -1;
  if (charset >= 0) File.SetCharset(static_cast<uint8_t>(charset & 0xFF));
}
