#include "interface/driver/RunClock.h"

#include <memory>
#include <utility>

#include "interface/driver/Board.h"
#include "interface/driver/LibList.h"
#include "platform/ce/MultimediaTime.h"
#include "platform/rtl/Exceptions.h"
#include "interface/services/InterfaceServices.h"

namespace {

constexpr double MillisecondScale = 0.001;

struct TClockState {
  bool Running = false;
  double Scale = MillisecondScale;
  uint32_t Base = 0;
  double Accumulated = 0.0;
  double Offset = 0.0;
  double Now = 0.0;
  bool Started = false;
};

TClockState gClock;
TBoard* gIpBoard = nullptr;
std::unique_ptr<TBoard> gFallbackBoard;

// Unsigned 32-bit difference: right across the timer's wrap.
double ElapsedTicks(uint32_t now) { return static_cast<double>(static_cast<uint32_t>(now - gClock.Base)); }

}  // namespace

void StartClock(int32_t ElapsedMs) {
  // A negative start counts up from there (the tick difference itself stays unsigned).
  const uint32_t now = platform::timeGetTime();
  gClock.Base = ElapsedMs < 0 ? now : now - static_cast<uint32_t>(ElapsedMs);
  gClock.Accumulated = ElapsedMs < 0 ? ElapsedMs * gClock.Scale : 0.0;
  platform::timeBeginPeriod(1);
  gClock.Running = true;
}

void StopClock() {
  platform::timeEndPeriod(1);
  gClock.Running = false;
}

void SetClockValue(int32_t Ms) { gClock.Now = Ms; }

double ClockTime() {
  if (gClock.Running) {
    gClock.Now = ElapsedTicks(platform::timeGetTime()) * gClock.Scale + gClock.Accumulated + gClock.Offset;
  } else if (InterfaceStarted() && gIpBoard) {
    gClock.Now = gIpBoard->GetMeasuredValue(0);
  }
  return gClock.Now;
}

void SetClockSpeed(double Factor, double Offset) {
  const double scale = Factor * MillisecondScale;
  if (gClock.Running && scale != gClock.Scale) {
    const uint32_t now = platform::timeGetTime();
    gClock.Accumulated += ElapsedTicks(now) * gClock.Scale;
    gClock.Base = now;
  }
  gClock.Scale = scale;
  gClock.Offset = Offset;
}

double GetClockSpeed() { return gClock.Scale / MillisecondScale; }
double GetClockOffset() { return gClock.Offset; }
bool ClockRunning() { return gClock.Running; }

void StartMeasurementClock(int32_t ElapsedMs) {
  StartClock(ElapsedMs);
  gClock.Started = true;
}

void StopMeasurementClock() {
  if (!gClock.Started) return;
  StopClock();
  gClock.Started = false;
}

void ResetMeasurementClock() { SetClockValue(0); }

void initcardint() {
  if (!gFallbackBoard) gFallbackBoard = CreateBoard("", false);
  TBoard* board = nullptr;
  const auto services = InterfaceServices();
  if (services->ActivityBoard && services->ActivityBoard(board)) {
    if (!board) throw Exception("Internal error -- currentactivity.box.box.board = nil in initcardint");
    gIpBoard = board;
    if (!gIpBoard) throw Exception("Internal error -- ipboard = nil in initcardint");
    return;
  }
  gIpBoard = gFallbackBoard.get();
}

TBoard* ipboard() { return gIpBoard; }
TBoard* FallbackBoard() { return gFallbackBoard.get(); }

void ShutdownInterface() {
  gIpBoard = nullptr;
  gFallbackBoard.reset();
  FreeLibList();
  if (gClock.Running) platform::timeEndPeriod(1);
  gClock = TClockState{};
}
