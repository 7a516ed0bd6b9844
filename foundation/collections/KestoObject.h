#pragma once
// Named, change-tracked objects of the documents.
#include <cstdint>
#include <string>

#include "platform/rtl/Object.h"

class TKestoObject : public TObject {
public:
  explicit TKestoObject(const std::string& AName);
  ~TKestoObject() override;

  const std::string& Name() const { return name_; }
  bool Modified() const { return modified_; }
  TObject* AttachedObject() const { return attachedObject_; }

  virtual void KeepsAttachedObject(bool& Keep) { Keep = false; }
  // Marks the object modified when the name really changes (exact bytes).
  virtual void SetName(const std::string& Value);
  void SetModified(bool Value) { modified_ = Value; }
  // Frees the current attached object and takes Obj.
  void SetAttachedObject(TObject* Obj);

private:
  bool modified_ = false;
  TObject* attachedObject_ = nullptr;
  std::string name_;
};

// A named object that refers to a file.
class TFATElement : public TKestoObject {
public:
  TFATElement(const std::string& AFileName, const std::string& AName);
  std::string FileName;
};

// How the binary container holds the data of an embedded file.
enum : uint8_t {
  smReference = 0,   // no data, a reference only
  smStored = 1,      // stored as it is
  smZippedFile = 2,  // one file zipped
  smZippedFolder = 3 // a folder zipped
};

// The description of a file that an activity embeds or refers to.
class tFileDescriptionFatElement : public TFATElement {
public:
  tFileDescriptionFatElement(const std::string& AFileName, const std::string& AName, const std::string& ASourceName,
                             const std::string& AFileStamp, uint8_t AStorageMode, bool ALiveSource);
  std::string SourceName;
  std::string FileStamp;
  uint8_t StorageMode;
  bool LiveSource;
};
