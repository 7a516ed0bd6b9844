// Single, paired and GPS readings through the exports, on the simulated sensors.
#include "sdk/tests/engine/RecognitionFixture.h"

#include <cmath>
#include <cstring>
#include <fstream>

#include "sdk/conversion/ConversionState.h"
#include "sdk/engine/Recognition.h"

using namespace bexil;

namespace {

platform::Signal Constant(double value) {
  platform::Signal s;
  s.value = value;
  return s;
}

// Two-point force calibration: -10000 is -50 N, 10000 is 50 N.
constexpr double NewtonPerCount = 100.0 / 20000.0;

double DewPoint(double t, double rh) {
  const double a = t >= 0 ? 17.62 : 22.46, b = t >= 0 ? 243.12 : 272.62;
  const double g = std::log(rh / 100), q = a * t / (b + t);
  return (q + g) * b / (a - g - q);
}

}  // namespace

class SingleReadingsTest : public RecognitionTest {
 protected:
  // The sensor on port 1 with its signal, recognised.
  void Plug(const std::string& code, const platform::Signal& signal, const std::string& nmeaFile = {}) {
    platform::BoardConfig config;
    config.ports[1].plugged = {{0}};
    config.ports[1].sensor = code;
    config.ports[1].signal = signal;
    if (!nmeaFile.empty()) config.ports[1].nmea = platform::NmeaGroups(nmeaFile);
    Start(config);
    Settle();
    ASSERT_EQ(Context().recognised[1], 1u) << code;
  }

  std::vector<float> Oneshot(int port = 1) {
    std::vector<float> values(4, -7.0f);
    EXPECT_EQ(QZOneshot(static_cast<std::uint32_t>(port), values.data(), 4), 1);
    return values;
  }

  // Controller writes seen on the bus since the logs were cleared.
  std::vector<std::vector<std::uint8_t>> ControllerWrites() {
    std::vector<std::vector<std::uint8_t>> writes;
    for (const auto& t : board->BusLog())
      if (t.write && t.address == 0x71) writes.push_back(t.bytes);
    return writes;
  }
};

TEST_F(SingleReadingsTest, EachSensorReadsItsSignalAtThatMoment) {
  // A ramp shows the moment: 8000 counts and 1000 more a second, read 6 ms after 2.5 s (the
  // settling time the woken sensors get).
  platform::Signal ramp;
  ramp.kind = platform::SignalKind::Ramp;
  ramp.start = 8000;
  ramp.slope = 1000;
  Plug("C10A", ramp);
  clock.Advance((2'500'000 - static_cast<std::int64_t>(clock.Microseconds())) / 1000);
  const float volt = 20.0f / 16383.0f;
  EXPECT_NEAR(Oneshot()[0], 10506 * volt - 10, volt);

  Plug("K60A", Constant(4000));
  EXPECT_NEAR(Oneshot()[0], 20.0, NewtonPerCount);
  Plug("K60A", Constant(-6000));
  EXPECT_NEAR(Oneshot()[0], -30.0, NewtonPerCount) << "signed counts";

  Plug("C77A", Constant(1013.25));
  auto values = Oneshot();
  EXPECT_NEAR(values[0], 1013.25, 0.035) << "within one raw count, about 3 Pa";
  EXPECT_NEAR(values[1], 0.0, 0.2) << "altitude at the reference pressure";
  EXPECT_FLOAT_EQ(values[2], 15.0f);
  EXPECT_EQ(values[3], -7.0f) << "three sub-channels";

  Plug("K51A", Constant(55.5));
  values = Oneshot();
  EXPECT_FLOAT_EQ(values[0], 55.5f);
  EXPECT_FLOAT_EQ(values[1], 20.0f);
  EXPECT_NEAR(values[2], DewPoint(20, 55.5), 0.01);

  // The current sensor's two segments meet at 8192 counts.
  Plug("Z20A", Constant(12000));
  EXPECT_NEAR(Oneshot()[0], (12000.0 - 8192) / 8191, 1.0 / 8191);
  Plug("Z20A", Constant(4000));
  EXPECT_NEAR(Oneshot()[0], 4000.0 / 8192 - 1, 1.0 / 8192);

  // pH 4 at 20000 counts and pH 10 at 45000, from the sensor's own memory.
  Plug("K3CA", Constant(32500));
  EXPECT_NEAR(Oneshot()[0], 7.0, 6.0 / 25000);
}

