// Explanation texts and notes pages in activity files: the plain and the compressed form, the
// setting that allows the latter, and reading back.
#include <gtest/gtest.h>

#include <string>

#include "document/activity/ElementTables.h"
#include "document/file/TextSections.h"
#include "document/tests/file/SectionsFixture.h"
#include "foundation/text/LanguageFile.h"

namespace {

using TextSections = SectionsFixture;

const tTextFatElement* PageOf(TTextFat& Pages, const std::string& Name) {
  for (int32_t i = 0; i < Pages.Count; ++i)
    if (auto* p = Pages.AtAs<tTextFatElement>(i); p->Name() == Name) return p;
  return nullptr;
}

TEST_F(TextSections, LargePagesAreCompressedWhenTheSettingAllows) {
  const std::string umlauts = [] {
    std::string s;
    for (int i = 0; i < 2500; ++i) s += "\xC3\xA4";  // 5,000 bytes
    return s;
  }();
  const struct {
    std::string text, rich;
    bool setting, compressed;
  } cases[] = {
      {std::string(3000, 'p'), std::string(2001, 'r'), true, true},
      {std::string(2000, 'p'), std::string(3000, 'r'), true, false},
      {std::string(3000, 'p'), std::string(2001, 'r'), false, false},
      {umlauts, "r", true, true},  // bytes count, not characters
      {"", "", true, false},
  };
  for (const auto& c : cases) {
    ChangeProgramSettings([&](TProgramSettings& s) { s.CompressRichTexts = c.setting; });
    const tTextFatElement page("Page", c.text, c.rich);
    Write([&](tBinaryConfigFile& f) { WriteTextPage(f, page); });
    TActivityReadState& s = OpenForReading();
    tBinaryConfigFile& f = *s.File;
    const std::string plain = PageSectionName("NewText", "Page");
    EXPECT_EQ(plain, std::string("NewText\0Page", 12));
    if (c.compressed) {
      EXPECT_EQ(f.ReadString(PageSectionName("CompressedRichText", "Page"), "Exists", ""), "Yes");
      EXPECT_EQ(f.ReadSectionText(PageSectionName("CompressedText", "Page")), c.text);
      EXPECT_EQ(f.ReadSectionText(plain), LstrByName("OldText"));
      EXPECT_EQ(f.ReadText(PageSectionName("RichText", "Page"), false), "");
    } else {
      EXPECT_EQ(f.ReadString(PageSectionName("CompressedRichText", "Page"), "Exists", ""), "");
      EXPECT_EQ(f.ReadSectionText(plain), c.text);
      EXPECT_EQ(f.ReadText(PageSectionName("RichText", "Page"), false), c.rich);
    }
    TExplanationFat texts;
    ReadTextPage(f, texts, "Page");
    ASSERT_EQ(texts.Count, 1);
    const tTextFatElement* back = PageOf(texts, "Page");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Text, c.text) << c.text.size() << " + " << c.rich.size();
    EXPECT_EQ(back->RichText, c.rich);
  }
  EXPECT_TRUE(Boxes.empty());
}

TEST_F(TextSections, AnyAnswerToExistsSelectsTheCompressedForm) {
  Write([](tBinaryConfigFile& f) {
    f.BeginSection(PageSectionName("CompressedNotes", "N"), -1);
    f.WriteText("compressed plain");
    f.BeginSection(PageSectionName("SCompressedRichNotes", "N"), -1);
    f.WriteString("Exists", "No");
    f.WriteCompressedText("{\\rtf1 compressed}", false);
    f.BeginSection(PageSectionName("NewNotes", "N"), -1);
    f.WriteText("the notice");
    f.BeginSection(PageSectionName("NewRichNotes", "N"), -1);
    f.WriteTextPart("plain-form rich");
  });
  TNotesFat notes;
  ReadNotesPage(*OpenForReading().File, notes, "N");
  const tTextFatElement* page = PageOf(notes, "N");
  ASSERT_NE(page, nullptr);
  EXPECT_NE(dynamic_cast<const tNotesFatElement*>(page), nullptr);
  EXPECT_EQ(page->Text, "compressed plain");
  EXPECT_EQ(page->RichText, "{\\rtf1 compressed}");
}

TEST_F(TextSections, ANotesPageAndATextPageOfOneNameKeepTheirOwnTexts) {
  ChangeProgramSettings([&](TProgramSettings& s) { s.CompressRichTexts = true; });
  const tTextFatElement text("Same", "text plain", "text rich");
  const tNotesFatElement note("Same", "notes plain", "notes rich");
  const tTextFatElement large("Large", std::string(6000, 't'), "large rich");
  const tNotesFatElement largeNote("Large", std::string(6000, 'n'), "large notes rich");
  Write([&](tBinaryConfigFile& f) {
    WriteTextPage(f, text);
    WriteTextPage(f, large);
    WriteNotesPage(f, note);
    WriteNotesPage(f, largeNote);
  });
  TActivityReadState& s = OpenForReading();
  TExplanationFat texts;
  TNotesFat notes;
  for (const char* name : {"Same", "Large"}) {
    ReadTextPage(*s.File, texts, name);
    ReadNotesPage(*s.File, notes, name);
  }
  EXPECT_EQ(PageOf(texts, "Same")->Text, "text plain");
  EXPECT_EQ(PageOf(texts, "Same")->RichText, "text rich");
  EXPECT_EQ(PageOf(notes, "Same")->Text, "notes plain");
  EXPECT_EQ(PageOf(notes, "Same")->RichText, "notes rich");
  EXPECT_EQ(PageOf(texts, "Large")->Text, large.Text);
  EXPECT_EQ(PageOf(notes, "Large")->Text, largeNote.Text);
  EXPECT_EQ(PageOf(notes, "Large")->RichText, "large notes rich");
}

TEST_F(TextSections, MissingSectionsGiveEmptyTextsAndThePageStillComes) {
  Write([](tBinaryConfigFile& f) {
    f.BeginSection(PageSectionName("NewText", "Plain only"), -1);
    f.WriteText("just this");
  });
  TActivityReadState& s = OpenForReading();
  TExplanationFat texts;
  for (const char* name : {"Plain only", "Nothing", "", "Nothing"}) ReadTextPage(*s.File, texts, name);
  ASSERT_EQ(texts.Count, 2);
  EXPECT_EQ(PageOf(texts, "Plain only")->Text, "just this");
  EXPECT_EQ(PageOf(texts, "Plain only")->RichText, "just this");  // an empty rich text copies the plain
  EXPECT_EQ(PageOf(texts, "Nothing")->Text, "");
  EXPECT_EQ(PageOf(texts, "Nothing")->RichText, "");
}

}  // namespace
