/*
 * Simulates the sensor board behind the bus driver: Control takes the driver's calls, checks their
 * blocks and answers from the configured ports, chips and signals. Sampling has no thread of its
 * own. A start call stores the run, and later calls or a timer compute the samples that have come
 * due, each for its own moment, and write them to device memory. mutex_ guards the board's state,
 * and methods ending in Locked, like the helpers below Control, expect it to be held. The device
 * memory lock is taken after it.
 */
#include "platform/i2c/SimulatedBoard.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "platform/i2c/DeviceEvent.h"
#include "platform/ce/LastError.h"
#include "platform/i2c/SimulatedSensors.h"

namespace platform {

namespace {

// ADC sampling and averaging count as reads too. ReadFields refuses a kind that is neither here
// nor in IsWriteKind.
bool IsReadKind(std::uint8_t kind) {
  switch (kind) {
    case READ_ADDRESS_DATA:
    case READ_NOADDRESS_DATA:
    case SCC_READ_ADDRESS_DATA:
    case SCC_READ_NOADDRESS_DATA:
    case READ_ADC_DATA:
    case SCC_FILTER_AVG:
      return true;
    default:
      return false;
  }
}

// The ranges rely on the write kinds being numbered without gaps, 2 to 4 and 130 to 132.
bool IsWriteKind(std::uint8_t kind) {
  return (kind >= WRITE_ADDRESS_AND_DATA && kind <= WRITE_NOADDRESS_DATA) ||
         (kind >= SCC_WRITE_ADDRESS_AND_DATA && kind <= SCC_WRITE_NOADDRESS_DATA);
}

// Kinds whose write sends the register byte before the data.
bool WritesRegister(std::uint32_t kind) {
  return kind == WRITE_ADDRESS_AND_DATA || kind == WRITE_ADDRESS_PLUS_DATA || kind == SCC_WRITE_ADDRESS_AND_DATA ||
         kind == SCC_WRITE_ADDRESS_PLUS_DATA;
}

// Takes 32 bits because set-up kinds are that wide; narrowed to a byte, other values could pass as
// a write kind.
bool WritesData(std::uint32_t kind) {
  return WritesRegister(kind) || kind == WRITE_NOADDRESS_DATA || kind == SCC_WRITE_NOADDRESS_DATA;
}

// Low byte first: 0x1234 with count 2 appends 0x34, 0x12. The count must not exceed 4, since a
// shift by 32 is undefined.
void AppendLowBytes(std::vector<std::uint8_t>& bytes, std::uint32_t word, std::uint32_t count) {
  for (std::uint32_t b = 0; b < count; ++b) bytes.push_back(static_cast<std::uint8_t>(word >> (8 * b)));
}

// Null stays null, so callers can test the result of a mapping after the cast.
std::uint32_t* Words(void* p) { return static_cast<std::uint32_t*>(p); }

}  // namespace

// Board time counts from origin_, the clock's reading at construction. The keys are read from
// config_ because the parameter has been moved from by then; this needs config_ to be declared
// before them.
SimulatedBoard::SimulatedBoard(BoardConfig config, Clock& clock)
    : clock_(clock),
      origin_(clock.Microseconds()),
      config_(std::move(config)),
      keys_(config_.keys),
      keyChanges_(config_.keyChanges) {
  for (std::size_t p = 0; p < ports_.size(); ++p) {
    const PortConfig& port = config_.ports[p];
    ports_[p].plugged = port.plugged;
    ports_[p].repeat = port.repeat;
    ports_[p].signal = port.signal;
    // The chips read the port's signal, which lives as long as the board.
    for (SensorChip& c : MakeSensorChips(port.sensor, ports_[p].signal, port.nmea))
      ports_[p].chips[c.address] = std::move(c.chip);
    // One chip set per further code. The sets share the port's signal, and ChipLocked chooses
    // among them by plug interval.
    for (const std::string& code : port.laterSensors) {
      ChipSet& set = ports_[p].laterChips.emplace_back();
      for (SensorChip& c : MakeSensorChips(code, ports_[p].signal, port.nmea)) set[c.address] = std::move(c.chip);
    }
  }
}

// Marks the board as stopping and ends the run under the lock, then cancels the timers. OnTimer
// checks the mark, so a late callback neither samples nor starts another timer.
SimulatedBoard::~SimulatedBoard() {
  std::set<TimerId> timers;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    EndRunLocked();
    // A copy, because running callbacks erase their ids from timers_ while the loop below goes on.
    timers = timers_;
  }
  // Outside the lock: a callback that runs meanwhile needs it to see that the board stops.
  for (TimerId id : timers) clock_.CancelTimer(id);
}

// Stays at 0 if the clock reads earlier than the origin, where the unsigned difference would
// become huge.
std::uint64_t SimulatedBoard::NowLocked() const {
  const std::uint64_t now = clock_.Microseconds();
  return now > origin_ ? now - origin_ : 0;
}

std::uint64_t SimulatedBoard::Microseconds() {
  std::lock_guard lock(mutex_);
  return NowLocked();
}

// Finds the interval that covers a moment, with its start in board time. Example: repeat 10,
// interval 2 to 5, at 23 s: the period starts at 20, t is 3, and the result is since 22, index 0.
std::optional<SimulatedBoard::Plugging> SimulatedBoard::PluggedAt(const Port& port, double seconds) const {
  // A repeated schedule: the same intervals in every period, none reaching into the next.
  const double start = port.repeat > 0 ? std::floor(seconds / port.repeat) * port.repeat : 0;
  const double t = seconds - start;
  for (std::size_t i = 0; i < port.plugged.size(); ++i) {
    const PlugInterval& interval = port.plugged[i];
    // An open-ended interval stops at the end of the period, so the next period counts as a new
    // plugging.
    const double to = port.repeat > 0 ? std::min(interval.to, port.repeat) : interval.to;
    // The start belongs to the interval and the end doesn't; where intervals overlap, the first in
    // the list wins.
    if (interval.from <= t && t < to) return Plugging{start + interval.from, i};
  }
  return std::nullopt;
}

std::optional<double> SimulatedBoard::PluggedSince(const Port& port, double seconds) const {
  const auto plugging = PluggedAt(port, seconds);
  return plugging ? std::optional<double>(plugging->since) : std::nullopt;
}

