#pragma once
// The language files of a test device root: the shipped English texts and keywords, scrambled as
// the device holds them, and a second keyword language "XX" that the test gives.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "foundation/settings/EncodedFile.h"

inline void WriteLanguageFiles(const std::filesystem::path& root, const std::string& secondKeywords) {
  const std::filesystem::path lang = std::filesystem::path(KESTO_SOURCE_DIR) / "device/AppFlash/KestoCE/lang";
  const auto scrambled = [&](const std::string& name, std::string text) {
    std::ofstream(root / name, std::ios::binary) << ScrambledText(std::move(text));
  };
  const auto source = [&](const char* name) {
    std::ifstream in(lang / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  scrambled("K6-EN.LAF", source("K6-EN.ini"));
  scrambled("VEM_EN.LAF", source("VEM_EN.ini"));
  scrambled("VEM_XX.LAF", secondKeywords);
}
