#pragma once
// The main window of the device program: the six tool bars over the content panel that shows
// one pane at a time, the bottom bar with the run, stop, settings, keyboard, battery, sound,
// clock, screen and exit buttons, and the post office of the program's private messages, which
// it handles and relays to every standing pane. It starts the program (its creation and the
// start message), watches the activity list's folder, paints the start picture while no
// activity is open and decides whether the program may close.
//
// User-interface thread only, but for the folder watch's flag.
#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/lcl/Buttons.h"
#include "platform/lcl/ExtCtrls.h"
#include "platform/lcl/Menus.h"
#include "platform/lcl/StdCtrls.h"
#include "foundation/services/MainWindowServices.h"
#include "shell/forms/KestoGeneralForm.h"
#include "shell/mainwindow/model/Bridge.h"
#include "shell/mainwindow/model/ChangeNotices.h"
#include "shell/changes/model/SettingsNotices.h"
#include "shell/documents/model/RunBookkeeping.h"
#include "shell/panes/PaneHost.h"

class TActivity;
class TBoxWindow;
class TBoxWindowFrame;
class TChanDescription;
class TKwadrantIndeling;
class TMeasuredChannelMoves;
class TMeasurementRun;
class TTable;
class TPaneServices;
class TRunHost;
class TWaitRec;
class tActuator;
class tChangeWatchThread;

// The pane slots, one per tool-bar category; slot 6 stays empty.
enum : uint8_t { slotActivity = 0, slotSensors = 1, slotDiagram = 2, slotTable = 3, slotText = 4, slotPicture = 5 };
constexpr int PaneSlotCount = 7;
constexpr int ToolBarCount = 6;

class TMainWindow : public TKestoGeneralForm, public TPaneHost {
public:
  explicit TMainWindow(TComponent* AOwner);
  ~TMainWindow() override;

  // ---- the form's components ----------------------------------------------------------------
  TPanel* ContentPanel;
  TLabel* id_TitleText;
  // The tool bars in slot order: ActivityPanel, SensorsPanel, DiagramPanel, TablePan, TextPan,
  // PicturePan; each with its six category buttons and its combo box.
  std::array<TPanel*, ToolBarCount> ToolBars{};
  std::array<std::array<TSpeedButton*, ToolBarCount>, ToolBarCount> CategoryButtons{};
  std::array<TComboBox*, ToolBarCount> Combos{};
  TPanel* ActivityPanel;
  TComboBox* ActivityFiles;
  TComboBox* SensorsCombo;
  TComboBox* DiagramCombo;
  TComboBox* TableCombo;
  TComboBox* TextCombo;
  TComboBox* PictureCombo;
  TPanel* BottomBar;
  TSpeedButton* runButton;
  TSpeedButton* stopButton;
  TSpeedButton* MeasurementsSBtn;
  TSpeedButton* NewActButton;
  TSpeedButton* StepButton;
  TSpeedButton* stopDelayButton;
  TLabel* id_statusText;
  TSpeedButton* Keyboard;
  TSpeedButton* Sound;
  TSpeedButton* ScreenBtn;
  TSpeedButton* BatteryStatus;
  TLabel* id_TimeLabel;
  TSpeedButton* exitButton;
  TTimer* Timer;
  TTimer* Timer2;
  TTimer* Timer3;
  TTimer* dirTimer;
  // The spin glyphs of every dialog.
  std::unique_ptr<TBitmap> plusIm;
  std::unique_ptr<TBitmap> minusIm;
  // The pop-up menus by category (QuadKindToMenuIndex): ActivityMenu, SensorsMenu, GraphMenu,
  // Tablemenu, TextMenu, PictureMenu, EmptyQuadMenu.
  std::array<TPopupMenu*, 7> PaneMenus{};