// Example with settleMs 200 and port 1 plugged at 2.0 s: at 2.1 s the word is 0x2, at 2.25 s it is
// 0x20002.
std::uint32_t SimulatedBoard::PresenceLocked(std::uint64_t now) const {
  const double seconds = Seconds(now);
  std::uint32_t word = 0;
  for (int p = 0; p < I2cPortCount; ++p) {
    auto since = PluggedSince(ports_[static_cast<std::size_t>(p)], seconds);
    if (!since) continue;
    word |= 1u << p;
    if ((seconds - *since) * 1000.0 >= config_.settleMs) word |= 1u << (16 + p);
  }
  return word;
}

// Takes the last change that is not in the future, or keys_ if there is none yet. The early break
// depends on the changes being in time order.
std::uint32_t SimulatedBoard::KeysLocked(std::uint64_t now) const {
  const double seconds = Seconds(now);
  std::uint32_t keys = keys_;
  for (const KeyChange& change : keyChanges_) {
    if (change.at > seconds) break;
    keys = change.keys;
  }
  return keys;
}

// Reads a port as a raw count from 0 to AdcFullScale at any moment, past ones included, which is
// what lets sampling catch up late.
std::uint32_t SimulatedBoard::AdcLocked(int port, std::uint64_t micro) const {
  const Port& p = ports_[static_cast<std::size_t>(port)];
  const double seconds = Seconds(micro);
  // An open input reads full scale.
  if (!PluggedSince(p, seconds)) return AdcFullScale;
  const double v = p.signal.Value(seconds);
  // Written as a negation so that NaN gives 0 too, rather than reaching lround.
  if (!(v >= 0)) return 0;
  if (v >= AdcFullScale) return AdcFullScale;
  return static_cast<std::uint32_t>(std::lround(v));
}

// Returns the chip that answers at this moment, or null when the port is unplugged, the Nack fault
// is on or nobody has the address. The chip set keeps ownership, so the pointer is for use under
// the lock.
BusChip* SimulatedBoard::ChipLocked(int port, std::uint32_t address, double seconds) {
  Port& p = ports_[static_cast<std::size_t>(port)];
  const auto plugging = p.nack ? std::nullopt : PluggedAt(p, seconds);
  if (!plugging) return nullptr;
  // The n-th interval carries the n-th sensor, over and over.
  const std::size_t turn = plugging->index % (p.laterChips.size() + 1);
  const ChipSet& chips = turn == 0 ? p.chips : p.laterChips[turn - 1];
  auto it = chips.find(address);
  return it == chips.end() ? nullptr : it->second.get();
}

// Returns false so that a handler can set the error and leave in one statement.
bool SimulatedBoard::Fail(std::uint32_t error) {
  SetLastError(error);
  return false;
}

// A missing chip and a chip that refuses the bytes look the same to the caller: no acknowledge.
// Both are logged.
bool SimulatedBoard::BusWrite(int port, std::uint32_t address, std::span<const std::uint8_t> bytes, double seconds,
                              bool log) {
  BusChip* chip = ChipLocked(port, address, seconds);
  const bool ack = chip && chip->Write(bytes, seconds);
  if (log) {
    busLog_.push_back({port, address, true, ack, {bytes.begin(), bytes.end()}});
    // Drops the oldest entry, which bounds the memory of a long session.
    if (busLog_.size() > LogLimit) busLog_.pop_front();
  }
  return ack;
}

// Fills the whole span whatever happens. The log gets the bytes as the caller sees them, after the
// fill or the corruption.
bool SimulatedBoard::BusRead(int port, std::uint32_t address, std::span<std::uint8_t> out, double seconds, bool log) {
  BusChip* chip = ChipLocked(port, address, seconds);
  const bool ack = chip && chip->Read(out, seconds);
  if (!ack) {
    // An I2C data line that nobody drives is pulled high, so the bytes read as ones.
    std::fill(out.begin(), out.end(), std::uint8_t{0xFF});
  } else if (ports_[static_cast<std::size_t>(port)].corrupt) {
    for (std::uint8_t& b : out) b ^= CorruptPattern;
  }
  if (log) {
    busLog_.push_back({port, address, false, ack, {out.begin(), out.end()}});
    if (busLog_.size() > LogLimit) busLog_.pop_front();
  }
  return ack;
}

// Sends the item's preparatory write before its read. The acknowledge is dropped, so a refused
// set-up write doesn't by itself fail the item.
void SimulatedBoard::SetupWrite(int port, const PortFields& fields, std::uint32_t item, double seconds, bool log) {
  const std::uint32_t kind = fields.setupKind[item];
  if (kind == NO_SETUP_WRITE || !WritesData(kind)) return;
  std::vector<std::uint8_t> bytes;
  if (WritesRegister(kind)) bytes.push_back(fields.setupRegister[item]);
  // The data word has 4 bytes, so a larger count is cut.
  AppendLowBytes(bytes, fields.setupData[item], std::min<std::uint32_t>(fields.setupByteCount[item], 4));
  BusWrite(port, fields.address, bytes, seconds, log);
}

