#include "shell/mainwindow/MainWindowU.h"

#include <QImage>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <utility>

#include "data/tables/FAT.h"
#include "data/measurement/ChanDescription.h"
#include "data/measurement/MeasureColl.h"
#include "data/measurement/TimeUnits.h"
#include "data/services/DataServices.h"
#include "foundation/services/Paths.h"
#include "data/tables/ColumnCollection.h"
#include "data/tables/TabDiagColl.h"
#include "data/tables/Table.h"
#include "data/tables/TableNotices.h"
#include "document/activity/Activity.h"
#include "document/file/FileTypes.h"
#include "document/settings/Project.h"
#include "document/settings/CommandLine.h"
#include "document/settings/ProgramSettings.h"
#include "foundation/collections/WaitRec.h"
#include "foundation/services/MainWindowServices.h"
#include "foundation/services/RunFlags.h"
#include "foundation/text/LanTXTtype.h"
#include "foundation/text/LanguageFile.h"
#include "foundation/text/Langs.h"
#include "foundation/conversion/NumberText.h"
#include "interface/boxes/BoardList.h"
#include "interface/driver/Board.h"
#include "interface/sensors/Actuator.h"
#include "platform/ce/DebugOutput.h"
#include "platform/ce/FileSystem.h"
#include "platform/rtl/Beep.h"
#include "platform/rtl/Exceptions.h"
#include "platform/win/ExceptionRouting.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"
#include "shell/controls/MySpeedButtonU.h"
#include "shell/dialogs/ActivityIODlg.h"
#include "shell/dialogs/BackLightDlgU.h"
#include "shell/dialogs/KestoDialog.h"
#include "shell/input/InputPanels.h"
#include "shell/mainwindow/Creators.h"
#include "shell/mainwindow/Glyphs.h"
#include "shell/mainwindow/StandInQuad.h"
#include "shell/panes/EmptyQuad.h"
#include "shell/panes/PaneMenus.h"
#include "shell/mainwindow/model/BarModes.h"
#include "shell/mainwindow/model/DataVolume.h"
#include "shell/mainwindow/model/DocumentTypes.h"
#include "shell/mainwindow/model/FolderWatch.h"
#include "shell/mainwindow/model/StartPictures.h"
#include "shell/panes/PaneServices.h"
#include "shell/panes/model/ActivityItems.h"
#include "shell/changes/model/ChannelMoves.h"
#include "shell/run/model/MeasurementRun.h"
#include "shell/run/model/RunHost.h"
#include "shell/utilities/UiUtilities.h"
#include "shell/utilities/WindowServices.h"

namespace {

TMainWindow* gMainWindow = nullptr;

constexpr uint32_t kBeepExclamation = 0x30;
constexpr TColor kStartBackground = 0xF6EEE7;

struct TBarDesign {
  const char* Bar;
  const char* Combo;
  const char* Own;      // the bar's own category button
  const char* Glyph;
};
// In slot order.
constexpr TBarDesign kBars[ToolBarCount] = {
    {"ActivityPanel", "ActivityFiles", "Activ2", "activity"}, {"SensorsPanel", "SensorsCombo", "Sens2", "sensors"},
    {"DiagramPanel", "DiagramCombo", "Diag2", "diagram"},     {"TablePan", "TableCombo", "Tabl2", "table"},
    {"TextPan", "TextCombo", "Text2", "text"},                {"PicturePan", "PictureCombo", "Pic2", "picture"}};
// The activity bar's buttons of the other categories.
constexpr const char* kActivityBarOthers[ToolBarCount] = {"", "Activ3", "Activ4", "Activ5", "Activn6", "Activ7"};

TSpeedButton* MakeButton(TComponent* owner, TWinControl* parent, const std::string& name, const char* glyph,
                         TRect bounds) {
  auto* b = new TSpeedButton(owner);
  b->SetName(name);
  b->SetParent(parent);
  b->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
  b->SetFlat(true);
  if (glyph && *glyph) b->SetGlyph(MakeGlyph(glyph).get());
  return b;
}

// Hours and minutes of the local time.
std::string ClockText() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", local.tm_hour % 100, local.tm_min % 100);
  return text;
}

QImage ToQImage(const platform::Image& image) {
  QImage q(image.width, image.height, QImage::Format_RGB32);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const uint8_t* p = image.Pixel(x, y);
      q.setPixel(x, y, qRgb(p[0], p[1], p[2]));
    }
  return q;
}

std::unique_ptr<TBitmap> BitmapOf(const std::optional<platform::Image>& image) {
  if (!image || image->width <= 0 || image->height <= 0) return nullptr;
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetImage(ToQImage(*image));
  return bitmap;
}

std::string FolderOfFile(const std::string& path) {
  const size_t at = path.find_last_of('\\');
  return at == std::string::npos ? std::string() : path.substr(0, at);
}

std::string FileNameOfPath(const std::string& path) {
  const size_t at = path.find_last_of('\\');
  return at == std::string::npos ? path : path.substr(at + 1);
}

bool ManualMethod(const toptionsrec& o) { return o.Kind == 1 && (o.NewFreqUnit == 3 || o.NewFreqUnit == 4); }

bool Running() { return RunActive() || InterfaceStarted(); }

}  // namespace

TMainWindow* MainWindow() { return gMainWindow; }

// ---- construction ---------------------------------------------------------------------------

TMainWindow::TMainWindow(TComponent* AOwner) : TKestoGeneralForm(AOwner) {
  SetName("MainWindow");
  SetBorderStyle(bsNone);
  SetBounds(0, 0, 320, 240);
  KeyPreview = true;
  MakeComponents();
  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnPaint = [this](TObject* s) { FormPaint(s); };
  OnDestroy = [this](TObject* s) { FormDestroy(s); };
  gMainWindow = this;
  SetPaneHost(this);
}