  // ---- start-up (creation and the start message) ---------------------------------------------
  void FormCreate(TObject* Sender);
  // The formula keyword texts could not be loaded: the creation stopped and the window closes.
  bool KeywordsMissing = false;
  bool Started() const { return started_; }
  // The first parameter that is not a switch, opened with the "/A" flag.
  void OpenStartDocument(const std::string& FileName, bool NoLevel);
  void ShowStartPicture(std::unique_ptr<TBitmap> Picture, bool Flag);
  TBitmap* StartPicture() const { return startPicture_.get(); }
  void Timer3Timer(TObject* Sender);

  // ---- the bottom bar ----------------------------------------------------------------------
  void SetBarMode(uint8_t Mode);
  uint8_t BarMode() const { return barMode_; }
  void SetStatusText(const std::string& Text);
  void SetUserLevel(uint8_t Level);
  void SetSecondLevel(bool Flag);
  uint8_t UserLevel() const { return userLevel_; }
  // The title base, " - " and the document name (the base alone for an empty name); kept, not
  // shown.
  void ComposeTitle(const std::string& DocumentName);
  const std::string& ComposedTitle() const { return composedTitle_; }
  const std::string& TitleBase() const { return titleBase_; }
  bool DelayDone = true;
  void KeyboardClick(TObject* Sender);
  void BatteryStatusClick(TObject* Sender);
  void SoundClick(TObject* Sender);
  void id_TimeLabelClick(TObject* Sender);
  void ScreenBtnClick(TObject* Sender);
  void exitButtonClick(TObject* Sender);
  void TimerTimer(TObject* Sender);
  // Lowers the close lock by one with true, raises it with false; answers the new count.
  int32_t ChangeCloseLock(bool Lower);
  int32_t CloseLock() const { return closeLock_; }

  // ---- the measurement run (MainWindowRun.cpp) ------------------------------------------------
  void runButtonClick(TObject* Sender);
  void stopButtonClick(TObject* Sender);
  void StepButtonClick(TObject* Sender);
  void stopDelayButtonClick(TObject* Sender);
  void MeasurementSettingsClick(TObject* Sender);
  TMeasurementRun& Run() const { return *run_; }

  // ---- messages -----------------------------------------------------------------------------
  platform::LRESULT WndProc(platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam) override;
  // Sends the message to the pane of every set slot, in slot order; the OR of their answers.
  platform::LRESULT BroadcastToPanes(platform::UINT Msg, platform::WPARAM WParam, platform::LPARAM LParam);
  void RememberChanges(bool Begin);
  void RefreshActivityTree();
  void CloseActivityDeferred();
  platform::UINT BridgeMessage() const { return bridgeMessage_; }

