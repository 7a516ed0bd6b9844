#include "diagram/sketch/model/SketchTable.h"

#include <algorithm>
#include <memory>

#include "data/tables/ColumnCollection.h"
#include "data/tables/ColumnType.h"
#include "data/tables/TabDiagColl.h"
#include "data/tables/Table.h"

namespace {

bool Shown(const TColumnType& C) { return !C.Hidden && C.Kind() != ChanKind::Manual; }

TSketchTemplate TemplateOf(const TColumnType& C) {
  return {C.Name, C.UnitText, C.Decimals, C.Minimum, C.Maximum};
}

}  // namespace

TSketchTemplates SketchTemplates(TColumnCollection& Columns) {
  TSketchTemplates t;
  bool x = false, y = false;
  for (int32_t i = 0; i < Columns.Count; ++i) {
    const TColumnType& c = *Columns.Column(i);
    if (!Shown(c)) continue;
    if (!x && c.AxisRole == AxisX) {
      t.X = TemplateOf(c);
      x = true;
    } else if (!y && c.AxisRole == AxisY1) {
      t.Y = TemplateOf(c);
      y = true;
    }
  }
  return t;
}

std::string UniqueColumnName(const std::string& Name, const std::function<bool(const std::string&)>& Free) {
  if (Free(Name)) return Name;
  for (int32_t n = 1;; ++n) {
    std::string candidate = Name + " (" + std::to_string(n) + ")";
    if (Free(candidate)) return candidate;
  }
}

std::string NewSketchTableName(const std::string& Base, const std::function<bool(const std::string&)>& Taken) {
  for (int32_t n = 1;; ++n) {
    std::string candidate = Base + " " + std::to_string(n);
    if (!Taken(candidate)) return candidate;
  }
}

std::vector<TTable*> SketchOverwriteTargets(TTabDiagColl& Tables) {
  std::vector<TTable*> out;
  for (int32_t i = 0; i < Tables.Count; ++i) {
    TTable* t = Tables.Table(i);
    if (!t || t->Columns->Count != 2) continue;
    if (t->Column(0)->Kind() == ChanKind::ValueList && t->Column(1)->Kind() == ChanKind::ValueList) out.push_back(t);
  }
  return out;
}

void FillSketchColumns(TColumnCollection& Columns, const TSketchTemplates& Templates, const tpredict& Sketch,
                       const std::function<bool(const std::string&, TColumnCollection&)>& Free) {
  Columns.FreeAll();
  Columns.UndoRows.clear();
  const int32_t points = std::min(Sketch.PointCount(), MaxSketchPoints);
  Columns.FixedRows = points;
  const TSketchTemplate* templates[2] = {&Templates.X, &Templates.Y};
  for (int32_t k = 0; k < 2; ++k) {
    const TSketchTemplate& t = *templates[k];
    const int32_t number = k + 1;
    const std::string name =
        UniqueColumnName(t.Name, [&](const std::string& Candidate) { return Free(Candidate, Columns); });
    const uint8_t colour = DefaultColumnColour(number);
    auto column = std::make_unique<TColumnType>(
        name, t.Unit, std::make_unique<TChanDescription>(ChanKind::ValueList, 0, name, nullptr), t.Decimals,
        t.Minimum, t.Maximum, colour, 1, 1, 0, 0, number, false, false, false, k == 0 ? AxisX : AxisY1, colour, 0);
    for (int32_t i = 0; i < points; ++i) {
      const TSketchPoint p = Sketch.GetPoint(i);
      column->Values->SetValue(i + 1, ValueStatus::Valid, k == 0 ? p.X : p.Y);
    }
    Columns.InsertColumn(std::move(column));
  }
}
