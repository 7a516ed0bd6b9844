/*
 * Maps a text grid onto a QTableWidget. A fixed row is not a table row: its texts live in the
 * horizontal header, so the table holds fixedRows_ fewer rows than callers count, and row numbers
 * are shifted by fixedRows_ on the way in and out. Body texts are kept in the table's own items,
 * created on first write. Double clicks come from the table's signal and run DblClick through
 * platform::Guarded.
 */
#include "platform/lcl/Grids.h"

#include <QHeaderView>

#include <algorithm>

#include "platform/win/ExceptionRouting.h"

TStringGrid::TStringGrid(TComponent* AOwner) : TWinControl(AOwner), table_(new QTableWidget) {
  SetWidget(table_);
  TabStop = true;
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->verticalHeader()->hide();
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // The minimum goes down to 1 here and for the columns, so that the small sizes
  // SetDefaultRowHeight and SetColWidths accept are not held up by the style's own minimum.
  table_->verticalHeader()->setMinimumSectionSize(1);
  table_->verticalHeader()->setDefaultSectionSize(rowHeight_);
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table_->horizontalHeader()->setMinimumSectionSize(1);
  table_->horizontalHeader()->setDefaultSectionSize(64);
  table_->horizontalHeader()->setHighlightSections(false);
  table_->horizontalHeader()->setFixedHeight(rowHeight_);
  table_->horizontalHeader()->hide();
  table_->setColumnCount(5);
  table_->setRowCount(5);
  // Taps land on the table's viewport, which the control's own filter does not see.
  QObject::connect(table_, &QTableWidget::cellDoubleClicked, [this] { platform::Guarded([&] { DblClick(); }); });
  SetBounds(0, 0, 320, 120);
  TWinControl::SetColor(clWindow);
}

int32_t TStringGrid::ColCount() const { return table_->columnCount(); }

void TStringGrid::SetColCount(int32_t value) { table_->setColumnCount(std::max(1, value)); }

int32_t TStringGrid::RowCount() const { return table_->rowCount() + fixedRows_; }

// With one fixed row, a value of 5 gives 4 table rows, and RowCount answers 5 again.
void TStringGrid::SetRowCount(int32_t value) { table_->setRowCount(std::max(0, value - fixedRows_)); }

void TStringGrid::SetFixedRows(int32_t value) {
  value = std::clamp(value, 0, 1);
  if (value == fixedRows_) return;
  // The total is read before fixedRows_ changes, because RowCount depends on it. Going from 0 to 1
  // with 5 rows leaves 4 table rows plus the header; a total of 1 is raised to 2 so that a body
  // row remains.
  const int32_t rows = RowCount();
  fixedRows_ = value;
  table_->horizontalHeader()->setVisible(fixedRows_ > 0);
  SetRowCount(std::max(rows, fixedRows_ + 1));
}

int32_t TStringGrid::ColWidths(int32_t col) const { return table_->columnWidth(col); }

void TStringGrid::SetColWidths(int32_t col, int32_t width) {
  if (col >= 0 && col < ColCount()) table_->setColumnWidth(col, std::max(1, width));
}

void TStringGrid::SetDefaultRowHeight(int32_t value) {
  rowHeight_ = std::max(1, value);
  table_->verticalHeader()->setDefaultSectionSize(rowHeight_);
  table_->horizontalHeader()->setFixedHeight(rowHeight_);
}

void TStringGrid::SetOptions(TGridOptions value) {
  options_ = value;
  // The table has one switch for both directions, so either flag alone shows vertical and
  // horizontal lines.
  table_->setShowGrid((value & (goVertLine | goHorzLine)) != 0);
  table_->setSelectionBehavior(value & goRowSelect ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

std::string TStringGrid::Cells(int32_t col, int32_t row) const {
  if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount()) return {};
  const QTableWidgetItem* item =
      row < fixedRows_ ? table_->horizontalHeaderItem(col) : table_->item(row - fixedRows_, col);
  return item ? item->text().toStdString() : std::string();
}

void TStringGrid::SetCells(int32_t col, int32_t row, const std::string& text) {
  if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount()) return;
  const QString q = QString::fromStdString(text);
  if (row < fixedRows_) {
    table_->setHorizontalHeaderItem(col, new QTableWidgetItem(q));
  } else if (QTableWidgetItem* item = table_->item(row - fixedRows_, col)) {
    item->setText(q);
  } else {
    // A body cell has no item until its first text; the table owns the item from here on.
    table_->setItem(row - fixedRows_, col, new QTableWidgetItem(q));
  }
}

int32_t TStringGrid::Row() const {
  const int32_t row = table_->currentRow();
  return row < 0 ? -1 : row + fixedRows_;
}

void TStringGrid::SetRow(int32_t value) {
  if (value < fixedRows_ || value >= RowCount()) return;
  // Keeps the current column, or takes column 0 when there is none yet and currentColumn is -1.
  table_->setCurrentCell(value - fixedRows_, std::max(0, table_->currentColumn()));
}

TGridRect TStringGrid::Selection() const {
  const QList<QTableWidgetSelectionRange> ranges = table_->selectedRanges();
  if (ranges.isEmpty()) {
    const int32_t row = Row(), col = table_->currentColumn();
    return row < 0 ? TGridRect{} : TGridRect{col, row, col, row};
  }
  const QTableWidgetSelectionRange& r = ranges.first();
  return {r.leftColumn(), r.topRow() + fixedRows_, r.rightColumn(), r.bottomRow() + fixedRows_};
}