  // ---- pane slots and tool bars --------------------------------------------------------------
  TPaneServices* Slot(int Index) const { return slots_.at(static_cast<size_t>(Index)); }
  uint8_t CurrentPaneIndex() const { return currentPane_; }
  TPanel* CurrentBar() const { return currentBar_; }
  void ShowPane(uint8_t Index);
  void ShowCurrentPane() override { ShowPane(currentPane_); }
  void SelectPaneBar(TPanel* Bar, uint8_t Index);
  void CategoryClick(uint8_t Index);
  void SlotButtonClick(TObject* Sender);
  void Image2Click(TObject* Sender);
  void ShowComboItem(TComboBox* Combo, uint8_t Index);
  void TextComboSelect(TObject* Sender);
  void PictureComboSelect(TObject* Sender);
  void SensorsComboSelect(TObject* Sender);
  void AllCombosCloseUp(TObject* Sender);
  void ClearToolbarCombos() override;
  void ShowCurrentPaneButtons();
  // ---- what the panes ask of it (MainWindowPanes.cpp) ----
  void RefreshPaneButtons(TKestoGeneralPanel* Pane) override;
  int32_t SlotOfPane(const TPaneServices* Pane) const override;
  TPaneServices* PaneInSlot(int32_t Index) const override;
  TComboBox* ToolbarCombo(int32_t Index) const override;
  TSpeedButton* RunButton() const override { return runButton; }
  // The definition dialogs of a new diagram and table; the item made is shown.
  void NewDiagramClick() override;
  void NewTableClick() override;
  void SelectPaneBar(int32_t Index) override;
  TPaneServices* ReplaceSlotPane(int32_t Index, uint8_t Kind, TObject* Item) override;
  void CloseMainWindow() override { Close(); }
  void OpenActivityCommand() override { OpenActivityDialogAndOpen(); }
  void NewActivityCommand() override { NewActivityClick(); }
  void OpenProjectCommand() override { OpenActivityItemClick(this); }
  void CloseActivityCommand(bool ReloadList, bool AskToSave, bool NewFolder) override;
  void SaveCommand() override { SaveResults(); }
  void SaveAsCommand() override { SaveResultsAs(); }
  void NewNotesCommand() override { NewNotesClick(this); }
  void AddPictureCommand() override { AddPictureFileClick(this); }
  bool OpeningActivity() const override { return Opening; }
  int32_t QuadCount() const;
  // 1 .. QuadCount; any other index raises "Internal error -- bad index in getQuad".
  TPaneServices* GetQuad(int32_t Index) const;
  void SetQuad(int32_t Index, TPaneServices* Pane);
  int32_t QuadIndexOf(const TPaneServices* Pane) const;
  void StoreBackAll();
  bool CanSaveAll(bool Flag);
  void ResetStandingPanes();
  void ShowNoActivityLayout();
  void ShowActivityLayout();
  int32_t TopBarHeight() const;
  int32_t BottomBarHeight() const;
  // A pane of the page kind on Item: in place of Old when given, else in the content panel. The
  // installed creator makes it; without one the stand-in does.
  TPaneServices* MakePane(uint8_t Kind, TPaneServices* Old, TObject* Item);
  // The pop-up menu of a page kind.
  TPopupMenu* PaneMenu(uint8_t Kind) const override;

  // ---- folder watch and activity list --------------------------------------------------------
  void FillActivityList(const std::string& Folder) override;
  void dirTimerTimer(TObject* Sender);
  void ActivityFilesSelect(TObject* Sender);
  void SetCurrentFolder(const std::string& Folder);
  void ShowFolderStart();
  void StopFolderWatch();
  // The folder watch's flag, read under its lock.
  bool FolderChanged();
  const tChangeWatchThread* WatchThread() const { return watch_.get(); }

