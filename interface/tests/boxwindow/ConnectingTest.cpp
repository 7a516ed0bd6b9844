// Connecting sensors and actuators at positions: the driver's notices and answers, moves that are
// refused, grey placeholders of multi-bit outputs, step motors, power outputs, and freeing.
#include <gtest/gtest.h>

#include "document/activity/Activity.h"
#include "interface/driver/Board.h"
#include "interface/driver/RunClock.h"
#include "interface/sensors/Actuator.h"
#include "interface/services/InterfaceServices.h"
#include "interface/tests/boxwindow/ActivitySaving.h"
#include "interface/tests/boxwindow/BoxWindowFixture.h"

namespace {

// Four digital outputs of one group of four bits, and a power output of 1 .. 8.
constexpr const char* kOutputs =
    "[Description]\nName=Outputs\nPositions=5\n"
    "[Position1]\nName=Out 1\nType=OUTPUT\nx=30\ny=60\nDigital=1\nMultiBits=9\n"
    "[Position2]\nName=Out 2\nType=OUTPUT\nx=80\ny=60\nDigital=2\nMultiBits=9\n"
    "[Position3]\nName=Out 3\nType=OUTPUT\nx=130\ny=60\nDigital=3\nMultiBits=9\n"
    "[Position4]\nName=Out 4\nType=OUTPUT\nx=180\ny=60\nDigital=4\nMultiBits=9\n"
    "[Position5]\nName=Power\nType=OUTPUT\nx=230\ny=60\nanalog=1\nslideraction=POWER\nslidermin=1\nslidermax=8\n"
    "sliderdefault=255\nslidernum=1\n";

class Connecting : public BoxWindowFixture {
protected:
  void SetUp() override {
    BoxWindowFixture::SetUp();
    Box("outputs.box", kOutputs);
  }
  void TearDown() override {
    TActivity::SetCurrent(nullptr);
    BoxWindowFixture::TearDown();
  }
};

TEST_F(Connecting, OpeningTellsTheDriverOnceForEachConnectionWithItsKindAndChannel) {
  struct TCase {
    const char* Keys;
    const char* Connected;
  };
  for (const TCase& c : {TCase{"", "Connected 2 5"}, TCase{"UseAs=3\n", "Connected 6 5"},
                         TCase{"UseAs=4\n", "Connected 9 5"}, TCase{"UseAs=2\n", "Connected 5 5"}}) {
    SCOPED_TRACE(c.Keys);
    RecordingBexilCE();
    fs::remove(program_ / "BexilCE.log");
    auto w = Open("Bexil4.box", Activity(std::string("[BoxWindow]\nSensors=1\nSensor1=*C10A\n[Connect2]\nSensor=1\n") + c.Keys),
                  true);
    ASSERT_TRUE(w);
    EXPECT_EQ(Calls("Connected"), std::vector<std::string>{c.Connected});
    w.reset();
    ShutdownInterface();
  }
}

TEST_F(Connecting, TheOpenActivitysBoardIsTheClocksBoard) {
  RecordingBexilCE();
  auto w = Open("Bexil4.box", Activity("[BoxWindow]\nSensors=0\n"), true);
  ASSERT_TRUE(w);
  TBoard* board = w->Board();
  auto activity = NewActivity();
  activity->AttachBoxWindow(std::move(w));
  TActivity::SetCurrent(std::move(activity));
  initcardint();
  EXPECT_NE(ipboard(), board) << "without the box window's services";
  TInterfaceServices services;
  AddBoxWindowServices(services);
  InstallInterfaceServices(std::move(services));
  initcardint();
  EXPECT_EQ(ipboard(), board);
}

TEST_F(Connecting, AWindowConnectedAgainAtItsOwnPositionCallsTheDriverOnlyWhenAskedTo) {
  RecordingBexilCE();
  auto w = Open("Bexil4.box", Activity("[BoxWindow]\nSensors=1\nSensor1=*C10A\n[Connect2]\nSensor=1\n"), true);
  ASSERT_TRUE(w);
  tactuatorwindow& s = *w->WindowAt(2);
  fs::remove(program_ / "BexilCE.log");
  platform::SendMessage(w->Handle(), BoxMessage::FreePosition, 2, static_cast<platform::LPARAM>(s.Handle()));
  int32_t p = 2;
  EXPECT_TRUE(w->ConnectWindow(s, p, false, false, false, 31));
  EXPECT_TRUE(Calls("Connected").empty());
  EXPECT_TRUE(Calls("Disconnected").empty());
  platform::SendMessage(w->Handle(), BoxMessage::FreePosition, 2, static_cast<platform::LPARAM>(s.Handle()));
  EXPECT_TRUE(w->ConnectWindow(s, p, false, true, false, 31));
  EXPECT_EQ(Calls("Connected"), std::vector<std::string>{"Connected 2 5"});
  EXPECT_EQ(Calls("Disconnected 2"), std::vector<std::string>{"Disconnected 2 5"});
  EXPECT_EQ(w->WindowAt(2), &s);
}

TEST_F(Connecting, TheDriversAnswerDecidesAndMarksTheCalibration) {
  struct TCase {
    const char* Answer;
    bool Connected;
    uint8_t Bypass, Inverse;
  };
  for (const TCase& c : {TCase{"Connected=0", true, 0, 0}, TCase{"Connected=1", true, 1, 0},
                         TCase{"Connected=2", false, 0, 0}, TCase{"Connected=3", true, 1, 1}}) {
    SCOPED_TRACE(c.Answer);
    RecordingBexilCE(c.Answer);
    auto w = Open("Bexil4.box", Activity("[BoxWindow]\nSensors=1\nSensor1=*LIGHT05V\n[Connect2]\nSensor=1\n"), true);
    ASSERT_TRUE(w);
    const tActuator& d = *w->SlotDescription(1);
    ASSERT_TRUE(d.CalibrationRec);
    EXPECT_EQ(w->IsConnected(2, true), c.Connected);
    // A refused sensor waits on the shelf.
    EXPECT_EQ(ShelfWindows(*w, &d), c.Connected ? 0 : 1);
    EXPECT_EQ(d.CalibrationRec->Bypass, c.Bypass);
    EXPECT_EQ(d.CalibrationRec->InverseFlag, c.Inverse);
    w.reset();
    ShutdownInterface();
  }
}

TEST_F(Connecting, ADropOnAnotherSensorFailsAndTheMainWindowsRefusalSendsItBack) {
  auto w = Open("Bexil4.box",
                Activity("[BoxWindow]\nSensors=2\nSensor1=*C10A\nSensor2=*LIGHT05V\n[Connect1]\nSensor=1\n"
                         "[Connect2]\nSensor=2\n"));
  ASSERT_TRUE(w);
  tactuatorwindow& light = *w->WindowAt(2);
  ForgetMainWindowMessages();
  int32_t p = 1;
  EXPECT_TRUE(w->ConnectWindow(light, p, true, true, true, 31));
  EXPECT_EQ(p, 2);
  EXPECT_EQ(w->WindowAt(2), &light);
  EXPECT_EQ(w->WindowAt(1)->GetDescription()->FileName, "*C10A");
  const auto asked = MainWindowGot(BoxMessage::MayLeave);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].WParam, 2u);
  // Without asking it is taken away.
  p = 1;
  EXPECT_FALSE(w->ConnectWindow(light, p, true, true, false, 31));
  EXPECT_EQ(w->WindowAt(2), nullptr);
}

