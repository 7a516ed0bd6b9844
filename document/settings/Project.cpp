#include "document/settings/Project.h"

#include <exception>

#include "document/settings/ProgramPaths.h"
#include "document/settings/ProgramSettings.h"
#include "foundation/container/BinaryConfigFile.h"
#include "foundation/container/BinaryRecords.h"
#include "foundation/container/TemporaryFiles.h"
#include "foundation/services/Paths.h"
#include "foundation/services/ScopeExit.h"
#include "foundation/settings/ConfigFileObj.h"

namespace {

const char* const kContainerFileName = "QXAProject.qxs";
const char* const kIniFileName = "project.kpr";

std::string WithoutTrailingDelimiter(std::string Path) {
  while (!Path.empty() && Path.back() == '\\') Path.pop_back();
  return Path;
}

// The folder part with its trailing "\"; empty for a bare name.
std::string FolderWithDelimiter(const std::string& Path) {
  const size_t cut = Path.find_last_of('\\');
  return cut == std::string::npos ? std::string() : Path.substr(0, cut + 1);
}

}  // namespace

TProject::TProject(const std::string& AFolder) : Folder(AFolder) {
  if (Folder.empty()) return;
  const std::string bare = WithoutTrailingDelimiter(Folder);
  ParentFolder = FolderWithDelimiter(bare);
  Name = FileNameOf(bare);
}

TProject::~TProject() {
  if (TemporaryFiles) DeleteTemporaryFiles(*TemporaryFiles);
}

std::unique_ptr<TProject> TProject::CreateFromFile(const std::string& AFileName, bool WithPicture) {
  auto project = std::make_unique<TProject>(FolderWithDelimiter(AFileName));
  try {
    if (!FileFound(AFileName)) return project;
    project->FileName = AFileName;
    if (!IsBinaryConfigFileName(AFileName))
      project->ReadIniForm();
    else
      project->ReadContainerForm(WithPicture);
  } catch (const std::exception&) {
    // An unreadable description leaves what was read so far.
  }
  return project;
}

std::unique_ptr<TProject> TProject::CreateForFolder(const std::string& AFolder) {
  for (const char* name : {kContainerFileName, kIniFileName}) {
    const std::string file = JoinPath(AFolder, name);
    if (FileFound(file)) return CreateFromFile(file, true);
  }
  return std::make_unique<TProject>(AFolder);
}

void TProject::ReadIniForm() {
  TConfigFileObj file(FileName, false);
  if (!file.IsOpen) return;
  Text = file.ReadSectionText("Text");
  if (Name.empty()) Name = FileNameOf(WithoutTrailingDelimiter(Folder));
  {
    // A "%" picture name is looked up in this project's folder, whichever folder is current.
    const std::string current = ProgramSettings().ProjectFolder;
    SetProjectFolder(Folder);
    TScopeExit back([&current] { SetProjectFolder(current); });
    Bitmap = FindLibraryFile(file.ReadString("Description", "Bitmap", ""));
  }
  LanguageCode.clear();
  ResultsPath.clear();
  UserKind = 1;
}

void TProject::ReadContainerForm(bool WithPicture) {
  TemporaryFiles = std::make_unique<TStringList>();
  tBinaryConfigFile file(FileName, false, TemporaryFiles.get());
  if (!file.IsOpen) return;
  Text = ReadLongText(file, "Text");
  Bitmap = WithPicture ? file.ReadFileItem("Description", "Bitmap") : std::string();
  LanguageCode = file.ReadString("Description", "LanguageCode", "");
  ResultsPath = file.ReadString("Description", "ResultsPath", "");
  UserKind = file.ReadByte("Description", "UserKind", 1);
}
