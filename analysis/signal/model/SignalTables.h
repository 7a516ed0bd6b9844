#pragma once
// What the signal window leaves in the activity: a new table of the spectrum with rows of its
// own, and the fitted sum of sinusoids as a formula column of the source table.
#include <cstdint>
#include <memory>
#include <string>

class TColumnType;
class TProcess;
class TTable;

struct TSpectrumTableLayout {
  std::string Name;           // before it is made unique among the activity's tables
  std::string FrequencyUnit;  // the frequency column's unit
  std::string AmplitudeUnit;
  int32_t Decimals = 2;  // of the amplitude column
  double XMin = 0, XMax = 0, YMin = 0, YMax = 0;
  bool Grid = false;
};

// The frequency and amplitude columns, one row per output point, never linked to a run.
std::unique_ptr<TTable> BuildSpectrumTable(const TSpectrumTableLayout& Layout, TProcess& Method);
// Puts the table into the activity's tables and hands it to the main window (a deferred command
// of kind 5); false when there is no activity (the table is freed).
bool AddSpectrumTable(std::unique_ptr<TTable> Table);

// The model of the type's method as a formula in XName (x values scaled by XFactor), with the
// source column's unit, range and colours.
std::unique_ptr<TColumnType> SignalModelColumn(const TColumnType& Source, int32_t Type, TProcess& Method,
                                               const std::string& XName, double XFactor);
