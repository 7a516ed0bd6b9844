#pragma once
// INI files held in memory as a whole: sections of lines, found through hash tables.
// Every typed read answers the caller's default for a missing section or key and for a value
// that does not convert.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/collections/HashedStringList.h"
#include "platform/rtl/Object.h"

class TStream;
class TStringList;

// The class library's date-time: days since 1899-12-30, the fraction the time of day.
using TDateTime = double;

class TCustomIniFile : public TObject {
public:
  explicit TCustomIniFile(const std::string& AFileName) : FileName(AFileName) {}

  std::string FileName;

  virtual std::string ReadString(const std::string& Section, const std::string& Ident,
                                 const std::string& Default) const = 0;
  virtual void WriteString(const std::string& Section, const std::string& Ident, const std::string& Value) = 0;
  // Decimal or "$"/"0x" hexadecimal, blanks and control characters at the ends ignored.
  virtual int32_t ReadInteger(const std::string& Section, const std::string& Ident, int32_t Default) const;
  virtual void WriteInteger(const std::string& Section, const std::string& Ident, int32_t Value);
  // An integer; true when not 0.
  virtual bool ReadBool(const std::string& Section, const std::string& Ident, bool Default) const;
  virtual void WriteBool(const std::string& Section, const std::string& Ident, bool Value);
  // Hexadecimal digit pairs become bytes written at Value's position, which is put back;
  // answers the count of bytes.
  virtual int32_t ReadBinaryStream(const std::string& Section, const std::string& Ident, TStream& Value) const;
  // Dates "yyyy-mm-dd", times "hh:nn:ss" (seconds and ".zzz" optional when reading).
  virtual TDateTime ReadDate(const std::string& Section, const std::string& Ident, TDateTime Default) const;
  virtual TDateTime ReadDateTime(const std::string& Section, const std::string& Ident, TDateTime Default) const;
  // "." and "," are both taken as the decimal mark.
  virtual double ReadFloat(const std::string& Section, const std::string& Ident, double Default) const;
  virtual TDateTime ReadTime(const std::string& Section, const std::string& Ident, TDateTime Default) const;
  // The bytes from Value's position to its end; nothing for an empty remainder.
  virtual void WriteBinaryStream(const std::string& Section, const std::string& Ident, TStream& Value);
  virtual void WriteDate(const std::string& Section, const std::string& Ident, TDateTime Value);
  virtual void WriteDateTime(const std::string& Section, const std::string& Ident, TDateTime Value);
  // Up to 15 significant digits with the program's decimal separator.
  virtual void WriteFloat(const std::string& Section, const std::string& Ident, double Value);
  virtual void WriteTime(const std::string& Section, const std::string& Ident, TDateTime Value);
  virtual void ReadSection(const std::string& Section, TStringList& Strings) const = 0;
  virtual void ReadSections(TStringList& Strings) const = 0;
  virtual void ReadSectionValues(const std::string& Section, TStringList& Strings) const = 0;
  virtual void EraseSection(const std::string& Section) = 0;
  virtual void DeleteKey(const std::string& Section, const std::string& Ident) = 0;
  virtual void UpdateFile() = 0;
};

class TMemIniFile : public TCustomIniFile {
public:
  // Loads the file; a missing file or an empty name gives an empty INI file, a file that
  // cannot be read raises.
  explicit TMemIniFile(const std::string& AFileName);
  ~TMemIniFile() override;

  std::string ReadString(const std::string& Section, const std::string& Ident,
                         const std::string& Default) const override;
  void WriteString(const std::string& Section, const std::string& Ident, const std::string& Value) override;
  void ReadSection(const std::string& Section, TStringList& Strings) const override;
  void ReadSections(TStringList& Strings) const override;
  void ReadSectionValues(const std::string& Section, TStringList& Strings) const override;
  void EraseSection(const std::string& Section) override;
  void DeleteKey(const std::string& Section, const std::string& Ident) override;
  // Writes every line with CR LF through the safe writer: on failure the old file is
  // unchanged and EFOpenError or EStreamError reaches the caller.
  void UpdateFile() override;

  // Reads FileName into the sections: a UTF-8 byte-order mark is skipped.
  virtual void LoadValues();
  // Whether an empty line or a ";" line stays in its section; plain INI files drop them.
  virtual bool KeepLine(const std::string& Line) const;
  virtual bool BlankLineAfterSection() const;
  // Whether the lines before the first section stay, to be written back first; plain INI files
  // drop them.
  virtual bool KeepHeadLines() const { return false; }

  void Clear();
  // Appended even when a section of that name exists.
  THashedStringList* AddSection(const std::string& Name);
  void GetStrings(TStringList& List) const;
  void SetStrings(const TStringList& List);
  bool CaseSensitive() const { return Sections->CaseSensitive(); }

protected:
  // For descendants that redefine the loading or the kept lines: virtual calls do not reach
  // them while the base is constructed, so they call LoadValues at the end of their own
  // constructor.
  struct DeferLoad {};
  TMemIniFile(const std::string& AFileName, DeferLoad);

  // The last section of that name, or nil.
  THashedStringList* FindSection(const std::string& Section) const;

  std::unique_ptr<THashedStringList> Sections;
  // The lines before the first section, when kept.
  std::vector<std::string> HeadLines;
};

// Shared by the INI file classes.
// A file (not a folder) of that device path exists; a path that cannot be mapped names none.
bool IniFileExists(const std::string& FileName);
// The whole file through the safe writer; raises EFOpenError when the file cannot be created
// and EStreamError when it cannot be written, and the old file stays as it was.
void WriteFileBytesSafely(const std::string& FileName, std::string_view Bytes);
// A float of an INI file, the whole text: "." and "," both accepted as the decimal mark, so
// that a file written under one language reads under another.
bool IniTextToFloat(std::string_view Text, double& Value);
// Up to 15 significant digits, exponent form ("1E20", "1.5E-6") for large and small
// magnitudes, with the program's decimal separator.
std::string GeneralFloatText(double Value);
// The class library's integer conversion: optional sign, decimal digits or "$" and
// hexadecimal digits, the whole text, within the 32-bit signed range.
bool RtlTextToInt(std::string_view Text, int32_t& Value);
