/*
 * Fixes the numbers and memory layouts on which a caller and SimulatedBoard::Control have to
 * agree. The control code selects the operation: READ and WRITE carry an I2cRequestBlock, the two
 * start codes and the search table have blocks of their own, and the remaining codes work with
 * single values or small word arrays. Results of a run don't come back through the call; they are
 * written to the device-memory buffers whose addresses the blocks hold. The size and offset checks
 * at the end stop the build when an edit moves a field.
 */
#pragma once
// What crosses between the hardware library and the bus stream driver "I2C0:": the control
// codes, access kinds, clock codes and the byte-exact blocks. Both sides include this header;
// README.md in this folder is the driver's side of the contract.
#include <bit>
#include <cstddef>
#include <cstdint>

namespace platform {

static_assert(std::endian::native == std::endian::little, "the blocks are little-endian");

// (4 shl 16) or (function shl 2): device type 4, buffered, any access.
constexpr std::uint32_t I2cControlCode(std::uint32_t function) { return (4u << 16) | (function << 2); }

// Example: function 32 gives 0x40000 | (32 << 2) = 0x40080.
constexpr std::uint32_t IOCTL_I2C0_READ = I2cControlCode(32);
constexpr std::uint32_t IOCTL_I2C0_RESET = I2cControlCode(33);
constexpr std::uint32_t IOCTL_I2C0_WRITE = I2cControlCode(40);
// The reply has bit p set while port p is plugged and bit 16 + p once the plug has settled.
constexpr std::uint32_t IOCTL_I2C0_PRESENCE = I2cControlCode(48);
constexpr std::uint32_t IOCTL_I2C0_VERSION = I2cControlCode(50);
// The input pointer itself is the argument: port in the high 16 bits, setting in the low 16.
// 0x00020005 gives port 2 the setting 5.
constexpr std::uint32_t IOCTL_I2C0_PORT_SETUP = I2cControlCode(64);
constexpr std::uint32_t IOCTL_I2C0_LED_ON = I2cControlCode(80);
constexpr std::uint32_t IOCTL_I2C0_LED_OFF = I2cControlCode(82);
// Without an output buffer, the input pointer is the port number and the reading comes back as the
// byte count.
constexpr std::uint32_t IOCTL_I2C0_FAST_ADC = I2cControlCode(112);
constexpr std::uint32_t IOCTL_I2C0_FAST_START = I2cControlCode(113);
constexpr std::uint32_t IOCTL_I2C0_FAST_ADC_EX2 = I2cControlCode(114);
constexpr std::uint32_t IOCTL_I2C0_TRIGGERED_START = I2cControlCode(115);
// Ends fast and triggered runs; a periodic run goes on.
constexpr std::uint32_t IOCTL_I2C0_BLOCK_STOP = I2cControlCode(116);
constexpr std::uint32_t IOCTL_I2C0_KEYS = I2cControlCode(117);
// Milliseconds of board time, kept to 32 bits, so the count wraps after about 49.7 days.
constexpr std::uint32_t IOCTL_I2C0_TICK = I2cControlCode(118);
constexpr std::uint32_t IOCTL_I2C0_SEARCH_TABLE = I2cControlCode(160);
constexpr std::uint32_t IOCTL_I2C0_INIT = I2cControlCode(176);
constexpr std::uint32_t IOCTL_I2C0_DEINIT = I2cControlCode(177);

static_assert(IOCTL_I2C0_READ == 0x40080 && IOCTL_I2C0_TRIGGERED_START == 0x401CC && IOCTL_I2C0_DEINIT == 0x402C4);

// Run kinds of a request block (bytes 0-3).
constexpr std::uint32_t RUN_SINGLE = 0;
constexpr std::uint32_t RUN_PERIODIC = 2;
// Takes each port's period from portPeriod instead of the common period field.
constexpr std::uint32_t RUN_PERIODIC_PER_PORT = 17;
constexpr std::uint32_t RUN_PERIODIC_CODE = 64;

// Access kinds of a port (byte 28+p).
constexpr std::uint8_t READ_ADDRESS_DATA = 0;
// The NOADDRESS kinds leave out the register byte; the chip's bus address is still used.
constexpr std::uint8_t READ_NOADDRESS_DATA = 1;
constexpr std::uint8_t WRITE_ADDRESS_AND_DATA = 2;
constexpr std::uint8_t WRITE_ADDRESS_PLUS_DATA = 3;
constexpr std::uint8_t WRITE_NOADDRESS_DATA = 4;
// The board handles an SCC kind like the plain kind of the same name.
constexpr std::uint8_t SCC_READ_ADDRESS_DATA = 128;
constexpr std::uint8_t SCC_READ_NOADDRESS_DATA = 129;
constexpr std::uint8_t SCC_WRITE_ADDRESS_AND_DATA = 130;
constexpr std::uint8_t SCC_WRITE_ADDRESS_PLUS_DATA = 131;
constexpr std::uint8_t SCC_WRITE_NOADDRESS_DATA = 132;
// Samples the port's analogue value, so no chip is addressed and nothing goes over the bus.
constexpr std::uint8_t READ_ADC_DATA = 160;
constexpr std::uint8_t SCC_FILTER_AVG = 241;

// Bus clock codes: code n stands for 50 + 15 (n - 1) kHz.
constexpr std::uint8_t IIC_CLK_50KHZ = 1;
// Example: code 6 is 50 + 15 * 5 = 125 kHz.
constexpr std::uint8_t IIC_CLK_125KHZ = 6;
constexpr std::uint8_t IIC_CLK_245KHZ = 14;
constexpr std::uint8_t IIC_CLK_530KHZ = 33;

// Item widths in bytes.
constexpr std::uint32_t IIC_DATA8 = 1;
constexpr std::uint32_t IIC_DATA16 = 2;
constexpr std::uint32_t IIC_DATA24 = 3;
constexpr std::uint32_t IIC_DATA32 = 4;

// Set-up write kind of an item that has none.
constexpr std::uint32_t NO_SETUP_WRITE = 0xFFFFFFFF;

// Can't be mistaken for a real presence word, which uses just bits 0-3 and 16-19.
constexpr std::uint32_t PRESENCE_FAILED = 0xFFFFFFFF;

// The sample memory that IOCTL_I2C0_INIT hands out.
constexpr std::uint32_t SAMPLE_MEMORY_SIZE = 0x1000000;

constexpr int I2cPortCount = 4;
constexpr int I2cItemCount = 8;

#pragma pack(push, 1)

// One bus transaction or sampling run, four port sections side by side. Address fields are
// device addresses (DeviceMemory.h); the event field is a device event handle (DeviceEvent.h).
struct I2cRequestBlock {
  std::uint32_t runKind;
  std::uint8_t clock[4];
  // Microseconds. Zero is accepted for a periodic run only when sampleCount is at most 1.
  std::uint32_t period;
  // Samples per port after which a periodic run ends.
  std::uint32_t sampleCount;
  // Zero means that no event is set.
  std::uint32_t event;
  // The event is set when the port with the shortest period passes a multiple of this; 0 counts as
  // 1.
  std::uint32_t samplesPerSignal;
  std::uint8_t active[4];
  std::uint8_t accessKind[4];
  std::uint32_t width[4];
  // The chip's address on the bus, not a device-memory address like the buffer fields further
  // down.
  std::uint32_t address[4];
  // From 1 to 8, the length of the per-item arrays below.
  std::uint8_t itemCount[4];
  std::uint8_t reg[4][8];
  // ANDed onto values of up to 4 bytes and onto ADC readings; wider items are stored unmasked.
  std::uint32_t mask[4][8];
  std::uint32_t setupKind[4][8];
  std::uint8_t setupRegister[4][8];
  // The board sends at most 4 bytes, which is all that setupData holds.
  std::uint8_t setupByteCount[4][8];
  std::uint32_t setupData[4][8];
  std::uint32_t setupDelay[4][8];
  // Size of the data and time buffers in 32-bit words; it must hold at least one round of all
  // items.
  std::uint32_t capacity[4];
  std::uint32_t dataBuffer[4];
  std::uint32_t timeBuffer[4];
  std::uint32_t statusBuffer[4];
  std::uint8_t unused740[128];
  std::uint32_t portPeriod[4];
  std::uint32_t runCode;
  std::uint32_t runFlags;
  std::uint8_t reserved892[72];
};

// Fast block run (IOCTL_I2C0_FAST_START).
struct FastStartBlock {
  std::uint32_t mode;
  std::uint32_t period;
  std::uint32_t samples;
  std::uint32_t word3;
  std::uint32_t word4;
  std::uint32_t active[4];
  std::uint32_t portSamples[4];
  std::uint32_t valueBuffer[4];
  std::uint32_t timeBuffer[4];
  // 16 bytes per port: word 0 counts the stored samples, word 2 becomes 2 when the port is
  // complete.
  std::uint32_t statusBuffer[4];
};

// Triggered block run (IOCTL_I2C0_TRIGGERED_START): the fast start words, then the trigger.
struct TriggeredStartBlock {
  FastStartBlock start;
  std::int32_t level;
  std::uint32_t triggerPort;
  std::uint32_t triggerSubChannel;
  std::uint32_t direction;
  // The board lowers this to the smallest portSamples of the active ports.
  std::uint32_t preSamples;
  std::uint32_t postSamples;
};

// The recognised ports and the search list (IOCTL_I2C0_SEARCH_TABLE).
struct SearchTableBlock {
  std::uint32_t one;
  // At most 128, the length of the arrays below.
  std::uint32_t entryCount;
  std::uint8_t portState[4];
  std::uint8_t address[128];
  std::uint8_t width[128];
  std::uint8_t accessKind[128];
  std::uint8_t reg[128];
};

#pragma pack(pop)

// Example of the sums checked here: statusBuffer at 724 plus 16 bytes is 740, plus the 128 unused
// bytes is 868, where portPeriod starts.
static_assert(sizeof(I2cRequestBlock) == 964);
static_assert(offsetof(I2cRequestBlock, clock) == 4);
static_assert(offsetof(I2cRequestBlock, period) == 8);
static_assert(offsetof(I2cRequestBlock, sampleCount) == 12);
static_assert(offsetof(I2cRequestBlock, event) == 16);
static_assert(offsetof(I2cRequestBlock, samplesPerSignal) == 20);
static_assert(offsetof(I2cRequestBlock, active) == 24);
static_assert(offsetof(I2cRequestBlock, accessKind) == 28);
static_assert(offsetof(I2cRequestBlock, width) == 32);
static_assert(offsetof(I2cRequestBlock, address) == 48);
static_assert(offsetof(I2cRequestBlock, itemCount) == 64);
static_assert(offsetof(I2cRequestBlock, reg) == 68);
static_assert(offsetof(I2cRequestBlock, mask) == 100);
static_assert(offsetof(I2cRequestBlock, setupKind) == 228);
static_assert(offsetof(I2cRequestBlock, setupRegister) == 356);
static_assert(offsetof(I2cRequestBlock, setupByteCount) == 388);
static_assert(offsetof(I2cRequestBlock, setupData) == 420);
static_assert(offsetof(I2cRequestBlock, setupDelay) == 548);
static_assert(offsetof(I2cRequestBlock, capacity) == 676);
static_assert(offsetof(I2cRequestBlock, dataBuffer) == 692);
static_assert(offsetof(I2cRequestBlock, timeBuffer) == 708);
static_assert(offsetof(I2cRequestBlock, statusBuffer) == 724);
static_assert(offsetof(I2cRequestBlock, portPeriod) == 868);
static_assert(offsetof(I2cRequestBlock, runCode) == 884);
static_assert(offsetof(I2cRequestBlock, runFlags) == 888);

static_assert(sizeof(FastStartBlock) == 100);
static_assert(offsetof(FastStartBlock, active) == 5 * 4);
static_assert(offsetof(FastStartBlock, portSamples) == 9 * 4);
static_assert(offsetof(FastStartBlock, valueBuffer) == 13 * 4);
static_assert(offsetof(FastStartBlock, timeBuffer) == 17 * 4);
static_assert(offsetof(FastStartBlock, statusBuffer) == 21 * 4);

// 25 words of fast start and 6 of trigger make 31 words, 124 bytes.
static_assert(sizeof(TriggeredStartBlock) == 124);
static_assert(offsetof(TriggeredStartBlock, level) == 25 * 4);
static_assert(offsetof(TriggeredStartBlock, triggerPort) == 26 * 4);
static_assert(offsetof(TriggeredStartBlock, triggerSubChannel) == 27 * 4);
static_assert(offsetof(TriggeredStartBlock, direction) == 28 * 4);
static_assert(offsetof(TriggeredStartBlock, preSamples) == 29 * 4);
static_assert(offsetof(TriggeredStartBlock, postSamples) == 30 * 4);

static_assert(sizeof(SearchTableBlock) == 524);
static_assert(offsetof(SearchTableBlock, portState) == 8);
static_assert(offsetof(SearchTableBlock, address) == 12);
static_assert(offsetof(SearchTableBlock, width) == 140);
static_assert(offsetof(SearchTableBlock, accessKind) == 268);
static_assert(offsetof(SearchTableBlock, reg) == 396);

}  // namespace platform
