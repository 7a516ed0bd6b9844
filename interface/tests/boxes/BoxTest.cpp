#include "interface/boxes/Box.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/container/BinaryConfigFile.h"
#include "foundation/settings/ConfigFileObj.h"
#include "interface/tests/boxes/BoxFixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::string Position(int I, const std::string& Keys) { return "[Position" + std::to_string(I) + "]\n" + Keys; }

// One input position with an analog channel and coordinates.
std::string AnalogBox(const std::string& Description, const std::string& Keys) {
  return "[Description]\nPositions=1\n" + Description + Position(1, "Type=INPUT\nx=1\ny=2\nanalog=1\n" + Keys);
}

class BoxTest : public BoxFixture {
protected:
  std::unique_ptr<tbox> Open(const std::string& Path, bool UseDriver = false, bool AskRetry = false) {
    return LoadBoxDescription(Path, "", AskRetry, false, UseDriver);
  }
  std::unique_ptr<tbox> OpenText(const std::string& Content) { return Open(Box("t.box", Content)); }
};

TEST_F(BoxTest, EachShippedBoxOpensWithAndWithoutItsDriver) {
  Install("RecordingPlain", "BexilCE");
  Install("RecordingPlain", "BexilSndCE");
  Answers("BexilCE", "AnalogInputs=16\n");
  Answers("BexilSndCE", "AnalogInputs=1\n");
  Listed({"BexilCE", "BexilSndCE"});
  struct Case {
    const char* File;
    int Positions;
    int AnalogInputs;
    std::vector<int> DetectNums;
  };
  for (const Case& c : {Case{"Bexil4.box", 4, 16, {1, 5, 9, 13}},
                        Case{"Bexil16.box", 16, 16, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
                        Case{"Sound.box", 1, 1, {1}}}) {
    for (bool driver : {true, false}) {
      SCOPED_TRACE(std::string(c.File) + (driver ? " with driver" : " without driver"));
      auto box = Open(ShippedBox(c.File), driver);
      ASSERT_NE(box, nullptr) << int(SensorLoadError());
      EXPECT_EQ(box->board->HasDriver, driver);
      EXPECT_EQ(box->PositionCount, c.Positions);
      EXPECT_EQ(box->AnalogInputs, c.AnalogInputs);
      EXPECT_EQ(box->DigitalInputs + box->DigitalOutputs + box->CounterInputs + box->AnalogOutputs, 0);
      std::vector<int> detect;
      for (int p = 1; p <= box->PositionCount; ++p) {
        const ActuatorPosDesc& pos = *box->Position(p);
        detect.push_back(pos.DetectNum);
        EXPECT_TRUE(pos.IsInput);
        EXPECT_EQ(pos.ChannelKinds, 2u);
        EXPECT_EQ(pos.analog, c.Positions == 4 ? (p - 1) * 4 + 1 : p);
        EXPECT_TRUE(pos.Kinds[1].test(0));
      }
      EXPECT_EQ(detect, c.DetectNums);
      EXPECT_TRUE(box->MeasurePossible[1][1]);
      EXPECT_TRUE(box->CanTrigger);
      EXPECT_EQ(box->CanStandBy(), driver);  // only a driver can stand by
      EXPECT_EQ(box->Interfaces != nullptr, driver);
    }
  }
  // The sixteen channels: four groups of four behind their first position.
  auto box = Open(ShippedBox("Bexil16.box"));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->Position(7)->GroupLeader, 5);
  EXPECT_EQ(box->Position(7)->GroupIndex, 3);
  EXPECT_EQ(box->Position(7)->GroupName, "Port 2.1");
}

