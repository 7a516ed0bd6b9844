#include "panes/tree/ActivityQuad.h"

#include <array>
#include <filesystem>

#include "data/tables/FAT.h"
#include "data/tables/SourceNames.h"
#include "data/tables/TabDiagColl.h"
#include "data/tables/Table.h"
#include "document/activity/Activity.h"
#include "document/activity/ElementTables.h"
#include "document/activity/ScreenDivision.h"
#include "document/settings/ProgramSettings.h"
#include "foundation/collections/KestoObject.h"
#include "foundation/services/MainWindowServices.h"
#include "foundation/services/Paths.h"
#include "foundation/settings/KestoIniFile.h"
#include "foundation/text/Langs.h"
#include "foundation/text/LanguageFile.h"
#include "interface/boxwindow/BoxWindow.h"
#include "panes/definition/model/SourceList.h"
#include "panes/tree/model/ActivityTree.h"
#include "platform/ce/FileSystem.h"
#include "platform/lcl/StdCtrls.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"
#include "shell/changes/model/NewActivity.h"
#include "shell/panes/PaneHost.h"
#include "shell/utilities/UiUtilities.h"

namespace {

constexpr TColor kPaneColor = 0xF6EEE7;
constexpr uint8_t kSensorKind = 7;

// The tool-bar slot of a node kind, and its combo.
int32_t SlotOfKind(uint8_t kind) {
  switch (kind) {
    case kSensorKind:
      return 1;
    case pkGRAPH:
      return 2;
    case pkTABLE:
      return 3;
    case pkEXPLANATION:
    case pkNOTES:
    case pkWEB:
      return 4;
    case pkDRAWING:
      return 5;
    default:
      return -1;
  }
}

TComboBox* ComboOfKind(uint8_t kind) {
  TPaneHost* host = PaneHost();
  const int32_t slot = SlotOfKind(kind);
  return host && slot > 0 ? host->ToolbarCombo(slot) : nullptr;
}

bool ManualActivity(const TActivity& activity) {
  return activity.Options.Kind == 1 && (activity.Options.NewFreqUnit == 3 || activity.Options.NewFreqUnit == 4);
}

// The source list of the activity tree: the channel names of the positions with a measuring
// sensor.
class TreeSources final : public TSourceEnvironment {
public:
  explicit TreeSources(TBoxWindow* box) : box_(box) {}
  std::string SourceText(const TChanDescription* Source, bool BrokenLink) const override {
    return Source ? ChanDescriptionText(*Source, BrokenLink) : std::string("????");
  }
  int32_t PositionCount() const override { return box_ ? box_->PositionCount() : 0; }
  bool IsConnected(int32_t Position) const override { return box_ && box_->IsSensorAt(Position); }
  std::string ChannelName(int32_t Position) const override { return box_ ? box_->ChannelName(Position) : ""; }
  std::string PositionName(int32_t Position) const override { return box_ ? box_->PositionName(Position) : ""; }
  int32_t ChannelIndexByName(const std::string& Name) const override { return ::ChannelIndexByName(Name); }
  bool HasChannelObject(int32_t) const override { return false; }
  TChannelInfo ChannelInfoOf(uint16_t, uint8_t) const override { return {}; }
  int32_t ExpectedPointCount() const override { return 0; }

private:
  TBoxWindow* box_;
};

}  // namespace

uint8_t NodeKind(const TTreeNode* Node) {
  if (!Node) return 0;
  if (auto* data = dynamic_cast<twData*>(Node->Data)) return data->Kind;
  const std::string& text = Node->Text();
  if (text == LstrByName("twTable")) return pkTABLE;
  if (text == LstrByName("twTexts")) return pkEXPLANATION;
  if (text == LstrByName("twPictures")) return pkDRAWING;
  if (text == LstrByName("twWebPages")) return pkWEB;
  if (text == LstrByName("twNotes")) return pkNOTES;
  if (text == LstrByName("twGraph")) return pkGRAPH;
  return 0;
}

TActivityQuad::TActivityQuad(TComponent* Owner) : TQuad(Owner, pkACTIVITY, nullptr) { SetUp(); }

TActivityQuad::TActivityQuad(TPaneServices* Old) : TQuad(Old, pkACTIVITY, nullptr) { SetUp(); }

TActivityQuad::~TActivityQuad() {
  // The combos' lines hold records that the nodes own.
  if (TPaneHost* host = PaneHost()) host->ClearToolbarCombos();
  if (Tree) Tree->Items().Clear();
}