  // ---- start picture, exceptions and closing ---------------------------------------------------
  void FormPaint(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void FormDestroy(TObject* Sender);
  void HandleFinalException(std::exception_ptr E);
  bool Quitting() const { return quitting_; }
  bool ResourcesWarned = false;

  // ---- documents: opening, saving, closing, the idle tick (MainWindowDocuments.cpp) -------------
  // The open activity's box window; nil without one.
  TBoxWindow* BoxWindow() const;
  // The open dialog for activities (Preset: the name it starts on); opens what it chose.
  void OpenActivityDialogAndOpen(const std::string& Preset = {});
  void OpenActivity(const std::string& FileName, bool InterfaceFlag);
  void FitMethodToInterface(bool Notify);
  void ClearUnsupportedOptions();
  void SetUpTimeChannel();
  void ChannelValueRange(int32_t Channel, double& Minimum, double& Maximum) const;
  void RecreateSensorPane();
  void OutputsOff();
  void SendOptionsToDriver();
  void CreateActivityPanes(const std::string& DocumentName);
  bool SaveDocument(bool Ask, int32_t Kind, int32_t Filter, const std::string& Folder, const std::string& Name,
                    bool AsCopy);
  bool SaveResultsAs();
  bool SaveResults();
  bool ActivityModified() const;
  void ClearChangeMarks();
  // False when the user keeps it, a save failed, or a run is going on; true when none is open.
  bool CloseActivity(bool ShowStartScreen, bool AskToSave, const std::string& NewFolder);
  void MakeNewQuad(TPaneServices* Pane, const TKwadrantIndeling& Description);
  uint16_t PollInterval() const;
  void StartPollTimer();
  void Timer2Timer(TObject* Sender);
  void RefreshPanes();
  void TickPanes();
  void ResetRun();
  void RunDetection();
  void SelectPointIndex(int32_t Index);
  void ResetPointIndex() { SelectPointIndex(0); }
  double RawRunTime(bool Measured);
  double RunTime(bool Measured);
  TChannelInfo ChannelInfo(uint8_t Kind, uint16_t Number, const std::string& Name, bool Normalize = false) const;
  uint8_t ChannelKindCode(const TChanDescription& Source) const;
  double ChannelValueAt(const TChanDescription& Source);
  double ChannelValueNow(const TChanDescription* Source) const override;
  int32_t ExpectedPointCount() const;
  void EraseAllValuesClick() override;
  void EraseAllValues();
  void DeletePreviousRunsClick() override;
  void MeasurementSettingsCommand() override { MeasurementSettingsClick(nullptr); }
  void OpenActivityItemClick(TObject* Sender);
  void NewNotesClick(TObject* Sender);
  void AddPictureFileClick(TObject* Sender);
  bool IsResultDocument() const;
  void SetAlwaysMonitor(bool Value);
  void SetBoxMeasureMode();
  // Set while an activity is opened or made.
  bool Opening = false;
  bool BuildingBoxWindow = false;
  bool Detecting = false;
  int32_t DetectionCountdown = 0;
  int32_t LastRowCount = 0;
  int32_t EventChannelIndex = -1;
  bool FirstPointSeen = false;
  // Set while the options dialog of a new activity is open.
  bool NewActivityOptionsOpen = false;
  TRunTimeState RunClock;
  // The file the activity open dialog starts on.
  std::string LastOpenedFile;

  // ---- changes to the open activity (MainWindowChanges.cpp) ------------------------------------
  // The settings dialog or a preset: edits the activity's options and the interface name;
  // false when cancelled.
  using TSettingsCallback = std::function<bool(TActivity& Activity, std::string& InterfaceName, bool NewActivity)>;
  void ActivityOptionsClick();
  bool ChangeActivitySettings(const TSettingsCallback& Callback, bool GiveUp, bool Force);
  void ReplaceInterface(const std::string& Name, bool InterfaceFlag);
  bool TransferSensors(TBoxWindow* Old, TBoxWindow* New);
  void RemoveInterface();
  void RemoveChannelElements(uint8_t Kind, uint16_t Number, const std::string& Name);
  void RemoveDataSource(uint8_t Kind, uint16_t Number, const std::string& Name);
  // Keeps the event source and its threshold valid for the sensor at Position.
  void AdjustEventSource(int32_t Position, bool Reset);
  void NewActivityClick();
  void NewActivitySetUp();
  // The bottom bar's button: the activity pane's new-activity command.
  void NewActButtonClick();
  // The frame of the open activity's box window on the device screen; nil without one.
  TBoxWindowFrame* BoxWindowFrame() const { return boxFrame_; }
  void FollowBoxWindow();
  bool BoxWindowBusy = false;
  // The box window being set up while sensors move to it; nil otherwise.
  TBoxWindow* PendingBoxWindow = nullptr;
  TProtectedChannels ProtectedChannels;

  // ---- channel changes (MainWindowChannels.cpp) ----------------------------------------------
  // Default elements and panes of Old follow to New.
  void ReplaceDefaults(const TChanDescription& Old, const TChanDescription& New);
  void NamedChannelChanged(uint8_t Kind, const std::string& Name, uint16_t Number);
  // Protects the channels at Positions and remembers the panes showing them; the end rebuilds
  // those panes and lifts the protection.
  void BeginChannelChange(const std::set<int32_t>& Positions);
  void EndChannelChange();

  // ---- services the other subsystems call ---------------------------------------------------
  // Position 0: the time channel's object; else the box window's sensor there; nil without one.
  TObject* ChannelObject(uint16_t Number) const;
  // 0 for the time channel's name, else the box window's position of that name; -1 when none.
  int32_t ChannelIndexByName(const std::string& Name) const;
  tActuator* TimeChannelSensor() const { return timeSensor_.get(); }
  const TChanDescription* TimeChannel() const { return timeChannel_.get(); }
  double TimeScale = 1.0;
  bool TriggerArmed = true;
  // The folder results are proposed in.
  std::string ResultsFolder;

protected:
  void DoClose(TCloseAction& Action) override;
  void Paint() override;

private:
  void MakeComponents();
  void MakeToolBar(int Index, const char* Name, const char* Combo);
  void MakeBottomBar();
  void StartMessage();
  void HandleWaitRec(const TWaitRec& Rec);
  void PaneClosing(TPaneServices* Pane);
  void SetFolderFlag(bool Value);
  bool IsActivityElement(const TObject* Item) const;
  void Retire(TPaneServices* Pane);
  void FreeRetired();
  void ApplyBarMode();
  platform::LRESULT MeasurementOptionsChanged(platform::WPARAM WParam, platform::LPARAM LParam);
  platform::LRESULT FormulaLanguageChanged(platform::WPARAM WParam, platform::LPARAM LParam);
  platform::LRESULT QueryConnectionChange(platform::WPARAM WParam, platform::LPARAM LParam);
  void RecomputeFormulas();
  platform::LRESULT SensorChanged(platform::WPARAM WParam, platform::LPARAM LParam);
  bool UpdateColumnsOf(TTable& Table, uint8_t Kind, uint16_t Number, uint8_t Flags);
  platform::LRESULT ChannelMoved(platform::WPARAM WParam, platform::LPARAM LParam);
  void MoveChannel(TActivity& Activity, uint16_t From, uint16_t To, uint16_t MoveFlags);
  platform::LRESULT ChannelMovesDone(platform::WPARAM WParam, platform::LPARAM LParam);
  void InstallDocumentServices();
  bool tickBusy_ = false;
  void WireRunButtons();
  void ReleaseRun();

  std::array<TPaneServices*, PaneSlotCount> slots_{};
  std::vector<TPaneServices*> retired_;
  uint8_t currentPane_ = 0;
  TPanel* currentBar_ = nullptr;
  uint8_t barMode_ = 0;
  uint8_t userLevel_ = 0;
  bool secondLevel_ = false;
  std::string titleBase_;
  std::string composedTitle_;
  int32_t closeLock_ = 1;
  bool started_ = false;
  bool quitting_ = false;
  bool created_ = false;
  platform::UINT bridgeMessage_ = 0;
  TBridgeState bridge_;
  std::unique_ptr<TChangeNotices> changes_;
  std::unique_ptr<TBitmap> startPicture_;
  bool startPictureFlag_ = false;
  std::unique_ptr<TBitmap> paintBuffer_;
  std::unique_ptr<tActuator> timeSensor_;
  std::unique_ptr<TChanDescription> timeChannel_;
  std::mutex folderLock_;
  bool folderChanged_ = false;
  std::unique_ptr<tChangeWatchThread> watch_;
  std::unique_ptr<TRunHost> runHost_;
  std::unique_ptr<TMeasurementRun> run_;
  std::unique_ptr<TMeasuredChannelMoves> channelMoves_;
  struct TChangingPane {
    uint8_t PageKind;
    size_t Slot;
    uint16_t Position;
  };
  std::vector<TChangingPane> changingPanes_;
  TBoxWindowFrame* boxFrame_ = nullptr;
  void FreeBoxWindowFrame();
};

// The one main window while it exists; nil before and after.
TMainWindow* MainWindow();
