#pragma once
// Settings files in INI text: read mode loads the whole file into a TKestoIniFile, write mode
// writes it line by line through the safe writer, so the old file survives a failed save.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/settings/ConfigFileBase.h"
#include "foundation/settings/KestoIniFile.h"

namespace platform {
class SafeFileWriter;
}

class TConfigFileObj : public tConfigFileBase {
public:
  // Never raises: a file that is missing, cannot be loaded or cannot be created leaves IsOpen
  // false. Device paths are taken from the device root.
  TConfigFileObj(const std::string& AFileName, bool AForWriting);
  ~TConfigFileObj() override;

  std::string GetFileName() override;

  // Reads of an object created for writing raise the internal error; an exception inside a
  // read closes the object, which answers defaults from then on.
  std::string ReadString(const std::string& Section, const std::string& Key, const std::string& Default) override;
  uint8_t ReadByte(const std::string& Section, const std::string& Key, uint8_t Default) override;
  uint16_t ReadWord(const std::string& Section, const std::string& Key, uint16_t Default) override;
  int32_t ReadInteger(const std::string& Section, const std::string& Key, int32_t Default) override;
  double ReadFloat(const std::string& Section, const std::string& Key, double Default) override;
  // The stored text as it is: decimal digits or "$" and hexadecimal digits, no sign.
  uint32_t ReadCardinal(const std::string& Section, const std::string& Key, uint32_t Default) override;
  std::unique_ptr<tKestoStringList> ReadSectionLines(const std::string& Section) override;
  std::string ReadSectionText(const std::string& Section) override;
  std::string ReadFileItem(const std::string& Section, const std::string& Key) override;
  bool ReadBool(const std::string& Section, const std::string& Key, bool Default) override;

  // Writes raise EStreamError on an object whose file is not open for writing.
  void BeginSection(const std::string& Name, int32_t Index) override;
  void EndSection() override;
  void WriteString(const std::string& Key, const std::string& Value) override;
  void WriteBool(const std::string& Key, bool Value) override;
  void WriteInteger(const std::string& Key, int32_t Value) override;
  void WriteCardinal(const std::string& Key, uint32_t Value) override;
  void WriteWord(const std::string& Key, uint16_t Value) override;
  void WriteByte(const std::string& Key, uint8_t Value) override;
  // " 1.50000000000000E+000": sign place, 15 significant digits, three exponent digits.
  void WriteFloat(const std::string& Key, double Value) override;
  // Raw lines; a blank goes before a "[" that starts a line, so no line reads back as a header.
  void WriteText(const std::string& Text) override;

  void Close() override;

protected:
  std::unique_ptr<TKestoIniFile> Ini;
  std::string FileName;
  bool SectionOpen = false;

private:
  void CheckReadable() const;
  void WriteLine(const std::string& Line);

  std::unique_ptr<platform::SafeFileWriter> Output;
  bool closed_ = false;
  int uncaughtAtCreate_ = 0;
};
