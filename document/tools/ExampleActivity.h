/*
 * Builds in memory a finished activity and, apart from it, a computed run, so that a writer can
 * store an activity without results or a result file. MakeActivity puts the contents together
 * first, then the screen, the options and the read-outs, and hands them over to one TActivity at
 * the end; MakeTable and LongText supply its larger parts. The panes refer to their contents by
 * name, so a renamed text, picture, table or value has to be renamed in the pane list too. Run and
 * activity share no pointer: the caller pairs them by passing RunRows as the row count.
 */
#pragma once
// The example activity of the image's example project and the computed run its result carries:
// a plain and a compressed text page, notes, a picture, a table with a formula and a value-list
// column, a value and a meter read-out and five panes. Used by the build's example writer, the
// tests and the fuzz seeds; needs the language texts loaded.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "data/measurement/ChanDescription.h"
#include "data/measurement/MeasureColl.h"
#include "data/measurement/TimeUnits.h"
#include "data/measurement/ValueColl.h"
#include "data/tables/ColumnCollection.h"
#include "data/tables/ColumnType.h"
#include "data/tables/TabDiagColl.h"
#include "data/tables/Table.h"
#include "document/activity/Activity.h"
#include "document/elements/MeterValueFat.h"
#include "document/elements/ConnectionText.h"
#include "foundation/services/Paths.h"

