#pragma once
// A grid of texts: columns of set widths, rows of one height, an optional fixed row at the top
// drawn as the header, and the selection of a cell or of whole rows. Cells are addressed as
// (column, row) with the fixed row counted as row 0.
#include <QTableWidget>

#include <cstdint>
#include <string>

#include "platform/lcl/Controls.h"

enum TGridOption : uint16_t { goVertLine = 1, goHorzLine = 2, goRowSelect = 4 };
using TGridOptions = uint16_t;

struct TGridRect {
  int32_t Left = -1, Top = -1, Right = -1, Bottom = -1;
};

class TStringGrid : public TWinControl {
public:
  explicit TStringGrid(TComponent* AOwner);

  int32_t ColCount() const;
  void SetColCount(int32_t value);
  // The fixed row included.
  int32_t RowCount() const;
  void SetRowCount(int32_t value);
  // 0 or 1.
  int32_t FixedRows() const { return fixedRows_; }
  void SetFixedRows(int32_t value);
  int32_t ColWidths(int32_t col) const;
  void SetColWidths(int32_t col, int32_t width);
  int32_t DefaultRowHeight() const { return rowHeight_; }
  void SetDefaultRowHeight(int32_t value);
  TGridOptions Options() const { return options_; }
  void SetOptions(TGridOptions value);

  // Empty outside the grid.
  std::string Cells(int32_t col, int32_t row) const;
  void SetCells(int32_t col, int32_t row, const std::string& text);

  // The current row (fixed rows counted); -1 when none. Rows inside the fixed ones cannot be made current.
  int32_t Row() const;
  void SetRow(int32_t value);
  // The selected cells (fixed rows counted); the current cell when nothing else is selected.
  TGridRect Selection() const;

  QTableWidget* Table() const { return table_; }

private:
  QTableWidget* table_;
  int32_t fixedRows_ = 0;
  int32_t rowHeight_ = 18;
  TGridOptions options_ = goVertLine | goHorzLine;
};
