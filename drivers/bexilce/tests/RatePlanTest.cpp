// Rate planning and the integration times on a scripted library.
#include <cmath>
#include <limits>

#include "drivers/bexilce/RatePlan.h"
#include "drivers/bexilce/tests/DriverFixture.h"

namespace {

ScriptedSensor Rated(std::u16string code, int maxRate, int minReadingUs = 0) {
  ScriptedSensor s;
  s.code = std::move(code);
  s.minReadingUs = minReadingUs;
  s.tweak = [maxRate](QZSensorInfo& r) { r.maxRateHz = maxRate; };
  return s;
}

constexpr double Nan = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

}  // namespace

TEST_F(DriverTest, PlansCapFastPortsGiveSlowOnesTheirBusTimeAndRefuseRatesThatAreNone) {
  struct Port {
    std::u16string code;
    int maxRate, minReadingUs;
    std::uint32_t kind;
    std::int32_t eventMode;
  };
  const struct Case {
    const char* what;
    std::vector<Port> ports;
    bool trigger;
    double rate;
    bool planned;
    double rateOut, sampleRate;
    bool oversampling, equalRates;
    std::uint32_t commonSet, ownRateSet;
    std::uint32_t period1;
  } cases[] = {
      {"two fast", {{u"F", 100000, 0, 1, 0}, {u"F", 100000, 0, 2, 0}}, false, 150000, true, 100000, 100000, false, false, 3, 0, 10},
      {"two fast, trigger", {{u"F", 100000, 0, 1, 0}, {u"F", 100000, 0, 2, 0}}, true, 150000, true, 50000, 50000, false, false, 3, 0, 20},
      {"fast event port, trigger", {{u"F", 100000, 0, 1, 2}}, true, 50000, true, 10000, 10000, false, true, 1, 0, 100},
      {"fast event port at 1000", {{u"F", 100000, 0, 1, 2}}, false, 1000, true, 1000, 5000, true, false, 1, 0, 1000},
      {"fast event port at 6000", {{u"F", 100000, 0, 1, 2}}, false, 6000, true, 6000, 6000, false, true, 1, 0, 167},
      {"slow sensor", {{u"S", 200, 1950, 0, 0}}, false, 1000, true, 200, 200, false, false, 1, 0, 5000},
      {"slow, bus bound", {{u"S", 1000, 950, 0, 0}, {u"S", 1000, 950, 0, 0}}, false, 1000, true, 500, 500, false, false, 3, 0, 2000},
      {"a kind that fails is slow", {{u"S", 1000, 0, 999, 0}}, false, 50, true, 50, 50, false, false, 1, 0, 20000},
      {"own rate", {{u"S", 1000, 0, 0, 0}, {u"B", 20, 0, 0, 0}}, false, 40, true, 40, 40, false, false, 1, 2, 25000},
      {"unreachable rate", {{u"S", 1000, 0, 0, 0}}, false, 2147483647.0, true, 1000, 1000, false, false, 1, 0, 1000},
      {"no sensor", {}, false, 100, false, 200000, 200000, false, false, 0, 0, 0},
      {"rate 0", {{u"F", 100000, 0, 1, 0}}, false, 0, false, 0, 0, false, false, 0, 0, 0},
      {"rate -1", {{u"F", 100000, 0, 1, 0}}, false, -1, false, -1, 0, false, false, 0, 0, 0},
      {"rate NaN", {{u"S", 100, 0, 0, 0}}, false, Nan, false, Nan, 0, false, false, 0, 0, 0},
      {"rate infinite", {{u"S", 100, 0, 0, 0}}, false, Inf, false, Inf, 0, false, false, 0, 0, 0},
      {"rate 1e300", {{u"F", 100000, 0, 1, 0}}, false, 1e300, true, 200000, 200000, false, false, 1, 0, 5},
      {"a slow port without a rate", {{u"S", 0, 0, 0, 0}}, false, 10, false, 10, 0, false, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sdk.plugged = {};
    sdk.portKind = {};
    Reload();
    for (std::size_t p = 0; p < c.ports.size(); ++p) {
      sdk.plugged[p] = Rated(c.ports[p].code, c.ports[p].maxRate, c.ports[p].minReadingUs);
      sdk.portKind[p] = c.ports[p].kind;
    }
    // The bus gives a barometer of 20 Hz its own 50 ms.
    sdk.multiRate = [](std::uint32_t mask, const std::int32_t* in, std::uint32_t* out) {
      for (std::size_t p = 0; p < 4; ++p) out[p] = (mask >> p) & 1 ? static_cast<std::uint32_t>(in[p]) : 0;
      return 1;
    };
    Start();
    for (std::size_t p = 0; p < c.ports.size(); ++p) bexilce::State().eventMode[p] = c.ports[p].eventMode;
    bexilce::State().triggerFlag = c.trigger;
    bexilce::RatePlan plan;
    plan.mask = 0xFF;
    plan.rate = c.rate;
    EXPECT_EQ(bexilce::Plan(plan), c.planned);
    if (std::isnan(c.rateOut))
      EXPECT_TRUE(std::isnan(plan.rate));
    else
      EXPECT_DOUBLE_EQ(plan.rate, c.rateOut);
    if (!c.planned) {
      EXPECT_EQ(plan.commonSet | plan.ownRateSet, 0u);
      continue;
    }
    EXPECT_DOUBLE_EQ(plan.sampleRate, c.sampleRate);
    EXPECT_EQ(plan.oversampling, c.oversampling);
    EXPECT_EQ(plan.equalRates, c.equalRates);
    EXPECT_EQ(plan.commonSet, c.commonSet);
    EXPECT_EQ(plan.ownRateSet, c.ownRateSet);
    EXPECT_EQ(plan.mask, c.commonSet | c.ownRateSet);
    EXPECT_EQ(plan.periodsUs[0], c.period1);
  }
}

TEST_F(DriverTest, TheMultiRateCheckDecidesWhichSlowPortsShareTheCommonRate) {
  sdk.plugged[0] = Rated(u"S", 1000);
  sdk.plugged[1] = Rated(u"B", 20);
  std::uint32_t second = 50000;
  sdk.multiRate = [&](std::uint32_t, const std::int32_t*, std::uint32_t* out) {
    out[0] = 25000;
    out[1] = second;
    out[2] = out[3] = 0;
    return 1;
  };
  Start();
  bexilce::RatePlan plan;
  plan.mask = 15;
  plan.rate = 40;
  ASSERT_TRUE(bexilce::Plan(plan));
  EXPECT_EQ(plan.ownRateSet, 2u) << "20 Hz differs from 40 Hz";
  second = 25000;
  ASSERT_TRUE(bexilce::Plan(plan));
  EXPECT_EQ(plan.commonSet, 3u) << "one rate after all";
  EXPECT_EQ(plan.ownRateSet, 0u);
  second = 0;
  EXPECT_FALSE(bexilce::Plan(plan)) << "a period of 0 is a failed plan";
  EXPECT_EQ(plan.mask, 0u);
  sdk.multiRate = [](std::uint32_t, const std::int32_t*, std::uint32_t*) { return 0; };
  plan.mask = 15;
  EXPECT_FALSE(bexilce::Plan(plan));
}

TEST_F(DriverTest, IntegrationTimesFollowThePeriodAndTheHighRateTheSampleRate) {
  sdk.plugged[0] = Rated(u"C23B", 1000);
  sdk.plugged[1] = Rated(u"C18A", 1000);
  Start();
  const struct {
    double rate;
    std::uintptr_t c23, c18;
    std::uintptr_t highRate;
  } cases[] = {
      {10, 1, 2, 0},   // 100 ms: 20 ms, 70 ms
      {0, 0, 0, 99},   // no rate: the longest times, no high-rate request
      {500, 2, 1, 0},  // 2 ms fits none: the shortest ones
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    sdk.requests.clear();
    sdk.planRequests.clear();
    bexilce::Replan(c.rate);
    EXPECT_EQ(sdk.requests, (std::vector<SentRequest>{{0, QZ_REQ_SET_INTEGRATIONTIME_C23, c.c23, 0},
                                                      {1, QZ_REQ_SET_INTEGRATIONTIME_C18, c.c18, 0}}));
    if (c.highRate == 99)
      EXPECT_TRUE(sdk.planRequests.empty());
    else
      EXPECT_EQ(sdk.planRequests.back(), (SentRequest{0, QZ_REQ_SET_HIGHRATE, c.highRate, 0}));
  }
  // Rates above 1000 Hz ask for the high rate.
  sdk.portKind = {1, 1, 0, 0};
  bexilce::Replan(5000);
  EXPECT_EQ(sdk.planRequests.back(), (SentRequest{0, QZ_REQ_SET_HIGHRATE, 1, 0}));
}

TEST_F(DriverTest, MaxFrequencyIsThePlanForAnUnreachableRate) {
  EXPECT_DOUBLE_EQ(MaxFrequency(), 200000.0) << "not connected";
  Start();
  EXPECT_DOUBLE_EQ(MaxFrequency(), 200000.0) << "no sensor";
  sdk.Plug(1, Rated(u"S", 200, 1950));
  Detect(1);
  EXPECT_DOUBLE_EQ(MaxFrequency(), 200.0);
}