// Reads one item as of the given moment into its words and returns whether each transfer was
// acknowledged, the set-up write aside. The words are filled even on failure. A log value of false
// keeps sampling runs out of the bus log.
bool SimulatedBoard::ReadItem(int port, const PortFields& fields, std::uint32_t item, std::uint64_t micro,
                              std::uint32_t* words, bool log) {
  const std::uint32_t mask = fields.mask[item];
  // The reading uses the first word; further words of a wide item are cleared so that no old
  // content remains.
  if (fields.kind == READ_ADC_DATA) {
    StoreSampleWord(words, AdcLocked(port, micro) & mask);
    for (std::uint32_t w = 1; w < fields.WordsPerItem(); ++w) StoreSampleWord(words + w, 0);
    return true;
  }
  const double seconds = Seconds(micro);
  SetupWrite(port, fields, item, seconds, log);
  const bool withRegister =
      fields.kind == READ_ADDRESS_DATA || fields.kind == SCC_READ_ADDRESS_DATA || fields.kind == SCC_FILTER_AVG;
  // Averaging repeats the whole transfer, register byte included; the set-up write is sent once.
  const int reads = fields.kind == SCC_FILTER_AVG ? AverageReads : 1;
  std::uint8_t small[8];
  std::vector<std::uint8_t> large;
  std::span<std::uint8_t> bytes;
  // Items of up to 8 bytes need no heap allocation, which matters in runs with many samples.
  if (fields.width <= sizeof small) {
    bytes = std::span<std::uint8_t>(small, fields.width);
  } else {
    large.resize(fields.width);
    bytes = large;
  }
  bool ack = true;
  std::uint64_t sum = 0;
  for (int r = 0; r < reads; ++r) {
    const std::uint8_t reg = fields.reg[item];
    bool ok = !withRegister || BusWrite(port, fields.address, std::span<const std::uint8_t>(&reg, 1), seconds, log);
    if (ok) {
      ok = BusRead(port, fields.address, bytes, seconds, log);
    } else {
      // Without an acknowledged register byte no read is attempted, and the result looks like that
      // of an unanswered one.
      std::fill(bytes.begin(), bytes.end(), std::uint8_t{0xFF});
    }
    ack = ack && ok;
    if (fields.width <= 4) {
      std::uint32_t word = 0;
      // The first byte on the bus is the highest: 0x12, 0x34 becomes 0x1234.
      for (std::uint8_t b : bytes) word = (word << 8) | b;
      // Masked before adding, so bits outside the mask can't carry into the average. The sum has
      // 64 bits and can't overflow.
      sum += word & mask;
    }
  }
  if (fields.width <= 4) {
    // Integer division: an average is rounded down.
    StoreSampleWord(words, static_cast<std::uint32_t>(sum / static_cast<std::uint64_t>(reads)));
  } else {
    // Wide items keep their bytes in bus order, without mask, and an averaging kind stores just
    // its last read. A width of 6 fills one word and the low two bytes of the next, whose rest is
    // 0.
    for (std::uint32_t w = 0; w < fields.WordsPerItem(); ++w) {
      std::uint32_t word = 0;
      const std::size_t at = std::size_t{w} * 4;
      if (at < fields.width) std::memcpy(&word, bytes.data() + at, std::min<std::size_t>(4, fields.width - at));
      StoreSampleWord(words + w, word);
    }
  }
  return ack;
}

// Sends one item's data low byte first, while ReadItem puts the first byte highest. 0x1234 at
// width 2 goes out as 0x34, 0x12.
bool SimulatedBoard::WriteItem(int port, const PortFields& fields, std::uint32_t item, const std::uint32_t* data,
                               double seconds) {
  std::vector<std::uint8_t> bytes;
  if (WritesRegister(fields.kind)) bytes.push_back(fields.reg[item]);
  // Each item starts on a word boundary, laid out as in a read.
  const std::uint32_t* words = data + item * fields.WordsPerItem();
  if (fields.width <= 4) {
    AppendLowBytes(bytes, words[0], fields.width);
  } else {
    const auto* raw = reinterpret_cast<const std::uint8_t*>(words);
    bytes.insert(bytes.end(), raw, raw + fields.width);
  }
  return BusWrite(port, fields.address, bytes, seconds, true);
}

// Gathers one port's section of the block and checks it. The fields are copied before the checks,
// so they mean nothing when the result is false.
bool SimulatedBoard::ReadFields(const I2cRequestBlock& block, int port, PortFields& fields) const {
  const auto p = static_cast<std::size_t>(port);
  fields.kind = block.accessKind[p];
  fields.width = block.width[p];
  fields.address = block.address[p];
  fields.items = block.itemCount[p];
  fields.capacity = block.capacity[p];
  fields.data = block.dataBuffer[p];
  fields.time = block.timeBuffer[p];
  fields.status = block.statusBuffer[p];
  for (std::size_t i = 0; i < 8; ++i) {
    fields.reg[i] = block.reg[p][i];
    fields.mask[i] = block.mask[p][i];
    fields.setupKind[i] = block.setupKind[p][i];
    fields.setupRegister[i] = block.setupRegister[p][i];
    fields.setupByteCount[i] = block.setupByteCount[p][i];
    fields.setupData[i] = block.setupData[p][i];
  }
  if (!IsReadKind(fields.kind) && !IsWriteKind(fields.kind)) return false;
  // The per-item arrays have 8 entries, so a larger count would index past them.
  if (fields.items < 1 || fields.items > I2cItemCount || fields.width < 1) return false;
  // The width is bounded first; Words() is then computed only for a width that can't make it
  // overflow.
  return fields.width <= SAMPLE_MEMORY_SIZE && fields.Words() <= fields.capacity;
}

// Checks the sections of all active ports before anything starts, so one bad port refuses the
// whole block. Sections of inactive ports are not looked at.
bool SimulatedBoard::Submit(const I2cRequestBlock& block) {
  std::array<PortFields, 4> portFields;
  for (int p = 0; p < I2cPortCount; ++p) {
    if (block.active[p] && !ReadFields(block, p, portFields[static_cast<std::size_t>(p)]))
      return Fail(ERROR_INVALID_PARAMETER);
  }
  switch (block.runKind) {
    case RUN_SINGLE:
      return SingleTransaction(block, portFields);
    case RUN_PERIODIC:
    case RUN_PERIODIC_PER_PORT:
    case RUN_PERIODIC_CODE:
      return StartPeriodic(block, portFields);
    default:
      return Fail(ERROR_INVALID_PARAMETER);
  }
}