void TMainWindow::MakeComponents() {
  ContentPanel = new TPanel(this);
  ContentPanel->SetName("ContentPanel");
  ContentPanel->SetParent(this);
  ContentPanel->SetBounds(0, 24, 320, 190);
  ContentPanel->BevelOuter = bvNone;
  ContentPanel->SetVisible(false);

  for (int i = 0; i < ToolBarCount; ++i) MakeToolBar(i, kBars[i].Bar, kBars[i].Combo);
  ActivityPanel = ToolBars[slotActivity];
  ActivityFiles = Combos[slotActivity];
  SensorsCombo = Combos[slotSensors];
  DiagramCombo = Combos[slotDiagram];
  TableCombo = Combos[slotTable];
  TextCombo = Combos[slotText];
  PictureCombo = Combos[slotPicture];
  ActivityFiles->OnSelect = [this](TObject* s) { ActivityFilesSelect(s); };
  SensorsCombo->OnSelect = [this](TObject* s) { SensorsComboSelect(s); };
  DiagramCombo->OnSelect = [this](TObject*) { ShowComboItem(DiagramCombo, slotDiagram); };
  TableCombo->OnSelect = [this](TObject*) { ShowComboItem(TableCombo, slotTable); };
  TextCombo->OnSelect = [this](TObject* s) { TextComboSelect(s); };
  PictureCombo->OnSelect = [this](TObject* s) { PictureComboSelect(s); };
  ToolBars[slotDiagram]->OnClick = [this](TObject* s) { Image2Click(s); };

  id_TitleText = new TLabel(this);
  id_TitleText->SetName("id_TitleText");
  id_TitleText->SetParent(this);
  id_TitleText->SetAutoSize(false);
  id_TitleText->Alignment = taCenter;
  id_TitleText->SetBounds(0, 26, 320, 18);

  MakeBottomBar();

  Timer = new TTimer(this);
  Timer->SetName("Timer");
  Timer->SetInterval(25000);
  Timer->SetOnTimer([this](TObject* s) { TimerTimer(s); });
  Timer2 = new TTimer(this);
  Timer2->SetName("Timer2");
  Timer2->SetEnabled(false);
  Timer2->SetInterval(ProgramSettings().PollIntervalWithoutInterface);
  Timer3 = new TTimer(this);
  Timer3->SetName("Timer3");
  Timer3->SetEnabled(false);
  Timer3->SetInterval(300);
  Timer3->SetOnTimer([this](TObject* s) { Timer3Timer(s); });
  dirTimer = new TTimer(this);
  dirTimer->SetName("dirTimer");
  dirTimer->SetEnabled(false);
  dirTimer->SetInterval(1000);
  dirTimer->SetOnTimer([this](TObject* s) { dirTimerTimer(s); });

  for (uint8_t i = 0; i < PaneMenuCount; ++i) {
    PaneMenus[i] = new TPopupMenu(this);
    PaneMenus[i]->SetName(PaneMenuName(i));
    FillPaneMenu(PaneMenus[i], i);
  }
  plusIm = MakeGlyph("plus", 9);
  minusIm = MakeGlyph("minus", 9);
}

void TMainWindow::MakeToolBar(int Index, const char* Name, const char* Combo) {
  auto* bar = new TPanel(this);
  bar->SetName(Name);
  bar->SetParent(this);
  bar->SetBounds(0, 0, 320, 24);
  bar->BevelOuter = bvNone;
  bar->SetVisible(false);
  ToolBars[static_cast<size_t>(Index)] = bar;
  for (int c = 0; c < ToolBarCount; ++c) {
    std::string name = c == Index ? kBars[c].Own
                       : Index == slotActivity ? kActivityBarOthers[c]
                                               : std::string(kBars[Index].Own) + "_" + std::to_string(c);
    TSpeedButton* b = MakeButton(this, bar, name, kBars[c].Glyph, Bounds(1 + 23 * c, 1, 22, 22));
    b->Tag = c;
    if (c == Index) {
      b->OnClick = [this](TObject* s) { SlotButtonClick(s); };
    } else {
      b->OnClick = [this, c](TObject*) { CategoryClick(static_cast<uint8_t>(c)); };
    }
    CategoryButtons[static_cast<size_t>(Index)][static_cast<size_t>(c)] = b;
  }
  auto* combo = new TComboBox(this);
  combo->SetName(Combo);
  combo->SetParent(bar);
  combo->SetStyle(csDropDownList);
  combo->SetBounds(140, 1, 120, 22);
  Combos[static_cast<size_t>(Index)] = combo;
}

void TMainWindow::MakeBottomBar() {
  BottomBar = new TPanel(this);
  BottomBar->SetName("BottomBar");
  BottomBar->SetParent(this);
  BottomBar->SetBounds(0, 214, 320, 26);
  BottomBar->TabStop = true;
  runButton = MakeButton(this, BottomBar, "runButton", "run", Bounds(2, 1, 40, 24));
  stopButton = MakeButton(this, BottomBar, "stopButton", "stop", Bounds(2, 1, 40, 24));
  MeasurementsSBtn = MakeButton(this, BottomBar, "MeasurementsSBtn", "settings", Bounds(44, 1, 40, 24));
  NewActButton = MakeButton(this, BottomBar, "NewActButton", "newactivity", Bounds(44, 1, 40, 24));
  StepButton = MakeButton(this, BottomBar, "StepButton", "step", Bounds(44, 1, 40, 24));
  stopDelayButton = MakeButton(this, BottomBar, "stopDelayButton", "stopdelay", Bounds(44, 1, 40, 24));
  id_statusText = new TLabel(this);
  id_statusText->SetName("id_statusText");
  id_statusText->SetParent(BottomBar);
  id_statusText->SetAutoSize(false);
  id_statusText->Layout = tlCenter;
  id_statusText->SetBounds(86, 1, 80, 24);
  id_statusText->SetVisible(false);
  Keyboard = MakeButton(this, BottomBar, "Keyboard", "keyboard", Bounds(168, 1, 22, 24));
  Sound = MakeButton(this, BottomBar, "Sound", "sound", Bounds(192, 1, 22, 24));
  ScreenBtn = MakeButton(this, BottomBar, "ScreenBtn", "screen", Bounds(216, 1, 22, 24));
  BatteryStatus = MakeButton(this, BottomBar, "BatteryStatus", "battery", Bounds(240, 1, 22, 24));
  id_TimeLabel = new TLabel(this);
  id_TimeLabel->SetName("id_TimeLabel");
  id_TimeLabel->SetParent(BottomBar);
  id_TimeLabel->SetAutoSize(false);
  id_TimeLabel->Layout = tlCenter;
  id_TimeLabel->Alignment = taCenter;
  id_TimeLabel->SetBounds(264, 1, 32, 24);
  exitButton = MakeButton(this, BottomBar, "exitButton", "exit", Bounds(298, 1, 22, 24));
  for (TSpeedButton* b : {runButton, stopButton, MeasurementsSBtn, NewActButton, StepButton, stopDelayButton})
    b->SetVisible(false);
  Keyboard->OnClick = [this](TObject* s) { KeyboardClick(s); };
  Sound->OnClick = [this](TObject* s) { SoundClick(s); };
  ScreenBtn->OnClick = [this](TObject* s) { ScreenBtnClick(s); };
  BatteryStatus->OnClick = [this](TObject* s) { BatteryStatusClick(s); };
  id_TimeLabel->OnClick = [this](TObject* s) { id_TimeLabelClick(s); };
  exitButton->OnClick = [this](TObject* s) { exitButtonClick(s); };
  WireRunButtons();
}

