/*
 * Starts sampling runs on a simulated board through its control codes, moves time forward and
 * reads what the run left in shared data, time and status buffers. Signals that rise by one per
 * millisecond make a sample reveal when it was taken. Request blocks drive periodic runs with
 * buffers given per port, while block starts write into sample memory whose address comes from the
 * init call. Time is simulated and advances on request, except in the last test, where a real
 * timer thread does the writing.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "platform/i2c/tests/BoardFixture.h"
#include "platform/ce/LastError.h"

using namespace platform;

namespace {

// Value = board milliseconds, so a sample shows when it was taken.
Signal Milliseconds() {
  Signal s;
  s.kind = SignalKind::Ramp;
  // Slope is per second, so 1000 adds one per millisecond: at 0.05 s the sample reads 50.
  s.slope = 1000;
  return s;
}

// Times before a trigger are negative but stored in unsigned words; the cast turns 0xFFFFEC78 back
// into -5000.
std::int32_t Signed(std::uint32_t word) { return static_cast<std::int32_t>(word); }

}  // namespace

// Both ports 0 and 1 are plugged from the start and carry the same ramp, so samples of either port
// can be checked against the clock.
class RunTest : public BoardTest {
 protected:
  void SetUp() override {
    BoardConfig config = Plugged(0, Milliseconds());
    config.ports[1].plugged = {{0}};
    config.ports[1].signal = Milliseconds();
    MakeBoard(config);
  }
};

TEST_F(RunTest, APeriodicRunTakesEachSampleAtItsOwnMoment) {
  PortBuffers buffers(64);
  ASSERT_TRUE(Send(IOCTL_I2C0_READ, AdcRun(0, 1000, 50, buffers)));
  EXPECT_EQ(buffers.Status(), 1u) << "sample 0 within the call";
  clock.Advance(20);
  // Samples fall due at 0, 1, ... 20 ms, both ends included, which makes 21 after 20 ms.
  ASSERT_EQ(buffers.Status(), 21u);
  for (std::uint32_t k = 0; k < 21; ++k) {
    EXPECT_EQ(buffers.data.Words()[k], k);
    // Stamps are in microseconds here because the period is shorter than 10 ms.
    EXPECT_EQ(buffers.time.Words()[k], k * 1000);
  }
  clock.Advance(100);
  EXPECT_EQ(buffers.Status(), 50u) << "the run stops after its samples";
  EXPECT_EQ(board->Run(), BoardRun::None);
}

TEST_F(RunTest, SamplesDoNotDependOnHowTheyWereBatched) {
  Signal noise;
  noise.kind = SignalKind::Noise;
  noise.mean = 8000;
  noise.deviation = 1000;
  noise.seed = 7;
  board->SetSignal(0, noise);
  PortBuffers buffers(512);
  // Simulated time stands still between statements, so this is also the moment of sample 0 and the
  // base from which the expected times are computed.
  const std::uint64_t start = board->Microseconds();
  ASSERT_TRUE(Send(IOCTL_I2C0_READ, AdcRun(0, 700, 500, buffers)));
  // Extra catch-ups at odd moments between the board's own batches.
  for (int step : {3, 17, 1, 40, 9, 200}) {
    clock.Advance(static_cast<std::uint32_t>(step));
    ASSERT_TRUE(Io(IOCTL_I2C0_TICK));
  }
  clock.Advance(200);
  ASSERT_EQ(buffers.Status(), 500u);
  for (std::uint32_t k = 0; k < 500; k += 37) {
    // Recomputes the signal at the sample's nominal time. A sample taken at the time of its batch
    // instead would get another noise value and fail the exact comparison.
    const double v = noise.Value(static_cast<double>(start + k * 700) / 1e6);
    EXPECT_EQ(buffers.data.Words()[k], static_cast<std::uint32_t>(std::lround(v))) << k;
  }
}

TEST_F(RunTest, TheEventComesEveryNSamplesOfTheFastestPortAndAtTheEnd) {
  PortBuffers buffers(64);
  I2cRequestBlock b = AdcRun(0, 1000, 35, buffers);
  b.samplesPerSignal = 10;
  ASSERT_TRUE(Send(IOCTL_I2C0_READ, b));
  std::vector<std::uint64_t> at;
  for (int i = 0; i < 4; ++i) {
    // Nothing else in this loop moves the clock, so the wait itself must carry simulated time on
    // to the next event.
    ASSERT_TRUE(event.Wait(1000));
    at.push_back(board->Microseconds() / 1000);
  }
  // Batches are 10 ms apart: each one crosses the next ten samples; the last one ends the run.
  EXPECT_EQ(at, (std::vector<std::uint64_t>{10, 20, 30, 40}));
  EXPECT_EQ(board->Run(), BoardRun::None);
  EXPECT_FALSE(event.Wait(1000));
}

TEST_F(RunTest, TheWriteIndexShowsTheFullAreaThenStartsAgain) {
  // The area has eight words and a sample of two items takes two of them. The samples at 0, 100,
  // 200 and 300 ms fill it, and the one at 400 ms goes back to word 0, leaving word 2 with the
  // value of sample 1.
  PortBuffers buffers(8);
  I2cRequestBlock b = AdcRun(0, 100000, 100, buffers);
  b.itemCount[0] = 2;
  b.mask[0][1] = 0xFFFF;
  ASSERT_TRUE(Send(IOCTL_I2C0_READ, b));
  clock.Advance(300);
  EXPECT_EQ(buffers.Status(), 8u) << "four samples of two items fill the area";
  clock.Advance(100);
  EXPECT_EQ(buffers.Status(), 2u);
  EXPECT_EQ(buffers.data.Words()[0], 400u);
  EXPECT_EQ(buffers.data.Words()[2], 100u) << "the rest of the area is left";

  // Three items do not fit twice more after index 6: the sample goes to 0.
  b.itemCount[0] = 3;
  b.mask[0][2] = 0xFFFF;
  // A new run writes from index 0 and does not go on from the 2 left above: sample 0 ends at 3 and
  // sample 1 at 6.
  ASSERT_TRUE(Send(IOCTL_I2C0_READ, b));
  clock.Advance(100);
  EXPECT_EQ(buffers.Status(), 6u);
  clock.Advance(100);
  EXPECT_EQ(buffers.Status(), 3u);
}

// The unit of the stamps changes with the period, whichever way the value is read. A period of
// 10000 us stamps sample 1 with 10, while 9900 us stamps it with 9900.
TEST_F(RunTest, TimeStampsCountMillisecondsFromTenMillisecondPeriodsThroughChipOrInput) {
  // Gives address 0x40 on port 1 something that answers, for the two cases that read through a
  // chip.
  board->AttachChip(1, 0x40, std::make_shared<RegisterChip>());
  struct Case {
    std::uint8_t kind;
    std::uint32_t period;
    std::uint32_t stampOfSample1;
  };
  for (const Case& c :
       {Case{READ_ADDRESS_DATA, 10000, 10}, Case{READ_ADDRESS_DATA, 9900, 9900}, Case{READ_ADC_DATA, 20000, 20},
        Case{READ_ADC_DATA, 500, 500}}) {
    PortBuffers buffers(8);
    I2cRequestBlock b = Single(1, c.kind, 1, 0x40, {0}, buffers);
    b.runKind = RUN_PERIODIC;
    b.period = c.period;
    b.sampleCount = 2;
    ASSERT_TRUE(Send(IOCTL_I2C0_READ, b));
    // Long enough for the second sample at the longest period in the table, 20 ms.
    clock.Advance(30);
    ASSERT_EQ(buffers.Status(), 2u);
    EXPECT_EQ(buffers.time.Words()[1], c.stampOfSample1) << c.period;
  }
}

TEST_F(RunTest, PerPortPeriodsEachTakeTheirSamples) {
  PortBuffers first(64), second(64);
  I2cRequestBlock b = AdcRun(0, 1000, 10, first);
  // With this kind the pace comes from portPeriod, and sampleCount applies to each port on its
  // own.
  b.runKind = RUN_PERIODIC_PER_PORT;
  // The helper was called for port 0, so port 1's fields are filled in by hand with buffers of its
  // own.
  b.active[1] = 1;
  b.accessKind[1] = READ_ADC_DATA;
  b.width[1] = 2;
  b.itemCount[1] = 1;
  b.mask[1][0] = 0xFFFF;
  b.capacity[1] = 64;
  b.dataBuffer[1] = second.data.address;
  b.timeBuffer[1] = second.time.address;
  b.statusBuffer[1] = second.status.address;
  b.portPeriod[0] = 1000;
  b.portPeriod[1] = 3000;
  ASSERT_TRUE(Send(IOCTL_I2C0_READ, b));
  clock.Advance(10);
  EXPECT_EQ(first.Status(), 10u);
  // At 3 ms apart the samples at 0, 3, 6 and 9 ms are in, the last with value 9. The tenth falls
  // at 27 ms, so the run outlasts the fast port until then.
  EXPECT_EQ(second.Status(), 4u);
  EXPECT_EQ(second.data.Words()[3], 9u);
  EXPECT_EQ(board->Run(), BoardRun::Periodic) << "the slow port goes on";
  clock.Advance(30);
  EXPECT_EQ(second.Status(), 10u);
  EXPECT_EQ(board->Run(), BoardRun::None);
}

TEST_F(RunTest, WhatEndsAPeriodicRun) {
  PortBuffers buffers(64), other(8);
  ASSERT_TRUE(Send(IOCTL_I2C0_READ, AdcRun(0, 1000, 1000, buffers)));
  // Uses port 1 and its own buffers, so the periodic run on port 0 keeps its data untouched.
  ASSERT_TRUE(Send(IOCTL_I2C0_READ, Single(1, READ_ADC_DATA, 2, 0, {0}, other)));
  ASSERT_TRUE(Io(IOCTL_I2C0_BLOCK_STOP));
  EXPECT_EQ(board->Run(), BoardRun::Periodic) << "a single transaction and a block stop leave it";
  ASSERT_TRUE(Io(IOCTL_I2C0_RESET));
  EXPECT_EQ(board->Run(), BoardRun::None);
  // Taken after the reset, as the fixed point for showing that 50 ms more add no sample.
  const std::uint32_t index = buffers.Status();
  clock.Advance(50);
  EXPECT_EQ(buffers.Status(), index);

  ASSERT_TRUE(Send(IOCTL_I2C0_READ, AdcRun(0, 1000, 1000, buffers)));
  ASSERT_TRUE(Send(IOCTL_I2C0_READ, AdcRun(1, 1000, 1000, other)));
  clock.Advance(50);
  // The one sample is the first run's sample 0, taken within its own call; the second run started
  // before the clock moved.
  EXPECT_EQ(buffers.Status(), 1u) << "the new run replaced the first";
}

TEST_F(RunTest, AHaltedBoardAnswersNoTransactionAndTakesNoFurtherSample) {
  PortBuffers buffers(64), single(8);
  ASSERT_TRUE(Send(IOCTL_I2C0_READ, AdcRun(0, 1000, 60, buffers)));
  clock.Advance(20);
  board->SetFault(BoardFault::Halt, true);
  // Read once the halt is in force. The failed wait below lets 500 ms pass, in which a running
  // board would have taken the remaining samples.
  const std::uint32_t index = buffers.Status();
  // Clears a signal the run may have left, so that a successful wait could only come from the
  // single transaction.
  event.Reset();
  ASSERT_TRUE(Send(IOCTL_I2C0_READ, Single(1, READ_ADC_DATA, 2, 0, {0}, single))) << "the block is taken";
  EXPECT_FALSE(event.Wait(500));
  EXPECT_EQ(single.Status(), 0u);
  EXPECT_EQ(buffers.Status(), index) << "the run stands still";
  ASSERT_TRUE(Io(IOCTL_I2C0_TICK));
  // The 20 ms advanced and the 500 ms spent waiting make more than 500, which shows that the
  // board's time goes on while its sampling is halted.
  EXPECT_GT(returned, 500u) << "the tick still answers";
  board->SetFault(BoardFault::Halt, false);
  clock.Advance(20);
  // The outstanding samples fell due during the halt, so they are taken late instead of being
  // dropped.
  EXPECT_EQ(buffers.Status(), 60u) << "lifted, the run catches up";
}

TEST_F(RunTest, ARunWhoseBuffersAreFreedNeverWritesIntoThemAgain) {
  // Held apart from the other buffers so that it alone can be freed while the run is active.
  auto data = std::make_unique<PoolBuffer>(256);
  PortBuffers buffers(64);
  I2cRequestBlock b = AdcRun(0, 1000, 1000, buffers);
  b.dataBuffer[0] = data->address;
  ASSERT_TRUE(Send(IOCTL_I2C0_READ, b));
  const DeviceAddress address = data->address;
  data.reset();
  // The same size is requested at once in order to get the freed address back, and the assertion
  // below makes sure of it. Without that reuse the final check would prove nothing.
  PoolBuffer reused(256);
  ASSERT_EQ(reused.address, address);
  clock.Advance(50);
  EXPECT_EQ(board->Run(), BoardRun::None);
  // A run still writing would have put sample 10, with value 10, into this word.
  EXPECT_EQ(reused.Words()[10], 0u);
}

TEST_F(RunTest, InARunAnAbsentDeviceKeepsThePaceWithOnes) {
  PortBuffers buffers(64);
  // No chip is attached at 0x40 in this test. The read gives ones in the width asked for, 0xFFFF
  // for two bytes, and still counts as a sample.
  I2cRequestBlock b = Single(1, READ_ADDRESS_DATA, 2, 0x40, {0}, buffers);
  b.runKind = RUN_PERIODIC;
  b.period = 1000;
  b.sampleCount = 5;
  ASSERT_TRUE(Send(IOCTL_I2C0_READ, b));
  clock.Advance(10);
  EXPECT_EQ(buffers.Status(), 5u);
  EXPECT_EQ(buffers.data.Words()[4], 0xFFFFu);
}

// Adds the sample memory that block starts write into: the init call provides it before each test
// and the deinit call ends its use before the board is torn down.
class BlockRunTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    ASSERT_TRUE(Io(IOCTL_I2C0_INIT));
    // Must be saved at once, because later control calls put their own results into the same
    // variable.
    base = returned;
  }
  void TearDown() override {
    Io(IOCTL_I2C0_DEINIT);
    RunTest::TearDown();
  }
  std::uint32_t* Sample(DeviceAddress address) {
    // Turns a device address into a pointer to a single four-byte word, so a sample index must be
    // multiplied by 4 before the call.
    return static_cast<std::uint32_t*>(DeviceMemory::Instance().Map(address, 4));
  }
  // Ports 0 and 1 take part, n samples each, laid out one after the other.
  FastStartBlock Fast(std::uint32_t period, std::uint32_t n) {
    FastStartBlock f{};
    f.mode = 32;
    f.period = period;
    f.samples = n;
    f.word4 = 1;
    for (std::size_t p = 0; p < 2; ++p) {
      f.active[p] = 1;
      f.portSamples[p] = n;
      // Each port takes n values of four bytes and then n times of four bytes. For n = 1000, port
      // 0 has values at base and times at base + 4000; port 1 has them at base + 8000 and base +
      // 12000.
      f.valueBuffer[p] = base + n * 8 * static_cast<std::uint32_t>(p);
      f.timeBuffer[p] = base + n * (8 * static_cast<std::uint32_t>(p) + 4);
      f.statusBuffer[p] = status[p].address;
    }
    return f;
  }
  // Word 0 of a status buffer counts the samples written and word 2 becomes 2 when the run is
  // complete. The shared load is used because the board writes these words.
  std::uint32_t Written(int p, int word = 0) { return LoadSharedWord(status[p].Words() + word); }

  DeviceAddress base = 0;
  PoolBuffer status[2] = {PoolBuffer(16), PoolBuffer(16)};
};

TEST_F(BlockRunTest, AFastRunFillsEachPortsBuffersAndMarksTheEnd) {
  // A leftover value, so that the zero expected after the start proves the word was cleared.
  status[0].Words()[2] = 9;
  const FastStartBlock f = Fast(100, 1000);
  ASSERT_TRUE(Send(IOCTL_I2C0_FAST_START, f));
  EXPECT_EQ(Written(0, 2), 0u) << "cleared at the start";
  clock.Advance(50);
  // At 100 us apart, 50 ms covers samples 0 to 500. Sample 500 holds the ramp's 50 ms and the time
  // 50000 in microseconds.
  EXPECT_EQ(Written(0), 501u);
  EXPECT_EQ(Written(1), 501u);
  EXPECT_EQ(*Sample(f.valueBuffer[1] + 500 * 4), 50u);
  EXPECT_EQ(*Sample(f.timeBuffer[1] + 500 * 4), 50000u);
  clock.Advance(50);
  EXPECT_EQ(Written(0), 1000u);
  EXPECT_EQ(Written(0, 2), 2u);
  EXPECT_EQ(board->Run(), BoardRun::None);

  // Unlike a run started by a request block, this one ends on a block stop as well.
  for (std::uint32_t stop : {IOCTL_I2C0_BLOCK_STOP, IOCTL_I2C0_RESET, IOCTL_I2C0_DEINIT}) {
    if (stop == IOCTL_I2C0_DEINIT) {
      // The block f keeps addresses worked out from the first init, so this pass relies on the
      // sample memory being found at the same place again.
      ASSERT_TRUE(Io(IOCTL_I2C0_INIT));
    }
    ASSERT_TRUE(Send(IOCTL_I2C0_FAST_START, f));
    ASSERT_TRUE(Io(stop));
    EXPECT_EQ(board->Run(), BoardRun::None) << stop;
  }
}

TEST_F(BlockRunTest, BlockStartsAreCheckedLikeRequestBlocks) {
  FastStartBlock f = Fast(100, 1000);
  f.period = 0;
  EXPECT_FALSE(Send(IOCTL_I2C0_FAST_START, f));
  f = Fast(100, 1000);
  // Leaves 100 bytes, room for 25 values, where 1000 samples need 4000.
  f.valueBuffer[1] = base + SAMPLE_MEMORY_SIZE - 100;
  EXPECT_FALSE(Send(IOCTL_I2C0_FAST_START, f)) << "the buffer runs out of the sample memory";
  TriggeredStartBlock t{};
  t.start = Fast(100, 1000);
  // Ports are numbered 0 to 3, so 4 is the first number out of range.
  t.triggerPort = 4;
  EXPECT_FALSE(Send(IOCTL_I2C0_TRIGGERED_START, t));
  EXPECT_EQ(board->Run(), BoardRun::None);
}

TEST_F(BlockRunTest, ATriggeredRunKeepsTheSamplesBeforeTheTriggerWithNegativeTimes) {
  Signal step;
  step.kind = SignalKind::Step;
  step.low = 100;
  step.high = 5000;
  // The signal crosses the level of 2500 at 50 ms. With five samples before it and fifteen from it
  // on, the window runs from 45 to 64 ms and its times from -5000 to 14000, with 0 at index 5.
  step.at = 0.050;
  board->SetSignal(1, step);
  TriggeredStartBlock t{};
  t.start = Fast(1000, 20);
  t.start.mode = 35;
  t.level = 2500;
  t.triggerPort = 1;
  t.direction = 0;
  t.preSamples = 5;
  t.postSamples = 15;
  ASSERT_TRUE(Send(IOCTL_I2C0_TRIGGERED_START, t));
  clock.Advance(40);
  EXPECT_EQ(Written(0), 0u) << "waiting for the trigger";
  clock.Advance(20);
  // Until the trigger fires the count stays 0; afterwards it includes the earlier samples, which
  // were held back until then.
  EXPECT_GE(Written(0), 5u) << "the window before the trigger appears at once";
  clock.Advance(100);
  EXPECT_EQ(Written(0), 20u);
  EXPECT_EQ(Written(1, 2), 2u);
  EXPECT_EQ(board->Run(), BoardRun::None);
  const FastStartBlock& f = t.start;
  EXPECT_EQ(*Sample(f.valueBuffer[0]), 45u) << "port 0's milliseconds at the first pre-trigger sample";
  EXPECT_EQ(Signed(*Sample(f.timeBuffer[0])), -5000);
  EXPECT_EQ(*Sample(f.valueBuffer[1] + 4 * 4), 100u);
  EXPECT_EQ(*Sample(f.valueBuffer[1] + 5 * 4), 5000u) << "the trigger sample";
  EXPECT_EQ(Signed(*Sample(f.timeBuffer[1] + 5 * 4)), 0);
  EXPECT_EQ(Signed(*Sample(f.timeBuffer[1] + 19 * 4)), 14000);
}

TEST_F(BlockRunTest, TriggerDirectionArmingAndTheUntriggeredForm) {
  Signal square;
  square.kind = SignalKind::Square;
  square.low = 0;
  square.high = 1000;
  square.frequency = 10;  // high for 50 ms, then low for 50 ms
  board->SetSignal(1, square);
  TriggeredStartBlock t{};
  t.start = Fast(1000, 10);
  t.start.mode = 35;
  t.level = 500;
  t.triggerPort = 1;
  // Direction 1 fires on a fall through the level and 0 on a rise. No pre-trigger samples are
  // asked for, so the first stored sample is the trigger sample itself.
  t.direction = 1;
  ASSERT_TRUE(Send(IOCTL_I2C0_TRIGGERED_START, t));
  clock.Advance(100);
  EXPECT_EQ(*Sample(t.start.valueBuffer[0]), 50u) << "falls at 50 ms";

  // Armed only once the pre-trigger samples are there: the rise at 0 ms cannot fire it.
  t.direction = 0;
  t.preSamples = 3;
  ASSERT_TRUE(Send(IOCTL_I2C0_TRIGGERED_START, t));
  // This run starts at 100 ms, just as the square goes high. It falls at 150 ms and rises next at
  // 200 ms, while the advance ends at 160 ms.
  clock.Advance(60);
  EXPECT_EQ(Written(0), 0u) << "no rise since the start";

  // Mode 34 takes the same block but does not wait: the trigger settings have no effect and times
  // count up from 0 at the first sample.
  t.start.mode = 34;
  ASSERT_TRUE(Send(IOCTL_I2C0_TRIGGERED_START, t));
  const std::uint64_t now = board->Microseconds() / 1000;
  clock.Advance(20);
  EXPECT_EQ(Written(0), 10u);
  EXPECT_EQ(*Sample(t.start.valueBuffer[0]), now) << "the window starts at once";
  EXPECT_EQ(*Sample(t.start.timeBuffer[0]), 0u);
}

TEST(RealClockRun, TheTimerThreadWritesWhileTheReaderWaitsAndStopsWithTheBoard) {
  RealClock real;
  ScopedClock installed(real);  // the event waits follow it
  BoardConfig config;
  config.ports[0].plugged = {{0}};
  // A steady value keeps the check independent of when the timer thread really runs.
  config.ports[0].signal.value = 77;
  auto board = std::make_unique<SimulatedBoard>(config, real);
  DeviceEvent event;
  PortBuffers buffers(256);
  I2cRequestBlock b{};
  b.runKind = RUN_PERIODIC;
  b.period = 1000;
  b.sampleCount = 60;
  // More than the 60 samples of the run, so the event cannot come from the sample count and the
  // wait below ends with the run itself.
  b.samplesPerSignal = 1000;
  b.event = event.Handle();
  b.active[0] = 1;
  b.accessKind[0] = READ_ADC_DATA;
  b.width[0] = 2;
  b.itemCount[0] = 1;
  b.mask[0][0] = 0xFFFF;
  b.capacity[0] = 256;
  b.dataBuffer[0] = buffers.data.address;
  b.timeBuffer[0] = buffers.time.address;
  b.statusBuffer[0] = buffers.status.address;
  std::uint32_t returned = 0;
  ASSERT_TRUE(board->Control(IOCTL_I2C0_READ, &b, sizeof b, nullptr, 0, &returned));
  ASSERT_TRUE(event.Wait(10000)) << "set at the end of the run";
  ASSERT_EQ(buffers.Status(), 60u);
  EXPECT_EQ(buffers.data.Words()[59], 77u);

  // A board that goes while its run does takes its timer with it.
  b.sampleCount = 1000000;
  // The same block is reused with a count that would take over 16 minutes, so the run is certain
  // to be active when the board goes.
  ASSERT_TRUE(board->Control(IOCTL_I2C0_READ, &b, sizeof b, nullptr, 0, &returned));
  std::this_thread::sleep_for(std::chrono::milliseconds(25));
  board.reset();
  // The buffers outlive the board, so the index can still be read. A timer thread still at work
  // would add about 25 samples during the second sleep.
  const std::uint32_t index = buffers.Status();
  std::this_thread::sleep_for(std::chrono::milliseconds(25));
  EXPECT_EQ(buffers.Status(), index);
}
