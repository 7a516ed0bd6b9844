#include "data/measurement/MeasureColl.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "data/activity/ActivityServices.h"
#include "foundation/services/MainWindowServices.h"
#include "platform/win/Messages.h"

namespace {

// Saturates instead of leaving huge and non-finite values undefined; NaN gives 0.
int64_t TruncToInt64(double V) {
  if (std::isnan(V)) return 0;
  if (V >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
  if (V <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(V);
}

// Handles are never reused, so a window freed before us (at program end, say) is simply gone.
void SendToMainWindow(platform::UINT Msg, platform::WPARAM WParam) {
  platform::SendMessage(MainWindowHandle(), Msg, WParam, 0);
}

void SendRows(platform::WPARAM Kind, int32_t First, int32_t Second) {
  const platform::HWND target = MainWindowHandle();
  if (!platform::IsWindow(target)) return;
  platform::SendMessage(target, platform::WM_MEASUREMENT_ROWS, Kind,
                        std::make_unique<TMeasurementRowsPayload>(TMeasurementRows{First, Second}));
}

bool IsDigitalOutputType(uint8_t Type) { return Type == 4 || (Type >= 6 && Type <= 9); }

}  // namespace

tMeasureColl::tMeasureColl() : tOWLsortedCollection(4, 4) {
  Duplicates = false;
  DigitalInputMap.fill(TDigitalBitRef{});
  DigitalOutputMap.fill(TDigitalBitRef{});
  PositionChannel.fill(-1);
  AddChannel(std::make_unique<TChanDescription>(ChanKind::Sensor, 0, "", nullptr));
  AddChannel(std::make_unique<TChanDescription>(ChanKind::TimeInterval, 0, "", nullptr));
}

tMeasureColl::~tMeasureColl() = default;

int tMeasureColl::Compare(void* Key1, void* Key2) {
  return ::Compare(static_cast<const TChanDescription*>(Key1), static_cast<const TChanDescription*>(Key2));
}

void* tMeasureColl::KeyOf(void* Item) {
  return static_cast<TChannelColl*>(static_cast<TObject*>(Item))->Description.get();
}

void tMeasureColl::AddChannel(std::unique_ptr<TChanDescription> ADescription) {
  if (ADescription) FindOrAddChannel(*ADescription);
}

int32_t tMeasureColl::FindOrAddChannel(const TChanDescription& ADescription) {
  int32_t index = 0;
  if (Search(const_cast<TChanDescription*>(&ADescription), index)) {
    Channel(index)->InUse = true;
    return index;
  }
  auto channel = std::make_unique<TChannelColl>(ADescription);
  if (Insert(static_cast<TObject*>(channel.get()))) channel.release();
  return -1;
}

void tMeasureColl::SetValue(int32_t I, int32_t Row, uint8_t Status, double Value) {
  if (I == -1) return;
  Channel(I)->SetValue(Row, Status, Value);
  SendRows(MeasurementValueSet, Row, I);
}

void tMeasureColl::DeleteRows(int32_t Start, int32_t N) {
  if (N <= 0 || Start <= 0) return;
  const int32_t rows = ValueCount(0);
  if (Start > rows) return;
  if (int64_t{Start} + N - 1 > rows) N = rows - Start + 1;
  DeletedRanges.push_back(TRowRange{Start, N});
  HasDeletedRows = true;
  for (int32_t i = 0; i < Count; ++i) Channel(i)->SaveValues(Start, N);
  for (int32_t i = 0; i < Count; ++i) Channel(i)->DeleteRows(Start, N);
  SendRows(MeasurementRowsDeleted, Start, N);
}

std::vector<TRowRange> tMeasureColl::DeleteRowRanges(const std::vector<TRowRange>& Ranges) {
  std::vector<TRowRange> deleted;
  std::vector<int32_t> counts(static_cast<size_t>(Count));
  int32_t longest = 0;
  for (int32_t i = 0; i < Count; ++i) {
    counts[static_cast<size_t>(i)] = Channel(i)->Count;
    longest = std::max(longest, Channel(i)->Count);
  }
  TRowDeletion rows(longest);
  std::vector<int32_t> held;
  for (TRowRange range : Ranges) {
    if (range.Count <= 0 || range.Start <= 0) continue;
    const int32_t rowCount = ValueCount(0);
    if (range.Start > rowCount) continue;
    if (int64_t{range.Start} + range.Count - 1 > rowCount) range.Count = rowCount - range.Start + 1;
    DeletedRanges.push_back(range);
    HasDeletedRows = true;
    // The rows at positions Start.. now, by the rows they were at first.
    held.clear();
    for (int32_t k = 0; k < range.Count; ++k) held.push_back(rows.TakeAt(range.Start));
    for (int32_t i = 0; i < Count; ++i) {
      TChannelColl& channel = *Channel(i);
      int32_t& count = counts[static_cast<size_t>(i)];
      for (int32_t k = 0; k < range.Count; ++k) {
        TSavedRow saved{range.Start + k, 0.0, ValueStatus::NoValue};
        if (range.Start + k <= count) channel.GetValue(held[static_cast<size_t>(k)], saved.Status, saved.Value);
        channel.SavedRows.push_back(saved);
      }
      const int32_t removed = std::clamp(count - range.Start + 1, 0, range.Count);
      count -= removed;
      channel.StoredCount = std::max(0, channel.StoredCount - removed);
      channel.ValueCount = std::max(0, channel.ValueCount - removed);
    }
    deleted.push_back(range);
  }
  for (int32_t i = 0; i < Count; ++i) rows.Compact(*Channel(i));
  for (const TRowRange& range : deleted) SendRows(MeasurementRowsDeleted, range.Start, range.Count);
  return deleted;
}

void tMeasureColl::InsertRows(int32_t Start, int32_t N) {
  if (N <= 0 || Start <= 0) return;
  // Clipped once for the whole run, so that every channel and the notice agree on the rows.
  int32_t longest = 0;
  for (int32_t i = 0; i < Count; ++i) longest = std::max(longest, Channel(i)->Count);
  const int64_t room =
      Start <= longest ? int64_t{MaxValuesPerColumn} - longest : int64_t{MaxValuesPerColumn} + 1 - Start;
  if (N > room) {
    WarnValueLimit();
    if (room <= 0) return;
    N = static_cast<int32_t>(room);
  }
  InsertedRanges.push_back(TRowRange{Start, N});
  HasInsertedRows = true;
  for (int32_t i = 0; i < Count; ++i) Channel(i)->InsertRows(Start, N, ValueStatus::EmptyRow);
  SendRows(MeasurementRowsInserted, Start, N);
}

void tMeasureColl::UpdateChannelMap() {
  int32_t index = 0;
  TChanDescription inputs(ChanKind::DigitalInputs, 0, "", nullptr);
  DigitalInputChannel = Search(&inputs, index) ? index : -1;
  TChanDescription outputs(ChanKind::DigitalOutputs, 0, "", nullptr);
  DigitalOutputChannel = Search(&outputs, index) ? index : -1;

  PositionChannel.fill(-1);
  for (int32_t i = 0; i < Count; ++i) {
    const TChanDescription& d = *Channel(i)->Description;
    if (d.Kind == ChanKind::Sensor && d.Number != 0 && d.Number <= MaxPositions) PositionChannel[d.Number - 1] = i;
  }

  DigitalInputMap.fill(TDigitalBitRef{});
  DigitalOutputMap.fill(TDigitalBitRef{});
  const TActivityServices* activity = CurrentActivity();
  const TBoxPositions* box = activity ? activity->BoxWindow() : nullptr;
  if (!box) return;
  for (int32_t i = 0; i < Count; ++i) {
    const TChanDescription& d = *Channel(i)->Description;
    if (d.Kind != ChanKind::Sensor || d.Number == 0 || d.Number > MaxPositions) continue;
    TActuatorPosDesc pos;
    if (!box->ActuatorPosDesc(static_cast<uint8_t>(d.Number), pos) || !pos.HasSensor) continue;
    std::array<TDigitalBitRef, MaxPositions>* map = nullptr;
    if (pos.DigitalType == 0) {
      map = &DigitalInputMap;
    } else if (IsDigitalOutputType(pos.DigitalType)) {
      map = &DigitalOutputMap;
    } else {
      continue;
    }
    const int32_t first = GroupStartBit(pos.Grouped, pos.Bit, pos.BitCount);
    for (int32_t k = 0; k < pos.BitCount && first + k <= MaxPositions; ++k) {
      if (first + k >= 1) (*map)[first + k - 1] = TDigitalBitRef{i, static_cast<uint8_t>(k)};
    }
  }
}

bool tMeasureColl::DigitalBit(int32_t ChannelIndex, uint8_t Bit, int32_t Row) {
  if (ChannelIndex < 0 || ChannelIndex >= Count) return false;
  TChannelColl* channel = Channel(ChannelIndex);
  if (Row == -1) Row = channel->ValueCount;
  if (Row <= 0) return false;
  uint8_t status = ValueStatus::NoValue;
  double value = 0.0;
  channel->GetValue(Row, status, value);
  if (status != ValueStatus::Valid || Bit >= 64) return false;
  return ((static_cast<uint64_t>(TruncToInt64(value)) >> Bit) & 1u) != 0;
}

bool tMeasureColl::DigitalInputState(int32_t B) {
  if (B < 1 || B > MaxPositions) return false;
  if (DigitalInputChannel != -1) return DigitalBit(DigitalInputChannel, static_cast<uint8_t>(B - 1), -1);
  return DigitalBit(DigitalInputMap[B - 1].Channel, DigitalInputMap[B - 1].Bit, -1);
}

bool tMeasureColl::DigitalOutputState(int32_t B, int32_t Row) {
  if (B < 1 || B > MaxPositions) return false;
  if (DigitalOutputChannel != -1) return DigitalBit(DigitalOutputChannel, static_cast<uint8_t>(B - 1), Row);
  return DigitalBit(DigitalOutputMap[B - 1].Channel, DigitalOutputMap[B - 1].Bit, Row);
}

double tMeasureColl::LastValueAtPosition(int32_t P) {
  if (P < 1 || P > MaxPositions) return 0.0;
  const int32_t index = PositionChannel[P - 1];
  if (index < 0 || index >= Count) return 0.0;
  TChannelColl* channel = Channel(index);
  if (channel->ValueCount <= 0) return 0.0;
  uint8_t status = ValueStatus::NoValue;
  double value = 0.0;
  channel->GetValue(channel->ValueCount, status, value);
  return status == ValueStatus::Valid ? value : 0.0;
}

uint16_t tMeasureColl::LastWordAtPosition(int32_t P) {
  return static_cast<uint16_t>(static_cast<uint64_t>(TruncToInt64(LastValueAtPosition(P))) & 0xFFFFu);
}

void tMeasureColl::RemoveSensorChannel(uint16_t P) {
  TActivityServices* activity = CurrentActivity();
  if (P == AllSensors) {
    while (Count > 1) AtFree(Count - 1);
    ClearGlobalMeasurement();
    if (activity) activity->AttachMeasurement(this);
    return;
  }
  int32_t index = 0;
  TChanDescription sensor(ChanKind::Sensor, P, "", nullptr);
  if (Search(&sensor, index)) {
    AtFree(index);
    if (Count == 1) ClearGlobalMeasurement();
    if (activity) activity->AttachMeasurement(this);
  }
  if (activity) activity->ClearEarlierRunChannels(P);
}

bool HasSensorChannel(tMeasureColl* Run, uint16_t P) {
  if (!Run) return false;
  int32_t index = 0;
  TChanDescription sensor(ChanKind::Sensor, P, "", nullptr);
  return Run->Search(&sensor, index);
}

TOldMeasurements::TOldMeasurements() : tOWLcollection(4, 4) {}

TOldMeasurements::~TOldMeasurements() {
  SendToMainWindow(platform::WM_EARLIER_RUNS_CHANGED, EarlierRunsRemoved);
}

void TOldMeasurements::Add(std::unique_ptr<tMeasureColl> Run) { InsertAt(Count, std::move(Run)); }

void TOldMeasurements::InsertAt(int32_t I, std::unique_ptr<tMeasureColl> Run) {
  // No run to keep (no current run was handed over): a nil item would break the dropping below
  // and every reader of the notice.
  if (!Run) return;
  while (Count > 3 && Measurement(0)->Name.empty()) {
    Delete(0);
    // Inserting before the dropped run means inserting first.
    I = std::max(0, I - 1);
  }
  AtInsert(I, static_cast<TObject*>(Run.get()));
  Run.release();
  SendToMainWindow(platform::WM_EARLIER_RUNS_CHANGED, static_cast<platform::WPARAM>(I) | EarlierRunInserted);
}

void TOldMeasurements::Delete(int32_t I) {
  AtFree(I);
  SendToMainWindow(platform::WM_EARLIER_RUNS_CHANGED, static_cast<platform::WPARAM>(I) | EarlierRunDeleted);
}

void TOldMeasurements::Clear() {
  FreeAll();
  SendToMainWindow(platform::WM_EARLIER_RUNS_CHANGED, EarlierRunsRemoved);
}

namespace {
std::unique_ptr<tMeasureColl> gCurrent;
}  // namespace

tMeasureColl* CurrentMeasurement() { return gCurrent.get(); }

std::unique_ptr<tMeasureColl> SetCurrentMeasurement(std::unique_ptr<tMeasureColl> Run) {
  std::swap(gCurrent, Run);
  return Run;
}

TOldMeasurements* PreviousMeasurements() {
  // Safe to ask for from other start-up code; freed after main returns, when the main window
  // is already gone.
  static const std::unique_ptr<TOldMeasurements> list = std::make_unique<TOldMeasurements>();
  return list.get();
}

namespace {
// Made when the program starts, not when first asked for.
TOldMeasurements* const gMadeAtStart = PreviousMeasurements();
}  // namespace

void ClearGlobalMeasurement() {
  if (tMeasureColl* run = CurrentMeasurement()) {
    for (int32_t i = 0; i < run->Count; ++i) run->Channel(i)->Reset(true);
  }
  SendToMainWindow(platform::WM_MEASUREMENT_RESET, 1);
  ResetValueLimitWarning();
}
