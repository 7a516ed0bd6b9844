// The driver kit: texts across the interface, the options record, the floating-point guard,
// notices, exception boxes and the fixed entries.
#include <cfenv>
#include <cmath>
#include <limits>

#include "drivers/bexilce/tests/DriverFixture.h"
#include "drivers/kit/ActivityOptions.h"
#include "drivers/kit/Notices.h"
#include "drivers/kit/ShortStrings.h"

using driverkit::NarrowText;

TEST(DriverKit, SixteenBitFieldsBecomeLatinOneTextWithinTheirField) {
  const char16_t degrees[] = {0xB0, u'C', 0, u'x'};
  EXPECT_EQ(NarrowText(degrees, 4), "\xB0" "C") << "up to the first 0";
  const char16_t full[] = {u'a', u'b', u'c'};
  EXPECT_EQ(NarrowText(full, 3), "abc") << "the field's end without a 0";
  const char16_t wide[] = {u'\u03bc', u'A', 0xD83D, 0xDE00, u'!', 0xD800, 0};
  EXPECT_EQ(NarrowText(wide, 7), "?A?!?") << "a pair is one character, a lone half one too";
  EXPECT_EQ(NarrowText(nullptr, 4), "");
}

TEST(DriverKit, ShortStringsAreCutToTheirRoom) {
  std::uint8_t text[10];
  std::fill(std::begin(text), std::end(text), 0xEE);
  driverkit::WriteShortString(text, "Temperature", 8);
  EXPECT_EQ(text[0], 8);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), 8), "Temperat");
  EXPECT_EQ(text[9], 0xEE) << "nothing past the room";
  driverkit::WriteShortString(text, "", 6);
  EXPECT_EQ(text[0], 0);
  driverkit::WriteShortString(nullptr, "V", 6);  // nothing to write into
}

TEST(DriverKit, TheRateOfTheOptionsRecordInPointsPerSecond) {
  const struct {
    std::uint8_t unit;
    std::int32_t value;
    double hz;
  } cases[] = {{0, 50, 50.0}, {1, 120, 2.0}, {2, 7200, 2.0}, {3, 10, 0.0}, {4, 10, 0.0},
               {5, 2, 2000.0}, {6, 3600, 1.0}, {255, 36, 0.01}, {0, -5, -5.0}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(driverkit::RateInHertz(c.value, c.unit), c.hz) << int(c.unit);

  std::vector<std::uint8_t> record(DRV_OPTIONS_SIZE);
  record[DRV_OPT_METHOD] = 1;
  record[DRV_OPT_RATE_UNIT] = 1;
  record[DRV_OPT_TRIGGER + 1] = 1;  // 256: the whole int16 counts
  const std::int32_t rate = 600;
  std::memcpy(record.data() + DRV_OPT_RATE, &rate, 4);
  const auto read = driverkit::ReadActivityOptions(record.data(), 248);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->method, 1);
  EXPECT_DOUBLE_EQ(read->rateHz, 10.0);
  EXPECT_TRUE(read->trigger);
  EXPECT_FALSE(driverkit::ReadActivityOptions(record.data(), 247)) << "too short to hold the rate";
  EXPECT_FALSE(driverkit::ReadActivityOptions(nullptr, DRV_OPTIONS_SIZE));
}

TEST(DriverKit, NoticesWithoutACallbackAreDropped) {
  driverkit::SetMessageProc(nullptr);
  EXPECT_EQ(driverkit::NotifyWithZero(DRVMSG_RUN_ENDED, DRVMSG_KIND_RUN, DRVMSG_FLAG_NOTICE), -1);
  EXPECT_EQ(driverkit::NotifyPortWarning(DRVMSG_WRONG_SENSOR, 1), -1);
}

TEST_F(DriverTest, TheOutputCounterAndLoggerEntriesAnswerTheirFixedValues) {
  SetBit(1), ClBit(1), FlashOff(1), ResetCounter(1), ResetStepCounter(1);
  SetCounter(1, 5), SetStepCounter(1, -5), SetADCVolt(1, 2.5), SetOnFor(1, 1.0), Flash(1, 0.5, 0.5);
  SetDynamicDigital(1, 2), SetAllOutBits(0xFFFF), SetAllInBits(0xFFFF);
  EXPECT_EQ(GetBit(1), 0);
  EXPECT_EQ(GetOutBit(1), 0);
  EXPECT_EQ(GetCounter(1), 0);
  EXPECT_EQ(GetStepCounter(1), 0);
  EXPECT_EQ(GetAllOutBits(), 0);
  EXPECT_EQ(GetAllInBits(), 0);
  EXPECT_EQ(GetOutVolt(1), 0.0);
  EXPECT_EQ(GetMeasuredBits(1), 0);
  EXPECT_EQ(GetMeasuredOutBits(1), 0);
  EXPECT_EQ(GetMeasuredCounter(1, 1), 0);
  EXPECT_EQ(GetMeasuredStepCounter(1, 1), 0);
  for (auto logger : {&StartDataLogger, &StartDataLoggerStep, &GetDataFromLogger, &GetDataFromLoggerStep})
    EXPECT_EQ(logger(100.0, 1000, 1, 0, 0, 0, 0, 0), -1);
  EXPECT_TRUE(sdk.calls.empty()) << "none of them reaches the library";
}

TEST_F(DriverTest, TheInterfaceDescribesSixteenAnalogInputs) {
  std::uint8_t info[6] = {9, 9, 9, 9, 9, 9};
  GetInfo(&info[0], &info[1], &info[2], &info[3], &info[4], &info[5]);
  EXPECT_EQ(std::vector<int>(info, info + 6), (std::vector<int>{16, 0, 0, 0, 0, 0}));
  GetInfo(nullptr, nullptr, &info[2], nullptr, nullptr, nullptr);  // null out-pointers are skipped
  int32_t caps = 0;
  GetCapability(&caps);
  EXPECT_EQ(caps, 201);
  GetCapability(nullptr);
  EXPECT_EQ(InternalTimer(), 1);
  EXPECT_EQ(MaxPoints(), 30000.0);
  EXPECT_EQ(DetectHardware(0), 0);
}

TEST_F(DriverTest, TheLibraryIsCalledWithFloatingPointExceptionsMaskedWhateverTheHostUnmasked) {
  std::vector<int> enabledInside;
  sdk.onCall = [&] { enabledInside.push_back(fegetexcept()); };
  feenableexcept(FE_DIVBYZERO | FE_INVALID);
  Initialise(nullptr);
  const int after = fegetexcept();
  fedisableexcept(FE_ALL_EXCEPT);
  sdk.onCall = nullptr;
  ASSERT_FALSE(enabledInside.empty());
  for (int enabled : enabledInside) EXPECT_EQ(enabled, 0);
  EXPECT_EQ(after, FE_DIVBYZERO | FE_INVALID) << "the host's mask is back";
}

TEST_F(DriverTest, AnExceptionBoxBeepsWhereAskedWritesADebugLineAndReachesTheProgramsBox) {
  driverkit::ExceptionBox("DetectEx", "exception");
  driverkit::ExceptionBox("text", "", true);
  EXPECT_EQ(ShownBoxes(), (std::vector<ShownBox>{{"exception", "DetectEx"}, {"", "text"}}));
  EXPECT_EQ(beeps, std::vector<unsigned>{0x30});
  EXPECT_NE(debug.Text().find("exception: DetectEx"), std::string::npos);
}
