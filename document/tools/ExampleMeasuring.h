/*
 * Puts together an activity that is set up to measure but holds no results. MakeMeasuringActivity
 * builds the table, two panes and the options, then attaches a TExampleBoxWindow. MeasuredSensors
 * feeds both sides: the table takes names, units and ranges from it, the box window the
 * identifiers. Both use the same numbering, so entry k - 1 belongs to position k, slot k and
 * channel k. The box window keeps no state and gives fixed answers, and its calls that would
 * change or write something do nothing.
 */
#pragma once
// The example project's measuring activity: the image's four sensors of the simulated board
// connected at the ports of Bexil4.box, measured 10 times a second for 5 s into a table that
// follows the run, shown beside a diagram of it. The document layer cannot reach the interface
// layer's box window, so a small box window of its own gives the writer the connections to
// store, which the interface's box window reads back. Needs the language texts loaded.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "data/measurement/TimeUnits.h"
#include "data/tables/ColumnCollection.h"
#include "data/tables/ColumnType.h"
#include "data/tables/TabDiagColl.h"
#include "data/tables/Table.h"
#include "document/activity/Activity.h"
#include "document/current/BoxWindowServices.h"
#include "document/elements/ConnectionText.h"

namespace example {

// This one name serves the table and both panes, which is how the panes refer to the table. The
// name of the written file is made from it as well, so it has to be valid in a file name.
inline constexpr const char* MeasuringName = "Four sensors";
inline constexpr int32_t MeasuringRate = 10;        // per second
inline constexpr double MeasuringSeconds = 5.0;
// 5 s at 10 per second are 50 steps, plus the first sample at 0 s. It is not computed from the two
// constants above, so it has to be changed with them.
inline constexpr int32_t MeasuringRows = 51;

// The library identifiers the built-in port driver reports for the simulated board's sensors.
struct TMeasuredSensor {
  const char* Identifier;
  const char* Name;
  const char* Unit;
  double Minimum;
  double Maximum;
};
// The order is the wiring: moving an entry moves the sensor to another position, slot, channel and
// column at once. The box window and the table loop both count to 4 on their own, so a longer
// array alone adds no sensor.
inline const std::array<TMeasuredSensor, 4> MeasuredSensors = {{{"1EFB438DAA", "Voltage", "V", -10.0, 10.0},
                                                                {"K60A", "Force", "N", -50.0, 50.0},
                                                                {"C77Au1", "Pressure", "hPa", 1012.0, 1015.0},
                                                                {"K51Au1", "Humidity", "%", 0.0, 100.0}}};

// A box window with a sensor in each of the four positions, slot k at position k.
class TExampleBoxWindow : public TActivityBoxWindow {
public:
  bool ActuatorPosDesc(uint8_t, TActuatorPosDesc&) const override { return false; }
  void AddChannelsToMeasurement() const override {}
  bool GetChanged() const override { return false; }
  void ClearChanged() override {}
  void SendActivityOptions() override {}
  int32_t PositionCount() const override { return 4; }
  // Positions count from 1, and the second argument makes no difference to the answer.
  bool IsConnected(int32_t Position, bool) const override { return Position >= 1 && Position <= 4; }
  TBoxPositionSettings PositionSettings(int32_t Position) const override {
    TBoxPositionSettings s;
    s.IsSensor = true;
    // Position 3 leads to slot 3, and Slot(3) then names the third sensor. The position is not
    // tested here; IsConnected tells that 1 to 4 are in use.
    s.Slot = Position;
    s.Fix = false;
    s.Hardware = 0;
    s.FirstBit = 0;
    s.Threshold = 0.0;
    s.ThresholdUp = 2;
    return s;
  }
  int32_t HighestSensorPosition() const override { return 4; }
  bool HideActuators() const override { return false; }
  // There are 16 slots although four are filled; for slots 5 to 16, Slot returns a TBoxSlot with
  // nothing set.
  int32_t SensorSlotCount() const override { return 16; }
  int32_t ActuatorSlotCount() const override { return 0; }
  TBoxSlot Slot(int32_t Index) const override {
    TBoxSlot slot;
    // This test has to come before the array access, since Index - 1 would lie outside the array
    // for 0 or 5.
    if (Index < 1 || Index > 4) return slot;
    slot.Used = true;
    slot.Ordinal = Index;
    slot.Number = 1;
    // The sensor is named by a star and its library identifier instead of a file path: slot 2
    // gives "*K60A".
    slot.FileName = std::string("*") + MeasuredSensors[static_cast<size_t>(Index - 1)].Identifier;
    return slot;
  }
  // Has to list the same slots that Slot marks as used.
  TSlotSet CollectUsedSlots() override { return {1, 2, 3, 4}; }
  void ClearSlots(const TSlotSet&) override {}
  void WriteSlotDescription(tConfigFileBase&, int32_t, int32_t) override {}
  void WriteBoxDescription(tConfigFileBase&, const std::string&) override {}
  TBoxAliases Aliases() const override {
    TBoxAliases a;
    // Inputs, outputs and counters map straight through: index 0 holds 1 and index 15 holds 16.
    for (uint8_t i = 0; i < 16; ++i)
      a.DigitalInputs[i] = a.DigitalOutputs[i] = a.AnalogInputs[i] = a.AnalogOutputs[i] = a.Counters[i] =
          static_cast<uint8_t>(i + 1);
    return a;
  }
  // No sensor objects stand behind the slots, so a caller learns about a sensor from Slot and
  // PositionSettings. ConversionKind and StateTexts ignore the object they are given for the same
  // reason.
  TObject* SensorAt(int32_t) const override { return nullptr; }
  TObject* SensorWindowAt(int32_t) const override { return nullptr; }
  uint8_t ConversionKind(const TObject*) const override { return 1; }
  std::vector<std::string> StateTexts(const TObject*, bool) const override { return {}; }
};

inline std::unique_ptr<TTable> MakeMeasuringTable() {
  auto set = std::make_unique<TColumnCollection>(10, 5, -1);
  // Time is column 1 on channel "0", and its range spans the whole measurement, 0 to 5 s.
  set->InsertColumn(std::make_unique<TColumnType>("Time", "s", TextToChanDescription("0"), 2, 0.0, MeasuringSeconds,
                                                  1, 1, 1, 0, 0, 1, false, false, false, AxisX, 2, 3));
  // p is at once the box position, the channel text and, less one, the index of the sensor. The
  // column number is one higher because Time comes first: Pressure has p = 3, channel "3" and
  // column number 4.
  for (int32_t p = 1; p <= 4; ++p) {
    const TMeasuredSensor& s = MeasuredSensors[static_cast<size_t>(p - 1)];
    set->InsertColumn(std::make_unique<TColumnType>(s.Name, s.Unit, TextToChanDescription(std::to_string(p)), 2,
                                                    s.Minimum, s.Maximum, static_cast<uint8_t>(p + 1), 1, 1, 0, 0,
                                                    p + 1, false, false, false, AxisY1, static_cast<uint8_t>(p + 2),
                                                    0));
  }
  return std::make_unique<TTable>(MeasuringName, std::move(set), true, false, true, false, 0, nullptr);
}

// BoxFileName: the device path of Bexil4.box.
inline std::unique_ptr<TActivity> MakeMeasuringActivity(const std::string& FileName, const std::string& BoxFileName) {
  auto tables = std::make_unique<TTabDiagColl>();
  {
    std::unique_ptr<TTable> table = MakeMeasuringTable();
    // After a successful insert the collection holds the table; without the release the unique_ptr
    // would delete it there.
    if (tables->Insert(static_cast<TObject*>(table.get()))) table.release();
  }
  auto screen = std::make_unique<TScreenDivision>();
  auto layout = std::make_unique<tLayoutDesc>();
  layout->Splitters.Add("V,0.5");
  for (const char* cell : {"0,0", "1,0"}) layout->Quadrants.Add(cell);
  screen->SetLayoutDesc(std::move(layout));
  const uint8_t kinds[] = {pkTABLE, pkGRAPH};
  // The two rounds match the two kinds and the two layout cells. Pane 1 is the table, which is
  // also the active pane, and pane 2 the graph.
  for (int32_t i = 0; i < 2; ++i) {
    auto data = std::make_unique<TStringList>();
    if (kinds[i] == pkGRAPH) data->Add("Zoom=1");
    screen->PutQuadrant(
        i + 1, std::make_unique<TKwadrantIndeling>(kinds[i], MeasuringName, MeasuringName, std::move(data), -1, nullptr));
  }
  screen->ActivePane = 1;
  screen->AWindow = {0, 0.0, 0.5, 1.0, 0.5, true};
  screen->PWindow = screen->MWindow = {0, 0.1, 0.1, 0.8, 0.8, false};
  screen->VWindow = {1, 0.1, 0.1, 0.8, 0.8, true};

  toptionsrec options;
  DefaultOptions(options);
  options.Kind = 1;
  options.Duration = MeasuringSeconds;
  options.DurationUnit = 1;
  // Computed from the same duration and unit as above, giving 5000 ms, so that the fields cannot
  // drift apart.
  options.DurationMs = TimeToMilliseconds(MeasuringSeconds, 1);
  options.TriggerUpDown = 0;
  options.TriggerPosition = 1;
  options.LongFrequency = MeasuringRate;
  options.NewFreqUnit = 0;
  options.NumPoints = MeasuringRows;
  options.Samples = static_cast<int16_t>(options.ManualSamples);
  SetOptionsLanguage(options, "EN");

  // Parts this activity does without, such as texts, notes and pictures, go in as empty lists.
  auto activity = std::make_unique<TActivity>(
      FileName, std::make_unique<TExplanationFat>(), std::make_unique<TFAT>(5, 5, false),
      std::make_unique<TFATElement>("", ""), std::make_unique<tVideoFat>(10, 5, false),
      std::make_unique<tAnimFat>(10, 5, false), std::make_unique<TFileDescriptionFat>(10, 5, false),
      std::make_unique<TFAT>(10, 5, false), std::move(tables), std::move(screen), BoxFileName, false,
      std::make_unique<TNotesFat>(), std::make_unique<TValueFat>(), std::make_unique<TMeterFat>(), "", 0.0, 0.0, 0.0,
      &options, nullptr, std::make_unique<TFAT>(10, 5, true), true, -1);
  // Attached before the activity is returned, so that the connections are there when the caller
  // saves it. The activity takes over the box window.
  activity->AttachBoxWindow(std::make_unique<TExampleBoxWindow>());
  return activity;
}

}  // namespace example
