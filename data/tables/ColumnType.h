#pragma once
// One column of a data table: what it shows, how it is named and drawn, the values it owns (for
// value-list and formula columns), its values in the earlier runs, the caches of the point-list
// processes built on it, and the columns its values depend on. Also the small records around
// columns: references to columns of tables, sets of them, the line styles panes keep per column
// and the drawing of texts with colour codes.
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/measurement/ChanDescription.h"
#include "data/processes/FilterProcess.h"
#include "platform/gdi/FontServices.h"
#include "foundation/collections/KestoColl.h"
#include "foundation/collections/OWLcollection.h"
#include "foundation/services/Palette.h"
#include "data/processes/Process.h"
#include "data/processes/SplineProcess.h"
#include "data/measurement/ValueColl.h"

class lanTXTtype;
class tMeasureColl;
class TColumnCollection;
class TColumnType;

// Column indices 0..255 (0..7 used) of a table.
using TColumnSet = std::bitset<256>;
inline bool InColumnSet(const TColumnSet& S, int32_t I) { return I >= 0 && I < 256 && S.test(static_cast<size_t>(I)); }

// The values a column owns in one run. Computed formula values do not mark the results as unsaved.
class TTableValueColl final : public TValueColl {
public:
  explicit TTableValueColl(const TColumnType* AColumn);
  // A collection of the same kind holding a copy of rows 1..Count of Source.
  static std::unique_ptr<TTableValueColl> CreateCopy(const TTableValueColl& Source);
  bool NotifiesChanges() override { return !IsFormula; }
  // Keeps rows 1..Rows; the rest are not computed (or typed) any more.
  void Truncate(int32_t Rows);

  bool IsFormula = false;  // the owning column was a formula column when this was made
};

// A column of a table. The table is the bound table object (see TableNotices.h), not owned.
class tColumnRec : public TObject {
public:
  tColumnRec(uint16_t AColumnIndex, TObject* ATable);
  uint16_t ColumnIndex;
  TObject* Table;
  uint32_t TableId;  // the table's identity when the record was made
};

// Orders tables by their identities, which do not change from run to run; unbound tables after
// them by address.
int CompareTables(const TObject* A, uint32_t AId, const TObject* B, uint32_t BId);

// A set of columns of any tables, ordered by column index, then by table.
class tBigColumnSet : public tOWLsortedCollection {
public:
  tBigColumnSet();
  tBigColumnSet(const TColumnSet& ASet, TObject* ATable);

  int Compare(void* Key1, void* Key2) override;
  tColumnRec* Rec(int32_t I) { return AtAs<tColumnRec>(I); }
  // Adds every index of ASet with ATable; answers whether the set grew.
  bool AddSet(const TColumnSet& ASet, TObject* ATable);
  bool Contains(uint16_t AColumnIndex, TObject* ATable);
  // Adds a copy of every record of AOther that is missing; answers whether the set grew.
  bool AddAll(tBigColumnSet& AOther);
};

// A set of tables (not owned), each once, in the order of their identities.
class ttabptrcollection : public tOWLsortedCollection {
public:
  ttabptrcollection();
  ~ttabptrcollection() override;
  int Compare(void* Key1, void* Key2) override;
  void FreeItem(void* Item) override;
  TObject* Table(int32_t I) { return static_cast<TObject*>(At(I)); }
  bool Add(TObject* ATable) { return Insert(ATable); }
};

// A list of 32-bit integers, each in its own block.
class tIntCollection : public TPointerCollection {
public:
  tIntCollection(int32_t ALimit, int32_t ADelta);
  int32_t Value(int32_t I) { return *static_cast<int32_t*>(At(I)); }
  void SetValueAt(int32_t I, int32_t V) { *static_cast<int32_t*>(At(I)) = V; }
  void Add(int32_t V);
  void InsertValue(int32_t At, int32_t V);
};

// The key of a cached process: the parameter it was asked for.
struct TProcessKey {
  double A = 0.0;  // smoothing factor, start value or lower bound
  double B = 0.0;  // upper bound
  int32_t N = 0;   // width or number of bins
};

class TCachedProcess : public TObject {
public:
  TCachedProcess(const TProcessKey& AKey, std::unique_ptr<TProcess> AProcess);
  ~TCachedProcess() override;
  TProcessKey Key;
  std::unique_ptr<TProcess> Process;
};

// Processes of one kind of a column, one per parameter. A process whose calculation failed is
// kept under the parameter it was asked for, so that it is found again.
class TProcessCache : public tOWLsortedCollection {
public:
  TProcessCache();
  void* KeyOf(void* Item) override;
  // Nil when no process has the key.
  TProcess* Find(const TProcessKey& AKey);
  // Takes the process; answers it.
  TProcess* Add(const TProcessKey& AKey, std::unique_ptr<TProcess> AProcess);

protected:
  static int CompareDoubles(double A, double B) { return A == B ? 0 : (A < B ? -1 : 1); }
  virtual void CheckClass(TProcess* AProcess);
};

