// Building a box window from an activity: stored sensors, their slots and windows, the
// connections with their settings, and files that are damaged or hostile.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "interface/driver/Board.h"
#include "interface/sensors/Actuator.h"
#include "interface/tests/boxwindow/BoxWindowFixture.h"

namespace {

class BoxWindowOpening : public BoxWindowFixture {};

TEST_F(BoxWindowOpening, AnActivityWithoutBoxPartOpensEmptySlotsOnEveryBox) {
  struct TCase {
    const char* Box;
    int Sensors, Actuators, Positions;
  };
  for (const TCase& c : {TCase{"Demo.box", 16, 16, 6}, TCase{"Bexil4.box", 16, 0, 4}}) {
    SCOPED_TRACE(c.Box);
    auto w = Open(c.Box, Activity("[Description]\nName=x\n"));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->SensorSlots, c.Sensors);
    EXPECT_EQ(w->ActuatorSlots, c.Actuators);
    EXPECT_EQ(w->PositionCount(), c.Positions);
    EXPECT_EQ(w->LastConnectedPosition(), 0);
    EXPECT_TRUE(w->GetChanged());
    for (int k = 1; k <= c.Sensors + c.Actuators; ++k) EXPECT_NE(w->Placeholder(k), nullptr);
  }
}

TEST_F(BoxWindowOpening, TheShippedBoxesKeepTheirPositionsClearOfTheShelfsFirstColumns) {
  for (const char* name : {"Bexil4.box", "Bexil16.box", "Sound.box", "Demo.box"}) {
    SCOPED_TRACE(name);
    auto w = Open(name, Activity("[Description]\nName=x\n"));
    ASSERT_TRUE(w);
    ASSERT_NE(w->Placeholder(1), nullptr);
    const int32_t width = w->Placeholder(1)->Width();
    // The sensor column on the left, the actuator column on the right, where the box has them.
    std::vector<std::pair<int32_t, int32_t>> columns;
    if (w->SensorSlots > 0) columns.emplace_back(w->SlotPlaces[0].x, w->SlotPlaces[0].x + width);
    if (w->ActuatorSlots > 0)
      columns.emplace_back(w->SlotPlaces[w->SensorSlots].x, w->SlotPlaces[w->SensorSlots].x + width);
    ASSERT_FALSE(columns.empty());
    for (int32_t p = 1; p <= w->PositionCount(); ++p) {
      const int32_t left = w->PictureOrigin.x + w->box->Positions[static_cast<size_t>(p - 1)].x - 23;
      for (const auto& [from, to] : columns)
        EXPECT_TRUE(left + width <= from || left >= to) << "position " << p << " at " << left << " in " << from << ".." << to;
      EXPECT_LE(left + width, w->Width()) << "position " << p;
    }
  }
}

TEST_F(BoxWindowOpening, StoredSensorsKeepTheirSlotsAndWindows) {
  // The first fails, the second loads: slot 2 still holds it; 20 stored entries read 16.
  std::string ini = "[BoxWindow]\nSensors=20\nSensor1=*NOSUCH\nSensor2=*C10A\nNumberS2=3\n";
  for (int k = 3; k <= 20; ++k) ini += "Sensor" + std::to_string(k) + "=*LIGHT05V\n";
  ini += "[Connect2]\nSensor=2\nUseAs=7\nThresholdUp=1\n";
  auto w = Open("Demo.box", Activity(ini));
  ASSERT_TRUE(w);
  EXPECT_EQ(w->SlotDescription(1), nullptr);
  ASSERT_NE(w->SlotDescription(2), nullptr);
  EXPECT_EQ(w->SlotDescription(2)->FileName, "*C10A");
  EXPECT_NE(w->SlotDescription(16), nullptr);
  EXPECT_EQ(w->SlotDescription(17), nullptr);
  ASSERT_EQ(Asked.size(), 1u);
  EXPECT_EQ(Asked[0].Text, "The sensor *NOSUCH cannot be loaded.");
  tactuatorwindow* at = w->WindowAt(2);
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(at->GetDescription(), w->SlotDescription(2));
  EXPECT_EQ(at->UseAs(), 0);
  EXPECT_EQ(at->ThresholdUp, 2);  // INI: 1 is rising
  EXPECT_EQ(at->HomePlace, w->Placeholder(2));
  EXPECT_EQ(ShelfWindows(*w, w->SlotDescription(2)), 2);
  EXPECT_EQ(w->SlotDescription(2)->UseCount, 3);
  EXPECT_EQ(w->SlotOfPosition(2), 1);
}

TEST_F(BoxWindowOpening, AConnectionToASensorThatDidNotLoadGivesNoBoxWindowAndLoadError7) {
  auto w = Open("Demo.box", Activity("[BoxWindow]\nSensors=1\nSensor1=*NOSUCH\n[Connect2]\nSensor=1\n"));
  EXPECT_FALSE(w);
  EXPECT_EQ(SensorLoadError(), 7);
}