namespace example {

// 41 samples at 0.25 s cover 0 to 10 s with both ends included: 40 steps plus the first sample.
// The duration, frequency and point count in MakeActivity are written out separately and have to
// change along with these two.
inline constexpr int32_t RunRows = 41;
inline constexpr double RunStep = 0.25;  // seconds between samples
inline const std::vector<double> Masses = {0.1, 0.2, 0.5, 1.0, 2.0};

// Number serves three arguments: it goes in as a byte, as an integer and, one higher, as the byte
// before TimeUnit, so column 2 hands over 2, 2 and 3. Connection is the text form of a channel,
// such as "1" for sensor 1, "*" for the value list or a text starting with "/" for the formula.
inline std::unique_ptr<TColumnType> Column(const std::string& Name, const std::string& Unit,
                                           const std::string& Connection, int32_t Number, uint8_t AxisRole,
                                           uint8_t TimeUnit = 0) {
  return std::make_unique<TColumnType>(Name, Unit, TextToChanDescription(Connection), 2, 0.0, 10.0,
                                       static_cast<uint8_t>(Number), 1, 1, 0, 0, Number, false, false, false,
                                       AxisRole, static_cast<uint8_t>(Number + 1), TimeUnit);
}

// The position and speed of a cart (sensors 1 and 2) sampled every RunStep seconds.
inline std::unique_ptr<tMeasureColl> MakeRun() {
  auto run = std::make_unique<tMeasureColl>();
  run->Name = "Cart on a slope";
  // Time and interval are not added here, yet they take indexes 0 and 1 in the loop below, so the
  // two sensors land at indexes 2 and 3.
  run->AddChannel(std::make_unique<TChanDescription>(ChanKind::Sensor, 1, "", nullptr));
  run->AddChannel(std::make_unique<TChanDescription>(ChanKind::Sensor, 2, "", nullptr));
  for (int32_t r = 0; r < RunRows; ++r) {
    const double t = r * RunStep;
    run->AddValue(0, t, ValueStatus::Valid);
    // The interval is in milliseconds while the time is in seconds: 0.25 s gives 250.
    run->AddValue(1, RunStep * 1000.0, ValueStatus::Valid);
    // The position grows with the square of the time, and the speed below is its slope, 2 * 0.4 *
    // t. At t = 2 s they are 1.65 and 1.6.
    run->AddValue(2, 0.05 + 0.4 * t * t, ValueStatus::Valid);
    // Row 7, at 1.75 s, is marked invalid although its number, 1.4, is passed in, so the run also
    // carries a cell that is not valid.
    run->AddValue(3, 0.8 * t, r == 7 ? ValueStatus::Invalid : ValueStatus::Valid);
  }
  return run;
}

// The formula of Weight refers to the Mass column by name, so the two must stay in step; a mass of
// 0.5 kg gives 4.905 N. Rows is 0 for the activity without results and RunRows beside the computed
// run.
inline std::unique_ptr<TTable> MakeTable(int32_t Rows) {
  auto set = std::make_unique<TColumnCollection>(10, 5, -1);
  set->InsertColumn(Column("Time", "s", "0", 1, AxisX, 3));
  set->InsertColumn(Column("Position", "m", "1", 2, AxisY1));
  set->InsertColumn(Column("Mass", "kg", "*", 3, AxisY1));
  set->InsertColumn(Column("Weight", "N", "/Mass*9.81", 4, AxisY1));
  set->CurrentRows = Rows;
  // Columns count from 0, so 2 is Mass, while rows count from 1: Masses[0] goes to row 1. The
  // reference points into the set and is done with before the set is moved into the table.
  TColumnType& masses = *set->Column(2);
  for (size_t i = 0; i < Masses.size(); ++i) masses.Values->SetValue(static_cast<int32_t>(i + 1), 0, Masses[i]);
  return std::make_unique<TTable>("Cart", std::move(set), true, false, true, false, 0, nullptr);
}

// The texts of the compressed page: long enough to be stored zipped.
inline std::string LongText() {
  std::string text;
  // The 120 numbered lines come to 7092 bytes.
  for (int i = 1; i <= 120; ++i)
    text += "Step " + std::to_string(i) + ": let the cart roll and watch how its speed grows.\r\n";
  return text;
}

// Picture: the path of a picture file that is embedded as it is.
inline std::unique_ptr<TActivity> MakeActivity(const std::string& FileName, const std::string& Picture,
                                               const std::string& BoxFileName, int32_t Rows) {
  auto texts = std::make_unique<TExplanationFat>();
  texts->InsertObject(std::make_unique<tTextFatElement>("Introduction", "Measure how a cart rolls down a slope.",
                                                        "{\\rtf1 Measure how a cart rolls down a slope.}"));
  texts->InsertObject(std::make_unique<tTextFatElement>("Method", LongText(), "{\\rtf1 " + LongText() + "}"));
  auto notes = std::make_unique<TNotesFat>();
  notes->InsertObject(std::make_unique<tNotesFatElement>("My notes", "Write what you see.", ""));
  auto bitmaps = std::make_unique<TFAT>(10, 5, false);
  // With an empty path the list stays empty. Otherwise the file has to exist by now, because its
  // stamp is taken here.
  if (!Picture.empty())
    bitmaps->InsertObject(std::make_unique<tFileDescriptionFatElement>(Picture, "Slope", FileNameOf(Picture),
                                                                       FileStampText(Picture), smStored, false));
  auto tables = std::make_unique<TTabDiagColl>();
  {
    std::unique_ptr<TTable> table = MakeTable(Rows);
    // Insert takes a raw pointer and can refuse it. Ownership is given up after a successful
    // insert; on a refusal the unique_ptr still deletes the table.
    if (tables->Insert(static_cast<TObject*>(table.get()))) table.release();
  }
  auto screen = std::make_unique<TScreenDivision>();
  auto layout = std::make_unique<tLayoutDesc>();
  layout->Splitters.Add("V,0.5");
  layout->Splitters.Add("H,0.5");
  for (const char* cell : {"0,0", "1,0", "0,1", "1,1", "2,1"}) layout->Quadrants.Add(cell);
  screen->SetLayoutDesc(std::move(layout));
  const TChanDescription sensor1(ChanKind::Sensor, 1, "", nullptr), sensor2(ChanKind::Sensor, 2, "", nullptr);
  const struct {
    uint8_t Kind;
    const char* Name;
  } panes[] = {{pkEXPLANATION, "Introduction"}, {pkDRAWING, "Slope"}, {pkTABLE, "Cart"}, {pkGRAPH, "Cart"},
               {pkVALUE, "Speed"}};
  // Panes are numbered from 1, so entry 0 goes to pane 1. The bound has to match both the pane
  // list and the five cells above. The table and graph panes both name "Cart", the table from
  // MakeTable.
  for (int32_t i = 0; i < 5; ++i) {
    auto data = std::make_unique<TStringList>();
    if (panes[i].Kind == pkGRAPH) data->Add("Zoom=1");
    screen->PutQuadrant(i + 1, std::make_unique<TKwadrantIndeling>(panes[i].Kind, panes[i].Name, panes[i].Name,
                                                                    std::move(data), -1, nullptr));
  }
  screen->ActivePane = 3;
  screen->AWindow = {0, 0.0, 0.5, 1.0, 0.5, true};
  screen->PWindow = screen->MWindow = {0, 0.1, 0.1, 0.8, 0.8, false};
  screen->VWindow = {1, 0.1, 0.1, 0.8, 0.8, true};

  toptionsrec options;
  // The defaults come first, since they would otherwise overwrite the values set below.
  DefaultOptions(options);
  options.Kind = 1;
  options.Duration = 10.0;
  options.DurationUnit = 1;
  // Derived from the same number and unit as the two fields above, so that they agree: 10 s are
  // 10000 ms.
  options.DurationMs = TimeToMilliseconds(10.0, 1);
  options.TriggerPosition = 1;
  options.LongFrequency = 4;
  options.NewFreqUnit = 0;
  // 10 s at 4 samples per second are 40 steps and so 41 points, as many as RunRows.
  options.NumPoints = 41.0;
  options.Samples = static_cast<int16_t>(options.ManualSamples);
  SetOptionsLanguage(options, "EN");

  auto values = std::make_unique<TValueFat>();
  {
    std::unique_ptr<TValueElement> v = TValueElement::CreateFor(&sensor2);
    // The element is made from sensor 2 and disconnected before its own name, quantity and unit
    // are filled in. The name has to stay the one the value pane uses.
    v->Disconnect();
    v->Rename("Speed", false, false);
    v->Quantity = "v";
    v->Units = "m/s";
    v->Decimals = 2;
    values->InsertObject(std::move(v));
  }
  auto meters = std::make_unique<TMeterFat>();
  {
    std::unique_ptr<TMeterElement> m = TMeterElement::CreateFor(&sensor1);
    m->Disconnect();
    m->Rename("Position meter", false, false);
    m->Minimum = 0.0;
    m->Maximum = 8.0;
    meters->InsertObject(std::move(m));
  }

  auto activity = std::make_unique<TActivity>(
      FileName, std::move(texts), std::make_unique<TFAT>(5, 5, false),
      std::make_unique<TFATElement>("", ""), std::make_unique<tVideoFat>(10, 5, false),
      std::make_unique<tAnimFat>(10, 5, false), std::make_unique<TFileDescriptionFat>(10, 5, false),
      std::move(bitmaps), std::move(tables), std::move(screen), BoxFileName, false, std::move(notes),
      std::move(values), std::move(meters), "", 0.0, 0.0, 0.0, &options, nullptr, std::make_unique<TFAT>(10, 5, true),
      true, -1);
  // The count covers the filled entries of ManualQuantities, so both change together. Name and
  // unit repeat those of the Mass column.
  activity->ManualQuantityCount = 1;
  activity->ManualQuantities[0] = {"Mass", "kg", 2};
  return activity;
}

}  // namespace example
