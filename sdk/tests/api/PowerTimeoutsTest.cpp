// The suspend time-outs a run sets and gives back, in the device registry.
#include <string>
#include <thread>

#include "platform/ce/DebugOutput.h"
#include "platform/ce/DevicePaths.h"
#include "platform/ce/LastError.h"
#include "platform/ce/NamedEvent.h"
#include "platform/ce/Registry.h"
#include "sdk/tests/SdkFixture.h"

using namespace platform;

namespace {

constexpr std::string_view Key = "System\\CurrentControlSet\\Control\\Power\\Timeouts";

int Dummy = 0;

std::uint32_t Set(std::uint32_t seconds) { return QZRequest(0, QZ_REQ_SET_POWERTIMEOUTS, &Dummy, seconds); }
std::uint32_t Restore() { return QZRequest(0, QZ_REQ_SET_POWERTIMEOUTS, nullptr, 0); }

}  // namespace

class PowerTimeoutsTest : public SdkTest {
 protected:
  void SetUp() override {
    SdkTest::SetUp();
    ASSERT_EQ(QZOpen(0, Xml), 1);
  }

  void Write(std::string_view name, std::uint32_t seconds) {
    HKEY key = 0;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, Key, &key), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueEx(key, name, REG_DWORD, &seconds, 4), ERROR_SUCCESS);
    RegCloseKey(key);
  }

  // The value, or -1 when it is not there.
  std::int64_t Read(std::string_view name) {
    HKEY key = 0;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, Key, &key) != ERROR_SUCCESS) return -1;
    std::uint32_t seconds = 0, size = 4;
    const bool found = RegQueryValueEx(key, name, nullptr, &seconds, &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    return found ? std::int64_t{seconds} : -1;
  }

  std::shared_ptr<Event> reload = CreateNamedEvent("PowerManager/ReloadActivityTimeouts", false, false);
};

TEST_F(PowerTimeoutsTest, ARunKeepsTheDeviceAwakeAndGivesItsTimeoutsBack) {
  Write("BattSuspend", 300);  // no mains value
  EXPECT_EQ(Set(0), 1u);
  EXPECT_EQ(QZGetLastError(), QZ_OK);
  EXPECT_EQ(Read("BattSuspend"), 0);
  EXPECT_EQ(Read("ACSuspend"), 0);
  EXPECT_TRUE(reload->Wait(0)) << "the power manager reloads";
  EXPECT_EQ(Set(5), 1u) << "a second save keeps the first originals";
  // The driver closes and opens the library between the two.
  ASSERT_EQ(QZClose(), 1);
  ASSERT_EQ(QZOpen(0, Xml), 1);
  EXPECT_EQ(Restore(), 1u);
  EXPECT_EQ(Read("BattSuspend"), 300);
  EXPECT_EQ(Read("ACSuspend"), 60) << "a missing value counts as 60 s";
  EXPECT_TRUE(reload->Wait(0));

  // A restore without a save writes nothing (0 would mean never suspend).
  Write("BattSuspend", 120);
  EXPECT_EQ(Restore(), 1u);
  EXPECT_EQ(Read("BattSuspend"), 120);
  EXPECT_EQ(Read("ACSuspend"), 60);
}

TEST_F(PowerTimeoutsTest, OverLongOriginalsComeBackAsAMinute) {
  Write("BattSuspend", 10000);
  Write("ACSuspend", 7200);
  Set(0);
  Restore();
  EXPECT_EQ(Read("BattSuspend"), 60);
  EXPECT_EQ(Read("ACSuspend"), 7200);
}

TEST_F(PowerTimeoutsTest, AnotherWriterOfTheRegistryLosesNothing) {
  // The registry's other users write their own values meanwhile, each under its own lock.
  std::thread other([] {
    HKEY key = 0;
    if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, Key, &key) != ERROR_SUCCESS) return;
    for (std::uint32_t i = 0; i < 20; ++i) RegSetValueEx(key, "Other" + std::to_string(i), REG_DWORD, &i, 4);
    RegCloseKey(key);
  });
  for (int i = 0; i < 10; ++i) {
    Set(30);
    Restore();
  }
  other.join();
  for (std::uint32_t i = 0; i < 20; ++i) EXPECT_EQ(Read("Other" + std::to_string(i)), i) << i;
  EXPECT_EQ(Read("BattSuspend"), 60);
}

TEST_F(PowerTimeoutsTest, AWriteThatFailsIsReportedAndTheRequestStillAnswers) {
  // A folder where the registry file belongs: nothing can be read or written.
  std::filesystem::create_directories(platform::HostPath(RegistryFile));
  CapturedDebugOutput output;
  ScopedDebugSink sink(output);
  EXPECT_EQ(Set(0), 1u);
  EXPECT_EQ(QZGetLastError(), QZ_OK);
  EXPECT_NE(output.Text().find("cannot write the power time-out"), std::string::npos) << output.Text();
}
