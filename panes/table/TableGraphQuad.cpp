#include "panes/table/TableGraphQuad.h"

#include <cmath>
#include <exception>

#include "data/measurement/MeasureColl.h"
#include "data/tables/Table.h"
#include "document/activity/Activity.h"
#include "document/media/WavFile.h"
#include "foundation/conversion/NumberText.h"
#include "foundation/services/MainWindowServices.h"
#include "foundation/services/RunFlags.h"
#include "foundation/text/LanguageFile.h"
#include "panes/table/model/RowRanges.h"
#include "panes/table/model/ScanPosition.h"
#include "panes/table/model/TableColumns.h"
#include "panes/table/model/TableMenuState.h"
#include "panes/table/model/TableSound.h"
#include "platform/lcl/ExtCtrls.h"
#include "platform/lcl/Forms.h"
#include "platform/win/Messages.h"
#include "shell/controls/ValidEdit.h"
#include "shell/dialogs/MessageBoxes.h"
#include "shell/mainwindow/Creators.h"
#include "shell/mainwindow/Glyphs.h"
#include "shell/panes/model/ScanMark.h"

namespace {

constexpr uint16_t VkShift = 16;
constexpr uint32_t MbYesNo = 4, MbQuestion = 0x20;
constexpr int IdYes = 6;

// The table follows the measurement, which holds no value in its first channel.
bool EmptyMeasurement(TTable& table) {
  if (table.Columns->FixedRows != -1) return false;
  tMeasureColl* run = CurrentMeasurement();
  return !run || run->Count == 0 || run->ValueCount(0) == 0;
}

// The analysis window creator of a launcher; nil for Statistics.
const TMainWindowCreators::TAnalysisCreator* CreatorOf(const TMainWindowCreators& c, int32_t launcher) {
  const TMainWindowCreators::TAnalysisCreator* all[] = {&c.SelectData, &c.Smooth,   &c.Derivative,
                                                         &c.Integral,   &c.Slope,    &c.Area,
                                                         &c.FunctionFit, &c.Signal, nullptr,
                                                         &c.Histogram};
  return all[launcher];
}

// Which of the pane's ranges each launcher hands on (x, y, y2).
constexpr bool PaneRanges[10][3] = {{true, false, false}, {false, false, false}, {false, false, false},
                                    {false, false, false}, {true, true, true},    {true, false, false},
                                    {true, true, true},    {true, true, true},    {false, false, false},
                                    {false, false, false}};

}  // namespace

TTableGraphQuad::TTableGraphQuad(TPaneServices* Old, uint8_t Kind, TObject* AItem) : TQuad(Old, Kind, AItem) {
  MediaTimer = new TTimer(this);
  MediaTimer->SetInterval(1000);
  MediaTimer->SetOnTimer([this](TObject*) { MediaTimerTick(); });
  MediaTimer->SetEnabled(true);
  MediaPlayButton = new TSpeedButton(this);
  MediaPlayButton->SetName("toolMediaPlay");
  MediaPlayButton->SetFlat(true);
  const std::unique_ptr<TBitmap> glyph = MakeGlyph("play");
  MediaPlayButton->SetGlyph(glyph.get());
  MediaPlayButton->SetBounds(0, 0, glyph->Width() + 2, glyph->Height() + 2);
  MediaPlayButton->SetVisible(false);
  MediaPlayButton->SetParent(this);
  ToolButtons.push_back(MediaPlayButton);
}

TTableGraphQuad::~TTableGraphQuad() = default;

void TTableGraphQuad::AfterCreate() {
  TQuad::AfterCreate();
  RefreshMediaPlay();
}

void TTableGraphQuad::StopScanning() {
  if (!DiagramScanMark()) return;
  SetDiagramScanMark(false);
  platform::SendMessage(MainWindowHandle(), platform::WM_SCAN_POSITION, 0, 0);
  Invalidate();
}

void TTableGraphQuad::StopMediaPlay() {
  MediaPlayShown = false;
  RemoveTool("MEDIAPLAY");
  RefreshMediaPlay();
}

