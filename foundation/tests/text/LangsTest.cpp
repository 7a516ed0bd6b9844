#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/DeviceRootTest.h"
#include "foundation/text/Langs.h"

namespace {

using LangsTest = harness::DeviceRootTest;

std::vector<std::string> LongNames() {
  std::vector<std::string> names;
  for (int32_t i = 0; i < LanguageList()->Count; ++i) names.push_back(LanguageList()->Item(i)->LongName);
  return names;
}

std::string DefaultCode() { return LanguageList()->Item(DefaultLanguageIndex())->Code; }

TEST_F(LangsTest, TheExampleListIsSortedByLongNameWithEnglishAsDefault) {
  const std::string file = Make("KestoLocal.ini",
                                "[Languages]\r\nNumber=9\r\nDefault=1\r\n"
                                "Language1=EN\r\nLongLanguage1=English\r\nLanguage2=NL\r\nLongLanguage2=Nederlands\r\n"
                                "Language3=DE\r\nLongLanguage3=Deutsch\r\nLanguage4=IT\r\nLongLanguage4=Italiano\r\n"
                                "Language5=SK\r\nLongLanguage5=Slovak\r\nLanguage6=PL\r\nLongLanguage6=Polish\r\n"
                                "Language7=ES\r\nLongLanguage7=Spanish\r\nLanguage8=FI\r\nLongLanguage8=Finnish\r\n"
                                "Language9=FR\r\nLongLanguage9=French\r\n");
  LoadLanguageList(file, "XX", "Fallback");
  EXPECT_EQ(LongNames(), (std::vector<std::string>{"Deutsch", "English", "Finnish", "French", "Italiano", "Nederlands",
                                                   "Polish", "Slovak", "Spanish"}));
  EXPECT_EQ(DefaultLanguageIndex(), 1);
  EXPECT_EQ(LanguageList()->Item(1)->Number, 1);
  EXPECT_EQ(LanguageList()->IndexOfCode("en", "", false), -1);  // codes compare with case
  EXPECT_EQ(LanguageList()->IndexOfCode("FR", "", false), 3);
  EXPECT_THROW(LanguageList()->Item(9), CollException);
}

TEST_F(LangsTest, WithoutUsableEntriesTheFallbackLanguageIsTheDefault) {
  const struct {
    const char* what;
    std::string ini;
    std::vector<std::string> names;
  } cases[] = {
      {"no file", "", {"English"}},
      {"empty section", "[Languages]\r\n", {"English"}},
      {"default out of range", "[Languages]\r\nNumber=1\r\nDefault=2\r\nLanguage1=DE\r\nLongLanguage1=Deutsch\r\n",
       {"Deutsch", "English"}},
      {"default names an empty entry",
       "[Languages]\r\nNumber=2\r\nDefault=2\r\nLanguage1=DE\r\nLongLanguage1=Deutsch\r\n", {"Deutsch", "English"}},
      // A count far beyond the entries present drives no long loop.
      {"huge count", "[Languages]\r\nNumber=2000000000\r\nLanguage1=DE\r\nLongLanguage1=Deutsch\r\n",
       {"Deutsch", "English"}},
  };
  for (const auto& c : cases) {
    const std::string file = c.ini.empty() ? "\\missing.ini" : Make("local.ini", c.ini);
    LoadLanguageList(file, "EN", "English");
    EXPECT_EQ(LongNames(), c.names) << c.what;
    ASSERT_GE(DefaultLanguageIndex(), 0) << c.what;
    EXPECT_EQ(DefaultCode(), "EN") << c.what;
    EXPECT_EQ(LanguageList()->Item(DefaultLanguageIndex())->Number, 0) << c.what;
  }
}

TEST_F(LangsTest, ALongNameTakenByAnotherCodeIsThatLanguage) {
  // Two entries with the same long name: the first stays.
  const std::string file = Make("KestoLocal.ini",
                                "[Languages]\r\nNumber=3\r\nDefault=7\r\n"
                                "Language1=UK\r\nLongLanguage1=English\r\nLanguage2=EN\r\nLongLanguage2=English\r\n"
                                "Language3=DE\r\nLongLanguage3=Deutsch\r\n");
  LoadLanguageList(file, "EN", "English");
  EXPECT_EQ(LongNames(), (std::vector<std::string>{"Deutsch", "English"}));
  // The fallback code is missing, its long name is there under "UK": that entry is the default.
  ASSERT_EQ(DefaultLanguageIndex(), 1);
  EXPECT_EQ(DefaultCode(), "UK");
}

}  // namespace
