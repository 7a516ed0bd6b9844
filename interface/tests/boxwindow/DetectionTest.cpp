// Sensor detection with the recording driver's scripted answers: sensors plugged in, swapped and
// unplugged, measured values that are never dropped unasked, built-in sensors and groups.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "interface/boxwindow/Detection.h"
#include "interface/sensors/Actuator.h"
#include "interface/tests/boxwindow/ActivitySaving.h"
#include "interface/tests/boxwindow/BoxWindowFixture.h"

namespace {

// One port of three channels in a group, each detected; and a built-in sensor.
constexpr const char* kGroupBox =
    "[Description]\nName=Group\nPositions=4\n[Interfaces]\nNumber=1\nInterface1=BexilCE\n"
    "[Position1]\nName=P1\nType=INPUT\nPosGroupIndex=1\nx=20\ny=100\nanalog=1\nDetectNum=1\n"
    "[Position2]\nName=P2\nType=INPUT\nPosGroupIndex=1\nx=60\ny=100\nanalog=2\nDetectNum=2\n"
    "[Position3]\nName=P3\nType=INPUT\nPosGroupIndex=1\nx=100\ny=100\nanalog=3\nDetectNum=3\n"
    "[Position4]\nName=P4\nType=INPUT\nx=140\ny=100\nanalog=4\nFixedElement=3\n";

class Detection : public BoxWindowFixture {
protected:
  void SetUp() override {
    BoxWindowFixture::SetUp();
    RecordingBexilCE();
  }
  void TearDown() override {
    DropMeasurement();
    BoxWindowFixture::TearDown();
  }
  std::unique_ptr<TBoxWindow> OpenBexil4() {
    auto w = Open("Bexil4.box", Activity("[BoxWindow]\nSensors=0\n"), true);
    if (w) w->ClearChanged();
    return w;
  }
  void Plug(const std::string& Lines) { Answers("BexilCE", Lines); }
  // The box without sensors, the three-axis accelerometer detected at position 1: its further
  // parts take positions 2 and 3.
  std::unique_ptr<TBoxWindow> AccelerometerOn(const std::string& BoxName) {
    auto w = Open(BoxName, Activity("[BoxWindow]\nSensors=0\n"), true);
    if (!w) return w;
    w->ClearChanged();
    Plug("Detect1=-2\nIdent1=ACC3D_X\n");
    w->ApplyDetection();
    EXPECT_TRUE(w->IsConnected(1, true));
    const tactuatorwindow* y = w->WindowAt(2);
    const tactuatorwindow* z = w->WindowAt(3);
    EXPECT_EQ(y ? y->GetDescription()->FileName : "", "*ACC3D_Y");
    EXPECT_EQ(z ? z->GetDescription()->FileName : "", "*ACC3D_Z");
    return w;
  }
};

TEST_F(Detection, APluggedSensorIsConnectedOnceAndGoesSilentlyWhenUnplugged) {
  auto w = OpenBexil4();
  ASSERT_TRUE(w);
  Plug("Detect1=-2\nIdent1=C10A\n");
  w->ApplyDetection();
  const tactuatorwindow* s = w->WindowAt(1);
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->Detected);
  EXPECT_EQ(s->Brush, PositionBrush::D);
  EXPECT_NE(s->Hint().find("(detected)"), std::string::npos);
  EXPECT_TRUE(w->DetectedMatchesAt(1));
  EXPECT_EQ(w->DetectedTextAt(1), s->GetDescription()->Name);
  w->ApplyDetection();
  EXPECT_EQ(Calls("Connected"), std::vector<std::string>{"Connected 2 1"});
  EXPECT_FALSE(w->GetChanged());

  Plug("Detect1=-1\n");
  w->ApplyDetection();
  EXPECT_EQ(w->WindowAt(1), nullptr);
  EXPECT_TRUE(Asked.empty());
  EXPECT_EQ(w->DetectedTextAt(1), "(nothing connected)");
  EXPECT_FALSE(w->GetChanged());
  // A swap takes one pass.
  Plug("Detect1=-2\nIdent1=C10A\n");
  w->ApplyDetection();
  Plug("Detect1=-2\nIdent1=LIGHT05V\n");
  w->ApplyDetection();
  ASSERT_NE(w->WindowAt(1), nullptr);
  EXPECT_EQ(w->WindowAt(1)->GetDescription()->FileName, "*LIGHT05V");
}