void TActivityQuad::SetUp() {
  Tree = new TMyTreeView(this);
  Tree->SetName("Tree");
  Tree->SetParent(this);
  Tree->SetAlign(alClient);
  Tree->ReadOnly = true;
  Tree->SetAutoExpand(true);
  Tree->SetColor(kPaneColor);
  Tree->OnDblClick = [this](TObject*) { OpenItemAt(Tree->LastPress()); };
  Tree->OnDeletion = [](TObject*, TTreeNode* node) {
    delete node->Data;
    node->Data = nullptr;
  };
  Tree->OnCustomDrawItem = [](TObject*, TTreeNode* node, TFont& font) {
    font.SetColor(static_cast<TColor>(0x80000008));
    auto* data = dynamic_cast<twData*>(node->Data);
    TActivity* activity = TActivity::Current();
    auto* box = activity ? dynamic_cast<TBoxWindow*>(activity->ActivityBoxWindow()) : nullptr;
    if (!data || data->Kind != kSensorKind || !box || box->DetectedMatchesAt(data->Position)) return;
    font.SetColor(box->NothingDetectedAt(data->Position) ? static_cast<TColor>(0xC0C0C0) : static_cast<TColor>(0x0000FF));
  };
  Tree->OnContextPopup = [this](TObject* sender, TPoint at) { ContextPopup(sender, at); };
  UpdateCaption();
}

void TActivityQuad::RepaintTree() { Tree->Invalidate(); }
void TActivityQuad::BeginTreeUpdate() { Tree->Items().BeginUpdate(); }
void TActivityQuad::EndTreeUpdate() { Tree->Items().EndUpdate(); }

int32_t TActivityQuad::FindItemIndex(const TComboItems& Lines, const std::string& Name, const TObject* Item) {
  const auto itemOf = [&](int i) -> const TObject* {
    auto* data = dynamic_cast<twData*>(Lines.Objects(i));
    return data ? data->Item : nullptr;
  };
  auto* element = dynamic_cast<const TFatElementWithDefaults*>(Item);
  for (int i = 0; i < Lines.Count(); ++i) {
    if (!Item) {
      if (Lines[i] == Name && !itemOf(i)) return i;
    } else if (element && element->IsConnected()) {
      if (Lines[i] == element->Name() && !itemOf(i)) return i;
    } else if (itemOf(i) == Item) {
      return i;
    }
  }
  return -1;
}

void TActivityQuad::AddNode(const std::string& Heading, const std::string& Text, std::unique_ptr<twData> Data,
                            bool Node, TComboBox* Combo) {
  twData* record = Data.get();
  if (Node) {
    TTreeNode* heading = nullptr;
    for (int i = 0; i < Tree->Items().TopCount() && !heading; ++i)
      if (Tree->Items().Top(i)->Text() == Heading) heading = Tree->Items().Top(i);
    if (!heading) heading = Tree->Items().AddChild(nullptr, Heading);
    Tree->Items().AddChildObject(heading, Text, Data.release());
  } else if (Data) {
    spare_.push_back(std::move(Data));
  }
  if (Combo) {
    Combo->Items().AddObject(Text, record);
    // The platform combo redraws after a hide and show.
    Combo->SetVisible(false);
    Combo->SetVisible(true);
  }
}

