#pragma once
// A program folder with the shipped English texts, a board list, a "Boxes" folder the test
// writes its descriptions into, and the test libraries under drivers' names; message boxes are
// recorded and answered from a script.
#include <deque>
#include <string>
#include <vector>

#include "data/activity/ActivityServices.h"
#include "document/settings/ProgramSettings.h"
#include "interface/boxes/BoardList.h"
#include "interface/boxes/Box.h"
#include "interface/sensors/Actuator.h"
#include "interface/sensors/SenLaF.h"
#include "interface/tests/driver/DriverFixture.h"

struct TAskedBox {
  std::string Text;
  std::string Caption;
  uint32_t Flags;
};

class BoxFixture : public DriverFixture {
protected:
  static constexpr const char* Program = "\\AppFlash\\KestoCE";

  void SetUp() override {
    DriverFixture::SetUp();
    fs::create_directories(program_ / "Boxes" / "Resources");
    fs::create_directories(program_ / "Resources");
    fs::create_directories(program_ / "sensors");
    ChangeProgramSettings([&](TProgramSettings& s) {
      s.ProgramFolder = std::string(Program) + "\\";
      s.LocalSettingsFile = std::string(Program) + "\\KestoLocal.ini";
      s.BoxesFolder = std::string(Program) + "\\Boxes";
      s.BoxesResourcesFolder = std::string(Program) + "\\Boxes\\Resources";
      s.ResourcesFolder = std::string(Program) + "\\Resources";
      s.StartFolder = "\\DataFlash\\Projects";
    });
    harness::ChangeServices([this](TShellServices& services) {
      services.MessageBox = [this](platform::HWND, const std::string& text, const std::string& caption,
                                   uint32_t flags) {
        Asked.push_back({text, caption, flags});
        if (Replies.empty()) return 1;
        const int answer = Replies.front();
        Replies.pop_front();
        return answer;
      };
    });
  }

  void TearDown() override {
    FreeDriverList();
    ReleaseSensorLibraryTexts();
    ReleaseIdsIni();
    SetCurrentActivity(nullptr);
    SetSensorLoadError(0);
    SetCurrentSensorFile({});
    ResetProgramSettings();
    DriverFixture::TearDown();
  }

  void WriteFile(const fs::path& Path, const std::string& Content) {
    fs::create_directories(Path.parent_path());
    std::ofstream(Path, std::ios::binary) << Content;
  }

  // The board list of the local settings file.
  void Listed(const std::vector<std::string>& Names) {
    std::string ini = "[Board]\nNumber=" + std::to_string(Names.size()) + "\n";
    for (size_t i = 0; i < Names.size(); ++i) ini += "DLL" + std::to_string(i + 1) + "=" + Names[i] + ".dll\n";
    WriteFile(program_ / "KestoLocal.ini", ini);
    LoadDriverList();
  }

  // A description in the Boxes folder; answers its device path.
  std::string Box(const std::string& Name, const std::string& Content) {
    WriteFile(program_ / "Boxes" / Name, Content);
    return BoxPath(Name);
  }
  static std::string BoxPath(const std::string& Name) { return std::string(Program) + "\\Boxes\\" + Name; }

  // The shipped description.
  std::string ShippedBox(const std::string& Name) {
    fs::copy_file(fs::path(KESTO_SOURCE_DIR) / "device/AppFlash/KestoCE/Boxes" / Name, program_ / "Boxes" / Name,
                  fs::copy_options::overwrite_existing);
    return BoxPath(Name);
  }

  // A description of the sensors folder, loaded as a sensor (or actuator).
  std::unique_ptr<tActuator> Description(const std::string& Id, const std::string& Content, bool IsSensor = true) {
    WriteFile(program_ / "sensors" / Id, Content);
    return LoadSensorDescription("", "*" + Id, IsSensor);
  }

  std::vector<TAskedBox> Asked;
  std::deque<int> Replies;
};

// Platform message-box answers.
inline constexpr int IdOk = 1, IdCancel = 2, IdAbort = 3, IdRetry = 4, IdIgnore = 5, IdYes = 6, IdNo = 7;
