/*
 * Checks the sensor library's texts and what is built from them: lookups with fallbacks, default
 * state names, hint texts, box texts, number sets and display names of files. The fixture loads a
 * small library before each test, and the expected strings come from its sections or from values
 * set on a description. Lookups share the currently loaded library, so a failed load affects the
 * lookups after it. Services that a test installs are replaced by empty ones at the end.
 */
#include "data/services/DataServices.h"
#include "interface/sensors/SenLaF.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "data/tables/FAT.h"
#include "document/services/DocumentServices.h"
#include "document/settings/ProgramSettings.h"
#include "interface/tests/sensors/SensorFixture.h"
#include "interface/services/InterfaceServices.h"

namespace {

class SenLaFTest : public SensorFixture {
protected:
  // The base set-up has to run first, because the library texts are loaded into the environment it
  // prepares.
  void SetUp() override {
    SensorFixture::SetUp();
    UseLibraryTexts(
        "[SensorName]\r\n3=Thermometer\r\n[ActuatorName]\r\n2=Heater\r\n[GroupName]\r\n4=Weather station\r\n"
        "[Brand]\r\n1=Kesto\r\n[BoxName]\r\n7=Four ports\r\n[HardwareQuantity]\r\nn=Voltage\r\n"
        "[DigitalStateName]\r\n0=off\r\n1=on\r\n32=dark\r\n64=quiet\r\n65=loud\r\n[Empty]\r\n1=\r\n");
  }

