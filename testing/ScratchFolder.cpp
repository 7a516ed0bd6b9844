#include "testing/ScratchFolder.h"

#include <stdlib.h>

#include <cstdlib>
#include <stdexcept>

std::filesystem::path MakeScratchFolder(const std::string& prefix) {
  const char* tmp = std::getenv("KESTO_TEST_TMP");
  const std::filesystem::path base = (tmp && *tmp) ? std::filesystem::path(tmp) : std::filesystem::temp_directory_path();
  std::filesystem::create_directories(base);
  std::string folder = (base / (prefix + "-XXXXXX")).string();
  if (!::mkdtemp(folder.data())) throw std::runtime_error("cannot make a scratch folder under " + base.string());
  return std::filesystem::canonical(folder);
}
