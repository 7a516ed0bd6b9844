/*
 * Saves a measurement with the value-list columns of its tables to named sections of a binary
 * container, and loads it back. A text section holds the name and a description per channel key,
 * while two raw sections hold the numbers: one the rows, value lists and old X/Y series, the other
 * the time interval. Writers gather cells into blocks, and readers check lengths before decoding.
 * ReadResults rebuilds the channels from the keys first, because the raw rows carry only a column
 * count to match against them. The row count found there is then needed for the interval section,
 * which stores none.
 */
#include "document/file/ResultSections.h"

#include <algorithm>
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
#include "document/elements/ConnectionText.h"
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
// Both raw sections carry this number. Readers accept an equal or lower version and refuse a
// higher one, so raise it only when the layout changes in a way this reader cannot follow.
constexpr int32_t ResultsVersion = 1;

// K is the number of the key, counted from 1, and not the channel's index in the collection.
std::string ChannelKey(int32_t K) { return "ResultChannel" + std::to_string(K); }

// At must have room for ResultCellSize bytes: the status byte, then the ten bytes of an extended
// value. TCellReader::Cell and ReadResultCell rely on this order.
void PutCell(uint8_t* At, uint8_t Status, double Value) {
  At[0] = Status;
  const TExtendedBytes bytes = DoubleToExtendedBytes(Value);
  std::memcpy(At + 1, bytes.data(), bytes.size());
}

// Cells and integers gathered into blocks before they reach the section stream.
class TCellWriter {
public:
  // The stream is borrowed and must outlive the writer. No destructor flushes, so the user has to
  // end with Flush or the last partial block is lost.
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
  // Room for Bytes more, to be filled by the caller and then taken with Commit.
  uint8_t* Reserve(size_t Bytes) {
    Room(Bytes);
    // A request larger than the whole buffer has already made Room flush, so used_ is 0 here and
    // nothing pending is at stake. The returned pointer holds only until the next call that may
    // flush or resize.
    if (Bytes > buffer_.size()) buffer_.resize(Bytes);
    return buffer_.data() + used_;
  }
  void Commit(size_t Bytes) { used_ += Bytes; }
  void Flush() {
    if (used_ > 0) stream_.WriteBuffer(buffer_.data(), static_cast<int64_t>(used_));
    used_ = 0;
  }
  static constexpr size_t BlockSize = 64 * 1024;

private:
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
  // Reads straight from the stream's memory without moving the stream's own position, so the
  // stream must stay alive and unchanged meanwhile. A position at or beyond the end leaves the
  // reader empty.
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
    // The status is stored before the value is decoded, and the position moves only after both.
    // When decoding raises, the reader therefore still stands at the bad cell.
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
  // The table is looked up by address before it is dereferenced, since the entry may outlive the
  // table it names. The column is likewise only compared, not used.
  if (Tables->IndexOfPointer(static_cast<TObject*>(Entry.Table)) < 0) return false;
  TColumnCollection& columns = *Entry.Table->Columns;
  for (int32_t i = 0; i < columns.Count; ++i)
    if (columns.Column(i) == Column) return true;
  return false;
}

// A missing series is written as a count of 0, so each table takes exactly two counts whether or
// not it has series.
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

// Rows pass through a block of cells: the channels are read and filled one after the other, each
// along its own values, rather than all of them row by row.
constexpr int32_t BlockRows = 32;

