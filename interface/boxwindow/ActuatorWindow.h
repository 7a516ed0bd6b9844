#pragma once
// Position windows: the small window of one sensor or actuator inside the box window, at a
// connector position or waiting on the slot shelf at its slot's placeholder. It keeps the
// per-connection settings (calibration choice, use-as mode, threshold, counter, frequency and
// period options, state texts, zero shift, event calibration) and the last reading. The
// placeholders mark a slot on the shelf (TEmptySensorPlace, TEmptyActuatorPlace) or a position
// whose bits a multi-bit description elsewhere uses (TGrayPlace).
//
// The box window owns every position window; the windows are made through the Create functions
// below, which hand them to it before their initialisation talks to it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/services/Palette.h"
#include "interface/boxes/Box.h"
#include "interface/boxwindow/CEWindowObject.h"
#include "interface/calibration/CalibrationRec.h"

class TBoxWindow;
class TEmptySensorPlace;
class tActuator;

// Brushes of position windows.
namespace PositionBrush {
TColor A();  // palette entry 7
inline constexpr TColor B = 0xB3D5B0;
inline constexpr TColor C = 0xE2B4A4;
inline constexpr TColor D = 0x70CCFC;
inline constexpr TColor E = 0xD88EAD;
}  // namespace PositionBrush

inline constexpr int32_t PositionWindowWidth = 46, PositionWindowHeight = 34;
inline constexpr int32_t GrayPlaceWidth = 44, GrayPlaceHeight = 32;

class tactuatorwindow : public TCEWindowObject, public TPositionWindowLink {
public:
  // A window on the shelf, sent to its placeholder.
  static tactuatorwindow* CreateEmpty(TBoxWindow& Box, tActuator* D, bool PinRequest, TEmptySensorPlace* Home);
  // A window at the given place, then at Position.
  static tactuatorwindow* Create(TBoxWindow& Box, tActuator* D, bool PinRequest, bool ADetected,
                                 TEmptySensorPlace* Home, int32_t ALeft, int32_t ATop, int32_t APosition);
  ~tactuatorwindow() override;

  // The reading and the description shown; placeholders answer their own.
  virtual double GetValue() const;
  virtual tActuator* GetDescription() const { return Description_; }
  virtual bool IsPlaceholder() const { return false; }

  // TPositionWindowLink
  tActuator* Description() const override { return GetDescription(); }
  uint8_t EffectiveKind() const override { return ConversionKind(); }
  uint8_t UseAs() const override { return UseAs_; }
  uint8_t FrequencyUnit() const override { return FrequencyUnit_; }
  uint8_t PeriodUnit() const override { return PeriodUnit_; }
  void SetRaw(int32_t ARaw, uint8_t APowerLevel, bool Redraw) override;
  void SetValue(double AValue, bool Redraw, bool Calibrate) override;

  TBoxWindow& Box() const { return *box_; }
  uint8_t ConversionKind() const;
  bool IsFixed() const { return HomePlace != nullptr; }
  void SetPosition(int32_t P);
  void SetUseAs(uint8_t Mode) { UseAs_ = Mode; }
  void SetFrequencyUnit(uint8_t Unit) { FrequencyUnit_ = Unit; }
  void SetPeriodUnit(uint8_t Unit) { PeriodUnit_ = Unit; }

  std::string FormatValue(bool WithValue, bool WithText, int32_t Decimals, bool WithStateNumber,
                          const std::string& NoValueText) const;
  std::vector<std::string> StateTexts(bool Numbered) const;
  std::string GetUnit() const;
  std::string GetQuantity() const;
  int32_t GetDecimals() const;
  double GetMinValue() const;
  double GetMaxValue() const;
  int32_t DriverCalibrationNumber() const;
  void SetCalibrationIndex(int32_t C);
  void UpdateHint();
  void UpdateColors();
  void Refresh();
  void Reset();
  // May free the window (one without home placeholder); the box window frees it after the
  // outermost call.
  void GoHome();
  void SetZeroShift(double Wanted);
  void ClearZeroShift();
  void ResetEventCalibration();
  void UpdateEventCalibration();
  bool ConvertThreshold(double& Level, uint8_t& Direction);

