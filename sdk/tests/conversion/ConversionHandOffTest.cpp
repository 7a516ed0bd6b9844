// Filling the conversion record from a port and its sensor's access record.
#include <gtest/gtest.h>

#include <cstring>

#include "sdk/conversion/ConversionHandOff.h"
#include "sdk/tests/SdkFixture.h"

using namespace bexil;

namespace {

template <class T>
void Put(QZPortState& port, std::size_t at, T value) {
  std::memcpy(port.calibrationMirror + at, &value, sizeof value);
}

struct HandOff : ::testing::Test {
  QZPortState port;
  QZAccessRecord access{};
  ConversionParameters record{};

  void SetUp() override {
    access.byteCount = 2;
    access.readCount = 3;
    access.subChannelCount = 2;
    access.isSigned = 1;
    access.rawMax = 32767;
    access.rawMin = -32768;
    access.rawOffset = 5;
    access.unitCount = 3;
    for (int u = 0; u < 3; ++u) {
      access.scale[u] = 1.5f + static_cast<float>(u);
      access.offset[u] = -1.0f - static_cast<float>(u);
      access.units[u].rangeMin = -10.0f * static_cast<float>(u + 1);
      access.units[u].rangeMax = 10.0f * static_cast<float>(u + 1);
    }
    access.subChannelUnits[0][0] = 1;
    access.subChannelUnits[1][0] = 2;
    access.subChannelUnits[1][1] = 3;
    port.calibrationKind = 12;
    port.conversionWord = 44;
    port.scale = 1.0f;
    port.timeScale = 1.0f;
  }
  void Fill(bool fastMode = false, float period = 0) {
    FillConversionParameters(port, access, fastMode, period, record);
  }
};

}  // namespace

TEST_F(HandOff, WordsFromThePortAndItsAccessRecord) {
  port.currentSubChannel = 1;
  port.selectedUnit[1] = 1;
  port.sensorMode = 2;
  port.readingFlag = 1;
  port.scale = 0.5f;
  port.timeOffset = 3;
  port.timeScale = 2;
  Fill();
  const struct {
    int word;
    std::int32_t value;
  } ints[] = {{PItemWidth, 2}, {PItemCount, 3}, {PSubChannels, 2}, {PType, 12},     {PPortWord, 44},
              {PSigned, 1},    {6, 32767},      {7, -32768},      {8, 5},           {PUnits + 1, 1},
              {PSubChannel, 1}, {PAllSubChannels, 1}, {PMode, 2},  {PHighRate, 0}};
  for (const auto& c : ints) EXPECT_EQ(record.Int(c.word), c.value) << "P" << c.word;
  // Unit number 3 of sub-channel 1's list.
  EXPECT_EQ(record.Float(PGain), 3.5f);
  EXPECT_EQ(record.Float(POffset), -3.0f);
  EXPECT_EQ(record.Float(PUnitMin), -30.0f);
  EXPECT_EQ(record.Float(PUnitMax), 30.0f);
  EXPECT_EQ(record.Float(PScale), 0.5f);
  EXPECT_FLOAT_EQ(record.Float(PTimeFactor), 2e-6f);
  EXPECT_EQ(record.Float(PTimeOffset), 3.0f);

  // A list entry of 0, or one beyond the unit count, converts with a zero unit.
  for (std::int32_t entry : {0, 4}) {
    access.subChannelUnits[1][1] = entry;
    Fill();
    EXPECT_EQ(record.Float(PGain), 0.0f) << entry;
    EXPECT_EQ(record.Float(PUnitMax), 0.0f) << entry;
  }
  port.currentSubChannel = 9;
  Fill();
  EXPECT_EQ(record.Float(PGain), 0.0f);
}

TEST_F(HandOff, TimeUnitAndZeroOffset) {
  const struct {
    std::uint32_t highRate;
    bool fast;
    float period;
    float unit;
  } cases[] = {{0, false, 10000, 0.001f}, {0, false, 9900, 0.000001f}, {1, false, 20000, 0.000001f},
               {0, true, 20000, 0.000001f}, {0, false, 0, 0.000001f}};
  for (const auto& c : cases) {
    port.highRateMode = c.highRate;
    Fill(c.fast, c.period);
    EXPECT_EQ(port.timeUnit, c.unit) << c.period;
    EXPECT_EQ(record.Float(PTimeFactor), c.unit) << c.period;
  }
  port.zeroOffset = 1;
  port.fastZeroOffset = 2;
  port.fastZeroBaseline = 0.25f;
  port.highRateMode = 0;
  Fill();
  EXPECT_EQ(record.Float(PZero), 1.0f);
  port.highRateMode = 1;
  Fill();
  EXPECT_EQ(record.Float(PZero), 2.25f);
}

TEST_F(HandOff, PlainMirrorAndChipParameters) {
  // The barometer's reference pressure sits in mirror bytes 24..27: it arrives as P17.
  Put(port, 24, 1013.25f);
  Put(port, 32, std::uint32_t{0xDEADBEEF});
  Put(port, 64, 2.5f);
  Put(port, 124, std::uint32_t{77});
  for (int i = 0; i < 12; ++i) port.chipParameters[i] = static_cast<std::uint32_t>(100 + i);
  Fill();
  EXPECT_EQ(record.Float(17), 1013.25f);
  EXPECT_EQ(record.P[PRawPoints], 0xDEADBEEFu);
  EXPECT_EQ(record.Float(PSecondValues), 2.5f);
  EXPECT_EQ(record.P[55], 77u);
  for (int i = 0; i < 11; ++i) EXPECT_EQ(record.P[PCalibrationForm + i], 100u + static_cast<unsigned>(i));
}

