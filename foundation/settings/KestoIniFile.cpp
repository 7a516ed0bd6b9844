/*
 * Keeps every line of a section as it was read, and adds none of its own on saving.
 */
#include "foundation/settings/KestoIniFile.h"

#include "platform/rtl/StringList.h"

TKestoIniFile::TKestoIniFile(const std::string& AFileName, DeferLoad) : TMemIniFile(AFileName, DeferLoad{}) {}

TKestoIniFile::TKestoIniFile(const std::string& AFileName) : TMemIniFile(AFileName, DeferLoad{}) { LoadValues(); }

bool TKestoIniFile::KeepLine(const std::string&) const { return true; }

// KeepLine would keep an added blank line on the next load, so each load and save would lengthen
// every section by one.
bool TKestoIniFile::BlankLineAfterSection() const { return false; }

void TKestoIniFile::ReadRawSection(const std::string& Section, TStringList& Lines, bool DropTrailingEmpty) const {
  ReadSectionValues(Section, Lines);
  if (!DropTrailingEmpty) return;
  while (Lines.Count() > 0 && Lines[Lines.Count() - 1].empty()) Lines.Delete(Lines.Count() - 1);
}
