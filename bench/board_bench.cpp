// The simulated board producing four ports at 10 kHz for 60 s of virtual time, read out in
// 100 ms passes the way the hardware library reads a streaming run: the write index first,
// then the new words below it. Reports the CPU time per simulated second; the goal is under
// 2% of one core.
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdint>
#include <memory>

#include "platform/i2c/BusDriver.h"
#include "platform/ce/Clock.h"
#include "platform/i2c/DeviceEvent.h"
#include "platform/i2c/DeviceMemory.h"
#include "platform/i2c/I2cProtocol.h"
#include "platform/i2c/SimulatedBoard.h"

namespace {

constexpr std::uint32_t kPeriodUs = 100;
constexpr std::uint32_t kSimulatedSeconds = 60;
constexpr std::uint32_t kPassMs = 100;
constexpr std::uint32_t kCapacity = 0x40000;

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

platform::BoardConfig FourSines() {
  platform::BoardConfig config;
  for (int p = 0; p < 4; ++p) {
    platform::PortConfig& port = config.ports[static_cast<std::size_t>(p)];
    port.plugged.push_back({0});
    port.signal.kind = platform::SignalKind::Sine;
    port.signal.offset = 8000;
    port.signal.amplitude = 3000;
    port.signal.frequency = 1.0 + p;
  }
  return config;
}

void BoardFourPortsTenKilohertz(benchmark::State& state) {
  double cpu = 0;
  std::uint64_t samples = 0;
  for (auto _ : state) {
    platform::VirtualClock clock;
    platform::ScopedClock scopedClock(clock);
    auto board = std::make_shared<platform::SimulatedBoard>(FourSines(), clock);
    platform::ScopedBoard scopedBoard(board);
    const platform::DeviceHandle h = platform::CreateDeviceFile(
        platform::I2cDriverName, platform::GENERIC_READ | platform::GENERIC_WRITE, 0, platform::OPEN_EXISTING, 0);
    std::uint32_t base = 0;
    platform::DeviceIoControl(h, platform::IOCTL_I2C0_INIT, nullptr, 4, nullptr, 0, &base);
    platform::DeviceMemory& memory = platform::DeviceMemory::Instance();
    auto* sampleMemory = static_cast<std::uint32_t*>(memory.Map(base, platform::SAMPLE_MEMORY_SIZE));
    platform::DeviceEvent event;

    platform::I2cRequestBlock block{};
    block.runKind = platform::RUN_PERIODIC;
    block.period = kPeriodUs;
    block.sampleCount = kSimulatedSeconds * (1000000 / kPeriodUs) + 1;
    block.samplesPerSignal = 200000 / kPeriodUs;
    block.event = event.Handle();
    platform::DeviceAddress status[4];
    std::uint32_t* statusWords[4];
    for (std::uint32_t p = 0; p < 4; ++p) {
      status[p] = memory.Allocate(16);
      statusWords[p] = static_cast<std::uint32_t*>(memory.Map(status[p], 16));
      block.active[p] = 1;
      block.accessKind[p] = platform::READ_ADC_DATA;
      block.width[p] = 2;
      block.itemCount[p] = 1;
      block.mask[p][0] = 0xFFFF;
      block.setupKind[p][0] = platform::NO_SETUP_WRITE;
      block.capacity[p] = kCapacity;
      block.dataBuffer[p] = base + p * 0x200000;
      block.timeBuffer[p] = base + p * 0x200000 + 0x100000;
      block.statusBuffer[p] = status[p];
    }

    const double start = CpuSeconds();
    platform::DeviceIoControl(h, platform::IOCTL_I2C0_READ, &block, sizeof block, nullptr, 0, nullptr);
    std::uint32_t read[4] = {};
    std::uint64_t sum = 0;
    for (std::uint32_t pass = 0; pass < kSimulatedSeconds * 1000 / kPassMs; ++pass) {
      clock.Advance(kPassMs);
      for (std::uint32_t p = 0; p < 4; ++p) {
        std::uint32_t count = platform::LoadSharedWord(statusWords[p]);
        if (count < read[p]) count = kCapacity;  // the board started again at the beginning
        const std::uint32_t* data = sampleMemory + p * 0x80000;
        for (std::uint32_t i = read[p]; i < count; ++i) sum += data[i];
        samples += count - read[p];
        read[p] = count == kCapacity ? 0 : count;
      }
    }
    cpu += CpuSeconds() - start;
    benchmark::DoNotOptimize(sum);

    platform::CloseDeviceHandle(h);
    for (platform::DeviceAddress a : status) memory.Free(a);
    memory.UnmapSampleMemory();
  }
  const double perSimulatedSecond = cpu / static_cast<double>(state.iterations()) / kSimulatedSeconds;
  state.counters["cpu_ms_per_simulated_s"] = perSimulatedSecond * 1e3;
  state.counters["core_percent"] = perSimulatedSecond * 100;
  state.counters["samples"] = benchmark::Counter(static_cast<double>(samples), benchmark::Counter::kAvgIterations);
}

}  // namespace

BENCHMARK(BoardFourPortsTenKilohertz)->Unit(benchmark::kMillisecond);
