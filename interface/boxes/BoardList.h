#pragma once
// The board list: the interface-driver libraries this device may load, from section "Board" of
// the local settings file. A library that an interface description names is loaded only when it
// is listed here.
#include <cstdint>
#include <string>

#include "foundation/collections/KestoObject.h"

class TFAT;

// One listed library, named by its long name.
class tDLLElement : public TFATElement {
public:
  tDLLElement(const std::string& AFileName, const std::string& AName);

  bool ImportDevice = false;
  bool ExportDevice = false;
  std::string TypeName;
  int32_t GroupIndex = 0;
};

// Nil before LoadDriverList.
TFAT* BoardList();
// Reads the list again from the local settings file (nothing when it does not exist).
void LoadDriverList();
// Frees the list (program end, tests).
void FreeDriverList();

// Whether the file part of Name without its extension, followed by ".DLL", is listed.
bool IsListedDriver(const std::string& Name);
// Whether the description's interface list names a listed driver. Only plain names count: any
// other could never be loaded.
bool FileInterfacesListed(const std::string& BoxFileName);