TEST_F(BoxTest, TheDemoBoxHasEveryKindOfChannelAndNoDriver) {
  Listed({"BexilCE"});
  EXPECT_EQ(Open(ShippedBox("Demo.box"), true), nullptr);  // no listed driver, not asked
  EXPECT_EQ(SensorLoadError(), 1);
  auto box = Open(ShippedBox("Demo.box"));
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(box->board->HasDriver);
  ASSERT_EQ(box->PositionCount, 6);
  std::vector<uint32_t> kinds;
  for (int p = 1; p <= 6; ++p) kinds.push_back(box->Position(p)->ChannelKinds);
  EXPECT_THAT(kinds, ElementsAre(1u, 2u, 4u, 8u, 1u << 4 | 1u << 8 | 1u << 9, 1u << 5));
  EXPECT_EQ(box->Position(1)->BitMask, 3);
  EXPECT_TRUE(box->Position(1)->MultiBit);
  EXPECT_EQ(box->CounterInputs, 1);
  EXPECT_EQ(box->StepCounterInputs, 1);
  EXPECT_EQ(box->AnalogOutputs, 1);
  EXPECT_EQ(box->DigitalInputs, 0);  // digital counts come from the file only
  const ActuatorPosDesc& power = *box->Position(6);
  EXPECT_EQ(power.SliderAction, 0);
  EXPECT_EQ(power.SliderNum, 1);
  EXPECT_EQ(power.SliderDefault, 128.0);
  EXPECT_FALSE(box->CanStandBy());
  // The shipped descriptions fit the demo's positions.
  for (const char* id : {"DIG2BIT", "LIGHT05V", "GM_COUNTER"}) {
    auto d = LoadSensorDescription("", std::string("*") + id, true);
    if (!d) {
      fs::copy_file(fs::path(KESTO_SOURCE_DIR) / "device/AppFlash/KestoCE/sensors" / id, program_ / "sensors" / id);
      d = LoadSensorDescription("", std::string("*") + id, true);
    }
    ASSERT_NE(d, nullptr) << id;
    EXPECT_EQ(box->CountAcceptingPositions(*d), 1) << id;
  }
  fs::copy_file(fs::path(KESTO_SOURCE_DIR) / "device/AppFlash/KestoCE/sensors/STEPPER4", program_ / "sensors/STEPPER4");
  auto stepper = LoadSensorDescription("", "*STEPPER4", false);
  ASSERT_NE(stepper, nullptr);
  EXPECT_TRUE(box->PositionAccepts(*stepper, 5));
}

TEST_F(BoxTest, PositionsReadTheirKeysWithTheirDefaults) {
  // No kind keys: kind 0 on every channel kind; conversion types without spaces; period words.
  auto box = OpenText(AnalogBox("", "counter=2\nAllowedConversionTypes= samples , peak ,,\nAllowedPeriodKinds=UP,x,low\n"
                                    "VoltsX=5\nVoltsBold=1\nVoltsPos=right\nTriggerEventSource=2\n"));
  ASSERT_NE(box, nullptr);
  const ActuatorPosDesc& p = *box->Position(1);
  EXPECT_EQ(p.ChannelKinds, 2u | 4u);
  EXPECT_EQ(p.Kinds[1], TKindSet().set(0));
  EXPECT_EQ(p.Kinds[2], TKindSet().set(0));
  EXPECT_TRUE(p.Kinds[0].none());
  EXPECT_THAT(p.AllowedConversionTypes, ElementsAre("samples", "peak"));
  EXPECT_EQ(p.AllowedPeriodKinds, std::bitset<6>().set(2).set(4));
  EXPECT_EQ(p.VoltsBold, 700);
  EXPECT_EQ(p.VoltsPos, 2);
  EXPECT_EQ(p.VoltsW, 44);
  EXPECT_EQ(p.VoltsBackground, 7);
  EXPECT_FALSE(p.TriggerEventSource);  // only exactly 1
  EXPECT_TRUE(p.SampleEventSource);
  EXPECT_EQ(p.MaxCounterValue, 65535u);
  EXPECT_EQ(box->board->CounterMax[1], 65535);
  EXPECT_EQ(box->CounterInputs, 2);
  EXPECT_TRUE(p.CanStandByHere);
  EXPECT_EQ(p.Name, "1");

  box = OpenText(AnalogBox("", "AllowedConversionTypes= , \n"));
  ASSERT_NE(box, nullptr);
  EXPECT_THAT(box->Position(1)->AllowedConversionTypes, ElementsAre("samples"));

  // Common kinds, per-kind kinds, and the common set standing in for an empty one.
  box = OpenText(AnalogBox("", "counter=1\nKinds=2\nKind1=3\nKind2=-1\nCounterKinds=2\nCounterKind1=7\nCounterKind2=263\n"));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->Position(1)->Kinds[1], TKindSet().set(3));
  EXPECT_EQ(box->Position(1)->Kinds[2], TKindSet().set(7));  // 263 is 7 modulo 256
  box = OpenText(AnalogBox("", "Kinds=1\nKind1=-1\nKind=260\n"));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->Position(1)->Kinds[1], TKindSet().set(4));
  // A huge count reads a bounded number of keys.
  box = OpenText(AnalogBox("", "Kinds=2147483647\nKind1=9\nAnalogKinds=2147483647\n"));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->Position(1)->Kinds[1], TKindSet().set(9));
}

