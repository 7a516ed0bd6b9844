// User calibration through QZRequest on the simulated force sensor (controller memory) and
// current sensor (calibration memory), and the layouts' special cases on test controllers.
#include <bit>
#include <cmath>
#include <cstring>

#include "sdk/engine/Recognition.h"
#include "sdk/tests/engine/RecognitionFixture.h"

using namespace bexil;

namespace {

// Runs user calibrations through QZRequest and judges them by the readings that follow. A start
// loads the current points into the library's one calibration state, each set request stores a
// reference with the raw value the port reads at that moment, and apply writes the points to the
// sensor's memory. The force sensor reads by the new line only after Reconnect, whereas a delete
// brings the factory line back at once. Further tests plant special memory contents or failing
// chips, and check which requests are refused and that the port's mirror of the memory then stays
// as it was.
platform::Signal Constant(double value) {
  platform::Signal s;
  s.value = value;
  return s;
}

}  // namespace

class UserCalibrationTest : public RecognitionTest {
 protected:
  // The final ASSERT leaves this helper but not the test that called it; the trailing code names
  // the sensor that was not recognised.
  void PlugOn(int port, const std::string& code, double signal) {
    platform::BoardConfig config;
    config.ports[static_cast<std::size_t>(port)].plugged = {{0}};
    config.ports[static_cast<std::size_t>(port)].sensor = code;
    config.ports[static_cast<std::size_t>(port)].signal = Constant(signal);
    Start(config);
    Settle();
    ASSERT_EQ(Context().recognised[port], 1u) << code;
  }

  // Closes and opens the library again and recognises the same board afresh, as the driver
  // does after a calibration.
  void Reconnect() {
    // Closing drops what the library held, so the readings afterwards rest on what the sensor's
    // memory kept. The board and its chips live on through it.
    ASSERT_EQ(QZClose(), 1);
    ASSERT_EQ(QZOpen(0, Xml), 1);
    ASSERT_EQ(QZDetectSensor(), 1);
    ASSERT_EQ(QZRecognizeSensor(info), 1);
  }

  // The marker -7 comes back if the call fails, so a failed reading cannot pass for a plausible
  // value.
  float Oneshot(int port) {
    float values[4] = {-7, -7, -7, -7};
    EXPECT_EQ(QZOneshot(static_cast<std::uint32_t>(port), values, 4), 1);
    return values[0];
  }

  // The error is fetched right after the request, before another call can replace it, and both are
  // compared as one pair.
  std::pair<int32_t, std::uint32_t> Ask(std::uint32_t port, std::uint32_t code, void* data, std::uint32_t extra = 0) {
    const int32_t result = QZRequest(port, code, data, extra);
    return {result, QZGetLastError()};
  }

  // Starting from 7, which is neither answer, shows that the request really wrote its result.
  std::uint32_t Has(int port) {
    std::uint32_t answer = 7;
    EXPECT_EQ(QZRequest(static_cast<std::uint32_t>(port), QZ_REQ_HAS_USERCALIBRATION, &answer, 0), 1);
    return answer;
  }

  // Takes point `index` for `reference` with the port's signal at `signal`.
  void TakePoint(int port, std::uint32_t index, float reference, double signal) {
    // The signal must be in place first, because the request itself takes the reading.
    board->SetSignal(port, Constant(signal));
    EXPECT_EQ(Ask(static_cast<std::uint32_t>(port), QZ_REQ_SET_USERCALIBRATION, &reference, index),
              Answer(1, QZ_OK))
        << index;
  }

  using Answer = std::pair<int32_t, std::uint32_t>;
};

