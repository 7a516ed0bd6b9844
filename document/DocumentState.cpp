#include "document/DocumentState.h"

#include "document/activity/Activity.h"
#include "document/services/DocumentServices.h"
#include "document/settings/CommandLine.h"
#include "document/settings/ProgramSettings.h"

void ResetDocumentState() {
  TActivity::SetCurrent(nullptr);
  ResetProgramSettings();
  SetCommandLine({});
  InstallDocumentServices({});
}
