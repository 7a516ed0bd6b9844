#pragma once
// The formula language against the shipped English texts and keyword texts and a second
// language "XX" with a comma as decimal separator; a small table of named columns answers
// identifiers the way tables do, and message boxes are recorded.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "foundation/services/AngleMode.h"
#include "platform/ce/DevicePaths.h"
#include "foundation/settings/EncodedFile.h"
#include "data/formula/FormulaEvaluator.h"
#include "data/formula/FormulaSyntax.h"
#include "foundation/text/LanTXTtype.h"
#include "data/tests/LanguageFiles.h"
#include "foundation/text/LanguageFile.h"
#include "foundation/services/MainWindowServices.h"
#include "foundation/text/NumberText.h"
#include "testing/RecordingShell.h"
#include "testing/ScratchFolder.h"
#include "foundation/services/SettingsServices.h"
#include "platform/rtl/StringList.h"

// Keyword texts of the second language; every word differs from the English one where it can.
inline const char* const SecondLanguageKeywords =
    "[strings]\r\n"
    "5=+\r\n6=-\r\n9=*\r\n10=/\r\n12=^\r\n14=kreiszahl\r\n21=(\r\n22=)\r\n44=,\r\n"
    "46=quad\r\n47=wurzel\r\n48=expo\r\n49=lnat\r\n50=lg\r\n51=sinus\r\n52=kosinus\r\n53=tangens\r\n"
    "54=arcsinus\r\n55=arckosinus\r\n56=arctangens\r\n57=ganz\r\n58=betrag\r\n64=zufall\r\n71=zelle\r\n"
    "75=vorzeichen\r\n76=fakultaet\r\n77=kleinste\r\n78=groesste\r\n80=runde\r\n87=folge\r\n94=puls\r\n"
    "95=pulsfolge\r\n101=zeile\r\n102=diff\r\n103=summe\r\n104=ableitung\r\n105=integral\r\n106=glatt\r\n"
    "107=kurve\r\n108=g\r\n109=filtern\r\n110=S\r\n111=haeufigkeit\r\n112=glattableitung\r\n113=ableitung2\r\n"
    "114=glattableitung2\r\n";

// A table as the formula language sees it: keywords of the table side first, then the columns
// by name (plain, and with the prefixes of keywords 108, 102 and 103), then by number.
struct TFormulaTestTable {
  static inline std::vector<std::string> Columns;

  static std::string Upper(const std::string& s) {
    for (char c : s)
      if (static_cast<unsigned char>(c) >= 0x80) return UpperText(s);
    std::string u = s;
    for (char& c : u) c = UpCaseAscii(c);
    return u;
  }

  static uint8_t Identifier(const std::string& Name, int32_t& ArgCount, int32_t& ColumnArgs, int32_t& Optional,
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
    NameKind = 0;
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
    NameKind = 1;
    for (size_t i = 0; i < Columns.size(); ++i) {
      if (Name == Columns[i]) return static_cast<uint8_t>(0x90 + i);
      for (const auto& [text, code] : prefixes) {
        const std::string prefix = Texts->Text(text);
        if (!prefix.empty() && Name.size() > prefix.size() && Upper(Name.substr(0, prefix.size())) == Upper(prefix) &&
            Name.substr(prefix.size()) == Columns[i])
          return static_cast<uint8_t>(code + i);
      }
    }
    NameKind = 2;
    for (size_t i = 0; i < Columns.size(); ++i) {
      const std::string label = Texts->Text(110) + std::to_string(i + 1);
      if (upper == Upper(label)) return static_cast<uint8_t>(0x90 + i);
      for (const auto& [text, code] : prefixes)
        if (upper == Upper(Texts->Text(text) + label)) return static_cast<uint8_t>(code + i);
    }
    return UnknownIdentifier;
  }

  static uint8_t Token(uint8_t FunctionCode, uint8_t ColumnCode) {
    return static_cast<uint8_t>((FunctionCode & 0xF8) | (ColumnCode & 7));
  }
};

class FormulaFixture : public ::testing::Test {
protected:
  void SetUp() override {
    root_ = MakeScratchFolder("formula");
    platform::SetDeviceRoot(root_);
    SetProgramFolder("\\");
    WriteLanguageFiles(root_, SecondLanguageKeywords);
    ASSERT_TRUE(LoadLanguageFile("\\K6-EN.LAF"));
    English = std::make_unique<lanTXTtype>("EN");
    Second = std::make_unique<lanTXTtype>("XX");
    ASSERT_TRUE(English->Loaded);
    ASSERT_TRUE(Second->Loaded);
    harness::ChangeServices([this](TShellServices& s) {
      s.MessageBox = [this](platform::HWND, const std::string& text, const std::string& caption, uint32_t flags) {
        Boxes.push_back({text, caption, flags});
        return 1;
      };
    });
    TFormulaTestTable::Columns = {"x", "y", "z", "t", "w", "a b"};
    SetAngleMode(0, "deg", "rad");
  }

  void TearDown() override {
    SetAngleMode(0, "deg", "rad");
    InstallShellServices({});
    ReleaseLanguageFile();
    SetProgramFolder("");
    platform::SetDeviceRoot({});
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  struct TBox {
    std::string Text, Caption;
    uint32_t Flags;
  };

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
  std::vector<TBox> Boxes;

private:
  std::filesystem::path root_;
};

// Byte code written out by hand.
inline std::string NumberCode(double v) {
  std::string code;
  AppendFormulaNumber(code, v);
  return code;
}
inline std::string OpCode(uint8_t op) { return std::string(1, static_cast<char>(op)); }
