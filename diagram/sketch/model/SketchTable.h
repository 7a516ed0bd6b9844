#pragma once
// A sketch as a table: the quantities its two columns take over from the diagram's table, the
// names of a new table and of its columns, the tables it may overwrite, and the filling of a
// column set with one row a point.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "diagram/sketch/model/Sketch.h"

class TColumnCollection;
class TTabDiagColl;
class TTable;

// What a sketch column takes from a column of the diagram's table; the defaults without one.
struct TSketchTemplate {
  std::string Name;
  std::string Unit;
  int32_t Decimals = 2;
  double Minimum = 0;
  double Maximum = 100;
};

struct TSketchTemplates {
  TSketchTemplate X = Default("X");
  TSketchTemplate Y = Default("Y");
  static TSketchTemplate Default(const std::string& Name) {
    TSketchTemplate t;
    t.Name = Name;
    return t;
  }
};

// The table's shown x column and its first shown left-axis y column, the sketch's own units,
// read into values (so that the set may be emptied afterwards).
TSketchTemplates SketchTemplates(TColumnCollection& Columns);

// Name when Free accepts it, else Name + " (n)" for the first n = 1, 2, ... that it accepts.
std::string UniqueColumnName(const std::string& Name, const std::function<bool(const std::string&)>& Free);

// Base + " " + n for the first n = 1, 2, ... that Taken refuses.
std::string NewSketchTableName(const std::string& Base, const std::function<bool(const std::string&)>& Taken);

// The tables with exactly two columns, both value lists, in the collection's order.
std::vector<TTable*> SketchOverwriteTargets(TTabDiagColl& Tables);

// Empties Columns and makes it the sketch's: an x and a left-axis y value-list column named
// after the templates (made unique with Free, asked with the set as it grows), rows of their
// own, one a point, at most MaxSketchPoints.
void FillSketchColumns(TColumnCollection& Columns, const TSketchTemplates& Templates, const tpredict& Sketch,
                       const std::function<bool(const std::string&, TColumnCollection&)>& Free);
