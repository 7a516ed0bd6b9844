#include "shell/utilities/ClipboardDecimal.h"

#include "document/settings/ProgramSettings.h"
#include "foundation/conversion/NumberText.h"

char ClipboardDecimalPoint() {
  switch (ProgramSettings().ClipDecimalPoint) {
    case 1:
      return RuntimeDecimalSeparator();
    case 2: {
      // The setting's first byte: a character beyond ASCII would leave only a stray byte of it.
      const auto c = static_cast<unsigned char>(ProgramSettings().ClipDecimalChar);
      return c >= 0x20 && c <= 0x7E ? ProgramSettings().ClipDecimalChar : ProgramDecimalSeparator();
    }
    default:
      return ProgramDecimalSeparator();
  }
}
