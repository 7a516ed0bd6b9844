#pragma once
// A fresh device root for each test under KESTO_TEST_TMP, with helpers for fixture files.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/ce/DevicePaths.h"
#include "foundation/text/NumberText.h"
#include "platform/rtl/StringList.h"

#include "testing/ScratchFolder.h"

class IniTestRoot : public ::testing::Test {
protected:
  void SetUp() override {
    root_ = MakeScratchFolder("ini");
    platform::SetDeviceRoot(root_);
  }

  void TearDown() override {
    SetDecimalSeparator('.');
    platform::SetDeviceRoot({});
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  // Writes bytes to a file of the root; answers its device path.
  std::string Make(const std::string& name, const std::string& bytes) {
    std::ofstream(root_ / name, std::ios::binary) << bytes;
    return "\\" + name;
  }

  std::string Bytes(const std::string& name) const {
    std::ifstream in(root_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  std::filesystem::path root_;
};

inline std::vector<std::string> LinesOf(const TStringList& l) {
  std::vector<std::string> out;
  for (int i = 0; i < l.Count(); ++i) out.push_back(l[i]);
  return out;
}