  void TearDown() override {
    // The installed services outlive the test object, so they are emptied here before the base
    // class cleans up.
    InstallDocumentServices({});
    InstallDataServices({});
    SensorFixture::TearDown();
  }
};

TEST_F(SenLaFTest, TheLibraryTextsOpenOnlyFromAReadableFile) {
  EXPECT_EQ(SensorLibraryText("SensorName", 3), "Thermometer");
  EXPECT_EQ(SensorLibraryTextByKey("HardwareQuantity", "n"), "Voltage");
  EXPECT_EQ(HardwareQuantityText(), "Voltage");
  EXPECT_EQ(SensorLibraryText("SensorName", 4), "");
  EXPECT_EQ(SensorLibraryTextOr("SensorName", 4, "none"), "none");
  // The key exists in section Empty but has no text, and the fallback is used for that as well as
  // for a missing key.
  EXPECT_EQ(SensorLibraryTextOr("Empty", 1, "none"), "none");
  EXPECT_EQ(EmptyLibraryText(), "");

  // A missing file leaves no texts behind; so does one that cannot be read as a language file.
  EXPECT_FALSE(LoadSensorLibraryTexts("\\AppFlash\\KestoCE\\LIB-XX.laf"));
  EXPECT_EQ(SensorLibraryTexts(), nullptr);
  EXPECT_EQ(SensorLibraryText("SensorName", 3), "");
  EXPECT_EQ(SensorLibraryTextOr("SensorName", 3, "none"), "none");
  // A directory with the library's name exists but cannot be read as a file, which separates this
  // case from the missing file above.
  fs::create_directories(root_ / "AppFlash/KestoCE/LIB-DIR.laf");
  EXPECT_FALSE(LoadSensorLibraryTexts("\\AppFlash\\KestoCE\\LIB-DIR.laf"));
  EXPECT_EQ(SensorLibraryTexts(), nullptr);

  // The start-up opens them through the installed opener.
  InstallSensorLibraryServices();
  EXPECT_TRUE(OpenSensorLibraryTexts("\\AppFlash\\KestoCE\\LIB-T.laf"));
  // ASSERT stops the test on a null pointer, since the next line dereferences it.
  ASSERT_NE(SensorLibraryTexts(), nullptr);
  EXPECT_TRUE(SensorLibraryTexts()->Loaded);
  EXPECT_EQ(SensorLibraryText("ActuatorName", 2), "Heater");
}

TEST_F(SenLaFTest, MissingTextsAreReportedToTheObserver) {
  std::vector<std::string> missing;
  TInterfaceServices services;
  // The callback must be set before the services are moved into the installer.
  services.MissingLibraryText = [&](const std::string& section, const std::string& key) {
    missing.push_back(section + "/" + key);
  };
  InstallInterfaceServices(std::move(services));
  SensorLibraryText("SensorName", 3);
  SensorLibraryText("SensorName", 9);
  // A lookup is reported even when the caller supplies a fallback. The one after it is not,
  // because its key is present with an empty text.
  SensorLibraryTextOr("Unit", 65535, "x");
  SensorLibraryText("Empty", 1);
  EXPECT_EQ(missing, (std::vector<std::string>{"SensorName/9", "Unit/65535"}));
}

TEST_F(SenLaFTest, DefaultStateNamesByTheOffsetOfTheNameNumber) {
  struct Case {
    bool IsSensor;
    int16_t NameIndex;
    int32_t First, Last;
    std::vector<std::string> Names;  // states 0..3
  };
  // State n reads key offset + n of DigitalStateName, and a missing key gives the plain number.
  // Actuator name 1 starts at 32: state 0 is dark, and state 1 would be key 33, so it becomes 1.
  // Name 8 starts at 64 for an actuator but at 0 for a sensor.
  for (const Case& c : {Case{true, 8, 0, 1, {"off", "on", "", ""}},
                        Case{false, 8, 0, 1, {"quiet", "loud", "", ""}},
                        Case{false, 1, 0, 2, {"dark", "1", "2", ""}},
                        Case{false, 6, 0, 1, {"off", "on", "", ""}},
                        Case{false, 5, 0, 1, {"0", "1", "", ""}},
                        Case{false, -1, 0, 1, {"off", "on", "", ""}},
                        Case{false, 16, 0, 1, {"off", "on", "", ""}},
                        Case{true, 0, 1, 3, {"", "on", "2", "3"}}}) {
    tActuator d(c.IsSensor);
    // Clearing the names first makes the empty strings in the table prove that states outside
    // First..Last are left alone.
    d.StateNames = {};
    d.NameIndex = c.NameIndex;
    SetDefaultStateNames(d, c.First, c.Last);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(d.StateNames[i], c.Names[i]) << c.NameIndex << " state " << i;
  }
  // Only the sixteen states are written.
  tActuator d(true);
  // The range is cut to 0..15 at both ends; writing up to 40 would run past the sixteen names. Key
  // 15 has no text, so the number appears.
  SetDefaultStateNames(d, -5, 40);
  EXPECT_EQ(d.StateNames[15], "15");
}

TEST_F(SenLaFTest, HintTexts) {
  struct Case {
    const char* Name;
    bool BrandFirst, GroupView;
    int32_t C;
    std::string Expected;
  };
  tActuator d(true);
  // With name number 0 the description's own Name is used; once it is 3, the library's Thermometer
  // takes its place.
  d.NameIndex = 0;
  d.Name = "Probe";
  d.Ident = "P1";
  d.GroupIndex = 2;
  d.BrandIndex = 0;
  d.Min = 0;
  d.Max = 100;
  d.Decimals = 1;
  d.Unit = "%";
  d.GroupNameIndex = 4;
  // The calibration argument counts from 1, so 2 selects Calibrations[1]. Argument 3 exceeds this
  // count and falls back to the description's own range.
  d.NumCalibrations = 2;
  d.Calibrations[1].Min = -1.5;
  d.Calibrations[1].Max = 2.25;
  d.Calibrations[1].Decimals = 2;
  d.Calibrations[1].Unit = "V";
  // An empty brand still leaves its brackets or its colon. The range drops trailing zeros: -1.5
  // stays -1.5 in spite of two decimals.
  for (const Case& c : {Case{"plain", false, false, 1, "Probe (P1-2) () (0..100%)"},
                        Case{"calibration 2", false, false, 2, "Probe (P1-2) () (-1.5..2.25V)"},
                        Case{"calibration 3", false, false, 3, "Probe (P1-2) () (0..100%)"},
                        Case{"brand first", true, false, 1, ": Probe (P1-2) (0..100%)"},
                        Case{"group view", false, true, 1, "Weather station (P1) ()"}}) {
    EXPECT_EQ(DescriptionHintText(d, c.BrandFirst, c.GroupView, c.C), c.Expected) << c.Name;
  }
  d.BrandIndex = 1;
  d.NameIndex = 3;
  d.GroupIndex = 0;
  d.Ident.clear();
  d.GroupNameIndex = 0;
  // Without group numbers the group view falls back to the ordinary name, and an empty Ident drops
  // its brackets altogether.
  EXPECT_EQ(DescriptionHintText(d, true, true, 1), "Kesto: Thermometer (0..100%)");
  // For types 0, 4 and 8 the last brackets hold Bits instead of a range.
  d.Type = 0;
  d.Bits = 2;
  EXPECT_EQ(DescriptionHintText(d, false, false, 1), "Thermometer (Kesto) (2)");

  tActuator heater(false);
  heater.NameIndex = 2;
  heater.Type = 5;
  EXPECT_EQ(DescriptionHintText(heater, false, false, 1), "Heater () ()");
  heater.Type = 4;
  heater.Bits = 1;
  EXPECT_EQ(DescriptionHintText(heater, false, false, 1), "Heater () (1)");
  heater.Type = 8;
  heater.Bits = 4;
  EXPECT_EQ(DescriptionHintText(heater, false, false, 1), "Heater () (4)");
}

TEST_F(SenLaFTest, BoxTextsGoThroughTheLocalTextTranslation) {
  EXPECT_EQ(TranslateBoxText("<box4>"), "<box4>");
  LoadLanguage("[Kestolocal.ini]\r\nbox4=Bexil four ports\r\n");
  EXPECT_EQ(TranslateBoxText("<box4>"), "Bexil four ports");
  // Only text in angle brackets is looked up, so the bare key comes back unchanged although a
  // translation for it is loaded.
  EXPECT_EQ(TranslateBoxText("box4"), "box4");
}

TEST_F(SenLaFTest, NumberSets) {
  struct Case {
    const char* Text;
    std::vector<int> Members;
  };
  // Number 0 belongs to the set of any non-empty text here, even x. Values above 255 are dropped
  // and must not wrap: 4294967301 is 2^32 + 5, yet 5 is not in its set.
  for (const Case& c : {Case{"3,7;300,12a", {0, 3, 7, 12}}, Case{"0", {0}}, Case{"255 256 1", {0, 1, 255}},
                        Case{"x", {0}}, Case{"99999999999999999999999999999999999999 5", {0, 5}},
                        Case{"0005,00", {0, 5}}, Case{"4294967301", {0}}}) {
    std::bitset<256> expected;
    for (int m : c.Members) expected.set(static_cast<size_t>(m));
    EXPECT_EQ(ParseNumberSet(c.Text), expected) << c.Text;
  }
  // Empty text means no restriction, so all 256 numbers are members.
  EXPECT_TRUE(ParseNumberSet("").all());
}

TEST_F(SenLaFTest, DisplayNamesOfDocumentFiles) {
  InstallSensorLibraryServices();
  Write("AppFlash/KestoCE/Boxes/named.box", "[Description]\r\nName=Own name\r\n");
  // This description has both a name number and a name; the number wins and gives Four ports from
  // BoxName.
  Write("AppFlash/KestoCE/Boxes/library.BOX", "[Description]\r\nNameIndex=7\r\nName=Own name\r\n");
  Write("AppFlash/KestoCE/Boxes/nothing.box", "[Other]\r\nName=x\r\n");
  struct Case {
    const char* Path;
    const char* Name;
  };
  // For .qxa and .QXR the name comes from the path alone, without folder and last extension, so
  // run.1.QXR gives run.1. For .box files it is read from the Description section, and a missing
  // file or section gives an empty name.
  for (const Case& c : {Case{"\\DataFlash\\Projects\\EN\\Falling bodies.qxa", "Falling bodies"},
                        Case{"\\DataFlash\\Results\\run.1.QXR", "run.1"},
                        Case{"DataFlash\\rel.qxa", "rel"},
                        Case{"\\AppFlash\\KestoCE\\Boxes\\named.box", "Own name"},
                        Case{"\\AppFlash\\KestoCE\\Boxes\\library.BOX", "Four ports"},
                        Case{"\\AppFlash\\KestoCE\\Boxes\\nothing.box", ""},
                        Case{"\\AppFlash\\KestoCE\\Boxes\\missing.box", ""},
                        Case{"\\DataFlash\\notes.txt", ""},
                        Case{"\\DataFlash\\Projects\\EN\\QXAProject.qxs", ""},
                        Case{"\\DataFlash\\noext", ""}}) {
    // Both functions have to agree on each row.
    EXPECT_EQ(FileDisplayName(c.Path), c.Name) << c.Path;
    EXPECT_EQ(ReadFileDisplayName(c.Path), c.Name) << c.Path;
  }
}

}  // namespace
