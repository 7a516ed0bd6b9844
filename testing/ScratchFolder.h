#pragma once
// A fresh, empty folder for one test: under KESTO_TEST_TMP (set by ctest), else the system's
// temporary folder. Each call gives a new folder; the caller removes it when done.
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <stdlib.h>

inline std::filesystem::path MakeScratchFolder(const std::string& prefix) {
  const char* tmp = std::getenv("KESTO_TEST_TMP");
  const std::filesystem::path base = (tmp && *tmp) ? std::filesystem::path(tmp) : std::filesystem::temp_directory_path();
  std::filesystem::create_directories(base);
  std::string folder = (base / (prefix + "-XXXXXX")).string();
  if (!::mkdtemp(folder.data())) throw std::runtime_error("cannot make a scratch folder under " + base.string());
  return std::filesystem::canonical(folder);
}