// The rows of the cells: each row the time channel, then channels FirstChannel.. of M, then
// (Filler) an invalid value of the time interval. A cell that is no number stops the rows after
// the cells before it; false then.
bool ReadRows(tMeasureColl& M, TCellReader& In, int32_t Rows, int32_t Columns, int32_t FirstChannel, bool Filler) {
  // Entry 0 stays 0, the time channel. With three columns and FirstChannel 2 the list becomes 0,
  // 2, 3, stepping over the interval in channel 1; with FirstChannel 1 it is 0, 1, 2.
  std::vector<int32_t> channelOf(static_cast<size_t>(Columns));
  for (int32_t j = 1; j < Columns; ++j) channelOf[static_cast<size_t>(j)] = FirstChannel + j - 1;
  for (int32_t j = 0; j < Columns; ++j)
    M.Channel(channelOf[static_cast<size_t>(j)])->SetCapacity(std::min(Rows, MaxValuesPerColumn));
  if (Filler) M.Channel(1)->SetCapacity(std::min(Rows, MaxValuesPerColumn));
  std::vector<TValueRecord> block(static_cast<size_t>(BlockRows) * static_cast<size_t>(Columns));
  for (int32_t first = 0; first < Rows; first += BlockRows) {
    const int32_t n = std::min(BlockRows, Rows - first);
    const size_t cells = static_cast<size_t>(n) * static_cast<size_t>(Columns);
    size_t decoded = 0;
    bool whole = true;
    try {
      // decoded counts good cells only, because the increment is not reached when a cell raises.
      // The code below uses it to tell how much of the block may be kept.
      for (; decoded < cells; ++decoded) In.Cell(block[decoded].Status, block[decoded].Value);
    } catch (const Exception&) {
      whole = false;
    }
    const size_t rows = decoded / static_cast<size_t>(Columns);
    for (int32_t j = 0; j < Columns; ++j) {
      TChannelColl& channel = *M.Channel(channelOf[static_cast<size_t>(j)]);
      // A row cut short by a bad cell keeps the cells before it.
      const size_t filled = rows + (static_cast<size_t>(j) < decoded % static_cast<size_t>(Columns) ? 1 : 0);
      // The block lies row by row, so one channel's values start at its column index and are
      // Columns records apart.
      channel.AddValues(&block[static_cast<size_t>(j)], static_cast<size_t>(Columns), static_cast<int32_t>(filled));
    }
    // Only complete rows get a filler, so after a cut row the interval can be one value shorter
    // than the time channel.
    if (Filler)
      for (size_t i = 0; i < rows; ++i) M.AddValue(1, 0.0, ValueStatus::Invalid);
    if (!whole) return false;
  }
  return true;
}