// Splines by smoothing factor; only smoothing splines belong here.
class tsplinecollection : public TProcessCache {
public:
  int Compare(void* Key1, void* Key2) override;

protected:
  void CheckClass(TProcess* AProcess) override;
};

// Integrals by start value.
class tintegralcollection : public TProcessCache {
public:
  int Compare(void* Key1, void* Key2) override;
};

// Filters by width.
class tFilterCollection : public TProcessCache {
public:
  int Compare(void* Key1, void* Key2) override;
};

// Histograms by number of bins, then lower bound, then upper bound.
class tHistogramCollection : public TProcessCache {
public:
  int Compare(void* Key1, void* Key2) override;
};

// The statistics of a column for the summary of a column, passed whole.
#pragma pack(push, 1)
struct TColumnStatistics {
  int32_t Count = 0;  // valid values
  double Maximum = 0.0;
  double Minimum = 0.0;
  double Mean = 0.0;
  double Sum = 0.0;
  double SumOfSquares = 0.0;
  double StdDevPopulation = 0.0;
  double StdDevSample = 0.0;  // 0 for fewer than two values
};
#pragma pack(pop)
static_assert(sizeof(TColumnStatistics) == 60);

// Axis roles of a column.
constexpr uint8_t AxisY1 = 0;
constexpr uint8_t AxisY2 = 1;
constexpr uint8_t AxisX = 2;

// The marker that callers pass for a name or unit not given.
inline const std::string NotGivenMarker = "\x01\x02\x03\x04";

// "???" for a name not given, an empty unit for a unit not given, a range for missing ends and
// 2 decimals for a negative count.
void NormalizeColumnDefaults(std::string& Name, std::string& UnitText, double& Minimum, double& Maximum,
                             int32_t& Decimals);

class TColumnType : public TObject {
public:
  // Takes ASource (nil counts as no source).
  TColumnType(const std::string& AName, const std::string& AUnitText, std::unique_ptr<TChanDescription> ASource,
              int32_t ADecimals, double AMinimum, double AMaximum, uint8_t AColour, uint8_t ALineKind,
              int32_t ALineWidth, uint8_t AMarkerKind, uint8_t ADefaultFlag, int32_t ANumber, bool AHidden,
              bool ANameFromSensor, bool AUnitFromSensor, uint8_t AAxisRole, uint8_t ASecondColour,
              uint8_t ATimeUnit);
  // The time unit and unit text chosen from the source: the activity's unit for the time
  // channel, milliseconds for the time interval, otherwise none and AUnitText. ATexts nil: the
  // current language's keyword texts.
  static std::unique_ptr<TColumnType> CreateForSource(const std::string& AName, const std::string& AUnitText,
                                                      std::unique_ptr<TChanDescription> ASource, int32_t ADecimals,
                                                      double AMinimum, double AMaximum, uint8_t AColour,
                                                      uint8_t ALineKind, int32_t ALineWidth, uint8_t AMarkerKind,
                                                      uint8_t ADefaultFlag, int32_t ANumber, bool AHidden,
                                                      bool ANameFromSensor, bool AUnitFromSensor, uint8_t AAxisRole,
                                                      uint8_t ASecondColour, const lanTXTtype* ATexts);
  ~TColumnType() override;

  // The source kind; a column without a source counts as one of kind 8 (none).
  uint8_t Kind() const { return Source ? Source->Kind : ChanKind::NoSource; }

  // Forgets every derived result: statistics, every cached process and the running sums.
  void ResetProcesses();
  // Only the cached processes.
  void DropProcesses();
  bool IsContinuousFormula() const { return Kind() == ChanKind::Formula && !NoCurve; }
  void SetUnitText(const std::string& AText) { UnitText = AText; }
  // Before the column is added to AColumns: a name not borne by a column of AColumns, and for
  // formula and value-list columns free in the whole activity ("(1)", "(2)", ... appended).
  void MakeNameUnique(TColumnCollection& AColumns);
  void MakeNameUniqueInActivity();
  // The time unit in which the column shows its values: the time channel its own or the
  // activity's, any other column the unit its unit text names.
  uint8_t ShownTimeUnit(uint8_t AActivityUnit) const;

  // Keeps the per-run lists in step with the earlier runs: ACode 0x100 inserted, 0x200 deleted,
  // 0x300 all removed, 0x400 renew the run marks; AFrom the column whose current values go into
  // an inserted run, or nil.
  void RunsChanged(uint16_t ACode, int32_t ARun, TColumnType* AFrom);
  // The channel of a measured source (kinds 0, 1, 12) in ARun; -1 otherwise.
  void LocateChannel(tMeasureColl* ARun, int32_t& AIndex);
  // The same into ChannelIndex; a named channel found takes the channel's number.
  void LocateChannel(tMeasureColl* ARun);
  void RebuildRunLists();
  void ClearRunChannelValues();
  void ResetRunMarks();

  // The column's own values were emptied or replaced: nothing of them is computed.
  void ForgetComputedRows() { FilledRows = 0; }

