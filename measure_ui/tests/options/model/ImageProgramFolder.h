#pragma once
// A program folder with the image's interface descriptions, sensor descriptions, library texts
// and board list, loaded as the program loads them; no screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "document/settings/ProgramSettings.h"
#include "platform/ce/DevicePaths.h"
#include "foundation/text/Langs.h"
#include "interface/boxes/BoardList.h"
#include "interface/boxes/Box.h"
#include "interface/sensors/Actuator.h"
#include "interface/sensors/SenLaF.h"
#include "testing/DeviceRootTest.h"
#include "testing/LanguageFiles.h"

// A connector's window as the box reads it: only its description.
class TDescribedWindow : public TPositionWindowLink {
public:
  explicit TDescribedWindow(std::unique_ptr<tActuator> ADescription) : description_(std::move(ADescription)) {}
  tActuator* Description() const override { return description_.get(); }
  uint8_t EffectiveKind() const override { return description_ ? description_->Type : 0; }
  uint8_t UseAs() const override { return 0; }
  uint8_t FrequencyUnit() const override { return 0; }
  uint8_t PeriodUnit() const override { return 0; }
  void SetRaw(int32_t, uint8_t, bool) override {}
  void SetValue(double, bool, bool) override {}

private:
  std::unique_ptr<tActuator> description_;
};

namespace image_folder {

inline constexpr const char* Program = "\\AppFlash\\KestoCE";

// Into the device root; the harness's reset undoes all but the board list (FreeDriverList).
inline void Use(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  const fs::path image = fs::path(KESTO_DEVICE_DIR) / "AppFlash/KestoCE";
  const fs::path program = root / "AppFlash/KestoCE";
  fs::create_directories(program);
  platform::SetProgramFolder(program);
  // The keyword texts that a new activity's language switches to.
  harness::WriteLanguageFiles(program, harness::SecondKeywords());
  for (const char* folder : {"Boxes", "sensors"})
    fs::copy(image / folder, program / folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  for (const char* file : {"LIB-EN.laf", "KestoLocal.ini", "ids.ini"})
    fs::copy_file(image / file, program / file, fs::copy_options::overwrite_existing);
  ChangeProgramSettings([&](TProgramSettings& s) {
    s.ProgramFolder = std::string(Program) + "\\";
    s.LocalSettingsFile = std::string(Program) + "\\KestoLocal.ini";
    s.BoxesFolder = std::string(Program) + "\\Boxes";
    s.BoxesResourcesFolder = std::string(Program) + "\\Boxes\\Resources";
    s.ResourcesFolder = std::string(Program) + "\\Resources";
    s.StartFolder = "\\DataFlash\\Projects";
    s.DefaultBoxName = "Bexil4.box";
  });
  InstallSensorLibraryServices();
  ASSERT_TRUE(LoadSensorLibraryTexts(std::string(Program) + "\\LIB-EN.laf"));
  LoadDriverList();
  LoadLanguageList(ProgramSettings().LocalSettingsFile, "EN", "English");
}

inline std::string BoxPath(const std::string& Name) { return std::string(Program) + "\\Boxes\\" + Name; }
inline std::unique_ptr<tbox> OpenBox(const std::string& Name) {
  return LoadBoxDescription(BoxPath(Name), "", false, true, false);
}
// A description of the image's sensors folder by its library identifier.
inline std::unique_ptr<tActuator> Sensor(const std::string& Id) { return LoadSensorDescription("", "*" + Id, true); }

}  // namespace image_folder

class ImageFolderTest : public harness::DeviceRootTest {
protected:
  void SetUp() override {
    DeviceRootTest::SetUp();
    LoadLanguage(harness::ShippedLanguageSource("K6-EN.ini"));
    image_folder::Use(root_);
  }
  void TearDown() override {
    FreeDriverList();
    DeviceRootTest::TearDown();
  }
  void WriteBox(const std::string& Name, const std::string& Content) {
    Make("AppFlash/KestoCE/Boxes/" + Name, Content);
  }
};
