// Formula texts as files bring them: the check, the token reader, the translation into the
// other language and back, and the evaluation of what was compiled, and of arbitrary bytes as
// byte code. The first byte chooses the language of the text (even: English, odd: a language
// with a comma as its decimal separator).
//
// Must hold: no crash or hang; a failed check leaves no code and an error position within
// 1..length+1; compiled code is well formed; a translated formula compiles to the same code.
#include <stdlib.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ce/DevicePaths.h"
#include "foundation/settings/EncodedFile.h"
#include "data/formula/FormulaEvaluator.h"
#include "data/formula/FormulaSyntax.h"
#include "foundation/text/LanTXTtype.h"
#include "foundation/text/LanguageFile.h"
#include "foundation/text/NumberText.h"
#include "foundation/services/SettingsServices.h"
#include "platform/rtl/StringList.h"

namespace {

struct TWord {
  int Number;
  const char* English;
  const char* Second;
};

constexpr TWord Words[] = {
    {5, "+", "+"},           {6, "-", "-"},
    {9, "*", "*"},           {10, "/", "/"},
    {12, "^", "^"},          {14, "pi", "kreiszahl"},
    {21, "(", "("},          {22, ")", ")"},
    {44, ".", ","},          {46, "sqr", "quad"},
    {47, "sqrt", "wurzel"},  {48, "exp", "expo"},
    {49, "ln", "lnat"},      {50, "log", "lg"},
    {51, "sin", "sinus"},    {52, "cos", "kosinus"},
    {53, "tan", "tangens"},  {54, "arcsin", "arcsinus"},
    {55, "arccos", "arckosinus"}, {56, "arctan", "arctangens"},
    {57, "int", "ganz"},     {58, "abs", "betrag"},
    {64, "random", "zufall"}, {71, "cell", "zelle"},
    {75, "sign", "vorzeichen"}, {76, "fact", "fakultaet"},
    {77, "min", "kleinste"}, {78, "max", "groesste"},
    {80, "round", "runde"},  {87, "sequence", "folge"},
    {94, "pulse", "puls"},   {95, "pulsetrain", "pulsfolge"},
    {101, "row", "zeile"},   {102, "delta", "diff"},
    {103, "sum", "summe"},   {104, "derivative", "ableitung"},
    {105, "integral", "integral"}, {106, "spline", "glatt"},
    {107, "bezier", "kurve"}, {108, "d", "g"},
    {109, "filter", "filtern"}, {110, "C", "S"},
    {111, "histogram", "haeufigkeit"}, {112, "splinederivative", "glattableitung"},
    {113, "derivative2", "ableitung2"}, {114, "splinederivative2", "glattableitung2"},
};

// Columns, among them names that are keywords or prefixed names in the other language.
const std::vector<std::string> Columns = {"x", "y", "sinus", "gx", "a b", "zeile", "v]w", "H\xC3\xB6he"};

std::string Upper(const std::string& s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return UpperText(s);
  std::string u = s;
  for (char& c : u) c = UpCaseAscii(c);
  return u;
}

// The table side as tables answer: keywords first, then names, then column numbers.
uint8_t Identifier(const std::string& Name, int32_t& ArgCount, int32_t& ColumnArgs, int32_t& Optional,
                   const lanTXTtype* Texts, uint8_t& NameKind) {
  struct Keyword {
    int Text;
    uint8_t Code;
    int32_t Args, ColumnArgs, Optional;
  };
  static constexpr Keyword keywords[] = {
      {71, 0xC2, 2, 0, -1},  {87, 0xC1, 2, 0, -1},  {101, 0xC3, 0, 0, -1}, {102, 0xA0, 2, 1, 1},
      {108, 0xD0, 1, 1, -1}, {103, 0xB0, 1, 1, -1}, {109, 0xE0, 2, 1, -1}, {104, 0xE8, 1, 1, -1},
      {113, 0xC8, 1, 1, -1}, {112, 0xD8, 2, 1, -1}, {114, 0x80, 2, 1, -1}, {105, 0xF0, 2, 1, -1},
      {111, 0xB8, 4, 1, -1}, {106, 0xA8, 2, 1, -1}, {107, 0x98, 1, 1, -1},
  };
  NameKind = fnkKeyword;
  ColumnArgs = 0;
  Optional = -1;
  const std::string upper = Upper(Name);
  for (const auto& k : keywords) {
    const std::string word = Texts->Text(k.Text);
    if (!word.empty() && Upper(word) == upper) {
      ArgCount = k.Args;
      ColumnArgs = k.ColumnArgs;
      Optional = k.Optional;
      return k.Code;
    }
  }
  static constexpr std::array<std::pair<int, uint8_t>, 3> prefixes{{{108, 0xD0}, {102, 0xA0}, {103, 0xB0}}};
  NameKind = fnkColumnByName;
  for (size_t i = 0; i < Columns.size(); ++i) {
    if (Name == Columns[i]) return static_cast<uint8_t>(0x90 + i);
    for (const auto& [text, code] : prefixes) {
      const std::string prefix = Texts->Text(text);
      if (Name.size() > prefix.size() && Upper(Name.substr(0, prefix.size())) == Upper(prefix) &&
          Name.compare(prefix.size(), std::string::npos, Columns[i]) == 0)
        return static_cast<uint8_t>(code + i);
    }
  }
  NameKind = fnkColumnByNumber;
  for (size_t i = 0; i < Columns.size(); ++i) {
    const std::string label = Texts->Text(110) + std::to_string(i + 1);
    if (upper == Upper(label)) return static_cast<uint8_t>(0x90 + i);
    for (const auto& [text, code] : prefixes)
      if (upper == Upper(Texts->Text(text) + label)) return static_cast<uint8_t>(code + i);
  }
  return UnknownIdentifier;
}

uint8_t Token(uint8_t FunctionCode, uint8_t ColumnCode) {
  return static_cast<uint8_t>((FunctionCode & 0xF8) | (ColumnCode & 7));
}

// Pops what the table's references take; every fourth column is empty.
double Value(uint8_t Code, intptr_t, TRealStack& Stack, uint8_t& Status) {
  double v = 0;
  switch (Code & 0xF8) {
    case 0xC0:
      if (Code != 0xC3) v = Stack.Pop() + Stack.Pop();
      break;
    case 0xB8: v = Stack.Pop() + Stack.Pop() + Stack.Pop(); break;
    case 0x80:
    case 0xA8:
    case 0xD8:
    case 0xE0:
    case 0xF0: v = Stack.Pop(); break;
    case 0xA0:
      if (Stack.Pop() != 1) v = Stack.Pop();
      break;
  }
  Status = (Code & 3) == 3 ? 5 : 0;
  return v + (Code & 7);
}

struct TSetup {
  std::unique_ptr<lanTXTtype> Languages[2];
  TStringList Names;

