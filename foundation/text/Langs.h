#pragma once
// The languages of the set, from section "Languages" of the local settings file, sorted by
// their long names.
#include <cstdint>
#include <string>

#include "foundation/collections/OWLcollection.h"

class tlangdesc : public TObject {
public:
  tlangdesc(const std::string& ACode, const std::string& ALongName, int32_t ANumber = 0)
      : Code(ACode), LongName(ALongName), Number(ANumber) {}

  std::string Code;      // as in the language file names, e.g. "EN"
  std::string LongName;  // shown to the user
  int32_t Number;        // n of "Language" + n; 0 for a language added by IndexOfCode
};

class tlangs : public tOWLsortedCollection {
public:
  tlangs(int32_t ALimit, int32_t ADelta) : tOWLsortedCollection(ALimit, ADelta) {}

  int Compare(void* Key1, void* Key2) override;
  void* KeyOf(void* Item) override;

  // Raises the collection error outside 0 .. Count - 1.
  tlangdesc* Item(int32_t Index);
  // The first language, in list order, whose code equals Code exactly; -1 when none. With
  // AddWhenMissing a missing code is added with LongName, and when that long name is taken
  // already, the language that holds it is answered.
  int32_t IndexOfCode(const std::string& Code, const std::string& LongName, bool AddWhenMissing);
};

// Fills the language list from the settings file; afterwards there is always a default
// language: the fallback one, added when missing, when the file names none that exists.
void LoadLanguageList(const std::string& SettingsFileName, const std::string& FallbackCode,
                      const std::string& FallbackLongName);
// nil before LoadLanguageList.
tlangs* LanguageList();
// -1 before LoadLanguageList, a valid index of LanguageList() after it.
int32_t DefaultLanguageIndex();
// Frees the list: as before LoadLanguageList.
void ReleaseLanguageList();