// Runs the transfers of all active ports at once, as of a single moment, and has stored the
// results by the time it returns. A chip that doesn't answer is no error of the call: it shows as
// status 0.
bool SimulatedBoard::SingleTransaction(const I2cRequestBlock& block, const std::array<PortFields, 4>& portFields) {
  // A halted board takes the block and never answers it.
  if (halted_) return true;
  const std::uint64_t now = NowLocked();
  const double seconds = Seconds(now);
  {
    DeviceMemory& memory = DeviceMemory::Instance();
    auto lock = memory.Lock();
    struct Buffers {
      std::uint32_t* data = nullptr;
      std::uint32_t* time = nullptr;
      std::uint32_t* status = nullptr;
    };
    std::array<Buffers, 4> buffers;
    // Every range is checked before anything happens on the bus.
    for (int p = 0; p < I2cPortCount; ++p) {
      if (!block.active[p]) continue;
      const PortFields& fields = portFields[static_cast<std::size_t>(p)];
      Buffers& b = buffers[static_cast<std::size_t>(p)];
      const std::size_t bytes = fields.Words() * std::size_t{4};
      b.data = Words(memory.MapLocked(fields.data, bytes));
      b.status = Words(memory.MapLocked(fields.status, 4));
      // Writes have no time stamps, so their time buffer may be left unset.
      if (IsReadKind(fields.kind)) b.time = Words(memory.MapLocked(fields.time, bytes));
      if (!b.data || !b.status || (IsReadKind(fields.kind) && !b.time)) return Fail(ERROR_INVALID_PARAMETER);
    }
    for (int p = 0; p < I2cPortCount; ++p) {
      if (!block.active[p]) continue;
      const PortFields& fields = portFields[static_cast<std::size_t>(p)];
      Buffers& b = buffers[static_cast<std::size_t>(p)];
      bool acknowledged = true;
      std::uint32_t status = 0;
      if (IsReadKind(fields.kind)) {
        const std::uint32_t perItem = fields.WordsPerItem();
        for (std::uint32_t i = 0; i < fields.items; ++i) {
          // The call stands left of && so that the remaining items are still read after one has
          // failed.
          acknowledged = ReadItem(p, fields, i, now, b.data + i * perItem, true) && acknowledged;
          // The low 32 bits of board time in microseconds, which wrap after about 71 minutes.
          std::fill_n(b.time + i * perItem, perItem, static_cast<std::uint32_t>(now));
        }
        status = fields.Words();
      } else {
        for (std::uint32_t i = 0; i < fields.items; ++i)
          acknowledged = WriteItem(p, fields, i, b.data, seconds) && acknowledged;
        // A write reports items, a read reports words.
        status = fields.items;
      }
      // Stored after the data and time words that it counts.
      StoreSharedWord(b.status, acknowledged ? status : 0);
    }
  }
  // Set after the memory lock is released and the status words are in place, so a woken reader
  // finds the results.
  SignalLocked(block.event);
  return true;
}

// Builds the new run aside and replaces the current one only after all checks, so a refused block
// leaves a run in progress as it was. Only read kinds can be sampled.
bool SimulatedBoard::StartPeriodic(const I2cRequestBlock& block, const std::array<PortFields, 4>& portFields) {
  SamplingRun run;
  run.kind = BoardRun::Periodic;
  run.event = block.event;
  // At least 1, because CatchUpPeriodic divides by it.
  run.perSignal = std::max<std::uint32_t>(block.samplesPerSignal, 1);
  {
    DeviceMemory& memory = DeviceMemory::Instance();
    auto lock = memory.Lock();
    for (int p = 0; p < I2cPortCount; ++p) {
      if (!block.active[p]) continue;
      const auto i = static_cast<std::size_t>(p);
      const PortFields& fields = portFields[i];
      RunPort& port = run.ports[i];
      port.active = true;
      port.fields = fields;
      port.limit = block.sampleCount;
      port.period = block.runKind == RUN_PERIODIC_PER_PORT ? block.portPeriod[i] : block.period;
      if (!IsReadKind(fields.kind)) return Fail(ERROR_INVALID_PARAMETER);
      // A single sample needs no period; 1 stands in because the period is a divisor later.
      if (port.period == 0) {
        if (port.limit > 1) return Fail(ERROR_INVALID_PARAMETER);
        port.period = 1;
      }
      // From 10000 microseconds on, stamps are in milliseconds: a period of 20000 gives 0, 20, 40,
      // while 5000 gives 0, 5000, 10000.
      port.milliseconds = port.period >= 10000;
      if (!Remember(port, fields.capacity * std::size_t{4}, 4)) return Fail(ERROR_INVALID_PARAMETER);
      // The port with the shortest period paces the event; among equals the lowest port number
      // stays.
      if (run.primary < 0 || port.period < run.ports[static_cast<std::size_t>(run.primary)].period) run.primary = p;
    }
    // Cleared in a second pass, so a refused block doesn't touch status words.
    for (const RunPort& port : run.ports)
      if (port.active) StoreSharedWord(Words(memory.MapLocked(port.fields.status, 4)), 0);
  }
  // Makes timers of the previous run stale before the new one takes its place.
  EndRunLocked();
  const std::uint64_t now = NowLocked();
  run.start = now;
  run_ = std::move(run);
  // Takes sample 0 at once, since it is due at the start. A run of one sample ends here, and
  // ScheduleLocked then finds nothing to do.
  CatchUpLocked(now);
  ScheduleLocked(now);
  return true;
}

// Starts a fast run, or a triggered one when a trigger is given. Both sample raw ADC values with
// one period for all ports, and both report through status words, not an event. A refusal leaves
// the current run in place.
bool SimulatedBoard::StartBlock(const FastStartBlock& block, const TriggeredStartBlock* trigger) {
  if (block.period == 0) return Fail(ERROR_INVALID_PARAMETER);
  SamplingRun run;
  run.kind = trigger ? BoardRun::Triggered : BoardRun::Fast;
  run.period = block.period;
  std::uint64_t shortest = UINT64_MAX;
  {
    DeviceMemory& memory = DeviceMemory::Instance();
    auto lock = memory.Lock();
    for (std::size_t p = 0; p < run.ports.size(); ++p) {
      if (!block.active[p]) continue;
      RunPort& port = run.ports[p];
      port.active = true;
      port.period = block.period;
      port.limit = block.portSamples[p];
      port.fields.data = block.valueBuffer[p];
      port.fields.time = block.timeBuffer[p];
      port.fields.status = block.statusBuffer[p];
      if (!Remember(port, port.limit * std::size_t{4}, 16)) return Fail(ERROR_INVALID_PARAMETER);
      shortest = std::min<std::uint64_t>(shortest, port.limit);
    }
    // Checked even if the trigger won't be armed. The trigger port itself need not be an active
    // port.
    if (trigger && trigger->triggerPort >= static_cast<std::uint32_t>(I2cPortCount))
      return Fail(ERROR_INVALID_PARAMETER);
    for (const RunPort& port : run.ports) {
      if (!port.active) continue;
      std::uint32_t* status = Words(memory.MapLocked(port.fields.status, 16));
      // Clears the count, the completion word and the one between them; the fourth word is left
      // alone.
      for (int w = 0; w < 3; ++w) StoreSharedWord(status + w, 0);
    }
  }
  if (trigger) {
    // With a mode other than 35 a triggered run stores from its first sample on, without waiting
    // for a crossing.
    run.trigger = block.mode == 35;
    run.falling = trigger->direction == 1;
    run.level = trigger->level;
    run.triggerPort = trigger->triggerPort;
    // Capped so that the samples before the trigger fit the smallest buffer. With no active port,
    // shortest still has its start value and 0 is used.
    run.pre = run.trigger ? std::min<std::uint64_t>(trigger->preSamples, shortest == UINT64_MAX ? 0 : shortest) : 0;
    // A ring with one slot for each sample kept from before the trigger.
    for (RunPort& port : run.ports)
      if (port.active && run.pre > 0) port.history.resize(run.pre);
  }
  EndRunLocked();
  const std::uint64_t now = NowLocked();
  run.start = now;
  run_ = std::move(run);
  CatchUpLocked(now);
  ScheduleLocked(now);
  return true;
}

