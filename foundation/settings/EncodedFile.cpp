#include "foundation/settings/EncodedFile.h"

#include <algorithm>

void ScrambleBytes(uint8_t& Sum, char* Bytes, size_t Count) {
  uint8_t sum = Sum;
  for (size_t i = 0; i < Count; ++i) {
    const uint8_t stored = static_cast<uint8_t>(static_cast<uint8_t>(Bytes[i]) + sum);
    Bytes[i] = static_cast<char>(stored);
    sum = static_cast<uint8_t>(sum + stored);
  }
  Sum = sum;
}

void UnscrambleBytes(uint8_t& Sum, char* Bytes, size_t Count) {
  uint8_t sum = Sum;
  for (size_t i = 0; i < Count; ++i) {
    const uint8_t stored = static_cast<uint8_t>(Bytes[i]);
    Bytes[i] = static_cast<char>(static_cast<uint8_t>(stored - sum));
    sum = static_cast<uint8_t>(sum + stored);
  }
  Sum = sum;
}

TEncodedFile::TEncodedFile(const std::string& AFileName, uint16_t Mode)
    : TFileStream(AFileName, Mode), RunningSum(EncodedFileStartSum) {}

int64_t TEncodedFile::Read(void* Buffer, int64_t Count) {
  const int64_t n = TFileStream::Read(Buffer, Count);
  if (n > 0) UnscrambleBytes(RunningSum, static_cast<char*>(Buffer), static_cast<size_t>(n));
  return n;
}

int64_t TEncodedFile::Write(const void* Buffer, int64_t Count) {
  if (Count <= 0) return TFileStream::Write(Buffer, Count);
  const size_t count = static_cast<size_t>(Count);
  if (WriteBuffer.size() < count) WriteBuffer.resize(count);
  std::copy_n(static_cast<const char*>(Buffer), count, WriteBuffer.data());
  ScrambleBytes(RunningSum, WriteBuffer.data(), count);
  return TFileStream::Write(WriteBuffer.data(), Count);
}

void TMyStringList::LoadFromFile(const std::string& FileName) {
  TEncodedFile file(FileName, fmOpenRead);
  LoadFromStream(file);
}

void TMyStringList::SaveToFile(const std::string& FileName) const {
  // Scrambled in memory and written whole, so that a failed save keeps the old file.
  WriteFileBytesSafely(FileName, ScrambledText(Text()));
}

std::string ScrambledText(std::string Plain) {
  uint8_t sum = EncodedFileStartSum;
  ScrambleBytes(sum, Plain.data(), Plain.size());
  return Plain;
}

TEncodedIniFile::TEncodedIniFile(const std::string& AFileName, bool AReadEncoded, bool AWriteEncoded, DeferLoad)
    : TMemIniFile(AFileName, DeferLoad{}), ReadEncoded(AReadEncoded), WriteEncoded(AWriteEncoded) {}

TEncodedIniFile::TEncodedIniFile(const std::string& AFileName, bool AReadEncoded, bool AWriteEncoded)
    : TEncodedIniFile(AFileName, AReadEncoded, AWriteEncoded, DeferLoad{}) {
  LoadValues();
}

void TEncodedIniFile::LoadValues() {
  if (!ReadEncoded) {
    TMemIniFile::LoadValues();
    return;
  }
  if (FileName.empty() || !IniFileExists(FileName)) {
    Clear();
    return;
  }
  TMyStringList list;
  list.LoadFromFile(FileName);
  SetStrings(list);
}

void TEncodedIniFile::UpdateFile() {
  if (!WriteEncoded) {
    TMemIniFile::UpdateFile();
    return;
  }
  TMyStringList list;
  GetStrings(list);
  list.SaveToFile(FileName);
}
