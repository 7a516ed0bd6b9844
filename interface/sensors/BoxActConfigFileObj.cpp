#include "interface/sensors/BoxActConfigFileObj.h"

#include "document/settings/ProgramPaths.h"
#include "document/settings/ProgramSettings.h"
#include "foundation/services/Paths.h"

namespace {

// A folder that is not set holds nothing (the folder test would take "" for the root).
bool InFolder(const std::string& Path, const std::string& Folder) {
  return !Folder.empty() && IsSameOrSubFolder(Path, Folder);
}

}  // namespace

tBoxActConfigFileObj::tBoxActConfigFileObj(const std::string& AFileName, bool AForWriting)
    : TConfigFileObj(AFileName, AForWriting) {
  OutsideLibrary =
      !(InFolder(AFileName, ProgramSettings().BoxesFolder) || InFolder(AFileName, ProgramSettings().StartFolder));
  if (OutsideLibrary) OwnFolder = FolderOf(AFileName);
}

std::string tBoxActConfigFileObj::ReadFileName(const std::string& Section, const std::string& Key,
                                               const std::string& Default) {
  const std::string value = ReadString(Section, Key, Default);
  if (OutsideLibrary && !value.empty() && IsRelativePath(value)) {
    const std::string beside = JoinPath(OwnFolder, value);
    if (FileFound(beside)) return beside;
  }
  return ResolveResourcePath(value);
}
