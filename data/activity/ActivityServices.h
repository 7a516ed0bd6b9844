#pragma once
// What the measurement store and the tables need of the open activity and of its interface box:
// the connector positions of the box window, the measurement options and the activity's tables.
// The activity documents and the interface boxes implement these; until they install one, no
// activity is open.
#include <cstdint>
#include <string>

class TColumnCollection;
class TColumnType;
class TObject;
class TTabDiagColl;
class tMeasureColl;

// A connector position of the box window as the run's digital-bit lookup sees it.
struct TActuatorPosDesc {
  bool HasSensor = false;  // a sensor description is connected here
  // The sensor's digital type: 0 a digital input sensor; 4, 6, 7, 8 and 9 digital outputs.
  uint8_t DigitalType = 0;
  uint8_t BitCount = 0;  // the sensor's number of bits
  bool Grouped = false;  // the position's bits are grouped
  uint8_t Bit = 0;       // the position's bit number
};

class TBoxPositions {
public:
  virtual ~TBoxPositions() = default;
  // The record of connector position Position (1..32); false when there is none.
  virtual bool ActuatorPosDesc(uint8_t Position, TActuatorPosDesc& Desc) const = 0;
  // Adds to the current measurement one channel for every connector position that holds a
  // sensor window.
  virtual void AddChannelsToMeasurement() const = 0;
  // The channel name of a connector position: the sensor's name with its use-as suffix, fixed
  // texts for position 0 and for empty positions. Empty where the box window gives none.
  virtual std::string ChannelName(uint8_t Position) const;
  // The label text of a connector position; empty where the box window gives none.
  virtual std::string PositionLabel(uint8_t Position) const;
};

// The first bit of the group that holds Bit; Bit itself when not grouped (or no group size).
uint8_t GroupStartBit(bool Grouped, uint8_t Bit, uint8_t GroupSize);

// Four bytes of the activity's measurement options record.
struct TMeasurementOptions {
  uint8_t Method = 1;         // 1 time-based, 3 event-based
  uint8_t FrequencyUnit = 0;  // with method 1, the values 3 and 4 mark a manual measurement
  uint8_t TimeUnit = 1;       // 0 millisecond, 1 second, 2 minute, 3 hour: how measured times are stored
  uint8_t MeasureMode = 1;    // 1 measuring while connected, 2 off-line as a data logger
};

class TActivityServices {
public:
  virtual ~TActivityServices() = default;
  virtual TMeasurementOptions MeasurementOptions() const = 0;
  // The activity's tables and diagrams, which it owns; nil while it has none.
  virtual TTabDiagColl* TablesAndDiagrams() const { return nullptr; }
  // Whether no column of source kind Kind other than Except bears Name (exact text) in a table of
  // the activity other than SkipTable, nor in Columns (nil: none). By default the activity's
  // tables answer; without them only Columns counts.
  virtual bool IsColumnNameFree(const std::string& Name, TColumnCollection* Columns, const TColumnType* Except,
                                const TObject* SkipTable, uint8_t Kind) const;
  // The activity's box window; nil when the activity has no interface.
  virtual const TBoxPositions* BoxWindow() const = 0;
  // Binds the activity's table collection to Run again, after channels were removed.
  virtual void AttachMeasurement(tMeasureColl* Run);
  // Empties, in every earlier run, the channels of each table column whose source is the
  // sensor at Position.
  virtual void ClearEarlierRunChannels(uint16_t Position);
  // The diagram the activity is associated with; a table being freed clears it when it is that one.
  virtual TObject* AssociatedDiagram() const { return nullptr; }
  virtual void SetAssociatedDiagram(TObject*) {}
};

// The window-functions flag of the formula check for tables of an activity: always set.
constexpr bool FormulaCheckFlag() { return true; }

// The open activity; nil when none is open.
TActivityServices* CurrentActivity();
void SetCurrentActivity(TActivityServices* Activity);