TEST_F(SingleReadingsTest, EveryOneshotWakesAndSleepsTheControllers) {
  Plug("K60A", Constant(0));
  for (int call = 0; call < 2; ++call) {
    board->ClearLogs();
    Oneshot();
    const auto writes = ControllerWrites();
    ASSERT_GE(writes.size(), 5u);
    EXPECT_EQ(writes[0], (std::vector<std::uint8_t>{0x01, 0x12, 0x52})) << "the wake's first command";
    EXPECT_EQ(writes.back(), (std::vector<std::uint8_t>{'s'})) << "and the sleep after the reading";
    EXPECT_EQ(Library().portsPrepared, 0);
  }
}

TEST_F(SingleReadingsTest, AReadingThatFailsLeavesTheValues) {
  Plug("K60A", Constant(4000));
  for (const auto fault : {platform::BoardFault::Timeout, platform::BoardFault::Nack}) {
    board->SetFault(fault, true);
    float values[4] = {1, 2, 3, 4};
    EXPECT_EQ(QZOneshot(1, values, 4), 0);
    EXPECT_EQ(values[0], 1.0f);
    float normal = 5, fast = 6;
    EXPECT_EQ(QZOneshot_AnD(1, &normal, &fast, 1), 0);
    board->SetFault(fault, false);
  }
  // A port without a recognised sensor, a port beyond 3 and missing arrays answer 0.
  float values[4] = {};
  EXPECT_EQ(QZOneshot(0, values, 4), 0);
  EXPECT_EQ(QZOneshot(4, values, 4), 0);
  EXPECT_EQ(QZOneshot(1, nullptr, 4), 0);
  EXPECT_EQ(QZOneshot_AnD(1, nullptr, values, 1), 0);
  QZClose();
  EXPECT_EQ(QZOneshot(1, values, 4), 0);
  EXPECT_EQ(QZGetLastError(), QZ_ERR_NOTOPEN);
}

TEST_F(SingleReadingsTest, TheCurrentSensorsPairedReadingAndItsFastZeroBaseline) {
  // A calibration memory whose high-rate offsets lie 0.1 below the normal ones: the baseline
  // that recognition measures makes up for it.
  platform::BoardConfig config;
  config.ports[2].plugged = {{0}};
  config.ports[2].sensor = "Z20A";
  config.ports[2].signal = Constant(12000);
  Start(config);
  static const platform::Signal unread;  // the memory reads no signal
  auto chips = platform::MakeSensorChips("Z20A", unread);
  for (auto& c : chips) {
    if (c.address != 0x57) continue;
    auto memory = std::static_pointer_cast<platform::RegisterChip>(c.chip);
    for (std::uint8_t at : {156, 164}) {  // the two high-rate offsets
      float offset;
      std::uint8_t bytes[4];
      for (int i = 0; i < 4; ++i) bytes[i] = memory->Get(static_cast<std::uint8_t>(at + i));
      std::memcpy(&offset, bytes, 4);
      offset -= 0.1f;
      std::memcpy(bytes, &offset, 4);
      for (int i = 0; i < 4; ++i) memory->Set(static_cast<std::uint8_t>(at + i), bytes[i]);
    }
    board->AttachChip(2, 0x57, memory);
  }
  Settle();
  ASSERT_EQ(PortKind(Context(), 2), 2) << "a fast port";
  EXPECT_NEAR(Port(2).fastZeroBaseline, 0.1f, 1e-5f);

  float normal[3] = {}, fast[3] = {};
  ASSERT_EQ(QZOneshot_AnD(2, normal, fast, 3), 1);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(normal[i], (12000.0 - 8192) / 8191, 1.0 / 8191);
    EXPECT_NEAR(fast[i], normal[i], 1e-5) << "the high-rate reading with its baseline";
  }
  // Without the set-up flag the next pass measures nothing.
  Context().portSetup[2] = 0;
  Port(2).fastZeroBaseline = 0.5f;
  board->SetPlugged(2, false);
  Settle();
  board->SetPlugged(2, true);
  Settle();
  EXPECT_EQ(Port(2).fastZeroBaseline, 0.5f);
}