TEST_F(Detection, UnpluggingASensorWhoseValuesAreMeasuredAsksFirst) {
  auto w = OpenBexil4();
  ASSERT_TRUE(w);
  Plug("Detect1=-2\nIdent1=C10A\n");
  w->ApplyDetection();
  MeasurementWithValueAt(1);
  Plug("Detect1=-1\n");
  Replies = {IdNo};
  w->ApplyDetection();
  ASSERT_EQ(Asked.size(), 1u);
  EXPECT_NE(Asked[0].Text.find("was unplugged"), std::string::npos);
  tactuatorwindow* kept = w->WindowAt(1);
  ASSERT_NE(kept, nullptr);
  EXPECT_FALSE(kept->Detected);
  EXPECT_TRUE(kept->Pinned);
  ASSERT_NE(kept->HomePlace, nullptr);
  EXPECT_EQ(w->SlotDescription(1), kept->GetDescription());
  EXPECT_EQ(kept->GetDescription()->UseCount, 1);
  EXPECT_EQ(GlobalSensors()->Sensor(0)->UseCount, 0);
  EXPECT_FALSE(w->GetChanged());

  // Kept by the user, it is no longer detection's: plugging and unplugging leave it.
  Plug("Detect1=-2\nIdent1=C10A\n");
  w->ApplyDetection();
  Plug("Detect1=-1\n");
  w->ApplyDetection();
  EXPECT_EQ(w->WindowAt(1), kept);
  EXPECT_EQ(Asked.size(), 1u);
}

TEST_F(Detection, YesRemovesTheSensorAndThePluggedOneConnectsOnce) {
  auto w = OpenBexil4();
  ASSERT_TRUE(w);
  Plug("Detect1=-2\nIdent1=C10A\n");
  w->ApplyDetection();
  MeasurementWithValueAt(1);
  Plug("Detect1=-1\n");
  Replies = {IdYes};
  w->ApplyDetection();
  EXPECT_EQ(w->WindowAt(1), nullptr);
  EXPECT_EQ(Asked.size(), 1u);
  fs::remove(program_ / "BexilCE.log");
  Plug("Detect1=-2\nIdent1=C10A\n");
  w->ApplyDetection();
  w->ApplyDetection();
  EXPECT_EQ(Calls("Connected"), std::vector<std::string>{"Connected 2 1"});
  EXPECT_FALSE(w->GetChanged());
}

TEST_F(Detection, NoFreeSlotStillAsksAndNoKeepsTheSensorConnected) {
  std::string ini = "[BoxWindow]\nSensors=16\n";
  for (int k = 1; k <= 16; ++k) ini += "Sensor" + std::to_string(k) + "=*LIGHT05V\n";
  auto w = Open("Bexil4.box", Activity(ini), true);
  ASSERT_TRUE(w);
  Plug("Detect1=-2\nIdent1=C10A\n");
  w->ApplyDetection();
  MeasurementWithValueAt(1);
  Plug("Detect1=-1\n");
  Replies = {IdNo};
  w->ApplyDetection();
  EXPECT_EQ(Asked.size(), 1u);
  ASSERT_NE(w->WindowAt(1), nullptr);
  EXPECT_FALSE(w->WindowAt(1)->Detected);
  EXPECT_EQ(w->WindowAt(1)->HomePlace, nullptr);
}

TEST_F(Detection, GroupMembersTakeTheLeadersIdentifiersAndABuiltInSensorIsTriedOnce) {
  Box("group.box", kGroupBox);
  auto w = AccelerometerOn("group.box");
  ASSERT_TRUE(w);
  // The built-in sensor number 3 of a list of fewer: no window, and not tried again.
  EXPECT_EQ(w->WindowAt(4), nullptr);
  EXPECT_EQ(w->box->Positions[3].LastDetect.Status, 3);
  EXPECT_FALSE(w->GetChanged());

  // A leader that lists no members leaves the others empty connectors.
  Plug("Detect1=-2\nIdent1=C10A\n");
  w->ApplyDetection();
  EXPECT_EQ(w->WindowAt(1)->GetDescription()->FileName, "*C10A");
  EXPECT_FALSE(w->IsConnected(2, true));
  EXPECT_TRUE(w->NothingDetectedAt(2));
  EXPECT_EQ(w->box->Positions[1].LastDetect.Status, -1);
}

