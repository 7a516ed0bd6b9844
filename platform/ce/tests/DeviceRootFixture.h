#pragma once
// A fresh device root for each test, under KESTO_TEST_TMP; beside it, room for folders outside
// the root.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "platform/ce/DevicePaths.h"

#include "testing/ScratchFolder.h"

namespace fs = std::filesystem;

class DeviceRootTest : public ::testing::Test {
protected:
  void SetUp() override {
    base_ = MakeScratchFolder("ce");
    root_ = base_ / "device";
    fs::create_directory(root_);
    platform::SetDeviceRoot(root_);
  }

  void TearDown() override {
    platform::SetDeviceRoot({});
    platform::SetProgramFolder({});
    std::error_code ec;
    fs::remove_all(base_, ec);
  }

  fs::path Host(const std::string& relative) const { return root_ / relative; }

  void MakeFile(const std::string& relative, const std::string& content = "") {
    fs::create_directories(Host(relative).parent_path());
    std::ofstream(Host(relative), std::ios::binary) << content;
  }

  std::string Content(const std::string& relative) const {
    std::ifstream in(Host(relative), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // Names in a host folder, as the host sees them.
  std::set<std::string> Names(const std::string& relative) const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(Host(relative))) names.insert(e.path().filename().string());
    return names;
  }

  fs::path base_;
  fs::path root_;
};
