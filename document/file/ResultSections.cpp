#include "document/file/ResultSections.h"

#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "data/measurement/ChanDescription.h"
#include "data/measurement/MeasureColl.h"
#include "data/measurement/ValueColl.h"
#include "data/tables/ColumnCollection.h"
#include "data/tables/ColumnType.h"
#include "data/tables/TabDiagColl.h"
#include "data/tables/Table.h"
#include "document/file/ConnectionText.h"
#include "foundation/container/BinaryConfigFile.h"
#include "foundation/services/MainWindowServices.h"
#include "foundation/text/Extended.h"
#include "foundation/text/LanguageFile.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Stream.h"

namespace {

const char* const ResultsSection = "Results";
const char* const RowsSection = "BinaryResults";
const char* const IntervalSection = "BinaryTimeInterval";
constexpr int32_t ResultsVersion = 1;

std::string ChannelKey(int32_t K) { return "ResultChannel" + std::to_string(K); }

void PutCell(uint8_t* At, uint8_t Status, double Value) {
  At[0] = Status;
  const TExtendedBytes bytes = DoubleToExtendedBytes(Value);
  std::memcpy(At + 1, bytes.data(), bytes.size());
}

// Cells and integers gathered into blocks before they reach the section stream.
class TCellWriter {
public:
  explicit TCellWriter(TStream& AStream) : stream_(AStream), buffer_(BlockSize) {}
  void Int(int32_t Value) {
    Room(sizeof Value);
    std::memcpy(buffer_.data() + used_, &Value, sizeof Value);
    used_ += sizeof Value;
  }
  void Cell(uint8_t Status, double Value) {
    Room(ResultCellSize);
    PutCell(buffer_.data() + used_, Status, Value);
    used_ += ResultCellSize;
  }
  void Flush() {
    if (used_ > 0) stream_.WriteBuffer(buffer_.data(), used_);
    used_ = 0;
  }

private:
  static constexpr size_t BlockSize = 64 * 1024;
  void Room(size_t Bytes) {
    if (used_ + Bytes > buffer_.size()) Flush();
  }
  TStream& stream_;
  std::vector<uint8_t> buffer_;
  size_t used_ = 0;
};

// The bytes of a raw section from its current position; every read is checked against what is
// left before it is made.
class TCellReader {
public:
  explicit TCellReader(TMemoryStream& AStream) {
    const int64_t at = AStream.Position();
    if (at >= 0 && at < AStream.Size()) {
      at_ = reinterpret_cast<const uint8_t*>(AStream.Memory()) + at;
      left_ = AStream.Size() - at;
    }
  }
  bool Empty() const { return left_ == 0; }
  bool Int(int32_t& Value) {
    if (left_ < static_cast<int64_t>(sizeof Value)) return false;
    std::memcpy(&Value, at_, sizeof Value);
    Skip(sizeof Value);
    return true;
  }
  // Count cells are there (a negative count is not).
  bool Holds(int64_t Count) const { return Count >= 0 && Count <= left_ / ResultCellSize; }
  // Only after Holds: raises for a value that no double holds.
  void Cell(uint8_t& Status, double& Value) {
    Status = at_[0];
    Value = ExtendedAsBytesToDouble(std::span(at_ + 1, 10));
    Skip(ResultCellSize);
  }
  void SkipCells(int64_t Count) { Skip(Count * ResultCellSize); }

private:
  void Skip(int64_t Bytes) {
    at_ += Bytes;
    left_ -= Bytes;
  }
  const uint8_t* at_ = nullptr;
  int64_t left_ = 0;
};

void CannotReadData() {
  MessageBox(MainWindowHandle(), LstrByName("CannotReadData"), Lstr(289), MessageBoxFlags::Exclamation);
}

void TooNewResults() { MessageBox(0, LstrByName("TooNewNewResults"), Lstr(289), 0); }

// The column is still one of its table's, and the table one of the collection's.
bool StillHolds(TTabDiagColl* Tables, const TWrittenTable& Entry, const TColumnType* Column) {
  if (!Tables || !Entry.Table || !Column) return false;
  if (Tables->IndexOfPointer(static_cast<TObject*>(Entry.Table)) < 0) return false;
  TColumnCollection& columns = *Entry.Table->Columns;
  for (int32_t i = 0; i < columns.Count; ++i)
    if (columns.Column(i) == Column) return true;
  return false;
}

void WriteSeries(TCellWriter& Out, TValueColl* Series) {
  const int32_t count = Series ? Series->Count : 0;
  Out.Int(count);
  for (int32_t row = 1; row <= count; ++row) {
    uint8_t status = 0;
    double value = 0.0;
    Series->GetValue(row, status, value);
    Out.Cell(status, value);
  }
}

// The cells of the rows, then the value lists in the order the table list recorded; false after
// the box of a check that failed.
bool ReadRowsAndValueLists(TActivityReadState& State, tMeasureColl& M, TCellReader& In, int32_t Rows,
                           int32_t Columns, bool Older, bool Filler) {
  try {
    if (Columns > 0) {
      if (!In.Holds(int64_t{Rows} * Columns)) {
        CannotReadData();
        return false;
      }
      const int32_t firstChannel = Older ? 1 : 2;
      const int32_t channels = M.Count;
      for (int32_t r = 0; r < Rows; ++r) {
        uint8_t status = 0;
        double value = 0.0;
        In.Cell(status, value);
        M.AddValue(0, value, status);
        for (int32_t k = firstChannel; k < channels; ++k) {
          In.Cell(status, value);
          M.AddValue(k, value, status);
        }
        if (Filler) M.AddValue(1, 0.0, ValueStatus::Invalid);
      }
    }
    for (const TWrittenTable& entry : State.WrittenTables) {
      for (TColumnType* column : entry.ValueListColumns) {
        int32_t count = 0;
        if (!In.Int(count) || !In.Holds(count)) {
          CannotReadData();
          return false;
        }
        if (!StillHolds(State.Tables, entry, column)) {
          In.SkipCells(count);
          continue;
        }
        for (int32_t row = 1; row <= count; ++row) {
          uint8_t status = 0;
          double value = 0.0;
          In.Cell(status, value);
          column->Values->SetValue(row, status, value);
        }
      }
    }
  } catch (const Exception&) {
    // A value beyond what a double holds, or no number at all: the block is damaged.
    CannotReadData();
    return false;
  }
  return true;
}

}  // namespace

