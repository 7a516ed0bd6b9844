#pragma once
// A fresh device root for each test (see DeviceRoot.h), named after the test suite.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "testing/DeviceRoot.h"

namespace harness {

class DeviceRootTest : public ::testing::Test {
protected:
  void SetUp() override {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string prefix = test ? test->test_suite_name() : "test";
    for (char& c : prefix)
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '-';
    device_.emplace(prefix);
    base_ = device_->Base();
    root_ = device_->Root();
  }
  void TearDown() override { device_.reset(); }

public:
  std::filesystem::path Host(const std::string& relative) const { return device_->Host(relative); }
  std::string Make(const std::string& relative, const std::string& bytes = "") const {
    return device_->Make(relative, bytes);
  }
  std::string Content(const std::string& relative) const { return device_->Content(relative); }
  std::set<std::string> NamesIn(const std::string& relative) const { return device_->NamesIn(relative); }
  std::string MakeScrambled(const std::string& relative, std::string text) const {
    return device_->MakeScrambled(relative, std::move(text));
  }
  void UseProgramFolder(const std::string& relative) const { device_->UseProgramFolder(relative); }

  // Loads "K6-XX.LAF" made from the text at the root as the language file; "replace.ini" is
  // written beside it first when given.
  void LoadLanguage(const std::string& text, const std::string& replace = "");

  // The scratch folder and the device root in it.
  std::filesystem::path base_;
  std::filesystem::path root_;

private:
  std::optional<DeviceRoot> device_;
};

}  // namespace harness
