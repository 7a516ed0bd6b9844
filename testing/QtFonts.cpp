#include "testing/QtFonts.h"

#include <QGuiApplication>

#include <stdlib.h>

#include "foundation/text/CodePages.h"
#include "platform/gdi/QtFontServices.h"
#include "testing/ProgramState.h"

// Fontconfig keeps its caches until the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace harness {

void UseQtFonts() {
  static int argc = 1;
  static char name[] = "kesto_tests";
  static char* argv[] = {name, nullptr};
  // CMake sets it too; the fonts must not depend on a display.
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  if (!QCoreApplication::instance()) new QGuiApplication(argc, argv);
  static const bool tables = (platform::QtFonts().SetCharsetTables(&WindowsTableOfCharset), true);
  (void)tables;
  platform::InstallGdiServices({.Fonts = &platform::QtFonts()});
}

void KeepQtFonts() {
  UseQtFonts();
  static const bool kept = (KeepInstalled([] { platform::InstallGdiServices({.Fonts = &platform::QtFonts()}); }), true);
  (void)kept;
}

}  // namespace harness
