#pragma once
// The measurement store: the current run, a collection of measured channels sorted by their
// descriptions (the time channel first, then the time interval), and the earlier runs kept
// for comparison. Every edit of the current run is announced to the main window at once.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/measurement/ChanDescription.h"
#include "platform/win/Handles.h"
#include "foundation/collections/OWLcollection.h"
#include "data/measurement/RowDeletion.h"
#include "data/measurement/ValueColl.h"
#include "platform/win/Window.h"

// The lParam payload of WM_MEASUREMENT_ROWS: (row, channel index) for a value set, (start row,
// row count) for deleted and inserted rows.
struct TMeasurementRows {
  int32_t First;
  int32_t Second;
};
using TMeasurementRowsPayload = platform::ValuePayload<TMeasurementRows>;

// wParam of WM_MEASUREMENT_ROWS.
constexpr platform::WPARAM MeasurementValueSet = 1;
constexpr platform::WPARAM MeasurementRowsDeleted = 2;
constexpr platform::WPARAM MeasurementRowsInserted = 3;
// wParam of WM_EARLIER_RUNS_CHANGED, or-ed with the run's index for the first two.
constexpr platform::WPARAM EarlierRunInserted = 0x100;
constexpr platform::WPARAM EarlierRunDeleted = 0x200;
constexpr platform::WPARAM EarlierRunsRemoved = 0x300;

// Connector positions and digital bits of the interface are numbered 1..32.
constexpr int32_t MaxPositions = 32;
constexpr uint16_t AllSensors = 65535;

struct TDigitalBitRef {
  int32_t Channel = -1;  // channel index, -1 when the bit is nowhere
  uint8_t Bit = 0;       // bit of that channel's value
};

class tMeasureColl : public tOWLsortedCollection {
public:
  // A new run holds the time channel (index 0) and the time-interval channel (index 1).
  tMeasureColl();
  ~tMeasureColl() override;

  // Entry B - 1 for bit B; used when the run has no digital-inputs (outputs) channel.
  std::array<TDigitalBitRef, MaxPositions> DigitalInputMap;
  std::array<TDigitalBitRef, MaxPositions> DigitalOutputMap;
  std::vector<TRowRange> DeletedRanges;
  std::vector<TRowRange> InsertedRanges;
  // Entry P - 1: the index of the channel of the sensor at position P, -1 when none.
  std::array<int32_t, MaxPositions> PositionChannel;
  int32_t DigitalOutputChannel = -1;
  int32_t DigitalInputChannel = -1;
  bool HasInsertedRows = false;
  bool HasDeletedRows = false;
  std::string Name;  // empty: unnamed, dropped first from the earlier runs

  int Compare(void* Key1, void* Key2) override;
  void* KeyOf(void* Item) override;

  // Takes a description the caller gives up; nil adds nothing.
  void AddChannel(std::unique_ptr<TChanDescription> ADescription);
  // The index of the channel for an equal description (marked in use), or -1 after adding a
  // new channel for a copy of it.
  int32_t FindOrAddChannel(const TChanDescription& ADescription);

  // These raise the collection's index error for a bad index.
  TChannelColl* Channel(int32_t I) {
    // Checked here rather than through At: every tick and every read of a pane comes this way.
    if (static_cast<uint32_t>(I) >= static_cast<uint32_t>(Count)) return AtAs<TChannelColl>(I);
    return static_cast<TChannelColl*>(static_cast<TObject*>(Items[I]));
  }
  int32_t ValueCount(int32_t I) { return Channel(I)->ValueCount; }
  // The rows of the time channel.
  int32_t RowCount() { return ValueCount(0); }
  void AddValue(int32_t I, double Value, uint8_t Status) { Channel(I)->AddValue(Value, Status); }

  // Status 4 and 0.0 for a channel index outside the run.
  double GetValue(int32_t I, int32_t Row, uint8_t& Status) {
    if (static_cast<uint32_t>(I) >= static_cast<uint32_t>(Count)) {
      Status = ValueStatus::Invalid;
      return 0.0;
    }
    double value = 0.0;
    Channel(I)->GetValue(Row, Status, value);
    return value;
  }
  // Nothing for I = -1.
  void SetValue(int32_t I, int32_t Row, uint8_t Status, double Value);
  void DeleteRows(int32_t Start, int32_t N);
  // The same as DeleteRows for each range in turn, in one pass over the channels; answers the
  // ranges deleted, clipped as DeleteRows clips them. Their notices follow once all are gone.
  std::vector<TRowRange> DeleteRowRanges(const std::vector<TRowRange>& Ranges);
  void InsertRows(int32_t Start, int32_t N);

  // Rebuilds the digital channels, the position lookup and the digital-bit maps.
  void UpdateChannelMap();
  bool DigitalInputState(int32_t B);
  // Row -1: the channel's last row.
  bool DigitalOutputState(int32_t B, int32_t Row);
  // 0.0 unless the position's channel ends in a valid value.
  double LastValueAtPosition(int32_t P);
  // That value truncated toward zero, its low 16 bits.
  uint16_t LastWordAtPosition(int32_t P);
  // AllSensors removes every channel but the time channel.
  void RemoveSensorChannel(uint16_t P);

private:
  bool DigitalBit(int32_t ChannelIndex, uint8_t Bit, int32_t Row);
};

// Run exists and holds a channel for the sensor at position P.
bool HasSensorChannel(tMeasureColl* Run, uint16_t P);

class TOldMeasurements : public tOWLcollection {
public:
  TOldMeasurements();
  // Announces that all earlier runs are gone, then frees them.
  ~TOldMeasurements() override;

  tMeasureColl* Measurement(int32_t I) { return AtAs<tMeasureColl>(I); }
  void Add(std::unique_ptr<tMeasureColl> Run);
  // Unnamed oldest runs are dropped while more than 3 are kept; named ones stop the dropping.
  // A nil run changes nothing and sends nothing.
  void InsertAt(int32_t I, std::unique_ptr<tMeasureColl> Run);
  void Delete(int32_t I);
  void Clear();
};

// The run being measured or shown; nil until the table model makes one.
tMeasureColl* CurrentMeasurement();
// Makes Run current; answers the run it replaces, so that dropping the answer frees it.
std::unique_ptr<tMeasureColl> SetCurrentMeasurement(std::unique_ptr<tMeasureColl> Run);
// The earlier runs: created when the program starts, never replaced.
TOldMeasurements* PreviousMeasurements();

// Empties every channel of the current run, keeping the channels, and announces it.
void ClearGlobalMeasurement();
