#include "shell/mainwindow/model/StartPictures.h"

#include <exception>

#include "document/media/Pictures.h"
#include "document/settings/ProgramPaths.h"
#include "document/settings/ProgramSettings.h"
#include "foundation/services/Paths.h"

namespace {

std::optional<platform::Image> PixelsOf(std::unique_ptr<media::TBitmap> bitmap) {
  if (!bitmap || bitmap->Width() <= 0 || bitmap->Height() <= 0) return std::nullopt;
  return bitmap->Pixels();
}

}  // namespace

std::optional<platform::Image> ProjectPicture(const std::string& FileName) {
  if (FileName.empty()) return std::nullopt;
  return PixelsOf(media::LoadPictureAsBitmap(FileName));
}

std::optional<platform::Image> DefaultProjectPicture() {
  if (ProgramSettings().ProgramFolder.empty()) return std::nullopt;
  try {
    return PixelsOf(media::LoadJpegAsBitmap(ProgramSettings().ProgramFolder + "defproject.jpg"));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool EmptyTempFolder() {
  const std::string program = ProgramSettings().ProgramFolder;
  if (program.empty()) return false;
  const std::string temp = TempFolder();
  std::string folder = program;
  while (!folder.empty() && folder.back() == '\\') folder.pop_back();
  if (folder.empty() || !IsSameOrSubFolder(temp, folder) || IsSameOrSubFolder(folder, temp)) return false;
  DeleteFolderTree(temp, true, false);
  return true;
}
