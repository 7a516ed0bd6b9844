// Detection, channel descriptions, live values and the activity's options on a scripted
// library.
#include <cmath>

#include "drivers/bexilce/tests/DriverFixture.h"

namespace {

using Answer = std::pair<int, std::string>;
const std::string Nil = "(nil)";

ScriptedSensor Sensor(std::u16string code, int subChannels = 1, int units = 1) {
  ScriptedSensor s;
  s.code = std::move(code);
  s.subChannels = subChannels;
  s.units = {units, units, units, units};
  return s;
}

void SetText(char16_t (&field)[64], std::u16string_view text) {
  std::fill(std::begin(field), std::end(field), u'\0');
  std::copy(text.begin(), text.end(), field);
}

}  // namespace

TEST_F(DriverTest, DetectionWaitsForTheOptionsAndAnswersInvalidChannelsWithNothing) {
  sdk.Plug(1, Sensor(u"C10A"));
  ASSERT_EQ(Initialise(nullptr), DRV_OK);
  sdk.calls.clear();
  for (int channel : {1, 2, 16}) EXPECT_EQ(Detect(channel), (Answer{-1, "untouched"})) << channel;
  EXPECT_TRUE(sdk.calls.empty()) << "no recognition before the options";

  const auto shortRecord = Options(bexilce::TimeBased);
  SetActivityOptions(shortRecord.data(), 247);
  SetActivityOptions(nullptr, DRV_OPTIONS_SIZE);
  EXPECT_EQ(Detect(1), (Answer{-1, "untouched"})) << "neither a nil record nor a short one counts";

  const auto options = Options(bexilce::TimeBased);
  SetActivityOptions(options.data(), DRV_OPTIONS_SIZE);
  for (int channel : {0, 17, -1, -32768, 32767}) EXPECT_EQ(Detect(channel), (Answer{-1, Nil})) << channel;
  EXPECT_EQ(Detect(1), (Answer{0, Nil})) << "without a table no identifier";
}

TEST_F(DriverTest, IdentifiersAreTheCodesPerSubChannelMappedByTheIdentifierTable) {
  WriteUids("[uids]\nABCu1=LIB-A1\nABCu2=LIB-A2\nABC=LIB-WRONG\nONE=LIB-ONE\nSKIP=ignore\nCABL=LIB-CABLE\n");
  Reload();
  sdk.Plug(1, Sensor(u"ONE"));
  sdk.Plug(2, Sensor(u"ABC", 2));
  sdk.Plug(3, Sensor(u"CABL"));
  sdk.Plug(4, Sensor(u"SKIP"));
  Start();
  const struct {
    int channel;
    Answer answer;
  } cases[] = {{1, {-2, "LIB-ONE"}}, {2, {-1, Nil}},       {5, {-2, "LIB-A1"}}, {6, {-2, "LIB-A2"}},
               {7, {-1, Nil}},       {9, {-3, Nil}},       {13, {-1, Nil}},     {14, {-1, Nil}}};
  for (const auto& c : cases) EXPECT_EQ(Detect(c.channel), c.answer) << c.channel;
  EXPECT_EQ(DetectEx(5, nullptr), -2) << "a null out-pointer gets nothing";

  sdk.Plug(1, Sensor(u"NEW"));
  clock.Advance(400);
  EXPECT_EQ(Detect(1), (Answer{0, Nil})) << "not in the table";
  EXPECT_TRUE(Notices().empty());
}

TEST_F(DriverTest, TheChosenCalibrationComesBackWithANewlyConnectedSensor) {
  WriteUids("[uids]\nC10A=1EFB438DAA\nK60A=FORCE\n");
  Reload();
  sdk.Plug(1, Sensor(u"C10A", 1, 3));
  sdk.Plug(2, Sensor(u"K60A", 1, 3));
  Start();
  EXPECT_EQ(Detect(1), (Answer{-2, "1EFB438DAA"}));
  EXPECT_EQ(Detect(5), (Answer{-2, "FORCE"}));
  const SentRequest firstUnit{0, QZ_REQ_SET_SENSORUNIT, 1, 1};
  EXPECT_EQ(sdk.requests.back(), firstUnit) << "this identifier selects calibration 1 itself";
  EXPECT_EQ(bexilce::State().calibrationIndex[0], 1);
  EXPECT_EQ(bexilce::State().calibrationIndex[4], 0) << "the other keeps none";
  const std::size_t sent = sdk.requests.size();
  clock.Advance(400);
  Detect(1);
  EXPECT_EQ(sdk.requests.size(), sent) << "the same sensor keeps it";

  EXPECT_TRUE(SetInternalCalibration(5, 3));
  EXPECT_EQ(sdk.requests.back(), (SentRequest{1, QZ_REQ_SET_SENSORUNIT, 1, 3}));
  sdk.Plug(2, std::nullopt);
  clock.Advance(400);
  Detect(1);
  EXPECT_EQ(Detect(5).first, -1);
  sdk.Plug(2, Sensor(u"K60A", 1, 3));
  clock.Advance(400);
  Detect(1);
  sdk.requests.clear();
  EXPECT_EQ(Detect(5), (Answer{-2, "FORCE"}));
  EXPECT_EQ(sdk.requests, (std::vector<SentRequest>{{1, QZ_REQ_SET_SENSORUNIT, 1, 3}}));
}

