// Build step: writes the example documents of the device image with the program's own writers.
//   WriteExampleFiles <device root>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "document/tools/ExampleProject.h"
#include "platform/ce/DevicePaths.h"
#include "platform/ce/FileSystem.h"

namespace {

const char* const kProjectFolder = "\\DataFlash\\QXA Kesto Projects\\EN\\First steps";

void WriteExampleProject() {
  platform::CreateDirectories(kProjectFolder);
  // The picture is embedded; its source does not stay in the image.
  const std::string picture = std::string(kProjectFolder) + "\\title.bmp";
  platform::WriteFileSafely(picture, DrawExampleBitmap());
  WriteProjectDescription(std::string(kProjectFolder) + "\\QXAProject.qxs",
                          {"First steps with the data-logger.", "Open an activity to begin."}, "EN", "", 1, picture);
  platform::DeleteFile(picture);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <device root>\n", argv[0]);
    return 2;
  }
  try {
    std::filesystem::create_directories(argv[1]);
    platform::SetDeviceRoot(argv[1]);
    WriteExampleProject();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    return 1;
  }
  return 0;
}
