#pragma once
// A device root whose program folder holds a "sensors" folder, the resource folders, the shipped
// English texts and the built sensor-library texts; the program's folders point there. Each
// test writes the description files it reads; the harness resets what the loaders touch.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "document/settings/ProgramSettings.h"
#include "foundation/services/SettingsServices.h"
#include "foundation/settings/EncodedFile.h"
#include "foundation/text/LanguageFile.h"
#include "interface/sensors/Actuator.h"
#include "interface/sensors/SenLaF.h"
#include "testing/DeviceRootTest.h"
#include "testing/LanguageFiles.h"

namespace fs = std::filesystem;

class SensorFixture : public harness::DeviceRootTest {
protected:
  static constexpr const char* Program = "\\AppFlash\\KestoCE";

  void SetUp() override {
    harness::DeviceRootTest::SetUp();
    for (const char* folder : {"AppFlash/KestoCE/sensors", "AppFlash/KestoCE/Resources", "AppFlash/KestoCE/Boxes/Resources",
                               "DataFlash/Projects/EN", "Elsewhere"})
      fs::create_directories(root_ / folder);
    SetProgramFolder(Program);
    ChangeProgramSettings([&](TProgramSettings& s) {
      s.ProgramFolder = std::string(Program) + "\\";
      s.BoxesFolder = std::string(Program) + "\\Boxes";
      s.BoxesResourcesFolder = std::string(Program) + "\\Boxes\\Resources";
      s.ResourcesFolder = std::string(Program) + "\\Resources";
      s.StartFolder = "\\DataFlash\\Projects\\EN";
    });

    MakeScrambled("AppFlash/KestoCE/K6-EN.LAF", harness::ShippedLanguageSource("K6-EN.ini"));
    ASSERT_TRUE(LoadLanguageFile(std::string(Program) + "\\K6-EN.LAF"));
  }

  void Write(const std::string& Relative, const std::string& Content) { Make(Relative, Content); }

  // A description file of the "sensors" folder.
  void Sensor(const std::string& Name, const std::string& Content) { Write("AppFlash/KestoCE/sensors/" + Name, Content); }

  // The library texts of the built image.
  void UseShippedLibraryTexts() {
    fs::copy_file(fs::path(KESTO_DEVICE_DIR) / "AppFlash/KestoCE/LIB-EN.laf", root_ / "AppFlash/KestoCE/LIB-EN.laf",
                  fs::copy_options::overwrite_existing);
    ASSERT_TRUE(LoadSensorLibraryTexts(std::string(Program) + "\\LIB-EN.laf"));
  }

  // Library texts of the test's own (plain INI text, ASCII).
  void UseLibraryTexts(const std::string& Ini) {
    Write("AppFlash/KestoCE/LIB-T.laf", ScrambledText(Ini));
    ASSERT_TRUE(LoadSensorLibraryTexts(std::string(Program) + "\\LIB-T.laf"));
  }
};