// Checks that the port's buffers can be mapped and notes the serial of each, which MapRun compares
// later. The memory lock must be held.
bool SimulatedBoard::Remember(RunPort& port, std::size_t bytes, std::size_t statusBytes) {
  DeviceMemory& memory = DeviceMemory::Instance();
  return memory.MapLocked(port.fields.data, bytes, &port.dataSerial) &&
         memory.MapLocked(port.fields.time, bytes, &port.timeSerial) &&
         memory.MapLocked(port.fields.status, statusBytes, &port.statusSerial);
}

// Maps the buffers again for each batch and fails if one is gone or has another serial, which
// means that the address now belongs to something else. The pointers are for use only on success
// and while the memory lock is held.
bool SimulatedBoard::MapRun(const RunPort& port, std::size_t bytes, std::size_t statusBytes, std::uint32_t*& data,
                            std::uint32_t*& time, std::uint32_t*& status) {
  DeviceMemory& memory = DeviceMemory::Instance();
  std::uint64_t d = 0, t = 0, s = 0;
  data = Words(memory.MapLocked(port.fields.data, bytes, &d));
  time = Words(memory.MapLocked(port.fields.time, bytes, &t));
  status = Words(memory.MapLocked(port.fields.status, statusBytes, &s));
  return data && time && status && d == port.dataSerial && t == port.timeSerial && s == port.statusSerial;
}

// Brings the run up to the given time. On a halted board nothing advances; when the fault is
// lifted, the backlog is computed with the times at which the samples were due.
void SimulatedBoard::CatchUpLocked(std::uint64_t now) {
  if (halted_) return;
  switch (run_.kind) {
    case BoardRun::None:
      return;
    case BoardRun::Periodic:
      CatchUpPeriodic(now);
      return;
    case BoardRun::Fast:
      CatchUpFast(now);
      return;
    case BoardRun::Triggered:
      CatchUpTriggered(now);
      return;
  }
}

// Writes the samples that each port is due into its ring, then sets the event and ends the run as
// needed.
void SimulatedBoard::CatchUpPeriodic(std::uint64_t now) {
  if (now < run_.start) return;
  const std::uint64_t elapsed = now - run_.start;
  const std::uint64_t primaryBefore = run_.primary >= 0 ? run_.ports[static_cast<std::size_t>(run_.primary)].taken : 0;
  bool done = true;
  bool lost = false;
  {
    DeviceMemory& memory = DeviceMemory::Instance();
    auto lock = memory.Lock();
    for (int p = 0; p < I2cPortCount && !lost; ++p) {
      RunPort& port = run_.ports[static_cast<std::size_t>(p)];
      if (!port.active) continue;
      // Sample 0 falls on the start, hence the + 1: period 1000 and 2500 elapsed give 3 samples,
      // at 0, 1000 and 2000.
      const std::uint64_t due = std::min(port.limit, elapsed / port.period + 1);
      if (port.taken < due) {
        const PortFields& fields = port.fields;
        std::uint32_t *data, *time, *status;
        if (!MapRun(port, fields.capacity * std::size_t{4}, 4, data, time, status)) {
          lost = true;  // the library let go of the buffers: never write into them again
          break;
        }
        const std::uint32_t words = fields.Words();
        const std::uint32_t perItem = fields.WordsPerItem();
        for (std::uint64_t k = port.taken; k < due; ++k) {
          const std::uint64_t offset = k * port.period;
          // A round of items is not split over the end of the ring. With 4 words a round and
          // capacity 10, rounds start at 0, 4 and again 0, because 8 + 4 exceeds 10.
          if (port.index + words > fields.capacity) port.index = 0;
          for (std::uint32_t i = 0; i < fields.items; ++i)
            ReadItem(p, fields, i, run_.start + offset, data + port.index + i * perItem, false);
          // Counted from the start of the run, unlike the stamps of a single transaction, which
          // are board time.
          const auto stamp = static_cast<std::uint32_t>(port.milliseconds ? offset / 1000 : offset);
          for (std::uint32_t w = 0; w < words; ++w) StoreSampleWord(time + port.index + w, stamp);
          port.index += words;
          // A reader that comes now sees the area full before the board starts again at 0.
          if (port.index == fields.capacity) StoreSharedWord(status, port.index);
        }
        // The status is the write position in the ring in words, not a running total.
        StoreSharedWord(status, port.index);
        port.taken = due;
      }
      if (port.taken < port.limit) done = false;
    }
  }
  if (lost) {
    // A run whose buffers are gone ends without setting the event.
    EndRunLocked();
    return;
  }
  // Copied because EndRunLocked below resets run_.
  const DeviceEventHandle event = run_.event;
  if (run_.primary >= 0) {
    const std::uint64_t after = run_.ports[static_cast<std::size_t>(run_.primary)].taken;
    // One signal per batch, however many multiples it passes: with perSignal 10, going from 8 to
    // 25 samples signals once.
    if (after / run_.perSignal > primaryBefore / run_.perSignal) SignalLocked(event);
  }
  if (done) {
    // The end signals as well, so that a reader gets the samples after the last full multiple.
    EndRunLocked();
    SignalLocked(event);
  }
}

