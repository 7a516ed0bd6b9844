#pragma once
// A device root in a scratch folder of its own, for tests and fuzz targets: the root is the
// folder "device" of the scratch folder, so that a test has room beside it, outside the root.
#include <filesystem>
#include <set>
#include <string>

namespace harness {

class DeviceRoot {
public:
  // Makes the folders and makes the root the device root.
  explicit DeviceRoot(const std::string& prefix);
  // Removes the scratch folder whole (its own rights restored first).
  ~DeviceRoot();
  DeviceRoot(const DeviceRoot&) = delete;
  DeviceRoot& operator=(const DeviceRoot&) = delete;

  const std::filesystem::path& Base() const { return base_; }
  const std::filesystem::path& Root() const { return root_; }

  // The host path of a path relative to the root ("a/b.txt").
  std::filesystem::path Host(const std::string& relative) const { return root_ / relative; }
  // Writes bytes to a file of the root, making its folders; answers its device path ("\a\b.txt").
  std::string Make(const std::string& relative, const std::string& bytes = "") const;
  // The bytes of a file of the root; empty when there is none.
  std::string Content(const std::string& relative) const;
  // Names in a folder of the root, as the host sees them.
  std::set<std::string> NamesIn(const std::string& relative) const;
  // Writes the scrambled form of a plain INI text, as the device holds its language files;
  // answers its device path.
  std::string MakeScrambled(const std::string& relative, std::string text) const;
  // Makes the folder (relative to the root; "" the root itself) the program folder that the
  // language and keyword files are opened from.
  void UseProgramFolder(const std::string& relative) const;

private:
  std::filesystem::path base_;
  std::filesystem::path root_;
};

}  // namespace harness