// The cells of the rows, then the value lists in the order the table list recorded; false after
// the box of a check that failed.
bool ReadRowsAndValueLists(TActivityReadState& State, tMeasureColl& M, TCellReader& In, int32_t Rows,
                           int32_t Columns, bool Older, bool Filler) {
  if (Columns > 0) {
    // The product is taken in 64 bits, and a negative row count makes it negative, which Holds
    // refuses. ReadRows may thus decode without checking the length again.
    if (!In.Holds(int64_t{Rows} * Columns) || !ReadRows(M, In, Rows, Columns, Older ? 1 : 2, Filler)) {
      CannotReadData();
      return false;
    }
  }
  try {
    // The lists carry no names, only counts, so they are matched purely by order. WrittenTables
    // must list tables and columns in the sequence WriteBinaryResults wrote them.
    for (const TWrittenTable& entry : State.WrittenTables) {
      for (TColumnType* column : entry.ValueListColumns) {
        int32_t count = 0;
        if (!In.Int(count) || !In.Holds(count)) {
          CannotReadData();
          return false;
        }
        if (!StillHolds(State.Tables, entry, column)) {
          // The cells of a column that is gone are still stepped over, otherwise the next count
          // would be read from the middle of this list.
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

namespace {

// The channels whose cells a row holds: every one but the time interval.
std::vector<int32_t> RowChannels(tMeasureColl& M) {
  std::vector<int32_t> channels;
  for (int32_t k = 0; k < M.Count; ++k)
    if (M.Channel(k)->Description->Kind != ChanKind::TimeInterval) channels.push_back(k);
  return channels;
}

// The count is tested first so that channel 1 is not asked for in a collection of fewer than two.
// Writing chooses both the keys and the column count by this test, so they agree.
bool NewerLayout(tMeasureColl& M) { return M.Count >= 2 && M.Channel(1)->Description->Kind == ChanKind::TimeInterval; }

}  // namespace

void WriteBinaryResults(TStream& Stream, tMeasureColl& Measurement, TTabDiagColl* Tables) {
  tMeasureColl& m = Measurement;
  const int32_t rows = m.Count > 0 ? m.ValueCount(0) : 0;
  const std::vector<int32_t> rowChannels = RowChannels(m);
  const int32_t tables = Tables ? Tables->Count : 0;
  // The body's size, so that the stream takes it in one piece.
  int64_t size = 16 + int64_t{rows} * static_cast<int64_t>(rowChannels.size()) * ResultCellSize;
  for (int32_t t = 0; t < tables; ++t) {
    TColumnCollection& set = *Tables->Table(t)->Columns;
    for (int32_t i = 0; i < set.Count; ++i)
      if (set.Column(i)->Kind() == ChanKind::ValueList) size += 4 + int64_t{set.RowCount()} * ResultCellSize;
    for (const TValueColl* series : {set.OldXValues.get(), set.OldYValues.get()})
      size += 4 + (series ? int64_t{series->Count} * ResultCellSize : 0);
  }
  const int64_t start = Stream.Position();
  Stream.SetSize(start + size);
  Stream.SetPosition(start);
  TCellWriter out(Stream);
  // The first integer is a reserved zero that ReadBinaryResults reads and ignores; version, rows
  // and columns follow in that order.
  out.Int(0);
  out.Int(ResultsVersion);
  out.Int(rows);
  out.Int(NewerLayout(m) ? m.Count - 1 : m.Count);
  // Rows are encoded a block at a time, each channel along its own values.
  const size_t rowBytes = rowChannels.size() * ResultCellSize;
  // As many rows as fit a buffer block, from 1 to BlockRows. Three channels make 33-byte rows and
  // reach the limit of 32; 200 channels make 2200-byte rows and give 65536 / 2200 = 29. The inner
  // max prevents a division by zero when no channel is written in the rows.
  const int32_t blockRows =
      static_cast<int32_t>(std::clamp<size_t>(TCellWriter::BlockSize / std::max<size_t>(rowBytes, 1), 1, BlockRows));
  for (int32_t first = 1; first <= rows; first += blockRows) {
    const int32_t n = std::min(blockRows, rows - first + 1);
    uint8_t* block = out.Reserve(static_cast<size_t>(n) * rowBytes);
    for (size_t j = 0; j < rowChannels.size(); ++j) {
      TChannelColl& channel = *m.Channel(rowChannels[j]);
      // Starts at this channel's cell in the first row of the block and moves on by a whole row,
      // so the bytes end up row by row although they are filled channel by channel.
      uint8_t* at = block + j * ResultCellSize;
      for (int32_t i = 0; i < n; ++i, at += rowBytes) {
        uint8_t status = 0;
        double value = 0.0;
        channel.GetValue(first + i, status, value);
        PutCell(at, status, value);
      }
    }
    out.Commit(static_cast<size_t>(n) * rowBytes);
  }
  for (int32_t t = 0; t < tables; ++t) {
    TColumnCollection& set = *Tables->Table(t)->Columns;
    for (int32_t i = 0; i < set.Count; ++i) {
      TColumnType& column = *set.Column(i);
      if (column.Kind() != ChanKind::ValueList) continue;
      const int32_t count = set.RowCount();
      out.Int(count);
      for (int32_t row = 1; row <= count; ++row) {
        uint8_t status = 0;
        double value = 0.0;
        column.Values->GetValue(row, status, value);
        out.Cell(status, value);
      }
    }
  }
  // A second pass over the tables puts the series after all value lists. ReadBinaryResults stops
  // after the lists and so need not know about them.
  for (int32_t t = 0; t < tables; ++t) {
    TColumnCollection& set = *Tables->Table(t)->Columns;
    WriteSeries(out, set.OldXValues.get());
    WriteSeries(out, set.OldYValues.get());
  }
  out.Flush();
  // Cuts the stream at the last byte written, so no unused tail of the size set in advance
  // remains.
  Stream.SetSize(Stream.Position());
}

// No row count is stored, so the reader must be given the one from the rows section. Values come
// from channel 1 whatever its kind; when it is not the interval, WriteResults sets the flag to
// false and ReadResults leaves this section alone.
void WriteBinaryTimeInterval(TStream& Stream, tMeasureColl& Measurement) {
  const int32_t rows = Measurement.Count > 0 ? Measurement.ValueCount(0) : 0;
  TCellWriter out(Stream);
  out.Int(ResultsVersion);
  for (int32_t r = 1; r <= rows; ++r) {
    uint8_t status = 0;
    const double value = Measurement.GetValue(1, r, status);
    out.Cell(status, value);
  }
  out.Flush();
}

bool WriteResults(tBinaryConfigFile& File, tMeasureColl& Measurement, TTabDiagColl* Tables) {
  tMeasureColl& m = Measurement;
  const int32_t n = m.Count;
  const auto textOf = [&](int32_t k) { return ChanDescriptionToText(m.Channel(k)->Description.get()); };
  File.BeginSection(ResultsSection, -1);
  File.WriteString("Name", m.Name);
  if (NewerLayout(m)) {
    File.WriteInteger("Number", n - 1);
    File.WriteBool("sHasBinaryTimeInterval", true);
    File.WriteString(ChannelKey(1), textOf(0));
    // The interval gets no key, which closes the gap at channel 1. Four channels give Number 3,
    // with keys 1, 2 and 3 describing channels 0, 2 and 3.
    for (int32_t k = 2; k < n; ++k) File.WriteString(ChannelKey(k), textOf(k));
  } else {
    File.WriteInteger("Number", n);
    File.WriteBool("sHasBinaryTimeInterval", false);
    for (int32_t k = 0; k < n; ++k) File.WriteString(ChannelKey(k + 1), textOf(k));
  }
  // A section that cannot be opened makes the result false, but the other one is still attempted.
  bool written = true;
  if (TStream* stream = File.BeginSectionStream(RowsSection, -1)) {
    WriteBinaryResults(*stream, m, Tables);
    File.EndSection();
  } else {
    written = false;
  }
  if (TStream* stream = File.BeginSectionStream(IntervalSection, -1)) {
    WriteBinaryTimeInterval(*stream, m);
    File.EndSection();
  } else {
    written = false;
  }
  return written;
}

bool ReadBinaryResults(TActivityReadState& State, tMeasureColl& Measurement, TMemoryStream& Body, bool Older,
                       bool HasInterval, int32_t& Rows) {
  Rows = 0;
  TCellReader in(Body);
  int32_t reserved = 0, version = 0, rows = 0, columns = 0;
  if (in.Empty() || !in.Int(reserved) || !in.Int(version)) {
    CannotReadData();
    return false;
  }
  if (version > ResultsVersion) {
    TooNewResults();
    return false;
  }
  if (!in.Int(rows) || !in.Int(columns)) {
    CannotReadData();
    return false;
  }
  // The newer layout leaves the interval out of the rows, so the collection has one channel more
  // than there are columns. The sum is 64-bit because columns comes unchecked from the file.
  if (int64_t{columns} + (Older ? 0 : 1) != Measurement.Count) {
    MessageBox(0, Lstr(219), Lstr(218), 0);
    return false;
  }
  // Set once the header is accepted, before the cells are read, so Rows can be nonzero even when
  // the call returns false.
  Rows = rows;
  return ReadRowsAndValueLists(State, Measurement, in, rows, columns, Older, !Older && !HasInterval);
}

// Appends to channel 1, and Rows must be the count ReadBinaryResults returned. Values read before
// a damaged cell stay in the channel.
bool ReadBinaryTimeInterval(tMeasureColl& Measurement, TMemoryStream& Body, int32_t Rows) {
  TCellReader in(Body);
  int32_t version = 0;
  if (in.Empty() || !in.Int(version)) {
    CannotReadData();
    return false;
  }
  if (version > ResultsVersion) {
    TooNewResults();
    return false;
  }
  // This also rejects a negative Rows, which the capacity computed below depends on.
  if (!in.Holds(Rows)) {
    CannotReadData();
    return false;
  }
  TChannelColl& interval = *Measurement.Channel(1);
  interval.SetCapacity(std::min(interval.ValueCount + Rows, MaxValuesPerColumn));
  try {
    for (int32_t r = 0; r < Rows; ++r) {
      uint8_t status = 0;
      double value = 0.0;
      in.Cell(status, value);
      interval.AddValue(value, status);
    }
  } catch (const Exception&) {
    CannotReadData();
    return false;
  }
  return true;
}

// The previous measurement is destroyed before anything is read. After a failure the caller is
// left with a new measurement that may be empty or partly filled; the only sign is the message box
// already shown.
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
  // Bounds the loop below against a damaged number. A missing one reads as -1 and simply adds no
  // channels.
  if (number > MaxResultChannelKeys) {
    CannotReadData();
    return;
  }
  // A new collection already has the time channel and the interval at 0 and 1, so only later
  // channels are added. Key 2 is the interval in the older layout, hence the start at 3 there.
  for (int32_t k = older ? 3 : 2; k <= number; ++k)
    m.AddChannel(KeyTextToChanDescription(file.ReadString(ResultsSection, ChannelKey(k), "")));
  if (State.Tables) State.Tables->AttachMeasurement(&m);

  // Each section's bytes stay the container's only until its next read.
  int32_t rows = 0;
  // A failure here skips the interval as well, since its values would have no reliable row count
  // to go by.
  if (!ReadBinaryResults(State, m, file.SectionStream(RowsSection, -1), older, hasInterval, rows)) return;
  if (hasInterval) ReadBinaryTimeInterval(m, file.SectionStream(IntervalSection, -1), rows);
}