// The factory line gives 50 N at 10000 counts, or 0.005 N a count. The user's points give 10 N at
// 4000, or 0.0025, so one signal tells the two lines apart.
TEST_F(UserCalibrationTest, AForceSensorsCalibrationTravelsInItsControllerMemory) {
  PlugOn(1, "K60A", 0);
  EXPECT_EQ(Has(1), 0u);
  float shown[4] = {9, 9, 9, 9};
  // The start shows the factory references; 9 marks the places it must not touch.
  ASSERT_EQ(Ask(1, QZ_REQ_USERCALIBRATIONINIT, shown), Answer(1, QZ_OK));
  EXPECT_EQ(shown[0], -50.0f);
  EXPECT_EQ(shown[1], 50.0f);
  EXPECT_EQ(shown[2], 9.0f) << "two points";
  EXPECT_EQ(Library().portsPrepared, 0);
  // Half the factory slope: 4000 counts are 10 N.
  TakePoint(1, 0, -10.0f, -4000);
  // The second point completes the line through zero: (10 + 10) N over 8000 counts.
  TakePoint(1, 1, 10.0f, 4000);
  EXPECT_EQ(Ask(0, QZ_REQ_APPLY_USERCALIBRATION, nullptr), Answer(0, QZ_ERR_CALIBRATION)) << "not started there";
  board->ClearLogs();
  ASSERT_EQ(Ask(1, QZ_REQ_APPLY_USERCALIBRATION, nullptr), Answer(1, QZ_OK));
  std::vector<std::vector<std::uint8_t>> memoryWrites;
  for (const auto& t : board->BusLog())
    if (t.write && t.address == 0x71 && t.bytes.size() > 3 && t.bytes[0] == 'W') memoryWrites.push_back(t.bytes);
  // bit_cast gives the host's byte order, which matches the memory's low byte first on a
  // little-endian host.
  const auto f = std::bit_cast<std::array<std::uint8_t, 4>>(-10.0f);
  // Two references of four bytes and two raw values of two bytes, each written separately. A write
  // is 'W', 'Z', 0xA5, the address, the length and then the data.
  ASSERT_EQ(memoryWrites.size(), 4u);
  EXPECT_EQ(memoryWrites[0], (std::vector<std::uint8_t>{'W', 'Z', 0xA5, 0x44, 4, f[0], f[1], f[2], f[3]}));
  // 4000 is 0x0FA0, sent with the low byte A0 first.
  EXPECT_EQ(memoryWrites[3], (std::vector<std::uint8_t>{'W', 'Z', 0xA5, 0x56, 2, 0xA0, 0x0F})) << "4000";
  EXPECT_EQ(Port(1).calibrationMirror[64], 0) << "the mirror waits for the next recognition";

  // 2000 counts are 10 N on the factory line and 5 N on the user's.
  board->SetSignal(1, Constant(2000));
  EXPECT_NEAR(Oneshot(1), 10.0f, 0.01) << "until then the factory line";
  Reconnect();
  EXPECT_NEAR(Oneshot(1), 5.0f, 0.01) << "the user's line";
  EXPECT_EQ(Has(1), 1u);
  EXPECT_EQ(info[1].calibrationPoints, 2);

  // The fault is confined to port 1, where the delete has to write. After the refusal the user's
  // line must still convert.
  board->SetFault(platform::BoardFault::Nack, true, 1);
  EXPECT_EQ(Ask(1, QZ_REQ_DELETE_USERCALIBRATION, nullptr), Answer(0, QZ_ERR_CALIBRATION));
  board->SetFault(platform::BoardFault::Nack, false, 1);
  EXPECT_NEAR(Oneshot(1), 5.0f, 0.01) << "a delete that failed changes nothing";
  ASSERT_EQ(Ask(1, QZ_REQ_DELETE_USERCALIBRATION, nullptr), Answer(1, QZ_OK));
  EXPECT_NEAR(Oneshot(1), 10.0f, 0.01) << "the factory line at once";
  EXPECT_EQ(Has(1), 0u);
  Reconnect();
  EXPECT_NEAR(Oneshot(1), 10.0f, 0.01);
  EXPECT_EQ(Has(1), 0u);
  // A second delete succeeds without a memory write, which the cleared log shows.
  board->ClearLogs();
  EXPECT_EQ(Ask(1, QZ_REQ_DELETE_USERCALIBRATION, nullptr), Answer(1, QZ_OK)) << "nothing left to delete";
  for (const auto& t : board->BusLog()) EXPECT_FALSE(t.write && !t.bytes.empty() && t.bytes[0] == 'W');
}

