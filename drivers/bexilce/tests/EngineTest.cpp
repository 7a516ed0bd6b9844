// The measurement engine on a scripted library: event processing, step runs, the run's own plan,
// and starts whose numbers would overflow.
#include <cmath>
#include <limits>
#include <vector>

#include "drivers/bexilce/tests/DriverFixture.h"

namespace {

ScriptedSensor EventSensor() {
  ScriptedSensor s;
  s.code = u"K1EA";
  s.tweak = [](QZSensorInfo& r) { r.maxRateHz = 100000; };
  return s;
}

TTriggerChannel Source(int channel, std::uint8_t kind = DRV_KIND_ANALOG_IN) {
  TTriggerChannel c{};
  c.Kind = kind;
  c.Channel = static_cast<int16_t>(channel);
  return c;
}

struct Sample {
  double ms;
  float value;
};

// One square sequence: rising at 2, 6 and 8 ms, falling at 4, 7 and 10 ms.
const std::vector<Sample> Square = {{0, 0},    {1, 0}, {2, 4095}, {3, 4095}, {4, 0},   {5, 0},
                                    {6, 4095}, {7, 0}, {8, 4095}, {9, 4095}, {10, 0}, {11, 0}};

// Reads that hand out the samples of port 0, at most `max` at a time, then nothing.
std::function<std::int32_t(int, float*, float*, std::int32_t)> Feed(std::vector<Sample> samples, bool endAfter = false) {
  auto left = std::make_shared<std::vector<Sample>>(std::move(samples));
  return [left, endAfter](int port, float* values, float* times, std::int32_t max) -> std::int32_t {
    if (port != 0) return 0;
    if (left->empty()) return endAfter ? -1 : 0;
    const std::int32_t n = std::min<std::int32_t>(max, static_cast<std::int32_t>(left->size()));
    for (std::int32_t i = 0; i < n; ++i) {
      values[i] = (*left)[static_cast<std::size_t>(i)].value;
      times[i] = static_cast<float>((*left)[static_cast<std::size_t>(i)].ms / 1000.0);
    }
    left->erase(left->begin(), left->begin() + n);
    return n;
  };
}

struct Point {
  double ms, value;
  bool operator==(const Point&) const = default;
  friend void PrintTo(const Point& p, std::ostream* os) { *os << "(" << p.ms << " ms, " << p.value << ")"; }
};

}  // namespace

class EngineTest : public DriverTest {
protected:
  // A K1EA on port A in an activity of the method, with the calibration index that picks its mode.
  void EventPort(std::uint8_t method, int index) {
    sdk.plugged[0] = EventSensor();
    sdk.portKind = {1, 0, 0, 0};
    Start(method);
    ASSERT_EQ(SetInternalCalibration(1, static_cast<int16_t>(index)), 1);
  }
  // Every point of channel 1, times in ms and values in ms for step runs.
  std::vector<Point> Points(double valueScale = 1.0) {
    std::vector<Point> points;
    const int n = Number_Of_Measured();
    for (int i = 1; i <= n; ++i)
      points.push_back({std::round(GetMeasurement(static_cast<int16_t>(i), 0) * 1e4) / 10,
                        std::round(GetMeasurement(static_cast<int16_t>(i), 1) * valueScale * 1e3) / 1e3});
    return points;
  }
};

