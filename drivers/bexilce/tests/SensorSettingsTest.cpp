// Sensor settings (units, the K1EB modes, the K1EA event processing) and the user calibration
// on a scripted library.
#include <bit>
#include <cfloat>
#include <cmath>
#include <limits>

#include "drivers/bexilce/tests/DriverFixture.h"

namespace {

ScriptedSensor Sensor(std::u16string code, int subChannels, std::array<int, 4> units, int points = 0) {
  ScriptedSensor s;
  s.code = std::move(code);
  s.subChannels = subChannels;
  s.units = units;
  s.calibrationPoints = points;
  return s;
}

SentRequest Unit(std::uint32_t port, std::uintptr_t sub, std::uint32_t unit) {
  return {port, QZ_REQ_SET_SENSORUNIT, sub, unit};
}
SentRequest Mode(std::uint32_t port, std::uintptr_t mode) { return {port, QZ_REQ_SET_SENSORMODE, mode, 0}; }

}  // namespace

TEST_F(DriverTest, AnIndexSelectsAUnitOrAModeOrIsKeptForALaterSensor) {
  sdk.Plug(1, Sensor(u"TWO", 2, {1, 3, 1, 1}));
  sdk.Plug(2, Sensor(u"K1EB", 1, {4, 0, 0, 0}));
  sdk.Plug(3, Sensor(u"K1EB", 1, {3, 0, 0, 0}));
  Start();
  const struct {
    int channel, index;
    bool answer;
    int stored;  // the channel's index afterwards
    std::vector<SentRequest> sent;
  } cases[] = {
      {1, 0, false, 0, {}},            // one unit: no default
      {2, 0, true, 1, {Unit(0, 2, 1)}},  // three units: the first
      {2, 3, true, 3, {Unit(0, 2, 3)}},
      {2, 4, true, 4, {}},              // beyond its units: kept, nothing sent
      {2, 5, false, 4, {}},             // above 4 only for the event sensor
      {2, -1, false, 4, {}},
      {3, 2, true, 2, {}},              // no such sub-channel yet
      {5, 1, true, 1, {Mode(1, 0)}},
      {5, 2, true, 2, {Mode(1, 4)}},
      {5, 3, true, 3, {Mode(1, 5)}},
      {5, 4, false, 4, {}},             // four units, but no fourth mode
      {9, 4, true, 4, {}},              // three units: nothing to send
      {13, 2, true, 2, {}},             // an empty port keeps it for later
      {13, 5, false, 2, {}},
      {0, 1, false, 0, {}},
      {17, 1, false, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.channel) + ", " + std::to_string(c.index));
    sdk.requests.clear();
    EXPECT_EQ(SetInternalCalibration(static_cast<int16_t>(c.channel), static_cast<int16_t>(c.index)), c.answer);
    if (c.channel >= 1 && c.channel <= 16) {
      EXPECT_EQ(bexilce::State().calibrationIndex[static_cast<std::size_t>(c.channel - 1)], c.stored);
    }
    EXPECT_EQ(sdk.requests, c.sent);
  }

  sdk.answer = [](const SentRequest&, void*) { return 0; };
  EXPECT_FALSE(SetInternalCalibration(2, 2)) << "a refused request";
  EXPECT_EQ(bexilce::State().calibrationIndex[1], 2) << "keeps the accepted index";
  sdk.answer = nullptr;
  sdk.throwsIn = "Request";
  sdk.throwAfter = sdk.Count("Request");
  EXPECT_FALSE(SetInternalCalibration(2, 1));
  sdk.throwsIn.clear();

  bexilce::CloseConnection();
  EXPECT_FALSE(SetInternalCalibration(2, 1)) << "not open";
}

TEST_F(DriverTest, TheEventSensorCountsInATimeBasedActivityAndTimesEdgesInAnEventBasedOne) {
  sdk.Plug(1, Sensor(u"K1EA", 1, {1, 0, 0, 0}));
  Start(bexilce::TimeBased);
  const bexilce::DriverState& state = bexilce::State();
  const struct {
    int index, mode;
    double scale;
  } counting[] = {{1, 2, 1.0}, {2, 2, 0.0205}, {3, 2, 0.04}, {4, 0, 0.04}, {0, 2, 1.0}, {5, 0, 1.0}};
  for (const auto& c : counting) {
    EXPECT_TRUE(SetInternalCalibration(1, static_cast<int16_t>(c.index))) << c.index;
    EXPECT_EQ(state.eventMode[0], c.mode) << c.index;
    EXPECT_DOUBLE_EQ(state.countScale[0], c.scale) << c.index;
  }
  EXPECT_EQ(state.eventThreshold[0], 1000.0);
  EXPECT_EQ(state.stepRate, 0);

  const auto options = Options(bexilce::EventBased);
  SetActivityOptions(options.data(), DRV_OPTIONS_SIZE);
  const std::pair<int, int> timing[] = {{1, 4}, {2, 8}, {3, 32}, {4, 16}, {5, 48}, {6, 4}, {0, 4}};
  for (const auto& [index, mode] : timing) {
    EXPECT_TRUE(SetInternalCalibration(1, static_cast<int16_t>(index))) << index;
    EXPECT_EQ(state.eventMode[0], mode) << index;
  }
  EXPECT_EQ(state.stepRate, 10000);
  EXPECT_EQ(state.eventThreshold[0], 1000.0);
  EXPECT_TRUE(sdk.requests.size() == 1) << "only the power time-outs: nothing reaches the sensor";
}