  std::unique_ptr<tBigColumnSet> Dependencies;  // nil until links are resolved
  std::unique_ptr<tBigColumnSet> Dependents;
  tintegralcollection IntegralCache;
  tFilterCollection FilterCache;
  tHistogramCollection HistogramCache;
  tsplinecollection Spline1stDerivCache;
  tsplinecollection Spline2ndDerivCache;
  tIntCollection RunChannels;
  int32_t Number;
  std::string Name;
  std::string UnitText;
  uint8_t TimeUnit;
  std::unique_ptr<TChanDescription> Source;
  int32_t ChannelIndex = -1;
  tIntCollection RunMarks;
  uint8_t Decimals;
  double Minimum;
  double Maximum;
  uint8_t LineKind;
  uint8_t MarkerKind;
  int32_t Colour;
  int32_t LineWidth;
  int32_t SecondColour;
  uint8_t DefaultFlag;
  std::string FormulaCode;
  TColumnSet DirectDependencies;
  TColumnSet PreviousRowDependencies;
  TColumnSet WholeColumnDependencies;
  TColumnSet WindowDependencies;
  // The columns read by their value in the row computed; the direct set also holds the columns
  // of every difference, smoothed difference and whole-column function.
  TColumnSet OwnRowDependencies;
  bool DependsOnRowCount = false;
  bool UsesRowNumber = false;
  bool UsesCellFunction = false;
  // Every column the formula reads, in any form.
  TColumnSet ReadColumns() const {
    return DirectDependencies | PreviousRowDependencies | WholeColumnDependencies | WindowDependencies;
  }
  // How the formula reads whole columns: each entry a column function's code with the column's
  // index (the running sum, the filter and the point-list processes).
  std::vector<uint8_t> WholeColumnFunctions;
  TColumnStatistics Statistics;
  bool StatisticsValid = false;
  std::unique_ptr<TTableValueColl> Values;
  tOWLcollection RunValues;  // of TTableValueColl, one per earlier run
  std::unique_ptr<TBezier> BezierProcess;
  std::unique_ptr<tderivative> DerivativeProcess;
  std::unique_ptr<t2ndDerivative> SecondDerivativeProcess;
  tsplinecollection SplineCache;
  int32_t OriginIndex = -1;
  uint8_t Mark = 0;
  bool Hidden;
  bool NameFromSensor;
  bool UnitFromSensor;
  bool NoCurve = false;
  uint8_t AxisRole;

  // Work state of the recomputation.
  // A cell of the column is being computed: reading an uncomputed cell of it again would recurse.
  bool Computing = false;
  // The column's changes are being passed on; a circular formula finds it so and stops there.
  bool Propagating = false;
  bool Invalidating = false;
  // The column is being evaluated as a curve.
  bool CurveComputing = false;
  // Rows 1..FilledRows of a formula that reads its own rows are known to be computed.
  int32_t FilledRows = 0;
  // Entry r - 1: the running sum of the column's valid cells in rows 1..r of the current run.
  std::vector<double> RunningSums;

  TTableValueColl* RunValuesAt(int32_t ARun) { return RunValues.AtAs<TTableValueColl>(ARun); }
};

// The drawing style of one column as a pane keeps it.
class tlinedesc : public TObject {
public:
  tlinedesc(int32_t ANumber, uint8_t ALineKind, uint8_t AMarkerKind, int32_t AColour, int32_t AWidth);
  struct TStyle {
    uint8_t LineKind;
    uint8_t MarkerKind;
  };
  struct TColourWidth {
    int32_t Colour;
    int32_t Width;
  };
  static std::unique_ptr<tlinedesc> CreateShort(int32_t ANumber, TStyle AStyle, TColourWidth AColourWidth);

  int32_t Number;
  uint8_t LineKind;
  uint8_t MarkerKind;
  int32_t Colour;
  int32_t Width;
};

// Keeps a pane's list of line descriptions in step with the columns: one per column, by number;
// an existing description keeps its style. A nil list is made.
void UpdateLineDescs(TColumnCollection& AColumns, std::unique_ptr<tOWLcollection>& AList);

// What the drawing of marked texts needs of a device context; the panes' canvases implement it.
class TMarkedTextCanvas {
public:
  virtual ~TMarkedTextCanvas() = default;
  virtual TTextMetric TextMetrics() = 0;
  virtual TColor TextColor() = 0;
  virtual void SetTextColor(TColor AColour) = 0;
  virtual int32_t TextWidth(std::string_view AText) = 0;
  virtual void TextOut(int32_t X, int32_t Y, std::string_view AText) = 0;
};

struct TTextRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
};

// Draws AText at ARect's top-left: byte 1 and a byte B select colour choice B - 1 (B - 1 = 10
// the default colour), byte 13 starts a line, byte 0 ends the text, other control bytes are
// skipped. With AMeasureOnly nothing is drawn and ARect receives the text's extent from (0, 0).
void DrawMarkedText(TMarkedTextCanvas& ACanvas, std::string_view AText, TTextRect& ARect, bool AMeasureOnly,
                    TColor ADefaultColour);
