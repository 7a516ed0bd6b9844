/*
 * Plugs simulated sensors into port 2 and talks to them as a driver would, with bus reads and
 * writes sent as request blocks. The helpers share one buffer: a write places its bytes there and
 * a read brings its result back into the same words. Bytes arrive with the first one most
 * significant, so values a sensor stores low byte first appear swapped in the expectations. A
 * signal given to the port decides what the sensor measures, and where nothing answers the result
 * is all ones.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstring>

#include "platform/i2c/tests/BoardFixture.h"
#include "platform/i2c/SimulatedSensors.h"

using namespace platform;

class SimulatedSensorTest : public BoardTest {
 protected:
  // Builds a new board each time, so a sensor starts with fresh contents and nothing written to an
  // earlier one remains.
  void Plug(const std::string& code, Signal signal = {}) {
    BoardConfig config = Plugged(2, signal);
    config.ports[2].sensor = code;
    MakeBoard(config);
  }

  // One read of `width` bytes at a register (kind 128) or without one (kind 129).
  std::uint32_t Read(std::uint32_t address, std::uint32_t width, int reg = -1) {
    I2cRequestBlock b = Single(2, reg < 0 ? SCC_READ_NOADDRESS_DATA : SCC_READ_ADDRESS_DATA, width, address,
                               {static_cast<std::uint8_t>(reg < 0 ? 0 : reg)}, buffers);
    // Keeps all 32 bits, which the four-byte reads need.
    b.mask[2][0] = 0xFFFFFFFF;
    EXPECT_TRUE(Send(IOCTL_I2C0_READ, b));
    return buffers.data.Words()[0];
  }

  // The low `width` bytes of `data`, least significant first.
  void Write(std::uint32_t address, std::uint32_t width, std::uint32_t data) {
    // Overwrites the result of the previous read, so a caller has to keep that value before it
    // writes.
    buffers.data.Words()[0] = data;
    EXPECT_TRUE(Send(IOCTL_I2C0_WRITE, Single(2, SCC_WRITE_NOADDRESS_DATA, width, address, {0}, buffers)));
  }

  // The controller's register read: bytes n, a, 'R', then n bytes.
  std::uint32_t Memory(std::uint32_t count, std::uint8_t at) {
    // The byte sent first is the lowest: Memory(2, 0x30) writes 0x523002, which goes out as 02,
    // 30, 52. The controller remembers the request and the plain read that follows collects the
    // bytes.
    Write(0x71, 3, 0x520000u | (std::uint32_t{at} << 8) | count);
    return Read(0x71, count);
  }

  // The controller's code, one byte per register read, first byte most significant.
  std::uint32_t Code() {
    std::uint32_t value = 0;
    // Four single reads give 4B, 36, 30 and 41 for "K60A", which combine to 0x4B363041.
    for (std::uint8_t r = 0x78; r <= 0x7B; ++r) value = (value << 8) | Memory(1, r);
    return value;
  }

  PortBuffers buffers;
};

TEST_F(SimulatedSensorTest, EachSensorAnswersItsOwnIdentityAndNoOther) {
  struct Case {
    const char* code;
    std::uint32_t voltageId, barometerId, memoryCode, controllerCode, gpsStart;
  };
  // What a read of one or four bytes returns when no chip answers at the address.
  const std::uint32_t none8 = 0xFF, none32 = 0xFFFFFFFF;
  const Case cases[] = {
      {"C10A", 0x10, none8, none32, none32, none8},      {"C77A", none8, 0x55, none32, none32, none8},
      {"Z20A", none8, none8, 0x5A323041, none32, none8}, {"K60A", none8, none8, none32, 0x4B363041, none8},
      {"K51A", none8, none8, none32, 0x4B353141, none8}, {"K3CA", none8, none8, none32, 0x4B334341, none8},
      {"C42A", none8, none8, none32, none32, '$'},      {"K1EA", none8, none8, none32, 0x4B314541, none8},
  };
  // Ties the table to the list of supported codes: adding a sensor without a row here fails the
  // test.
  ASSERT_EQ(SimulatedSensorCodes().size(), std::size(cases));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    Plug(c.code);
    EXPECT_EQ(Read(0x50, 1, 0x00), c.voltageId);
    EXPECT_EQ(Read(0x77, 1, 0xD0), c.barometerId);
    EXPECT_EQ(Read(0x57, 4, 0x00), c.memoryCode);
    EXPECT_EQ(Code(), c.controllerCode);
    EXPECT_EQ(Read(0x42, 1), c.gpsStart);
  }
  // An unknown code gives an empty set of chips and no exception.
  EXPECT_TRUE(MakeSensorChips("C99X", Signal{}).empty());
}

TEST_F(SimulatedSensorTest, ARepeatedScheduleSwapsTheSensorsOfItsIntervalsInTurn) {
  BoardConfig config;
  config.settleMs = 200;
  PortConfig& port = config.ports[2];
  // Each round of 10 s has the first sensor from 0 to 5 s, the second from 5 to 8 s and an empty
  // port until 10 s.
  port.plugged = {{0, 5}, {5, 8}};
  port.repeat = 10;
  port.sensor = "C10A";
  port.laterSensors = {"K60A"};
  MakeBoard(config);
  struct Step {
    std::uint32_t at;  // ms
    std::uint32_t presence, voltageId, controllerCode;
  };
  const std::uint32_t none8 = 0xFF, none32 = 0xFFFFFFFF, force = 0x4B363041;
  // Presence has bit 2 for a plugged port 2 and bit 18 once it has been in for the 200 ms settling
  // time. At 5100 ms the new sensor already answers but is not settled. 25500 ms is 5.5 s into the
  // third round, hence the second sensor again.
  const Step steps[] = {
      {300, 0x40004, 0x10, none32},     {5100, 0x4, none8, force},    {5300, 0x40004, none8, force},
      {9000, 0, none8, none32},         {10100, 0x4, 0x10, none32},   {25500, 0x40004, none8, force},
      {1000300, 0x40004, 0x10, none32},
  };
  std::uint32_t now = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.at);
    clock.Advance(s.at - now);
    now = s.at;
    ASSERT_TRUE(Io(IOCTL_I2C0_PRESENCE));
    EXPECT_EQ(returned, s.presence);
    EXPECT_EQ(Read(0x50, 1, 0x00), s.voltageId);
    EXPECT_EQ(Code(), s.controllerCode);
  }
}

TEST_F(SimulatedSensorTest, TheBarometerCompensatesToTheSignalsPressure) {
  Signal pressure;
  pressure.value = 699.65;  // hPa
  Plug("C77A", pressure);
  // The coefficient set, most significant byte first.
  EXPECT_EQ(Read(0x77, 2, 0xAA), 408u);
  // Negative coefficients are 16-bit two's complement, so -72 reads as 65464.
  EXPECT_EQ(Read(0x77, 2, 0xAC), static_cast<std::uint16_t>(-72));
  EXPECT_EQ(Read(0x77, 2, 0xBE), 2868u);

  // The three items of a sample: temperature, then pressure and its low byte, each conversion
  // started by its set-up write.
  I2cRequestBlock b = Single(2, SCC_READ_ADDRESS_DATA, 2, 0x77, {0xF6, 0xF6, 0xF7}, buffers);
  // Only the first two items start a conversion. The third has no set-up write and reads on from
  // the result of the second.
  for (int i = 0; i < 2; ++i) {
    b.setupKind[2][i] = SCC_WRITE_ADDRESS_AND_DATA;
    b.setupRegister[2][i] = 0xF4;
    b.setupByteCount[2][i] = 1;
  }
  b.setupData[2][0] = 0x2E;
  b.setupData[2][1] = 0x34;
  ASSERT_TRUE(Send(IOCTL_I2C0_READ, b));
  const std::uint32_t* items = buffers.data.Words();
  EXPECT_EQ(items[0], 27898u) << "15.0 C";
  EXPECT_EQ(items[1], 23843u) << "69965 Pa with this coefficient set";
  // Item 2 is two bytes from 0xF7, so its low byte comes from 0xF8, directly after the two bytes
  // of item 1.
  EXPECT_EQ(items[2] & 0xFF, 0u);

  // With oversampling the pressure has more bits.
  b.setupData[2][1] = 0x34 | (3 << 6);
  ASSERT_TRUE(Send(IOCTL_I2C0_READ, b));
  // The three result bytes form 24 bits, and a shift of 8 - 3 = 5 leaves three more bits than
  // before. The expected value is therefore about 8 * 23843 = 190744, with 16 being two steps of
  // the plain reading.
  const std::uint32_t up3 = ((items[1] << 8) | (items[2] & 0xFF)) >> 5;
  EXPECT_NEAR(static_cast<double>(up3), 23843.0 * 8, 16.0);
}

TEST_F(SimulatedSensorTest, TheCurrentSensorCarriesTwoSegmentsAndItsConverterFollowsTheSignal) {
  Signal raw;
  // The fraction shows that the converter gives whole counts: 12000.4 is read as 12000.
  raw.value = 12000.4;
  Plug("Z20A", raw);
  EXPECT_EQ(Read(0x57, 1, 4), 0x46u) << "high-rate capable";
  EXPECT_EQ(Read(0x57, 4, 128), 0x05000000u) << "two segments, little-endian 5";
  EXPECT_EQ(Read(0x57, 2, 132), 0x0020u) << "breakpoint 8192, little-endian";
  const std::uint32_t gain = Read(0x57, 4, 136);
  // Reverses the bytes, for example 0x12345678 to 0x78563412, because the gain is stored low byte
  // first and the read puts the first byte on top.
  const std::uint32_t le = ((gain & 0xFF) << 24) | ((gain & 0xFF00) << 8) | ((gain >> 8) & 0xFF00) | (gain >> 24);
  EXPECT_FLOAT_EQ(std::bit_cast<float>(le), 1.0f / 8191.0f);
  EXPECT_EQ(Read(0x48, 2, 0), 12000u);
  EXPECT_EQ(board->AdcReading(2), 12000u) << "the high-rate reading sees the same signal";
}

TEST_F(SimulatedSensorTest, ControllersHoldTheirCalibrationAndMeasureLeastSignificantByteFirst) {
  Signal force;
  force.value = -1234;
  Plug("K60A", force);
  EXPECT_EQ(Read(0x00, 2), 0x0160u) << "identity word";
  EXPECT_EQ(Memory(1, 0x13), 2u) << "two-point calibration";
  // The bytes F0 and D8 stand for 0xD8F0, which is -10000 as a signed 16-bit number.
  EXPECT_EQ(Memory(2, 0x30), 0xF0D8u) << "-10000, low byte first";
  EXPECT_EQ(Memory(4, 0x18), 0x00004842u) << "50.0f, low byte first";
  EXPECT_EQ(Memory(2, 0x54), 0u) << "no user calibration";
  const auto measured = static_cast<std::uint16_t>(-1234);
  // -1234 is 0xFB2E and is sent low byte first, so the read gives 0x2EFB.
  EXPECT_EQ(Read(0x71, 2), static_cast<std::uint32_t>(((measured & 0xFF) << 8) | (measured >> 8)));

  // The memory write command stores bytes that a later register read returns.
  const std::uint8_t command[7] = {'W', 'Z', 0xA5, 0x44, 2, 0x34, 0x12};
  std::memcpy(buffers.data.Words(), command, sizeof command);
  ASSERT_TRUE(Send(IOCTL_I2C0_WRITE, Single(2, SCC_WRITE_NOADDRESS_DATA, 7, 0x71, {0}, buffers)));
  EXPECT_EQ(Memory(2, 0x44), 0x3412u);

  Signal humidity;
  humidity.value = 55.5;
  Plug("K51A", humidity);
  // Two 16-bit values in one read: 55.5 becomes 555 in the upper half, and the lower half holds
  // 20.0 degrees as 200.
  EXPECT_EQ(Read(0x71, 4), (555u << 16) | 200u) << "humidity and temperature in tenths";

  Plug("K3CA", Signal{});
  EXPECT_EQ(Memory(1, 0x01), 9u) << "unit code of pH";
  EXPECT_EQ(Memory(1, 0x0B), 1u) << "unsigned";
  EXPECT_EQ(Memory(1, 0xB0), static_cast<std::uint32_t>('p'));
  EXPECT_EQ(Memory(1, 0xB2), 0xFFu) << "names are padded as an unwritten memory";

  // Unplugging works on the live board, and the same address that a sensor served a moment ago now
  // gives ones.
  board->SetPlugged(2, false);
  EXPECT_EQ(Read(0x71, 2), 0xFFFFu) << "unplugged, nothing answers";
}

TEST_F(SimulatedSensorTest, TheGpsReceiverSendsOneGroupASecondZeroPadded) {
  const std::string rmc1 = "$GPRMC,000001,A,5213.5000,N,00453.0000,E,0,0,010124,,*00\r\n";
  const std::string gga1 = "$GPGGA,000001,5213.5000,N,00453.0000,E,1,08,0.9,12.0,M,46.9,M,,*00\r\n";
  const std::string rmc2 = "$GPRMC,000002,V,,,,,,,010124,,*00\r\n";
  // The blank line at the end is kept with the last group, while text made of blank lines alone
  // gives no group at all.
  const auto groups = NmeaGroups("$GPGSV,lead\r\n" + rmc1 + gga1 + rmc2 + "\r\n");
  ASSERT_EQ(groups.size(), 2u) << "a group begins at each RMC; the lead belongs to the first";
  EXPECT_EQ(groups[0], "$GPGSV,lead\r\n" + rmc1 + gga1);
  EXPECT_EQ(groups[1], rmc2 + "\r\n");
  // Without an RMC sentence there is nothing to split at, so the whole text is one group.
  EXPECT_EQ(NmeaGroups(gga1 + gga1).size(), 1u);
  EXPECT_TRUE(NmeaGroups("\r\n").empty());

  BoardConfig config = Plugged(2);
  config.ports[2].sensor = "C42A";
  config.ports[2].nmea = groups;
  MakeBoard(config);
  // 125 words hold exactly the 500 bytes of one burst.
  PortBuffers wide(125);
  auto burst = [&](double seconds) {
    // Takes a time since the start and advances by the difference, so the calls must come in
    // rising order.
    clock.Advance(static_cast<std::int64_t>(seconds * 1e6) - clock.Microseconds());
    I2cRequestBlock b = Single(2, SCC_READ_NOADDRESS_DATA, 500, 0x42, {0xFF}, wide);
    EXPECT_TRUE(Send(IOCTL_I2C0_READ, b));
    // The length is given explicitly because the padding zeros would otherwise end the string
    // early.
    std::string bytes(reinterpret_cast<const char*>(wide.data.Words()), 500);
    return bytes;
  };
  std::string bytes = burst(0.5);
  EXPECT_EQ(bytes.substr(0, groups[0].size()), groups[0]);
  EXPECT_EQ(bytes.find_first_not_of('\0', groups[0].size()), std::string::npos) << "zero-padded";
  // The whole second picks the group: 1.2 s gives the second one, and 2.0 s wraps round to the
  // first of the two.
  EXPECT_EQ(burst(1.2).substr(0, rmc2.size()), rmc2);
  EXPECT_EQ(burst(2.0).substr(0, groups[0].size()), groups[0]) << "the groups repeat";
  // A group longer than the read is cut to it.
  config.ports[2].nmea = {std::string(600, 'x')};
  // The new board uses the same clock, which is why the next burst can go on from 2 s to 3 s.
  MakeBoard(config);
  EXPECT_EQ(burst(3.0), std::string(500, 'x'));
}