void TMainWindow::FormCreate(TObject*) {
  // 1-4: input panels, the touch buttons, no cursor, the early exception handler.
  if (InitInputPanels() != 0) ShowMessage(LstrByName("ErrCannotInitializeKbd"));
  ReplaceSpeedButtons(this);
  Screen->SetCursor(crNone);
  Application->OnException = [](TObject*, std::exception_ptr e) {
    MessageBeep(kBeepExclamation);
    ShowMessage("Main exception " + platform::ExceptionText(e));
  };
  // 5: the document types; whatever goes wrong there stays unsaid.
  try {
    RegisterFileTypes(ProgramSettings().ProgramFolder + "KestoCE.exe", nullptr);
  } catch (...) {
  }
  // 6: the bridge message.
  bridgeMessage_ = platform::RegisterWindowMessage("KESTOCE_BridgeStarted");
  // 7, 8.
  EmptyTempFolder();
  SetFPUControl(0x1332);
  // 9-12.
  shell::ChangeWindowServices([this](shell::TWindowServices& s) {
    s.PlusGlyph = plusIm.get();
    s.MinusGlyph = minusIm.get();
  });
  Font()->SetName("Tahoma");
  Font()->SetSize(-10);
  id_TitleText->SetCaption(FormatText(FormatText(LstrByName("Kesto6Name"), "CE V6.52"), ""));
  ShowNoActivityLayout();
  // 13: the languages and the keyword texts; without them the program ends at once.
  LoadLanguageList(ProgramSettings().LocalSettingsFile, Lstr(751), Lstr(752));
  std::string code;
  if (tlangs* languages = LanguageList(); languages && DefaultLanguageIndex() >= 0)
    code = languages->Item(DefaultLanguageIndex())->Code.substr(0, 3);
  if (!UseKeywordLanguage(code)) {
    KeywordsMissing = true;
    platform::PostMessage(Handle(), platform::WM_CLOSE, 0, 0);
    return;
  }
  // 14-16.
  changes_ = std::make_unique<TChangeNotices>();
  channelMoves_ = std::make_unique<TMeasuredChannelMoves>();
  Application->OnException = [this](TObject*, std::exception_ptr e) { HandleFinalException(e); };
  Application->HintHidePause = 10000;
  Application->HintPause = 700;
  paintBuffer_ = std::make_unique<TBitmap>();
  closeLock_ = 1;
  DelayDone = true;
  titleBase_.clear();
  // 17: the board list of the interface drivers, the analysis tools' texts.
  LoadDriverList();
  if (const auto creators = MainWindowCreators(); creators->LoadAnalysisTexts) creators->LoadAnalysisTexts();
  // 18, 19: the time channel.
  timeSensor_ = std::make_unique<tActuator>(true);
  timeSensor_->Name = Lstr(609);
  timeSensor_->ShortName = Lstr(796);
  timeSensor_->Unit = TimeUnitText(3);
  timeSensor_->ModeName = LstrPlain(798);
  timeSensor_->NameIndex = 0;
  timeSensor_->Min = 0.0;
  timeSensor_->Max = 10.0;
  timeSensor_->Decimals = 2;
  timeSensor_->DisplayType = 1;
  TimeScale = 1.0;
  SetInterfaceStarted(false);
  started_ = false;
  TriggerArmed = true;
  timeChannel_ = std::make_unique<TChanDescription>(0, 0, "", nullptr);
  SetManualRun(false);
  barMode_ = 0;
  // 20, 21: the idle handler re-applies the floating-point control word.
  Application->OnIdle = [](TObject*) { SetFPUControl(0x1332); };
  InstallUtf8StringHooks();
  // 22, 23: the task bar has no window here; the whole screen.
  SetBounds(0, 0, 320, 240);
  // 24-26.
  currentBar_ = ActivityPanel;
  SetInputPanel(0, true);
  TimerTimer(Timer);
  // 28-30: the standing panes, each hidden once made.
  slots_[slotActivity] = MakePane(pkACTIVITY, nullptr, nullptr);
  slots_[slotSensors] = MakePane(pkSENSORS, nullptr, nullptr);
  slots_[slotPicture] = MakePane(pkDRAWING, nullptr, nullptr);
  slots_[slotText] = MakePane(pkNOTES, nullptr, nullptr);
  slots_[slotTable] = MakePane(pkEMPTY, nullptr, nullptr);
  slots_[slotDiagram] = MakePane(pkEMPTY, nullptr, nullptr);
  for (TPaneServices* pane : slots_)
    if (pane) pane->SetVisible(false);
  currentPane_ = 0;
  // What the layers below ask of the main window.
  SetMainWindowHandle(Handle());
  TShellServices services = *ShellServices();
  services.StatusText = [](const std::string& text) {
    if (gMainWindow) gMainWindow->SetStatusText(text);
  };
  services.RememberChanges = [](bool begin) {
    if (gMainWindow) gMainWindow->RememberChanges(begin);
  };
  services.CurrentFolder = [](const std::string& folder) {
    if (gMainWindow) gMainWindow->SetCurrentFolder(folder);
  };
  services.ChannelIndexByName = [](const std::string& name) -> int32_t {
    return gMainWindow ? gMainWindow->ChannelIndexByName(name) : -1;
  };
  InstallShellServices(std::move(services));
  InstallDocumentServices();
  Timer2->SetOnTimer([this](TObject* s) { Timer2Timer(s); });
  // 31, 32.
  dirTimer->SetEnabled(true);
  created_ = true;
  platform::PostMessage(Handle(), platform::WM_STARTUP_CONTINUE, 0, 0);
}

TMainWindow::~TMainWindow() {
  startPicture_.reset();
  paintBuffer_.reset();
  timeSensor_.reset();
  timeChannel_.reset();
  changes_.reset();
  dirTimer->SetEnabled(false);
  StopFolderWatch();
  FreeRetired();
  ReleaseRun();
  FreeBoxWindowFrame();
  if (gMainWindow == this) gMainWindow = nullptr;
  if (PaneHost() == this) SetPaneHost(nullptr);
}

void TMainWindow::FormDestroy(TObject*) {
  SetInputPanel(0, true);
  // An activity still open when the loop ended (a screenshot run) goes with the window.
  Timer2->SetEnabled(false);
  if (TActivity::Current()) TActivity::SetCurrent(nullptr);
  if (MainWindowHandle() == Handle()) {
    TShellServices services = *ShellServices();
    services.StatusText = nullptr;
    services.RememberChanges = nullptr;
    services.CurrentFolder = nullptr;
    services.ChannelInfo = nullptr;
    services.ChannelObject = nullptr;
    services.TimeChannelSensor = nullptr;
    services.BoxWindowBusy = nullptr;
    services.ChannelChange = nullptr;
    InstallShellServices(std::move(services));
    TDataServices data = *DataServices();
    data.ChannelKindCode = nullptr;
    InstallDataServices(std::move(data));
    SetMainWindowHandle(0);
  }
  Application->OnIdle = nullptr;
  Application->OnException = nullptr;
}

// ---- the start message ------------------------------------------------------------------------

void TMainWindow::StartMessage() {
  try {
    SetStatusText("");
    if (FindSwitch("/X") != 0) ChangeProgramSettings([&](TProgramSettings& s) { s.OpenInterfaces = false; });
    const bool noLevel = FindSwitch("/A") != 0;
    (void)GetSwitchInteger("/H:", -1);
    (void)GetSwitchInteger("/W:", -1);
    OpenStartDocument(FirstFileParameter(), noLevel);
    if (ResultsFolder.empty()) ResultsFolder = DefaultResultsFolder();
  } catch (...) {
    started_ = true;
    CloseSplash();
    BottomBar->SetFocus();
    throw;
  }
  started_ = true;
  CloseSplash();
  BottomBar->SetFocus();
}

