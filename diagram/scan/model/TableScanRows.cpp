#include "diagram/scan/model/TableScanRows.h"

#include <cmath>

#include "data/measurement/MeasureColl.h"
#include "data/tables/ColumnCollection.h"
#include "data/tables/ColumnType.h"
#include "data/tables/Table.h"

TTableScanRows::TTableScanRows(TTable* T) : t_(T) {
  if (!t_) return;
  TColumnCollection& cols = *t_->Columns;
  if (TColumnType* x = cols.XColumn()) x_ = cols.IndexOfPointer(static_cast<TObject*>(x)) + 1;
  if (TColumnType* y = cols.FirstYColumn()) y_ = cols.IndexOfPointer(static_cast<TObject*>(y)) + 1;
}

int32_t TTableScanRows::RowCount() { return t_ ? t_->Columns->RowCount() : 0; }

TScanCell TTableScanRows::Cell(int32_t Position, int32_t Row) {
  if (Position < 1) return {};
  uint8_t status = 0;
  const double v = t_->Columns->Value(Position, Row, status, CurrentMeasurement(), -1, CurrentTimeBase);
  return {status == ValueStatus::Valid && std::isfinite(v), v};
}
