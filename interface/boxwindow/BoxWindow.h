#pragma once
// The box window of an activity: the interface description (tbox) with its driver binding, the
// sensor and actuator windows at its connector positions, and the shelf of slots holding the
// descriptions the activity brought along. It is built from the activity file, stores its part
// of the activity through TActivityBoxWindow, answers every per-position query of the program,
// connects and disconnects sensors, and is told of changes by window messages to its handle.
//
// Position windows are owned here; one that is freed leaves every position and list at once and
// is deleted after the outermost call into the box window.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/current/BoxWindowServices.h"
#include "drivers/kit/DriverInterface.h"
#include "interface/boxes/Box.h"
#include "interface/boxes/ChangeObject.h"
#include "interface/boxwindow/ActuatorWindow.h"
#include "interface/boxwindow/CEWindowObject.h"

class TFATElement;
class tActuator;
class tConfigFileBase;
struct TInterfaceServices;

inline constexpr int32_t MaxSlots = 32;

struct TPoint32 {
  int32_t x = 0, y = 0;
};

class TBoxWindow : public TChangeObject, public TCEWindowObject, public TActivityBoxWindow {
public:
  // Raises EAbort with SensorLoadError() set when the box or a connection cannot be built.
  TBoxWindow(TCEWindowObject* AParent, const std::string& BoxFileName, const std::string& ActivityFileName,
             int32_t AWidth, const std::string& Prefix, bool AskRetry, bool DescriptionOnly, bool UseDriver);
  ~TBoxWindow() override;

  platform::LRESULT WndProc(platform::UINT Msg, platform::WPARAM WParam, platform::LPARAM LParam) override;

  // TChangeObject's flag.
  bool GetChanged() const override { return TChangeObject::GetChanged(); }
  void ClearChanged() override { TChangeObject::ClearChanged(); }

  // The display road of every tick.
  void UpdateInputs();
  void Relayout();
  void ReseatPositionWindows();
  void FreeSensorWindowAt(int32_t P);
  void SetChannelAlias(const tActuator& D, int32_t P, int32_t OldChannel, int32_t OldFirstBit, int32_t OldCounters);

  // What a position offers.
  int32_t PositionCount() const override;
  std::string PositionName(int32_t P) const;
  bool IsInputPosition(int32_t P) const;
  bool HasChannelKindAt(int32_t P, uint32_t Mask) const;
  int32_t PositionAt(int32_t X, int32_t Y) const;
  int32_t GroupLeader(int32_t P) const;
  std::vector<int32_t> GroupPositions(int32_t P) const;
  int32_t GroupCount() const;
  bool AnalogEventSourceAt(int32_t P) const;
  bool DigitalEventSourceAt(int32_t P) const;
  bool TriggerOnCountersAt(int32_t P) const;
  bool TriggerOnStepCountersAt(int32_t P) const;
  bool CanBeSampleEventSource(int32_t P) const;
  bool CanBeTriggerSource(int32_t P) const;
  int32_t UseAsAvailability(int32_t P, int32_t Mode) const;
  bool CanUseAsAt(int32_t P, int32_t Mode, const tActuator& D) const;
  void InputVoltRangeAt(int32_t P, double& Low, double& High) const;
  void PowerRangeAt(int32_t P, double& Low, double& High) const;

  // What a position holds.
  bool IsConnected(int32_t P, bool AnyWindow) const override;
  bool IsSensorAt(int32_t P) const;
  tActuator* SensorDescriptionAt(int32_t P) const;
  tactuatorwindow* WindowAt(int32_t P) const;
  uint8_t SensorStateAt(int32_t P) const;
  int32_t HardwareChannelAt(int32_t P) const;
  int32_t FirstBitAt(int32_t P) const;
  int32_t LastConnectedPosition() const;
  std::string ChannelName(int32_t P) const;
  std::string ChannelShortName(int32_t P, bool NameOnly) const;
  int32_t PositionByName(const std::string& Text) const;
  std::unique_ptr<TFATElement> ChannelDescription(int32_t P, bool SkipWithoutMeter) const;
  TTriggerChannel ChannelRecordAt(int32_t P) const;
  std::string FormatValueAt(int32_t P, double AValue, bool WithValue, bool WithText, int32_t Decimals,
                            bool WithStateNumber, const std::string& NoValueText) const;
  double CurrentValueAt(int32_t P);
  bool HasCounterInUse() const;
  bool HasSensorWithoutCurrent() const;
  bool HasPowerSliderActuator() const;
  bool HasEventCalibration() const;
  bool HasFrequencyOrPeriod() const;
  bool HasPendingSettings() const { return false; }
  void ApplyPendingSettings() {}

