#pragma once
// The formula language against the shipped English texts and keyword texts and a second
// language "XX" with a comma as decimal separator; a small table of named columns answers
// identifiers the way tables do, and the recording shell records message boxes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/formula/FormulaEvaluator.h"
#include "data/formula/FormulaSyntax.h"
#include "foundation/text/LanTXTtype.h"
#include "foundation/text/LanguageFile.h"
#include "platform/rtl/StringList.h"
#include "testing/DeviceRootTest.h"
#include "testing/FormulaTable.h"
#include "testing/LanguageFiles.h"
#include "testing/RecordingShell.h"

// Keyword texts of the second language; every word differs from the English one where it can.
inline const std::string SecondLanguageKeywords = harness::SecondKeywords();

using harness::TFormulaTestTable;

class FormulaFixture : public harness::DeviceRootTest {
protected:
  void SetUp() override {
    DeviceRootTest::SetUp();
    UseProgramFolder("");
    harness::WriteLanguageFiles(root_, SecondLanguageKeywords);
    ASSERT_TRUE(LoadLanguageFile("\\K6-EN.LAF"));
    English = std::make_unique<lanTXTtype>("EN");
    Second = std::make_unique<lanTXTtype>("XX");
    ASSERT_TRUE(English->Loaded);
    ASSERT_TRUE(Second->Loaded);
    harness::Shell().Install();
    TFormulaTestTable::Columns = {"x", "y", "z", "t", "w", "a b"};
  }

  // Checks in English unless another set is given.
  bool Check(const std::string& text, std::string& code, const lanTXTtype* texts = nullptr) {
    return CheckFormula(text, code, &TFormulaTestTable::Identifier, &TFormulaTestTable::Token,
                        texts ? texts : English.get());
  }

  std::string Translate(const std::string& text, const lanTXTtype* from, const lanTXTtype* to) {
    TStringList names;
    for (const auto& c : TFormulaTestTable::Columns) names.Add(c);
    std::string result;
    TranslateFormula(result, text, &TFormulaTestTable::Identifier, from, to, &names);
    return result;
  }

  std::unique_ptr<lanTXTtype> English, Second;
  // The message boxes shown.
  std::vector<harness::TShownBox>& Boxes = harness::Shell().Boxes;
};

// Byte code written out by hand.
inline std::string NumberCode(double v) {
  std::string code;
  AppendFormulaNumber(code, v);
  return code;
}
inline std::string OpCode(uint8_t op) { return std::string(1, static_cast<char>(op)); }