void TTableGraphQuad::LaunchAnalysis(int32_t Launcher) {
  if (!Table || Launcher < 0 || Launcher >= 10) return;
  const auto creators = MainWindowCreators();
  if (Launcher == 8) {
    if (creators->Statistics) {
      auto* selection = const_cast<TObject*>(dynamic_cast<const TObject*>(CellSelection()));
      ExecuteDialog(creators->Statistics(MainWindowHandle(), Table, selection));
    }
    return;
  }
  const TMainWindowCreators::TAnalysisCreator* creator = CreatorOf(*creators, Launcher);
  if (!creator || !*creator) return;
  StopScanning();
  tOWLcollection* lines = GetLineDescs();
  const int32_t column = CurrentColumn(true);
  const TAnalysisRange none;
  const TAnalysisRange& x = PaneRanges[Launcher][0] ? XRange : none;
  const TAnalysisRange& y = PaneRanges[Launcher][1] ? YRange : none;
  const TAnalysisRange& y2 = PaneRanges[Launcher][2] ? Y2Range : none;
  // A window that marks itself unusable comes back nil and is not shown.
  ExecuteDialog((*creator)(MainWindowHandle(), Table, column, lines, x.From, x.To, y.From, y.To, y2.From, y2.To));
  ReleaseLineDescs();
}

bool TTableGraphQuad::UpdatePopupMenu() {
  if (Table) {
    TColumnCollection& cols = *Table->Columns;
    TAnalysisFacts facts;
    facts.Running = RunActive();
    facts.SensorsMissing = SensorsMissing;
    facts.HasCurve = cols.XColumn() && cols.FirstYColumn() && Table->HasPoints();
    facts.VisibleColumns = cols.VisibleColumnCount();
    facts.EmptyMeasurement = EmptyMeasurement(*Table);
    const TMenuStates states = AnalysisStates(facts);
    const auto creators = MainWindowCreators();
    bool anyVisible = false;
    for (size_t i = 0; i < AnalysisItems.size(); ++i) {
      TMenuItem* item = AnalysisItems[i];
      if (!item) continue;
      const TMenuItemState& s = states.at(AnalysisLaunchers[i]);
      // A launcher without its window is hidden.
      const bool available = i == 8 ? static_cast<bool>(creators->Statistics)
                                    : static_cast<bool>(*CreatorOf(*creators, static_cast<int32_t>(i)));
      if (!s.Visible || !available) item->SetVisible(false);
      if (!s.Enabled) item->SetEnabled(false);
      anyVisible = anyVisible || item->Visible();
    }
    if (AnalysisItem) AnalysisItem->SetVisible(AnalysisItem->Visible() && anyVisible);
  }
  if (PlaySoundItem) {
    PlaySoundItem->OnClick = nullptr;
    if (!CanPlayMedia())
      PlaySoundItem->SetVisible(false);
    else
      BuildPlayMenu(PlaySoundItem, true);
  }
  return TQuad::UpdatePopupMenu();
}

bool TTableGraphQuad::CanPlayMedia() {
  const TActivity* activity = TActivity::Current();
  if (!Table || !activity || !activity->Options.EnableDataAsSound || RunActive() || SensorsMissing) return false;
  TColumnCollection& cols = *Table->Columns;
  if (cols.VisibleColumnCount() == 0) return false;
  return !EmptyMeasurement(*Table);
}

void TTableGraphQuad::RefreshMediaPlay() {
  const bool can = CanPlayMedia();
  if (can != MediaPlayShown) {
    if (can)
      AddTool("MEDIAPLAY", [this](TObject*) { MediaPlayClick(); }, 5725, true);
    else
      RemoveTool("MEDIAPLAY");
  }
  MediaPlayShown = can;
}

void TTableGraphQuad::MediaTimerTick() {
  RefreshMediaPlay();
  MediaTimer->SetInterval(1000);
}

void TTableGraphQuad::BuildPlayMenu(TMenuItem* Item, bool Shortcut) {
  Item->Clear();
  if (!Table) {
    Item->SetVisible(false);
    return;
  }
  for (const TPlayEntry& e : PlayEntries(*Table)) {
    TMenuItem* child = Item->Add(e.Name);
    child->Tag = e.Index;
    child->OnClick = [this](TObject* sender) { PlayItemClick(sender); };
  }
  if (Item->Count() == 0) {
    Item->SetVisible(false);
  } else if (Item->Count() == 1 && Shortcut) {
    Item->Tag = Item->Items(0)->Tag;
    Item->OnClick = Item->Items(0)->OnClick;
    Item->Clear();
  }
}

