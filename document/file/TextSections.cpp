#include "document/file/TextSections.h"

#include <memory>

#include "document/activity/ElementTables.h"
#include "document/settings/ProgramSettings.h"
#include "foundation/container/BinaryConfigFile.h"
#include "foundation/text/LanguageFile.h"

namespace {

template <class Page>
void ReadPage(tBinaryConfigFile& File, TTextFat& Pages, const TTextSectionWords& Words, const std::string& Name) {
  if (Name.empty()) return;
  const std::string compressedRich = PageSectionName(Words.CompressedRich, Name);
  std::string text, richText;
  // Any answer selects the compressed form; its plain section holds only the notice.
  if (!File.ReadString(compressedRich, "Exists", "").empty()) {
    richText = File.ReadText(compressedRich, true);
    text = File.ReadSectionText(PageSectionName(Words.CompressedPlain, Name));
  } else {
    text = File.ReadSectionText(PageSectionName(Words.Plain, Name));
    richText = File.ReadText(PageSectionName(Words.Rich, Name), true);
  }
  auto page = std::make_unique<Page>(Name, text, richText);
  if (Pages.Insert(static_cast<TObject*>(page.get()))) page.release();
}

}  // namespace

std::string PageSectionName(const char* Word, const std::string& Name) { return std::string(Word) + '\0' + Name; }

void WriteTextSections(tBinaryConfigFile& File, const TTextSectionWords& Words, const tTextFatElement& Page) {
  const std::string& name = Page.Name();
  if (ProgramSettings().CompressRichTexts && Page.Text.size() + Page.RichText.size() > CompressedPageThreshold) {
    File.BeginSection(PageSectionName(Words.CompressedPlain, name), -1);
    File.WriteText(Page.Text);
    File.BeginSection(PageSectionName(Words.CompressedRich, name), -1);
    File.WriteString("Exists", "Yes");
    File.WriteCompressedText(Page.RichText, false);
    File.BeginSection(PageSectionName(Words.Plain, name), -1);
    File.WriteText(LstrByName("OldText"));
  } else {
    File.BeginSection(PageSectionName(Words.Plain, name), -1);
    File.WriteText(Page.Text);
    File.BeginSection(PageSectionName(Words.Rich, name), -1);
    File.WriteTextPart(Page.RichText);
  }
}

void WriteTextPage(tBinaryConfigFile& File, const tTextFatElement& Page) {
  WriteTextSections(File, ExplanationTextWords, Page);
}

void WriteNotesPage(tBinaryConfigFile& File, const tTextFatElement& Page) { WriteTextSections(File, NotesWords, Page); }

void ReadTextPage(tBinaryConfigFile& File, TExplanationFat& Texts, const std::string& Name) {
  ReadPage<tTextFatElement>(File, Texts, ExplanationTextWords, Name);
}

void ReadNotesPage(tBinaryConfigFile& File, TNotesFat& Notes, const std::string& Name) {
  ReadPage<tNotesFatElement>(File, Notes, NotesWords, Name);
}
