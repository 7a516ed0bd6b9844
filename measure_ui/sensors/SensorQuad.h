#pragma once
// The sensor pane: one coloured tile per position group of the activity's interface (at most
// four), each with the live values of its detected and shown positions, or a message with a
// button when the plugged sensor is not the one the activity defines. The pane's check decides
// whether the run button is on; its pop-up menu opens the sensor dialogs, sets a sensor to zero
// or to a value and removes that shift.
//
// The pane shows the box window's items and owns none of them: a sensor window is looked up at
// every use, since a detection may free it at any idle moment.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "measure_ui/sensors/model/SensorTiles.h"
#include "platform/lcl/ExtCtrls.h"
#include "platform/lcl/StdCtrls.h"
#include "shell/panes/Quad.h"

class QTimer;
class TBoxWindow;
class TSensorQuad;
class tactuatorwindow;

// A press held this long on a tile, its title bar or its label opens the pane's menu, as a right
// click does.
class TTouchPopup {
public:
  TTouchPopup();
  ~TTouchPopup();
  void Pressed(TControl& Control, TMouseButton Button, int X, int Y);
  void Released(TControl& Control, TMouseButton Button, int X, int Y);
  // Where the menu goes: the pane's pop-up handling with the requesting control.
  std::function<void(TControl& Control, TPoint ScreenAt)> Open;

private:
  std::unique_ptr<QTimer> timer_;
};

// A control of class B whose presses also go to its touch pop-up.
template <class B>
class TTouchControl : public B {
public:
  using B::B;
  TTouchPopup Touch;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override {
    B::MouseDown(button, shift, x, y);
    Touch.Pressed(*this, button, x, y);
  }
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override {
    B::MouseUp(button, shift, x, y);
    Touch.Released(*this, button, x, y);
  }
};

// A control on a tile: its double click is the tile's.
template <class B>
class TTileControl : public TTouchControl<B> {
public:
  using TTouchControl<B>::TTouchControl;
  void DblClick() override {
    if (this->Parent()) this->Parent()->DblClick();
  }
};

// The title bar of a tile.
class TmyPanel : public TTileControl<TPanel> {
public:
  using TTileControl::TTileControl;
};

// The message label of a tile.
class TmyLabel : public TTileControl<TLabel> {
public:
  using TTileControl::TTileControl;
};

class TSensorWindow : public TTouchControl<TPanel> {
public:
  TSensorWindow(TSensorQuad* AOwner, int32_t AIndex, std::vector<int32_t> AGroup, TColor AValueColor,
                TColor ATitleColor, TColor ATitleTextColor, TBoxWindow* ABoxWindow);
  ~TSensorWindow() override;

  int32_t Index;
  std::vector<int32_t> Group;  // ascending
  TColor ValueColor, TitleColor, TitleTextColor;
  TmyPanel* TitleBar;
  TmyLabel* MessageLabel;
  TButton* ActionButton;
  bool MessageBelowTitle = false;

  // The value lines of the last check and their width templates.
  int32_t LineCount = 0;
  std::array<std::string, MaxValueLines> LineTemplates;
  // As the last paint placed the lines.
  TDrawnLines Lines;
  bool NotAvailableShown = false;
  // The background of the last check's state.
  TTileState State = TTileState::InOrder;

  // The detected-versus-defined check; true when the tile is in order.
  bool CheckSensor();
  void SetTitle(const std::string& Text);
  void PlaceMessage(bool BelowTitle);
  void FitTitleFont();
  int32_t PositionAt(int32_t Y) const { return ::PositionAt(Lines, Y); }
  void ActionButtonClick();
  TSensorQuad* Pane() const { return pane_; }

  void Paint() override;
  void Resized() override;

private:
  // The facts of the group's positions, as the box window answers now.
  std::vector<TPositionFacts> Facts() const;
  void DrawValueLine(TCanvas& Canvas, int32_t P, int32_t Top, bool First);
  TBoxWindow* Box() const;

  TSensorQuad* pane_;
  std::unique_ptr<TBitmap> buffer_;
};

class TSensorQuad : public TQuad {
public:
  // The standing pane on the box window (nil: none), or one in Old's place.
  TSensorQuad(TComponent* Owner, TBoxWindow* ABoxWindow);
  TSensorQuad(TPaneServices* Old, TBoxWindow* ABoxWindow);
  ~TSensorQuad() override;

  // The box window while it is the open activity's; nil otherwise.
  TBoxWindow* BoxWindow() const;
  std::array<TSensorWindow*, MaxTiles> Tiles{};
  int32_t TileCount = 0;
  int32_t SelectedTile = 0;
  bool Active = false;
  std::array<bool, MaxTilePositions> ShownPositions{};
  int32_t PopupPosition = 0;
  TMenuItem* SensorSettingsItem = nullptr;
  TMenuItem* MeasurementSettingsItem = nullptr;
  TMenuItem* SetToZeroItem = nullptr;
  TMenuItem* SetToValueItem = nullptr;
  TMenuItem* ResetCalibrationItem = nullptr;
  TMenuItem* AdvancedSettingsItem = nullptr;
  uint32_t LastContextMenuTick = 0;
  bool ContextMenuHandled = false;

  void CheckAllSensors() override;
  void SelectSensor(int32_t Index) override;
  void TileDblClick(TSensorWindow& Tile);
  bool PositionShown(int32_t P) const;
  void SetPositionShown(int32_t P, bool Shown);
  bool CanHidePosition(int32_t P) const;
  // Marks every position of the group shown.
  void ShowGroup(const std::vector<int32_t>& Group);
  void LayoutTiles();

  // The pop-up menu for a control of a tile (nothing within 50 ms of the last one).
  void TilePopup(TControl& Control, TPoint ScreenAt);

  // The pop-up's commands on PopupPosition.
  void SensorSettingsClick();
  void SetToZeroClick();
  void SetToValueClick();
  void ResetCalibrationClick();
  void AdvancedSettingsClick();

  void UpdateQuad() override;
  void Tick() override;
  void BuildPopupMenu() override;
  bool UpdatePopupMenu() override;
  void BeforeDestruction() override;
  void Resized() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;

  // The sensor window at a position of the box window; nil when none.
  tactuatorwindow* SensorWindowAt(int32_t P) const;

private:
  void FillTiles();
  TBoxWindow* box_ = nullptr;
};

// The shift of the sensor window at P of Box (nil: none) that makes its reading now 0, or the
// value "Set to Value" asks for (nothing on Cancel).
void SetSensorToZero(TBoxWindow* Box, int32_t P);
void SetSensorToValue(TBoxWindow* Box, int32_t P);