TEST_F(BoxTest, TimerAndChannelCountsFollowTheSettingsTheDriverAndThePositions) {
  ChangeProgramSettings([&](TProgramSettings& s) { s.UpdateTimer = 200; });
  auto box = OpenText(AnalogBox("UpdateTimer=50\n", ""));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->UpdateTimer, 200);
  box = OpenText(AnalogBox("UpdateTimer=300\n", ""));
  EXPECT_EQ(box->UpdateTimer, 300);

  Install("RecordingPlain", "BexilCE");
  Answers("BexilCE", "AnalogInputs=2\n");
  Listed({"BexilCE"});
  const std::string interfaces = "[Interfaces]\nNumber=1\nInterface1=BexilCE\n";
  // Without the key the count is 0 until a position raises it; the driver limits the key.
  box = Open(Box("t.box", "[Description]\nPositions=1\nDigitalInputs=3\n" + interfaces +
                               Position(1, "Type=INPUT\nx=1\ny=1\nDigital=1\n")),
             true);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->AnalogInputs, 0);
  EXPECT_EQ(box->DigitalInputs, 0);  // the driver has none; positions never raise digital counts
  box = Open(Box("t.box", "[Description]\nPositions=1\nAnalogInputs=4\n" + interfaces +
                               Position(1, "Type=INPUT\nx=1\ny=1\nanalog=3\n")),
             true);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->AnalogInputs, 3);  // 4 limited to the driver's 2, then raised by the position
  box = Open(Box("t.box", "[Description]\nPositions=1\nAnalogInputs=4\n" + Position(1, "Type=INPUT\nx=1\ny=1\nanalog=1\n")));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->AnalogInputs, 4);
}

TEST_F(BoxTest, OutputPositionsReadTheirBitsKindsAndSlider) {
  struct Case {
    std::string Keys;
    uint32_t Kinds;
    double SliderDefault;
    int SliderNum;
  };
  for (const Case& c :
       {Case{"Digital=1\nMultiBits=8\n", 1u << 4 | 1u << 8 | 1u << 9, 0, 0},
        Case{"Digital=1\nMultiBits=2\nStepmotors=1\n", 1u << 4 | 1u << 6 | 1u << 7, 0, 0},
        Case{"Digital=1\nBits=2\n", 1u << 4, 0, 0},
        Case{"Digital=3\nslideraction=power\nsliderdefault=300\nslidermax=255\n", 1u << 4, 255, 2},
        Case{"Digital=2\nslideraction=POWER\nsliderdefault=0\nslidermin=1\n", 1u << 4, 1, 1},
        Case{"analog=2\n", 1u << 5, 0, 0}}) {
    SCOPED_TRACE(c.Keys);
    auto box = OpenText("[Description]\nPositions=1\n" + Position(1, "Type=output\nx=1\ny=1\n" + c.Keys));
    ASSERT_NE(box, nullptr);
    const ActuatorPosDesc& p = *box->Position(1);
    EXPECT_FALSE(p.IsInput);
    EXPECT_FALSE(p.UseAsPlain);
    EXPECT_EQ(p.ChannelKinds, c.Kinds);
    EXPECT_EQ(p.SliderDefault, c.SliderDefault);
    EXPECT_EQ(p.SliderNum, c.SliderNum);
    EXPECT_EQ(p.SliderAction, c.SliderNum ? 0 : 1);
    EXPECT_EQ(box->AnalogOutputs, std::max<int>(c.SliderNum, p.analog));
  }
}

