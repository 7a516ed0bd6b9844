#pragma once
// The one interface of the program's settings files: typed reads that always take the
// caller's default, and sequential writes, section after section. The INI text form and the
// binary container both implement it; code that only uses it works with either.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/collections/KestoStringList.h"
#include "platform/rtl/Object.h"

class tConfigFileBase : public TObject {
public:
  // Read mode: the file exists and was loaded; write mode: it was created.
  bool IsOpen = false;
  bool ForWriting = false;
  // Put in front of the section name of every read; writes do not use it.
  std::string SectionPrefix;

  virtual std::string GetFileName() = 0;
  // Target := Value; the INI form of ReadFileItem passes its result through it.
  virtual void AssignValue(std::string& Target, const std::string& Value);

  // A missing file, section or key answers Default and never raises.
  virtual std::string ReadString(const std::string& Section, const std::string& Key, const std::string& Default) = 0;
  virtual uint8_t ReadByte(const std::string& Section, const std::string& Key, uint8_t Default) = 0;
  virtual uint16_t ReadWord(const std::string& Section, const std::string& Key, uint16_t Default) = 0;
  virtual int32_t ReadInteger(const std::string& Section, const std::string& Key, int32_t Default) = 0;
  virtual double ReadFloat(const std::string& Section, const std::string& Key, double Default) = 0;
  virtual uint32_t ReadCardinal(const std::string& Section, const std::string& Key, uint32_t Default) = 0;
  // The section's content as lines, owned by the caller; nil when the file is not open.
  virtual std::unique_ptr<tKestoStringList> ReadSectionLines(const std::string& Section) = 0;
  // The same lines joined with CR LF.
  virtual std::string ReadSectionText(const std::string& Section) = 0;
  // The name of the file a key stands for; empty when there is none.
  virtual std::string ReadFileItem(const std::string& Section, const std::string& Key) = 0;
  virtual bool ReadBool(const std::string& Section, const std::string& Key, bool Default) = 0;

  // Index -1 for none. A BeginSection while a section is open ends that section first.
  virtual void BeginSection(const std::string& Name, int32_t Index) = 0;
  virtual void EndSection() = 0;
  virtual void WriteString(const std::string& Key, const std::string& Value) = 0;
  virtual void WriteBool(const std::string& Key, bool Value) = 0;
  virtual void WriteInteger(const std::string& Key, int32_t Value) = 0;
  virtual void WriteCardinal(const std::string& Key, uint32_t Value) = 0;
  virtual void WriteWord(const std::string& Key, uint16_t Value) = 0;
  virtual void WriteByte(const std::string& Key, uint8_t Value) = 0;
  virtual void WriteFloat(const std::string& Key, double Value) = 0;
  // Content of the open section that is not a key.
  virtual void WriteText(const std::string& Text) = 0;

  // Finishes a file being written and raises when it could not be saved; the old file then
  // stays as it was. Nothing for a file being read. Freeing a writer without Close finishes
  // it too, but can report no failure, so writers call Close.
  virtual void Close() = 0;
};
