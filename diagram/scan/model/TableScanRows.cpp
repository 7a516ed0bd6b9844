#include "diagram/scan/model/TableScanRows.h"

#include "data/measurement/MeasureColl.h"
#include "data/tables/ColumnType.h"
#include "data/tables/Table.h"

TTableScanRows::TTableScanRows(TTable* T) : run_(CurrentMeasurement()) {
  if (!T) return;
  cols_ = T->Columns.get();
  if (TColumnType* x = cols_->XColumn()) x_ = cols_->IndexOfPointer(static_cast<TObject*>(x)) + 1;
  if (TColumnType* y = cols_->FirstYColumn()) y_ = cols_->IndexOfPointer(static_cast<TObject*>(y)) + 1;
}

int32_t TTableScanRows::RowCount() { return cols_ ? cols_->RowCount() : 0; }