void TTableGraphQuad::MediaPlayClick() {
  TPopupMenu menu(this);
  BuildPlayMenu(menu.Items(), false);
  if (menu.Items()->Count() == 0) return;
  if (menu.Items()->Count() == 1) {
    menu.Items()->Items(0)->Click();
    return;
  }
  const TPoint middle = MediaPlayButton->ClientToScreen({MediaPlayButton->Width() / 2, 0});
  const TPoint top = ClientToScreen({0, 0});
  menu.Popup(middle.X, top.Y);
}

void TTableGraphQuad::PlayItemClick(TObject* Sender) {
  auto* item = dynamic_cast<TComponent*>(Sender);
  if (!item) return;
  const int32_t previous = Screen ? Screen->Cursor() : crDefault;
  SetScreenCursor(crHourGlass);
  struct TRestore {
    int32_t cursor;
    ~TRestore() { SetScreenCursor(cursor); }
  } restore{previous};
  std::unique_ptr<TWavFile> sound = BuildColumnSound(static_cast<int32_t>(item->Tag));
  if (sound) sound->Play();
}

std::unique_ptr<TWavFile> TTableGraphQuad::BuildColumnSound(int32_t Index) {
  if (!Table || Index < 0 || Index >= Table->Columns->Count) return nullptr;
  int32_t rate = TableSoundRate(*Table, AsyncKeyDown(VkShift));
  if (!SoundRateAcceptable(rate)) {
    const int32_t cursor = Screen ? Screen->Cursor() : crDefault;
    for (;;) {
      const std::string answer =
          shell::QueryValueOrEmpty(LstrByName("Sound_Frequency_Input_Title"), LstrByName("Sound_Frequency_Request_Input"),
                            std::to_string(LastSoundRate()), vtDigits, MinSoundRate, MaxSoundRate);
      const std::optional<int32_t> value = EditInteger(answer);
      if (!value) {
        SetScreenCursor(cursor);
        return nullptr;
      }
      if (SoundRateAcceptable(*value)) {
        rate = *value;
        break;
      }
    }
    SetScreenCursor(cursor);
  }
  SetLastSoundRate(rate);
  auto sound = std::make_unique<TWavFile>();
  const TColumnType& column = *Table->Column(Index);
  double lo = column.Minimum, hi = column.Maximum;
  const std::vector<double> values = ColumnValues(*Table, Index);
  const TValueRange real = ValidValueRange(values);
  if (ValuesLeaveRange(real, lo, hi)) {
    const std::string text = FormatText(LstrByName("Sound_Use_Real_Range"),
                                        {FloatToTextTrimmed(real.Smallest, column.Decimals), column.UnitText, FloatToTextTrimmed(real.Largest, column.Decimals),
                                         column.UnitText});
    if (::MessageBox(MainWindowHandle(), text, Lstr(291), MbYesNo | MbQuestion) == IdYes) {
      lo = real.Smallest;
      hi = real.Largest;
    }
  }
  const std::vector<int16_t> samples = SoundSamples(values, lo, hi);
  const auto format = NewPcmWaveFormat(1, static_cast<uint32_t>(rate), 16);
  sound->SetSamples(*format, 0);
  for (const int16_t s : samples) sound->WriteWord(static_cast<uint16_t>(s));
  sound->AppendSamples(*format, static_cast<uint32_t>(samples.size()));
  return sound;
}

platform::LRESULT TTableGraphQuad::WndProc(platform::UINT Msg, platform::WPARAM WParam, platform::LPARAM LParam) {
  using namespace platform;
  const LRESULT result = TQuad::WndProc(Msg, WParam, LParam);
  switch (Msg) {
    case WM_MEASUREMENT_RESET:
    case WM_USER_LEVEL_CHANGED:
    case WM_RUN_STARTED:
    case WM_RECONNECT_SOURCES:
      RefreshMediaPlay();
      break;
    case WM_ITEM_CHANGED:
      if (Item && (WParam & 1) == 0) RefreshMediaPlay();
      break;
    case WM_RUN_ENDED:
      MediaTimer->SetInterval(1);
      break;
    default:
      break;
  }
  return result;
}