TEST_F(BoxTest, GroupsTakeTheirLeaderAndItsName) {
  auto box = OpenText("[Description]\nPositions=5\n" + Position(1, "Type=INPUT\nx=1\ny=1\nanalog=1\n") +
                      Position(2, "Type=INPUT\nx=1\ny=1\nanalog=2\n") +
                      Position(3, "Type=INPUT\nx=1\ny=1\nanalog=3\nName=Left\nPosGroupIndex=7\n") +
                      Position(4, "Type=INPUT\nx=1\ny=1\nanalog=4\n") +
                      Position(5, "Type=INPUT\nx=1\ny=1\nanalog=5\nName=Right\nPosGroupIndex=7\n"));
  ASSERT_NE(box, nullptr);
  const ActuatorPosDesc& five = *box->Position(5);
  EXPECT_EQ(five.GroupLeader, 3);
  EXPECT_EQ(five.GroupIndex, 2);
  EXPECT_EQ(five.GroupName, "Left");
  EXPECT_EQ(box->Position(4)->GroupIndex, 0);
  EXPECT_EQ(box->Position(4)->GroupLeader, 4);
  auto single = Description("ONE", "[Description]\nType=ANALOG\n");
  ASSERT_NE(single, nullptr);
  EXPECT_TRUE(box->PositionAccepts(*single, 3));
  EXPECT_FALSE(box->PositionAccepts(*single, 5));
  EXPECT_TRUE(box->PositionAccepts(*single, 4));
}

TEST_F(BoxTest, BrokenDescriptionsAbortWithTheirLoadError) {
  struct Case {
    std::string Name;
    std::string Content;  // empty: not written
    uint8_t Error;
  };
  const std::string valid = "Type=INPUT\nx=1\ny=1\nanalog=1\n";
  for (const Case& c : {Case{"missing.box", "", 2},
                        Case{"", "", 2},
                        Case{"nox.box", "[Description]\nPositions=1\n" + Position(1, "Type=INPUT\ny=1\nanalog=1\n"), 6},
                        Case{"type.box", "[Description]\nPositions=1\n" + Position(1, "Type=SIDEWAYS\nx=1\ny=1\nanalog=1\n"), 6},
                        Case{"notype.box", "[Description]\nPositions=1\n" + Position(1, "x=1\ny=1\nanalog=1\n"), 6},
                        Case{"nochannel.box", "[Description]\nPositions=1\n" + Position(1, "Type=INPUT\nx=1\ny=1\n"), 6},
                        Case{"slider.box", "[Description]\nPositions=1\n" + Position(1, "Type=OUTPUT\nx=1\ny=1\nDigital=1\nslideraction=FAST\n"), 6},
                        Case{"bits0.box", "[Description]\nPositions=1\n" + Position(1, "Type=INPUT\nx=1\ny=1\nDigital=1\nBits=0\n"), 6},
                        Case{"bits9.box", "[Description]\nPositions=1\n" + Position(1, "Type=INPUT\nx=1\ny=1\nDigital=1\nBits=9\n"), 6},
                        Case{"many.box", "[Description]\nPositions=33\n" + Position(1, valid), 6}}) {
    SCOPED_TRACE(c.Name);
    std::string path = c.Name.empty() ? std::string() : BoxPath(c.Name);
    if (!c.Content.empty()) path = Box(c.Name, c.Content);
    EXPECT_EQ(Open(path), nullptr);
    EXPECT_EQ(SensorLoadError(), c.Error);
    EXPECT_EQ(CurrentSensorFile(), path);
  }
  // Only the copy inside another file may lack coordinates.
  auto box = LoadBoxDescription(Box("nox.box", "[Description]\nPositions=1\n" + Position(1, "Type=INPUT\nanalog=1\n")),
                                "", false, true, false);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->Position(1)->x, -1);
  // A prefix names sections of a file that must be there: unreadable is 1.
  EXPECT_EQ(LoadBoxDescription(BoxPath("missing.box"), FakeBoxPrefix, false, true, false), nullptr);
  EXPECT_EQ(SensorLoadError(), 1);
}

