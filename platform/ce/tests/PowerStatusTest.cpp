#include <string>

#include "platform/ce/CurrentFolder.h"
#include "platform/ce/DebugOutput.h"
#include "platform/ce/LastError.h"
#include "platform/ce/PowerStatus.h"
#include "testing/DeviceRootTest.h"

using harness::DeviceRootTest;
using namespace platform;

namespace {

class PowerStatusTest : public DeviceRootTest {};

TEST_F(PowerStatusTest, TheHardwareFilesSectionSetsTheStatusAndMainsWithAFullBatteryIsTheDefault) {
  struct Case {
    const char* section;
    std::uint8_t line;
    std::uint8_t flag;
    std::uint8_t percent;
  };
  const Case cases[] = {
      {"", AC_LINE_ONLINE, BATTERY_FLAG_HIGH, 100},
      {"[Power]\nSource = battery\nCharge = 80\n", AC_LINE_OFFLINE, BATTERY_FLAG_HIGH, 80},
      {"[Power]\nSource = Battery\nCharge = 20\nCharging = 1\n", AC_LINE_OFFLINE, BATTERY_FLAG_LOW, 20},
      {"[Power]\nCharge = 50\nCharging = 1\n", AC_LINE_ONLINE, BATTERY_FLAG_CHARGING, 50},
      {"[Power]\nSource = battery\nCharge = unknown\n", AC_LINE_OFFLINE, BATTERY_FLAG_UNKNOWN, BATTERY_PERCENTAGE_UNKNOWN},
      {"[Power]\nSource = unknown\nCharge = 3\n", AC_LINE_UNKNOWN, BATTERY_FLAG_CRITICAL, 3},
  };
  for (const Case& c : cases) {
    Make("hardware.ini", std::string("[Board]\nVersion = 1\n") + c.section);
    ReloadPowerStatus();
    SYSTEM_POWER_STATUS_EX status;
    ASSERT_TRUE(GetSystemPowerStatusEx(&status, true)) << c.section;
    EXPECT_EQ(status.ACLineStatus, c.line) << c.section;
    EXPECT_EQ(status.BatteryFlag, c.flag) << c.section;
    EXPECT_EQ(status.BatteryLifePercent, c.percent) << c.section;
  }
}

TEST_F(PowerStatusTest, ASectionThatDoesNotParseFailsEveryRequestNamingItsLine) {
  for (const char* bad : {"[Power]\nSource = solar\n", "[Power]\nCharge = 101\n", "[Power]\nCharge = 2.5\n",
                          "[Power]\nCharging = yes\n", "[Power]\nVolts = 3\n"}) {
    EXPECT_FALSE(ParsePowerSection(bad).has_value()) << bad;
  }
  std::string error;
  EXPECT_FALSE(ParsePowerSection("[Power]\nSource = mains\nCharge = -4\n", &error));
  EXPECT_NE(error.find("line 3"), std::string::npos) << error;

  CapturedDebugOutput capture;
  ScopedDebugSink sink(capture);
  Make("hardware.ini", "[Power]\nSource = solar\n");
  ReloadPowerStatus();
  SYSTEM_POWER_STATUS_EX status;
  EXPECT_FALSE(GetSystemPowerStatusEx(&status, true));
  EXPECT_EQ(GetLastError(), ERROR_GEN_FAILURE);
  EXPECT_NE(capture.Text().find("line 2"), std::string::npos) << capture.Text();
}

TEST_F(PowerStatusTest, ATestSetsTheStatusOrAFailureUntilTheNextReload) {
  SYSTEM_POWER_STATUS_EX set;
  set.ACLineStatus = AC_LINE_OFFLINE;
  set.BatteryLifePercent = 42;
  SetPowerStatus(set);
  SYSTEM_POWER_STATUS_EX status;
  ASSERT_TRUE(GetSystemPowerStatusEx(&status, false));
  EXPECT_EQ(status.BatteryLifePercent, 42);
  SetPowerStatusFailure();
  EXPECT_FALSE(GetSystemPowerStatusEx(&status, true));
  EXPECT_FALSE(GetSystemPowerStatusEx(nullptr, true));
  ReloadPowerStatus();
  ASSERT_TRUE(GetSystemPowerStatusEx(&status, true));
  EXPECT_EQ(status.BatteryLifePercent, 100);
}

class CurrentFolderTest : public DeviceRootTest {};

TEST_F(CurrentFolderTest, OnlyAnExistingFolderBecomesCurrent) {
  Make("DataFlash/Projects/a.qxa");
  EXPECT_EQ(GetCurrentDirectory(), "\\");
  EXPECT_TRUE(SetCurrentDirectory("\\DataFlash\\Projects\\..\\Projects\\"));
  EXPECT_EQ(GetCurrentDirectory(), "\\DataFlash\\Projects");
  EXPECT_FALSE(SetCurrentDirectory("\\DataFlash\\Missing"));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_FALSE(SetCurrentDirectory("\\DataFlash\\Projects\\a.qxa"));
  EXPECT_FALSE(SetCurrentDirectory("\\..\\.."));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
  EXPECT_EQ(GetCurrentDirectory(), "\\DataFlash\\Projects");
  EXPECT_TRUE(SetCurrentDirectory("\\"));
  EXPECT_EQ(GetCurrentDirectory(), "\\");
}

}  // namespace