void WriteResultCell(TStream& Stream, uint8_t Status, double Value) {
  uint8_t cell[ResultCellSize];
  PutCell(cell, Status, Value);
  Stream.WriteBuffer(cell, sizeof cell);
}

void WriteResultInt(TStream& Stream, int32_t Value) { Stream.WriteBuffer(&Value, sizeof Value); }

void ReadResultCell(TStream& Stream, uint8_t& Status, double& Value) {
  Stream.ReadBuffer(&Status, 1);
  Value = ReadExtended(Stream);
}

int32_t ReadResultInt(TStream& Stream) {
  int32_t value = 0;
  Stream.ReadBuffer(&value, sizeof value);
  return value;
}

bool WriteResults(tBinaryConfigFile& File, tMeasureColl& Measurement, TTabDiagColl* Tables) {
  tMeasureColl& m = Measurement;
  const int32_t n = m.Count;
  const auto kindOf = [&](int32_t k) { return m.Channel(k)->Description->Kind; };
  const auto textOf = [&](int32_t k) { return ChanDescriptionToText(m.Channel(k)->Description.get()); };
  const bool newer = n >= 2 && kindOf(1) == ChanKind::TimeInterval;

  File.BeginSection(ResultsSection, -1);
  File.WriteString("Name", m.Name);
  if (newer) {
    File.WriteInteger("Number", n - 1);
    File.WriteBool("sHasBinaryTimeInterval", true);
    File.WriteString(ChannelKey(1), textOf(0));
    for (int32_t k = 2; k < n; ++k) File.WriteString(ChannelKey(k), textOf(k));
  } else {
    File.WriteInteger("Number", n);
    File.WriteBool("sHasBinaryTimeInterval", false);
    for (int32_t k = 0; k < n; ++k) File.WriteString(ChannelKey(k + 1), textOf(k));
  }

  bool written = true;
  const int32_t rows = n > 0 ? m.ValueCount(0) : 0;
  std::vector<int32_t> rowChannels;
  for (int32_t k = 0; k < n; ++k)
    if (kindOf(k) != ChanKind::TimeInterval) rowChannels.push_back(k);

  if (TStream* stream = File.BeginSectionStream(RowsSection, -1)) {
    TCellWriter out(*stream);
    out.Int(0);
    out.Int(ResultsVersion);
    out.Int(rows);
    out.Int(newer ? n - 1 : n);
    for (int32_t r = 1; r <= rows; ++r) {
      for (const int32_t k : rowChannels) {
        uint8_t status = 0;
        const double value = m.GetValue(k, r, status);
        out.Cell(status, value);
      }
    }
    const int32_t tables = Tables ? Tables->Count : 0;
    for (int32_t t = 0; t < tables; ++t) {
      TColumnCollection& columns = *Tables->Table(t)->Columns;
      for (int32_t i = 0; i < columns.Count; ++i) {
        TColumnType& column = *columns.Column(i);
        if (column.Kind() != ChanKind::ValueList) continue;
        const int32_t count = columns.RowCount();
        out.Int(count);
        for (int32_t row = 1; row <= count; ++row) {
          uint8_t status = 0;
          double value = 0.0;
          column.Values->GetValue(row, status, value);
          out.Cell(status, value);
        }
      }
    }
    for (int32_t t = 0; t < tables; ++t) {
      TColumnCollection& columns = *Tables->Table(t)->Columns;
      WriteSeries(out, columns.OldXValues.get());
      WriteSeries(out, columns.OldYValues.get());
    }
    out.Flush();
    File.EndSection();
  } else {
    written = false;
  }

  if (TStream* stream = File.BeginSectionStream(IntervalSection, -1)) {
    TCellWriter out(*stream);
    out.Int(ResultsVersion);
    for (int32_t r = 1; r <= rows; ++r) {
      uint8_t status = 0;
      const double value = m.GetValue(1, r, status);
      out.Cell(status, value);
    }
    out.Flush();
    File.EndSection();
  } else {
    written = false;
  }
  return written;
}

