#include "foundation/container/TemporaryFiles.h"

#include <exception>
#include <string>

#include "foundation/services/Paths.h"
#include "platform/rtl/StringList.h"

TStringList& TemporaryFiles() {
  static TStringList list;
  return list;
}

void DeleteTemporaryFiles(TStringList& List) {
  for (int i = 0; i < List.Count(); ++i) {
    const std::string line = List[i];
    try {
      TStringList& all = TemporaryFiles();
      const int at = all.IndexOf(line);
      if (at >= 0) all.Delete(at);
    } catch (const std::exception&) {
    }
    try {
      if (!line.empty() && (line.back() == '\\' || line.back() == '/'))
        DeleteFolderTree(line, true, true);
      else
        DeleteFileForced(line);
    } catch (const std::exception&) {
    }
  }
  List.Clear();
}

void DeleteAllTemporaryFiles() {
  TStringList& all = TemporaryFiles();
  for (int i = 0; i < all.Count(); ++i) {
    try {
      DeleteFileForced(all[i]);
    } catch (const std::exception&) {
    }
  }
  all.Clear();
}