void TMainWindow::OpenStartDocument(const std::string& FileName, bool NoLevel) {
  if (!started_) Show();
  ChangeProgramSettings([&](TProgramSettings& s) { s.ProjectFile.clear(); });
  switch (StartDocumentKind(FileName)) {
    case TStartDocumentKind::None: {
      if (!NoLevel) SetUserLevel(1);
      ShowFolderStart();
      if (ProgramSettings().Autofileopen) OpenActivityDialogAndOpen();
      return;
    }
    case TStartDocumentKind::Project: {
      SetProjectFolder(FolderOfFile(FileName));
      ShowFolderStart();
      std::unique_ptr<TProject> project;
      if (platform::FileExists(FileName)) {
        try {
          project = TProject::CreateFromFile(FileName, false);
        } catch (const std::exception&) {
          project.reset();
        }
      }
      if (!project || project->FileName.empty()) {
        MessageBox(0, LstrByNameFmt("ProjectCannotBeOpened", FileName), LstrByName("InitializationError"),
                   MessageBoxFlags::Exclamation);
        Close();
        return;
      }
      ChangeProgramSettings([&](TProgramSettings& s) {
        s.ProjectFile = FileName;
        s.ProjectResultsPath = project->ResultsPath;
      });
      ResultsFolder = project->ResultsPath;
      if (!NoLevel) SetUserLevel(project->UserKind == 0 ? 2 : project->UserKind);
      if (ProgramSettings().Autofileopen) OpenActivityDialogAndOpen();
      return;
    }
    case TStartDocumentKind::Activity: {
      if (!NoLevel) SetUserLevel(1);
      SetProjectFolder(FolderOfFile(FileName));
      ShowFolderStart();
      SetSensorLoadError(0);
      OpenActivity(FileName, ProgramSettings().OpenInterfaces);
      if (!TActivity::Current() && SensorLoadError() != 10) Close();
      return;
    }
    case TStartDocumentKind::Unknown:
      ShowFolderStart();
      MessageBox(0, LstrByNameFmt("StartedWithUnknownType", FileName), LstrByName("InitializationError"),
                 MessageBoxFlags::Exclamation);
      Close();
      return;
  }
}

void TMainWindow::ShowStartPicture(std::unique_ptr<TBitmap> Picture, bool Flag) {
  Timer3->SetEnabled(false);
  if (Picture && Picture->Empty()) Picture.reset();
  if (!Picture) Picture = BitmapOf(DefaultProjectPicture());
  if (Picture) startPictureFlag_ = Flag;
  startPicture_ = std::move(Picture);
  Invalidate();
}

void TMainWindow::Timer3Timer(TObject*) { Timer3->SetEnabled(false); }

// ---- the bottom bar ------------------------------------------------------------------------------

void TMainWindow::SetBarMode(uint8_t Mode) {
  barMode_ = Mode;
  ApplyBarMode();
}

void TMainWindow::ApplyBarMode() {
  stopButton->SetBounds(runButton->Left(), runButton->Top(), runButton->Width(), runButton->Height());
  for (TSpeedButton* b : {NewActButton, StepButton})
    b->SetBounds(MeasurementsSBtn->Left(), MeasurementsSBtn->Top(), MeasurementsSBtn->Width(),
                 MeasurementsSBtn->Height());
  stopDelayButton->SetBounds(StepButton->Left(), StepButton->Top(), StepButton->Width(), StepButton->Height());
  TBarFacts facts;
  if (TActivity* activity = TActivity::Current()) {
    facts.Kind = activity->Options.Kind;
    facts.NewFreqUnit = activity->Options.NewFreqUnit;
  }
  facts.DelayDone = DelayDone;
  facts.ShowNewActButton = ProgramSettings().ShowNewActButton;
  TBarButtons b;
  if (!BarButtonsFor(barMode_, facts, b)) return;
  runButton->SetVisible(b.Run);
  runButton->SetEnabled(b.RunEnabled);
  stopButton->SetVisible(b.Stop);
  MeasurementsSBtn->SetVisible(b.Measurements);
  NewActButton->SetVisible(b.NewActivity);
  StepButton->SetVisible(b.Step);
  stopDelayButton->SetVisible(b.StopDelay);
  exitButton->SetEnabled(b.ExitEnabled);
}

void TMainWindow::SetStatusText(const std::string& Text) {
  id_statusText->SetCaption(Text);
  if (!Text.empty()) {
    TCanvas measure;
    measure.Font()->Assign(*id_statusText->Font());
    id_statusText->SetWidth(std::min(80, measure.TextWidth(Text) + 2));
  }
  id_statusText->SetVisible(!Text.empty());
}

void TMainWindow::SetUserLevel(uint8_t Level) {
  userLevel_ = Level;
  platform::SendMessage(Handle(), platform::WM_USER_LEVEL_CHANGED, 0, 0);
}

void TMainWindow::SetSecondLevel(bool Flag) {
  secondLevel_ = Flag;
  platform::SendMessage(Handle(), platform::WM_USER_LEVEL_CHANGED, 0, 0);
}

void TMainWindow::ComposeTitle(const std::string& DocumentName) {
  if (ProgramSettings().ProjectFolder.empty()) return;
  TActivity* activity = TActivity::Current();
  if (activity && activity->FileName.empty()) return;
  composedTitle_ = DocumentName.empty() ? titleBase_ : titleBase_ + " - " + DocumentName;
}

void TMainWindow::KeyboardClick(TObject*) { ToggleInputPanel(2); }

void TMainWindow::BatteryStatusClick(TObject*) { ExecuteDialog(Create<TBackLightDlg>(this)); }

void TMainWindow::SoundClick(TObject*) { platform::OutputDebugString("ctlpnl.exe cplmain.cpl 10\r\n"); }

void TMainWindow::id_TimeLabelClick(TObject*) { platform::OutputDebugString("ctlpnl.exe cplmain.cpl 13\r\n"); }

void TMainWindow::ScreenBtnClick(TObject*) { platform::OutputDebugString("TouchCalibrate\r\n"); }

void TMainWindow::exitButtonClick(TObject*) { Close(); }

void TMainWindow::TimerTimer(TObject*) { id_TimeLabel->SetCaption(ClockText()); }

int32_t TMainWindow::ChangeCloseLock(bool Lower) {
  closeLock_ += Lower ? -1 : 1;
  return closeLock_;
}

// ---- messages ---------------------------------------------------------------------------------

platform::LRESULT TMainWindow::BroadcastToPanes(platform::UINT Msg, platform::WPARAM WParam, platform::LPARAM LParam) {
  platform::LRESULT result = 0;
  // A pane may replace a slot's pane while it handles the message: each slot is read when its turn comes.
  for (size_t i = 0; i < slots_.size(); ++i)
    if (TPaneServices* pane = slots_[i]) result |= platform::SendMessage(pane->Handle(), Msg, WParam, LParam);
  return result;
}

void TMainWindow::RememberChanges(bool Begin) {
  if (!changes_) return;
  if (Begin) {
    changes_->Begin();
    return;
  }
  for (uint32_t identity : changes_->End()) {
    TTableNotice notice(identity);
    if (identity != 0 && !TableOfIdentity(identity)) continue;
    BroadcastToPanes(platform::WM_TABLE_DATA_CHANGED, 0, reinterpret_cast<platform::LPARAM>(&notice));
  }
}

void TMainWindow::RefreshActivityTree() {
  if (TPaneServices* tree = slots_[slotActivity]) tree->FillTree();
}

