#pragma once
// The keyword texts of one language: the words of the formula language, the time-unit names,
// the column-label prefix and the decimal separator, from "VEM_" + code + ".LAF". One set is
// current at a time.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/collections/KestoStringList.h"
#include "platform/rtl/Object.h"

// Sorted, compares words by their root-locale upper case; each word carries a number.
class tKeywordList : public tSortedKestoStringList {
public:
  tKeywordList();
  int DoCompareText(const std::string& S1, const std::string& S2) const override;
  // A word already present keeps its number.
  void AddWord(const std::string& Word, int32_t Number);
  // The number of Word; -1 when it is not in the list. The empty word is never found.
  int32_t NumberOf(const std::string& Word) const;
};

class lanTXTtype : public TObject {
public:
  // Never fails for a missing file (Loaded is false then); raises the file error when the file
  // exists but cannot be read.
  explicit lanTXTtype(const std::string& Code);
  ~lanTXTtype() override;

  static constexpr int TextCount = 156;

  // Keyword text N for N in 1..156, otherwise the empty text.
  std::string Text(int N) const;

  std::array<std::string, TextCount + 1> Texts;  // 1..156; text 156 is "@@@@"
  bool Loaded = false;
  std::string LanguageCode;
  // Both nil when the file was not loaded.
  std::unique_ptr<tKeywordList> SymbolKeywords;    // word -> symbol code of the keyword scanner
  std::unique_ptr<tKeywordList> FunctionKeywords;  // function name -> function index 1..52

private:
  void BuildLists();
};

// Labels 1..40 of the table columns (index 0 is unused).
using tColNamesArray = std::array<std::string, 41>;

// nil before the first set is made current.
lanTXTtype* CurrentKeywordTexts();
// At most 3 characters.
const std::string& CurrentKeywordLanguage();
const tColNamesArray& ColumnLabels();

// The set of a document's language: a code missing from the language list stands for the
// default language; a set that does not load gives the set of FallbackCode instead.
std::unique_ptr<lanTXTtype> CreateKeywordTexts(const std::string& Code, const std::string& FallbackCode);
// Makes Set current, with its decimal separator and column labels; answers the set that was
// current before.
std::unique_ptr<lanTXTtype> SetKeywordTexts(std::unique_ptr<lanTXTtype> Set);
// Switches to the keyword texts of Code; false (with a message to the user) when they cannot
// be loaded, and the current set stays.
bool UseKeywordLanguage(const std::string& Code);
// The program's message box without an icon, with an OK button.
void ShowErrorText(const std::string& Text, const std::string& Caption);
