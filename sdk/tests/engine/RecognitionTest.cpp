// Detection and recognition through the exports, on the bundled board and on single sensors.
#include "sdk/tests/engine/RecognitionFixture.h"

#include <cstring>

#include "sdk/engine/Recognition.h"

using namespace bexil;

namespace {

struct Unit {
  const char* text;
  float min, max;
  int digits;
};

struct SubChannel {
  const char* name;
  std::vector<Unit> units;
};

struct Expected {
  const char* code;
  const char* fullName;
  const char* name;
  const char* infoFile;
  std::vector<SubChannel> subChannels;
  int maxRate, minReadingUs, points, icon;
};

void ExpectRecord(const QZSensorInfo& r, const Expected& e) {
  SCOPED_TRACE(e.code);
  auto text = [](const char16_t* field, std::size_t width) { return Utf8FromUtf16(FieldText(field, width)); };
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(text(r.code, 64), e.code);
  EXPECT_EQ(text(r.fullName, 64), e.fullName);
  EXPECT_EQ(text(r.name, 64), e.name);
  EXPECT_EQ(text(r.infoFile, 64), e.infoFile);
  ASSERT_EQ(r.subChannelCount, static_cast<int>(e.subChannels.size()));
  for (std::size_t i = 0; i < e.subChannels.size(); ++i) {
    const SubChannel& s = e.subChannels[i];
    EXPECT_EQ(text(r.subChannelName[i], 64), s.name);
    EXPECT_EQ(r.selectedUnit[i], 0u);
    ASSERT_EQ(r.unitCount[i], static_cast<int>(s.units.size())) << s.name;
    for (std::size_t j = 0; j < s.units.size(); ++j) {
      EXPECT_EQ(text(r.unitText[i][j], 64), s.units[j].text);
      EXPECT_FLOAT_EQ(r.rangeMin[i][j], s.units[j].min);
      EXPECT_FLOAT_EQ(r.rangeMax[i][j], s.units[j].max);
      EXPECT_EQ(r.sigDigits[i][j], s.units[j].digits);
    }
  }
  EXPECT_EQ(r.maxRateHz, e.maxRate);
  EXPECT_EQ(r.minReadingTimeUs, e.minReadingUs);
  EXPECT_EQ(r.calibrationPoints, e.points);
  EXPECT_EQ(r.iconIndex, e.icon);
}

const Expected Voltage{"C10A", "Voltage sensor ±10 V", "Voltage", "voltage.html",
                       {{"Voltage", {{"V", -10, 10, 2}, {"mV", -10000, 10000, 0}}}}, 100000, 10, 0, 6};
const Expected Force{"K60A", "Force sensor ±50 N", "Force", "force.html", {{"Force", {{"N", -50, 50, 2}}}},
                     500, 2000, 2, 15};
const Expected Barometer{"C77A", "Barometer with altitude and temperature", "Barometer", "barometer.html",
                         {{"Pressure", {{"hPa", 300, 1100, 1}}},
                          {"Altitude", {{"m", -500, 9000, 0}}},
                          {"Temperature", {{"°C", -40, 85, 1}}}},
                         20, 20000, 0, 11};
const Expected Humidity{"K51A", "Relative humidity and temperature", "Humidity", "humidity.html",
                        {{"Humidity", {{"%", 0, 100, 1}}},
                         {"Temperature", {{"°C", -40, 125, 1}, {"°F", -40, 257, 1}}},
                         {"Dew point", {{"°C", -40, 60, 1}, {"°F", -40, 140, 1}}}},
                        10, 100000, 0, 12};

}  // namespace

TEST_F(RecognitionTest, TheBundledBoardShowsEverySensorAsItself) {
  Start(BundledBoard());
  // Plugged but not settled yet: changed, and again after a recognition.
  EXPECT_EQ(QZDetectSensor(), 1);
  EXPECT_EQ(QZGetLastError(), QZ_OK);
  EXPECT_EQ(QZRecognizeSensor(info), 1);
  EXPECT_EQ(QZDetectSensor(), 1) << "recognised, but not settled";
  EXPECT_EQ(Settle(), 0) << "settled ports recognised before need no further pass";

  const Expected* expected[4] = {&Voltage, &Force, &Barometer, &Humidity};
  for (int p = 0; p < 4; ++p) ExpectRecord(info[p], *expected[p]);

  // The driver learns the search list and what sits where.
  const auto table = board->SearchTable();
  ASSERT_TRUE(table.has_value());
  EXPECT_EQ(table->one, 1u);
  EXPECT_EQ(table->entryCount, Database().searchTable.size());
  for (int p = 0; p < 4; ++p) EXPECT_EQ(table->portState[p], 2) << p;
  for (std::size_t e = 0; e < Database().searchTable.size(); ++e) {
    const QZSearchRecord& s = Database().searchTable[e];
    EXPECT_EQ(table->address[e], s.address);
    EXPECT_EQ(table->width[e], s.byteCount);
    EXPECT_EQ(table->accessKind[e], s.readKind);
    EXPECT_EQ(table->reg[e], s.reg);
  }
  EXPECT_EQ(Library().portsPrepared, 0);
}
