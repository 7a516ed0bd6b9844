#pragma once
// The simulated board behind "I2C0:": four sensor ports with presence and an analogue input,
// chips on each port's bus, keys, LED and tick, single bus transactions and sampling runs into
// the device memory. Runs are generated in bulk on the board's clock: a timer catches up on
// every sample due since the last batch, never one wake-up per sample. README.md in this
// folder is its contract.
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <vector>

#include "platform/i2c/BusChip.h"
#include "platform/ce/Clock.h"
#include "platform/i2c/DeviceEvent.h"
#include "platform/i2c/DeviceMemory.h"
#include "platform/i2c/HardwareFile.h"
#include "platform/i2c/I2cProtocol.h"

namespace platform {

enum class BoardFault {
  Timeout,          // completion events are never set
  Nack,             // the port's chips do not acknowledge
  WrongVersion,     // the version query answers WrongVersionDate
  PresenceAllOnes,  // the presence query answers 0xFFFFFFFF
  CorruptBytes,     // bytes read from the port's chips arrive XOR CorruptPattern
  Halt,             // no transaction is answered and no run takes a further sample
};

// One bus transfer of a single transaction (runs are not logged).
struct BusTransfer {
  int port = 0;
  std::uint32_t address = 0;
  bool write = false;
  bool acknowledged = false;
  std::vector<std::uint8_t> bytes;
};

// One control call; value is the number carried in the input argument (port set-up, the
// single-port fast A/D query), else 0.
struct ControlCall {
  std::uint32_t code = 0;
  std::uint32_t value = 0;
};

enum class BoardRun { None, Periodic, Fast, Triggered };

class SimulatedBoard {
 public:
  static constexpr std::uint32_t WrongVersionDate = 20110331;
  static constexpr std::uint32_t AdcFullScale = 0x3FFF;
  static constexpr std::uint8_t CorruptPattern = 0x5A;
  static constexpr std::uint32_t BatchMilliseconds = 10;
  static constexpr std::size_t LogLimit = 4096;
  static constexpr int AverageReads = 4;

  // The clock must outlive the board.
  explicit SimulatedBoard(BoardConfig config = {}, Clock& clock = CurrentClock());
  ~SimulatedBoard();
  SimulatedBoard(const SimulatedBoard&) = delete;
  SimulatedBoard& operator=(const SimulatedBoard&) = delete;

  // Every DeviceIoControl on the driver handle. False (with the thread's last error set) for
  // an unknown code, a short buffer or a block the board refuses.
  bool Control(std::uint32_t code, const void* in, std::uint32_t inSize, void* out, std::uint32_t outSize,
               std::uint32_t* bytesReturned);
  // The driver handle was closed: whatever runs ends.
  void HandleClosed();

  // Board time since the board was made.
  std::uint64_t Microseconds();

  // From now on; plugging restarts the settle time.
  void SetPlugged(int port, bool plugged);
  void SetSignal(int port, const Signal& signal);
  // A chip of the sensor on the port, answering at the 7-bit bus address; null removes it.
  void AttachChip(int port, std::uint32_t address, std::shared_ptr<BusChip> chip);
  // From now on, in place of the file's key changes.
  void SetKeys(std::uint32_t keys);
  // Port faults (Nack, CorruptBytes) apply to one port, or to all with port -1; the others
  // are board-wide and ignore the port.
  void SetFault(BoardFault fault, bool on, int port = -1);

  bool LedOn();
  // The last setting that the port set-up query gave the port (0 before any).
  std::uint32_t PortSetting(int port);
  // The port's analogue input now.
  std::uint32_t AdcReading(int port);
  std::optional<SearchTableBlock> SearchTable();
  BoardRun Run();
  std::vector<ControlCall> ControlLog();
  std::vector<BusTransfer> BusLog();
  void ClearLogs();

 private:
  struct PortFields {
    std::uint8_t kind = 0;
    std::uint32_t width = 0;
    std::uint32_t address = 0;
    std::uint32_t items = 0;
    std::uint8_t reg[8]{};
    std::uint32_t mask[8]{};
    std::uint32_t setupKind[8]{};
    std::uint8_t setupRegister[8]{};
    std::uint8_t setupByteCount[8]{};
    std::uint32_t setupData[8]{};
    std::uint32_t capacity = 0;
    DeviceAddress data = 0;
    DeviceAddress time = 0;
    DeviceAddress status = 0;
    std::uint32_t WordsPerItem() const { return width <= 4 ? 1 : (width + 3) / 4; }
    std::uint32_t Words() const { return items * WordsPerItem(); }
  };

  struct RunPort {
    bool active = false;
    PortFields fields;
    std::uint64_t period = 0;  // microseconds
    std::uint64_t limit = 0;   // samples to take
    std::uint64_t taken = 0;
    std::uint32_t index = 0;  // write index (periodic) or samples written (block runs)
    bool milliseconds = false;
    // The buffers' allocations at the start: a buffer freed and handed out again is not theirs.
    std::uint64_t dataSerial = 0, timeSerial = 0, statusSerial = 0;
    std::vector<std::uint32_t> history;  // triggered: the last samples before the trigger
  };