void TMainWindow::CloseActivityDeferred() {
  bridge_.CloseScheduled = true;
  struct TDone {
    TBridgeState& State;
    ~TDone() {
      State.CloseDone = true;
      State.CloseScheduled = false;
    }
  } done{bridge_};
  TCloseAction action = caNone;
  (void)action;
  if (TActivity::Current() && !Running()) CloseActivity(true, true, "");
}

platform::LRESULT TMainWindow::WndProc(platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam) {
  using namespace platform;
  if (bridgeMessage_ != 0 && msg == bridgeMessage_) {
    TBridgeFacts facts;
    facts.ActivityOpen = TActivity::Current() != nullptr;
    facts.Running = Running();
    facts.OtherProgramInFront = false;
    const TBridgeReply reply = BridgeReply(bridge_, static_cast<uint32_t>(wParam), facts);
    switch (reply.Action) {
      case TBridgeAction::HideInputPanel:
        SetInputPanel(0, true);
        break;
      case TBridgeAction::StopRun:
        SetStopRequested(true);
        break;
      case TBridgeAction::ScheduleClose:
        PostDeferredCall([this] { CloseActivityDeferred(); }, 0);
        break;
      case TBridgeAction::None:
        break;
    }
    return reply.Reply;
  }
  TActivity* activity = TActivity::Current();
  TTabDiagColl* tables = activity ? activity->Tables.get() : nullptr;
  const auto eachTable = [tables](auto&& f) {
    if (!tables) return;
    for (int32_t i = 0; i < tables->Count; ++i)
      if (TTable* t = tables->Table(i)) f(*t);
  };
  switch (msg) {
    case WM_MEASUREMENT_RESET: {
      const bool clear = wParam == 1 && activity && ManualMethod(activity->Options);
      eachTable([clear](TTable& t) { t.RecalcDerivedColumns(clear); });
      return BroadcastToPanes(msg, wParam, lParam);
    }
    case WM_USER_LEVEL_CHANGED:
      ApplyBarMode();
      if (activity) activity->DropAuxObject();
      return BroadcastToPanes(msg, wParam, lParam);
    case WM_ITEM_CHANGED: {
      // A notice whose element went meanwhile names nothing: no pane hears of it.
      if (lParam != 0) {
        const uint32_t identity = reinterpret_cast<const TTableNotice*>(lParam)->Identity;
        if (identity != 0 && !TableOfIdentity(identity)) return 0;
      }
      return BroadcastToPanes(msg, wParam, lParam);
    }
    case WM_DEFERRED_COMMAND:
      if (lParam != 0) HandleWaitRec(*reinterpret_cast<const TWaitRec*>(lParam));
      return 0;
    case WM_TABLE_DATA_CHANGED: {
      const uint32_t identity = lParam != 0 ? reinterpret_cast<const TTableNotice*>(lParam)->Identity : 0;
      if (changes_ && changes_->Keep(identity)) return 0;
      if (!MeasurementChangeFlag()) return 0;
      return BroadcastToPanes(msg, wParam, lParam);
    }
    case WM_PANE_CLOSE_REQUEST:
    case WM_RESERVED_191:
      return 0;
    case WM_MEASUREMENT_ROWS: {
      if (!MeasurementChangeFlag()) return 0;
      if (lParam != 0) {
        const TMeasurementRows rows = TMeasurementRowsPayload::Of(lParam);
        eachTable([&](TTable& t) {
          if (t.Columns->FixedRows != -1) return;
          if (wParam == MeasurementValueSet) t.Columns->ChannelChanged(rows.First, rows.Second);
          if (wParam == MeasurementRowsDeleted) t.Columns->DeleteRows(rows.First, rows.Second);
          if (wParam == MeasurementRowsInserted) t.Columns->InsertRows(rows.First, rows.Second);
        });
      }
      return BroadcastToPanes(msg, wParam, lParam);
    }
    case WM_STARTUP_CONTINUE:
      StartMessage();
      return 0;
    case WM_QUERY_CONNECTION_CHANGE:
      return QueryConnectionChange(wParam, lParam);
    case WM_CHANNEL_MOVES_DONE:
      return ChannelMovesDone(wParam, lParam);
    case WM_CHANNEL_MOVED:
      return ChannelMoved(wParam, lParam);
    case WM_NAMED_CHANNEL_CHANGED:
      if (lParam != 0) {
        const uint32_t high = static_cast<uint32_t>(wParam) >> 16;
        const uint8_t kind = high == 0 ? ChanKind::NamedChannel : high == 1 ? ChanKind::TableFormula : ChanKind::TableValues;
        NamedChannelChanged(kind, ValuePayload<std::string>::Of(lParam), static_cast<uint16_t>(wParam & 0xFFFF));
      }
      return BroadcastToPanes(msg, wParam, lParam);
    case WM_NAMED_CHANNEL_REMOVED:
      if (lParam != 0) RemoveDataSource(ChanKind::NamedChannel, 0, ValuePayload<std::string>::Of(lParam));
      return BroadcastToPanes(msg, wParam, lParam);
    case WM_EXPECTED_POINTS_CHANGED:
      if (!Opening && activity) NamedChannelChanged(ChanKind::RowNumber, "", 0);
      return BroadcastToPanes(msg, wParam, lParam);
    case WM_EARLIER_RUNS_CHANGED:
      eachTable([&](TTable& t) {
        t.SelectRun(static_cast<uint16_t>(wParam & 0xFF00), static_cast<int32_t>(wParam & 0xFF),
                    reinterpret_cast<TTabDiagColl*>(lParam));
      });
      return BroadcastToPanes(msg, wParam, lParam);
    case WM_RECONNECT_SOURCES:
      eachTable([](TTable& t) {
        if (!t.IsConnected()) return;
        t.Connect(nullptr, true);
        SendTableNotice(WM_ITEM_CHANGED, &t);
      });
      return BroadcastToPanes(msg, wParam, lParam);
    case WM_SENSOR_CHANGED:
      return SensorChanged(wParam, lParam);
    case WM_ANGLE_UNIT_CHANGED:
      RecomputeFormulas();
      return 0;
    case WM_FORMULA_LANGUAGE_CHANGED:
      return FormulaLanguageChanged(wParam, lParam);
    case WM_ERASE_ALL_VALUES:
      EraseAllValues();
      return 0;
    case WM_MEASUREMENT_OPTIONS_CHANGED:
      return MeasurementOptionsChanged(wParam, lParam);
    case WM_PANE_DESTROYING:
      PaneClosing(reinterpret_cast<TPaneServices*>(lParam));
      return 0;
    case WM_SCAN_POSITION:
    case WM_QUERY_SHOWS_ITEM:
    case WM_RUN_STARTED:
    case WM_RUN_ENDED:
    case WM_TABLE_COLUMNS_CHANGED:
    case WM_GRID_STOP_REDRAW:
    case WM_GRID_RESUME_REDRAW:
    case WM_ZOOM_OUT_CHANNEL:
    case WM_RESERVED_193:
    case WM_DEFINITION_DIALOG_NOTICE:
    case WM_KEYWORD_LANGUAGE_CHANGING:
    case WM_TRIGGER_CHANGED:
    case WM_RESERVED_212:
    case WM_RESERVED_213:
    case WM_RESERVED_217:
      return BroadcastToPanes(msg, wParam, lParam);
    default:
      return TKestoGeneralForm::WndProc(msg, wParam, lParam);
  }
}