TEST_F(Connecting, APinnedSensorIsReplacedOnlyAfterYes) {
  auto w = Open("Bexil4.box",
                Activity("[BoxWindow]\nSensors=2\nSensor1=*C10A\nSensor2=*LIGHT05V\n[Connect1]\nSensor=1\nFix=0\n"));
  ASSERT_TRUE(w);
  tactuatorwindow* light = nullptr;
  for (const auto& c : w->Children())
    if (!c->IsPlaceholder() && c->GetDescription() == w->SlotDescription(2)) light = c.get();
  ASSERT_NE(light, nullptr);
  Replies = {IdNo};
  int32_t p = 1;
  EXPECT_FALSE(w->ConnectWindow(*light, p, true, true, true, 31));
  EXPECT_EQ(w->WindowAt(1)->GetDescription(), w->SlotDescription(1));
  Replies = {IdYes};
  p = 1;
  EXPECT_TRUE(w->ConnectWindow(*light, p, true, true, true, 31));
  EXPECT_EQ(w->WindowAt(1), light);
  EXPECT_EQ(ShelfWindows(*w, w->SlotDescription(1)), 1);
  EXPECT_EQ(Asked.back().Text, "Another sensor is connected at Port 1. Replace it?");
}

TEST_F(Connecting, AFourBitStepMotorGreysItsBitsStepsAndLeavesThemOff) {
  auto w = Open("outputs.box", Activity("[BoxWindow]\nActuators=1\nActuator1=*STEPPER4\n[Connect1]\nActuator=1\n"));
  ASSERT_TRUE(w) << int(SensorLoadError());
  TBoard& board = *w->Board();
  ASSERT_TRUE(w->IsConnected(1, true));
  for (int q = 2; q <= 4; ++q) {
    ASSERT_NE(w->WindowAt(q), nullptr);
    EXPECT_TRUE(w->WindowAt(q)->IsPlaceholder());
    EXPECT_FALSE(w->IsConnected(q, true));
  }
  EXPECT_EQ(board.GetAllOutBits(), 1);  // the first half step
  w->StepMotor(1, -1);
  EXPECT_EQ(w->box->Positions[0].StepIndex, 8);
  EXPECT_EQ(board.GetAllOutBits(), 9);
  w->DisconnectAt(1, true);
  EXPECT_EQ(board.GetAllOutBits(), 0);
  for (int q = 2; q <= 4; ++q) EXPECT_EQ(w->WindowAt(q), nullptr);
}