// Fills plain buffers from index 0 to the port's limit; nothing wraps and no event is set. The
// reader follows the count in status word 0.
void SimulatedBoard::CatchUpFast(std::uint64_t now) {
  if (now < run_.start) return;
  const std::uint64_t due = (now - run_.start) / run_.period + 1;
  bool done = true;
  bool lost = false;
  {
    DeviceMemory& memory = DeviceMemory::Instance();
    auto lock = memory.Lock();
    for (int p = 0; p < I2cPortCount; ++p) {
      RunPort& port = run_.ports[static_cast<std::size_t>(p)];
      if (!port.active) continue;
      const std::uint64_t until = std::min(due, port.limit);
      if (port.taken < until) {
        std::uint32_t *values, *times, *status;
        if (!MapRun(port, port.limit * std::size_t{4}, 16, values, times, status)) {
          lost = true;
          break;
        }
        for (std::uint64_t k = port.taken; k < until; ++k) {
          // Value and stamp come from the sample number, not from the present time, so a late
          // batch stores the same as a prompt one.
          const std::uint64_t offset = k * run_.period;
          values[k] = AdcLocked(p, run_.start + offset);
          times[k] = static_cast<std::uint32_t>(offset);
        }
        port.taken = until;
        StoreSharedWord(status, static_cast<std::uint32_t>(until));
        // Written after the final count, so a reader that sees the 2 can rely on word 0.
        if (until == port.limit) StoreSharedWord(status + 2, 2);
      }
      if (port.taken < port.limit) done = false;
    }
  }
  if (lost || done) EndRunLocked();
}

// Looks for the trigger crossing sample by sample and stores from there, preceded by the samples
// kept in the history. All active ports are mapped up front because a crossing writes to each of
// them.
void SimulatedBoard::CatchUpTriggered(std::uint64_t now) {
  if (now < run_.start) return;
  const std::uint64_t due = (now - run_.start) / run_.period + 1;
  DeviceMemory& memory = DeviceMemory::Instance();
  auto lock = memory.Lock();
  struct Buffers {
    std::uint32_t* values = nullptr;
    std::uint32_t* times = nullptr;
    std::uint32_t* status = nullptr;
  };
  std::array<Buffers, 4> buffers;
  for (std::size_t p = 0; p < run_.ports.size(); ++p) {
    RunPort& port = run_.ports[p];
    if (!port.active) continue;
    if (!MapRun(port, port.limit * std::size_t{4}, 16, buffers[p].values, buffers[p].times, buffers[p].status)) {
      lock.unlock();
      EndRunLocked();
      return;
    }
  }
  // Appends one sample to a port, or drops it when the port is full. Stamps are signed
  // microseconds from the trigger: offset -2 at period 100 is -200, stored as 0xFFFFFF38.
  auto store = [&](std::size_t p, std::uint32_t value, std::int64_t sampleOffset) {
    RunPort& port = run_.ports[p];
    if (port.index >= port.limit) return;
    buffers[p].values[port.index] = value;
    const std::int64_t micro = sampleOffset * static_cast<std::int64_t>(run_.period);
    buffers[p].times[port.index] = static_cast<std::uint32_t>(static_cast<std::int32_t>(micro));
    ++port.index;
  };
  // True as well when no port is active, which ends such a run at the first pass.
  auto full = [&] {
    for (const RunPort& port : run_.ports)
      if (port.active && port.index < port.limit) return false;
    return true;
  };
  for (std::uint64_t k = run_.next; k < due && !full(); ++k) {
    // Kept in the run so that the next batch goes on with the following sample.
    run_.next = k + 1;
    const std::uint64_t micro = run_.start + k * run_.period;
    if (!run_.triggered) {
      // No trigger armed: this sample becomes the time origin.
      if (!run_.trigger) {
        run_.triggered = true;
        run_.triggerSample = k;
      } else {
        // Signed, because the level may be negative.
        const std::int64_t v = AdcLocked(static_cast<int>(run_.triggerPort), micro);
        // Waits until the history is full, so a crossing during the first samples is passed over.
        // With pre 3 the earliest trigger is sample 3.
        const bool armed = k >= run_.pre;
        if (armed && run_.lastTriggerValue) {
          // A crossing needs the previous value strictly on the other side. Rising at level 100:
          // 90 to 100 triggers, 100 to 120 doesn't.
          const std::int64_t last = *run_.lastTriggerValue;
          const bool crossed =
              run_.falling ? (last > run_.level && v <= run_.level) : (last < run_.level && v >= run_.level);
          if (crossed) {
            run_.triggered = true;
            run_.triggerSample = k;
            for (std::size_t p = 0; p < run_.ports.size(); ++p) {
              if (!run_.ports[p].active) continue;
              // Copies the history oldest first. With k 5 and pre 3, j runs 2, 3, 4, reading slots
              // 2, 0, 1 with offsets -3, -2, -1. With pre 0 the body isn't entered, so there is no
              // division by zero.
              for (std::uint64_t j = k - run_.pre; j < k; ++j)
                store(p, run_.ports[p].history[j % run_.pre],
                      static_cast<std::int64_t>(j) - static_cast<std::int64_t>(k));
            }
          }
        }
        run_.lastTriggerValue = v;
        // Overwrites the sample that is now too old. The crossing sample itself stays out of the
        // history; it is stored below with offset 0.
        if (!run_.triggered && run_.pre > 0) {
          for (std::size_t p = 0; p < run_.ports.size(); ++p)
            if (run_.ports[p].active) run_.ports[p].history[k % run_.pre] = AdcLocked(static_cast<int>(p), micro);
        }
      }
    }
    // Not an else branch: the sample that triggers is stored in the same pass.
    if (run_.triggered) {
      for (std::size_t p = 0; p < run_.ports.size(); ++p)
        if (run_.ports[p].active)
          store(p, AdcLocked(static_cast<int>(p), micro), static_cast<std::int64_t>(k - run_.triggerSample));
    }
  }
  bool done = true;
  for (std::size_t p = 0; p < run_.ports.size(); ++p) {
    RunPort& port = run_.ports[p];
    if (!port.active) continue;
    // Stays 0 until the trigger, as nothing is stored before it.
    StoreSharedWord(buffers[p].status, port.index);
    if (port.index >= port.limit) {
      StoreSharedWord(buffers[p].status + 2, 2);
    } else {
      done = false;
    }
  }
  lock.unlock();
  if (done) EndRunLocked();
}

// Drops the run and its buffer addresses. Timers already started are not cancelled; they find
// another generation and do nothing.
void SimulatedBoard::EndRunLocked() {
  run_ = SamplingRun{};
  ++generation_;
}

// The Timeout fault works here: transfers and samples still happen, but the event stays unset.
void SimulatedBoard::SignalLocked(DeviceEventHandle event) {
  if (!timeout_ && event != 0) SetDeviceEvent(event);
}