bool TMainWindow::IsActivityElement(const TObject* Item) const {
  TActivity* a = TActivity::Current();
  if (!a || !Item) return false;
  for (TFAT* fat : {static_cast<TFAT*>(a->Tables.get()), static_cast<TFAT*>(a->Notes.get()),
                    static_cast<TFAT*>(a->ExplanationTexts.get()), a->WebPages.get(), a->Bitmaps.get(),
                    static_cast<TFAT*>(a->ValueElements.get()), static_cast<TFAT*>(a->MeterElements.get())})
    if (fat && fat->IndexOfPointer(const_cast<TObject*>(Item)) >= 0) return true;
  return false;
}

void TMainWindow::HandleWaitRec(const TWaitRec& Rec) {
  RefreshActivityTree();
  TComboBox* combo = nullptr;
  uint8_t slot = 0;
  switch (Rec.Kind) {
    case wkExplanation:
    case wkNotes:
    case wkWeb:
      combo = TextCombo;
      slot = slotText;
      break;
    case wkPicture:
      combo = PictureCombo;
      slot = slotPicture;
      break;
    case wkDiagram:
      combo = DiagramCombo;
      slot = slotDiagram;
      break;
    case wkTable:
      combo = TableCombo;
      slot = slotTable;
      break;
    default:
      return;
  }
  // A target that went while the record waited in the queue is nothing to show.
  if (!IsActivityElement(Rec.Target)) return;
  for (int i = 0; i < combo->Items().Count(); ++i) {
    auto* data = dynamic_cast<twData*>(combo->Items().Objects(i));
    if (!data || data->Item != Rec.Target) continue;
    combo->SetItemIndex(i);
    if (combo->OnSelect) combo->OnSelect(combo);
    SelectPaneBar(ToolBars[slot], slot);
    return;
  }
}

void TMainWindow::PaneClosing(TPaneServices* Pane) {
  if (!Pane) return;
  TActivity* activity = TActivity::Current();
  auto* element = dynamic_cast<TFatElementWithDefaults*>(Pane->Item);
  if (element && activity && IsActivityElement(element) && element->IsConnected()) {
    bool shown = false;
    for (int i = 0; i < ContentPanel->ControlCount(); ++i) {
      auto* other = dynamic_cast<TPaneServices*>(ContentPanel->Controls(i));
      if (other && other != Pane && other->Item == element) shown = true;
    }
    if (!shown) {
      // The panes let go of it, and the tree and the lists forget it, before it is freed.
      BindTableColumns(element, nullptr);
      TTableNotice notice(TableIdentity(element));
      BroadcastToPanes(platform::WM_ITEM_CHANGED, 1, reinterpret_cast<platform::LPARAM>(&notice));
      for (TFAT* fat : {static_cast<TFAT*>(activity->Tables.get()), static_cast<TFAT*>(activity->ValueElements.get()),
                        static_cast<TFAT*>(activity->MeterElements.get())}) {
        if (fat && fat->IndexOfPointer(element) >= 0) {
          RefreshActivityTree();
          for (TComboBox* combo : Combos)
            for (int i = combo->Items().Count() - 1; i >= 0; --i)
              if (auto* data = dynamic_cast<twData*>(combo->Items().Objects(i)); data && data->Item == element)
                combo->Items().Delete(i);
          fat->DeleteAndFree(element);
          break;
        }
      }
    }
  }
  if (const int32_t quad = QuadIndexOf(Pane); quad > 0)
    for (auto& slot : slots_)
      if (slot == Pane) slot = nullptr;
}

// ---- pane slots and tool bars -------------------------------------------------------------------

TPaneServices* TMainWindow::MakePane(uint8_t Kind, TPaneServices* Old, TObject* Item) {
  const auto creators = MainWindowCreators();
  TPaneServices* pane = nullptr;
  if (Kind < creators->Panes.size() && creators->Panes[Kind]) {
    pane = creators->Panes[Kind](ContentPanel, Old, Item);
  } else if (Kind == pkEMPTY) {
    pane = Old ? Create<TEmptyQuad>(Old) : Create<TEmptyQuad>(static_cast<TComponent*>(ContentPanel));
  } else {
    pane = new TStandInQuad(nullptr, Kind, Item, PaneMenu(Kind));
    if (Old) {
      pane->SetParent(Old->Parent());
      pane->SetBounds(Old->Left(), Old->Top(), Old->Width(), Old->Height());
      TQuad::Retire(Old);
    } else {
      pane->SetParent(ContentPanel);
      pane->SetBounds(0, 0, ContentPanel->Width(), ContentPanel->Height());
    }
  }
  if (pane && !pane->PaneMenu) pane->PaneMenu = PaneMenu(Kind);
  return pane;
}

void TMainWindow::Retire(TPaneServices* Pane) {
  Pane->SetVisible(false);
  Pane->SetParent(nullptr);
  retired_.push_back(Pane);
  platform::PostCall(Handle(), [this] { FreeRetired(); });
}

void TMainWindow::FreeRetired() {
  for (TPaneServices* pane : std::exchange(retired_, {})) pane->Free();
}

TPopupMenu* TMainWindow::PaneMenu(uint8_t Kind) const { return PaneMenus[QuadKindToMenuIndex(Kind)]; }

void TMainWindow::ShowPane(uint8_t Index) {
  if (Index >= slots_.size()) return;
  if (TPaneServices* shown = slots_[currentPane_]) shown->SetVisible(false);
  currentPane_ = Index;
  if (TPaneServices* pane = slots_[Index]) {
    pane->SetVisible(true);
    if (pane->Widget()) pane->Widget()->raise();
  }
}

void TMainWindow::SelectPaneBar(TPanel* Bar, uint8_t Index) {
  if (!TActivity::Current() || Index >= slots_.size() || !slots_[Index]) return;
  if (currentBar_) currentBar_->SetVisible(false);
  currentBar_ = Bar;
  Bar->SetVisible(true);
  if (Bar->Widget()) Bar->Widget()->raise();
  ShowPane(Index);
  ShowCurrentPaneButtons();
  AllCombosCloseUp(this);
}

void TMainWindow::CategoryClick(uint8_t Index) { SelectPaneBar(ToolBars[Index], Index); }

void TMainWindow::SlotButtonClick(TObject* Sender) {
  auto* button = dynamic_cast<TControl*>(Sender);
  if (!button || button->Tag < 0 || button->Tag >= PaneSlotCount) return;
  if (TPaneServices* pane = slots_[static_cast<size_t>(button->Tag)]) pane->PopupAtControl(button);
}

void TMainWindow::Image2Click(TObject*) {
  MessageBeep(0);
  if (TPanel* bar = ToolBars[slotDiagram]; bar->Widget()) bar->Widget()->raise();
}