  struct SamplingRun {
    BoardRun kind = BoardRun::None;
    std::uint64_t start = 0;  // board microseconds of sample 0
    std::uint64_t period = 0;
    std::array<RunPort, 4> ports;
    // periodic
    DeviceEventHandle event = 0;
    std::uint64_t perSignal = 1;
    int primary = -1;
    // triggered
    bool triggered = false;
    bool trigger = false;  // false: the window starts at once
    bool falling = false;
    std::int64_t level = 0;
    std::uint32_t triggerPort = 0;
    std::uint64_t pre = 0;
    std::uint64_t next = 0;  // samples looked at so far
    std::uint64_t triggerSample = 0;
    std::optional<std::int64_t> lastTriggerValue;
  };

  using ChipSet = std::map<std::uint32_t, std::shared_ptr<BusChip>>;
  struct Port {
    std::vector<PlugInterval> plugged;
    double repeat = 0;
    Signal signal;
    ChipSet chips;
    std::vector<ChipSet> laterChips;  // of the later plugged intervals, in turn
    std::uint32_t setting = 0;
    bool nack = false;
    bool corrupt = false;
  };

  std::uint64_t NowLocked() const;
  double Seconds(std::uint64_t micro) const { return static_cast<double>(micro) / 1e6; }
  struct Plugging {
    double since = 0;       // board seconds
    std::size_t index = 0;  // of the interval in the schedule
  };
  std::optional<Plugging> PluggedAt(const Port& port, double seconds) const;
  std::optional<double> PluggedSince(const Port& port, double seconds) const;
  std::uint32_t PresenceLocked(std::uint64_t now) const;
  std::uint32_t KeysLocked(std::uint64_t now) const;
  std::uint32_t AdcLocked(int port, std::uint64_t micro) const;
  BusChip* ChipLocked(int port, std::uint32_t address, double seconds);

  bool Fail(std::uint32_t error);
  bool ReadFields(const I2cRequestBlock& block, int port, PortFields& fields) const;
  bool Submit(const I2cRequestBlock& block);
  bool SingleTransaction(const I2cRequestBlock& block, const std::array<PortFields, 4>& portFields);
  bool StartPeriodic(const I2cRequestBlock& block, const std::array<PortFields, 4>& portFields);
  bool StartBlock(const FastStartBlock& block, const TriggeredStartBlock* trigger);
  bool FastAdc(const void* in, std::uint32_t inSize, void* out, std::uint32_t outSize, std::uint32_t* returned,
               bool extended);

  // Bus transfers of one item; `log` for single transactions.
  bool BusWrite(int port, std::uint32_t address, std::span<const std::uint8_t> bytes, double seconds, bool log);
  bool BusRead(int port, std::uint32_t address, std::span<std::uint8_t> out, double seconds, bool log);
  void SetupWrite(int port, const PortFields& fields, std::uint32_t item, double seconds, bool log);
  // Stores the item's words at `words`; false when the chip did not answer (the words are all ones).
  bool ReadItem(int port, const PortFields& fields, std::uint32_t item, std::uint64_t micro, std::uint32_t* words,
                bool log);
  bool WriteItem(int port, const PortFields& fields, std::uint32_t item, const std::uint32_t* data, double seconds);

  // Maps the port's three run buffers as they were at the start; false when any is gone.
  static bool Remember(RunPort& port, std::size_t bytes, std::size_t statusBytes);
  static bool MapRun(const RunPort& port, std::size_t bytes, std::size_t statusBytes, std::uint32_t*& data,
                     std::uint32_t*& time, std::uint32_t*& status);
  void CatchUpLocked(std::uint64_t now);
  void CatchUpPeriodic(std::uint64_t now);
  void CatchUpFast(std::uint64_t now);
  void CatchUpTriggered(std::uint64_t now);
  void EndRunLocked();
  void SignalLocked(DeviceEventHandle event);
  void ScheduleLocked(std::uint64_t now);
  // `id` is read under the board's lock: the thread that started the timer stores it there.
  void OnTimer(std::uint64_t generation, const std::shared_ptr<TimerId>& id);
  void LogControl(std::uint32_t code, std::uint32_t value);

  Clock& clock_;
  std::mutex mutex_;
  const std::uint64_t origin_;
  BoardConfig config_;
  std::array<Port, 4> ports_;
  std::uint32_t keys_;
  std::vector<KeyChange> keyChanges_;
  bool led_ = false;
  bool timeout_ = false;
  bool halted_ = false;
  bool wrongVersion_ = false;
  bool presenceAllOnes_ = false;
  std::optional<SearchTableBlock> searchTable_;
  SamplingRun run_;
  std::uint64_t generation_ = 0;
  std::set<TimerId> timers_;
  bool stopping_ = false;
  std::deque<ControlCall> controlLog_;
  std::deque<BusTransfer> busLog_;
};

}  // namespace platform
