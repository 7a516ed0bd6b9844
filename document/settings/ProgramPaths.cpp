#include "document/settings/ProgramPaths.h"

#include "document/settings/CommandLine.h"
#include "document/settings/ProgramSettings.h"
#include "foundation/services/Paths.h"
#include "foundation/conversion/NumberText.h"
#include "platform/ce/DevicePaths.h"
#include "platform/ce/FileSystem.h"

namespace {

bool IsBareName(std::string_view Name) { return FileNameOf(Name) == Name; }

// The bare name in Folder, else the name itself, as long as the file exists.
std::string ResolveIn(const std::string& Folder, std::string_view Name) {
  if (Name.empty()) return {};
  if (IsBareName(Name)) {
    std::string inFolder = JoinPath(Folder, Name);
    if (FileFound(inFolder)) return inFolder;
  }
  if (FileFound(Name)) return std::string(Name);
  return {};
}

// The path with "." and ".." applied as the device's file system applies them; false for a path
// that names nothing on the device (above the root, or with a character it refuses).
bool ResolveDots(std::string_view Path, std::string& Resolved) {
  try {
    std::string resolved(1, '\\');
    for (const std::string& part : platform::DevicePathParts(Path)) {
      if (resolved.size() > 1) resolved += '\\';
      resolved += part;
    }
    Resolved = std::move(resolved);
    return true;
  } catch (const platform::PathError&) {
    return false;
  }
}

}  // namespace

std::string TempFolder() { return JoinPath(ProgramSettings().ProgramFolder, "Temp"); }

bool IsRelativePath(std::string_view Path) { return !(Path.size() > 0 && Path.front() == '\\'); }

std::string ExpandProjectPath(std::string_view Name) {
  if (!Name.empty() && Name.front() == '%' && !ProgramSettings().ProjectFolder.empty())
    return JoinPath(ProgramSettings().ProjectFolder, Name.substr(1));
  return std::string(Name);
}

std::string FindLibraryFile(std::string_view Name) {
  if (Name.empty()) return {};
  if (Name.front() == '%') {
    if (ProgramSettings().ProjectFolder.empty()) return {};
    std::string path = JoinPath(ProgramSettings().ProjectFolder, Name.substr(1));
    return FileFound(path) ? path : std::string();
  }
  if (IsBareName(Name)) {
    for (const std::string& folder : ProgramSettings().LibraryPaths) {
      std::string path = JoinPath(folder, Name);
      if (FileFound(path)) return path;
    }
    return {};
  }
  std::string path = ExpandToFullPath(Name);
  return FileFound(path) ? path : std::string();
}

std::string ResolveResourcePath(std::string_view Name) {
  return ResolveIn(ProgramSettings().BoxesResourcesFolder, Name);
}

std::string ResolveBoxResourcePath(std::string_view Name) { return ResolveIn(ProgramSettings().ResourcesFolder, Name); }

std::string ResolveLinkPath(std::string_view Link) {
  std::string rest;
  if (ClassifyLink(Link, rest) != lkLocalFile) return std::string(Link);
  if (!IsRelativePath(rest)) return rest;
  if (ProgramSettings().ProjectFolder.empty()) return {};
  std::string path = JoinPath(ProgramSettings().ProjectFolder, rest);
  return FileFound(path) ? path : std::string();
}

bool IsSameOrSubFolder(std::string_view Path, std::string_view Folder) {
  // Dots are applied before the texts are compared: dropping them, as the normalising does,
  // let "\Boxes\..\X\a.box" count as lying in "\Boxes".
  std::string path, folder;
  if (!ResolveDots(Path, path) || !ResolveDots(Folder, folder)) return false;
  NormalizeFolderText(path);
  NormalizeFolderText(folder);
  const std::string upperPath = UpperText(path);
  const std::string upperFolder = UpperText(folder);
  if (upperPath == upperFolder) return true;
  if (upperFolder.size() < upperPath.size() && upperPath.compare(0, upperFolder.size(), upperFolder) == 0)
    return upperPath[upperFolder.size()] == '\\' || upperFolder.back() == '\\';
  return false;
}

void NormalizeFolderText(std::string& Text) {
  for (size_t at; (at = Text.find(".\\")) != std::string::npos;) Text.erase(at, 1);
  if (!Text.empty() && Text.back() == '.') Text.pop_back();
}

bool IsFolderEmpty(std::string_view Folder) {
  try {
    return platform::FindEntries(JoinPath(Folder, "*")).empty();
  } catch (const platform::PathError&) {
    return true;
  }
}

bool StartsWithAsterisk(std::string_view Text) { return !Text.empty() && Text.front() == '*'; }
