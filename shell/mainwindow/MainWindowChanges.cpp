// The main window's changes to an open activity: its settings through a dialog callback, the
// interface replaced or removed, a vanished data source, the language and angle notices, the
// question before a converted input is disconnected, and the new activity.
#include <algorithm>
#include <cctype>
#include <memory>
#include <set>
#include <utility>

#include "data/measurement/ChanDescription.h"
#include "data/measurement/MeasureColl.h"
#include "data/tables/ColumnCollection.h"
#include "data/tables/ColumnType.h"
#include "data/tables/FAT.h"
#include "data/tables/TabDiagColl.h"
#include "data/tables/Table.h"
#include "data/tables/TableNotices.h"
#include "data/measurement/TimeUnits.h"
#include "document/activity/Activity.h"
#include "document/activity/ElementTables.h"
#include "document/activity/ScreenDivision.h"
#include "document/elements/MeterValueElement.h"
#include "document/elements/MeterValueFat.h"
#include "document/settings/ProgramSettings.h"
#include "foundation/services/AngleMode.h"
#include "foundation/services/MainWindowServices.h"
#include "foundation/services/Paths.h"
#include "foundation/services/RunFlags.h"
#include "foundation/services/ScopeExit.h"
#include "foundation/text/LanTXTtype.h"
#include "foundation/text/LanguageFile.h"
#include "interface/boxwindow/ActuatorWindow.h"
#include "interface/boxes/Box.h"
#include "interface/boxwindow/BoxWindow.h"
#include "interface/driver/Board.h"
#include "interface/driver/RunClock.h"
#include "interface/sensors/Actuator.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"
#include "shell/changes/model/NewActivity.h"
#include "shell/changes/model/SensorPlacement.h"
#include "shell/changes/model/SettingsNotices.h"
#include "shell/dialogs/KestoDialog.h"
#include "shell/documents/model/ChannelInformation.h"
#include "shell/documents/model/RunBookkeeping.h"
#include "shell/mainwindow/Creators.h"
#include "shell/mainwindow/MainWindowU.h"
#include "shell/panes/PaneServices.h"