  // The activity writer's accessors.
  uint8_t SlotOfPosition(int32_t P) const;
  bool FixAt(int32_t P) const;
  double ThresholdAt(int32_t P) const;
  uint8_t ThresholdUpAt(int32_t P) const;
  uint8_t UseAsAt(int32_t P) const;

  // Slots.
  bool SlotUsed(int32_t K) const;
  uint8_t SlotNumber(int32_t K) const;
  std::string SlotFileName(int32_t K) const;
  int32_t SlotOrdinal(int32_t K) const;
  int32_t UsedSensorSlots() const;
  int32_t UsedActuatorSlots() const;
  tActuator* SlotDescription(int32_t K) const;
  TEmptySensorPlace* Placeholder(int32_t K) const;
  tactuatorwindow* CreateSensorWindow(int32_t K, bool APinned, bool ADetected, int32_t P);

  // Measurement-wide.
  void ResetCounters();
  void ResetFrequencyPeriod();
  void SetMeasureMode(uint8_t Mode);
  void RefreshSensorWindows();
  void ResetEventCalibrations();
  void ReleaseInterface();
  bool ReconnectInterface();
  void DisableStandBy();
  void SetThresholdAt(int32_t P, double Level, uint8_t Direction);
  bool ThresholdToRaw(int32_t P, double& Level, uint8_t& Direction);
  int32_t AssignHardwareChannel(const tActuator& D, int32_t Hardware, int32_t FirstBit, int32_t CounterOffset) const;

  // Connecting.
  bool ConnectWindow(tactuatorwindow& W, int32_t& P, bool Moved, bool ApplyUnchanged, bool AskOnFailure,
                     uint32_t Flags);
  bool ConnectWindowAt(tactuatorwindow& W, int32_t& P, bool Moved, bool ApplyUnchanged, bool AskOnFailure) {
    return ConnectWindow(W, P, Moved, ApplyUnchanged, AskOnFailure, 31);
  }
  void DisconnectAt(int32_t P, bool Notify);
  void ApplyConnection(tactuatorwindow& W, int32_t P, uint32_t Flags);
  void SendThreshold(int32_t P, tactuatorwindow& W);
  void StepMotor(int32_t P, int8_t Direction);
  void SetPowerOutput(int32_t P, double AValue);
  void UpdateInputSensor(int32_t P);

  // Sensor detection: one pass, and what the sensor pane asks of it.
  void ApplyDetection();
  bool NothingDetectedAt(int32_t P) const;
  std::string DetectedTextAt(int32_t P) const;
  bool DetectedMatchesAt(int32_t P) const;
  bool DetectedIdAt(int32_t P, std::string& Identifier) const;
  bool EmptyCableAt(int32_t P) const;

  // The shelf.
  void LayoutShelf();
  void SetHideActuators(bool Flag);
  void FreeIdleSlots();
  // The first placeholder, in child order, of an empty slot of the kind; nil when all are taken.
  TEmptySensorPlace* FindFreePlaceholder(bool Sensor);

  // The window objects this box window owns, in child order.
  const std::vector<std::unique_ptr<tactuatorwindow>>& Children() const { return children_; }
  // Takes a new window; answers it.
  tactuatorwindow* Adopt(std::unique_ptr<tactuatorwindow> W);
  // Runs the window's destruction now and deletes it after the outermost call.
  void FreeWindow(tactuatorwindow& W);
  // The window of that handle among the children; nil when gone.
  tactuatorwindow* ChildOfHandle(platform::HWND Handle) const;
  bool Destroying() const { return destroying_; }
  TBoard* Board() const;

  // TActivityBoxWindow
  void SendActivityOptions() override;
  TBoxPositionSettings PositionSettings(int32_t P) const override;
  int32_t HighestSensorPosition() const override { return LastConnectedPosition(); }
  bool HideActuators() const override { return HideActuatorsFlag; }
  int32_t SensorSlotCount() const override { return SensorSlots; }
  int32_t ActuatorSlotCount() const override { return ActuatorSlots; }
  TBoxSlot Slot(int32_t K) const override;
  TSlotSet CollectUsedSlots() override;
  void ClearSlots(const TSlotSet& Set) override;
  void WriteSlotDescription(tConfigFileBase& File, int32_t K, int32_t N) override;
  void WriteBoxDescription(tConfigFileBase& File, const std::string& Prefix) override;
  TBoxAliases Aliases() const override;
  TObject* SensorAt(int32_t P) const override;
  TObject* SensorWindowAt(int32_t P) const override;
  uint8_t ConversionKind(const TObject* SensorWindow) const override;
  std::vector<std::string> StateTexts(const TObject* SensorWindow, bool Numbered) const override;
  // TBoxPositions
  bool ActuatorPosDesc(uint8_t P, TActuatorPosDesc& Desc) const override;
  void AddChannelsToMeasurement() const override;
  std::string ChannelName(uint8_t P) const override { return ChannelName(static_cast<int32_t>(P)); }
  std::string PositionLabel(uint8_t P) const override { return PositionName(P); }