void TActivityQuad::FillTree() {
  TPaneHost* host = PaneHost();
  struct TRemembered {
    int32_t Index = -1;
    std::string Text;
    TObject* Item = nullptr;
  };
  // Picture, text, diagram, table, sensors, with their bars.
  constexpr std::array<uint8_t, 5> kinds = {pkDRAWING, pkNOTES, pkGRAPH, pkTABLE, kSensorKind};
  std::array<TRemembered, 5> remembered{};
  for (size_t k = 0; k < kinds.size(); ++k) {
    TComboBox* combo = ComboOfKind(kinds[k]);
    const int32_t at = combo ? combo->ItemIndex() : -1;
    if (at < 0) continue;
    remembered[k].Index = at;
    remembered[k].Text = combo->Items()[at];
    if (auto* data = dynamic_cast<twData*>(combo->Items().Objects(at))) remembered[k].Item = data->Item;
  }

  struct TResume {
    TTreeNodes& Nodes;
    ~TResume() { Nodes.EndUpdate(); }
  } resume{Tree->Items()};
  Tree->Items().BeginUpdate();
  if (host) host->ClearToolbarCombos();
  Tree->Items().Clear();
  spare_.clear();
  TActivity* activity = TActivity::Current();
  if (!activity) return;

  // Sensors.
  auto* box = dynamic_cast<TBoxWindow*>(activity->ActivityBoxWindow());
  if (box) {
    TComboBox* sensors = ComboOfKind(kSensorKind);
    if (sensors && box->GroupCount() > 1) sensors->Items().AddObject(LstrByName("AllSensors"), nullptr);
    for (int32_t p = 1; p <= box->PositionCount(); ++p) {
      const std::string name = box->ChannelShortName(p, false);
      if (sensors && box->GroupLeader(p) == p) sensors->Items().AddObject(name, nullptr);
      if (box->IsConnected(p, true))
        AddNode(LstrByName("twSensors"), name, std::make_unique<twData>(nullptr, kSensorKind, p), true, nullptr);
    }
  }

  // Diagrams and tables of their own.
  TComboBox* diagrams = ComboOfKind(pkGRAPH);
  TComboBox* tables = ComboOfKind(pkTABLE);
  bool anyDiagram = false;
  if (TTabDiagColl* collection = activity->Tables.get()) {
    for (int32_t i = 0; i < collection->Count; ++i) {
      TTable* table = collection->Table(i);
      if (!table || table->IsConnected()) continue;
      AddNode(LstrByName("twGraph"), table->Name(), std::make_unique<twData>(table, pkGRAPH), true, diagrams);
      AddNode(LstrByName("twTable"), table->Name(), std::make_unique<twData>(table, pkTABLE), true, tables);
      anyDiagram = true;
    }
    // Default diagrams of the measured sources that have none.
    const TreeSources sources(box);
    const bool manual = ManualActivity(*activity);
    bool separated = false;
    for (const std::string& name : BuildSourceList(collection, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                   SourceBits::ActivityTree, sources)) {
      if (FindDefaultDiagram(*collection, name, manual)) continue;
      if (!separated && anyDiagram) {
        AddNode("", "------", std::make_unique<twData>(nullptr, pkGRAPH), false, diagrams);
        AddNode("", "------", std::make_unique<twData>(nullptr, pkTABLE), false, tables);
      }
      separated = true;
      const std::string shown = MakeDefaultName(name, false);
      AddNode(LstrByName("twGraph"), shown, std::make_unique<twData>(nullptr, pkGRAPH), true, diagrams);
      AddNode(LstrByName("twTable"), shown, std::make_unique<twData>(nullptr, pkTABLE), true, tables);
    }
  }

  // Texts, web pages, notes, pictures.
  const auto addElements = [&](TFAT* fat, const char* heading, uint8_t kind) {
    if (!fat) return;
    for (int32_t i = 0; i < fat->Count; ++i)
      if (TKestoObject* element = fat->ItemAt(i))
        AddNode(LstrByName(heading), element->Name(), std::make_unique<twData>(element, kind), true, ComboOfKind(kind));
  };
  addElements(activity->ExplanationTexts.get(), "twTexts", pkEXPLANATION);
  addElements(activity->WebPages.get(), "twWebPages", pkWEB);
  addElements(activity->Notes.get(), "twNotes", pkNOTES);
  addElements(activity->Bitmaps.get(), "twPictures", pkDRAWING);

  // The combos' selections come back.
  for (size_t k = 0; k < kinds.size(); ++k) {
    TComboBox* combo = ComboOfKind(kinds[k]);
    if (!combo || !host) continue;
    const int32_t slot = SlotOfKind(kinds[k]);
    TPaneServices* standing = host->PaneInSlot(slot);
    const auto select = [&](int32_t index) {
      combo->SetItemIndex(index);
      if (combo->OnSelect) combo->OnSelect(combo);
    };
    if (standing && standing->Item && FindItemIndex(combo->Items(), "", standing->Item) >= 0) {
      combo->SetItemIndex(FindItemIndex(combo->Items(), "", standing->Item));
    } else {
      int32_t index = combo->Items().IndexOf(remembered[k].Text);
      if (index < 0 || remembered[k].Text.empty()) index = std::min(remembered[k].Index, combo->Items().Count() - 1);
      if (index >= 0) {
        select(index);
      } else if (combo->Items().Count() > 0) {
        select(0);
      } else if (kinds[k] != kSensorKind) {
        const uint8_t empty = kinds[k] == pkNOTES ? pkNOTES : kinds[k] == pkDRAWING ? pkDRAWING : pkEMPTY;
        host->ReplaceSlotPane(slot, empty, nullptr);
      }
    }
    FitComboDropDownWidth(combo);
  }
  if (host) host->ShowCurrentPane();
}

