// INI text from arbitrary bytes: parsing, every typed read, the settings reader on a file and
// the scrambled loading. Serialising what was parsed and parsing it again must be stable.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "foundation/settings/ConfigFileObj.h"
#include "platform/ce/DevicePaths.h"
#include "foundation/settings/EncodedFile.h"
#include "foundation/settings/KestoIniFile.h"
#include "foundation/settings/MemIniFile.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "testing/DeviceRoot.h"

namespace {

std::unique_ptr<harness::DeviceRoot> gDevice;
std::filesystem::path gRoot;

template <class Ini>
void ParseAndRead(const TStringList& lines) {
  Ini ini("");
  ini.SetStrings(lines);
  TStringList once, twice;
  ini.GetStrings(once);
  Ini again("");
  again.SetStrings(once);
  again.GetStrings(twice);
  if (once.Text() != twice.Text()) std::abort();

  TStringList sections, keys;
  ini.ReadSections(sections);
  for (int s = 0; s < sections.Count(); ++s) {
    const std::string& section = sections[s];
    ini.ReadSection(section, keys);
    for (int k = 0; k < keys.Count(); ++k) {
      const std::string& key = keys[k];
      ini.ReadString(section, key, "");
      ini.ReadInteger(section, key, 0);
      ini.ReadBool(section, key, false);
      ini.ReadFloat(section, key, 0);
      ini.ReadDate(section, key, 0);
      ini.ReadTime(section, key, 0);
      ini.ReadDateTime(section, key, 0);
      TMemoryStream bytes;
      ini.ReadBinaryStream(section, key, bytes);
    }
  }
}

void ReadAsSettingsFile(const TStringList& lines) {
  TConfigFileObj f("\\fuzz.ini", false);
  if (!f.IsOpen) return;
  TStringList sections, keys;
  {
    TMemIniFile plain("");
    plain.SetStrings(lines);
    plain.ReadSections(sections);
  }
  for (int s = 0; s < sections.Count(); ++s) {
    const std::string& section = sections[s];
    if (auto content = f.ReadSectionLines(section)) {
      for (int i = 0; i < content->Count(); ++i) {
        const std::string& line = (*content)[i];
        const std::string key = line.substr(0, line.find('='));
        f.ReadByte(section, key, 0);
        f.ReadWord(section, key, 0);
        f.ReadCardinal(section, key, 0);
        f.ReadFloat(section, key, 0);
        f.ReadFileItem(section, key);
      }
    }
    f.ReadSectionText(section);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gDevice = std::make_unique<harness::DeviceRoot>("ini-fuzz");
  gRoot = gDevice->Root();
  std::atexit([] { gDevice.reset(); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  TStringList lines;
  lines.SetText(bytes);
  ParseAndRead<TMemIniFile>(lines);
  ParseAndRead<TKestoIniFile>(lines);

  std::ofstream(gRoot / "fuzz.ini", std::ios::binary | std::ios::trunc) << bytes;
  try {
    ReadAsSettingsFile(lines);
    TEncodedIniFile scrambled("\\fuzz.ini", true, true);
    TStringList sections;
    scrambled.ReadSections(sections);
  } catch (const std::exception&) {
    std::abort();  // reading an existing, readable file never fails
  }
  return 0;
}
