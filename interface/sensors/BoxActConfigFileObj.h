#pragma once
// The settings-file reader of interface and sensor descriptions: a description kept outside the
// interface and activities folders may name files that lie beside it.
#include <string>

#include "foundation/settings/ConfigFileObj.h"

class tBoxActConfigFileObj : public TConfigFileObj {
public:
  tBoxActConfigFileObj(const std::string& AFileName, bool AForWriting);

  // Neither in or below BoxesFolder nor in or below StartFolder.
  bool OutsideLibrary = false;
  // The file's folder without the trailing "\"; set only when OutsideLibrary.
  std::string OwnFolder;

  // A relative name of a description outside the library that exists beside it gives that
  // file; otherwise the resource lookup in the interface pictures' folder, empty when the file
  // is found nowhere.
  std::string ReadFileName(const std::string& Section, const std::string& Key, const std::string& Default);
};
