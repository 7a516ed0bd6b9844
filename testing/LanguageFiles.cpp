#include "testing/LanguageFiles.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "foundation/settings/EncodedFile.h"

namespace harness {

std::string ShippedLanguageSource(const std::string& name) {
  const std::filesystem::path file = std::filesystem::path(KESTO_SOURCE_DIR) / "device/AppFlash/KestoCE/lang" / name;
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("no shipped language source " + file.string());
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteLanguageFiles(const std::filesystem::path& folder, const std::string& secondKeywords) {
  const auto scrambled = [&](const char* name, std::string text) {
    std::ofstream(folder / name, std::ios::binary) << ScrambledText(std::move(text));
  };
  scrambled("K6-EN.LAF", ShippedLanguageSource("K6-EN.ini"));
  scrambled("VEM_EN.LAF", ShippedLanguageSource("VEM_EN.ini"));
  scrambled("VEM_XX.LAF", secondKeywords);
}

namespace {
constexpr TFormulaWord Words[] = {
    {5, "+", "+"},
    {6, "-", "-"},
    {9, "*", "*"},
    {10, "/", "/"},
    {12, "^", "^"},
    {14, "pi", "kreiszahl"},
    {21, "(", "("},
    {22, ")", ")"},
    {44, ".", ","},
    {46, "sqr", "quad"},
    {47, "sqrt", "wurzel"},
    {48, "exp", "expo"},
    {49, "ln", "lnat"},
    {50, "log", "lg"},
    {51, "sin", "sinus"},
    {52, "cos", "kosinus"},
    {53, "tan", "tangens"},
    {54, "arcsin", "arcsinus"},
    {55, "arccos", "arckosinus"},
    {56, "arctan", "arctangens"},
    {57, "int", "ganz"},
    {58, "abs", "betrag"},
    {64, "random", "zufall"},
    {71, "cell", "zelle"},
    {75, "sign", "vorzeichen"},
    {76, "fact", "fakultaet"},
    {77, "min", "kleinste"},
    {78, "max", "groesste"},
    {80, "round", "runde"},
    {87, "sequence", "folge"},
    {94, "pulse", "puls"},
    {95, "pulsetrain", "pulsfolge"},
    {101, "row", "zeile"},
    {102, "delta", "diff"},
    {103, "sum", "summe"},
    {104, "derivative", "ableitung"},
    {105, "integral", "integral"},
    {106, "spline", "glatt"},
    {107, "bezier", "kurve"},
    {108, "d", "g"},
    {109, "filter", "filtern"},
    {110, "C", "S"},
    {111, "histogram", "haeufigkeit"},
    {112, "splinederivative", "glattableitung"},
    {113, "derivative2", "ableitung2"},
    {114, "splinederivative2", "glattableitung2"},
};
}  // namespace

std::span<const TFormulaWord> FormulaWords() { return Words; }

std::string SecondKeywords(const std::string& extraLines) {
  std::string text = "[strings]\r\n";
  for (const TFormulaWord& w : Words) text += std::to_string(w.Number) + "=" + w.Second + "\r\n";
  return text + extraLines;
}

}  // namespace harness