TEST_F(EngineTest, EdgesBecomeStepPointsByTheEventMode) {
  const struct {
    int index, mode;
    std::vector<Point> points;  // ms, ms
  } cases[] = {
      {1, 4, {{6, 4}, {8, 2}}},
      {2, 8, {{7, 3}, {10, 3}}},
      {3, 32, {{4, 2}, {7, 1}, {10, 2}}},
      {4, 16, {{6, 2}, {8, 1}}},
      {5, 48, {{4, 2}, {6, 2}, {7, 1}, {8, 1}, {10, 2}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    sdk.plugged = {};
    Reload();
    EventPort(bexilce::EventBased, c.index);
    ASSERT_EQ(bexilce::State().eventMode[0], c.mode);
    sdk.read = Feed(Square);
    StartStepMeasurementEx2(Source(1), 0, 100, 0x1, 0, 0, 0, 0, 0, 0.0, 0);
    ASSERT_TRUE(MeasuringIsRunning());
    EXPECT_EQ(sdk.starts.back().periodUs, 100u);
    EXPECT_EQ(sdk.starts.back().durationMs, 2147483647) << "no limit";
    clock.Advance(100);
    EXPECT_EQ(Points(1000.0), c.points);
    AbortMeasurement();
  }
}

TEST_F(EngineTest, AStepRunEndsAfterItsLastPoint) {
  EventPort(bexilce::EventBased, 5);
  sdk.read = Feed(Square);
  StartStepMeasurementEx2(Source(1), 0, 3, 0x1, 0, 0, 0, 0, 0, 0.0, 0);
  clock.Advance(100);
  EXPECT_EQ(Number_Of_Measured(), 3);
  clock.Advance(100);
  Number_Of_Measured();
  EXPECT_FALSE(MeasuringIsRunning()) << "the port ends once the limit is reached";
  EXPECT_EQ(Points(1000.0), (std::vector<Point>{{4, 2}, {6, 2}, {7, 1}}));
  EXPECT_EQ(sdk.Count("MeasureStop"), 1);
}

TEST_F(EngineTest, CountingFollowsTheRateGridAndTheRunKeepsItsOwnPlan) {
  EventPort(bexilce::TimeBased, 1);
  // Oversampled five times at 1 kHz: samples every 0.2 ms, falling edges at 2.8 ms and 5.6 ms.
  std::vector<Sample> samples;
  for (int j = 0; j < 40; ++j) samples.push_back({j * 0.2, (j / 7) % 2 ? 4095.0f : 0.0f});
  sdk.read = Feed(samples);
  StartMeasurement(1000, 10000, 0x1, 0, 0, 0, 0, 0);
  ASSERT_TRUE(MeasuringIsRunning());
  EXPECT_EQ(sdk.starts.back().periodUs, 200u) << "the sample rate, 5 kHz";
  EXPECT_EQ(sdk.planRequests.back(), (SentRequest{0, QZ_REQ_SET_HIGHRATE, 1, 0}));
  // Plans and re-plans during the run: no request, and the run's points stay.
  const std::size_t sent = sdk.requests.size() + sdk.planRequests.size();
  sdk.portKind = {0, 0, 0, 0};
  EXPECT_GT(MaxFrequency(), 0.0);
  const auto options = Options(bexilce::TimeBased, 0, 50);
  SetActivityOptions(options.data(), DRV_OPTIONS_SIZE);
  Connected(DRV_KIND_ANALOG_IN, 1, nullptr);
  EXPECT_EQ(sdk.requests.size() + sdk.planRequests.size(), sent + 1) << "only MaxFrequency's port kind";
  clock.Advance(100);
  EXPECT_EQ(Points(), (std::vector<Point>{{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 1}, {6, 2}, {7, 2}}));
  AbortMeasurement();
}

TEST_F(EngineTest, RatesThatAreNoneStartNothingAndHugeNumbersSaturate) {
  ScriptedSensor fast;
  fast.code = u"C10A";
  fast.tweak = [](QZSensorInfo& r) { r.maxRateHz = 100000; };
  sdk.plugged[0] = fast;
  sdk.portKind = {1, 0, 0, 0};
  Start();
  for (double rate : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    StartMeasurement(rate, 1000, 0x1, 0, 0, 0, 0, 0);
    EXPECT_FALSE(MeasuringIsRunning()) << rate;
  }
  EXPECT_TRUE(sdk.starts.empty());

  constexpr int32_t Longest = std::numeric_limits<int32_t>::max();
  sdk.read = [](int, float*, float*, std::int32_t) { return -1; };
  Notices().clear();
  StartMeasurement(1e300, Longest, 0x1, 0, 0, 0, 0, 0);
  EXPECT_FALSE(MeasuringIsRunning()) << "a fast block is over when the start returns";
  ASSERT_EQ(sdk.starts.size(), 1u);
  EXPECT_EQ(sdk.starts[0].periodUs, 5u);
  EXPECT_EQ(sdk.starts[0].durationMs, Longest);
  EXPECT_EQ(Notices().front(), (Notice{DRVMSG_MODE_FAST, 4, 0x4000, ""}));

  StartMeasurement(100, Longest, 0x1, 0, 0, 0, 0, 0);
  ASSERT_TRUE(MeasuringIsRunning());
  EXPECT_EQ(sdk.starts.back().durationMs, Longest);
  AbortMeasurement();

  SetTriggerConditions(Longest, 1, Source(1), 1e300);
  StartMeasurement(50000, Longest, 0x1, 0, 0, 0, 0, 0);
  ASSERT_TRUE(sdk.starts.back().triggered);
  EXPECT_EQ(sdk.starts.back().durationMs, Longest);
  EXPECT_EQ(sdk.starts.back().preTriggerMs, static_cast<uint32_t>(Longest));
  EXPECT_EQ(sdk.starts.back().level, std::numeric_limits<float>::max());
  EXPECT_EQ(sdk.starts.back().periodUs, 20u) << "100 kHz for one fast port with a trigger, 50 kHz asked";
  AbortMeasurement();
  EXPECT_EQ(Notices().back(), (Notice{DRVMSG_RUN_ENDED, 0, 0x4000, ""}));
}

TEST_F(EngineTest, APointJustPastTheDurationIsStoredAtItAndTheNewestPointAnswersIndexZero) {
  ScriptedSensor fast;
  fast.code = u"C10A";
  fast.tweak = [](QZSensorInfo& r) { r.maxRateHz = 100000; };
  sdk.plugged[0] = fast;
  sdk.portKind = {1, 0, 0, 0};
  Start();
  const float justPast = std::nextafter(2.0f, 3.0f);
  sdk.read = Feed({{0, 1}, {1000, 2}, {justPast * 1000.0, 3}, {2010, 4}});
  StartMeasurement(1, 2000, 0x1, 0, 0, 0, 0, 0);
  ASSERT_TRUE(MeasuringIsRunning());
  EXPECT_EQ(GetMeasurement(0, 1), 0.0) << "no point yet";
  clock.Advance(100);
  EXPECT_EQ(Number_Of_Measured(), 3);
  EXPECT_FALSE(MeasuringIsRunning()) << "the port reached its duration";
  EXPECT_EQ(GetMeasurement(3, 0), 2.0) << "within ten steps of single precision: the duration itself";
  EXPECT_EQ(GetMeasurement(0, 1), 3.0) << "the newest point";
  EXPECT_EQ(GetMeasurement(-5, 0), 2.0);
}

TEST_F(EngineTest, ASlowEventPortBelowFiveHundredHertzIsRefusedWithANotice) {
  ScriptedSensor gate = EventSensor();
  gate.minReadingUs = 2950;
  sdk.plugged[0] = gate;
  Start();
  ASSERT_EQ(SetInternalCalibration(1, 1), 1);
  EXPECT_TRUE(std::isnan(GetMeasurement(0, 1))) << "an event port without points";
  Notices().clear();
  StartMeasurement(10, 1000, 0x1, 0, 0, 0, 0, 0);
  EXPECT_FALSE(MeasuringIsRunning());
  EXPECT_TRUE(sdk.starts.empty());
  EXPECT_EQ(Notices(), (std::vector<Notice>{{DRVMSG_RATE_NOT_REACHED, 1, 0x30, ""}}));
}
