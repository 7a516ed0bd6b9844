#pragma once
// Point lists and the base of every calculation on a list of (x, y) points: input and output
// lists, the row bookkeeping of the table callers, the result code and the formula text.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Object.h"
#include "data/measurement/ValueColl.h"

// A value collection used as a list of numbers; it never marks the results as unsaved.
class TIniPoints : public TValueColl {
public:
  // Empty; with Fill it holds N + 1 points (rows 1..N+1) of 0.0.
  TIniPoints(int32_t N, bool Fill);
  void Changed() final;
  // Changed does nothing here, so it is not called.
  bool NotifiesChanges() final;
};

// One list of a process: every point has status 0; at most the 50,000 rows of a value collection.
class TPoints final : public TIniPoints {
public:
  TPoints();
  // A list's records are kept for the next list that needs as many (see Process.cpp).
  ~TPoints() override;
  TPoints(const TPoints&) = delete;
  TPoints& operator=(const TPoints&) = delete;
  void SetCapacity(int32_t N) override;
  // Empties the list; its records go to the next list as above.
  void Clear();
  // Appends X; beyond 50,000 points it is dropped.
  void Add(double X);
  // Room for N points (at most the row limit), so that appending them copies nothing.
  void Reserve(int32_t N);
  // The points of Other, replacing these.
  void CopyFrom(const TPoints& Other);
  // 0.0 for a row that does not exist.
  double Value(int32_t I) const;
  void SetValue(int32_t I, double X);
  // The rows 1..Count as one array, for the numerical work.
  std::vector<double> ToVector() const;
};

inline void TPoints::Add(double X) {
  // A list being filled: straight into the next record, as SetValue would write it.
  if (Count < MaxValuesPerColumn && Count < Capacity() && static_cast<size_t>(Count) == Values.size()) {
    Values.push_back(TValueRecord{0, X});
    ++Count;
    return;
  }
  TValueColl::SetValue(Count + 1, 0, X);
}

inline double TPoints::Value(int32_t I) const {
  if (static_cast<uint32_t>(I) - 1u >= static_cast<uint32_t>(Count)) return 0.0;
  return Values[static_cast<size_t>(I) - 1].Value;
}

// Indexed from 0.
using tIndexTab = std::vector<int32_t>;

class TProcess;
// A process class: creates a new, empty process of that class.
using TProcessClass = std::unique_ptr<TProcess> (*)();
template <class T>
std::unique_ptr<TProcess> CreateProcessOf() {
  return std::make_unique<T>();
}

class TProcess : public TObject {
public:
  TProcess();
  ~TProcess() override;

  virtual void AddPoint(double X, double Y);
  // Computes the output lists; Count, A and B are the parameters of the class. Answers Valid.
  virtual bool Calculate(int32_t Count, double A, double B);
  // 0 (or 10) once a calculation succeeded, otherwise the code the failed one left.
  virtual int32_t ErrorCode();
  virtual double ValueAt(double X);
  virtual bool DefinedAt(double X);
  virtual bool HasParameter();
  virtual bool HasSecondParameter();
  // A formula that computes this process on the column ColumnName.
  virtual void FormulaText(std::string& Text, const std::string& ColumnName);
  virtual int32_t ParameterChoiceCount();
  virtual int32_t ParameterChoice(int32_t Index);
  virtual int32_t DefaultParameterChoice();
  virtual double AutomaticParameter();
  // After points were appended to the input of a successful calculation, each with x above
  // every earlier one, brings the output up to date as Calculate would and answers the first
  // output point that changed; 0 when it cannot (then Calculate must run again).
  virtual int32_t ExtendCalculation(int32_t OldCount);

  void ClearInput();
  int32_t InputCount() const { return InputX.Count; }
  int32_t OutputCount() const { return OutputX.Count; }
  // Loads a point that comes from table row Row (1-based; a negative row is not remembered).
  void AddPointForRow(int32_t Row, double X, double Y);
  bool HasPointForRow(int32_t Row) const;
  // For processes whose output point i belongs to input point i; ask HasPointForRow first.
  double ResultForRow(int32_t Row) const;
  // Both also set Rising.
  bool IsXMonotonic();
  bool IsXStrictlyMonotonic();
  // Orders the input by rising x and keeps the row bookkeeping in step.
  void SortInputByX();
  // Room for N input points, for a caller that knows how many it loads.
  void ReserveInput(int32_t N);
  void MakeFormula(std::string& Text, const std::string& ColumnName, double Scale1, double Scale2);

  tIndexTab RowPoint;  // table row -> point number (1-based), 0 = none
  tIndexTab PointRow;  // point number -> table row, after SortInputByX
  bool Valid = false;
  int32_t ResultCode = 0;
  double FormulaScale1 = 0.0;
  double FormulaScale2 = 0.0;
  bool Rising = false;
  TPoints InputX, InputY;
  TPoints OutputX, OutputY;
};

// Result codes left by a failed Calculate.
constexpr int32_t ProcessNotMonotonic = 1;
constexpr int32_t ProcessTooFewPoints = 2;
constexpr int32_t ProcessTooManyPoints = 3;
constexpr int32_t ProcessKeptCode = 10;
constexpr int32_t ProcessRaised = 11;

// The status of a computed value in a derived cell: 3 for a NaN, 2 for an infinity, else 0.
uint8_t ProcessResultStatus(double Value);

// Keyword text N of the current keyword texts: the word of a formula function.
std::string ProcessKeyword(int N);

// Numbers in formula texts, with the program's decimal separator; the empty text for a NaN.
std::string ProcessFloatText(double X);
// In parentheses when negative.
std::string ProcessFloatArg(double X);
// With "+" in front unless negative.
std::string ProcessSignedFloat(double X);