  uint8_t PowerLevel = 0;
  int32_t Position = 0;
  int32_t CalibrationIndex = 0;
  bool Visited = false;
  bool Pinned = false;
  bool Detected = false;
  int32_t Raw = 0;
  double Value = 0.0;
  double RawValue = 0.0;
  bool Dirty = true;
  TColor Brush = 0;
  TColor BaseBrush = 0;
  double MinForFrequency = 0.0, MaxForFrequency = 1000.0;
  double MinForPeriod = 0.0, MaxForPeriod = 10.0;
  uint8_t FrequencyDecimals = 2;
  std::string FrequencyQuantity, DigitalQuantity;
  uint8_t PeriodDecimals = 2;
  std::string PeriodQuantity;
  double MaxForCounter = 100.0;
  bool MaxForCounterSet = false;
  std::string CounterQuantity, CounterUnit;
  bool CounterQuantitySet = false, CounterUnitSet = false;
  double Threshold = 0.0;
  uint8_t ThresholdUp = 2;
  uint8_t LastPeriodThresholdDir = 0;
  uint8_t Decimals = 0;
  int32_t EventCal = 1;
  double EventCalEquals = 1.0;
  double Shift = 0.0;
  int32_t EventCalPeriod = 0;
  std::unique_ptr<tCalibrationRec> EventCalibration;
  std::string OnValue, OffValue;
  bool ExtraShiftSet = false;
  double ZeroShift = 0.0;
  double ExtraShiftX = 0.0;
  double ExtraShiftY = 0.0;
  bool SuppressCurrent = false;
  TEmptySensorPlace* HomePlace = nullptr;

protected:
  tactuatorwindow(TBoxWindow& Box, tActuator* D);
  // The shared initialisation, once the box window holds the window.
  void Initialise(bool PinRequest, bool ADetected, TEmptySensorPlace* Home, bool GoesHome);
  // Sends to the box window while it exists and is not being destroyed; 0 otherwise.
  platform::LRESULT SendToBox(platform::UINT Msg, platform::WPARAM WParam, platform::LPARAM LParam) const;

private:
  friend class TBoxWindow;
  // The destruction's notices (disconnection, uses, shelf), run by the box window when it frees
  // the window.
  void Release();

  TBoxWindow* box_;
  tActuator* Description_;
  uint8_t UseAs_ = 0;
  uint8_t FrequencyUnit_ = 0;
  uint8_t PeriodUnit_ = 3;
  bool released_ = false;
};

// The settings a position window carries to the window that takes its place: ranges, texts,
// units, threshold, event calibration and output values.
void CopyWindowSettings(const tactuatorwindow& From, tactuatorwindow& To);

class TEmptySensorPlace : public tactuatorwindow {
public:
  static TEmptySensorPlace* Create(TBoxWindow& Box, int32_t ALeft, int32_t ATop, uint8_t ASlot);
  double GetValue() const override { return 0.0; }
  // The description now in the box window's slot; nil when empty.
  tActuator* GetDescription() const override;
  bool IsPlaceholder() const override { return true; }
  virtual bool IsActuatorPlace() const { return false; }

  uint8_t Slot;

protected:
  TEmptySensorPlace(TBoxWindow& Box, uint8_t ASlot);
};

class TEmptyActuatorPlace : public TEmptySensorPlace {
public:
  static TEmptyActuatorPlace* Create(TBoxWindow& Box, int32_t ALeft, int32_t ATop, uint8_t ASlot);
  bool IsActuatorPlace() const override { return true; }

private:
  TEmptyActuatorPlace(TBoxWindow& Box, uint8_t ASlot) : TEmptySensorPlace(Box, ASlot) {}
};

class TGrayPlace : public tactuatorwindow {
public:
  static TGrayPlace* Create(TBoxWindow& Box, int32_t ALeft, int32_t ATop, int32_t APosition);
  double GetValue() const override { return 0.0; }
  bool IsPlaceholder() const override { return true; }

private:
  explicit TGrayPlace(TBoxWindow& Box) : tactuatorwindow(Box, nullptr) {}
};

// After an opening failed: the pending load error (not 10) as text 11000 + code with the file
// concerned, caption 249; the code becomes 0.
void ShowPendingHardwareError();