namespace {

bool Running() { return RunActive() || InterfaceStarted(); }

bool SameText(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

std::string NameOf(const std::string& path) {
  const size_t at = path.find_last_of('\\');
  return at == std::string::npos ? path : path.substr(at + 1);
}


void Announce(platform::WPARAM Deleted, TObject* Element) {
  TTableNotice notice(TableIdentity(Element));
  platform::SendMessage(MainWindowHandle(), platform::WM_ITEM_CHANGED, Deleted,
                        reinterpret_cast<platform::LPARAM>(&notice));
}

// The element tables of the activity whose elements can show a source.
std::vector<TFAT*> SourceTables(TActivity& A) {
  return {static_cast<TFAT*>(A.Tables.get()), static_cast<TFAT*>(A.ValueElements.get()),
          static_cast<TFAT*>(A.MeterElements.get())};
}

}  // namespace

// ---- settings ---------------------------------------------------------------------------------

void TMainWindow::ActivityOptionsClick() {
  const auto creators = MainWindowCreators();
  if (!creators->ActivityOptions) return;
  ChangeActivitySettings(
      [this, creators](TActivity& activity, std::string& name, bool fresh) {
        TTabDiagColl* tables = activity.Tables.get();
        tMeasureColl* run = CurrentMeasurement();
        const bool data = run && run->Count > 0 && run->RowCount() > 0;
        return creators->ActivityOptions(Handle(), 2, activity.ActivityBoxWindow(), activity.Options, data,
                                         tables && tables->HasNamedChannelColumns(), false, &activity, name,
                                         fresh) == ModalResult::Ok;
      },
      false, false);
}

bool TMainWindow::ChangeActivitySettings(const TSettingsCallback& Callback, bool GiveUp, bool Force) {
  TActivity* activity = TActivity::Current();
  // The run's loop holds the box window.
  if (!activity || Running() || !Callback) return false;
  const toptionsrec before = activity->Options;
  const std::string language = OptionsLanguage(before);
  const int32_t points = ExpectedPointCount();
  TBoxWindow* box = BoxWindow();
  const std::string interfaceBefore = box && box->box ? box->box->FileName : std::string();
  std::string name = interfaceBefore;
  if (!Callback(*activity, name, NewActivityOptionsOpen)) return false;
  if (!SameText(name, interfaceBefore) || Force) {
    if (name.empty()) {
      RemoveInterface();
      FitMethodToInterface(false);
    } else {
      ReplaceInterface(name, ProgramSettings().OpenInterfaces);
    }
    if (GiveUp && !BoxWindow()) return false;
  }
  activity = TActivity::Current();
  toptionsrec& o = activity->Options;
  if (const auto sampling = SamplingNotice(before, o))
    platform::PostMessage(Handle(), platform::WM_MEASUREMENT_OPTIONS_CHANGED, *sampling, 0);
  for (int16_t position : TriggerNotices(before, o))
    platform::PostMessage(Handle(), platform::WM_TRIGGER_CHANGED, static_cast<platform::WPARAM>(position), 0);
  box = BoxWindow();
  if (box) box->RefreshSensorWindows();
  if (o.Kind != before.Kind) SetAlwaysMonitor(true);
  ComposeTitle(NameOf(activity->FileName));
  activity->DropAuxObject();
  // The formula keyword language.
  const std::string code = OptionsLanguage(o);
  const lanTXTtype* inUse = CurrentKeywordTexts();
  if (!SameText(code, language) ||
      (NewActivityOptionsOpen && inUse && !SameText(code, inUse->LanguageCode))) {
    auto texts = std::make_unique<lanTXTtype>(code);
    if (!texts->Loaded) {
      MessageBox(Handle(), "VEM_" + code + ".LAF", LstrPlain(432), 0);
      SetOptionsLanguage(o, language);
    } else {
      platform::SendMessage(Handle(), platform::WM_KEYWORD_LANGUAGE_CHANGING, 0,
                            reinterpret_cast<platform::LPARAM>(texts.get()));
      std::unique_ptr<lanTXTtype> previous = SetKeywordTexts(std::move(texts));
      platform::SendMessage(Handle(), platform::WM_FORMULA_LANGUAGE_CHANGED, 0,
                            reinterpret_cast<platform::LPARAM>(previous.get()));
    }
  }
  SetBarMode(BarMode());
  if (o.AngleUnits != before.AngleUnits) {
    MessageBox(Handle(), LstrByName(before.AngleUnits == 1 ? "SwitchingToRadians" : "SwitchingToDegrees"), Lstr(291),
               0x40);
    SetAngleMode(o.AngleUnits, Lstr(572), Lstr(568));
    platform::SendMessage(Handle(), platform::WM_ANGLE_UNIT_CHANGED, 0, 0);
  }
  if (box && NewActivityOptionsOpen && (o.Kind == 1 || o.Kind == 3)) box->SetHideActuators(true);
  if (box && o.Kind != before.Kind && o.Kind == 0) box->SetHideActuators(false);
  ClearUnsupportedOptions();
  SendOptionsToDriver();
  platform::SendMessage(Handle(), platform::WM_RECONNECT_SOURCES, 0, 0);
  if (ExpectedPointCount() != points) platform::SendMessage(Handle(), platform::WM_EXPECTED_POINTS_CHANGED, 0, 0);
  RefreshActivityTree();
  return true;
}

// ---- the interface ------------------------------------------------------------------------------

void TMainWindow::ReplaceInterface(const std::string& Name, bool InterfaceFlag) {
  TActivity* activity = TActivity::Current();
  if (!activity || Running()) return;
  SetScreenCursor(-11);
  TScopeExit cursor([] { SetScreenCursor(-1); });
  TBoxWindow* old = BoxWindow();
  if (old) old->ReleaseInterface();
  std::unique_ptr<TBoxWindow> made;
  BoxWindowBusy = true;
  {
    TScopeExit busy([this] { BoxWindowBusy = false; });
    made = CreateBoxWindow(nullptr, Name, "", "", true, false, InterfaceFlag);
  }
  if (made && !TransferSensors(old, made.get())) made.reset();
  if (made) {
    const bool hide = old ? old->HideActuatorsFlag : (activity->Options.Kind == 1 || activity->Options.Kind == 3);
    BoxWindowBusy = true;
    made->Relayout();
    BoxWindowBusy = false;
    made->SetHideActuators(hide);
    activity->BoxFileName = made->box ? made->box->FileName : Name;
    PendingBoxWindow = nullptr;
    // Attaching frees the old window.
    activity->AttachBoxWindow(std::move(made));
    initcardint();
    OutputsOff();
    SetBarMode(BarMode());
    RecreateSensorPane();
    SetBoxMeasureMode();
  } else if (old) {
    while (!old->ReconnectInterface()) {
      if (MessageBox(Handle(), Lstr(553), Lstr(554), 0x1A) == 5) {
        old->DisableStandBy();
        break;
      }
    }
    SetBoxMeasureMode();
  }
  PendingBoxWindow = nullptr;
  Timer2->SetEnabled(false);
  StartPollTimer();
  FitMethodToInterface(true);
  platform::SendMessage(Handle(), platform::WM_RECONNECT_SOURCES, 0, 0);
  SendOptionsToDriver();
  for (TPaneServices* pane : slots_)
    if (pane && pane->Item && pane->PageKind != pkEMPTY) pane->RefreshPane();
}

bool TMainWindow::TransferSensors(TBoxWindow* Old, TBoxWindow* New) {
  if (!Old || !New || !Old->box || !New->box) {
    PendingBoxWindow = New;
    return true;
  }
  TActivity* activity = TActivity::Current();
  const int32_t slotCount = Old->SensorSlots + Old->ActuatorSlots;
  // A slot's counterpart: the same group (sensors, actuators) and ordinal; 0 when none.
  const auto counterpart = [&](int32_t K) -> int32_t {
    if (K <= Old->SensorSlots) return K <= New->SensorSlots ? K : 0;
    const int32_t ordinal = K - Old->SensorSlots;
    return ordinal <= New->ActuatorSlots ? New->SensorSlots + ordinal : 0;
  };
  bool fits = true;
  for (int32_t k = 1; k <= slotCount; ++k) {
    const tActuator* d = Old->SlotUsed(k) ? Old->SlotDescription(k) : nullptr;
    if (d && (counterpart(k) == 0 || !New->box->AcceptsSensor(*d))) fits = false;
  }
  struct TMove {
    int32_t From, To, Slot;
    tactuatorwindow* Window;
  };
  std::vector<TMove> moves;
  std::set<int32_t> taken;
  const int32_t newPositions = New->PositionCount();
  TSensorPlacement placement;
  for (int32_t p = 1; p <= Old->PositionCount(); ++p) {
    tactuatorwindow* w = Old->WindowAt(p);
    tActuator* d = Old->SensorDescriptionAt(p);
    if (!w || !d || !w->IsFixed()) continue;
    // The same position when it takes the sensor, else the first free one that does.
    std::vector<TPlacementPosition> candidates(static_cast<size_t>(newPositions));
    for (int32_t q = 1; q <= newPositions; ++q) {
      const ::ActuatorPosDesc& pos = New->box->Positions[static_cast<size_t>(q - 1)];
      candidates[static_cast<size_t>(q - 1)] =
          TPlacementPosition{New->box->PositionAccepts(*d, q), pos.MultiBit, pos.Digital, pos.BitMask};
    }
    const int32_t to = placement.Place(d->Type, d->Bits, p, candidates);
    if (to == 0) {
      fits = false;
      continue;
    }
    taken.insert(to);
    moves.push_back(TMove{p, to, Old->SlotOfPosition(p), w});
  }
  // Positions whose sensor went but whose channel a table still shows.
  std::vector<std::pair<int32_t, int32_t>> shown;
  bool placed = true;
  TPositions free = New->box->Positions;
  for (int32_t to : taken)
    if (to >= 1 && to <= MaxPositions) free[static_cast<size_t>(to - 1)].Window = Old->WindowAt(to);
  for (int32_t p = 1; p <= Old->PositionCount(); ++p) {
    if (Old->IsConnected(p, false) || !activity || !activity->Tables ||
        !activity->Tables->UsesSensorChannel(static_cast<uint16_t>(p)))
      continue;
    const ::ActuatorPosDesc* a = Old->box->Position(p);
    const int32_t to = a ? FindBestPosition(*a, free, newPositions) : 0;
    if (to == 0) placed = false;
    shown.emplace_back(p, to);
  }
  if (!fits && MessageBox(Handle(), Lstr(870), Lstr(291), 0x04 | 0x20) != 6) return false;
  if (!placed && MessageBox(Handle(), Lstr(14007), Lstr(291), 0x04 | 0x20) != 6) return false;

  PendingBoxWindow = New;
  std::vector<int32_t> windowsLeft(static_cast<size_t>(slotCount + 1), 0);
  for (int32_t k = 1; k <= slotCount; ++k) {
    const tActuator* d = Old->SlotUsed(k) ? Old->SlotDescription(k) : nullptr;
    const int32_t to = counterpart(k);
    if (!d || to == 0 || New->Slots[static_cast<size_t>(to - 1)] || !New->box->AcceptsSensor(*d)) continue;
    std::unique_ptr<tActuator> copy = tActuator::CreateCopy(*d);
    copy->UseCount = 0;
    New->Slots[static_cast<size_t>(to - 1)] = copy.release();
    windowsLeft[static_cast<size_t>(k)] = Old->SlotNumber(k);
  }
  platform::SendMessage(Handle(), platform::WM_CHANNEL_MOVES_DONE, 1, 0);
  if (Old->Board() && New->Board()) Old->Board()->CopyChannelTables(*New->Board());
  for (const TMove& m : moves) {
    const int32_t k = m.Slot >= 1 && m.Slot <= slotCount ? counterpart(m.Slot) : 0;
    tActuator* d = k ? New->SlotDescription(k) : nullptr;
    const int32_t channel = d ? New->AssignHardwareChannel(*d, Old->HardwareChannelAt(m.From), Old->FirstBitAt(m.From),
                                                           Old->box->CounterInputs)
                              : -1;
    tactuatorwindow* made = nullptr;
    if (d && channel >= 0) {
      New->SetChannelAlias(*d, m.To, Old->HardwareChannelAt(m.From), Old->FirstBitAt(m.From), Old->box->CounterInputs);
      made = New->CreateSensorWindow(k, m.Window->Pinned, m.Window->Detected, m.To);
    }
    if (!made) {
      RemoveDataSource(ChanKind::Sensor, static_cast<uint16_t>(m.From), "");
      continue;
    }
    CopyWindowSettings(*m.Window, *made);
    made->SetUseAs(New->CanUseAsAt(m.To, m.Window->UseAs(), *d) ? m.Window->UseAs() : 0);
    if (const ::ActuatorPosDesc* pos = New->box->Position(m.To))
      made->LastPeriodThresholdDir = AllowedPeriodKind(made->LastPeriodThresholdDir, pos->AllowedPeriodKinds);
    made->UpdateHint();
    made->UpdateColors();
    if (m.Slot >= 1 && m.Slot <= slotCount && windowsLeft[static_cast<size_t>(m.Slot)] > 0) --windowsLeft[static_cast<size_t>(m.Slot)];
    platform::PostMessage(Handle(), platform::WM_CHANNEL_MOVED, static_cast<platform::WPARAM>(m.From),
                          static_cast<platform::LPARAM>(m.To | (1 << 16)));
  }
  for (const auto& [from, to] : shown) {
    if (to == 0) {
      RemoveDataSource(ChanKind::Sensor, static_cast<uint16_t>(from), "");
      continue;
    }
    platform::SendMessage(Handle(), platform::WM_CHANNEL_MOVED, static_cast<platform::WPARAM>(from),
                          static_cast<platform::LPARAM>(to | (1 << 16)));
  }
  ProcessMessages();
  // The slotCount' windows on the shelf.
  for (int32_t k = 1; k <= slotCount; ++k)
    for (int32_t n = 0; n < windowsLeft[static_cast<size_t>(k)] && counterpart(k) != 0; ++n)
      New->CreateSensorWindow(counterpart(k), false, false, 0);
  platform::SendMessage(Handle(), platform::WM_CHANNEL_MOVES_DONE, 0, 0);
  return true;
}

void TMainWindow::RemoveInterface() {
  TActivity* activity = TActivity::Current();
  if (!activity || Running() || !BoxWindow()) return;
  for (TFAT* fat : SourceTables(*activity)) {
    if (!fat) continue;
    for (int32_t i = fat->Count - 1; i >= 0; --i) {
      auto* element = dynamic_cast<TFatElementWithDefaults*>(static_cast<TObject*>(fat->Items[i]));
      if (!element || !element->IsMeasured()) continue;
      Announce(1, element);
      fat->DeleteAndFree(element);
    }
  }
  activity->AttachBoxWindow(nullptr);
  activity->BoxFileName.clear();
  SetInterfaceNotListed(false);
  CreateRunStore(activity, nullptr);
  initcardint();
  RecreateSensorPane();
  RefreshActivityTree();
}

void TMainWindow::RemoveChannelElements(uint8_t Kind, uint16_t Number, const std::string& Name) {
  TActivity* activity = TActivity::Current();
  if (!activity) return;
  if (Kind == ChanKind::Sensor && ProtectedChannels.Contains(Number)) return;
  const TChanDescription channel(Kind, Number, Name, nullptr);
  for (TFAT* fat : SourceTables(*activity)) {
    if (!fat) continue;
    for (int32_t i = fat->Count - 1; i >= 0; --i) {
      auto* element = dynamic_cast<TFatElementWithDefaults*>(static_cast<TObject*>(fat->Items[i]));
      if (!element || !element->IsConnected()) continue;
      bool goes = Compare(element->Connection(), &channel) == 0;
      if (!goes && Kind == ChanKind::NamedChannel)
        if (auto* table = dynamic_cast<TTable*>(element))
          for (int32_t c = 0; c < table->Columns->Count && !goes; ++c)
            goes = table->Columns->Column(c)->Name == Name;
      if (!goes) continue;
      Announce(1, element);
      fat->DeleteAndFree(element);
    }
  }
}

void TMainWindow::RemoveDataSource(uint8_t Kind, uint16_t Number, const std::string& Name) {
  TActivity* activity = TActivity::Current();
  if (!activity || !activity->Tables) return;
  RemoveChannelElements(Kind, Number, Name);
  if (Kind == ChanKind::Sensor && CurrentMeasurement()) CurrentMeasurement()->RemoveSensorChannel(Number);
  TTabDiagColl& tables = *activity->Tables;
  const TChanDescription source(Kind, Number, Name, nullptr);
  for (int32_t i = 0; i < tables.Count;) {
    TTable* table = tables.Table(i);
    if (!table || table->IsConnected()) {
      ++i;
      continue;
    }
    const std::set<int32_t> columns = ColumnsOfSource(*table->Columns, source);
    if (columns.empty()) {
      ++i;
      continue;
    }
    for (auto c = columns.rbegin(); c != columns.rend(); ++c) table->Columns->DeleteColumn(*c);
    tables.ResolveColumnLinks();
    const int32_t left = table->Columns->Count;
    const bool onlyTime = left == 1 && IsTimeChannel(table->Columns->Column(0)->Source.get());
    // The formulas are checked again first: their codes still name the columns as they stood.
    bool keep = left > 0 && !onlyTime && table->Columns->FindBadFormula(true) < 0;
    if (keep) {
      tables.BuildDependencies(nullptr, nullptr);
      keep = tables.FindCircularFormula(nullptr, nullptr, false) < 0;
    }
    if (keep) {
      table->Columns->XColumn();
      Announce(0, table);
      ++i;
      continue;
    }
    Announce(1, table);
    tables.DeleteAndFree(table);
    RefreshActivityTree();
  }
  tables.ResolveColumnLinks();
}

// ---- messages of this share ----------------------------------------------------------------------

platform::LRESULT TMainWindow::FormulaLanguageChanged(platform::WPARAM WParam, platform::LPARAM LParam) {
  TActivity* activity = TActivity::Current();
  if ((WParam & 1) == 0 && activity) {
    SetUpTimeChannel();
    const auto* from = reinterpret_cast<const lanTXTtype*>(LParam);
    if (TTabDiagColl* tables = activity->Tables.get())
      for (int32_t i = 0; i < tables->Count; ++i)
        if (TTable* t = tables->Table(i); t && t->Columns->TranslateTexts(from, CurrentKeywordTexts(), true, nullptr))
          PostTableNotice(platform::WM_ITEM_CHANGED, t);
    for (TFAT* fat : {static_cast<TFAT*>(activity->ValueElements.get()), static_cast<TFAT*>(activity->MeterElements.get())}) {
      if (!fat) continue;
      for (int32_t i = 0; i < fat->Count; ++i) {
        auto* element = dynamic_cast<TMeterValueElement*>(static_cast<TObject*>(fat->Items[i]));
        if (element && IsTimeChannel(element->Source()) && element->RenameFromSource(false))
          PostTableNotice(platform::WM_ITEM_CHANGED, element);
      }
    }
  }
  return BroadcastToPanes(platform::WM_FORMULA_LANGUAGE_CHANGED, WParam, LParam);
}

platform::LRESULT TMainWindow::QueryConnectionChange(platform::WPARAM WParam, platform::LPARAM LParam) {
  auto* window = reinterpret_cast<tactuatorwindow*>(LParam);
  if (!window || window->UseAs() == 0) return 1;
  static const char* const kTexts[] = {"", "DisconnectConvertedCounter", "DisconnectConverted1Bit",
                                       "DisconnectConvertedFrequency", "DisconnectConvertedPeriod"};
  const uint8_t mode = std::min<uint8_t>(window->UseAs(), 4);
  if (MessageBox(Handle(), LstrByName(kTexts[mode]), Lstr(291), 0x04 | 0x20) != 6) return 0;
  const auto position = static_cast<uint16_t>(WParam & 0xFFFF);
  tMeasureColl* run = CurrentMeasurement();
  if (position != 0 && run && run->Count > 0 && run->RowCount() > 0 && HasSensorChannel(run, position))
    return MessageBox(Handle(), Lstr(388), Lstr(291), 0x04 | 0x20) == 6 ? 1 : 0;
  return 1;
}

void TMainWindow::RecomputeFormulas() {
  TActivity* activity = TActivity::Current();
  if (!activity || !activity->Tables) return;
  for (int32_t i = 0; i < activity->Tables->Count; ++i)
    if (TTable* t = activity->Tables->Table(i)) {
      t->Columns->RecalcFormulas();
      PostTableNotice(platform::WM_ITEM_CHANGED, t);
    }
}

void TMainWindow::AdjustEventSource(int32_t Position, bool Reset) {
  TActivity* activity = TActivity::Current();
  TBoxWindow* box = BoxWindow();
  if (!activity || !box) return;
  toptionsrec& o = activity->Options;
  if (o.Kind != 3 || o.StepPosition != Position) return;
  tactuatorwindow* window = box->WindowAt(Position);
  if (!window) return;
  if (!box->CanBeSampleEventSource(Position)) {
    o.StepPosition = -1;
    return;
  }
  const tActuator* d = window->GetDescription();
  if (!d || window->UseAs() != 0 || (d->Type != 0 && d->Type != 1)) return;
  const double low = window->GetMinValue(), high = window->GetMaxValue();
  if (Reset || o.EventThreshold < std::min(low, high) || o.EventThreshold > std::max(low, high))
    o.EventThreshold = (high + low) / 2.0;
  if (Reset) o.EventDirection = 2;
}

// ---- the new activity ---------------------------------------------------------------------------

void TMainWindow::NewActivityClick() {
  if (Running()) return;
  if (!CloseActivity(true, true, "")) return;
  Opening = true;
  {
    TScopeExit opened([this] { Opening = false; });
    auto division = TScreenDivision::CreateEmpty();
    division->SetLayoutDesc(nullptr);
    auto activity = std::make_unique<TActivity>(
        "", std::make_unique<TExplanationFat>(), std::make_unique<TFAT>(10, 5, false),
        std::make_unique<tFileDescriptionFatElement>("", "", "", "", 0, false), std::make_unique<tVideoFat>(10, 5, false),
        std::make_unique<tAnimFat>(10, 5, false), std::make_unique<TFileDescriptionFat>(10, 5, false),
        std::make_unique<TFAT>(10, 5, false), std::make_unique<TTabDiagColl>(), std::move(division), "", false,
        TNotesFat::CreateWithPage(), std::make_unique<TValueFat>(), std::make_unique<TMeterFat>(), "", 0.0, 0.0, 0.0,
        nullptr, nullptr, std::make_unique<TFAT>(10, 5, true), true, -1);
    TActivity::SetCurrent(std::move(activity));
    SetUpTimeChannel();
    StoreBackAll();
    CreateRunStore(TActivity::Current(), nullptr);
    SetBarMode(1);
    DetectionCountdown = 0;
    CreateActivityPanes("");
    ComposeTitle(Lstr(827));
    initcardint();
    if (TActivity::Current()->Notes) TActivity::Current()->Notes->ClearModified();
    SetAlwaysMonitor(false);
  }
  CreateActivityPanes("");
  if (ActivityFiles->Items().Count() > 0) ActivityFiles->Items().Delete(0);
  ActivityFiles->Items().Insert(0, LstrByName("NewActivityMarker"));
  ActivityFiles->SetItemIndex(0);
  ShowActivityLayout();
  PostDeferredCall([this] { NewActivitySetUp(); }, 0);
}

void TMainWindow::NewActButtonClick() {
  if (TPaneServices* pane = slots_[slotActivity]) pane->NewActCommand();
}

void TMainWindow::NewActivitySetUp() {
  if (!TActivity::Current()) return;
  NewActivityOptionsOpen = true;
  const bool applied = ChangeActivitySettings(
      [](TActivity& activity, std::string& name, bool) {
        ApplyNewActivityPresets(NewActivityPresets(), activity.Options, name);
        return true;
      },
      true, false);
  if (!applied) {
    CloseActivity(true, false, "");
    NewActivityOptionsOpen = false;
    return;
  }
  FitMethodToInterface(true);
  Timer2->SetEnabled(false);
  NewActivityOptionsOpen = false;
  SetBoxMeasureMode();
  SendOptionsToDriver();
  StartPollTimer();
  SetAlwaysMonitor(true);
}