void TActivityQuad::OpenItemAt(TPoint At) {
  TTreeNode* node = Tree->GetNodeAt(At.X, At.Y);
  auto* data = node ? dynamic_cast<twData*>(node->Data) : nullptr;
  if (!data) return;
  TComboBox* combo = ComboOfKind(data->Kind);
  TPaneHost* host = PaneHost();
  if (!combo || !host) return;
  const int32_t index = FindItemIndex(combo->Items(), node->Text(), data->Item);
  if (index < 0) return;
  combo->SetItemIndex(index);
  if (combo->OnSelect) combo->OnSelect(combo);
  host->SelectPaneBar(SlotOfKind(data->Kind));
}

void TActivityQuad::BuildPopupMenu() {
  TQuad::BuildPopupMenu();
  if (!PaneMenu) return;
  const auto host = [](void (TPaneHost::*command)()) {
    return [command](TObject*) {
      if (TPaneHost* h = PaneHost()) (h->*command)();
    };
  };
  BindMenuItems(PaneMenu->Items(),
                {"NewAct", "NewSoundAct", "NewEventDriven", "OpenAct", "OpenQXA", "Close", "ActivityOptions", "SaveAct",
                 "SaveAs", "DeleteAct", "NewItem", "DeleteItem", "SwitchLanguage", "Quit"},
                {[this](TObject*) { NewActClick(); }, [this](TObject*) { NewSoundActClick(); },
                 [this](TObject*) { NewEventDrivenClick(); }, host(&TPaneHost::OpenActivityCommand),
                 host(&TPaneHost::OpenProjectCommand),
                 [](TObject*) {
                   if (TPaneHost* h = PaneHost()) h->CloseActivityCommand(true, true, false);
                 },
                 host(&TPaneHost::ActivityOptionsCommand), host(&TPaneHost::SaveCommand),
                 host(&TPaneHost::SaveAsCommand), [this](TObject*) { DeleteActClick(); },
                 [this](TObject*) { NewItemClick(); }, [this](TObject*) { DeleteItemClick(); }, {},
                 host(&TPaneHost::CloseMainWindow)},
                {&NewActItem, &NewSoundActItem, &NewEventDrivenItem, &OpenActItem, &OpenQXAItem, &CloseItem,
                 &ActivityOptionsItem, &SaveActItem, &SaveAsItem, &DeleteActItem, &NewItemItem, &DeleteItemItem,
                 &SwitchLanguageItem, &QuitItem});
}

bool TActivityQuad::UpdatePopupMenu() {
  if (!TQuad::UpdatePopupMenu()) return false;
  const auto hide = [](TMenuItem* item) {
    if (item) item->SetVisible(false);
  };
  TActivity* activity = TActivity::Current();
  if (!activity) {
    for (TMenuItem* item : {ActivityOptionsItem, CloseItem, SaveActItem, SaveAsItem, DeleteActItem, NewItemItem,
                            DeleteItemItem})
      hide(item);
    tlangs* languages = LanguageList();
    if (!languages || languages->Count < 2) {
      hide(SwitchLanguageItem);
    } else if (SwitchLanguageItem) {
      SwitchLanguageItem->Clear();
      for (int32_t i = 0; i < languages->Count; ++i) {
        TMenuItem* item = SwitchLanguageItem->Add(languages->Item(i)->LongName);
        item->Tag = i;
        item->SetName("Language" + std::to_string(i + 1));
        item->SetChecked(i == DefaultLanguageIndex());
        item->OnClick = [this, i](TObject*) { SwitchLanguageClick(i); };
      }
    }
  } else {
    const bool named = !activity->FileName.empty();
    if (SaveActItem) SaveActItem->SetEnabled(named);
    if (DeleteActItem) DeleteActItem->SetEnabled(named);
    hide(SwitchLanguageItem);
    hide(NewItemItem);
    hide(DeleteItemItem);
  }
  return true;
}