TEST_F(DriverTest, AnEventActivityTakesOneEventSensorOnPortA) {
  sdk.Plug(1, Sensor(u"K1EA"));
  sdk.Plug(2, Sensor(u"C10A"));
  sdk.Plug(3, Sensor(u"K1EA"));
  Start(bexilce::EventBased);
  Notices().clear();
  EXPECT_EQ(Detect(1), (Answer{-2, "FF01EA0001"}));
  EXPECT_EQ(Notices(), (std::vector<Notice>{{DRVMSG_WRONG_SENSOR, 1, 0x30, "B"}})) << "the first other port";
  EXPECT_EQ(bexilce::State().calibrationIndex[0], 1);
  EXPECT_EQ(bexilce::State().eventMode[0], 4) << "calibration 1 re-applied: rising edges";
  EXPECT_TRUE(std::isnan(GetADCVolt(1)));

  Notices().clear();
  EXPECT_EQ(Detect(5), (Answer{0, Nil}));
  EXPECT_EQ(Detect(9), (Answer{-2, "FF01EA0001"})) << "an event sensor on another port is one too";
  EXPECT_EQ(Detect(2), (Answer{-1, Nil}));
  EXPECT_EQ(Notices(), (std::vector<Notice>{{DRVMSG_WRONG_SENSOR, 1, 0x30, "B"},
                                            {DRVMSG_WRONG_SENSOR, 1, 0x30, "B"},
                                            {DRVMSG_WRONG_SENSOR, 1, 0x30, "B"}}))
      << "the sensor on port B, then the check for the event sensor and for an empty channel";

  sdk.Plug(2, std::nullopt);
  clock.Advance(400);
  Notices().clear();
  EXPECT_EQ(Detect(1).first, -2);
  EXPECT_EQ(Notices(), (std::vector<Notice>{{DRVMSG_SECOND_SENSOR, 1, 0x30, "C"}}));

  sdk.Plug(1, Sensor(u"C10A"));
  sdk.Plug(3, std::nullopt);
  sdk.detections = {1};
  clock.Advance(400);
  Notices().clear();
  EXPECT_EQ(Detect(1), (Answer{0, Nil}));
  EXPECT_EQ(Notices(), (std::vector<Notice>{{DRVMSG_WRONG_SENSOR, 1, 0x30, "A"}}));
}

