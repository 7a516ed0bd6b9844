#pragma once
// The committed reference files of analysis/tests/data: lines of numbers separated by blanks,
// read without the host locale.
#include <charconv>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

inline std::vector<std::vector<double>> ReadReferenceNumbers(const std::string& Name) {
  std::vector<std::vector<double>> lines;
  std::ifstream in(std::filesystem::path(KESTO_TEST_DATA) / Name);
  for (std::string line; std::getline(in, line);) {
    std::vector<double> numbers;
    const char* p = line.data();
    const char* const end = p + line.size();
    while (p < end) {
      while (p < end && *p == ' ') ++p;
      if (p == end) break;
      double v = 0;
      const auto [next, error] = std::from_chars(p, end, v);
      if (error != std::errc()) break;
      numbers.push_back(v);
      p = next;
    }
    if (!numbers.empty()) lines.push_back(numbers);
  }
  return lines;
}