class InterfaceListTest : public BoxTest {
protected:
  void SetUp() override {
    BoxTest::SetUp();
    Install("RecordingPlain", "BexilCE");
    Install("RecordingPlain", "Second");
    Listed({"BexilCE", "Second"});
  }
  std::string WithInterfaces(const std::vector<std::string>& Names) {
    std::string ini = "[Description]\nName=Box\nPositions=1\n[Interfaces]\nNumber=" + std::to_string(Names.size()) + "\n";
    for (size_t i = 0; i < Names.size(); ++i) ini += "Interface" + std::to_string(i + 1) + "=" + Names[i] + "\n";
    return Box("t.box", ini + Position(1, "Type=INPUT\nx=1\ny=1\nanalog=1\n"));
  }
  bool Loaded(const std::string& Name) { return !Calls(Name, "load").empty(); }
};

TEST_F(InterfaceListTest, AnUnlistedOrUnsafeNameIsSkippedWithoutLoading) {
  Install("RecordingPlain", "Unlisted");
  auto box = Open(WithInterfaces({"Unlisted", "", "Second"}), true);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->board->DllName, "\\APPFLASH\\KESTOCE\\SECOND.DLL");
  EXPECT_FALSE(Loaded("Unlisted"));
  EXPECT_FALSE(Loaded("BexilCE"));
  EXPECT_THAT(*box->Interfaces, ElementsAre("Unlisted", "Second"));
  box.reset();

  // A listed file part behind a folder, a separator or an extension never loads, wherever it is.
  fs::create_directories(root_ / "x");
  fs::copy_file(program_ / "BexilCE.so", root_ / "x" / "BexilCE.so");
  for (const char* name : {"..\\..\\x\\BexilCE", "../../x/BexilCE", "\\x\\BexilCE", "/x/BexilCE", "BexilCE.DLL", ".\\BexilCE"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Open(WithInterfaces({name}), true), nullptr);
    EXPECT_EQ(SensorLoadError(), 1);
    EXPECT_FALSE(Loaded("BexilCE"));
    EXPECT_FALSE(fs::exists(root_ / "x" / "BexilCE.log"));
    std::unique_ptr<TBoard> board;
    bool firmware = true;
    EXPECT_FALSE(LoadInterfaceDriver(name, board, firmware));
    EXPECT_FALSE(firmware);
  }
}

TEST_F(InterfaceListTest, TheFirstDriverThatStartsStaysAndTheOthersAreFreed) {
  Answers("BexilCE", "Initialise=98\n");
  auto box = Open(WithInterfaces({"BexilCE", "Second"}), true);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->board->DllName, "\\APPFLASH\\KESTOCE\\SECOND.DLL");
  EXPECT_THAT(Calls("BexilCE", "unload"), ::testing::SizeIs(1));  // freed before the next was tried
  EXPECT_THAT(Asked, IsEmpty());
}

TEST_F(InterfaceListTest, TheFirmwareQuestionKeepsTheDriverOnlyForNo) {
  Answers("BexilCE", "Initialise=1025\n");
  struct Case {
    int Answer;
    bool Opens;
    bool Updates;
  };
  for (const Case& c : {Case{IdNo, true, false}, Case{IdYes, false, true}, Case{IdCancel, false, false}}) {
    SCOPED_TRACE(c.Answer);
    ClearLog("BexilCE");
    Asked.clear();
    Replies = {c.Answer};
    auto box = Open(WithInterfaces({"BexilCE", "Second"}), true, true);
    EXPECT_EQ(box != nullptr, c.Opens);
    ASSERT_EQ(Asked.size(), 1u);  // no retry question after Yes or Cancel
    EXPECT_EQ(Asked[0].Text, LstrByName("UpdateFirmwareTxt"));
    EXPECT_EQ(Asked[0].Caption, Lstr(291));
    EXPECT_EQ(Asked[0].Flags, 0x23u);
    EXPECT_EQ(Calls("BexilCE", "UpdateFirmware").size(), c.Updates ? 1u : 0u);
    EXPECT_FALSE(Loaded("Second"));
    if (box) {
      EXPECT_EQ(box->board->DllName, "\\APPFLASH\\KESTOCE\\BEXILCE.DLL");
    } else {
      EXPECT_EQ(SensorLoadError(), 10);
    }
  }
}

