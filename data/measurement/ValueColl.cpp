#include "data/measurement/ValueColl.h"

#include <algorithm>
#include <cstring>

#include "platform/rtl/Beep.h"
#include "foundation/text/LanguageFile.h"
#include "foundation/services/MainWindowServices.h"


namespace {
constexpr unsigned MB_ICONEXCLAMATION = 0x30;
constexpr TValueRecord NoValueRecord{ValueStatus::NoValue, 0.0};
bool gDataChanged = false;
bool gValueLimitWarned = false;
}  // namespace

bool DataChanged() { return gDataChanged; }
void ClearDataChanged() { gDataChanged = false; }
bool ValueLimitWarned() { return gValueLimitWarned; }
void ResetValueLimitWarning() { gValueLimitWarned = false; }

void WarnValueLimit() {
  if (gValueLimitWarned) return;
  gValueLimitWarned = true;
  MessageBeep(MB_ICONEXCLAMATION);
  // Without language texts there is no main window to show them either.
  if (LanguageFile()) SetStatusText(Lstr(348));
}

TValueColl::TValueColl(const TValueColl& Source) : TObject(), Count(Source.Count) {
  Values.reserve(Source.Values.capacity());
  Values = Source.Values;
}

std::unique_ptr<TValueColl> TValueColl::CreateCopy(const TValueColl& Source) {
  return std::unique_ptr<TValueColl>(new TValueColl(Source));
}

TValueColl::~TValueColl() { Count = 0; }

bool TValueColl::NotifiesChanges() { return true; }

void TValueColl::SetCapacity(int32_t N) {
  const int64_t C = Capacity();
  if (C >= N) return;
  int64_t next = N;
  if (C > 0) {
    int64_t step = C <= 512 ? 512 : C;
    while (C + step < N) step *= 2;
    next = C + step;
    // No column holds more than the limit, so growing past it would only waste records.
    if (next > MaxValuesPerColumn) next = std::max<int64_t>(N, MaxValuesPerColumn);
  }
  // reserve allocates exactly; the new records are made, as status 6, when rows reach them.
  Values.reserve(static_cast<size_t>(next));
}

void TValueColl::Changed() { gDataChanged = true; }

void TValueColl::Clear() {
  std::vector<TValueRecord>().swap(Values);
  Count = 0;
  Changed();
}

int32_t TValueColl::InsertRange(int32_t Start, int32_t N, uint8_t Status) {
  if (N <= 0 || Start <= 0) return 0;
  // Room before the last row would be pushed past the limit, or before new rows would lie
  // beyond it.
  const int64_t room = Start <= Count ? int64_t{MaxValuesPerColumn} - Count : int64_t{MaxValuesPerColumn} + 1 - Start;
  if (N > room) {
    WarnValueLimit();
    if (room <= 0) return 0;
    N = static_cast<int32_t>(room);
  }
  Changed();
  if (Start <= Count) {
    SetCapacity(Count + N);
    if (Capacity() < Count + N) return 0;
    if (Values.size() < static_cast<size_t>(Count + N)) Values.resize(static_cast<size_t>(Count + N), NoValueRecord);
    TValueRecord* rows = Values.data();
    std::memmove(rows + (Start - 1) + N, rows + (Start - 1), static_cast<size_t>(Count - Start + 1) * sizeof(TValueRecord));
    Count += N;
  }
  for (int32_t row = Start; row < Start + N; ++row) SetValue(row, Status, 0.0);
  return N;
}

int32_t TValueColl::DeleteRange(int32_t Start, int32_t N) {
  if (N <= 0 || Start <= 0 || Start > Count) return 0;
  Changed();
  if (int64_t{Start} + N - 1 > Count) N = Count - Start + 1;
  TValueRecord* rows = Values.data();
  std::memmove(rows + (Start - 1), rows + (Start - 1) + N, static_cast<size_t>(Count - Start + 1 - N) * sizeof(TValueRecord));
  // Vacated records must not come back as values when a later SetValue raises the count.
  std::fill(rows + (Count - N), rows + Count, NoValueRecord);
  Count -= N;
  return N;
}

TChannelColl::TChannelColl(const TChanDescription& ADescription) : Description(Clone(&ADescription)) {}

TChannelColl::~TChannelColl() = default;

void TChannelColl::AddValues(const TValueRecord* First, size_t Stride, int32_t N) {
  const int32_t take = std::clamp(MaxValuesPerColumn - StoredCount, 0, std::max(N, 0));
  if (take > 0) {
    SetCapacity(StoredCount + take);
    if (NotifiesChanges()) Changed();
    for (int32_t i = 0; i < take; ++i, First += Stride) {
      TValueRecord r = *First;
      if (r.Status == ValueStatus::Valid && std::isnan(r.Value)) r = TValueRecord{ValueStatus::Invalid, 0.0};
      const auto index = static_cast<size_t>(StoredCount);
      if (index == Values.size()) {
        Values.push_back(r);
      } else if (index < Values.size()) {
        Values[index] = r;
      } else {
        Values.resize(index, TValueRecord{ValueStatus::NoValue, 0.0});
        Values.push_back(r);
      }
      ++StoredCount;
    }
    ValueCount += take;
    if (StoredCount > Count) Count = StoredCount;
  }
  if (take < N && !gValueLimitWarned) WarnValueLimit();
}

void TChannelColl::Reset(bool ClearValues) {
  ValueCount = 0;
  if (ClearValues) {
    Clear();
    StoredCount = 0;
  }
}

void TChannelColl::SaveValues(int32_t Start, int32_t N) {
  if (N <= 0) return;
  for (int64_t row = Start; row < int64_t{Start} + N; ++row) {
    uint8_t status = ValueStatus::NoValue;
    double value = 0.0;
    GetValue(static_cast<int32_t>(row), status, value);
    SavedRows.push_back(TSavedRow{static_cast<int32_t>(row), value, status});
  }
}

void TChannelColl::DeleteRows(int32_t Start, int32_t N) {
  const int32_t removed = DeleteRange(Start, N);
  StoredCount = std::max(0, StoredCount - removed);
  ValueCount = std::max(0, ValueCount - removed);
}

void TChannelColl::InsertRows(int32_t Start, int32_t N, uint8_t Status) {
  const int32_t opened = InsertRange(Start, N, Status);
  StoredCount = std::min(MaxValuesPerColumn, StoredCount + opened);
  ValueCount = std::min(MaxValuesPerColumn, ValueCount + opened);
}
