#include "shell/run/model/MeasurementRun.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "data/measurement/ChanDescription.h"
#include "data/measurement/TimeUnits.h"
#include "data/measurement/UserBreak.h"
#include "data/tables/TabDiagColl.h"
#include "data/tables/Table.h"
#include "data/tables/TableRuns.h"
#include "document/activity/Activity.h"
#include "document/settings/ProgramSettings.h"
#include "foundation/services/MainWindowServices.h"
#include "foundation/services/Paths.h"
#include "foundation/services/RunFlags.h"
#include "foundation/services/ScopeExit.h"
#include "foundation/text/LanguageFile.h"
#include "interface/boxes/Box.h"
#include "interface/boxwindow/BoxWindow.h"
#include "interface/driver/Board.h"
#include "interface/driver/RunClock.h"
#include "interface/sensors/Actuator.h"
#include "platform/ce/Clock.h"
#include "platform/ce/FileSystem.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"
#include "shell/run/model/RunHost.h"
#include "shell/run/model/RunStore.h"

namespace {

constexpr int VK_SHIFT = 0x10;
constexpr int VK_MENU = 0x12;
constexpr uint32_t MbYesNo = 0x04;
constexpr uint32_t MbIconQuestion = 0x20;
constexpr uint32_t MbIconWarning = 0x30;
constexpr uint32_t MbIconError = 0x10;
constexpr int IdOk = 1;
constexpr int IdCancel = 2;
constexpr int IdYes = 6;
constexpr uint8_t DriverMode = 4;
constexpr int32_t PumpPauseMs = 10;
constexpr const char* RecoveryFolder = "\\DataFlash\\DataRecovery";

bool ManualUnit(uint8_t Unit) { return Unit == 3 || Unit == 4; }


bool SameDevicePath(const std::string& A, const std::string& B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(A[i])) != std::tolower(static_cast<unsigned char>(B[i]))) return false;
  return true;
}

}  // namespace

