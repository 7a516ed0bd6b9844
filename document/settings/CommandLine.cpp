#include "document/settings/CommandLine.h"

#include <exception>

#include "document/settings/ProgramSettings.h"
#include "foundation/services/MainWindowServices.h"
#include "foundation/services/Paths.h"
#include "foundation/text/CodePages.h"
#include "foundation/conversion/NumberText.h"

namespace {

std::vector<std::string> gCommandLine;

constexpr size_t kMaxSwitchText = 255;

// The first Count characters (UTF-8 sequences) of Text.
std::string FirstCharacters(std::string_view Text, size_t Count) {
  size_t at = 0;
  for (size_t n = 0; at < Text.size() && n < Count; ++n) {
    ++at;
    while (at < Text.size() && (static_cast<unsigned char>(Text[at]) & 0xC0) == 0x80) ++at;
  }
  return std::string(Text.substr(0, at));
}

std::string Extension(std::string_view Name) {
  const size_t dot = Name.find_last_of(".\\");
  if (dot == std::string_view::npos || Name[dot] != '.') return {};
  return LowerText(std::string(Name.substr(dot)));
}

}  // namespace

void SetCommandLine(std::vector<std::string> Words) { gCommandLine = std::move(Words); }

void SetCommandLine(int argc, const char* const* argv) {
  std::vector<std::string> words;
  for (int i = 0; i < argc; ++i) words.emplace_back(argv[i] ? argv[i] : "");
  SetCommandLine(std::move(words));
}

int ParamCount() { return gCommandLine.empty() ? 0 : static_cast<int>(gCommandLine.size()) - 1; }

std::string ParamStr(int Index) {
  if (Index < 0 || Index >= static_cast<int>(gCommandLine.size())) return {};
  return gCommandLine[static_cast<size_t>(Index)];
}

int FindSwitch(std::string_view Switch) {
  const std::string wanted = UpperText(Switch);
  for (int i = 1; i <= ParamCount(); ++i) {
    if (UpperText(ParamStr(i)).starts_with(wanted)) return i;
  }
  return 0;
}

std::string GetSwitchText(std::string_view Switch) {
  const int at = FindSwitch(Switch);
  if (at == 0) return {};
  const std::string parameter = ParamStr(at);
  if (parameter.size() <= Switch.size()) return {};
  return FirstCharacters(std::string_view(parameter).substr(Switch.size()), kMaxSwitchText);
}

int32_t GetSwitchInteger(std::string_view Switch, int32_t Default) {
  int32_t value;
  const std::string text = GetSwitchText(Switch);
  return !text.empty() && TextToInt(text, value) ? value : Default;
}

std::string FirstFileParameter() {
  for (int i = 1; i <= ParamCount(); ++i) {
    const std::string parameter = ParamStr(i);
    if (!parameter.empty() && parameter.front() != '/') return ExpandToFullPath(parameter);
  }
  return {};
}

TStartDocumentKind StartDocumentKind(std::string_view Document) {
  if (Document.empty()) return TStartDocumentKind::None;
  const std::string ext = Extension(Document);
  if (ext == ".kpr" || ext == ".qxs") return TStartDocumentKind::Project;
  if (ext == ".qxa" || ext == ".qxr") return TStartDocumentKind::Activity;
  return TStartDocumentKind::Unknown;
}

bool InitialiseSettings() {
  if (FindSwitch("/S") == 0) ShowSplash();
  try {
    return LoadSettings();
  } catch (const std::exception& e) {
    ShowStartupMessage(e.what(), "Cannot read INI file (crash)", MessageBoxFlags::Exclamation);
    return false;
  }
}

void FinaliseSettings() {
  SaveLocalSettings();
  ChangeProgramSettings([](TProgramSettings& s) {
    for (std::string* folder : {&s.ProgramFolder, &s.LocalSettingsFile, &s.ProjectFolder, &s.StartFolder,
                                &s.BoxesFolder, &s.BoxesResourcesFolder, &s.ResourcesFolder, &s.ResultsFolder})
      folder->clear();
    s.LibraryPaths.clear();
  });
}

void InstallUtf8StringHooks() {}

std::u16string Utf8ToWideMove(std::string_view Source) { return Utf8ToUtf16(Source, u'?'); }

std::u16string Utf8ToUnicodeMove(std::string_view Source) { return Utf8ToWideMove(Source); }

std::string WideToUtf8Move(std::u16string_view Source) { return Utf16ToUtf8(Source, u'?'); }
