#pragma once
// A table's x column and first y column as the scan reads them: each cell read fresh, valid when
// its status is valid and its value finite.
#include "diagram/scan/model/ScanPick.h"

class TTable;

class TTableScanRows : public TScanRows {
public:
  explicit TTableScanRows(TTable* T);
  int32_t RowCount() override;
  TScanCell X(int32_t Row) override { return Cell(x_, Row); }
  TScanCell Y(int32_t Row) override { return Cell(y_, Row); }

private:
  TScanCell Cell(int32_t Position, int32_t Row);
  TTable* t_;
  int32_t x_ = 0, y_ = 0;  // 1-based column positions; 0: none
};
