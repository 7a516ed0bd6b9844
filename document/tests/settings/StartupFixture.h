#pragma once
// A device root whose program folder "\AppFlash\KestoCE" holds what the start needs: product
// and local settings, the shipped English language file, sensor-library texts and the folders.
// The recording shell with message boxes and splash calls recorded in their order, and
// sensor-library opens recorded.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "document/services/DocumentServices.h"
#include "document/settings/CommandLine.h"
#include "document/settings/ProgramSettings.h"
#include "document/tools/ExampleProject.h"
#include "foundation/services/MainWindowServices.h"
#include "foundation/settings/EncodedFile.h"
#include "platform/ce/DevicePaths.h"
#include "platform/ce/FileSystem.h"
#include "testing/RecordingShell.h"
#include "testing/DeviceRootTest.h"

namespace fs = std::filesystem;

class StartupFixture : public harness::DeviceRootTest {
public:
  struct Box {
    std::string Text, Caption;
    uint32_t Flags;
    bool operator==(const Box&) const = default;
  };

  static constexpr const char* Program = "\\AppFlash\\KestoCE\\";

  void SetUp() override {
    DeviceRootTest::SetUp();
    fs::create_directories(root_ / "AppFlash/KestoCE");
    platform::SetProgramFolder(root_ / "AppFlash/KestoCE");
    harness::Shell().Install([this](TShellServices& services) {
      services.MessageBox = [this](platform::HWND, const std::string& text, const std::string& caption,
                                   uint32_t flags) {
        Events.push_back("box");
        Boxes.push_back({text, caption, flags});
        return 1;
      };
      services.ShowSplash = [this] { Events.push_back("splash"); };
      services.CloseSplash = [this] { Events.push_back("close splash"); };
    });
    InstallDocumentServices({.SensorLibraryTexts = [this](const std::string& file) {
      LibraryFiles.push_back(file);
      return platform::FileExists(file);
    }});
    SetCommandLine({"\\AppFlash\\KestoCE\\KestoBody"});
  }

  static std::string ShippedSource(const std::string& relative) {
    std::ifstream in(fs::path(KESTO_SOURCE_DIR) / "device/AppFlash/KestoCE" / relative, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // The local settings file: the shipped keys with some replaced or added ("Section/Key" ->
  // value), projects under "\DataFlash\Projects", no preferences.
  static std::string LocalSettings(const std::map<std::string, std::string>& Changes = {}) {
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> sections = {
        {"Languages", {{"Number", "1"}, {"Language1", "EN"}, {"LongLanguage1", "English"}, {"Default", "1"}}},
        {"Description",
         {{"DefaultBoxName", "Bexil4.box"}, {"QXAProjectsFolder", "\\DataFlash\\Projects"}, {"ResultsFolder", ""}}},
        {"Path", {{"Number", "1"}, {"Path1", "\\Library"}}},
    };
    for (const auto& [name, value] : Changes) {
      const std::string section = name.substr(0, name.find('/')), key = name.substr(name.find('/') + 1);
      auto& keys = sections[section];
      std::erase_if(keys, [&](const auto& k) { return k.first == key; });
      keys.emplace_back(key, value);
    }
    std::string text;
    for (const auto& [section, keys] : sections) {
      text += "[" + section + "]\r\n";
      for (const auto& [key, value] : keys) text += key + "=" + value + "\r\n";
    }
    return text;
  }

  // A program folder that starts: every file and folder present, "EN" under the projects root
  // holding one project folder.
  void MakeProgramFolder(const std::string& Local = LocalSettings()) {
    Make("AppFlash/KestoCE/Kesto.ini", "[Version]\r\nProductCode=KESTO\r\nproductVersionName=1.0\r\n");
    Make("AppFlash/KestoCE/KestoLocal.ini", Local);
    Make("AppFlash/KestoCE/K6-EN.LAF", ScrambledText(ShippedSource("lang/K6-EN.ini")));
    Make("AppFlash/KestoCE/LIB-EN.laf", ScrambledText("[BoxName]\r\n"));
    for (const char* folder : {"AppFlash/KestoCE/Resources", "AppFlash/KestoCE/Boxes/Resources",
                               "AppFlash/KestoCE/Temp", "DataFlash/Projects/EN/Motion"})
      fs::create_directories(Host(folder));
  }

  // A project description of the folder "Motion" under the projects root's "EN".
  static void WriteProjectFile(const std::string& LanguageCode) {
    WriteProjectDescription("\\DataFlash\\Projects\\EN\\Motion\\QXAProject.qxs", {"Motion"}, LanguageCode, "", 1, "");
  }

  std::vector<Box> Boxes;
  std::vector<std::string> Events;
  std::vector<std::string> LibraryFiles;
};
