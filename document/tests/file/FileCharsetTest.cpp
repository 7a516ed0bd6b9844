// The character set of an activity file, chosen from the language file of the activity's
// language: which file is asked, what its entry selects, and names outside ASCII read back.
#include <gtest/gtest.h>

#include <string>

#include "document/file/FileCharset.h"
#include "document/file/TableSections.h"
#include "document/tests/file/SectionsFixture.h"
#include "foundation/settings/EncodedFile.h"

namespace {

class FileCharset : public SectionsFixture {
protected:
  void Language(const std::string& File, const std::string& Charset) {
    Make("AppFlash/KestoCE/" + File, ScrambledText("[strings]\r\n20000=" + Charset + "\r\n"));
  }

  // How a Polish and a Cyrillic letter are stored once the code's character set is selected:
  // "\xB3?" in the Central European set, "?\xC6" in the Cyrillic one, "??" in the Western.
  std::string Stored(const std::string& Code) {
    Write([&](tBinaryConfigFile& f) {
      SelectFileCharset(f, Code);
      f.BeginSection("S", -1);
      f.WriteString("Name", "<\xC5\x82\xD0\x96>");  // "<łЖ>"
    });
    const std::string bytes = FileBytes();
    const size_t at = bytes.find('<');
    return at == std::string::npos ? "" : bytes.substr(at + 1, 2);
  }
};

TEST_F(FileCharset, TheLanguageFileOfTheCodeNamesTheCharacterSet) {
  Language("K6-PL.LAF", "238");
  Language("K6-RU.LAF", "204");
  Language("K6-BG.LAF", "494");  // 238 in its low 8 bits
  Language("K6-XA.LAF", "-1");
  Language("K6-XB.LAF", "abc");
  Language("K6-XC.LAF", "");
  Language("K6-EN.LAF", "238");   // never asked for "EN" and "en"
  Make("AppFlash/K6-PL.LAF", ScrambledText("[strings]\r\n20000=204\r\n"));
  const struct {
    std::string code, stored;
  } cases[] = {
      {"PL", "\xB3?"}, {"RU", "?\xC6"}, {"BG", "\xB3?"}, {"XA", "??"},   {"XB", "??"},
      {"XC", "??"},    {"", "??"},      {"EN", "??"},    {"en", "??"}, {"En", "\xB3?"},  // the file of "En"
      {"NO", "??"},  // no language file
      // A code that would name a file of another folder is no language.
      {"\\..\\..\\K6-PL", "??"}, {"/PL", "??"}, {"X:PL", "??"}, {"P\tL", "??"},
  };
  for (const auto& c : cases) EXPECT_EQ(Stored(c.code), c.stored) << "'" << c.code << "'";
  EXPECT_TRUE(Boxes.empty());
}

TEST_F(FileCharset, WithTheSettingOffNoLanguageFileIsAsked) {
  Language("K6-PL.LAF", "238");
  ChangeProgramSettings([&](TProgramSettings& s) { s.UseActivityLangugeForUTF8 = false; });
  EXPECT_EQ(Stored("PL"), "??");
  ChangeProgramSettings([&](TProgramSettings& s) { s.UseActivityLangugeForUTF8 = true; });
  EXPECT_EQ(Stored("PL"), "\xB3?");
}

TEST_F(FileCharset, PolishAndRussianNamesReadBackInTheirLanguage) {
  Language("K6-PL.LAF", "238");
  Language("K6-RU.LAF", "204");
  const struct {
    std::string code, table, column, stored;
  } cases[] = {
      {"PL", "\xC5\x81\xC3\xB3\x64\xC5\xBA", "\xC5\xBB\xC3\xB3\xC5\x82w", "\xA3\xF3\x64\x9F"},  // Łódź, Żółw
      {"RU", "\xD0\xA2\xD0\xB5\xD0\xBC\xD0\xBF", "\xD0\x92\xD1\x80\xD0\xB5\xD0\xBC\xD1\x8F",
       "\xD2\xE5\xEC\xEF"},  // Темп, Время
  };
  for (const auto& c : cases) {
    std::vector<std::unique_ptr<TColumnType>> columns;
    columns.push_back(MakeColumn(c.column, "1", 1));
    const auto table = MakeTable(c.table, std::move(columns));
    Write([&](tBinaryConfigFile& f) {
      SelectFileCharset(f, c.code);
      WriteTable(f, *table);
    });
    EXPECT_NE(FileBytes().find(c.stored), std::string::npos) << c.code;
    TActivityReadState& s = OpenForReading();
    SelectFileCharset(*s.File, c.code);
    ReadTable(s, c.table);
    TTable* back = Tables.FindTable(c.table);
    ASSERT_NE(back, nullptr) << c.code;
    EXPECT_EQ(back->Column(0)->Name, c.column);
  }
}

}  // namespace