// Starts one timer for the next sample due. It serves a halted board too, so sampling resumes by
// itself once the fault is lifted.
void SimulatedBoard::ScheduleLocked(std::uint64_t now) {
  if (stopping_ || run_.kind == BoardRun::None) return;
  std::uint64_t next = UINT64_MAX;
  if (run_.kind == BoardRun::Triggered) {
    // The next sample to examine, whether or not the trigger has come.
    next = run_.start + run_.next * run_.period;
  } else {
    for (const RunPort& port : run_.ports)
      if (port.active && port.taken < port.limit) next = std::min(next, run_.start + port.taken * port.period);
  }
  // No active port has samples left to take.
  if (next == UINT64_MAX) return;
  const std::uint64_t wait = next > now ? next - now : 0;
  // Rounded up to whole milliseconds so that the timer doesn't come before the sample: 2500
  // microseconds give 3 ms. The lower bound makes short periods arrive in batches.
  const auto delay = static_cast<std::uint32_t>(
      std::clamp<std::uint64_t>((wait + 999) / 1000, BatchMilliseconds, std::uint64_t{0x7FFFFFFF}));
  // The callback has to know its own id, which exists only after StartTimer returns. Both share
  // this cell, and OnTimer reads it under mutex_, which is held here until the id is in.
  auto id = std::make_shared<TimerId>(0);
  const std::uint64_t generation = generation_;
  *id = clock_.StartTimer(delay, [this, generation, id] { OnTimer(generation, id); });
  // An id of 0 means that there is no timer to cancel later.
  if (*id != 0) timers_.insert(*id);
}

// Forgets the timer, samples what is due and starts the next timer. A timer of an earlier run
// stops after the first step.
void SimulatedBoard::OnTimer(std::uint64_t generation, const std::shared_ptr<TimerId>& id) {
  std::lock_guard lock(mutex_);
  timers_.erase(*id);
  if (stopping_ || generation != generation_) return;
  const std::uint64_t now = NowLocked();
  CatchUpLocked(now);
  ScheduleLocked(now);
}

void SimulatedBoard::LogControl(std::uint32_t code, std::uint32_t value) {
  controlLog_.push_back({code, value});
  if (controlLog_.size() > LogLimit) controlLog_.pop_front();
}

// Three forms of an immediate reading that doesn't disturb a run. The plain form without output
// buffer reads one port, the one with a buffer reads up to two, and the extended form reads all
// selected ports.
bool SimulatedBoard::FastAdc(const void* in, std::uint32_t inSize, void* out, std::uint32_t outSize,
                             std::uint32_t* returned, bool extended) {
  const std::uint64_t now = NowLocked();
  if (!extended && !out) {
    // The pointer's value is the port number; it is not dereferenced.
    const auto port = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(in));
    if (port >= static_cast<std::uint32_t>(I2cPortCount)) return Fail(ERROR_INVALID_PARAMETER);
    if (returned) *returned = AdcLocked(static_cast<int>(port), now);
    return true;
  }
  if (!in || inSize < 12 || !out) return Fail(ERROR_INVALID_PARAMETER);
  std::uint32_t selection[3];
  std::memcpy(selection, in, sizeof selection);
  // Of the three input words only the low four bits of the first are used, one per port.
  const std::uint32_t mask = selection[0] & 0xF;
  if (!extended) {
    if (outSize < 8) return Fail(ERROR_INVALID_PARAMETER);
    std::uint32_t words[2] = {0, 0};
    std::uint32_t count = 0;
    // Packed in port order: mask 0xA puts port 1 in word 0 and port 3 in word 1. Selected ports
    // after the second are left out.
    for (int p = 0; p < I2cPortCount && count < 2; ++p)
      if (mask & (1u << p)) words[count++] = AdcLocked(p, now);
    std::memcpy(out, words, sizeof words);
    // The number of readings, not of bytes.
    if (returned) *returned = count;
    return true;
  }
  if (outSize < 32) return Fail(ERROR_INVALID_PARAMETER);
  std::uint32_t words[8] = {};
  // Here a reading's place is its port number, and ports that are not selected read 0. Words 4 and
  // 5 take the mask and the time, the last two stay 0.
  for (int p = 0; p < I2cPortCount; ++p)
    if (mask & (1u << p)) words[p] = AdcLocked(p, now);
  words[4] = mask;
  words[5] = static_cast<std::uint32_t>(now);
  std::memcpy(out, words, sizeof words);
  if (returned) *returned = sizeof words;
  return true;
}

