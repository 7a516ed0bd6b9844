// The sample sensor file and the simulated board's sensors belong together: each simulated
// sensor, probed with the file's search entries in their order, matches the entry meant for it.
#include <gtest/gtest.h>

#include "sdk/tests/SdkFixture.h"
#include "platform/i2c/SimulatedSensors.h"
#include "sdk/database/WideText.h"

using namespace bexil;

namespace {

constexpr std::uint32_t Port = 1;
constexpr std::uint32_t ControllerAddress = 0x71;

}  // namespace

class SampleSensorsTest : public SdkTest {
 protected:
  void Plug(const std::string& code) {
    QZClose();
    platform::BoardConfig config;
    config.ports[Port].plugged = {{0}};
    config.ports[Port].sensor = code;
    MakeBoard(config);
    ASSERT_EQ(QZOpen(0, Xml), 1) << QZGetLastError();
  }

  std::uint32_t Transaction(std::uint8_t kind, std::uint32_t clock, std::uint32_t width, std::uint32_t address,
                            std::uint32_t reg, std::uint32_t mask, std::uint32_t data = 0) {
    QZDeviceContext& c = Context();
    I2cRequestBlock& b = *c.setupBlock;
    SetSingleTransaction(b, Port, c.eventA, 0);
    b.clock[Port] = static_cast<std::uint8_t>(clock);
    b.accessKind[Port] = kind;
    b.width[Port] = width;
    b.address[Port] = address;
    b.itemCount[Port] = 1;
    b.reg[Port][0] = static_cast<std::uint8_t>(reg);
    b.mask[Port][0] = mask;
    b.setupKind[Port][0] = platform::NO_SETUP_WRITE;
    b.capacity[Port] = 8;
    c.SetupData(Port)[0] = data;
    if (kind == platform::SCC_WRITE_NOADDRESS_DATA) {
      SubmitWrite(b);
    } else {
      SubmitRead(b);
    }
    EXPECT_TRUE(c.eventA.Wait(RegisterWaitMs));
    return c.SetupData(Port)[0];
  }

  // The controller's memory byte at `at`: bytes 1, at, 'R', then one byte.
  std::uint32_t ControllerByte(std::uint8_t at) {
    Transaction(platform::SCC_WRITE_NOADDRESS_DATA, 1, 3, ControllerAddress, 0, 0xFFFFFF,
                0x520001u | (std::uint32_t{at} << 8));
    return Transaction(platform::SCC_READ_NOADDRESS_DATA, 1, 1, ControllerAddress, 0, 0xFF);
  }

  std::uint32_t ProbeValue(const QZSearchRecord& s) {
    if (s.address != static_cast<std::int32_t>(ControllerAddress))
      return Transaction(static_cast<std::uint8_t>(s.readKind), static_cast<std::uint32_t>(s.clock),
                         static_cast<std::uint32_t>(s.byteCount), static_cast<std::uint32_t>(s.address),
                         static_cast<std::uint32_t>(s.reg), static_cast<std::uint32_t>(s.mask));
    std::uint32_t value = 0;
    for (std::uint8_t r = 0x78; r <= 0x7B; ++r) value = (value << 8) | ControllerByte(r);
    return value;
  }

  // The candidate id of the first search entry whose range holds the probed value.
  std::string Recognise() {
    for (const QZSearchRecord& s : Database().searchTable) {
      const std::uint32_t value = ProbeValue(s);
      for (int n = 0; n < s.candidateCount; ++n) {
        if (s.minValue[n] <= value && value <= s.maxValue[n]) return s.candidateId[static_cast<std::size_t>(n)];
      }
    }
    return {};
  }

  std::string Code(const std::string& id) {
    auto files = Database().Entries(SensorSection::File, id);
    return files && !files->empty() ? files->front().Child("WHOAMISTRING").Text() : std::string();
  }
};

TEST_F(SampleSensorsTest, EverySimulatedSensorMatchesItsEntry) {
  const struct {
    const char* code;
    const char* id;
    std::int32_t family;
  } cases[] = {
      {"C10A", "SC_VOLTAGE", 1}, {"C77A", "SC_BAROMETER_TYPEC", 1}, {"Z20A", "SC_CURRENT", 6},
      {"K60A", "SC_FORCE", 3},   {"K51A", "SC_HUMIDITY", 3},         {"C42A", "SC_GPS", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    Plug(c.code);
    ASSERT_EQ(Recognise(), c.id);
    const int index = Database().FindSensor(c.id);
    ASSERT_GE(index, 0);
    EXPECT_EQ(Database().Access(index)->family, c.family);
    EXPECT_EQ(Code(c.id), c.code) << "the file entry names the sensor's code";
  }
  // The family that needs a calibration memory finds one, high-rate capable.
  Plug("Z20A");
  EXPECT_EQ(Transaction(platform::SCC_READ_ADDRESS_DATA, 6, 1, 0x57, 4, 0xFF), 0x46u);

  // The sensor that describes itself: caught by the last range, not in the sensor list, and
  // its unit code (9) names the position of pH in the unit list (3).
  Plug("K3CA");
  const std::string id = Recognise();
  EXPECT_EQ(id, "SC_CONTROLLER_MEMORY");
  EXPECT_EQ(Database().FindSensor(id), -1);
  EXPECT_EQ(ControllerByte(0x01), 9u);
  EXPECT_EQ(Utf8FromUtf16(FieldText(Database().units[3].text)), "pH");

  // Every simulated sensor is one of these.
  EXPECT_EQ(platform::SimulatedSensorCodes().size(), std::size(cases) + 2) << "and the light gate";
}