TEST_F(Connecting, AFreedOutputIsSwitchedOffFromItsOwnBit) {
  auto w = Open("outputs.box", Activity("[BoxWindow]\nActuators=1\nActuator1=*LAMP_D\n[Connect3]\nActuator=1\n"));
  ASSERT_TRUE(w);
  TBoard& board = *w->Board();
  board.SetBit(3);
  board.SetBit(1);
  w->FreeSensorWindowAt(3);
  EXPECT_EQ(board.GetAllOutBits(), 1);
  EXPECT_EQ(w->box->Positions[2].BitsInUse, 0);
  EXPECT_EQ(w->WindowAt(3), nullptr);
}

TEST_F(Connecting, APowerOutputStartsAtItsDefaultWithinTheSlider) {
  auto w = Open("outputs.box", Activity("[BoxWindow]\nActuators=1\nActuator1=*MOTOR_A\n[Connect5]\nActuator=1\n"));
  ASSERT_TRUE(w);
  ASSERT_TRUE(w->IsConnected(5, true));
  EXPECT_DOUBLE_EQ(w->Board()->GetOutVolt(1), 8.0);
}

TEST_F(Connecting, ChangeFlagsReachTheMainWindow) {
  auto w = Open("Bexil4.box", Activity("[BoxWindow]\nSensors=1\nSensor1=*C10A\n[Connect2]\nSensor=1\n"));
  ASSERT_TRUE(w);
  ForgetMainWindowMessages();
  platform::SendMessage(w->Handle(), BoxMessage::Threshold, 2, 0);
  w->FreeSensorWindowAt(2);
  const auto flags = MainWindowGot(BoxMessage::ChannelChanged);
  ASSERT_EQ(flags.size(), 2u);
  EXPECT_EQ(flags[0].LParam, 31);
  EXPECT_EQ(flags[1].WParam, 2u);
  EXPECT_EQ(flags[1].LParam, 127);
  EXPECT_TRUE(w->GetChanged());
}

}  // namespace

