#pragma once
// A table's x column and first y column as the scan reads them: each cell read fresh, valid when
// its status is valid and its value finite.
#include <cmath>

#include "data/tables/ColumnCollection.h"
#include "diagram/scan/model/ScanPick.h"

class TTable;
class tMeasureColl;

class TTableScanRows final : public TScanRows {
public:
  explicit TTableScanRows(TTable* T);
  int32_t RowCount() override;
  TScanCell X(int32_t Row) override { return Cell(x_, Row); }
  TScanCell Y(int32_t Row) override { return Cell(y_, Row); }

private:
  TScanCell Cell(int32_t Position, int32_t Row) {
    if (Position < 1) return {};
    uint8_t status = 0;
    const double v = cols_->Value(Position, Row, status, run_, -1, CurrentTimeBase);
    return {status == ValueStatus::Valid && std::isfinite(v), v};
  }
  TColumnCollection* cols_ = nullptr;
  tMeasureColl* run_ = nullptr;
  int32_t x_ = 0, y_ = 0;  // 1-based column positions; 0: none
};
