#include "platform/ce/CurrentFolder.h"

#include <mutex>

#include "platform/ce/DevicePaths.h"
#include "platform/ce/FileSystem.h"
#include "platform/ce/LastError.h"

namespace platform {

namespace {

std::mutex folderMutex;
std::string& current() {
  static auto* folder = new std::string("\\");
  return *folder;
}

}  // namespace

std::string GetCurrentDirectory() {
  std::lock_guard lock(folderMutex);
  return current();
}

bool SetCurrentDirectory(std::string_view path) {
  std::string canonical;
  try {
    for (const std::string& part : DevicePathParts(path)) canonical += "\\" + part;
    if (canonical.empty()) canonical = "\\";
    if (!DirectoryExists(canonical)) {
      SetLastError(ERROR_PATH_NOT_FOUND);
      return false;
    }
  } catch (const PathError&) {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  std::lock_guard lock(folderMutex);
  current() = canonical;
  return true;
}

void ResetCurrentDirectory() {
  std::lock_guard lock(folderMutex);
  current() = "\\";
}

}  // namespace platform
