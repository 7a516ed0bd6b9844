#pragma once
// A fresh device root with a temporary folder for each container test, the recording shell,
// and builders for hand-made container bytes.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/text/CodePages.h"
#include "platform/ce/DevicePaths.h"
#include "foundation/services/MainWindowServices.h"
#include "foundation/services/Paths.h"
#include "platform/rtl/StringList.h"
#include "foundation/container/TemporaryFiles.h"

#include "testing/DeviceRootTest.h"
#include "testing/RecordingShell.h"
#include "testing/StringLines.h"

namespace container_test {

inline std::string Le(uint64_t v, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; ++i) s += static_cast<char>(v >> (8 * i) & 0xFF);
  return s;
}

inline std::string Hex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size();) {
    if (hex[i] == ' ') {
      ++i;
      continue;
    }
    out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    i += 2;
  }
  return out;
}

inline std::string FileHeader(uint32_t first = 16, uint32_t version = 1, uint32_t sub = 2,
                              const std::string& magic = "QXA ") {
  return magic + Le(first, 4) + Le(version, 4) + Le(sub, 4);
}

// An item record; headerSize above 11 adds that many filler bytes, length overrides the total.
inline std::string Item(const std::string& name, uint8_t type, const std::string& value, int32_t index = -1,
                        uint32_t headerSize = 11, int64_t length = -1) {
  const bool hasIndex = index >= 0;
  const uint64_t total = headerSize + name.size() + (hasIndex ? 4 : 0) + value.size();
  std::string r = Le(length >= 0 ? static_cast<uint64_t>(length) : total, 4) + Le(headerSize, 4);
  r += static_cast<char>(name.size());
  r += static_cast<char>(hasIndex ? 1 : 0);
  r += static_cast<char>(type);
  r += std::string(headerSize > 11 ? headerSize - 11 : 0, '\xEE');
  r += name;
  if (hasIndex) r += Le(static_cast<uint32_t>(index), 4);
  return r + value;
}

inline std::string Section(const std::string& name, const std::string& body, int32_t index = -1,
                           uint32_t headerSize = 14, int64_t length = INT64_MIN) {
  const bool hasIndex = index >= 0;
  const int64_t total = static_cast<int64_t>(headerSize + name.size() + (hasIndex ? 4 : 0) + body.size());
  std::string r = Le(static_cast<uint64_t>(length != INT64_MIN ? length : total), 8) + Le(headerSize, 4);
  r += static_cast<char>(hasIndex ? 1 : 0);
  r += static_cast<char>(name.size());
  r += std::string(headerSize > 14 ? headerSize - 14 : 0, '\xEE');
  r += name;
  if (hasIndex) r += Le(static_cast<uint32_t>(index), 4);
  return r + body;
}

class BinaryContainerTest : public harness::DeviceRootTest {
protected:
  void SetUp() override {
    DeviceRootTest::SetUp();
    std::filesystem::create_directories(root_ / "Temp");
    InitTempNames([] { return std::string("\\Temp"); }, "No temporary name is free");
    harness::Shell().Install();
  }

  std::string HostBytes(const std::string& devicePath) const {
    std::ifstream in(platform::HostPath(devicePath), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // Names in the temporary folder.
  std::vector<std::string> TempEntries() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(root_ / "Temp")) names.push_back(e.path().filename());
    return names;
  }

  // The texts that ShowMessage showed.
  std::vector<std::string>& messages_ = harness::Shell().Messages;
};

using harness::LinesOf;

}  // namespace container_test