void ReadResults(TActivityReadState& State, std::unique_ptr<tMeasureColl>& Measurement) {
  tBinaryConfigFile& file = *State.File;
  Measurement.reset();
  Measurement = std::make_unique<tMeasureColl>();
  tMeasureColl& m = *Measurement;
  m.Name = file.ReadString(ResultsSection, "Name", "");
  const bool hasInterval = file.ReadBool(ResultsSection, "sHasBinaryTimeInterval", false);

  const std::unique_ptr<TChanDescription> first =
      KeyTextToChanDescription(file.ReadString(ResultsSection, ChannelKey(1), ""));
  if (!IsTimeChannel(first.get())) {
    CannotReadData();
    return;
  }
  const std::unique_ptr<TChanDescription> second =
      KeyTextToChanDescription(file.ReadString(ResultsSection, ChannelKey(2), ""));
  // An older layout lists the time interval among the row channels.
  const bool older = second && second->Kind == ChanKind::TimeInterval;
  const int32_t number = file.ReadInteger(ResultsSection, "Number", -1);
  if (number > MaxResultChannelKeys) {
    CannotReadData();
    return;
  }
  for (int32_t k = older ? 3 : 2; k <= number; ++k)
    m.AddChannel(KeyTextToChanDescription(file.ReadString(ResultsSection, ChannelKey(k), "")));
  if (State.Tables) State.Tables->AttachMeasurement(&m);

  int32_t rows = 0;
  {
    // The section's bytes stay the container's only until its next read.
    TCellReader in(file.SectionStream(RowsSection, -1));
    if (in.Empty()) {
      CannotReadData();
      return;
    }
    int32_t reserved = 0, version = 0, columns = 0;
    if (!in.Int(reserved) || !in.Int(version)) {
      CannotReadData();
      return;
    }
    if (version > ResultsVersion) {
      TooNewResults();
      return;
    }
    if (!in.Int(rows) || !in.Int(columns)) {
      CannotReadData();
      return;
    }
    if (int64_t{columns} + (older ? 0 : 1) != m.Count) {
      MessageBox(0, Lstr(219), Lstr(218), 0);
      return;
    }
    if (!ReadRowsAndValueLists(State, m, in, rows, columns, older, !older && !hasInterval)) return;
  }

  if (!hasInterval) return;
  TCellReader in(file.SectionStream(IntervalSection, -1));
  int32_t version = 0;
  if (in.Empty() || !in.Int(version)) {
    CannotReadData();
    return;
  }
  if (version > ResultsVersion) {
    TooNewResults();
    return;
  }
  if (!in.Holds(rows)) {
    CannotReadData();
    return;
  }
  try {
    for (int32_t r = 0; r < rows; ++r) {
      uint8_t status = 0;
      double value = 0.0;
      in.Cell(status, value);
      m.AddValue(1, value, status);
    }
  } catch (const Exception&) {
    CannotReadData();
  }
}
