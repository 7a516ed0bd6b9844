#include "document/settings/ProgramSettings.h"

#include <algorithm>
#include <exception>
#include <memory>

#include "document/services/DocumentServices.h"
#include "document/settings/Project.h"
#include "document/settings/CommandLine.h"
#include "document/settings/ProgramPaths.h"
#include "foundation/services/MainWindowServices.h"
#include "foundation/services/Paths.h"
#include "foundation/services/SettingsServices.h"
#include "foundation/settings/ConfigFileObj.h"
#include "foundation/settings/KestoIniFile.h"
#include "foundation/text/CodePages.h"
#include "foundation/text/LanguageFile.h"
#include "foundation/conversion/NumberText.h"
#include "platform/ce/DebugOutput.h"
#include "platform/ce/DevicePaths.h"
#include "platform/ce/FileSystem.h"

namespace {

TProgramSettings gSettings;

// Counts of numbered keys come from a file a user may edit: beyond this many the entries are
// not read.
constexpr int32_t kMaxNumberedKeys = 1024;

const char* const kProductFileName = "Kesto.ini";
const char* const kLocalFileName = "KestoLocal.ini";

bool DefaultSensorLibraryTexts(const std::string& FileName) {
  if (!FileFound(FileName)) return false;
  try {
    tLanguageFile texts(FileName, true, true);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool FolderFound(const std::string& Folder) {
  try {
    return platform::DirectoryExists(Folder);
  } catch (const platform::PathError&) {
    return false;
  }
}

std::string AsciiUpper(std::string Text) {
  for (char& c : Text) c = UpCaseAscii(c);
  return Text;
}

std::string Numbered(const char* Name, int32_t Number) { return Name + IntToText(Number); }

// The values of Name + 1 .. Name + Count of a section, empty ones left out.
std::vector<std::string> NumberedValues(TConfigFileObj& File, const std::string& Section, int32_t Count) {
  std::vector<std::string> values;
  for (int32_t i = 1; i <= std::min(Count, kMaxNumberedKeys); ++i) {
    std::string value = File.ReadString(Section, Numbered("Path", i), "");
    if (!value.empty()) values.push_back(std::move(value));
  }
  return values;
}

bool IsOne(const std::string& Text) { return Text == "1"; }

// What failed stops the start with its message; ShowStartupMessage was called already.
bool Fail(const std::string& Text, const std::string& Caption, uint32_t Flags) {
  ShowStartupMessage(Text, Caption, Flags);
  return false;
}

bool FailInitialization(const std::string& Text) {
  return Fail(Text, LstrByName("InitializationError"), 0);
}

void ReadDescription(TConfigFileObj& Local) {
  TProgramSettings& s = gSettings;
  s.WithNumbers = IsOne(Local.ReadString("Description", "WithNumbers", ""));
  SetShowTextNumbers(s.WithNumbers);
  s.DefaultBoxName = Local.ReadString("Description", "DefaultBoxName", "");
  s.UpdateTimer = Local.ReadWord("Description", "UpdateTimer", s.UpdateTimer);
  s.CompressRichTexts = IsOne(Local.ReadString("Description", "CompressRichTexts", "1"));
  s.ForwardTimeInterval = IsOne(Local.ReadString("Description", "ForwardTimeInterval", "0"));
  s.ShowNewActButton = IsOne(Local.ReadString("Description", "ShowNewActButton", "0"));
  s.UseActivityLangugeForUTF8 = IsOne(Local.ReadString("Description", "UseActivityLangugeForUTF8", "1"));
  const std::string clip = Local.ReadString("Description", "ClipDecimalPoint", "default");
  const std::string upper = UpperText(clip);
  if (clip.empty() || upper == "DEFAULT") {
    s.ClipDecimalPoint = 0;
  } else if (upper == "WINDOWS") {
    s.ClipDecimalPoint = 1;
  } else {
    s.ClipDecimalPoint = 2;
    s.ClipDecimalChar = clip.front();
  }
}

std::string DefaultLanguageCode(TConfigFileObj& Local) {
  const std::string number = Local.ReadString("Languages", "Default", "1");
  return Local.ReadString("Languages", "Language" + number, "EN");
}

// The language of the start document's project, when it is one of the configured ones; empty
// otherwise. False when the document cannot be read (after its message).
bool DocumentLanguage(TConfigFileObj& Local, std::string& Code) {
  const std::string document = FirstFileParameter();
  if (document.empty()) return true;
  std::unique_ptr<TProject> project;
  try {
    if (FileFound(document)) project = TProject::CreateFromFile(document, false);
  } catch (const std::exception&) {
    project.reset();
  }
  if (!project) return Fail(document, "Cannot read file", MessageBoxFlags::Exclamation);
  // An empty code states no preference; it must not match a configured entry left empty.
  if (project->LanguageCode.empty()) return true;
  const std::string wanted = AsciiUpper(project->LanguageCode);
  const int32_t count = Local.ReadInteger("Languages", "Number", 0);
  for (int32_t i = 1; i <= std::min(count, kMaxNumberedKeys); ++i) {
    if (AsciiUpper(Local.ReadString("Languages", Numbered("Language", i), "")) == wanted) {
      Code = project->LanguageCode;
      break;
    }
  }
  return true;
}

std::string LanguageFileName(const std::string& Code) { return gSettings.ProgramFolder + "K6-" + Code + ".LAF"; }

// Steps that read the local settings file: the language, character set, temporary names,
// sensor-library texts and library folders. Code receives the language chosen.
bool LoadLocalSettings(std::string& Code, std::string& ProjectsFolderValue) {
  TProgramSettings& s = gSettings;
  TConfigFileObj local(s.LocalSettingsFile, false);
  if (!local.IsOpen) return Fail(s.LocalSettingsFile, "Cannot read INI file", MessageBoxFlags::Exclamation);
  ReadDescription(local);

  if (!DocumentLanguage(local, Code)) return false;
  const bool fromDocument = !Code.empty();
  if (!fromDocument) Code = DefaultLanguageCode(local);

  const std::string firstFile = LanguageFileName(Code);
  if (!LoadLanguageFile(firstFile)) {
    bool loaded = false;
    if (fromDocument) {
      Code = DefaultLanguageCode(local);
      loaded = LoadLanguageFile(LanguageFileName(Code));
      if (loaded) ShowStartupMessage(LstrByNameFmt("RestartingInDefaultLanguage", firstFile), "", 0x40);
    }
    if (!loaded) return Fail(firstFile, "Cannot read LAF file", MessageBoxFlags::Exclamation);
  }

  int32_t charset = 0;
  if (!TextToInt(LstrPlain(20000), charset)) charset = 0;
  SetCharset(static_cast<uint8_t>(charset & 0xFF));

  ProjectsFolderValue = TrimBlanks(local.ReadString("Description", "QXAProjectsFolder", ""));
  s.ResultsFolder = TrimBlanks(local.ReadString("Description", "ResultsFolder", ""));

  InitTempNames(TempFolder, LstrByName("CannotCreateTempFile"));

  const std::string library = "LIB-" + Code + ".laf";
  if (!OpenSensorLibraryTexts(s.ProgramFolder + library))
    return Fail(library, "Cannot read LAF file", MessageBoxFlags::Exclamation);

  s.LibraryPaths = NumberedValues(local, "Path", local.ReadByte("Path", "Number", 0));
  return true;
}

void ReadPreferences() {
  TProgramSettings& s = gSettings;
  try {
    TConfigFileObj local(s.LocalSettingsFile, false);
    if (!local.IsOpen) return;
    s.StartLocation = local.ReadByte("Preferences", "StartLocation", s.StartLocation);
    s.Autofileopen = local.ReadBool("Preferences", "Autofileopen", s.Autofileopen);
    if (s.StartLocation == 0) s.ProjectFolder = local.ReadString("Preferences", "CurrentProject", "");
    if (s.ProjectFolder.empty() || !FolderFound(s.ProjectFolder)) s.ProjectFolder = s.StartFolder;
    *s.Favorites = NumberedValues(local, "Favorites", local.ReadInteger("Favorites", "Number", 0));
  } catch (const std::exception&) {
    // What was read so far stays.
  }
}

}  // namespace

bool OpenSensorLibraryTexts(const std::string& FileName) {
  const auto services = DocumentServices();
  return services->SensorLibraryTexts ? services->SensorLibraryTexts(FileName) : DefaultSensorLibraryTexts(FileName);
}

void ShowStartupMessage(const std::string& Text, const std::string& Caption, uint32_t Flags) {
  CloseSplash();
  if (ShellServices()->MessageBox)
    MessageBox(0, Text, Caption, Flags);
  else
    platform::OutputDebugString(Caption + ": " + Text + "\n");
}

std::string TranslateLocalSettingText(const std::string& Text) {
  if (Text.size() < 2 || Text.front() != '<' || Text.back() != '>') return Text;
  try {
    std::string translated = LstrInSection("Kestolocal.ini", Text.substr(1, Text.size() - 2));
    return translated.empty() ? Text : translated;
  } catch (const std::exception&) {
    return Text;
  }
}

bool LoadSettings() {
  TProgramSettings& s = gSettings;
  s.ProgramFolder = platform::ProgramDevicePath();
  if (s.ProgramFolder.empty() || s.ProgramFolder.back() != '\\') s.ProgramFolder += '\\';
  SetProgramFolder(s.ProgramFolder);
  // What saves killed in an earlier run left beside the settings files.
  try {
    platform::RemoveSafeWriteLeftovers(s.ProgramFolder);
  } catch (const platform::PathError&) {
  }

  const std::string product = s.ProgramFolder + kProductFileName;
  {
    TConfigFileObj file(product, false);
    if (!file.IsOpen) {
      uint32_t attributes = platform::INVALID_FILE_ATTRIBUTES;
      try {
        attributes = platform::GetFileAttributes(product);
      } catch (const platform::PathError&) {
      }
      return Fail(product + " (" + IntToText(static_cast<int32_t>(attributes)) + ")", "Cannot read INI file 1",
                  MessageBoxFlags::Exclamation);
    }
    const std::string code = file.ReadString("Version", "ProductCode", "");
    const std::string name = file.ReadString("Version", "ProductVersionName", "");
    if (code.empty() || name.empty())
      return Fail(product + "," + code + "," + name, "Cannot read INI file 2", MessageBoxFlags::Exclamation);
  }

  s.LocalSettingsFile = s.ProgramFolder + kLocalFileName;
  std::string code, projectsFolderValue;
  try {
    if (!LoadLocalSettings(code, projectsFolderValue)) return false;
  } catch (const std::exception&) {
    return Fail(s.LocalSettingsFile, "Cannot read INI file (crash)", MessageBoxFlags::Exclamation);
  }

  s.ResourcesFolder = s.ProgramFolder + "Resources";
  if (!FolderFound(s.ResourcesFolder)) return FailInitialization(LstrByNameFmt("QXAResourcesMissing", s.ResourcesFolder));

  const std::string root =
      projectsFolderValue.empty() ? s.ProgramFolder + "QXA Kesto Projects" : ExpandToFullPath(projectsFolderValue);
  if (root.empty() || !FolderFound(root)) return FailInitialization(Lstr(256) + " (" + root + ")");
  const std::string languageFolder = JoinPath(root, code);
  s.StartFolder = FolderFound(languageFolder) && !IsFolderEmpty(languageFolder) ? languageFolder : root;

  s.BoxesFolder = s.ProgramFolder + "Boxes";
  if (!FolderFound(s.BoxesFolder)) return FailInitialization(LstrByNameFmt("BoxesFolderMissing", s.BoxesFolder));
  s.BoxesResourcesFolder = JoinPath(s.BoxesFolder, "Resources");
  if (!FolderFound(s.BoxesResourcesFolder))
    return FailInitialization(LstrByNameFmt("BoxesResourcesFolderMissing", s.BoxesResourcesFolder));

  s.ProjectFolder = s.StartFolder;
  s.Favorites.emplace();
  ReadPreferences();
  return true;
}

void SaveLocalSettings() {
  TProgramSettings& s = gSettings;
  if (!s.Favorites) return;
  try {
    TKestoIniFile ini(s.LocalSettingsFile);
    ini.WriteInteger("Preferences", "StartLocation", s.StartLocation);
    ini.WriteInteger("Preferences", "Autofileopen", s.Autofileopen ? 1 : 0);
    ini.WriteString("Preferences", "CurrentProject", s.ProjectFolder);
    const std::vector<std::string>& favorites = *s.Favorites;
    ini.WriteInteger("Favorites", "Number", static_cast<int32_t>(favorites.size()));
    for (size_t i = 0; i < favorites.size(); ++i)
      ini.WriteString("Favorites", Numbered("Path", static_cast<int32_t>(i + 1)), favorites[i]);
    ini.UpdateFile();
  } catch (const std::exception& e) {
    platform::OutputDebugString(std::string("Local settings not saved: ") + e.what() + "\n");
  }
  s.Favorites.reset();
}

const TProgramSettings& ProgramSettings() { return gSettings; }

void ChangeProgramSettings(const std::function<void(TProgramSettings&)>& Change) { Change(gSettings); }

void SetProjectFolder(const std::string& Folder) { gSettings.ProjectFolder = Folder; }

void ResetProgramSettings() {
  gSettings = TProgramSettings();
  ReleaseLanguageFile();
  SetShowTextNumbers(false);
  SetCharset(1);
  InitTempNames(nullptr, "");
  SetProgramFolder("");
}
