#pragma once
// The sensor dialogs: "Sensor Settings" (range, shown in the tile, set to zero or to a value,
// reset, calibrate) for the correctly connected analog sensors of the interface, "Set to Value"
// and "User Calibration" at up to four points. They act at once on the interface's sensor
// windows and on the driver's user calibration. A sensor window is looked up at every use: a
// detection may free it while a dialog is open.
#include <QPointer>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "measure_ui/sensors/model/UserCalibration.h"
#include "shell/controls/MyTabsU.h"
#include "shell/dialogs/KestoDialog.h"

class TBoard;
class TBoxWindow;
class TSensorQuad;
class tactuatorwindow;

// The box window while it is the open activity's; nil otherwise.
TBoxWindow* LiveBoxWindow(TBoxWindow* Box);
// The sensor window with a description at P of a live box window; nil when none.
tactuatorwindow* LiveSensorWindow(TBoxWindow* Box, int32_t P);

class TSetToValueDlg : public TKestoDialog {
public:
  TSetToValueDlg(double* AValue, std::string AUnit, int32_t ADecimals);

  TLabel* Label1;
  TEdit* idValue;
  TLabel* Label2;
  double* Value;
  std::string Unit;
  int32_t Decimals;

  void AfterCreate() override;
  void TransferData(uint16_t Direction) override;
};

class TSensorSettingsDlg : public TKestoDialog {
public:
  TSensorSettingsDlg(TSensorQuad* AOwner, int32_t APosition, TBoxWindow* ABoxWindow);
  ~TSensorSettingsDlg() override;

  TLabel* Label1;
  TLabel* id_SensorName;
  TCheckBox* ch_Enabled;
  TLabel* Label3;
  TComboBox* RangesCombo;
  TButton* bu_SetToZero;
  TButton* bu_SetTo;
  TButton* bu_reset;
  TButton* bu_adv;
  TLabel* Label2;
  TLabel* id_ValueLabel;
  TTimer* Timer1;
  TMyTabs* Tabs = nullptr;

  int32_t InitialPosition;
  int32_t CurrentPosition = 0;
  std::vector<int32_t> Positions;
  int32_t PreviousRangeIndex = 0;
  bool RangeChanging = false;

  void Setup() override;
  void SelectPosition(int32_t P);
  void UpdateValue();
  void RangeChange();
  void EnabledClick();
  void SetToZeroClick();
  void SetToClick();
  void ResetClick();
  void AdvClick();
  // Whether the current run holds values of the sensor at P.
  static bool HasMeasuredData(int32_t P);
  // The owner pane while it lives; nil once it is gone.
  TSensorQuad* Pane() const;

private:
  TBoxWindow* Box() const { return LiveBoxWindow(box_); }
  tactuatorwindow* Window() const { return LiveSensorWindow(box_, CurrentPosition); }
  void AskAndApplyRange(const std::vector<int32_t>& Group, bool ApplyToGroup);
  TBoxWindow* box_;
  TSensorQuad* pane_;
  QPointer<QWidget> paneWidget_;
  bool filling_ = false;
};

// The driver's user calibration calls of a live box window's board.
class TBoardCalibration : public TCalibrationDriver {
public:
  explicit TBoardCalibration(TBoxWindow* ABox) : box_(ABox) {}
  uint8_t PointCount(int32_t Channel) override;
  bool HasCalibration(int32_t Channel) override;
  bool Start(int32_t Channel, double (&References)[4]) override;
  bool SetPoint(int32_t Channel, int32_t Point, double Value) override;
  bool Finish(int32_t Channel) override;
  bool Delete(int32_t Channel) override;

private:
  TBoard* Board() const;
  TBoxWindow* box_;
};

class TAdvancedSettings : public TKestoDialog {
  TBoxWindow* box_;
  TBoardCalibration boardDriver_;

public:
  // Driver: the calls it makes (nil: those of the box window's board).
  TAdvancedSettings(TComponent* AOwner, int32_t APosition, TBoxWindow* ABoxWindow,
                    TCalibrationDriver* Driver = nullptr);

  TLabel* Label1;
  TLabel* lb_Defined;
  TLabel* lb_None;
  TLabel* lb_Cannot;
  std::array<TLabel*, MaxCalibrationPoints> RowLabels{};
  std::array<TEdit*, MaxCalibrationPoints> Edits{};
  std::array<TButton*, MaxCalibrationPoints> SetButtons{};
  TButton* bu_Reset;
  TButton* bu_Set;
  TButton* bu_Factory;
  TLabel* Label6;
  TLabel* id_ValueLabel;
  TTimer* Timer1;

  int32_t Position;
  TUserCalibration Calibration;

  void AfterCreate() override;
  void Setup() override;
  void RestartCalibration();
  void UpdateButtons();
  void UpdateValue();
  void EditChange(int32_t Row);
  void SetClick(int32_t Row);
  void ConfirmClick();
  void FactoryClick();
  // True (and the dialog closing without storing) when the sensor at the position is no longer
  // the one the calibration began with.
  bool SensorSwapped();

private:
  // The controls as the calibration stands.
  void ShowState();
  void WithHourGlass(bool (TUserCalibration::*Step)());
  // The description file of the sensor being calibrated; empty: none.
  std::string sensor_;
};
