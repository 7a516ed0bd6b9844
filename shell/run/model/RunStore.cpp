#include <algorithm>
#include <vector>

#include "data/measurement/ChanDescription.h"
#include "data/measurement/MeasureColl.h"
#include "data/measurement/ValueColl.h"
#include "document/activity/Activity.h"
#include "document/settings/ProgramSettings.h"
#include "foundation/services/MainWindowServices.h"
#include "foundation/services/RunFlags.h"
#include "foundation/services/ScopeExit.h"
#include "interface/driver/Board.h"
#include "shell/run/model/MeasurementRun.h"
#include "shell/run/model/RunHost.h"
#include "shell/run/model/RunStore.h"

// The parts of the run that touch the measurement store itself.

namespace {
constexpr int VK_SHIFT = 0x10;
}  // namespace

bool HasCurrentMeasurement() { return CurrentMeasurement() != nullptr; }

int32_t CurrentRowCount() {
  tMeasureColl* m = CurrentMeasurement();
  return m && m->Count > 0 ? m->RowCount() : 0;
}

int32_t MeasurementChannelOfSensor(int32_t Position) {
  tMeasureColl* m = CurrentMeasurement();
  if (!m) return -1;
  for (int32_t c = 0; c < m->Count; ++c)
    if (const TChanDescription* d = m->Channel(c)->Description.get();
        d && d->Kind == ChanKind::Sensor && d->Number == Position)
      return c;
  return -1;
}

bool TMeasurementRun::TakeRow(bool Skip) {
  tMeasureColl* m = CurrentMeasurement();
  if (!(RunActive() || InterfaceStarted()) || !m) return false;
  bool stop = false;
  if (TriggerState > 0) {
    --TriggerState;
  } else {
    const int32_t channels = m->Count;
    std::vector<double> row(static_cast<size_t>(std::max(channels, 2)), 0.0);
    for (int32_t c = 2; c < channels; ++c)
      if (const TChanDescription* d = m->Channel(c)->Description.get()) row[static_cast<size_t>(c)] = ChannelValueAt(*d);
    if (!Skip) {
      {
        Clock.TakingRowTime = true;
        TScopeExit done([this] { Clock.TakingRowTime = false; });
        row[0] = RunTime(true) * host_.TimeScale();
      }
      const toptionsrec& o = Activity()->Options;
      const double limit = o.DurationMs / 1000.0;
      if (TimedEventRun() && row[0] + (RepeatOffset > 0.0 ? Clock.ZeroOffset : 0.0) > limit) {
        stop = true;
      } else {
        m->AddValue(0, row[0] + SeriesOffset, ValueStatus::Valid);
        const double interval = (Clock.LastRawTime - PreviousRawTime) * host_.TimeScale();
        if (!ProgramSettings().ForwardTimeInterval) {
          if (!FirstPointSeen)
            m->AddValue(1, 0.0, ValueStatus::Invalid);
          else
            m->AddValue(1, interval, ValueStatus::Valid);
        } else {
          TChannelColl* ch = m->Channel(1);
          if (FirstPointSeen && ch->ValueCount > 0) ch->SetValue(ch->ValueCount, ValueStatus::Valid, interval);
          m->AddValue(1, 0.0, ValueStatus::Invalid);
        }
        for (int32_t c = 2; c < channels; ++c) m->AddValue(c, row[static_cast<size_t>(c)], ValueStatus::Valid);
        PreviousRawTime = Clock.LastRawTime;
        FirstPointSeen = true;
      }
    } else {
      PreviousRawTime = RawRunTime(true);
      FirstPointSeen = true;
    }
  }
  if (m->RowCount() >= RunRowLimit) {
    stop = true;
    RequestStop();
  }
  return stop;
}

double TMeasurementRun::LastMeasuredTime() {
  tMeasureColl* m = CurrentMeasurement();
  if (!m || m->Count == 0) return 0.0;
  const double scale = host_.TimeScale();
  for (int32_t r = m->RowCount(); r >= 1; --r) {
    uint8_t status = 0;
    const double v = m->GetValue(0, r, status);
    if (status == ValueStatus::Valid) return scale != 0.0 ? v / scale : v;
  }
  return 0.0;
}

bool TMeasurementRun::PrepareNewRun() {
  tMeasureColl* m = CurrentMeasurement();
  TActivity* a = Activity();
  if (m && m->Count > 0 && m->RowCount() >= 1) {
    if (AsyncKeyDown(VK_SHIFT) || !a || a->Options.ShowOldRuns == 0) {
      PreviousMeasurements()->Clear();
    } else {
      PreviousMeasurements()->Add(SetCurrentMeasurement(nullptr));
    }
  }
  return true;
}