  uint8_t MeasureMode = 0;
  bool HideActuatorsFlag = false;
  std::array<TPoint32, MaxSlots> SlotPlaces{};
  TPoint32 PictureOrigin{};
  std::array<TEmptySensorPlace*, MaxSlots> SlotPlaceholders{};
  std::unique_ptr<bool> DriverFlagCell;
  std::unique_ptr<tbox> box;
  // Owned, but for the slots CollectUsedSlots filled until ClearSlots.
  std::array<tActuator*, MaxSlots> Slots{};
  uint8_t ActuatorSlots = 0;
  uint8_t SensorSlots = 0;

private:
  // Counts the calls into the box window; the windows freed meanwhile go when the outermost ends.
  class TCall {
  public:
    explicit TCall(TBoxWindow& B) : b_(B) { ++b_.depth_; }
    ~TCall() {
      if (--b_.depth_ == 0) b_.EndCall();
    }
    TCall(const TCall&) = delete;
    TCall& operator=(const TCall&) = delete;
  
  private:
    TBoxWindow& b_;
  };
  struct TStoredEntry;
  void Build(const std::string& ActivityFileName, int32_t AWidth);
  void ReadStored(tConfigFileBase& F, bool Binary, bool Sensors, std::vector<TStoredEntry>& Entries);
  void ReadConnection(tConfigFileBase& F, bool Binary, int32_t AdHoc, int32_t P, std::vector<TStoredEntry>& Entries);
  void LayoutSlotPlaces(int32_t ClientWidth, int32_t ClientHeight);
  void FreeGrayNeighbours(int32_t P);
  void MakeGrayNeighbours(int32_t P, const tActuator& D);
  void GroupRule(int32_t Old, int32_t P);
  // Frees P's record and disconnects the window with notice, then sends it home.
  void TakeAway(int32_t P, tactuatorwindow& W);
  void RemoveDetected(int32_t P);
  int32_t FindSensorSlot(const tActuator& D);
  bool ConnectDetected(int32_t P, tActuator& D, bool ADetected);
  bool MeasurementHoldsValuesAt(int32_t P) const;
  void EndCall();
  platform::LRESULT ReplaceDescription(uint32_t Flags, tActuator* O, tActuator* N);
  void ReplaceWindow(tactuatorwindow& W, tActuator& N, uint32_t Flags, uint32_t ChangeFlags, TEmptySensorPlace* Home);
  platform::LRESULT ShelfMessage(platform::UINT Msg, platform::WPARAM WParam, platform::LPARAM LParam, bool& Handled);
  void Teardown();

  ::ActuatorPosDesc* Pos(int32_t P) const;
  tactuatorwindow* WindowRecordedAt(int32_t P) const;
  tactuatorwindow* DescribedWindowAt(int32_t P) const;

  std::vector<std::unique_ptr<tactuatorwindow>> children_;
  std::vector<std::unique_ptr<tactuatorwindow>> freed_;
  // Descriptions a replacement took that no slot holds.
  std::vector<std::unique_ptr<tActuator>> adopted_;
  int32_t depth_ = 0;
  bool destroying_ = false;
};

// The constructor with its abort turned into nil; the box window's width is the main window's
// client width - 6.
std::unique_ptr<TBoxWindow> CreateBoxWindow(TCEWindowObject* AParent, const std::string& BoxFileName,
                                            const std::string& ActivityFileName, const std::string& Prefix,
                                            bool AskRetry, bool DescriptionOnly, bool UseDriver);
// Sets the run-time clock's query of the open activity's board (through its box window) in the
// record; the composition root installs it.
void AddBoxWindowServices(TInterfaceServices& Services);

// True while a replacement runs: the shelf is not laid out meanwhile.
bool BoxWindowReplacing();

bool IsOtherSensor(const tActuator* A, const tActuator& B);
// The box window of the open activity; nil when none.
TBoxWindow* ActivityBoxWindowOfCurrent();
