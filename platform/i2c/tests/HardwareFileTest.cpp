/*
 * Evaluates signals at chosen moments, then feeds hardware-file text to the parser and compares
 * the resulting board settings or the line carried by the error. Parsing needs only a string until
 * the text names a csv or Nmea file; such names are device paths, looked up below a test root made
 * on disk. The last cases go through real files: one hardware.ini placed in that root and the one
 * kept in the source tree.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/ce/DevicePaths.h"
#include "platform/i2c/HardwareFile.h"
#include "platform/i2c/Signal.h"

#include "testing/DeviceRoot.h"

using namespace platform;

TEST(Signal, EachKindFollowsItsFormula) {
  auto make = [](SignalKind kind) {
    Signal s;
    s.kind = kind;
    return s;
  };
  Signal constant = make(SignalKind::Constant);
  constant.value = 42;
  Signal step = make(SignalKind::Step);
  step.low = 1;
  step.high = 9;
  step.at = 2;
  Signal ramp = make(SignalKind::Ramp);
  ramp.start = 10;
  ramp.slope = -4;
  Signal sine = make(SignalKind::Sine);
  // Phase is in degrees: at t = 0 the value is 100 + 50 * sin(90) = 150. At 0.25 Hz a cycle takes
  // 4 s, so t = 2 is half a cycle later and gives 100 - 50 = 50.
  sine.offset = 100;
  sine.amplitude = 50;
  sine.frequency = 0.25;
  sine.phase = 90;
  Signal square = make(SignalKind::Square);
  square.low = -1;
  square.high = 1;
  // A cycle lasts 0.5 s and a duty of 0.25 keeps it high for the first 0.125 s, so the cases at
  // 0.124 and 0.126 sit on either side of the edge and 0.5 begins the next cycle.
  square.frequency = 2;
  square.duty = 0.25;
  Signal csv = make(SignalKind::Csv);
  // Two points at t = 3 make a jump. Between points the value is interpolated, so 3.5 lies halfway
  // from 50 to 0 and gives 25; before the first point and after the last the end values hold.
  csv.points = {{1, 10}, {3, 30}, {3, 50}, {4, 0}};

  struct Case {
    const Signal& signal;
    double t;
    double expected;
  };
  const Case cases[] = {
      {constant, 7, 42}, {step, 1.999, 1}, {step, 2, 9},       {ramp, 2.5, 0},      {sine, 0, 150},
      {sine, 2, 50},     {square, 0, 1},   {square, 0.124, 1}, {square, 0.126, -1}, {square, 0.5, 1},
      {csv, 0, 10},      {csv, 2, 20},     {csv, 3.5, 25},     {csv, 9, 0},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.signal.Value(c.t), c.expected, 1e-9) << "t = " << c.t;
}

TEST(Signal, NoiseIsAFixedFunctionOfSeedAndTimeWithItsMeanAndDeviation) {
  Signal noise;
  noise.kind = SignalKind::Noise;
  noise.mean = 5;
  noise.deviation = 2;
  noise.seed = 11;
  Signal other = noise;
  other.seed = 12;
  // Exact comparison of doubles is meant here: a value depends on nothing but the settings and the
  // time, so asking twice must give identical bits.
  EXPECT_EQ(noise.Value(1.5), noise.Value(1.5));
  EXPECT_NE(noise.Value(1.5), other.Value(1.5));
  double sum = 0, squares = 0;
  const int n = 20000;
  for (int i = 0; i < n; ++i) {
    const double v = noise.Value(i * 1e-4);
    sum += v;
    squares += v * v;
  }
  // With 20000 draws of deviation 2 the mean strays by about 2 / sqrt(20000) = 0.014, well inside
  // the tolerance of 0.05. The seed is fixed, so the outcome does not vary between runs.
  const double mean = sum / n;
  EXPECT_NEAR(mean, 5, 0.05);
  EXPECT_NEAR(std::sqrt(squares / n - mean * mean), 2, 0.05);
}

TEST(Signal, CsvRowsAreCheckedAndBounded) {
  // One text covers the tolerated forms: a heading row, both line endings, a blank line, a space
  // after the separator, and a semicolon as separator.
  const auto rows = ParseSignalCsv("time,value\r\n0, 1\n\n0.5;2.5\n");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1], std::make_pair(0.5, 2.5));
  // In turn: no text, a heading without rows, a missing column, time running backwards, words
  // after the first row, and a value that is not finite.
  for (const char* bad : {"", "t,v\n", "0,1\n0.5\n", "1,1\n0.5,2\n", "0,1\nx,2\n", "0,nan\n"})
    EXPECT_THROW(ParseSignalCsv(bad), std::invalid_argument) << bad;
  std::string many;
  // The loop includes the limit itself, so the text holds one row too many.
  for (std::size_t i = 0; i <= MaxSignalCsvRows; ++i) many += "0,0\n";
  EXPECT_THROW(ParseSignalCsv(many), std::invalid_argument);
}

TEST(HardwareFile, ReadsTheBoardThePortsAndTheirSignals) {
  // Section and key names match in whatever case they are written, and numbers may be decimal,
  // hexadecimal or carry a plus sign. The Sound and Power sections hold keys that would be faults
  // in a board or port section.
  const BoardConfig c = ParseHardwareFile(
      "; a comment\n"
      "[board]\n"
      "Version = 20120304\n"
      "SETTLEMS = 50   ; inline\n"
      "Keys = 0x11\n"
      "KeyChanges = 3:0, 1.5 : 0x01\n"
      "\n"
      "# another comment\n"
      "[Sound]   ; the sound input's, skipped here whatever it holds\n"
      "Source = tone\n"
      "Anything = at all\n"
      "[Power]   ; the power status's, skipped too\n"
      "Source = battery\n"
      "[Port3]\n"
      "Plugged = 0-2.5, 10-\n"
      "Signal = Square\n"
      "Low = 100\n"
      "High = +200\n"
      "Frequency = 5\n"
      "Seed = 99\n");
  EXPECT_EQ(c.version, 20120304u);
  EXPECT_EQ(c.settleMs, 50u);
  EXPECT_EQ(c.keys, 0x11u);
  ASSERT_EQ(c.keyChanges.size(), 2u);
  EXPECT_EQ(c.keyChanges[0].at, 1.5) << "in time order";
  EXPECT_EQ(c.keyChanges[0].keys, 1u);
  const PortConfig& port = c.ports[3];
  ASSERT_EQ(port.plugged.size(), 2u);
  EXPECT_EQ(port.plugged[0].to, 2.5);
  EXPECT_EQ(port.plugged[1].from, 10);
  // An interval written without an end, as in "10-", runs to infinity.
  EXPECT_TRUE(std::isinf(port.plugged[1].to));
  EXPECT_EQ(port.signal.kind, SignalKind::Square);
  EXPECT_EQ(port.signal.high, 200);
  EXPECT_EQ(port.signal.seed, 99u);
  EXPECT_TRUE(c.ports[0].plugged.empty());

  // The first name in a sensor list becomes the port's sensor and the rest go to laterSensors in
  // their written order.
  const PortConfig swapping = ParseHardwareFile("[Port1]\nPlugged = 0-5, 5-\nRepeat = 12.5\nSensor = C10A, K60A\n").ports[1];
  EXPECT_EQ(swapping.repeat, 12.5);
  EXPECT_EQ(swapping.sensor, "C10A");
  EXPECT_EQ(swapping.laterSensors, std::vector<std::string>{"K60A"});
}

TEST(HardwareFile, FaultsNameTheirLine) {
  struct Case {
    const char* text;
    int line;
  };
  const Case cases[] = {
      {"Version = 1\n", 1},
      {"[Board]\n[Port4]\n", 2},
      {"[Board]\nVersion\n", 2},
      {"[Board]\nVersion = -1\n", 2},
      {"[Board]\nVersion = 0x1FFFFFFFF\n", 2},
      {"[Board]\nColour = red\n", 2},
      {"[Port0]\n\nSignal = wobble\n", 3},
      {"[Port0]\nPlugged = 5-2\n", 2},
      {"[Port0]\nPlugged = 5\n", 2},
      {"[Port0]\nAmplitude = 1e999\n", 2},
      {"[Board]\nKeyChanges = 1\n", 2},
      {"[Port1]\nSignal = csv\n", 2},
      {"[Port1\n", 1},
      {"[Port2]\nPlugged = 0-\nSensor = X99\n", 3},
      {"[Port2]\nSensor = c77a\n", 2},
      {"[Port2]\nSensor = C10A, X99\n", 2},
      {"[Port2]\nRepeat = 0\n", 2},
      {"[Port2]\nPlugged = 0-1, 30-\nRepeat = 20\n", 3},
  };
  for (const Case& c : cases) {
    try {
      ParseHardwareFile(c.text);
      // Reached only if the parser returned normally. An exception of another type is not caught
      // below and fails the test as well.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const HardwareFileError& e) {
      EXPECT_EQ(e.Line(), c.line) << c.text << " -> " << e.what();
    }
  }
}

TEST(HardwareFile, CsvFilesAreDevicePathsInsideTheRoot) {
  const harness::DeviceRoot device("hw");
  const std::filesystem::path& root = device.Root();
  std::filesystem::create_directories(root / "DataFlash");
  // The temporary stream closes at the end of the statement, which puts the rows on disk before
  // the parser opens the file.
  std::ofstream(root / "DataFlash" / "Wave.csv") << "0,1\n1,3\n";

  // The folder and file were created with capitals but are named in lower case here, so the lookup
  // must ignore case as device paths do.
  const BoardConfig c = ParseHardwareFile("[Port2]\nSignal = csv\nFile = \\dataflash\\wave.csv\n");
  EXPECT_NEAR(c.ports[2].signal.Value(0.5), 2, 1e-12);
  // A path that climbs above the root is refused with the same error type as a file that does not
  // exist.
  EXPECT_THROW(ParseHardwareFile("[Port2]\nSignal = csv\nFile = \\..\\..\\etc\\passwd\n"), HardwareFileError);
  EXPECT_THROW(ParseHardwareFile("[Port2]\nSignal = csv\nFile = \\DataFlash\\missing.csv\n"), HardwareFileError);

  std::ofstream(root / "DataFlash" / "Fix.nmea") << "$GPRMC,1\r\n$GPGGA,1\r\n$GPRMC,2\r\n";
  const BoardConfig gps = ParseHardwareFile("[Port1]\nSensor = C42A\nNmea = \\DataFlash\\fix.nmea\n");
  // A new group starts at each $GPRMC sentence, so the $GPGGA line stays with the sentence before
  // it.
  EXPECT_EQ(gps.ports[1].nmea, (std::vector<std::string>{"$GPRMC,1\r\n$GPGGA,1\r\n", "$GPRMC,2\r\n"}));
  EXPECT_THROW(ParseHardwareFile("[Port1]\nNmea = \\..\\outside.nmea\n"), HardwareFileError);
  EXPECT_THROW(ParseHardwareFile("[Port1]\nNmea = \\DataFlash\\missing.nmea\n"), HardwareFileError);

  std::ofstream(root / "hardware.ini") << "[Port0]\nPlugged = 0-\n";
  EXPECT_EQ(LoadHardwareFile().ports[0].plugged.size(), 1u);
}

TEST(HardwareFile, TheShippedFileParses) {
  // Binary mode hands the parser the line endings as they are stored.
  std::ifstream in(std::string(KESTO_SOURCE_DIR) + "/device/hardware.ini", std::ios::binary);
  ASSERT_TRUE(in.is_open());
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  const BoardConfig c = ParseHardwareFile(text);
  EXPECT_GE(c.version, 20110401u);
  EXPECT_FALSE(c.ports[0].plugged.empty());
  for (const PortConfig& port : c.ports) EXPECT_FALSE(port.sensor.empty()) << "every port carries a sensor";
  EXPECT_EQ(ParseHardwareFile("[Port1]\nSensor = K60A\n").ports[1].sensor, "K60A");
}