int32_t SaturatedMs(double Ms) {
  if (std::isnan(Ms)) return 0;
  const double r = std::round(Ms);
  if (r >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (r <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(r);
}

double RunRateHz(int32_t LongFrequency, uint8_t Unit) {
  switch (Unit) {
    case 0:
      return LongFrequency;
    case 1:
      return LongFrequency / 60.0;
    case 5:
      return static_cast<double>(static_cast<float>(LongFrequency) * 1000.0f);
    default:
      return LongFrequency / 3600.0;
  }
}

uint8_t TriggerDirection(int16_t TriggerUpDown) {
  switch (TriggerUpDown) {
    case -1:
    case 3:
      return 1;
    case 1:
    case 5:
      return 2;
    case 2:
    case 6:
      return 3;
    case 7:
      return 4;
    case 8:
      return 5;
    default:
      return 0;
  }
}

TActivity* TMeasurementRun::Activity() const { return TActivity::Current(); }

TBoxWindow* TMeasurementRun::Box() const {
  TActivity* a = Activity();
  return a ? dynamic_cast<TBoxWindow*>(a->ActivityBoxWindow()) : nullptr;
}

// ---- times and values -------------------------------------------------------------------------

double TMeasurementRun::RawRunTime(bool Measured) {
  TBoxWindow* box = Box();
  return ::RawRunTime(Measured, box ? box->Board() : nullptr);
}

double TMeasurementRun::RunTime(bool Measured) {
  TBoxWindow* box = Box();
  return ::RunTime(Clock, Measured, box ? box->Board() : nullptr, Activity());
}

double TMeasurementRun::ChannelValueAt(const TChanDescription& Source) {
  TBoxWindow* box = Box();
  switch (Source.Kind) {
    case ChanKind::Sensor:
      if (Source.Number == 0) return RunTime(true) * host_.TimeScale();
      return box ? box->CurrentValueAt(Source.Number) : 0.0;
    case ChanKind::DigitalInputs:
      if (TBoard* b = box ? box->Board() : nullptr) return b->GetMeasuredInBits();
      return 0.0;
    case ChanKind::DigitalOutputs:
      if (TBoard* b = box ? box->Board() : nullptr) return b->GetMeasuredOutBits();
      return 0.0;
    default:
      return 0.0;
  }
}

void TMeasurementRun::SelectPointIndex(int32_t Index) {
  TBoxWindow* box = Box();
  if (!box) return;
  if (Index != 0 && !InterfaceStarted()) return;
  if (TBoard* b = box->Board()) b->SetMeasurementIndex(Index);
}

// ---- point intake ----------------------------------------------------------------------------------

bool TMeasurementRun::TimedEventRun() const {
  TActivity* a = Activity();
  if (!a) return false;
  const toptionsrec& o = a->Options;
  return o.Kind == 3 && o.MeasureMode == 1 && o.T0atfirstpulse != 0 && o.UseTimeForEventDriven != 0;
}

bool TMeasurementRun::SkipPoint(int32_t Index) const {
  TActivity* a = Activity();
  if (!a) return false;
  const toptionsrec& o = a->Options;
  if (o.Kind != 3 || o.MeasureMode != 1) return false;
  if (TBoxWindow* box = Box(); box && box->box && box->box->CanEventBasedWithNumberPassesPerEvent) return false;
  // A negative count, as a file that divided by zero leaves it, combines nothing.
  const int64_t every = static_cast<int64_t>(std::max<int32_t>(o.UseEvents, 0)) + 1;
  return (static_cast<int64_t>(Index) - 1) % every != o.UseEventsSkipEventsAtStart;
}


void TMeasurementRun::PointIntake(bool Final) {
  if (ManualRun()) return;
  TActivity* a = Activity();
  if (!a) return;
  TBoxWindow* box = Box();
  TBoard* board = box ? box->Board() : nullptr;
  const toptionsrec& o = a->Options;
  int32_t n = board ? board->NumberOfMeasured() : 0;
  if (o.Kind == 3) n = std::min(n, a->EventsNeeded(false));
  if (o.Kind == 1 && ManualUnit(o.NewFreqUnit)) n = std::min(n, o.ManualSamples);
  const bool fresh = PointsTaken < n;
  if (fresh) {
    LastNewPointTime = ClockTime();
    for (int32_t i = PointsTaken + 1; i <= n; ++i) {
      SelectPointIndex(i);
      const bool skip = SkipPoint(i);
      if (TakeRow(skip)) {
        SetAutoStopRequested(true);
        break;
      }
      SelectPointIndex(0);
    }
    SelectPointIndex(0);
    PointsTaken = n;
  }
  if (o.Kind == 3 && PointsTaken >= a->EventsNeeded(false)) SetAutoStopRequested(true);
  if (o.Kind == 1 && ManualUnit(o.NewFreqUnit) && PointsTaken >= o.ManualSamples) SetAutoStopRequested(true);
  if (!fresh && TimedEventRun() && ClockTime() - LastNewPointTime > 1.0) {
    const double t = RepeatOffset > 0.0 ? ClockTime() * host_.TimeScale() : RunTime(false);
    if (t - RepeatOffset > o.DurationMs / 1000.0 + 1.0) SetAutoStopRequested(true);
  }
  // The recovery copy: at the first points of a run, then at most once a minute (at the end
  // always) while new points came.
  if (!(fresh && LastRecoverySave < 0.0)) {
    if (PointsTaken == PointsAtLastRecovery) return;
    if (!Final && ClockTime() - LastRecoverySave < 60.0) return;
  }
  if (!RecoveryWanted()) return;
  host_.WaitCursor(true);
  TScopeExit cursor([this] { host_.WaitCursor(false); });
  if (!platform::CreateDirectories(RecoveryFolder)) return;
  SaveRecoveryFile();
  LastRecoverySave = ClockTime();
  PointsAtLastRecovery = PointsTaken;
}

bool TMeasurementRun::RecoveryWanted() {
  TActivity* a = Activity();
  if (!a || RecoveryFailed) return false;
  const std::string folder = RecoveryFolder;
  for (const char* name : {"previous_result.qxr", "last_result.qxr", "last_result.$$$"})
    if (SameDevicePath(a->FileName, folder + "\\" + name)) return false;
  const toptionsrec& o = a->Options;
  switch (o.Kind) {
    case 1:
      return !ManualUnit(o.NewFreqUnit) && o.DurationMs >= 600000 && FrequencyToHz(o.LongFrequency, o.NewFreqUnit) <= 100.0;
    case 3:
      if (o.UseTimeForEventDriven != 0 && o.DurationMs > 600000) return true;
      return ClockTime() > 600.0;
    default:
      return false;
  }
}

void TMeasurementRun::SaveRecoveryFile() {
  if (RecoveryFailed) return;
  const std::string folder = RecoveryFolder;
  try {
    RecoveryFailed = !host_.SaveResultCopy(folder + "\\last_result.$$$");
    if (RecoveryFailed) return;
    platform::DeleteFile(folder + "\\previous_result.qxr");
    platform::MoveFile(folder + "\\last_result.qxr", folder + "\\previous_result.qxr");
    RecoveryFailed = !platform::MoveFile(folder + "\\last_result.$$$", folder + "\\last_result.qxr");
  } catch (...) {
    RecoveryFailed = true;
  }
}

void TMeasurementRun::ResetRun() {
  Clock.ZeroAtFirstPoint = false;
  Clock.TimeZeroTaken = false;
  FirstPointSeen = false;
  EventChannelIndex = -1;
  host_.ResetRun();
}

void TMeasurementRun::MakeFreshMeasurement() {
  ResetMeasurementClock();
  TActivity* a = TActivity::Current();
  TBoxWindow* box = a ? dynamic_cast<TBoxWindow*>(a->ActivityBoxWindow()) : nullptr;
  if (!a) {
    CreateCurrentMeasurement(box, nullptr, false, false);
    return;
  }
  const bool animate = a->Options.AnimateDigital != 0;
  TTableColumnSets* sets = a->Tables ? &a->Tables->ColumnSets() : nullptr;
  CreateCurrentMeasurement(box, sets, animate, animate || (box && box->HasPowerSliderActuator()));
}

// ---- starting and stopping --------------------------------------------------------------------

bool TMeasurementRun::HasUnusableSensor() {
  TBoxWindow* box = Box();
  if (!box || !box->HasSensorWithoutCurrent()) return false;
  MessageBox(MainWindowHandle(), Lstr(14015), Lstr(289), 0);
  return true;
}


void TMeasurementRun::StartRun() {
  TActivity* a = Activity();
  if (!a || RunActive() || InterfaceStarted() || a->Options.Kind == 0) return;
  if (HasUnusableSensor()) return;
  const toptionsrec& o = a->Options;
  if (!AsyncKeyDown(VK_SHIFT) && o.Kind == 1 && ManualUnit(o.NewFreqUnit)) {
    const int32_t values = CurrentRowCount();
    if (!(HasCurrentMeasurement() && values >= o.ManualSamples)) {
      if (AsyncKeyDown(VK_MENU)) {
        ContinueRun();
        return;
      }
      if (values >= 1 && MessageBox(MainWindowHandle(), Lstr(492), Lstr(493), MbYesNo | MbIconQuestion) == IdYes) {
        ContinueRun();
        return;
      }
    }
  }
  RunMeasurement(o.AlwaysQuickly != 0, -1);
}

void TMeasurementRun::ContinueRun() {
  if (HasUnusableSensor()) return;
  if (CurrentRowCount() == 0) {
    RunMeasurement(false, -1);
    return;
  }
  RunMeasurement(false, SaturatedMs(LastMeasuredTime() * 1000.0));
}


void TMeasurementRun::RequestStop() {
  if (RunActive()) SetStopRequested(true);
}

bool TMeasurementRun::InterfaceMeasuring() {
  TBoxWindow* box = Box();
  TBoard* b = box ? box->Board() : nullptr;
  return b && b->MeasuringIsRunning();
}

void TMeasurementRun::OutputsOff() {
  TBoxWindow* box = Box();
  if (!box) return;
  if (TBoard* b = box->Board()) {
    b->SetAllOutBits(0);
    b->AllFlashOff();
  }
}

std::array<uint16_t, 6> TMeasurementRun::ChannelMasks() {
  std::array<uint16_t, 6> m{};  // analog in, analog out, digital in, digital out, counters, step counters
  TBoxWindow* box = Box();
  if (!box || !box->box) return m;
  const auto bit = [](int32_t channel) -> uint16_t {
    return channel >= 1 && channel <= 16 ? static_cast<uint16_t>(1u << (channel - 1)) : 0;
  };
  const auto bits = [&](int32_t first, int32_t count) {
    uint16_t v = 0;
    for (int32_t k = 0; k < count; ++k) v |= bit(first + k);
    return v;
  };
  for (int32_t p = 1; p <= box->PositionCount(); ++p) {
    if (!box->IsConnected(p, false)) continue;
    const tActuator* d = box->SensorDescriptionAt(p);
    const ::ActuatorPosDesc* pos = box->box->Position(p);
    if (!d || !pos) continue;
    switch (d->Type) {
      case atDigitalIn:
        m[2] |= bits(box->FirstBitAt(p), d->Bits);
        break;
      case atAnalogIn:
        m[0] |= bit(pos->analog);
        if (box->UseAsAt(p) == 1) m[4] |= bit(pos->counter);
        break;
      case atCounter:
        m[4] |= bit(pos->counter);
        break;
      case atStepCounter:
        m[5] |= bit(pos->stepcounter);
        break;
      case atDigitalOut:
      case atStepMotor2A:
      case atStepMotor2B:
      case atStepMotor4A:
      case atStepMotor4B:
        m[3] |= bits(box->FirstBitAt(p), d->Bits);
        if (d->PowerSlider && pos->SliderAction == 0) m[1] |= bit(pos->SliderNum);
        break;
      case atAnalogOut:
        m[1] |= bit(pos->analog);
        break;
      default:
        break;
    }
  }
  TActivity* a = Activity();
  if ((a && a->Options.AnimateDigital != 0) || box->HasPowerSliderActuator()) m[2] = m[3] = 65535;
  return m;
}

bool TMeasurementRun::StartInterface(bool NewRun) {
  TActivity* a = Activity();
  if (!a) return false;
  toptionsrec& o = a->Options;
  SetManualRun(false);
  SavedClockSpeed = GetClockSpeed();
  SavedClockOffset = GetClockOffset();
  SetClockSpeed(1.0, 0.0);
  Clock.ZeroAtFirstPoint = false;
  FirstPointSeen = false;
  EventChannelIndex = -1;
  switch (o.Kind) {
    case 1:
      return StartTimed(NewRun, o);
    case 3:
      return StartEvents(NewRun, o);
    default:
      OutputsOff();
      return true;
  }
}

bool TMeasurementRun::StartTimed(bool NewRun, toptionsrec& O) {
  OutputsOff();
  TBoxWindow* box = Box();
  std::array<uint16_t, 6> masks{};
  if (box) {
    if (NewRun) {
      box->ResetCounters();
      box->ResetFrequencyPeriod();
    }
    masks = ChannelMasks();
    const TTriggerChannel channel = box->ChannelRecordAt(O.TriggerPosition);
    if (O.TriggerUpDown != 0 && (channel.Kind == DRV_KIND_NONE || !box->CanBeTriggerSource(O.TriggerPosition))) {
      MessageBox(MainWindowHandle(), LstrFmt(413, box->PositionName(O.TriggerPosition)), Lstr(367), MbIconWarning);
      return false;
    }
    TBoard* b = box->Board();
    if (b && !b->SetTriggerConditions(O.PreTriggerMs, TriggerDirection(O.TriggerUpDown), channel, O.TriggerVolt,
                                       DriverMode)) {
      MessageBox(MainWindowHandle(), Lstr(366), Lstr(367), MbIconWarning);
      return false;
    }
    if (O.TriggerUpDown == 0) O.PreTriggerMs = 0;
  }
  if (ManualUnit(O.NewFreqUnit)) {
    PointsTaken = 0;
    SetManualRun(true);
    TriggerState = 0;
    SetInterfaceStarted(false);
    Clock.ZeroAtFirstPoint = O.FirstPointAtStart != 0 || O.T0atfirstpulseManual != 0;
    Clock.TimeZeroTaken = false;
    StartMeasurementClock(0);
    return true;
  }
  // Without a box window there is nothing to measure with: the start is refused, unsaid.
  if (!box) return false;
  TBoard* b = box->Board();
  double rate = RunRateHz(O.LongFrequency, O.NewFreqUnit);
  if (b && b->HasDriver && box->box && box->box->StrictFrequency) {
    const double max = b->MaxFrequency();
    if (rate > max) {
      const int32_t whole = static_cast<int32_t>(std::clamp(max, 0.0, 2147483647.0));
      const int answer = MessageBox(MainWindowHandle(), LstrByNameFmt("TooBigFreqStrict", std::to_string(whole)),
                                    LstrByName("TooBigFreqTitleStrict"), MessageBoxFlags::OkCancel);
      if (answer == IdCancel) return false;
      if (answer == IdOk) {
        O.LongFrequency = whole;
        O.NewFreqUnit = 0;
        O.NumPoints = static_cast<double>(O.LongFrequency) * O.DurationMs / 1000.0;
        host_.SendOptionsToDriver();
        rate = O.LongFrequency;
      }
    }
  }
  const bool trigger = O.TriggerUpDown != 0;
  if (trigger) {
    host_.KeepDeviceAwake();
    host_.SuspendBacklight();
  }
  TScopeExit backlight([&] {
    if (trigger) host_.RestoreBacklight();
  });
  const bool notice = trigger && !(box->box && box->box->HasOwnTrigMessage);
  if (notice) host_.ShowNotice(Lstr(957), Lstr(958));
  ProcessMessages();
  if (b) b->StartMeasurement(rate, O.DurationMs, masks[0], masks[1], masks[2], masks[3], masks[4], masks[5], DriverMode);
  PointsTaken = 0;
  SetInterfaceStarted(true);
  if (!trigger) {
    TriggerState = 0;
    return true;
  }
  host_.SetTriggerArmed(false);
  {
    TScopeExit armed([this] { host_.SetTriggerArmed(true); });
    int16_t state = 0;
    for (;;) {
      host_.KeepDeviceAwake();
      PollMessagesAndBreak();
      if (notice) host_.RefreshNotice();
      const bool fired = b ? b->TriggerCondition(state) : true;
      TriggerState = state;
      if (fired || StopRequested()) break;
      platform::Sleep(PumpPauseMs);
    }
    if (notice) host_.CloseNotice();
  }
  if (TriggerState > 0) --TriggerState;
  return true;
}

bool TMeasurementRun::StartEvents(bool NewRun, toptionsrec& O) {
  OutputsOff();
  TBoxWindow* box = Box();
  if (!box) return false;
  if (NewRun) {
    box->ResetCounters();
    box->ResetFrequencyPeriod();
  }
  const std::array<uint16_t, 6> masks = ChannelMasks();
  TBoard* b = box->Board();
  TTriggerChannel none{};
  none.Kind = DRV_KIND_NONE;
  if (b && !b->SetTriggerConditions(0, 0, none, 0.0, DriverMode)) {
    MessageBox(MainWindowHandle(), Lstr(366), Lstr(367), MbIconWarning);
    return false;
  }
  O.PreTriggerMs = 0;
  const int32_t duration = O.UseTimeForEventDriven != 0 && !TimedEventRun() ? O.DurationMs : -1;
  TActivity* a = Activity();
  const int32_t events = a->EventsNeeded(false);
  if (O.StepPosition <= 0) {
    const int32_t fallback = box->box ? box->box->DefaultEventSourcePosition : 0;
    if (fallback <= 0) {
      MessageBox(MainWindowHandle(), LstrByName("CannStartTrigWithoutChannel"), Lstr(415), MbIconWarning);
      return false;
    }
    O.StepPosition = static_cast<int16_t>(fallback);
  }
  const TTriggerChannel record = box->ChannelRecordAt(O.StepPosition);
  if (record.Kind == DRV_KIND_NONE) {
    MessageBox(MainWindowHandle(), LstrFmt(414, box->PositionName(O.StepPosition)), Lstr(415), MbIconWarning);
    return false;
  }
  Clock.ZeroAtFirstPoint = O.T0atfirstpulse != 0;
  const uint8_t useAs = box->UseAsAt(O.StepPosition);
  if (useAs == 2) EventChannelIndex = MeasurementChannelOfSensor(O.StepPosition);
  if (NewRun) Clock.TimeZeroTaken = false;
  Clock.TakingRowTime = false;
  double threshold = 0.0;
  uint8_t direction = 0;
  if (record.Kind == DRV_KIND_ANALOG_IN || (useAs >= 1 && useAs <= 4)) {
    if (record.Kind == DRV_KIND_ANALOG_IN && useAs == 0) {
      threshold = O.EventThreshold;
      direction = O.EventDirection;
    } else {
      threshold = box->ThresholdAt(O.StepPosition);
      direction = box->ThresholdUpAt(O.StepPosition);
      if (direction == 4) direction = 2;
      if (direction == 5) direction = 1;
    }
    if (!box->ThresholdToRaw(O.StepPosition, threshold, direction) && box->box &&
        box->box->EventDrivenThresholdAndDirection) {
      MessageBox(0, Lstr(556), Lstr(557), MbIconError);
      return false;
    }
  }
  if (b) b->StartStepMeasurement(record, duration, events, masks, DriverMode, threshold, direction);
  PointsTaken = 0;
  SetInterfaceStarted(true);
  return true;
}

void TMeasurementRun::StopMeasurement() {
  // The clock's speed comes back also when the last points or the panes fail.
  TScopeExit speed([this] { SetClockSpeed(SavedClockSpeed, SavedClockOffset); });
  TBoxWindow* box = Box();
  TBoard* b = box ? box->Board() : nullptr;
  if (ManualRun()) {
    StopMeasurementClock();
  } else if (InterfaceStarted() && b) {
    b->AbortMeasurement();
  }
  if (box) {
    OutputsOff();
    if (InterfaceStarted()) PointIntake(true);
  }
  if (InterfaceStarted() && !ManualRun() && b) b->FreeMeasurements();
  SetManualRun(false);
  SetInterfaceStarted(false);
  host_.RefreshPanes();
}

bool TMeasurementRun::RepeatNextRun() {
  TActivity* a = Activity();
  if (!a) return false;
  const toptionsrec& o = a->Options;
  ++RepeatCounter;
  bool due = ((o.Kind == 1 && !ManualUnit(o.NewFreqUnit)) || o.Kind == 3) && o.RepeatUse != 0 &&
             (o.RepeatUseCount == 0 || RepeatCounter < o.RepeatCount);
  if (!due) return false;
  bool result = false;
  // The driver's time starts again with each repeat: the next one begins one interval after the
  // last time stored, and its first interval is not known.
  double reached = SeriesOffset;
  if (tMeasureColl* m = CurrentMeasurement(); m && m->Count > 1 && m->RowCount() > 0) {
    uint8_t timeStatus = 0, stepStatus = 0;
    const double last = m->GetValue(0, m->RowCount(), timeStatus);
    const double step = m->GetValue(1, m->RowCount(), stepStatus);
    if (timeStatus == ValueStatus::Valid)
      reached = last + (stepStatus == ValueStatus::Valid && step > 0.0 ? step : 0.0);
  }
  if (o.RepeatCondition == 1) {
    static constexpr double factors[] = {1.0, 1000.0, 60000.0, 3600000.0};
    const double factor = o.RepeatDelayUnit < 4 ? factors[o.RepeatDelayUnit] : 1.0;
    const int32_t wait = std::max(SaturatedMs(o.RepeatDelayUser * factor), 0);
    due = host_.RepeatWait(static_cast<uint32_t>(wait));
  }
  if (due) result = StartInterface(false);
  RepeatOffset = ClockTime() * host_.TimeScale();
  SeriesOffset = reached;
  FirstPointSeen = false;
  return due && result;
}

bool TMeasurementRun::LoopEnds() {
  if (!ManualRun() && !InterfaceMeasuring()) return true;
  if (UserBreakRequested()) return true;
  return AutoStopRequested();
}

void TMeasurementRun::RunLoop() {
  for (;;) {
    TBoxWindow* box = Box();
    TBoard* b = box ? box->Board() : nullptr;
    bool signalled = false;
    if (b) signalled = b->WaitForDriverEvent(200);
    if (signalled)
      host_.PollTick();
    else
      platform::Sleep(100);
    if (!QuickRun())
      PointIntake(false);
    else if (TBoxWindow* now = Box(); now && now->Board())
      // A driver without a thread of its own reads its samples, and finds its end, only when
      // asked for its count; the rows are taken when the run stops.
      (void)now->Board()->NumberOfMeasured();
    PollMessagesAndBreak();
    if (LoopEnds()) return;
  }
}

void TMeasurementRun::RunMeasurement(bool Quick, int32_t StartMs) {
  TActivity* a = Activity();
  if (!a) return;
  RepeatOffset = 0.0;
  SeriesOffset = 0.0;
  RepeatCounter = 0;
  if (AsyncKeyDown(VK_SHIFT) || StartMs == -1) {
    RememberChanges(true);
    TScopeExit release([] { RememberChanges(false); });
    PrepareNewRun();
    ResetRun();
  }
  host_.Activate();
  host_.SetLastRowCount(CurrentRowCount());
  SetQuickRun(Quick);
  LastNewPointTime = 0.0;
  LastRecoverySave = -1.0;
  PointsAtLastRecovery = 0;
  RecoveryFailed = false;
  ResetMeasurementClock();
  SetRunActive(true);
  SetStopRequested(false);
  SetAutoStopRequested(false);
  // Whatever ends the run, the program is left usable: driver stopped and freed, clock, flags and
  // bar as after a run; an exception then goes on.
  bool ended = false;
  TScopeExit finish([&] {
    if (!ended) {
      try {
        if (InterfaceStarted() || ManualRun()) StopMeasurement();
      } catch (...) {
      }
      host_.CloseNotice();
      SetManualRun(false);
      SetInterfaceStarted(false);
      StopMeasurementClock();
    }
    if (TActivity* now = Activity()) now->DelayTillStart = now->OriginalDelayTillStart = 0.0;
    FlushInputMessages();
    SetRunActive(false);
    SetStopRequested(false);
    SetAutoStopRequested(false);
    host_.SetBarMode(1);
  });
  host_.SetBarMode(Quick ? 4 : 2);
  ProcessMessages();
  a->DelayTillStart = a->OriginalDelayTillStart = a->StartTime = 0.0;
  if (StartInterface(true)) {
    StartMeasurementClock(StartMs == -1 ? 0 : StartMs);
    platform::SendMessage(MainWindowHandle(), platform::WM_RUN_STARTED, 0, 0);
    if (ManualRun() && Activity()->Options.FirstPointAtStart != 0) host_.PostManualPoint();
    for (;;) {
      RunLoop();
      StopMeasurement();
      SetAutoStopRequested(false);
      if (StopRequested() || !RepeatNextRun()) break;
    }
    RepeatOffset = 0.0;
    SeriesOffset = 0.0;
    StopMeasurementClock();
    ended = true;
    platform::SendMessage(MainWindowHandle(), platform::WM_RUN_ENDED, StopRequested() ? 1 : 0, 0);
    SetStatusText("");
  }
  ended = true;
}

void TMeasurementRun::StopDelay() { DelayDone = true; }

void TMeasurementRun::WaitForDelay(const toptionsrec& O) {
  TBoxWindow* box = Box();
  const auto resetCounters = [&] {
    if (!box || !box->box) return;
    if (TBoard* b = box->Board())
      for (uint8_t c = 1; c <= box->box->CounterInputs; ++c) b->ResetCounter(c);
  };
  const auto pumpUntil = [&](auto done) {
    while (!done() && !DelayDone && !StopRequested()) {
      ProcessMessages();
      if (done() || DelayDone || StopRequested()) break;
      platform::Sleep(PumpPauseMs);
    }
  };
  if (O.DelayUnit == 0) {
    host_.ShowNotice(Lstr(536), Lstr(537));
    resetCounters();
    pumpUntil([] { return false; });
    return;
  }
  if (O.DelayMs > 500) {
    host_.ShowNotice(Lstr(535), Lstr(537));
    ProcessMessages();
  }
  resetCounters();
  const uint32_t start = platform::GetTickCount();
  const uint32_t delay = static_cast<uint32_t>(std::max(O.DelayMs, 0));
  pumpUntil([&] { return TicksSince(start, platform::GetTickCount()) >= delay; });
}

void TMeasurementRun::TakeManualPoint() {
  TActivity* a = Activity();
  if (!a || AutoStopRequested() || StepBusy || !RunActive()) return;
  const toptionsrec& o = a->Options;
  if (!ManualUnit(o.NewFreqUnit)) return;
  StepBusy = true;
  TScopeExit busy([this] { StepBusy = false; });
  if (o.NewFreqUnit == 4) {
    DelayDone = false;
    host_.RelayoutBar();
    TScopeExit done([this] { DelayDone = true; });
    WaitForDelay(o);
  }
  if (!StopRequested()) {
    TakeRow(false);
    host_.CloseNotice();
    host_.RelayoutBar();
    const int32_t values = CurrentRowCount();
    if (a->Tables)
      for (int32_t i = 0; i < a->Tables->Count; ++i)
        if (TTable* t = a->Tables->Table(i)) t->AskManualValues(MainWindowHandle(), values);
    if (values >= o.ManualSamples) SetAutoStopRequested(true);
    return;
  }
  host_.CloseNotice();
  host_.RelayoutBar();
}
