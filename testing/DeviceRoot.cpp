#include "testing/DeviceRoot.h"

#include <fstream>
#include <iterator>

#include "foundation/services/SettingsServices.h"
#include "foundation/settings/EncodedFile.h"
#include "platform/ce/DevicePaths.h"
#include "testing/ScratchFolder.h"

namespace harness {

namespace fs = std::filesystem;

namespace {
std::string DevicePathOf(const std::string& relative) {
  std::string device = "\\" + relative;
  for (char& c : device)
    if (c == '/') c = '\\';
  return device;
}
}  // namespace

DeviceRoot::DeviceRoot(const std::string& prefix) : base_(MakeScratchFolder(prefix)), root_(base_ / "device") {
  fs::create_directory(root_);
  platform::SetDeviceRoot(root_);
}

DeviceRoot::~DeviceRoot() {
  std::error_code ec;
  fs::permissions(base_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(base_, ec);
}

std::string DeviceRoot::Make(const std::string& relative, const std::string& bytes) const {
  fs::create_directories(Host(relative).parent_path());
  std::ofstream(Host(relative), std::ios::binary) << bytes;
  return DevicePathOf(relative);
}

std::string DeviceRoot::Content(const std::string& relative) const {
  std::ifstream in(Host(relative), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::set<std::string> DeviceRoot::NamesIn(const std::string& relative) const {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(Host(relative))) names.insert(e.path().filename().string());
  return names;
}

std::string DeviceRoot::MakeScrambled(const std::string& relative, std::string text) const {
  return Make(relative, ScrambledText(std::move(text)));
}

void DeviceRoot::UseProgramFolder(const std::string& relative) const {
  fs::create_directories(Host(relative));
  SetProgramFolder(relative.empty() ? "\\" : DevicePathOf(relative));
}

}  // namespace harness
