// Switches and the start document of the command line, and the program's UTF-8 conversions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/settings/CommandLine.h"
#include "document/tests/settings/StartupFixture.h"

namespace {

// The words handed to SetCommandLine stay in force for the whole process, and the query functions
// read them from there. A test therefore sets its own words before asking and leaves none behind
// for the next one.
class CommandLine : public ::testing::Test {
protected:
  void TearDown() override { SetCommandLine({}); }
};

// A switch matches when a parameter begins with it, whatever the case of the letters, and the rest
// of that parameter is its text. With the words "doc.qxa" and "/Splash", asking for "/S" gives
// index 2 and the text "plash".
TEST_F(CommandLine, SwitchesMatchAnyParameterThatBeginsWithThem) {
  // The 300 digits pass two limits at once: the text is cut to its first 255 characters, and the
  // number cannot be held, so the default comes back.
  const std::string longTail(300, '7');
  const struct Case {
    std::vector<std::string> words;  // after the program's name
    const char* name;
    // Index in the word list, where the program's name is word 0. That leaves 0 free to mean that
    // the switch was not found.
    int found;
    std::string text;
    // The whole text has to be a number. "-12" is read as -12, while "12a" yields the default and
    // not 12.
    int32_t integer;  // with default -5
  } cases[] = {
      {{}, "/S", 0, "", -5},
      {{"/s"}, "/S", 1, "", -5},
      {{"doc.qxa", "/Splash"}, "/S", 2, "plash", -5},
      {{"/x", "/X"}, "/X", 1, "", -5},
      {{"/W:320"}, "/W:", 1, "320", 320},
      {{"/w:-12"}, "/W:", 1, "-12", -12},
      {{"/W:12a"}, "/W:", 1, "12a", -5},
      {{"/H:" + longTail}, "/H:", 1, longTail.substr(0, 255), -5},
      {{"S"}, "/S", 0, "", -5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + (c.words.empty() ? std::string() : " in " + c.words[0]));
    std::vector<std::string> words{"\\AppFlash\\KestoCE\\KestoBody"};
    words.insert(words.end(), c.words.begin(), c.words.end());
    SetCommandLine(words);
    EXPECT_EQ(FindSwitch(c.name), c.found);
    EXPECT_EQ(GetSwitchText(c.name), c.text);
    EXPECT_EQ(GetSwitchInteger(c.name, -5), c.integer);
  }
}

// The first word that does not begin with a slash wins, and later ones are ignored. A path without
// a leading backslash gets one, so it counts from the device's root.
TEST_F(CommandLine, TheStartDocumentIsTheFirstParameterThatIsNoSwitch) {
  const struct Case {
    std::vector<std::string> words;
    std::string document;
    // The kind follows from the ending of the last path part, in upper or lower case.
    // "\folder.qxa\file" is Unknown because its ".qxa" belongs to a folder.
    TStartDocumentKind kind;
  } cases[] = {
      {{}, "", TStartDocumentKind::None},
      {{"/S", "/X"}, "", TStartDocumentKind::None},
      {{"/A", "\\DataFlash\\P\\QXAProject.QXS", "\\other.qxa"}, "\\DataFlash\\P\\QXAProject.QXS",
       TStartDocumentKind::Project},
      {{"DataFlash\\P\\project.kpr"}, "\\DataFlash\\P\\project.kpr", TStartDocumentKind::Project},
      {{"\\a.qxa"}, "\\a.qxa", TStartDocumentKind::Activity},
      {{"\\r.Qxr"}, "\\r.Qxr", TStartDocumentKind::Activity},
      {{"\\notes.txt"}, "\\notes.txt", TStartDocumentKind::Unknown},
      {{"\\folder.qxa\\file"}, "\\folder.qxa\\file", TStartDocumentKind::Unknown},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words{"KestoBody"};
    words.insert(words.end(), c.words.begin(), c.words.end());
    SetCommandLine(words);
    EXPECT_EQ(FirstFileParameter(), c.document);
    EXPECT_EQ(StartDocumentKind(FirstFileParameter()), c.kind) << c.document;
  }
}

TEST_F(CommandLine, MalformedUtf8BecomesAQuestionMark) {
  EXPECT_EQ(Utf8ToWideMove("a\xC3\xA4z"), u"a\u00E4z");
  // The byte C3 announces a second byte, but z cannot be one. Just the lead byte is replaced, and
  // z is still read as itself.
  EXPECT_EQ(Utf8ToWideMove("a\xC3z\xFF"), u"a?z?");
  EXPECT_EQ(Utf8ToUnicodeMove("\xF0\x9F\x98\x80!"), u"\U0001F600!");
  EXPECT_EQ(Utf8ToWideMove("\xED\xA0\x80"), u"?");  // an encoded surrogate
  EXPECT_EQ(WideToUtf8Move(u"\u00E4\U0001F600"), "\xC3\xA4\xF0\x9F\x98\x80");
  EXPECT_EQ(WideToUtf8Move(std::u16string(u"x") + char16_t(0xD800) + u"y"), "x?y");
}

using Startup = StartupFixture;

TEST_F(Startup, TheSplashShowsUnlessSwitchedOff) {
  // "/Silent" is in the list because it begins with "/S" and so switches the splash off too.
  for (const char* word : {"/S", "/s", "/Silent"}) {
    ResetProgramSettings();
    MakeProgramFolder();
    Events.clear();
    SetCommandLine({"KestoBody", word});
    EXPECT_TRUE(InitialiseSettings());
    EXPECT_TRUE(Events.empty()) << word;
  }
  // The program folder made in the last round of the loop is still on disk, so resetting the
  // settings is enough here.
  ResetProgramSettings();
  Events.clear();
  SetCommandLine({"KestoBody", "/X"});
  EXPECT_TRUE(InitialiseSettings());
  EXPECT_EQ(Events, (std::vector<std::string>{"splash"}));
}

}  // namespace