  TSetup() {
    // The error texts come from a language file, which needs a device root.
    std::string root = (std::filesystem::temp_directory_path() / "formula-fuzz-XXXXXX").string();
    if (!::mkdtemp(root.data())) std::abort();
    platform::SetDeviceRoot(root);
    SetProgramFolder("\\");
    std::string texts = "[strings]\r\n361=Unknown name\r\n362=Formula\r\n498=Column\r\n";
    for (int n = 11107; n <= 11124; ++n) texts += std::to_string(n) + "=t" + std::to_string(n) + "\r\n";
    std::ofstream(std::filesystem::path(root) / "K6-XX.LAF", std::ios::binary) << ScrambledText(std::move(texts));
    if (!LoadLanguageFile("\\K6-XX.LAF")) std::abort();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);

    for (int l = 0; l < 2; ++l) {
      Languages[l] = std::make_unique<lanTXTtype>(":");  // a code that names no file
      for (const auto& w : Words) Languages[l]->Texts[w.Number] = l ? w.Second : w.English;
    }
    for (const auto& c : Columns) Names.Add(c);
  }
};

TSetup& Setup() {
  static TSetup setup;
  return setup;
}

void CheckWellFormed(const std::string& code) {
  if (code.empty()) std::abort();
  for (size_t i = 0; i < code.size(); ++i) {
    const auto b = static_cast<uint8_t>(code[i]);
    if (b == fopNumber) {
      if (code.size() - i < 9) std::abort();
      i += 8;
    } else if (b > fopLastOperation && b < fopTableReference) {
      std::abort();
    }
  }
}

bool Compile(const std::string& text, std::string& code, const lanTXTtype* texts) {
  FormulaErrorPosition = 0;
  const bool ok = CheckFormula(text, code, &Identifier, &Token, texts);
  if (!ok && (!code.empty() || FormulaErrorPosition < 1 || FormulaErrorPosition > text.size() + 1)) std::abort();
  if (ok) CheckWellFormed(code);
  return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  TSetup& setup = Setup();
  const int language = data[0] & 1;
  const lanTXTtype* from = setup.Languages[language].get();
  const lanTXTtype* to = setup.Languages[1 - language].get();
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  double value = 0;
  std::string code;
  if (Compile(text, code, from)) {
    EvaluateFormula(code, 0, &Value, value);

    std::string there, back, thereCode, backCode;
    TranslateFormula(there, text, &Identifier, from, to, &setup.Names);
    if (there.size() <= MaxFormulaLength) {
      if (!Compile(there, thereCode, to) || thereCode != code) std::abort();
      TranslateFormula(back, there, &Identifier, to, from, &setup.Names);
      if (back.size() <= MaxFormulaLength && (!Compile(back, backCode, from) || backCode != code)) std::abort();
    }
  }

  // Tokens take the whole text, each at least one character.
  std::string rest = text, identifier, token, joined;
  for (;;) {
    const uint8_t symbol = NextFormulaToken(rest, identifier, token, from, &Identifier);
    if (symbol == fsymEnd) {
      if (!token.empty() || !rest.empty()) std::abort();
      break;
    }
    if (token.empty()) std::abort();
    joined += token;
  }
  if (joined != text) std::abort();

  // Any bytes at all as byte code.
  EvaluateFormula(text, 0, &Value, value);
  return 0;
}