TEST_F(BoxWindowOpening, HostileValuesConnectNothingWrongAndStayBounded) {
  const std::string ini =
      "[BoxWindow]\nSensors=1\nSensor1=*C10A\nNumberS1=2000000000\nMaxConPos=255\nActuators=1\nActuator1=*LAMP_D\n"
      "[Connect1]\nSensor=-1\nActuator=-3\n[Connect3]\nSensor=99\n[Connect2]\nSensor=1\nCurrentCalibrationIndex=-4\n"
      "[Connect7]\nSensor=1\n[Connect200]\nSensor=1\n";
  auto w = Open("Demo.box", Activity(ini));
  ASSERT_TRUE(w);
  EXPECT_EQ(w->WindowAt(1), nullptr);
  EXPECT_EQ(w->WindowAt(3), nullptr);
  ASSERT_NE(w->WindowAt(2), nullptr);
  EXPECT_EQ(w->WindowAt(2)->CalibrationIndex, 0);
  EXPECT_EQ(w->LastConnectedPosition(), 2);
  EXPECT_EQ(ShelfWindows(*w, w->SlotDescription(1)), 31);
  EXPECT_EQ(w->SlotDescription(17)->UseCount, 1);
}

TEST_F(BoxWindowOpening, APathAsStoredNameIsRefused) {
  auto w = Open("Demo.box", Activity("[BoxWindow]\nSensors=1\nSensor1=\\AppFlash\\KestoCE\\sensors\\C10A\n"));
  ASSERT_TRUE(w);
  EXPECT_EQ(w->SlotDescription(1), nullptr);
  ASSERT_EQ(Asked.size(), 1u);
  EXPECT_NE(Asked[0].Text.find("cannot be loaded"), std::string::npos);
}

TEST_F(BoxWindowOpening, FurtherPartsComeFromTheGlobalListWithoutSlotOrShelf) {
  const std::string ini =
      "[BoxWindow]\nSensors=2\nSensor1=*ACC3D_Y\nNumberS1=3\nSensor2=*C10A\n"
      "[Connect1]\nSensor=1\n";
  auto w = Open("Bexil16.box", Activity(ini));
  ASSERT_TRUE(w);
  // The part took no slot: the next stored sensor has slot 1.
  ASSERT_NE(w->SlotDescription(1), nullptr);
  EXPECT_EQ(w->SlotDescription(1)->FileName, "*C10A");
  ASSERT_EQ(GlobalSensors()->Count, 1);
  const tActuator* part = GlobalSensors()->Sensor(0);
  EXPECT_EQ(part->FileName, "*ACC3D_Y");
  EXPECT_EQ(ShelfWindows(*w, part), 0);
}

TEST_F(BoxWindowOpening, ConnectionSettingsAreRead) {
  const std::string ini =
      "[BoxWindow]\nSensors=1\nSensor1=*C10A\n"
      "[Connect2]\nSensor=1\nFix=0\nK6Threshold=1.5\nUseAsCOunter=1\nMaxForCounter=50\nCounterUnit=n\nDecimals=3\n"
      "EventCal=10\nEventCalEquals=1\nFrequencyUnit=1\nPeriodUnit=2\nsOnValue=up\nOffValue=down\nExtraShiftX=1\n"
      "ExtraShiftY=2\nExtraShiftDY=0.5\n";
  auto w = Open("Demo.box", Activity(ini));
  ASSERT_TRUE(w);
  const tactuatorwindow& at = *w->WindowAt(2);
  EXPECT_TRUE(at.Pinned);
  EXPECT_DOUBLE_EQ(at.Threshold, 1.5);
  EXPECT_EQ(at.UseAs(), 1);
  EXPECT_TRUE(at.MaxForCounterSet);
  EXPECT_TRUE(at.CounterUnitSet);
  EXPECT_FALSE(at.CounterQuantitySet);
  EXPECT_EQ(at.Decimals, 3);
  EXPECT_NE(at.EventCalibration, nullptr);
  EXPECT_EQ(at.FrequencyUnit(), 1);
  EXPECT_EQ(at.PeriodUnit(), 2);
  EXPECT_EQ(at.OnValue, "up");
  EXPECT_TRUE(at.ExtraShiftSet);
  EXPECT_DOUBLE_EQ(at.ZeroShift, 0.5);
  EXPECT_FALSE(w->FixAt(2));
}

TEST_F(BoxWindowOpening, SlotPlacesFillColumnsWithinTheClientHeight) {
  harness::ChangeServices([](TShellServices& s) {
    s.ClientHeight = [] { return 230; };
    s.TopBarHeight = [] { return 20; };
    s.BottomBarHeight = [] { return 10; };
  });
  auto w = Open("Demo.box", "");
  ASSERT_TRUE(w);
  EXPECT_EQ(w->Height(), 200);
  EXPECT_EQ(w->Left(), 3);
  EXPECT_EQ(w->Width(), 314);
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(w->SlotPlaces[k - 1].y, 6 + 36 * (k - 1));
  EXPECT_EQ(w->SlotPlaces[4].x, 3);
  EXPECT_EQ(w->SlotPlaces[5].x, 52);
  EXPECT_EQ(w->SlotPlaces[5].y, 6);
  EXPECT_EQ(w->SlotPlaces[16].x, 314 - 49);
}

}  // namespace
