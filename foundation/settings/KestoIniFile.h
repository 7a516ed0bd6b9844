#pragma once
// The in-memory INI file of the settings reader: empty lines and ";" lines stay in their
// section, so a text stored as a section's raw lines comes back whole, and the lines before the
// first section (a file's top comment) are written back as they were.
#include <string>

#include "foundation/settings/MemIniFile.h"

class TKestoIniFile : public TMemIniFile {
public:
  explicit TKestoIniFile(const std::string& AFileName);

  bool KeepLine(const std::string& Line) const override;
  bool BlankLineAfterSection() const override;
  bool KeepHeadLines() const override { return true; }

  // The section's lines as stored, in file order; with DropTrailingEmpty the empty lines at its
  // end are left out (a line of blanks is not empty).
  void ReadRawSection(const std::string& Section, TStringList& Lines, bool DropTrailingEmpty) const;

protected:
  TKestoIniFile(const std::string& AFileName, DeferLoad);
};
