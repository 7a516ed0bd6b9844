#pragma once
// A string list's lines, for comparing in tests.
#include <string>
#include <vector>

#include "platform/rtl/StringList.h"

namespace harness {

inline std::vector<std::string> LinesOf(const TStringList& l) {
  std::vector<std::string> out;
  for (int i = 0; i < l.Count(); ++i) out.push_back(l[i]);
  return out;
}

}  // namespace harness