TEST_F(UserCalibrationTest, ACurrentSensorsCalibrationTravelsInItsCalibrationMemory) {
  // 8192 counts are where the factory segments meet, 0 A.
  PlugOn(2, "Z20A", 8192);
  ASSERT_EQ(PortKind(Context(), 2), 2);
  EXPECT_EQ(Port(2).calibrationKind, 26);
  EXPECT_EQ(Has(2), 0u);
  float shown[4] = {9, 9, 9, 9};
  ASSERT_EQ(Ask(2, QZ_REQ_USERCALIBRATIONINIT, shown), Answer(1, QZ_OK));
  EXPECT_EQ(shown[0], 0.0f);
  EXPECT_EQ(shown[1], 1.0f) << "the unit's range maximum";
  // A fast port takes points 0 and 1, each with its high-rate twin.
  float reference = 0.5f;
  // Point 2 is refused although a slower port takes it, as the higher places belong to the
  // high-rate twins.
  EXPECT_EQ(Ask(2, QZ_REQ_SET_USERCALIBRATION, &reference, 2), Answer(0, QZ_ERR_OUTOFRANGE));
  // The current reads 0 A at 10000 counts and 0.5 A at 14000 from now on.
  TakePoint(2, 0, 0.0f, 10000);
  TakePoint(2, 1, 0.5f, 14000);
  // Place 2 holds point 0's twin: it has that point's 10000 counts and not the 14000 taken last.
  EXPECT_EQ(Library().calibration.raw[2], 10000u) << "the analogue input's reading";
  ASSERT_EQ(Ask(2, QZ_REQ_APPLY_USERCALIBRATION, nullptr), Answer(1, QZ_OK));
  // Here the answer changes on apply, before any new recognition.
  EXPECT_EQ(Has(2), 1u);

  board->SetSignal(2, Constant(12000));
  Reconnect();
  EXPECT_EQ(Port(2).calibrationKind, 26);
  // 12000 lies halfway between 10000 and 14000, so the user's line gives half of 0.5 A.
  EXPECT_NEAR(Oneshot(2), 0.25f, 1e-4);
  float normal = 0, fast = 0;
  ASSERT_EQ(QZOneshot_AnD(2, &normal, &fast, 1), 1);
  EXPECT_NEAR(fast, 0.25f, 1e-4) << "the high-rate segment too";

  ASSERT_EQ(Ask(2, QZ_REQ_DELETE_USERCALIBRATION, nullptr), Answer(1, QZ_OK));
  EXPECT_EQ(Has(2), 0u);
  // The factory segment gives 3808 / 8191, about 0.465 A, for the same signal, well away from the
  // user's 0.25 A.
  const float factory = (12000.0f - 8192) / 8191;
  EXPECT_NEAR(Oneshot(2), factory, 1e-4);
  Reconnect();
  EXPECT_NEAR(Oneshot(2), factory, 1e-4);
  EXPECT_EQ(Port(2).calibrationKind, 26);
}

