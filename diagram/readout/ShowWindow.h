#pragma once
// The value read-out box that floats in a diagram: one line per column (and per earlier run)
// with its colour, name and value at the scan or sketch position, or the position's two
// coordinates. It sizes itself to its text, keeping its right edge, and follows a drag.
#include <cstdint>
#include <vector>

#include "diagram/readout/model/ReadOutLines.h"
#include "platform/gdi/GdiObjects.h"
#include "shell/panes/KestoGeneralPanel.h"

class TTable;

// State bit: lines for the table's columns (a scan or sketch position).
constexpr uint32_t ReadOutColumns = 1;

class TShowWindow : public TKestoGeneralPanel {
public:
  TShowWindow(TWinControl* AOwner, TTable* ATable);
  ~TShowWindow() override;

  std::vector<TShowRec> Lines;
  // Not owned; nil once the table has gone.
  TTable* Table = nullptr;
  uint32_t State = 0;

  void ChangeState(uint32_t SetBits, uint32_t ClearBits);
  void ShowValuesAt(const TReadOutPosition& Position);
  // The text the box shows.
  std::string Text() const;
  // The table went: no lines, hidden.
  void ForgetTable();

  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  platform::LRESULT WndProc(platform::UINT Msg, platform::WPARAM WParam, platform::LPARAM LParam) override;

  // A drag under way: where the box and the stylus (in the parent) were at the press.
  bool Dragging() const { return dragging_; }

private:
  void EndDrag();
  platform::HFONT font_ = 0;
  bool dragging_ = false;
  int32_t startLeft_ = 0, startTop_ = 0, startX_ = 0, startY_ = 0;
};
