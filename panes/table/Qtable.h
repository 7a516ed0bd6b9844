#pragma once
// The table pane: one table of the activity as a grid under a column header the pane draws
// itself; it follows a running measurement row by row, carries out the table menu's commands
// and answers the analysis tools with the current column, the line styles and the selected
// rows. Without the sensors the table needs, or without shown columns, it shows a message.
//
// User-interface thread only.
#include <map>
#include <memory>
#include <string>

#include "panes/table/TableGraphQuad.h"

class TTabWin;
class TTable;

// The pane of page kind TABLE on Item, or on the activity's table (made when missing) of the
// source that Item's name names; nil (no pane) when it names none.
TPaneServices* CreateTablePane(TWinControl* Parent, TPaneServices* Old, TObject* Item);

class TQtable : public TTableGraphQuad {
public:
  TQtable(TPaneServices* Old, TTable* ATable);
  ~TQtable() override;

  std::map<std::string, TMenuItem*> MenuItems;  // by key, as BuildPopupMenu bound them
  std::unique_ptr<TFont> HeaderFont;
  int32_t RowsShown = 0;
  TTabWin* Grid = nullptr;
  int32_t HeaderTextHeight = 0;
  int32_t BorderX = 1, BorderY = 1;
  bool ExtraRow = false;
  bool NoColumns = false;
  bool EditDialogOpen = false;
  bool FocusPending = false;
  std::unique_ptr<tOWLcollection> LineDescs;

  int32_t HelpContext() override { return 14; }
  bool UpdatePopupMenu() override;
  void BuildPopupMenu() override;
  void AfterCreate() override;
  void UpdateQuad() override;
  void DataChanged() override;
  void UpdateCaption() override;
  void ItemDataChanged() override;
  void RefreshPane() override { UpdateCaption(); }
  int32_t CurrentColumn(bool ForAnalysis) override;
  tOWLcollection* GetLineDescs() override;
  void ReleaseLineDescs() override;
  const tselcol* CellSelection() override;
  std::array<const char*, 10> AnalysisKeys() const override;

  void Paint() override;
  void Resized() override;
  void SetFocus() override;
  void KeyDown(uint16_t& Key, TShiftState Shift) override;
  platform::LRESULT WndProc(platform::UINT Msg, platform::WPARAM WParam, platform::LPARAM LParam) override;

  // The header's height: 2h + 3, or 3h + 5 with the formula labels.
  int32_t HeaderHeight() const;
  void LayoutGrid();
  void FocusGrid();
  void AddStepRow();
  void CatchUp(int32_t N);
  void HeaderChanged();
  void ScanRowChanged();
  void CreateColumnsFromClipboard();

  // The commands of the table menu.
  void EraseValuesClick();
  void EditTableClick();
  void InsertRowsClick();
  void DeleteOddRowsClick();
  void DeleteEvenRowsClick();
  void DeleteRowsClick();
  void SortClick();
  void PasteClick();
  void CopyColumn(int32_t Index);
  // Asks the main window to show the table as a diagram (the item is always hidden).
  void DisplayAsDiagramClick();
  // The sort question's starting column: the cursor's, as CurrentColumn maps it.
  int32_t SortStartColumn();

private:
  void MakeGrid();
  void RecomputeState();
  bool PureMeasurementTable() const;
};