TEST_F(Detection, GroupMembersOnTheShippedSixteenChannelBoxAndPastTheListAreEmptyConnectors) {
  // One group of nine channels, each with its detection channel: the ninth reads past any list.
  std::string nine = "[Description]\nName=Nine\nPositions=9\n[Interfaces]\nNumber=1\nInterface1=BexilCE\n";
  for (int p = 1; p <= 9; ++p)
    nine += "[Position" + std::to_string(p) + "]\nName=P" + std::to_string(p) +
            "\nType=INPUT\nPosGroupIndex=1\nx=" + std::to_string(60 + 10 * p) + "\ny=100\nanalog=" +
            std::to_string(p) + "\nDetectNum=" + std::to_string(p) + "\n";
  Box("nine.box", nine);
  for (const char* name : {"Bexil16.box", "nine.box"}) {
    SCOPED_TRACE(name);
    auto w = AccelerometerOn(name);
    ASSERT_TRUE(w);
    const int32_t last = std::string(name) == "nine.box" ? 9 : 4;
    for (int32_t p = 4; p <= last; ++p) {
      EXPECT_FALSE(w->IsConnected(p, true)) << p;
      EXPECT_EQ(w->box->Positions[static_cast<size_t>(p - 1)].LastDetect.Status, -1) << p;
    }
    // The next port's group is its own.
    if (last == 4) {
      EXPECT_FALSE(w->IsConnected(5, true));
    }
    EXPECT_FALSE(w->GetChanged());
  }
}

TEST_F(Detection, APassDoesNothingWhileAnAnalysisWindowIsOpen) {
  auto w = OpenBexil4();
  ASSERT_TRUE(w);
  Plug("Detect1=-2\nIdent1=C10A\n");
  SetAnalysisWindowOpen(true);
  w->ApplyDetection();
  EXPECT_EQ(w->WindowAt(1), nullptr);
  SetAnalysisWindowOpen(false);
  w->ApplyDetection();
  EXPECT_NE(w->WindowAt(1), nullptr);
}

TEST_F(Detection, WhatThePositionsTellOfDetection) {
  auto w = OpenBexil4();
  ASSERT_TRUE(w);
  Plug("Detect1=-3\nDetect5=0\nDetect9=-2\nIdent9=NOSUCH\n");
  w->ApplyDetection();
  std::string id = "x";
  EXPECT_TRUE(w->EmptyCableAt(1));
  EXPECT_EQ(w->DetectedTextAt(1), "(cable without sensor)");
  EXPECT_FALSE(w->DetectedIdAt(1, id) && !id.empty());
  EXPECT_TRUE(w->DetectedIdAt(2, id));
  EXPECT_EQ(id, "(unknown sensor)");
  EXPECT_EQ(w->DetectedTextAt(2), "(unknown sensor)");
  // An identifier the library does not know connects nothing.
  EXPECT_EQ(w->WindowAt(3), nullptr);
  EXPECT_TRUE(w->DetectedIdAt(3, id));
  EXPECT_EQ(id, "NOSUCH");
  EXPECT_FALSE(w->DetectedIdAt(4, id));
  EXPECT_EQ(w->DetectedTextAt(40), "(nothing connected)");
  EXPECT_TRUE(w->NothingDetectedAt(40));
}

}  // namespace

namespace {

class DetectionKeepsSettings : public BoxWindowFixture {};

TEST_F(DetectionKeepsSettings, ARecognitionGivesEveryConnectedSensorItsUnitAndZeroBack) {
  RecordingBexilCE();
  auto w = Open("Bexil4.box", Activity("[BoxWindow]\nSensors=0\n"), true);
  ASSERT_TRUE(w);
  Answers("BexilCE", "Detect1=-2\nIdent1=47C48A63EB\nDetect5=-2\nIdent5=C10A\n");
  w->ApplyDetection();
  tactuatorwindow& sound = *w->WindowAt(1);
  tactuatorwindow& volts = *w->WindowAt(2);
  sound.SetCalibrationIndex(2);
  volts.SetZeroShift(1.25);
  const double zero = volts.ZeroShift;
  fs::remove(program_ / "BexilCE.log");
  Answers("BexilCE", "Detect1=-2\nIdent1=47C48A63EB\nDetect5=-2\nIdent5=C10A\nDetect9=-2\nIdent9=LIGHT05V\n");
  w->ApplyDetection();
  ASSERT_TRUE(w->IsConnected(3, true));
  const auto units = Calls("SetInternalCalibration 1 ");
  ASSERT_FALSE(units.empty());
  EXPECT_EQ(units.back(), "SetInternalCalibration 1 2");
  EXPECT_DOUBLE_EQ(w->Board()->InputCalibration[4], zero);
}

}  // namespace