void TMainWindow::ShowComboItem(TComboBox* Combo, uint8_t Index) {
  const int at = Combo->ItemIndex();
  if (at < 0) return;
  const std::string text = Combo->Items()[at];
  auto* data = dynamic_cast<twData*>(Combo->Items().Objects(at));
  TPaneServices* pane = slots_[Index];
  if (text == "------" && (!data || !data->Item)) {
    if (!pane || !pane->Item) return;
    int found = -1;
    const std::string name = pane->ItemName();
    for (int i = 0; i < Combo->Items().Count() && found < 0; ++i)
      if (!name.empty() && Combo->Items()[i] == name) found = i;
    for (int i = 0; i < Combo->Items().Count() && found < 0; ++i)
      if (auto* d = dynamic_cast<twData*>(Combo->Items().Objects(i)); d && d->Item == pane->Item) found = i;
    if (found >= 0) Combo->SetItemIndex(found);
    return;
  }
  if (Index == slotDiagram || Index == slotTable) {
    TObject* item = data ? data->Item : nullptr;
    std::unique_ptr<TFATElement> plain;
    if (!item) {
      // A source without an element: the pane turns a plain element named after it into a table.
      plain = std::make_unique<TFATElement>("", text);
      item = plain.get();
    }
    if (TPaneServices* made = MakePane(Index == slotDiagram ? pkGRAPH : pkTABLE, pane, item)) {
      slots_[Index] = made;
      if (plain && made->Item == plain.get()) made->Item = nullptr;
    }
  }
  if (TPaneServices* shown = slots_[Index]) {
    if (currentPane_ == Index) {
      shown->SetVisible(true);
      if (shown->Widget()) shown->Widget()->raise();
    }
    shown->UpdateQuad();
  }
  ShowCurrentPaneButtons();
}

void TMainWindow::TextComboSelect(TObject*) {
  const int at = TextCombo->ItemIndex();
  auto* data = at >= 0 ? dynamic_cast<twData*>(TextCombo->Items().Objects(at)) : nullptr;
  if (!data) return;
  const uint8_t kind = data->Kind == pkEXPLANATION || data->Kind == pkWEB ? data->Kind : uint8_t{pkNOTES};
  if (TPaneServices* made = MakePane(kind, slots_[slotText], data->Item)) slots_[slotText] = made;
  if (slots_[slotText]) slots_[slotText]->UpdateQuad();
  ShowCurrentPaneButtons();
}

void TMainWindow::PictureComboSelect(TObject*) {
  const int at = PictureCombo->ItemIndex();
  auto* data = at >= 0 ? dynamic_cast<twData*>(PictureCombo->Items().Objects(at)) : nullptr;
  if (TPaneServices* made = MakePane(pkDRAWING, slots_[slotPicture], data ? data->Item : nullptr))
    slots_[slotPicture] = made;
  if (slots_[slotPicture]) slots_[slotPicture]->UpdateQuad();
  ShowCurrentPaneButtons();
}

void TMainWindow::SensorsComboSelect(TObject*) {
  if (TPaneServices* sensors = slots_[slotSensors]) sensors->SelectSensor(SensorsCombo->ItemIndex());
  ShowCurrentPaneButtons();
}

void TMainWindow::AllCombosCloseUp(TObject*) {
  if (ContentPanel->IsVisible() && ContentPanel->Enabled()) {
    for (int i = 0; i < ContentPanel->ControlCount(); ++i) {
      auto* pane = dynamic_cast<TPaneServices*>(ContentPanel->Controls(i));
      if (pane && pane->Visible()) {
        pane->SetFocus();
        return;
      }
    }
    ContentPanel->SetFocus();
    return;
  }
  BottomBar->SetFocus();
}

void TMainWindow::ClearToolbarCombos() {
  for (TComboBox* combo : {PictureCombo, TextCombo, DiagramCombo, TableCombo, SensorsCombo}) combo->Items().Clear();
}

void TMainWindow::ShowCurrentPaneButtons() {
  if (TPaneServices* pane = slots_[currentPane_]) pane->ShowToolButtons();
}


namespace {

bool IsQuadrant(const TPaneServices* pane) { return pane && pane->Item && pane->PageKind != pkEMPTY; }

}  // namespace

int32_t TMainWindow::QuadCount() const {
  return static_cast<int32_t>(std::count_if(slots_.begin(), slots_.end(), IsQuadrant));
}

TPaneServices* TMainWindow::GetQuad(int32_t Index) const {
  int32_t n = 0;
  for (TPaneServices* pane : slots_)
    if (IsQuadrant(pane) && ++n == Index) return pane;
  throw Exception("Internal error -- bad index in getQuad");
}

void TMainWindow::SetQuad(int32_t Index, TPaneServices* Pane) {
  int32_t n = 0;
  for (auto& slot : slots_)
    if (IsQuadrant(slot) && ++n == Index) {
      slot = Pane;
      return;
    }
}

int32_t TMainWindow::QuadIndexOf(const TPaneServices* Pane) const {
  int32_t n = 0;
  for (TPaneServices* pane : slots_)
    if (IsQuadrant(pane)) {
      ++n;
      if (pane == Pane) return n;
    }
  return 0;
}

void TMainWindow::StoreBackAll() {
  for (TPaneServices* pane : slots_)
    if (IsQuadrant(pane)) pane->StoreBack();
}

bool TMainWindow::CanSaveAll(bool Flag) {
  for (TPaneServices* pane : slots_)
    if (IsQuadrant(pane) && !pane->CanSave(Flag)) return false;
  return true;
}

void TMainWindow::ResetStandingPanes() {
  std::unique_ptr<TActivity> held = TActivity::ReleaseCurrent();
  struct TRestore {
    std::unique_ptr<TActivity>& Held;
    ~TRestore() {
      if (Held) TActivity::SetCurrent(std::move(Held));
    }
  } restore{held};
  const auto replace = [this](uint8_t slot, uint8_t kind) {
    TPaneServices* made = MakePane(kind, slots_[slot], nullptr);
    if (made) made->SetVisible(false);
    slots_[slot] = made;
  };
  replace(slotPicture, pkDRAWING);
  replace(slotActivity, pkACTIVITY);
  replace(slotSensors, pkSENSORS);
  replace(slotText, pkNOTES);
  replace(slotTable, pkEMPTY);
  replace(slotDiagram, pkEMPTY);
  if (TPaneServices* spare = std::exchange(slots_[6], nullptr)) Retire(spare);
  currentPane_ = 0;
}

void TMainWindow::ShowNoActivityLayout() {
  if (currentBar_ && currentBar_ != ActivityPanel) currentBar_->SetVisible(false);
  currentBar_ = ActivityPanel;
  ActivityPanel->SetVisible(true);
  currentPane_ = 0;
  ContentPanel->SetVisible(false);
  for (TPaneServices* pane : slots_)
    if (pane) pane->SetVisible(false);
  for (int c = 1; c < ToolBarCount; ++c) CategoryButtons[slotActivity][static_cast<size_t>(c)]->SetVisible(false);
  id_TitleText->SetVisible(true);
  if (id_TitleText->Widget()) id_TitleText->Widget()->raise();
}

void TMainWindow::ShowActivityLayout() {
  ContentPanel->SetVisible(true);
  for (int c = 1; c < ToolBarCount; ++c) CategoryButtons[slotActivity][static_cast<size_t>(c)]->SetVisible(true);
  id_TitleText->SetVisible(false);
}

int32_t TMainWindow::TopBarHeight() const { return ActivityPanel->Height(); }

int32_t TMainWindow::BottomBarHeight() const { return BottomBar->Height(); }

// ---- folder watch and activity list --------------------------------------------------------------