namespace {

// The request becomes the presets the main window's new activity takes.
void AskForNewActivity(TPaneHost* Host, const TNewActivityRequest& Request) {
  NewActivityRequest() = Request;
  TNewActivityPresets& presets = NewActivityPresets();
  presets.Interface = Request.BoxName;
  presets.Duration = Request.Duration > 0 ? Request.Duration : 0.0;
  presets.DurationUnit = Request.DurationUnit;
  presets.Frequency = Request.Rate > 0 ? Request.Rate : 0;
  if (Host) Host->NewActivityCommand();
}

}  // namespace

void TActivityQuad::NewActClick() {
  AskForNewActivity(PaneHost(), {ProgramSettings().DefaultBoxName, -1, NewActivityRequest().DurationUnit, -1});
}

void TActivityQuad::NewSoundActClick() { AskForNewActivity(PaneHost(), {"sound", 100, 0, 11025}); }

void TActivityQuad::NewEventDrivenClick() {
  AskForNewActivity(PaneHost(), {"bexilEvent", -1, NewActivityRequest().DurationUnit, -1});
}

void TActivityQuad::DeleteActClick() {
  TActivity* activity = TActivity::Current();
  TPaneHost* host = PaneHost();
  if (!activity || !host) return;
  const std::string file = activity->FileName;
  const std::string shortName = FileNameOf(file);
  constexpr uint32_t kYesNoQuestion = 0x24;
  if (MessageBox(MainWindowHandle(), LstrByNameFmt("DeleteFileQ", shortName), LstrByName("DeleteFileH"),
                 kYesNoQuestion) != 6)
    return;
  host->CloseActivityCommand(true, false, false);
  platform::DeleteFile(file);
  host->FillActivityList(host->CurrentFolder());
}

void TActivityQuad::NewItemClick() {
  TPaneHost* host = PaneHost();
  if (!host) return;
  switch (NodeKind(Tree->Selected())) {
    case pkDRAWING:
      host->AddPictureCommand();
      break;
    case pkNOTES:
      host->NewNotesCommand();
      break;
    case pkGRAPH:
      host->NewDiagramClick();
      break;
    case pkTABLE:
      host->NewTableClick();
      break;
    default:
      break;
  }
}

void TActivityQuad::DeleteItemClick() {
  TTreeNode* node = Tree->Selected();
  auto* data = node ? dynamic_cast<twData*>(node->Data) : nullptr;
  TActivity* activity = TActivity::Current();
  if (!data || !data->Item || !activity) return;
  // A sensor node (kind 7, which is also the page kind of meter elements) names no element.
  TFAT* fat = nullptr;
  switch (data->Kind) {
    case pkDRAWING:
      fat = activity->Bitmaps.get();
      break;
    case pkNOTES:
      fat = activity->Notes.get();
      break;
    case pkGRAPH:
    case pkTABLE:
      fat = activity->Tables.get();
      break;
    case pkVALUE:
      fat = activity->ValueElements.get();
      break;
    default:
      break;
  }
  DeleteActivityItem(data->Item, fat);
}

void TActivityQuad::SwitchLanguageClick(int32_t Index) {
  tlangs* languages = LanguageList();
  const int32_t current = DefaultLanguageIndex();
  if (!languages || Index < 0 || Index >= languages->Count || current < 0 || current >= languages->Count) return;
  const int32_t chosen = languages->Item(Index)->Number;
  if (chosen == languages->Item(current)->Number) return;
  // Comments and the other keys stay; a failed write keeps the old file.
  bool written = true;
  try {
    TKestoIniFile local(ProgramSettings().LocalSettingsFile);
    local.WriteInteger("Languages", "Default", chosen);
    local.UpdateFile();
  } catch (const std::exception&) {
    written = false;
  }
  if (written) {
    MessageBox(Handle(), Lstr(586), Lstr(587), MessageBoxFlags::Information);
  } else {
    MessageBox(Handle(), Lstr(588), Lstr(289), MessageBoxFlags::Exclamation);
  }
}

void TActivityQuad::SetFocus() {
  if (Tree) Tree->SetFocus();
}

platform::LRESULT TActivityQuad::WndProc(platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam) {
  if (msg == platform::WM_ITEM_CHANGED) {
    // A deletion is announced while the element is still in its table: the rebuild waits.
    if (wParam & 1)
      platform::PostMessage(Handle(), platform::WM_ITEM_CHANGED, 0, 0);
    else
      FillTree();
    return 0;
  }
  return TQuad::WndProc(msg, wParam, lParam);
}
