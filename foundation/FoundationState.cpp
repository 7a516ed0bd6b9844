#include "foundation/FoundationState.h"

#include "foundation/container/TemporaryFiles.h"
#include "foundation/services/AngleMode.h"
#include "foundation/services/ContextHelp.h"
#include "foundation/services/MainWindowServices.h"
#include "foundation/services/OneShotTimer.h"
#include "foundation/services/Palette.h"
#include "foundation/services/Paths.h"
#include "foundation/services/RunFlags.h"
#include "foundation/services/SettingsServices.h"
#include "foundation/text/CodePages.h"
#include "foundation/text/LanTXTtype.h"
#include "foundation/text/LanguageFile.h"
#include "foundation/text/Langs.h"
#include "foundation/conversion/NumberText.h"

void ResetFoundationState() {
  // The shell's services and the run flags.
  InstallShellServices({});
  SetMainWindowHandle(0);
  ResetRunFlags();

  // Texts, keywords, numbers, settings, files.
  ReleaseLanguageFile();
  SetShowTextNumbers(false);
  ClearTextFound();
  SetKeywordTexts(nullptr);
  ReleaseLanguageList();
  SetDecimalSeparator('.');
  SetFPUControl(DefaultFPUControl);
  SetCharset(1);
  SetAngleMode(0, "deg", "rad");
  SetProgramFolder("");
  ShowHelp(0, 0, helpClose, 0);
  SetHelpBookBasePath(0, "");
  SetHelpBookBasePath(1, "");
  SetHelpViewer("");
  StopOneShotTimer();
  SetDisplayFacts(10, 1, false);
  TemporaryFiles().Clear();
  InitTempNames({}, "");
}