TEST_F(UserCalibrationTest, PointsAreCheckedBeforeAnythingIsStored) {
  PlugOn(1, "K60A", 0);
  float reference = 10.0f;
  // The reference and the point are both acceptable, so the refusal comes from the missing start.
  EXPECT_EQ(Ask(1, QZ_REQ_SET_USERCALIBRATION, &reference, 0), Answer(0, QZ_ERR_OUTOFRANGE)) << "not started";
  float shown[4];
  ASSERT_EQ(Ask(1, QZ_REQ_USERCALIBRATIONINIT, shown), Answer(1, QZ_OK));
  // Both limits belong to the range, and the next float above 50 is already outside. NaN compares
  // false with either limit, so a check that merely asks for "below" or "above" would let it
  // through. Points run from 0 to 3, even on this sensor with two.
  const struct {
    float reference;
    std::uint32_t point;
    std::uint32_t error;
  } cases[] = {{50.0f, 0, QZ_OK},  {-50.0f, 3, QZ_OK},   {std::nextafter(50.0f, 100.0f), 0, QZ_ERR_OUTOFRANGE},
               {-51.0f, 1, QZ_ERR_OUTOFRANGE}, {NAN, 1, QZ_ERR_OUTOFRANGE}, {0.0f, 4, QZ_ERR_OUTOFRANGE}};
  for (const auto& c : cases) {
    reference = c.reference;
    EXPECT_EQ(Ask(1, QZ_REQ_SET_USERCALIBRATION, &reference, c.point).second, c.error) << c.reference;
  }
  // The first case stored its 50 in point 0. Point 1 still has the start's 50, although -51 and
  // NaN were offered for it.
  EXPECT_EQ(Library().calibration.reference[0], 50.0f);
  EXPECT_EQ(Library().calibration.reference[1], 50.0f) << "as the start left it";
  board->SetFault(platform::BoardFault::Nack, true, 1);
  reference = 1.0f;
  // The value and the point are valid here; a reading that fails gives the same error code and
  // must not store the reference.
  EXPECT_EQ(Ask(1, QZ_REQ_SET_USERCALIBRATION, &reference, 1), Answer(0, QZ_ERR_OUTOFRANGE)) << "no reading";
  EXPECT_EQ(Library().calibration.reference[1], 50.0f);
  EXPECT_EQ(Ask(1, QZ_REQ_APPLY_USERCALIBRATION, nullptr), Answer(0, QZ_ERR_CALIBRATION)) << "the writes fail";
  board->SetFault(platform::BoardFault::Nack, false, 1);

  // A close, or an open of the library, ends the calibration.
  QZClose();
  // The sensor is recognised again below, yet apply is refused: the calibration in progress does
  // not survive the close.
  ASSERT_EQ(QZOpen(0, Xml), 1);
  QZDetectSensor();
  QZRecognizeSensor(info);
  EXPECT_EQ(Ask(1, QZ_REQ_APPLY_USERCALIBRATION, nullptr), Answer(0, QZ_ERR_CALIBRATION));

  // Nothing to start or take on an empty port; nothing to ask either.
  EXPECT_EQ(Ask(0, QZ_REQ_USERCALIBRATIONINIT, shown), Answer(0, QZ_ERR_CALIBRATION));
  std::uint32_t answer = 7;
  // On an empty port the request answers 0 without an error and still writes 0 to the answer, so
  // the result alone does not tell a failure.
  EXPECT_EQ(Ask(0, QZ_REQ_HAS_USERCALIBRATION, &answer), Answer(0, QZ_OK));
  EXPECT_EQ(answer, 0u);
  EXPECT_EQ(Ask(0, QZ_REQ_DELETE_USERCALIBRATION, nullptr), Answer(0, QZ_ERR_CALIBRATION));
}

// Two references at the same 10000 counts have no slope, as the difference of the raw values is
// zero. Apply still succeeds, and the user half gets the factory segment instead of a division by
// zero.
TEST_F(UserCalibrationTest, AnEepromWithEqualRawValuesKeepsTheFactorySegment) {
  PlugOn(2, "Z20A", 8192);
  float shown[4];
  ASSERT_EQ(Ask(2, QZ_REQ_USERCALIBRATIONINIT, shown), Answer(1, QZ_OK));
  TakePoint(2, 0, 0.0f, 10000);
  TakePoint(2, 1, 0.5f, 10000);
  ASSERT_EQ(Ask(2, QZ_REQ_APPLY_USERCALIBRATION, nullptr), Answer(1, QZ_OK));
  float pair[2], factory[2];
  // The user half starts 64 bytes into the mirror with the factory half's layout, so 72 there
  // answers to 8 here. memcpy reads the floats without relying on their alignment.
  std::memcpy(pair, Port(2).calibrationMirror + 72, 8);
  std::memcpy(factory, Port(2).calibrationMirror + 8, 8);
  EXPECT_EQ(pair[0], factory[0]);
  EXPECT_EQ(pair[1], factory[1]);
  std::int16_t breakpoints[2];
  std::memcpy(breakpoints, Port(2).calibrationMirror + 68, 4);
  EXPECT_EQ(breakpoints[0], 8192);
  EXPECT_EQ(breakpoints[1], 2048);
}

