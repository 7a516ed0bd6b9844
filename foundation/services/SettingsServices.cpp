#include "foundation/services/SettingsServices.h"

#include "platform/ce/DevicePaths.h"

namespace {
std::string gProgramFolder;
}

std::string ProgramFolder() {
  if (!gProgramFolder.empty()) return gProgramFolder;
  return platform::ProgramDevicePath();
}

void SetProgramFolder(const std::string& Folder) {
  gProgramFolder = Folder;
  while (gProgramFolder.size() > 1 && (gProgramFolder.back() == '\\' || gProgramFolder.back() == '/'))
    gProgramFolder.pop_back();
}
