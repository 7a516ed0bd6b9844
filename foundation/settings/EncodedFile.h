#pragma once
// The scrambled form of the language files: every stored byte is the plain byte plus a
// running sum of the stored bytes before it, so each byte depends on all bytes before it and
// a file is read or written whole, from its first byte.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/FileStream.h"
#include "foundation/settings/MemIniFile.h"
#include "platform/rtl/StringList.h"

// The running sum every scrambled stream starts with; files written with one value read
// back only with the same.
inline constexpr uint8_t EncodedFileStartSum = 0xA7;

class TEncodedFile : public TFileStream {
public:
  // Raises EFOpenError when the file cannot be opened or created.
  TEncodedFile(const std::string& AFileName, uint16_t Mode);

  // Answer the count of the file operation; a short read unscrambles what was read.
  int64_t Read(void* Buffer, int64_t Count) override;
  int64_t Write(const void* Buffer, int64_t Count) override;

private:
  uint8_t RunningSum;
  std::vector<char> WriteBuffer;  // grows to the largest write, never shrinks
};

// Scrambles Count bytes in place, advancing Sum by every stored byte.
void ScrambleBytes(uint8_t& Sum, char* Bytes, size_t Count);
void UnscrambleBytes(uint8_t& Sum, char* Bytes, size_t Count);
// The scrambled form of a whole file's bytes.
std::string ScrambledText(std::string Plain);

// A string list that loads and saves the scrambled form.
class TMyStringList : public TStringList {
public:
  // Lines split at CR LF, CR or LF.
  void LoadFromFile(const std::string& FileName);
  // Every line followed by CR LF, through the safe writer: on failure the old file stays.
  void SaveToFile(const std::string& FileName) const;
};

class TEncodedIniFile : public TMemIniFile {
public:
  TEncodedIniFile(const std::string& AFileName, bool AReadEncoded, bool AWriteEncoded);

  bool ReadEncoded;
  bool WriteEncoded;

  void UpdateFile() override;
  void LoadValues() override;

protected:
  TEncodedIniFile(const std::string& AFileName, bool AReadEncoded, bool AWriteEncoded, DeferLoad);
};