TEST_F(SingleReadingsTest, TheGpsReceiversBurstFillsTheRecordAndTheOneshot) {
  const std::string nmea =
      "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n"
      "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
  Plug("C42A", {}, nmea);
  EXPECT_EQ(Port(1).calibrationKind, 18);
  std::vector<std::uint8_t> text(1000, 0);
  QZGpsRecord records[4]{};
  std::int32_t length = -1;
  ASSERT_EQ(QZReadData_GPS(1, text.data(), records, &length), 1);
  EXPECT_EQ(length, static_cast<std::int32_t>(nmea.size()));
  EXPECT_EQ(std::string(text.begin(), text.begin() + length), nmea);
  EXPECT_EQ(records[1].status, 'A');
  EXPECT_EQ(records[1].satellites, 8);
  EXPECT_EQ(records[1].altitude, 545);
  EXPECT_EQ(records[0].status, 0) << "only the port's record";

  const auto values = Oneshot();
  EXPECT_FLOAT_EQ(values[0], static_cast<float>(48 + 7.038 / 60));
  EXPECT_FLOAT_EQ(values[1], static_cast<float>(11 + 31.0 / 60));
  EXPECT_EQ(values[2], 545.0f);
  EXPECT_FLOAT_EQ(values[3], static_cast<float>(22.4 * 1.852));

  // Another sensor is no receiver; a silent receiver sends no sentence.
  EXPECT_EQ(QZReadData_GPS(0, text.data(), records, &length), 0);
  EXPECT_EQ(QZReadData_GPS(4, text.data(), records, &length), 0);
  Plug("C42A", {});
  EXPECT_EQ(QZReadData_GPS(1, text.data(), records, &length), 0);
  EXPECT_EQ(length, 0);
  board->SetFault(platform::BoardFault::Timeout, true);
  length = -1;
  EXPECT_EQ(QZReadData_GPS(1, text.data(), records, &length), 0);
  EXPECT_EQ(length, -1) << "a burst that never came";
}

TEST_F(SingleReadingsTest, EventAndMotionSensorsGetTheirCommandsFirst) {
  auto singleBytes = [&] {
    std::vector<std::uint8_t> bytes;
    for (const auto& write : ControllerWrites())
      if (write.size() == 1 && write[0] != 's') bytes.push_back(write[0]);
    return bytes;
  };
  // The event-time sensor: its mode's command byte and 17; mode 5 reads the analogue input.
  PlugController(1, "K1EB");
  Settle();
  ASSERT_EQ(Context().recognised[1], 1u);
  Port(1).sensorMode = 3;
  board->ClearLogs();
  float values[4];
  QZOneshot(1, values, 4);
  EXPECT_EQ(singleBytes(), (std::vector<std::uint8_t>{178, 17}));
  EXPECT_EQ(Conversions().eventTimes[1].lastRaw, 0xFFFFFFF6u) << "its event state starts afresh";
  Port(1).sensorMode = 5;
  board->ClearLogs();
  QZOneshot(1, values, 4);
  EXPECT_EQ(singleBytes(), (std::vector<std::uint8_t>{128, 17}));
  EXPECT_EQ(Database().Access(Port(1).accessIndex)->readKind, platform::READ_ADC_DATA);

  // The motion sensor: its rate once, before the first single reading.
  PlugController(1, "K1FB");
  Settle();
  board->ClearLogs();
  QZOneshot(1, values, 4);
  QZOneshot(1, values, 4);
  EXPECT_EQ(singleBytes(), (std::vector<std::uint8_t>{133}));
}