TEST_F(HandOff, CalibrationMemoryLayouts) {
  port.eepromCalibration = 1;
  // Three points, factory half.
  Put(port, 0, std::uint32_t{3});
  for (int i = 0; i < 7; ++i) {
    Put(port, 4 + 4 * static_cast<std::size_t>(i), 10.0f * static_cast<float>(i));
    Put(port, 32 + 2 * static_cast<std::size_t>(i), static_cast<std::int16_t>(-100 * i));
    Put(port, 68 + 4 * static_cast<std::size_t>(i), 1.0f + static_cast<float>(i));
    Put(port, 96 + 2 * static_cast<std::size_t>(i), static_cast<std::int16_t>(7 * i));
  }
  for (int i = 0; i < 12; ++i) port.chipParameters[i] = 0xABCD;
  // A plain conversion first (another port's, say) fills the chip words; none of it stays.
  port.eepromCalibration = 0;
  Fill();
  ASSERT_EQ(record.P[PCalibrationForm + 1], 0xABCDu);
  port.eepromCalibration = 1;
  Fill();
  EXPECT_EQ(record.Int(PCalibrationForm), 7);
  EXPECT_EQ(record.Float(PValues + 2), 20.0f);
  EXPECT_EQ(record.Int(PRawPoints + 2), -200) << "raw values extend their sign";
  EXPECT_EQ(record.P[PCalibrationForm + 1], 0u) << "nothing but the calibration";
  // The user half when its count matches the factory kind; any other count keeps the factory.
  Put(port, 64, std::uint32_t{3});
  Fill();
  EXPECT_EQ(record.Float(PValues + 2), 3.0f);
  EXPECT_EQ(record.Int(PRawPoints + 2), 14);
  Put(port, 64, std::uint32_t{2});
  Fill();
  EXPECT_EQ(record.Float(PValues + 2), 20.0f);

  // Two segments: breakpoints and four pairs, the user's when its word is 5.
  std::memset(port.calibrationMirror, 0, sizeof port.calibrationMirror);
  Put(port, 0, std::uint32_t{5});
  Put(port, 4, std::int16_t{8192});
  Put(port, 6, std::int16_t{-2048});
  Put(port, 8, 0.5f);
  Put(port, 36, 0.75f);
  Put(port, 68, std::int16_t{100});
  Put(port, 72, 9.0f);
  Fill();
  EXPECT_EQ(record.Int(PCalibrationForm), 0);
  EXPECT_EQ(record.Int(PRawPoints), 8192);
  EXPECT_EQ(record.Int(PRawPoints + 1), -2048);
  EXPECT_EQ(record.Float(PValues), 0.5f);
  EXPECT_EQ(record.Float(PValues + 7), 0.75f);
  Put(port, 64, std::uint32_t{5});
  Fill();
  EXPECT_EQ(record.Int(PRawPoints), 100);
  EXPECT_EQ(record.Float(PValues), 9.0f);

  // A polynomial: its form, the user's coefficients when the user type matches.
  std::memset(port.calibrationMirror, 0, sizeof port.calibrationMirror);
  Put(port, 0, std::uint32_t{258});
  Put(port, 8, 2.0f);
  Put(port, 96, 4.0f);
  Fill();
  EXPECT_EQ(record.Int(PCalibrationForm), 258);
  EXPECT_EQ(record.Float(PValues + 1), 2.0f);
  Put(port, 88, std::uint32_t{258});
  Fill();
  EXPECT_EQ(record.Float(PValues + 1), 4.0f);

  // Without the memory flag the same bytes are the plain mirror.
  port.eepromCalibration = 0;
  Fill();
  EXPECT_EQ(record.P[PValues], 258u);
}

class ConvertPortTest : public SdkTest {};

TEST_F(ConvertPortTest, ConvertsThroughThePortsAccessRecordOrNotAtAll) {
  ASSERT_EQ(QZOpen(0, Xml), 1);
  QZPortState& port = Context().ports[2];
  port.accessIndex = Database().FindSensor("SC_VOLTAGE");
  port.scale = 1.0f;
  port.timeScale = 1.0f;
  const std::uint32_t raw[] = {16383, 0};
  const std::uint32_t times[] = {0, 2000};
  float values[2] = {}, outTimes[2] = {};
  EXPECT_EQ(ConvertPort(Context(), 2, 2, raw, times, values, outTimes, 0), 1);
  EXPECT_FLOAT_EQ(values[0], 10.0f);
  EXPECT_FLOAT_EQ(values[1], -10.0f);
  EXPECT_FLOAT_EQ(outTimes[1], 0.002f);

  port.accessIndex = -1;
  values[0] = -7;
  EXPECT_EQ(ConvertPort(Context(), 2, 2, raw, times, values, outTimes, 0), 0);
  EXPECT_EQ(values[0], -7.0f);
  EXPECT_EQ(ConvertPort(Context(), 4, 2, raw, times, values, outTimes, 0), 0);
}
