#include "foundation/collections/KestoObject.h"

TKestoObject::TKestoObject(const std::string& AName) : name_(AName) {}

TKestoObject::~TKestoObject() {
  bool keep = false;
  KeepsAttachedObject(keep);
  if (!keep) SetAttachedObject(nullptr);
}

void TKestoObject::SetName(const std::string& Value) {
  if (Value != name_) SetModified(true);
  name_ = Value;
}

void TKestoObject::SetAttachedObject(TObject* Obj) {
  TObject* old = attachedObject_;
  attachedObject_ = Obj;
  if (old != Obj) delete old;
}

TFATElement::TFATElement(const std::string& AFileName, const std::string& AName)
    : TKestoObject(AName), FileName(AFileName) {}

tFileDescriptionFatElement::tFileDescriptionFatElement(const std::string& AFileName, const std::string& AName,
                                                       const std::string& ASourceName, const std::string& AFileStamp,
                                                       uint8_t AStorageMode, bool ALiveSource)
    : TFATElement(AFileName, AName),
      SourceName(ASourceName),
      FileStamp(AFileStamp),
      StorageMode(AStorageMode),
      LiveSource(ALiveSource) {}