TEST_F(UserCalibrationTest, AWriteThatDoesNotReadBackIsAFailure) {
  PlugOn(2, "Z20A", 8192);
  float shown[4];
  ASSERT_EQ(Ask(2, QZ_REQ_USERCALIBRATIONINIT, shown), Answer(1, QZ_OK));
  TakePoint(2, 0, 0.0f, 10000);
  TakePoint(2, 1, 0.5f, 14000);
  // A memory that takes the writes and keeps its old contents.
  auto stubborn = std::make_shared<platform::RegisterChip>();
  for (int b = 0; b < 256; ++b) stubborn->Set(static_cast<std::uint8_t>(b), 0);
  // Passing on the first byte sets the register for the read that follows, while the data is
  // dropped. Each write is still acknowledged, so only reading back can reveal the loss.
  class ReadOnly final : public platform::BusChip {
   public:
    explicit ReadOnly(std::shared_ptr<platform::RegisterChip> inner) : inner_(std::move(inner)) {}
    bool Write(std::span<const std::uint8_t> bytes, double t) override {
      return inner_->Write(bytes.first(1), t);  // only the address
    }
    bool Read(std::span<std::uint8_t> out, double t) override { return inner_->Read(out, t); }

   private:
    std::shared_ptr<platform::RegisterChip> inner_;
  };
  // Exchanged after the points were taken, so that apply is the first request to meet this chip.
  board->AttachChip(2, 0x57, std::make_shared<ReadOnly>(stubborn));
  std::uint8_t before[128];
  // The copy spans both halves: apply may not bring the mirror up to date before the memory has
  // proved its contents.
  std::memcpy(before, Port(2).calibrationMirror, 128);
  EXPECT_EQ(Ask(2, QZ_REQ_APPLY_USERCALIBRATION, nullptr), Answer(0, QZ_ERR_CALIBRATION));
  EXPECT_EQ(std::memcmp(before, Port(2).calibrationMirror, 128), 0) << "the mirror as it was";
}