TEST_F(DriverTest, ChannelsAreDescribedByTheirSelectedUnitWithinTheHostsRoom) {
  ScriptedSensor thermo = Sensor(u"T", 2, 3);
  thermo.selected = {2, 5};
  thermo.tweak = [](QZSensorInfo& r) {
    SetText(r.subChannelName[0], u"Temperature");
    SetText(r.subChannelName[1], u"\u03bcT");
    SetText(r.unitText[0][2], u"\u00b0C");
    SetText(r.unitText[1][0], u"mmHg/s");
  };
  ScriptedSensor many = Sensor(u"MANY", 7, 9);
  ScriptedSensor none = Sensor(u"NONE", -1);
  sdk.Plug(1, thermo);
  sdk.Plug(2, many);
  sdk.Plug(3, none);
  Start();
  std::uint8_t text[16];
  const auto quantity = [&](int channel) { return GetQuantity(text, static_cast<uint16_t>(channel)), Short(text); };
  const auto unit = [&](int channel) { return GetUnit(text, static_cast<uint16_t>(channel)), Short(text); };
  EXPECT_EQ(quantity(1), "Temperat");
  EXPECT_EQ(unit(1), "\xB0" "C");
  EXPECT_EQ(GetMinVolt(1), -12.0) << "unit 2 of sub-channel 1";
  EXPECT_EQ(GetMaxVolt(1), 12.0);
  EXPECT_EQ(quantity(2), "?T");
  EXPECT_EQ(unit(2), "mmHg/s") << "unit 5 names none of its three: unit 0";
  EXPECT_EQ(GetMaxVolt(2), 20.0);
  EXPECT_EQ(quantity(8), "Name4") << "seven sub-channels are four";
  EXPECT_EQ(unit(8), "U40");
  EXPECT_EQ(GetMaxVolt(8), 40.0);
  for (int channel : {0, 3, 9, 17, 65535}) {
    EXPECT_EQ(quantity(channel), "Value") << channel;
    EXPECT_EQ(unit(channel), "V");
    EXPECT_EQ(GetMinVolt(static_cast<uint16_t>(channel)), 0.0);
    EXPECT_EQ(GetMaxVolt(static_cast<uint16_t>(channel)), 5.0);
  }
  EXPECT_EQ(Detect(9), (Answer{-1, Nil})) << "a port without sub-channels is empty";
  GetQuantity(nullptr, 1);
  GetUnit(nullptr, 1);
}

TEST_F(DriverTest, LiveValuesAreTheLatestReadingOfTheirSubChannel) {
  sdk.Plug(1, Sensor(u"C10A", 2));
  sdk.Plug(2, Sensor(u"K1EA"));
  sdk.readings[0] = {1.25f, -3.5f, 9, 9};
  sdk.readings[1] = {1500, 0, 0, 0};
  Start();
  EXPECT_EQ(GetADCVolt(1), 1.25);
  EXPECT_EQ(GetADCVolt(2), -3.5);
  EXPECT_EQ(GetADCVolt(3), 0.0) << "beyond the sensor's sub-channels";
  EXPECT_EQ(GetADCVolt(5), 1.0) << "the event sensor's level";
  EXPECT_EQ(GetADCVolt(17), 0.0);
  EXPECT_EQ(GetADCVolt(0), 0.0);

  sdk.readings[0] = {7, 7, 7, 7};
  sdk.readings[1] = {900, 0, 0, 0};
  sdk.readingFails[0] = true;
  clock.Advance(400);
  EXPECT_EQ(GetADCVolt(1), 1.25) << "a failed reading keeps the last one";
  EXPECT_EQ(GetADCVolt(5), 0.0);

  EXPECT_TRUE(SetInternalCalibration(5, 1)) << "counting, in a time-based activity";
  EXPECT_TRUE(std::isnan(GetADCVolt(5)));
  Disconnected(DRV_KIND_DIGITAL_IN, 5);
  EXPECT_TRUE(std::isnan(GetADCVolt(5))) << "only an analog input's disconnection ends it";
  Disconnected(DRV_KIND_ANALOG_IN, 6);
  EXPECT_EQ(bexilce::State().calibrationIndex[4], 1) << "another channel's index stays";
  EXPECT_EQ(GetADCVolt(5), 0.0) << "the port's event mode does not";
  Disconnected(DRV_KIND_ANALOG_IN, 5);
  EXPECT_EQ(bexilce::State().calibrationIndex[4], 0);
  Disconnected(DRV_KIND_ANALOG_IN, 0);
  Disconnected(DRV_KIND_ANALOG_IN, 17);
}

TEST_F(DriverTest, TheOptionsGiveTheRateAndTheTriggerOnlyToATimeBasedActivity) {
  auto options = Options(bexilce::TimeBased, 5, 2, 1);
  SetActivityOptions(options.data(), DRV_OPTIONS_SIZE);
  EXPECT_DOUBLE_EQ(bexilce::State().currentRate, 2000.0);
  EXPECT_TRUE(bexilce::State().triggerFlag);
  options = Options(bexilce::EventBased, 0, 50, 1);
  SetActivityOptions(options.data(), 248);
  EXPECT_EQ(bexilce::State().activityMethod, bexilce::EventBased);
  EXPECT_EQ(bexilce::State().currentRate, 0.0);
  EXPECT_FALSE(bexilce::State().triggerFlag);
  options = Options(bexilce::TimeBased, 3, 50, 0);
  SetActivityOptions(options.data(), DRV_OPTIONS_SIZE);
  EXPECT_EQ(bexilce::State().currentRate, 0.0) << "a manual unit has no rate";
}