TEST_F(DriverTest, TheUserCalibrationEntriesAskTheSensorAndReopenAfterwards) {
  WriteUids("[uids]\nK60A=FORCE\n");
  Reload();
  sdk.Plug(1, Sensor(u"C10A", 1, {1, 0, 0, 0}));
  sdk.Plug(2, Sensor(u"K60A", 1, {1, 0, 0, 0}, 2));
  Start();
  EXPECT_EQ(GetNumUserCalibrationPoints(5), 2);
  EXPECT_EQ(GetNumUserCalibrationPoints(8), 2) << "the port counts";
  for (int32_t channel : {1, 9, 0, 17, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()}) {
    EXPECT_EQ(GetNumUserCalibrationPoints(channel), 0) << channel;
    EXPECT_EQ(HasUserCalibration(channel), 0) << channel;
  }
  sdk.requests.clear();
  EXPECT_EQ(HasUserCalibration(5), 1);
  EXPECT_EQ(sdk.requests.size(), 1u);

  double refs[5] = {9, 9, 9, 9, -77};
  EXPECT_EQ(StartUserCalibration(5, refs), 1);
  EXPECT_EQ(std::vector<double>(refs, refs + 5), (std::vector<double>{1.5, 2.5, 3.5, 4.5, -77})) << "four of seven";
  EXPECT_EQ(StartUserCalibration(1, refs), 0) << "no calibration points";
  EXPECT_EQ(std::vector<double>(refs, refs + 5), (std::vector<double>{0, 0, 0, 0, -77}));
  EXPECT_EQ(StartUserCalibration(5, nullptr), 1);

  sdk.requests.clear();
  EXPECT_EQ(DoUserCalibration(5, 1, 2.5), 1);
  EXPECT_EQ(DoUserCalibration(6, 4, -FLT_MAX), 1);
  for (double refused : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e39}) EXPECT_EQ(DoUserCalibration(5, 2, refused), 0);
  for (int32_t point : {0, 5, -1}) EXPECT_EQ(DoUserCalibration(5, point, 1.0), 0) << point;
  EXPECT_EQ(sdk.requests, (std::vector<SentRequest>{{1, QZ_REQ_SET_USERCALIBRATION, std::bit_cast<uint32_t>(2.5f), 0},
                                                  {1, QZ_REQ_SET_USERCALIBRATION, std::bit_cast<uint32_t>(-FLT_MAX), 3}}));

  // Finishing writes, reopens and detects again: the sensor is there at once.
  sdk.calls.clear();
  sdk.requests.clear();
  EXPECT_EQ(FinishUserCalibration(5), 1);
  EXPECT_EQ(sdk.requests.front(), (SentRequest{1, QZ_REQ_APPLY_USERCALIBRATION, 0, 0}));
  EXPECT_EQ(sdk.Count("Close"), 1);
  EXPECT_EQ(sdk.Count("Open"), 1);
  EXPECT_EQ(Detect(5), (std::pair<int, std::string>{-2, "FORCE"})) << "not held back by the pacing";

  sdk.requests.clear();
  EXPECT_EQ(DeleteUserCalibration(5), 1);
  EXPECT_EQ(sdk.requests.front(), (SentRequest{1, QZ_REQ_DELETE_USERCALIBRATION, 0, 0}));
  sdk.openAnswer = 0;
  EXPECT_EQ(FinishUserCalibration(5), 0) << "written, but the connection did not come back";
  EXPECT_EQ(sdk.requests.back().code, QZ_REQ_APPLY_USERCALIBRATION);
  EXPECT_EQ(GetNumUserCalibrationPoints(5), 0);
}

TEST_F(DriverTest, TheUserCalibrationEntriesRefuseDuringARunAndOnARefusal) {
  sdk.Plug(2, Sensor(u"K60A", 1, {1, 0, 0, 0}, 2));
  Start();
  sdk.requests.clear();
  bexilce::State().runActive = true;
  double refs[4];
  EXPECT_EQ(GetNumUserCalibrationPoints(5), 0);
  EXPECT_EQ(HasUserCalibration(5), 0);
  EXPECT_EQ(StartUserCalibration(5, refs), 0);
  EXPECT_EQ(DoUserCalibration(5, 1, 1.0), 0);
  EXPECT_EQ(FinishUserCalibration(5), 0);
  EXPECT_EQ(DeleteUserCalibration(5), 0);
  EXPECT_TRUE(sdk.requests.empty());
  bexilce::State().runActive = false;

  sdk.answer = [](const SentRequest& r, void* data) {
    if (r.code == QZ_REQ_HAS_USERCALIBRATION) *static_cast<int32_t*>(data) = 0;
    return r.code == QZ_REQ_HAS_USERCALIBRATION ? 1 : 0;
  };
  EXPECT_EQ(HasUserCalibration(5), 0) << "the sensor holds none";
  EXPECT_EQ(StartUserCalibration(5, refs), 0);
  EXPECT_EQ(refs[3], 0.0);
  EXPECT_EQ(DoUserCalibration(5, 1, 1.0), 0);
  EXPECT_EQ(DeleteUserCalibration(5), 0);
  EXPECT_EQ(sdk.Count("Open"), 2) << "reopened all the same";
}