namespace {

class GroupRule : public BoxWindowFixture {};

// A three-part sensor on Bexil16's ports of four channels: its first part is moved by the user
// from port 1 to port 2, where a second part already waits.
TEST_F(GroupRule, AMovedLeaderTakesItsPlaceAndTheOthersOfTheNewPortGo) {
  struct TCase {
    bool SecondPartAtOldPort;
    std::vector<std::pair<platform::WPARAM, platform::LPARAM>> Moves;
  };
  for (const TCase& c : {TCase{true, {{1, 5 | 2 << 16}, {2, 6 | 2 << 16}}}, TCase{false, {{1, 5 | 2 << 16}}}}) {
    SCOPED_TRACE(c.SecondPartAtOldPort);
    std::string ini = "[BoxWindow]\nSensors=2\nSensor1=*ACC3D_X\nSensor2=*ACC3D_Y\n[Connect1]\nSensor=1\n[Connect6]\nSensor=2\n";
    if (c.SecondPartAtOldPort) ini += "[Connect2]\nSensor=2\n";
    auto w = Open("Bexil16.box", Activity(ini));
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->IsConnected(6, true));
    tactuatorwindow& leader = *w->WindowAt(1);
    ForgetMainWindowMessages();
    int32_t p = 5;
    ASSERT_TRUE(w->ConnectWindow(leader, p, true, true, true, 31));
    leader.SetPosition(5);
    EXPECT_EQ(w->WindowAt(5), &leader);
    EXPECT_EQ(w->WindowAt(1), nullptr);
    // The second part of the new port is gone: it had no slot to wait in.
    EXPECT_EQ(w->WindowAt(6), nullptr);
    EXPECT_EQ(w->IsConnected(2, true), c.SecondPartAtOldPort);
    std::vector<std::pair<platform::WPARAM, platform::LPARAM>> moves;
    for (const auto& m : MainWindowGot(BoxMessage::ChannelMoved)) moves.emplace_back(m.WParam, m.LParam);
    EXPECT_EQ(moves, c.Moves);
  }
}

TEST_F(GroupRule, TheImagesExampleActivityOpensWithABoxWindow) {
  const fs::path examples = fs::path(KESTO_DEVICE_DIR) / "DataFlash/QXA Kesto Projects/EN/First steps";
  for (const char* name : {"Cart on a slope.qxa", "Cart on a slope.qxr"}) {
    SCOPED_TRACE(name);
    fs::copy_file(examples / name, root_ / "DataFlash/Projects" / name, fs::copy_options::overwrite_existing);
    auto w = Open("Bexil4.box", std::string("\\DataFlash\\Projects\\") + name);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->PositionCount(), 4);
    EXPECT_TRUE(Asked.empty());
  }
}

TEST_F(GroupRule, TheImagesMeasuringActivityHasTheFourSensorsConnected) {
  const fs::path examples = fs::path(KESTO_DEVICE_DIR) / "DataFlash/QXA Kesto Projects/EN/First steps";
  fs::copy_file(examples / "Four sensors.qxa", root_ / "DataFlash/Projects/m.qxa", fs::copy_options::overwrite_existing);
  auto w = Open("Bexil4.box", "\\DataFlash\\Projects\\m.qxa");
  ASSERT_TRUE(w);
  EXPECT_TRUE(Asked.empty());
  const char* ids[] = {"*1EFB438DAA", "*K60A", "*C77Au1", "*K51Au1"};
  for (int32_t p = 1; p <= 4; ++p) {
    ASSERT_NE(w->SensorDescriptionAt(p), nullptr) << p;
    EXPECT_EQ(w->SensorDescriptionAt(p)->FileName, ids[p - 1]);
    EXPECT_EQ(w->SlotOfPosition(p), p);
  }
}

}  // namespace