TEST_F(InterfaceListTest, WithoutADriverTheUserMayRetryGoOnWithoutOrAbort) {
  Answers("BexilCE", "Initialise=98\n");
  const std::string path = WithInterfaces({"BexilCE"});
  Replies = {IdRetry, IdIgnore};
  auto box = Open(path, true, true);
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(box->board->HasDriver);
  ASSERT_EQ(Asked.size(), 2u);
  EXPECT_EQ(Asked[0].Text, LstrFmt(390, "Box"));
  EXPECT_EQ(Asked[0].Caption, "Box");
  EXPECT_EQ(Asked[0].Flags, 0x22u);
  EXPECT_EQ(Calls("BexilCE", "Initialise").size(), 2u);
  EXPECT_FALSE(box->CanStandBy());
  box.reset();

  Asked.clear();
  Replies = {IdAbort};
  EXPECT_EQ(Open(path, true, true), nullptr);
  EXPECT_EQ(SensorLoadError(), 1);
  EXPECT_EQ(Asked.size(), 1u);
  // Not asked: the same as Abort.
  Asked.clear();
  EXPECT_EQ(Open(path, true, false), nullptr);
  EXPECT_EQ(SensorLoadError(), 1);
  EXPECT_THAT(Asked, IsEmpty());
}

TEST_F(BoxTest, CapabilitiesFollowTheirKeysAndTheOfflineRule) {
  Install("RecordingPlain", "BexilCE");
  Listed({"BexilCE"});
  const std::string head = "[Description]\nPositions=1\nMaxPoints=500\nStrictFrequency=-1\nDelayForStartMeasurement=1.5\n"
                           "[Interfaces]\nNumber=1\nInterface1=BexilCE\n";
  auto box = Open(Box("t.box", head + "[Capability]\nCanMeasure=1\nCanMeasureStep=1\nCanTrigger=1\nCanStandBy=1\n"
                                      "CanMeasureOfline=1\nCanOfflineStep=0\nCannotSetToZero=1\nManualMode=0\n" +
                                      Position(1, "Type=INPUT\nx=1\ny=1\nanalog=1\n")),
                  true);
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->CanOfflineTrigger);
  EXPECT_TRUE(box->CanOfflineStandBy);
  EXPECT_TRUE(box->MeasurePossible[1][2]);
  EXPECT_TRUE(box->MeasurePossible[3][2]);  // the offline keys are not read
  EXPECT_FALSE(box->MeasurePossible[0][1]);
  EXPECT_FALSE(box->CanSetToZero);
  EXPECT_FALSE(box->ManualMode);
  EXPECT_TRUE(box->EventDrivenThresholdAndDirection);
  EXPECT_EQ(box->MaxPoints, 500);
  EXPECT_TRUE(box->StrictFrequency);
  EXPECT_EQ(box->DelayForStartMeasurement, 1.5);
  EXPECT_EQ(box->MethodPossible, (std::array<bool, 4>{false, true, false, true}));

  box = Open(Box("t.box", head + "[Capability]\nCanMeasure=1\nCanOfflineStep=1\nCanOfflineStandBy=1\nCanMeasureDirectly=1\n" +
                              Position(1, "Type=INPUT\nx=1\ny=1\nanalog=1\n")),
             true);
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(box->MeasurePossible[1][2]);
  EXPECT_TRUE(box->MeasurePossible[3][2]);
  EXPECT_TRUE(box->MeasurePossible[0][1]);
  EXPECT_EQ(box->MethodPossible, (std::array<bool, 4>{true, true, false, true}));
  // Stand-by follows the open activity's measurement mode.
  struct TOffline : TActivityServices {
    TMeasurementOptions MeasurementOptions() const override {
      TMeasurementOptions o;
      o.MeasureMode = 2;
      return o;
    }
    const TBoxPositions* BoxWindow() const override { return nullptr; }
  } offline;
  EXPECT_FALSE(box->CanStandBy());
  SetCurrentActivity(&offline);
  EXPECT_TRUE(box->CanStandBy());
}

}  // namespace
