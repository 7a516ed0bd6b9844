#include "shell/mainwindow/model/DataVolume.h"

#include "document/settings/ProgramSettings.h"
#include "platform/ce/FileSystem.h"

namespace {

bool BeginsWith(const std::string& name, const std::string& start) {
  if (name.size() < start.size()) return false;
  for (size_t i = 0; i < start.size(); ++i) {
    char c = name[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != start[i]) return false;
  }
  return true;
}

}  // namespace

std::string DataVolume() {
  std::string storage, flash;
  try {
    for (const platform::FindData& entry : platform::FindEntries("\\*", platform::FindDirectories)) {
      if (BeginsWith(entry.name, "storage card")) storage = "\\" + entry.name;
      if (BeginsWith(entry.name, "dataflash")) flash = "\\" + entry.name;
    }
  } catch (const platform::PathError&) {
  }
  return storage.empty() ? flash : storage;
}

std::string DefaultResultsFolder() {
  std::string folder = ProgramSettings().ResultsFolder;
  if (folder.empty()) folder = DataVolume();
  if (folder.empty()) return folder;
  try {
    if (!platform::DirectoryExists(folder)) platform::CreateDirectories(folder);
  } catch (const platform::PathError&) {
  }
  return folder;
}