// Handles one driver call from start to end under the lock. Blocks are checked for size and copied
// before use, so later steps don't depend on the caller's memory or its alignment.
bool SimulatedBoard::Control(std::uint32_t code, const void* in, std::uint32_t inSize, void* out, std::uint32_t outSize,
                             std::uint32_t* bytesReturned) {
  std::lock_guard lock(mutex_);
  const std::uint64_t now = NowLocked();
  // Done first, so that the call acts on a run in its present state, for instance when it stops
  // one.
  CatchUpLocked(now);
  // In these two cases the pointer holds a number, which is worth logging; for other calls the log
  // gets 0.
  const bool carriesValue = code == IOCTL_I2C0_PORT_SETUP || (code == IOCTL_I2C0_FAST_ADC && !out);
  LogControl(code, carriesValue ? static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(in)) : 0);
  // Hands a single value back in place of the byte count, without an output buffer.
  auto reply = [&](std::uint32_t value) {
    if (bytesReturned) *bytesReturned = value;
    return true;
  };
  switch (code) {
    case IOCTL_I2C0_READ:
    case IOCTL_I2C0_WRITE: {
      if (!in || inSize < sizeof(I2cRequestBlock)) return Fail(ERROR_INVALID_PARAMETER);
      I2cRequestBlock block;
      std::memcpy(&block, in, sizeof block);
      return Submit(block);
    }
    case IOCTL_I2C0_RESET:
      // Ends the run only; LED, port settings and search table stay.
      EndRunLocked();
      return true;
    case IOCTL_I2C0_PRESENCE:
      return reply(presenceAllOnes_ ? PRESENCE_FAILED : PresenceLocked(now));
    case IOCTL_I2C0_VERSION:
      return reply(wrongVersion_ ? WrongVersionDate : config_.version);
    case IOCTL_I2C0_PORT_SETUP: {
      const auto value = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(in));
      const std::uint32_t port = value >> 16;
      if (port >= static_cast<std::uint32_t>(I2cPortCount)) return Fail(ERROR_INVALID_PARAMETER);
      ports_[port].setting = value & 0xFFFF;
      return true;
    }
    case IOCTL_I2C0_LED_ON:
      led_ = true;
      return true;
    case IOCTL_I2C0_LED_OFF:
      led_ = false;
      return true;
    case IOCTL_I2C0_FAST_ADC:
      return FastAdc(in, inSize, out, outSize, bytesReturned, false);
    case IOCTL_I2C0_FAST_ADC_EX2:
      return FastAdc(in, inSize, out, outSize, bytesReturned, true);
    case IOCTL_I2C0_FAST_START: {
      if (!in || inSize < sizeof(FastStartBlock)) return Fail(ERROR_INVALID_PARAMETER);
      FastStartBlock block;
      std::memcpy(&block, in, sizeof block);
      return StartBlock(block, nullptr);
    }
    case IOCTL_I2C0_TRIGGERED_START: {
      if (!in || inSize < sizeof(TriggeredStartBlock)) return Fail(ERROR_INVALID_PARAMETER);
      TriggeredStartBlock block;
      std::memcpy(&block, in, sizeof block);
      return StartBlock(block.start, &block);
    }
    case IOCTL_I2C0_BLOCK_STOP:
      // A periodic run is left running, and the call succeeds even if there is nothing to stop.
      if (run_.kind == BoardRun::Fast || run_.kind == BoardRun::Triggered) EndRunLocked();
      return true;
    case IOCTL_I2C0_KEYS:
      return reply(KeysLocked(now));
    case IOCTL_I2C0_TICK:
      return reply(static_cast<std::uint32_t>(now / 1000));
    case IOCTL_I2C0_SEARCH_TABLE: {
      if (!in || inSize < sizeof(SearchTableBlock)) return Fail(ERROR_INVALID_PARAMETER);
      SearchTableBlock block;
      std::memcpy(&block, in, sizeof block);
      // The table's arrays have 128 entries, so a larger count would lead a reader past them.
      if (block.entryCount > 128) return Fail(ERROR_INVALID_PARAMETER);
      searchTable_ = block;
      return true;
    }
    case IOCTL_I2C0_INIT:
      return reply(DeviceMemory::Instance().MapSampleMemory());
    case IOCTL_I2C0_DEINIT:
      // Ended before the sample memory goes, so that no later batch looks for its buffers there.
      EndRunLocked();
      DeviceMemory::Instance().UnmapSampleMemory();
      return true;
    default:
      return Fail(ERROR_INVALID_PARAMETER);
  }
}

// Stops sampling when the driver handle is closed; the other state is kept.
void SimulatedBoard::HandleClosed() {
  std::lock_guard lock(mutex_);
  EndRunLocked();
}

// Replaces the port's schedule, repeat included, by plugged from now on or not at all. Plugging
// again restarts the settling time. A port out of range, negative ones included, makes at() throw.
void SimulatedBoard::SetPlugged(int port, bool plugged) {
  std::lock_guard lock(mutex_);
  Port& p = ports_.at(static_cast<std::size_t>(port));
  p.plugged.clear();
  p.repeat = 0;
  if (plugged) p.plugged.push_back({Seconds(NowLocked())});
}

// Assigns into the existing object, so chips that refer to the port's signal follow the change.
void SimulatedBoard::SetSignal(int port, const Signal& signal) {
  std::lock_guard lock(mutex_);
  ports_.at(static_cast<std::size_t>(port)).signal = signal;
}

// Adds, replaces or, with null, removes a chip in the port's own set. The sets for later plug
// intervals are not changed.
void SimulatedBoard::AttachChip(int port, std::uint32_t address, std::shared_ptr<BusChip> chip) {
  std::lock_guard lock(mutex_);
  auto& chips = ports_.at(static_cast<std::size_t>(port)).chips;
  if (chip) {
    chips[address] = std::move(chip);
  } else {
    chips.erase(address);
  }
}

void SimulatedBoard::SetKeys(std::uint32_t keys) {
  std::lock_guard lock(mutex_);
  keys_ = keys;
  // Without this a scheduled change would override the keys just set.
  keyChanges_.clear();
}

// The port matters only for Nack and CorruptBytes, where a negative number means all ports; the
// other faults concern the whole board.
void SimulatedBoard::SetFault(BoardFault fault, bool on, int port) {
  std::lock_guard lock(mutex_);
  switch (fault) {
    case BoardFault::Timeout:
      timeout_ = on;
      return;
    case BoardFault::Halt:
      halted_ = on;
      return;
    case BoardFault::WrongVersion:
      wrongVersion_ = on;
      return;
    case BoardFault::PresenceAllOnes:
      presenceAllOnes_ = on;
      return;
    case BoardFault::Nack:
    case BoardFault::CorruptBytes:
      for (int p = 0; p < I2cPortCount; ++p) {
        if (port >= 0 && port != p) continue;
        Port& target = ports_[static_cast<std::size_t>(p)];
        (fault == BoardFault::Nack ? target.nack : target.corrupt) = on;
      }
      return;
  }
}

bool SimulatedBoard::LedOn() {
  std::lock_guard lock(mutex_);
  return led_;
}

std::uint32_t SimulatedBoard::PortSetting(int port) {
  std::lock_guard lock(mutex_);
  return ports_.at(static_cast<std::size_t>(port)).setting;
}

std::uint32_t SimulatedBoard::AdcReading(int port) {
  std::lock_guard lock(mutex_);
  // Out of range reads like an unplugged port, where PortSetting would throw.
  if (port < 0 || port >= I2cPortCount) return AdcFullScale;
  return AdcLocked(port, NowLocked());
}

std::optional<SearchTableBlock> SimulatedBoard::SearchTable() {
  std::lock_guard lock(mutex_);
  return searchTable_;
}

// Catches up first, so a run whose last sample is already due is reported as ended.
BoardRun SimulatedBoard::Run() {
  std::lock_guard lock(mutex_);
  CatchUpLocked(NowLocked());
  return run_.kind;
}

// Returns a copy, so the caller can go through it while further calls are logged.
std::vector<ControlCall> SimulatedBoard::ControlLog() {
  std::lock_guard lock(mutex_);
  return {controlLog_.begin(), controlLog_.end()};
}

std::vector<BusTransfer> SimulatedBoard::BusLog() {
  std::lock_guard lock(mutex_);
  return {busLog_.begin(), busLog_.end()};
}

void SimulatedBoard::ClearLogs() {
  std::lock_guard lock(mutex_);
  controlLog_.clear();
  busLog_.clear();
}

}  // namespace platform
