#pragma once
// The language files of a test device: the shipped English sources, scrambled as the device
// holds them, and the keyword words of the formula language in English and in a second
// language "XX" whose words differ wherever they can and whose decimal separator is ",".
#include <filesystem>
#include <span>
#include <string>

namespace harness {

// The plain source of a shipped language file ("K6-EN.ini", "VEM_EN.ini").
std::string ShippedLanguageSource(const std::string& name);

// Writes "K6-EN.LAF" and "VEM_EN.LAF" from the shipped sources and "VEM_XX.LAF" from
// secondKeywords into a host folder.
void WriteLanguageFiles(const std::filesystem::path& folder, const std::string& secondKeywords);

struct TFormulaWord {
  int Number;
  const char* English;
  const char* Second;
};
// The words of the formula language's keywords, operators and functions.
std::span<const TFormulaWord> FormulaWords();

// The keyword file of the second language: the second words of FormulaWords, then extra lines.
std::string SecondKeywords(const std::string& extraLines = "");

}  // namespace harness
