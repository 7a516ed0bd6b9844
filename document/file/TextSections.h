#pragma once
// Explanation texts and notes pages in an activity file: each page in sections of its own named
// by a fixed word, one NUL character and the page's name. Small pages keep the plain form (the
// plain text, then the rich text as it is); larger ones, when the setting CompressRichTexts
// allows, the compressed form, which leaves a notice in the plain form's section for readers
// that know only that.
#include <string>

class tBinaryConfigFile;
class TExplanationFat;
class TNotesFat;
class tTextFatElement;

// The four section words of one kind of page.
struct TTextSectionWords {
  const char* Plain;
  const char* Rich;
  const char* CompressedPlain;
  const char* CompressedRich;
};
inline constexpr TTextSectionWords ExplanationTextWords = {"NewText", "RichText", "CompressedText",
                                                           "CompressedRichText"};
inline constexpr TTextSectionWords NotesWords = {"NewNotes", "NewRichNotes", "CompressedNotes",
                                                 "SCompressedRichNotes"};

// Above this many bytes of plain and rich text together a page is written compressed.
inline constexpr size_t CompressedPageThreshold = 5000;

// Word, one NUL character, name.
std::string PageSectionName(const char* Word, const std::string& Name);

void WriteTextSections(tBinaryConfigFile& File, const TTextSectionWords& Words, const tTextFatElement& Page);
void WriteTextPage(tBinaryConfigFile& File, const tTextFatElement& Page);
void WriteNotesPage(tBinaryConfigFile& File, const tTextFatElement& Page);

// Read the page named Name (nothing for an empty name) into the table; a missing section gives
// an empty text. A name already in the table is not taken.
void ReadTextPage(tBinaryConfigFile& File, TExplanationFat& Texts, const std::string& Name);
void ReadNotesPage(tBinaryConfigFile& File, TNotesFat& Notes, const std::string& Name);
