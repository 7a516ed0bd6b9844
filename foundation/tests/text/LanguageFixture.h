#pragma once
// A device root whose program folder is the root itself, with helpers that write scrambled
// language files; the language, keyword and settings globals are reset after each test.
#include <string>

#include "foundation/settings/EncodedFile.h"
#include "foundation/tests/settings/IniTestRoot.h"
#include "foundation/text/LanTXTtype.h"
#include "foundation/text/LanguageFile.h"
#include "foundation/services/MainWindowServices.h"
#include "foundation/services/SettingsServices.h"

class LanguageFixture : public IniTestRoot {
protected:
  void SetUp() override {
    IniTestRoot::SetUp();
    SetProgramFolder("\\");
  }

  void TearDown() override {
    ReleaseLanguageFile();
    SetShowTextNumbers(false);
    SetKeywordTexts(nullptr);
    InstallShellServices({});
    SetProgramFolder("");
    IniTestRoot::TearDown();
  }

  // The scrambled form of a plain INI text, as the device holds its language files.
  std::string MakeScrambled(const std::string& name, std::string text) {
    return Make(name, ScrambledText(std::move(text)));
  }

  // Loads a language file made from the text; "replace.ini" is written first when given.
  void LoadLanguage(const std::string& text, const std::string& replace = "") {
    if (!replace.empty()) Make("replace.ini", replace);
    ASSERT_TRUE(LoadLanguageFile(MakeScrambled("K6-XX.LAF", text)));
  }
};
