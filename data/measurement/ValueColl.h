#pragma once
// Columns of values: a 1-based, growable array of status-and-value records, and the measured
// channel that appends to it during a run. No column holds more than 50,000 rows.
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "data/measurement/ChanDescription.h"
#include "platform/rtl/Object.h"

constexpr int32_t MaxValuesPerColumn = 50000;

// Only Valid counts as a value; the others are drawn and computed with as gaps.
namespace ValueStatus {
constexpr uint8_t Valid = 0;
constexpr uint8_t Invalid = 4;   // also a measured NaN, and any value of a missing channel
constexpr uint8_t EmptyRow = 5;  // a row the user inserted into a measurement
constexpr uint8_t NoValue = 6;   // never set, or beyond the count
}  // namespace ValueStatus

struct TValueRecord {
  uint8_t Status;
  double Value;
};

// Set by every change of values: the results are unsaved. The main window clears it.
bool DataChanged();
void ClearDataChanged();
// The 50,000-value warning was given since the last reset.
bool ValueLimitWarned();
void ResetValueLimitWarning();

// The one warning of a full column until the next reset: the exclamation beep and language
// text 348 in the main window's status line.
void WarnValueLimit();

class TValueColl : public TObject {
public:
  TValueColl() = default;
  // A copy of every record of Source, unused ones included.
  static std::unique_ptr<TValueColl> CreateCopy(const TValueColl& Source);
  ~TValueColl() override;

  // Row n is Values[n - 1]. The capacity is Values.capacity(); every record past Count is
  // status 6, those not yet touched only implicitly (they are made as Values grows into them,
  // so that appending writes each record once).
  std::vector<TValueRecord> Values;
  int32_t Count = 0;

  virtual bool NotifiesChanges();
  // Grows to at least N records: by at least 512 or by doubling, never past the row limit
  // unless N asks for more.
  virtual void SetCapacity(int32_t N);
  virtual void Changed();
  // Status 6 and 0.0 for row 0 and rows beyond Count.
  virtual void GetValue(int32_t Row, uint8_t& Status, double& Value);

  int32_t Capacity() const { return static_cast<int32_t>(Values.capacity()); }
  // Empties the column and releases its records.
  void Clear();
  // Rows outside 1..50,000 are ignored.
  void SetValue(int32_t Row, uint8_t Status, double Value);
  // Opens N rows of Status at Start; answers how many. Rows that would be pushed past the row
  // limit are not: the insertion is clipped and the limit warned about.
  int32_t InsertRange(int32_t Start, int32_t N, uint8_t Status);
  // Removes up to N rows from Start; answers how many. Vacated records become status 6.
  int32_t DeleteRange(int32_t Start, int32_t N);

protected:
  explicit TValueColl(const TValueColl& Source);
};

inline void TValueColl::GetValue(int32_t Row, uint8_t& Status, double& Value) {
  if (static_cast<uint32_t>(Row) - 1u >= static_cast<uint32_t>(Count)) {
    Status = ValueStatus::NoValue;
    Value = 0.0;
    return;
  }
  const TValueRecord& r = Values[static_cast<size_t>(Row) - 1];
  Status = r.Status;
  Value = r.Value;
}

inline void TValueColl::SetValue(int32_t Row, uint8_t Status, double Value) {
  if (static_cast<uint32_t>(Row) - 1u >= static_cast<uint32_t>(MaxValuesPerColumn)) return;
  if (Capacity() < Row) {
    SetCapacity(Row);
    if (Capacity() < Row) return;
  }
  if (NotifiesChanges()) Changed();
  const size_t index = static_cast<size_t>(Row) - 1;
  if (index < Values.size()) {
    Values[index] = TValueRecord{Status, Value};
  } else {
    // Within the capacity: neither grows the allocation.
    Values.resize(index, TValueRecord{ValueStatus::NoValue, 0.0});
    Values.push_back(TValueRecord{Status, Value});
  }
  if (Row > Count) Count = Row;
}

// A row copied out of a channel just before it was deleted.
struct TSavedRow {
  int32_t Row;
  double Value;
  uint8_t Status;
};

class TChannelColl final : public TValueColl {
public:
  // Keeps its own copy of the description.
  explicit TChannelColl(const TChanDescription& ADescription);
  ~TChannelColl() override;

  std::vector<TSavedRow> SavedRows;  // in the order of deletion
  int32_t StoredCount = 0;           // rows appended; the next value goes to StoredCount + 1
  int32_t ValueCount = 0;            // rows the channel holds for its readers
  bool InUse = true;
  bool Active = true;
  std::unique_ptr<TChanDescription> Description;

  // A measured NaN becomes status 4 and 0.0; a full channel drops the value and warns once.
  void AddValue(double Value, uint8_t Status);
  // AddValue for N records, the first at First and each next Stride records further on; the
  // change is told once.
  void AddValues(const TValueRecord* First, size_t Stride, int32_t N);
  void Reset(bool ClearValues);
  void SaveValues(int32_t Start, int32_t N);
  void DeleteRows(int32_t Start, int32_t N);
  void InsertRows(int32_t Start, int32_t N, uint8_t Status);
};

inline void TChannelColl::AddValue(double Value, uint8_t Status) {
  if (StoredCount >= MaxValuesPerColumn) {
    if (!ValueLimitWarned()) WarnValueLimit();
    return;
  }
  ++StoredCount;
  ++ValueCount;
  if (Status == ValueStatus::Valid && std::isnan(Value)) {
    Status = ValueStatus::Invalid;
    Value = 0.0;
  }
  SetValue(StoredCount, Status, Value);
}
