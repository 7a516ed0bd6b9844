// Formula texts as files bring them: the check, the token reader, the translation into the
// other language and back, and the evaluation of what was compiled, and of arbitrary bytes as
// byte code. The first byte chooses the language of the text (even: English, odd: a language
// with a comma as its decimal separator).
//
// Must hold: no crash or hang; a failed check leaves no code and an error position within
// 1..length+1; compiled code is well formed; a translated formula compiles to the same code.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/formula/FormulaEvaluator.h"
#include "data/formula/FormulaSyntax.h"
#include "foundation/text/LanTXTtype.h"
#include "foundation/text/LanguageFile.h"
#include "platform/rtl/StringList.h"
#include "testing/DeviceRoot.h"
#include "testing/FormulaTable.h"
#include "testing/LanguageFiles.h"

namespace {

using harness::TFormulaTestTable;

// Columns, among them names that are keywords or prefixed names in the other language.
const std::vector<std::string> Columns = {"x", "y", "sinus", "gx", "a b", "zeile", "v]w", "H\xC3\xB6he"};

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
    {
      const harness::DeviceRoot device("formula-fuzz");
      device.UseProgramFolder("");
      std::string texts = "[strings]\r\n361=Unknown name\r\n362=Formula\r\n498=Column\r\n";
      for (int n = 11107; n <= 11124; ++n) texts += std::to_string(n) + "=t" + std::to_string(n) + "\r\n";
      if (!LoadLanguageFile(device.MakeScrambled("K6-XX.LAF", std::move(texts)))) std::abort();
    }

    for (int l = 0; l < 2; ++l) {
      Languages[l] = std::make_unique<lanTXTtype>(":");  // a code that names no file
      for (const auto& w : harness::FormulaWords()) Languages[l]->Texts[w.Number] = l ? w.Second : w.English;
    }
    TFormulaTestTable::Columns = Columns;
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
  ClearFormulaError();
  const bool ok = CheckFormula(text, code, &TFormulaTestTable::Identifier, &TFormulaTestTable::Token, texts);
  if (!ok && (!code.empty() || FormulaErrorPosition() < 1 || FormulaErrorPosition() > text.size() + 1)) std::abort();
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
    TranslateFormula(there, text, &TFormulaTestTable::Identifier, from, to, &setup.Names);
    if (there.size() <= MaxFormulaLength) {
      if (!Compile(there, thereCode, to) || thereCode != code) std::abort();
      TranslateFormula(back, there, &TFormulaTestTable::Identifier, to, from, &setup.Names);
      if (back.size() <= MaxFormulaLength && (!Compile(back, backCode, from) || backCode != code)) std::abort();
    }
  }

  // Tokens take the whole text, each at least one character.
  std::string rest = text, identifier, token, joined;
  for (;;) {
    const uint8_t symbol = NextFormulaToken(rest, identifier, token, from, &TFormulaTestTable::Identifier);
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