TEST_F(UserCalibrationTest, KindTwentyTakesTwoPoints) {
  // The memory is filled before Settle, because recognition reads the points from it: references
  // at 0x14 and 0x18, raw values at 0x30 and 0x32.
  auto controller = PlugController(1, "K33W");
  controller->Float(0x14, -5.0f);
  controller->Float(0x18, 5.0f);
  controller->Value(0x30, 100, 2);
  controller->Value(0x32, 900, 2);
  controller->Float(0x02, 10.0f);
  controller->Float(0x06, -10.0f);
  Settle();
  ASSERT_EQ(Port(1).calibrationKind, 20);
  // Twice the four values used elsewhere, so a write past the two points would show as a lost 9.
  float shown[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  ASSERT_EQ(Ask(1, QZ_REQ_USERCALIBRATIONINIT, shown), Answer(1, QZ_OK));
  EXPECT_EQ(shown[0], -5.0f);
  EXPECT_EQ(shown[1], 5.0f);
  for (int i = 2; i < 8; ++i) EXPECT_EQ(shown[i], 9.0f) << "untouched past the points: " << i;
  EXPECT_EQ(Library().calibration.raw[1], 900u);
  // Two points go to the memory, and nothing reaches the code at 0x78 or the name at 0x90.
  const auto before = controller->memory;
  board->ClearLogs();
  // No point was taken in between, so apply writes back the points that the start loaded.
  ASSERT_EQ(Ask(1, QZ_REQ_APPLY_USERCALIBRATION, nullptr), Answer(1, QZ_OK));
  std::vector<std::uint8_t> addresses;
  for (const auto& t : board->BusLog())
    if (t.write && t.bytes.size() > 5 && t.bytes[0] == 'W') addresses.push_back(t.bytes[3]);
  // References go to 0x44 and 0x48, four bytes each, raw values to 0x54 and 0x56, two bytes each.
  // A third point would add addresses to this list.
  EXPECT_EQ(addresses, (std::vector<std::uint8_t>{0x44, 0x48, 0x54, 0x56}));
  EXPECT_TRUE(std::equal(before.begin() + 0x78, before.end(), controller->memory.begin() + 0x78));
}

TEST_F(UserCalibrationTest, KindTwentyNineShowsSevenValues) {
  auto controller = PlugController(1, "K70A");
  controller->memory[0x13] = 0x08;
  // Seven floats, 1 to 7, at 0x14, 0x18 and so on up to 0x2C.
  for (int i = 0; i < 7; ++i) controller->Float(static_cast<std::uint8_t>(0x14 + 4 * i), static_cast<float>(i + 1));
  controller->Float(0x02, 10.0f);
  Settle();
  ASSERT_EQ(Port(1).calibrationKind, 35) << "described by its memory";
  // The same sensor described by the database converts with kind 29.
  Port(1).calibrationKind = 29;
  // This kind fills seven places, so a caller's array of four would be overrun; the eighth guards
  // the end.
  float shown[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  ASSERT_EQ(Ask(1, QZ_REQ_USERCALIBRATIONINIT, shown), Answer(1, QZ_OK));
  for (int i = 0; i < 7; ++i) EXPECT_EQ(shown[i], static_cast<float>(i + 1)) << i;
  EXPECT_EQ(shown[7], 9.0f);
  // The seven values are shown but are not points with raw values, so a start that succeeded is no
  // promise that apply will.
  EXPECT_EQ(Ask(1, QZ_REQ_APPLY_USERCALIBRATION, nullptr), Answer(0, QZ_ERR_CALIBRATION)) << "no point to apply";
}

TEST_F(UserCalibrationTest, ADeleteThatWouldWritePastTheUserHalfIsRefused) {
  // Four factory points and a user count of 2: the sensor takes kind 2, but a delete would clear
  // four points and their four high-rate twins.
  platform::BoardConfig config;
  config.ports[2].plugged = {{0}};
  config.ports[2].sensor = "Z20A";
  Start(config);
  static const platform::Signal unread;
  // The altered memory has to be on the bus before Settle, since recognition picks the kind from
  // the two counts.
  for (auto& c : platform::MakeSensorChips("Z20A", unread)) {
    if (c.address != 0x57) continue;
    // The cast is unchecked and relies on the chip at 0x57 being a RegisterChip, as it is for this
    // sensor.
    auto memory = std::static_pointer_cast<platform::RegisterChip>(c.chip);
    memory->Set(128, 4);
    memory->Set(192, 2);
    memory->Set(224, 1);  // a user raw value
    board->AttachChip(2, 0x57, memory);
  }
  Settle();
  // The counts changed above lead to kind 2, where the untouched memory of this sensor gives 26.
  ASSERT_EQ(Port(2).calibrationKind, 2);
  EXPECT_EQ(Has(2), 1u);
  board->ClearLogs();
  // The size has to be checked before the first write: a delete stopped halfway would leave the
  // memory partly cleared.
  EXPECT_EQ(Ask(2, QZ_REQ_DELETE_USERCALIBRATION, nullptr), Answer(0, QZ_ERR_CALIBRATION));
  for (const auto& t : board->BusLog()) EXPECT_FALSE(t.write && t.address == 0x57) << "nothing written";
  // Byte 64 of the mirror is address 192 of the memory, as the mirror starts at 128. The user
  // count of 2 is still there after the refusal.
  EXPECT_EQ(Port(2).calibrationMirror[64], 2);
}
