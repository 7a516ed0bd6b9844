#pragma once
// The program-wide settings record of the device program: filled once at start-up, before any
// window exists, from the product file "Kesto.ini" and the local file "KestoLocal.ini" of the
// program folder; the preferences and favourites go back into the local file at the end.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct TProgramSettings {
  // With its trailing "\" ("\AppFlash\KestoCE\").
  std::string ProgramFolder;
  std::string LocalSettingsFile;
  // The current project folder; the only folder that changes during the run.
  std::string ProjectFolder;
  std::string StartFolder;
  std::string BoxesFolder;
  std::string BoxesResourcesFolder;
  std::string ResourcesFolder;
  std::string ResultsFolder;
  std::vector<std::string> LibraryPaths;
  // Made by the loader's last step; absent while loading stopped before it.
  std::optional<std::vector<std::string>> Favorites;
  uint8_t StartLocation = 0;
  bool Autofileopen = false;
  bool WithNumbers = false;
  std::string DefaultBoxName;
  uint16_t UpdateTimer = 200;  // milliseconds
  bool CompressRichTexts = true;
  bool ForwardTimeInterval = false;
  bool ShowNewActButton = false;
  bool UseActivityLangugeForUTF8 = true;
  // 0 the program's decimal separator, 1 the system's, 2 ClipDecimalChar.
  uint8_t ClipDecimalPoint = 0;
  char ClipDecimalChar = '.';
  // The project the program was started on, and its results folder; empty without one.
  std::string ProjectFile;
  std::string ProjectResultsPath;
  // Cleared by the "/X" switch: activities open without their interface driver.
  bool OpenInterfaces = true;
  // The main window's poll interval while no interface is open.
  static constexpr uint16_t PollIntervalWithoutInterface = 50;
};

// The record, for reading.
const TProgramSettings& ProgramSettings();
// Applies Change to the record: the one way to change it besides the loader (the start-up's
// command line and project, the tests).
void ChangeProgramSettings(const std::function<void(TProgramSettings&)>& Change);
// Makes Folder the current project folder.
void SetProjectFolder(const std::string& Folder);

// Fills the record, loads the language files and checks the folders; false after the
// message that says what is missing.
bool LoadSettings();
// Writes the preferences and the favourites into the local file; other sections, keys, comments
// and blank lines stay. Failures are only logged: a failed save keeps the old file whole.
void SaveLocalSettings();

// The system message box of start-up, shown without an owner after the splash is closed; with
// no box installed, text and caption go to the debug output. Flags: 0x30, 0x40 or 0.
void ShowStartupMessage(const std::string& Text, const std::string& Caption, uint32_t Flags);

// "<key>" becomes the language text of key in section "Kestolocal.ini"; any other text, a key
// without a text, and every text before the language is loaded, stays as it is.
std::string TranslateLocalSettingText(const std::string& Text);

// Opens the sensor-library texts ("LIB-" + code + ".laf" of the program folder) through the
// SensorLibraryTexts service (document/services/DocumentServices.h); false when they do not
// load. Without the service the file only has to load as a language file.
bool OpenSensorLibraryTexts(const std::string& FileName);

// Empties the record and the language state the loader set (tests, program end).
void ResetProgramSettings();
