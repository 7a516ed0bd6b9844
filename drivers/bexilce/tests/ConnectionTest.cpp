// The device connection: the lock, the open and its failures, recognition and the paced
// snapshot of live readings, on a scripted library.
#include "drivers/bexilce/tests/DriverFixture.h"
#include "drivers/kit/DeviceLock.h"
#include "platform/ce/NamedLock.h"

namespace {

ScriptedSensor Sensor(std::u16string code, int subChannels = 1) {
  ScriptedSensor s;
  s.code = std::move(code);
  s.subChannels = subChannels;
  return s;
}

}  // namespace

TEST_F(DriverTest, InitialiseOpensOnceSetsThePowerTimeOutsAndKeepsTheLock) {
  const std::uint64_t before = clock.Microseconds();
  EXPECT_EQ(Initialise("\\AppFlash\\KestoCE\\KestoLocal.ini"), DRV_OK);
  EXPECT_EQ(sdk.Count("Open"), 1);
  EXPECT_EQ(sdk.requests, (std::vector<SentRequest>{{0, QZ_REQ_SET_POWERTIMEOUTS, 1, 0}}));
  EXPECT_GE(clock.Microseconds() - before, 100'000u) << "the connection settles";

  const std::uint64_t again = clock.Microseconds();
  EXPECT_EQ(Initialise(nullptr), DRV_OK);
  EXPECT_EQ(sdk.Count("Open"), 1) << "already open";
  EXPECT_EQ(clock.Microseconds(), again) << "no wait, not even on the lock";

  platform::NamedLock other(driverkit::DeviceLockName);
  EXPECT_FALSE(other.TryAcquire()) << "held until the library goes";
  Reload();
  EXPECT_EQ(sdk.Count("Close"), 1) << "the unload closes the connection";
  EXPECT_TRUE(other.TryAcquire());
}

TEST_F(DriverTest, AnotherHolderOfTheDeviceLockGivesMinus30AndChangesNothing) {
  platform::NamedLock other(driverkit::DeviceLockName);
  ASSERT_TRUE(other.TryAcquire());
  EXPECT_EQ(Initialise(nullptr), DRV_ERR_LOCKED);
  EXPECT_TRUE(sdk.calls.empty());
  other.Release();
  EXPECT_EQ(Initialise(nullptr), DRV_OK);
}

TEST_F(DriverTest, ALockThatCannotBeTakenGivesMinus30) {
  // The lock files' folder cannot come into being.
  std::filesystem::remove_all(root_ / ".kesto");
  std::ofstream(root_ / ".kesto") << "not a folder";
  Reload();
  EXPECT_EQ(Initialise(nullptr), DRV_ERR_LOCKED);
  EXPECT_TRUE(sdk.calls.empty());
}

TEST_F(DriverTest, AFailedOpenIsUndoneAndATryAfterItNeedsNoLockAgain) {
  sdk.openAnswer = 0;
  EXPECT_EQ(Initialise(nullptr), DRV_ERR_NOSDK);
  EXPECT_EQ(sdk.calls, (std::vector<std::string>{"Open", "Close"})) << "the library's failed context goes";
  EXPECT_TRUE(sdk.requests.empty());
  const auto options = Options(bexilce::TimeBased);
  SetActivityOptions(options.data(), DRV_OPTIONS_SIZE);
  EXPECT_EQ(Detect(1).first, DRV_DETECT_NONE) << "every channel empty";

  sdk.openAnswer = 1;
  EXPECT_EQ(Initialise(nullptr), DRV_OK) << "the lock is still this library's";

  Reload();
  sdk.calls.clear();
  sdk.throwsIn = "Open";
  EXPECT_EQ(Initialise(nullptr), DRV_ERR_NOSDK) << "a throwing open did not open";
}

TEST_F(DriverTest, LiveReadingsArePacedAt400MillisecondsAcrossTheTickWrap) {
  // 300 ms before the 32-bit tick count wraps.
  clock.AdvanceTo((std::uint64_t{1} << 32) * 1000 - 300'000);
  sdk.Plug(1, Sensor(u"C10A"));
  ScriptedSensor slow = Sensor(u"C77A");
  slow.minReadingUs = 1000000;  // due every 4000 ms
  sdk.Plug(2, slow);
  Start();
  EXPECT_EQ(sdk.Count("Oneshot0"), 1);
  EXPECT_EQ(sdk.Count("Oneshot1"), 1) << "the first snapshot after an open reads every port";
  Detect(1);
  GetADCVolt(1);
  EXPECT_EQ(sdk.Count("Oneshot0"), 1) << "within 400 ms";
  clock.Advance(399);  // past the wrap
  Detect(1);
  EXPECT_EQ(sdk.Count("Oneshot0"), 1);
  clock.Advance(1);
  Detect(1);
  EXPECT_EQ(sdk.Count("Oneshot0"), 2);
  EXPECT_EQ(sdk.Count("Oneshot1"), 1) << "its own interval has not passed";
  clock.Advance(3600);
  Detect(1);
  EXPECT_EQ(sdk.Count("Oneshot1"), 2);
}

TEST_F(DriverTest, TheWorkingTableChangesOnlyWhenThePortsAreStable) {
  WriteUids("[uids]\nC10A=VOLT\nABC=THREE\n");
  Reload();
  sdk.Plug(1, Sensor(u"C10A"));
  Start();
  EXPECT_EQ(Detect(1), (std::pair<int, std::string>{-2, "VOLT"}));

  // A change still pending after the recognition: the table stays as it was.
  sdk.Plug(1, Sensor(u"A\x01" "BC\x1F"));
  sdk.detections = {1, 1};
  clock.Advance(400);
  EXPECT_EQ(Detect(1).second, "VOLT");
  clock.Advance(400);
  EXPECT_EQ(Detect(1), (std::pair<int, std::string>{-2, "THREE"})) << "control characters leave the code";
}

TEST_F(DriverTest, AnUnknownSensorNeverShowsAsTheOneBeforeIt) {
  WriteUids("[uids]\nK60A=FORCE\n");
  Reload();
  sdk.Plug(2, Sensor(u"K60A"));
  Start();
  EXPECT_EQ(Detect(5), (std::pair<int, std::string>{-2, "FORCE"}));
  sdk.unknown[1] = true;
  sdk.Plug(2, Sensor(u"K60A"));
  clock.Advance(400);
  Detect(1);
  EXPECT_EQ(Detect(5), (std::pair<int, std::string>{-1, "(nil)"}));
  EXPECT_EQ(GetMaxVolt(5), 5.0);
}

TEST_F(DriverTest, ExceptionsInRecognitionAndSnapshotAreShownWithTheirStep) {
  const std::string recognize = "Internal error in DoRecognize. Please restart Bexil. (scripted ";
  const std::string snapshot =
      "Internal error in DoSnapshot, please disconnect all sensors and re-try connecting them. (scripted Oneshot0)";
  const struct {
    const char* call;
    int passing;
    ShownBox box;
    bool beep;
  } cases[] = {
      {"DetectSensor", 0, {"", recognize + "DetectSensor)"}, true},
      {"RecognizeSensor", 0, {"", recognize + "RecognizeSensor)"}, true},
      {"DetectSensor", 1, {"exception", "B"}, false},
      {"Oneshot0", 0, {"", snapshot}, true},
      {"DetectSensor", 2, {"exception", "C"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.call) + " after " + std::to_string(c.passing));
    Reload();
    ShownBoxes().clear();
    beeps.clear();
    sdk.calls.clear();
    sdk.throwsIn = c.call;
    sdk.throwAfter = c.passing;
    sdk.Plug(1, Sensor(u"C10A"));
    const auto options = Options(bexilce::TimeBased);
    SetActivityOptions(options.data(), DRV_OPTIONS_SIZE);
    ASSERT_EQ(Initialise(nullptr), DRV_OK);
    EXPECT_EQ(Detect(2).first, DRV_DETECT_NONE);
    sdk.calls.clear();
    const auto answer = Detect(1);
    EXPECT_EQ(ShownBoxes(), std::vector<ShownBox>{c.box});
    EXPECT_EQ(beeps.size(), c.beep ? 1u : 0u);
    EXPECT_LE(answer.first, 0) << "an answer, whatever it is";
    sdk.throwsIn.clear();
    sdk.Plug(1, std::nullopt);
  }
}