void TMainWindow::StopFolderWatch() {
  watch_.reset();
  SetFolderFlag(false);
}

void TMainWindow::SetFolderFlag(bool Value) {
  std::lock_guard guard(folderLock_);
  folderChanged_ = Value;
}

bool TMainWindow::FolderChanged() {
  std::lock_guard guard(folderLock_);
  return folderChanged_;
}

void TMainWindow::FillActivityList(const std::string& Folder) {
  StopFolderWatch();
  watch_ = std::make_unique<tChangeWatchThread>(Folder, &folderChanged_, folderLock_);
  ActivityFiles->Items().Clear();
  ActivityFiles->Items().Add(LstrByName("ActivitiesHeading"));
  for (const std::string& file : ActivityListFiles(Folder)) ActivityFiles->Items().Add(file);
  ActivityFiles->SetItemIndex(0);
  FitComboDropDownWidth(ActivityFiles);
  if (currentBar_ == ActivityPanel) {
    ActivityPanel->SetVisible(false);
    ActivityPanel->SetVisible(true);
  }
}

void TMainWindow::dirTimerTimer(TObject*) {
  {
    std::lock_guard guard(folderLock_);
    if (!folderChanged_) return;
    folderChanged_ = false;
  }
  FillActivityList(ProgramSettings().ProjectFolder);
  TActivity* activity = TActivity::Current();
  if (!activity) return;
  const int found = ActivityFiles->Items().IndexOf(FileNameOfPath(activity->FileName));
  if (found > 0) {
    ActivityFiles->SetItemIndex(found);
    return;
  }
  MessageBox(0, LstrByName("ActivityDeleted"), Lstr(291), MessageBoxFlags::Exclamation);
  activity->SetModified(true);
}

void TMainWindow::ActivityFilesSelect(TObject*) {
  const int at = ActivityFiles->ItemIndex();
  if (at == 0) {
    if (TActivity* activity = TActivity::Current(); activity && !activity->FileName.empty())
      CloseActivity(true, true, "");
  } else if (at > 0) {
    OpenActivity(JoinPath(ProgramSettings().ProjectFolder, ActivityFiles->Items()[at]),
                 ProgramSettings().OpenInterfaces);
  }
  AllCombosCloseUp(ActivityFiles);
}

void TMainWindow::SetCurrentFolder(const std::string& Folder) {
  if (TActivity::Current()) return;
  SetProjectFolder(Folder);
  ShowFolderStart();
}

void TMainWindow::ShowFolderStart() {
  if (!TActivity::Current()) SetBarMode(0);
  const std::string folder = ProgramSettings().ProjectFolder;
  if (folder.empty()) {
    ShowStartPicture(nullptr, false);
    startPicture_.reset();
    titleBase_.clear();
  } else {
    std::unique_ptr<TProject> project = TProject::CreateForFolder(folder);
    if (project && !project->Name.empty()) {
      titleBase_ = project->Name;
    } else if (folder.size() < 4) {
      titleBase_ = folder;
    } else {
      titleBase_ = FileNameOfPath(folder);
    }
    std::unique_ptr<TBitmap> picture;
    if (project) picture = BitmapOf(ProjectPicture(project->Bitmap));
    project.reset();
    ShowStartPicture(std::move(picture), false);
    FillActivityList(folder);
  }
  if (!TActivity::Current()) ComposeTitle("");
}

// ---- start picture, exceptions and closing ---------------------------------------------------------

void TMainWindow::Paint() {
  TKestoGeneralForm::Paint();
}

void TMainWindow::FormPaint(TObject*) {
  if (!startPicture_ || !paintBuffer_) return;
  const int32_t top = TopBarHeight();
  const int32_t width = ClientWidth();
  const int32_t height = ClientHeight() - top - BottomBarHeight();
  if (width <= 0 || height <= 0) return;
  paintBuffer_->SetSize(width, height);
  TCanvas* buffer = paintBuffer_->Canvas();
  buffer->Brush()->Color = kStartBackground;
  buffer->Brush()->Style = bsSolid;
  buffer->FillRect(TRect{0, 0, width, height});
  const double pw = startPicture_->Width();
  const double ph = startPicture_->Height();
  const double scale = std::min(height / ph, width / pw);
  const int32_t w = static_cast<int32_t>(std::lround(pw * scale));
  const int32_t h = static_cast<int32_t>(std::lround(ph * scale));
  int32_t x = 0, y = 0;
  if (!startPictureFlag_) {
    x = static_cast<int32_t>(std::lround((width - pw * scale) / 2));
    y = static_cast<int32_t>(std::lround((height - ph * scale) / 2));
  }
  buffer->Lock();
  try {
    buffer->StretchDraw(Bounds(x, y, w, h), startPicture_.get());
  } catch (...) {
    buffer->Unlock();
    throw;
  }
  buffer->Unlock();
  Canvas()->Draw(0, top, paintBuffer_.get());
}

void TMainWindow::DoClose(TCloseAction& Action) {
  FormClose(this, Action);
  TKestoGeneralForm::DoClose(Action);
}

void TMainWindow::FormClose(TObject*, TCloseAction& Action) {
  Action = caNone;
  if (barMode_ == 2 || barMode_ == 4) {
    quitting_ = false;
    return;
  }
  if (closeLock_ <= 0) {
    quitting_ = false;
    return;
  }
  if (TActivity::Current()) {
    if (Running()) {
      quitting_ = false;
      return;
    }
    if (!CloseActivity(true, true, "")) {
      quitting_ = false;
      return;
    }
  }
  Action = caFree;
}

void TMainWindow::HandleFinalException(std::exception_ptr E) {
  if (quitting_) return;
  bool outOfResources = false;
  std::string message;
  try {
    std::rethrow_exception(E);
  } catch (const EOutOfResources& e) {
    outOfResources = true;
    message = e.what();
  } catch (const EInvalidOperation& e) {
    message = e.what();
    outOfResources = message == "Canvas does not allow drawing";
  } catch (...) {
    message = platform::ExceptionText(E);
  }
  if (!outOfResources) {
    Application->ShowException(message);
    return;
  }
  if (!ResourcesWarned) {
    ResourcesWarned = true;
    if (MessageBox(0, LstrByName("OutOfResources"), LstrByName("OutOfResourcesHd"), 0x04 | 0x30) == 6) {
      quitting_ = true;
      Close();
    }
  }
  ResourcesWarned = true;
}

// ---- services -------------------------------------------------------------------------------

TObject* TMainWindow::ChannelObject(uint16_t Number) const {
  if (Number == 0) return timeSensor_.get();
  TActivity* activity = TActivity::Current();
  TActivityBoxWindow* box = activity ? activity->ActivityBoxWindow() : nullptr;
  return box ? box->SensorAt(Number) : nullptr;
}

int32_t TMainWindow::ChannelIndexByName(const std::string& Name) const {
  if (Name == Lstr(609)) return 0;
  TActivity* activity = TActivity::Current();
  TActivityBoxWindow* box = activity ? activity->ActivityBoxWindow() : nullptr;
  if (!box) return -1;
  for (uint8_t p = 1; p <= 32; ++p)
    if (box->ChannelName(p) == Name) return p;
  return -1;
}
