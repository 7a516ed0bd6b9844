#include "measure_ui/options/OptionsDlgU.h"

#include "data/tables/FAT.h"
#include "data/tables/TabDiagColl.h"
#include "data/tables/Table.h"
#include "document/activity/Activity.h"
#include "document/settings/ProgramSettings.h"
#include "foundation/services/MainWindowServices.h"
#include "foundation/services/Paths.h"
#include "foundation/text/Langs.h"
#include "foundation/text/LanguageFile.h"
#include "foundation/conversion/NumberText.h"
#include "interface/boxes/BoardList.h"
#include "interface/boxes/Box.h"
#include "measure_ui/forms/FormParts.h"
#include "measure_ui/options/AltBoxDlgU.h"

namespace {

constexpr uint32_t kYesNoQuestion = 0x24;
constexpr int kYes = 6;
const char* const kSeparator = "------------------------------------";

bool UsesMeasuredColumns(const TActivity* activity) {
  if (!activity || !activity->Tables) return false;
  for (int32_t i = 0; i < activity->Tables->Count; ++i)
    if (TTable* t = activity->Tables->Table(i); t && t->IsMeasured()) return true;
  return false;
}

}  // namespace

ToptionsDLG::ToptionsDLG(TComponent* AOwner, const TOptionsBoxWindow* ABoxWindow, toptionsrec* AOptions,
                         bool AHasData, bool, bool ATablesHaveNamedSources, bool ATablesHaveFourthDependencies,
                         TActivity* AActivity, std::string* ABoxName, bool)
    : TKestoDialog(AOwner),
      OptionsRecord(AOptions),
      WorkRecord(*AOptions),
      AltPanelsBlock(AltBoxesOf(*AOptions)),
      BoxWindow(ABoxWindow),
      ChosenBox(ABoxWindow ? ABoxWindow->Box : nullptr),
      HasData(AHasData),
      TablesHaveNamedSources(ATablesHaveNamedSources),
      TablesHaveFourthDependencies(ATablesHaveFourthDependencies),
      Activity(AActivity),
      BoxNameResult(ABoxName) {
  SetName("optionsDLG");
  SetCaption("Activity Options");
  SetClientSize(320, 215);
  HelpTopic = 10005;
  PageControl1 = MakeControl<TPageControl>(this, this, "PageControl1", 0, 0, 320, 215);
  ActivityTypeSheet = MakeSheet(this, PageControl1, "ActivityTypeSheet", "Activity type");
  UserLevelSheet = MakeSheet(this, PageControl1, "UserLevelSheet", "User level");
  AdvancedSheet = MakeSheet(this, PageControl1, "AdvancedSheet", "Advanced");

  TTabSheet* a = ActivityTypeSheet;
  rd_DemometerActivity = MakeControl<TRadioButton>(this, a, "rd_DemometerActivity", 8, 8, 140, 17, "Measurement");
  rd_ControlActivity = MakeControl<TRadioButton>(this, a, "rd_ControlActivity", 8, 28, 140, 17, "Control");
  rd_videoactivity = MakeControl<TRadioButton>(this, a, "rd_videoactivity", 8, 48, 140, 17, "Data Video");
  rd_modellingactivity = MakeControl<TRadioButton>(this, a, "rd_modellingactivity", 8, 68, 140, 17, "Modeling");
  ch_datalogger = MakeControl<TCheckBox>(this, a, "ch_datalogger", 160, 8, 150, 17, "Off-line");
  ch_WithProgram = MakeControl<TCheckBox>(this, a, "ch_WithProgram", 160, 28, 150, 17, "With a &program");
  st_Panel = MakeControl<TLabel>(this, a, "st_Panel", 8, 92, 0, 0, "Panel:");
  PanelsCombo = MakeDropDownList(this, a, "PanelsCombo", 8, 108, 302);
  PanelsCombo->DropDownCount = 12;
  CH_MODELWINDOW = MakeControl<TCheckBox>(this, a, "CH_MODELWINDOW", 8, 136, 150, 17, "Show Model Window button");
  CH_PRGWINDOW = MakeControl<TCheckBox>(this, a, "CH_PRGWINDOW", 160, 136, 150, 17, "Show Program Window button");
  ch_allowSwitching =
      MakeControl<TCheckBox>(this, a, "ch_allowSwitching", 8, 156, 300, 17, "Allow switching between different modes");
  st_StopOnBit = MakeControl<TLabel>(this, a, "st_StopOnBit", 8, 140, 0, 0, "Stop on &digital input:");
  id_StopOnBit = MakeDropDownList(this, a, "id_StopOnBit", 160, 136, 150);
  MoreBtn = MakeControl<TButton>(this, a, "MoreBtn", 236, 160, 75, 23, "More");
  LessBtn = MakeControl<TButton>(this, a, "LessBtn", 236, 160, 75, 23, "Less");
  // Modelling, programs and stopping on a bit are never offered, so their controls stay hidden.
  for (TControl* c : std::initializer_list<TControl*>{rd_modellingactivity, ch_WithProgram, st_StopOnBit,
                                                       id_StopOnBit, MoreBtn, LessBtn})
    c->SetVisible(false);

  TTabSheet* u = UserLevelSheet;
  PoboRadio = MakeControl<TRadioButton>(this, u, "PoboRadio", 8, 8, 140, 17, "Pobo");
  PoboTypesCombo = MakeDropDownList(this, u, "PoboTypesCombo", 26, 28, 150);
  for (const char* item : {"Fixed", "Flexible", "Own lab"}) PoboTypesCombo->Items().Add(item);
  SeniorRadio = MakeControl<TRadioButton>(this, u, "SeniorRadio", 8, 60, 140, 17, "Senior");

  TTabSheet* v = AdvancedSheet;
  ch_PreviousRuns = MakeControl<TCheckBox>(this, v, "ch_PreviousRuns", 8, 6, 300, 17, "Show previous runs in diagram");
  ch_RunAlwaysQuickly = MakeControl<TCheckBox>(this, v, "ch_RunAlwaysQuickly", 8, 26, 300, 17, "Always run in &Quick mode");
  ch_AnimateBits =
      MakeControl<TCheckBox>(this, v, "ch_AnimateBits", 8, 46, 300, 17, "Display &all digital bits during replay");
  ch_EnableDataAsSound =
      MakeControl<TCheckBox>(this, v, "ch_EnableDataAsSound", 8, 66, 300, 17, "Enable playing data as sound");
  st_AngleUnits = MakeControl<TLabel>(this, v, "st_AngleUnits", 8, 90, 0, 0, "&Angle units:");
  rd_radians = MakeControl<TRadioButton>(this, v, "rd_radians", 110, 88, 95, 17, "&Radians");
  rd_degrees = MakeControl<TRadioButton>(this, v, "rd_degrees", 210, 88, 95, 17, "&Degrees");
  st_Language = MakeControl<TLabel>(this, v, "st_Language", 8, 116, 0, 0, "Command lan&guage:");
  id_Language = MakeDropDownList(this, v, "id_Language", 130, 112, 180);
  bu_AltBox = MakeControl<TButton>(this, v, "bu_AltBox", 8, 142, 150, 23, "Al&ternative panels");

  DesignHeight = Height();
  PrgWindowLeft = CH_PRGWINDOW->Left();

  rd_DemometerActivity->OnClick = [this](TObject* s) {
    CheckOneRadio(rd_DemometerActivity);
    rd_DemometerActivityClick(s);
  };
  rd_ControlActivity->OnClick = [this](TObject*) {
    CheckOneRadio(rd_ControlActivity);
    UpdateControls();
  };
  rd_modellingactivity->OnClick = [this](TObject* s) {
    CheckOneRadio(rd_modellingactivity);
    rd_modellingactivityClick(s);
  };
  rd_videoactivity->OnClick = [this](TObject* s) {
    CheckOneRadio(rd_videoactivity);
    rd_videoactivityClick(s);
  };
  for (TButtonControl* b : std::initializer_list<TButtonControl*>{ch_datalogger, PoboRadio, SeniorRadio})
    b->OnClick = [this](TObject*) { UpdateControls(); };
  PoboTypesCombo->OnChange = [this](TObject*) { UpdateControls(); };
  PanelsCombo->OnChange = [this](TObject* s) { PanelsComboChange(s); };
  MoreBtn->OnClick = [this](TObject* s) { MoreBtnClick(s); };
  bu_AltBox->OnClick = [this](TObject* s) { bu_AltBoxClick(s); };
}

ToptionsDLG::~ToptionsDLG() { DropChosenBox(); }

void ToptionsDLG::DropChosenBox() {
  if (OwnsChosenBox) delete ChosenBox;
  ChosenBox = nullptr;
  OwnsChosenBox = false;
}

int32_t ToptionsDLG::SeparatorIndex() const {
  return OtherBoxes && OtherBoxes->Count > 0 ? AvailableBoxes->Count + 1 : -1;
}

std::string ToptionsDLG::SelectedBoxFile() const {
  const int32_t i = PanelsCombo->ItemIndex();
  if (i <= 0 || !AvailableBoxes) return {};
  if (i <= AvailableBoxes->Count) return static_cast<const TFATElement*>(AvailableBoxes->ItemAt(i - 1))->FileName;
  const int32_t other = i - AvailableBoxes->Count - 2;
  if (other < 0 || !OtherBoxes || other >= OtherBoxes->Count) return {};
  return static_cast<const TFATElement*>(OtherBoxes->ItemAt(other))->FileName;
}

uint8_t ToptionsDLG::MeasureKind(bool WithProgram) const {
  return ::MeasureKind(ChosenBox, OptionsRecord->Kind, ChosenMode(), WithProgram);
}

uint8_t ToptionsDLG::ChosenKind() const {
  return rd_DemometerActivity->Checked() ? MeasureKind(ch_WithProgram->Checked()) : 0;
}

uint8_t ToptionsDLG::ChosenMode() const { return ch_datalogger->Checked() ? 2 : 1; }

void ToptionsDLG::Setup() {
  TKestoDialog::Setup();
  filling_ = true;
  PageControl1->SetActivePage(ActivityTypeSheet);
  AvailableBoxes = std::make_unique<TFAT>(10, 10, false);
  OtherBoxes = std::make_unique<TFAT>(10, 10, false);
  const std::string pattern = JoinPath(ProgramSettings().BoxesFolder, "*.BOX");
  AddFolderFilesToFat(*AvailableBoxes, pattern, [](const std::string& f) { return FileInterfacesListed(f); }, 1);
  AddFolderFilesToFat(*OtherBoxes, pattern, [](const std::string& f) { return !FileInterfacesListed(f); }, 1);
  LessBtn->SetBounds(MoreBtn->Left(), MoreBtn->Top(), LessBtn->Width(), LessBtn->Height());

  PanelsCombo->Items().Clear();
  PanelsCombo->Items().Add(Lstr(967));
  for (int32_t i = 0; i < AvailableBoxes->Count; ++i) PanelsCombo->Items().Add(AvailableBoxes->ItemAt(i)->Name());
  if (OtherBoxes->Count > 0) {
    PanelsCombo->Items().Add(kSeparator);
    for (int32_t i = 0; i < OtherBoxes->Count; ++i) PanelsCombo->Items().Add(OtherBoxes->ItemAt(i)->Name());
  }
  PanelIndex = 0;
  int32_t entry = 0;
  if (!ChosenBox) {
    const std::string wanted = LowerText(FileNameWithoutExt(ProgramSettings().DefaultBoxName));
    if (ChoosesInterface() && !wanted.empty())
      for (int32_t i = 0; i < AvailableBoxes->Count; ++i)
        if (LowerText(FileNameWithoutExt(static_cast<const TFATElement*>(AvailableBoxes->ItemAt(i))->FileName)) ==
            wanted)
          entry = i + 1;
  } else {
    const int32_t found = PanelsCombo->Items().IndexOf(ChosenBox->Name);
    entry = found > 0 ? found : 0;
    PanelIndex = entry;
  }
  PanelsCombo->SetItemIndex(entry);

  AltPanelsBlock = AltBoxesOf(WorkRecord);
  id_StopOnBit->Items().Clear();
  id_StopOnBit->Items().Add(Lstr(741));
  if (ChosenBox)
    for (int32_t i = 1; i <= ChosenBox->DigitalInputs; ++i) id_StopOnBit->Items().Add(IntToText(i));

  const toptionsrec& r = WorkRecord;
  rd_ControlActivity->SetChecked(r.Kind == 0);
  rd_DemometerActivity->SetChecked(r.Kind == 1 || r.Kind == 3);
  PoboTypesCombo->SetItemIndex(r.PupilLevel < PoboTypesCombo->Items().Count() ? r.PupilLevel : -1);
  PoboRadio->SetChecked(r.DoubleClickType == 0);
  SeniorRadio->SetChecked(r.DoubleClickType == 1);
  ch_RunAlwaysQuickly->SetChecked(r.AlwaysQuickly != 0);
  ch_AnimateBits->SetChecked(r.AnimateDigital != 0);
  ch_datalogger->SetChecked(r.MeasureMode == 2);
  ch_PreviousRuns->SetChecked((r.Kind < 2 || r.Kind == 3) && r.ShowOldRuns != 0);
  ch_EnableDataAsSound->SetChecked(r.EnableDataAsSound != 0);
  rd_radians->SetChecked(r.AngleUnits == 0);
  rd_degrees->SetChecked(r.AngleUnits == 1);

  id_Language->Items().Clear();
  int32_t language = -1;
  if (tlangs* langs = LanguageList()) {
    const std::string code = OptionsLanguage(r);
    for (int32_t i = 0; i < langs->Count; ++i) {
      id_Language->Items().Add(langs->Item(i)->LongName);
      if (language < 0 && langs->Item(i)->Code == code) language = i;
    }
  }
  id_Language->SetItemIndex(language);
  filling_ = false;

  UpdateControls();
  PanelsComboChange(PanelsCombo);
}

void ToptionsDLG::UpdateControls() {
  ch_WithProgram->SetChecked(false);
  ch_WithProgram->SetEnabled(false);
  ch_RunAlwaysQuickly->SetChecked(false);
  ch_RunAlwaysQuickly->SetEnabled(false);
  const tbox* box = ChosenBox;
  rd_ControlActivity->SetEnabled(!TablesHaveFourthDependencies && (!box || KindPossible(*box, 0)));
  rd_DemometerActivity->SetEnabled((!TablesHaveNamedSources && (!box || KindPossible(*box, 1))) ||
                                   (box && KindPossible(*box, 3) && !TablesHaveNamedSources &&
                                    !TablesHaveFourthDependencies));
  rd_videoactivity->SetEnabled(false);
  rd_modellingactivity->SetEnabled(false);
  const bool videoOrModel = rd_videoactivity->Checked() || rd_modellingactivity->Checked();
  PanelsCombo->SetEnabled(!videoOrModel);
  ch_PreviousRuns->SetEnabled(!videoOrModel);

  const bool measuring = rd_DemometerActivity->Checked();
  const uint8_t kind = !measuring ? 0 : MeasureKind(false) == 3 ? 3 : 1;
  ch_datalogger->SetEnabled(box && CanRun(*box, kind, 1, false) && CanRun(*box, kind, 2, false));
  bu_AltBox->SetEnabled(box != nullptr);
  ch_AnimateBits->SetEnabled(box && measuring);

  CH_PRGWINDOW->SetEnabled(false);
  const bool modelling = rd_modellingactivity->Checked();
  CH_MODELWINDOW->SetEnabled(modelling);
  ch_allowSwitching->SetEnabled(modelling);
  for (TControl* c : std::initializer_list<TControl*>{CH_PRGWINDOW, CH_MODELWINDOW, ch_allowSwitching})
    c->SetVisible(c->Enabled());
  CH_PRGWINDOW->SetLeft(CH_PRGWINDOW->Visible() && !CH_MODELWINDOW->Visible() ? CH_MODELWINDOW->Left()
                                                                               : PrgWindowLeft);
  st_StopOnBit->SetEnabled(false);
  id_StopOnBit->SetEnabled(false);
  MoreBtn->SetEnabled(MoreBtn->Visible() && (CH_MODELWINDOW->Enabled() || CH_PRGWINDOW->Enabled() ||
                                             id_StopOnBit->Enabled() || ch_allowSwitching->Enabled()));
  PoboTypesCombo->SetEnabled(PoboRadio->Checked());
}

void ToptionsDLG::SyncModeChecks(uint8_t Kind, uint8_t Mode) {
  TModeChecks checks{ch_WithProgram->Checked(), ch_datalogger->Checked(), ch_PreviousRuns->Checked(), PreviousKind};
  ::SyncModeChecks(ChosenBox, Kind, Mode, checks);
  ch_WithProgram->SetChecked(checks.WithProgram);
  ch_datalogger->SetChecked(checks.DataLogger);
  ch_PreviousRuns->SetChecked(checks.PreviousRuns);
  PreviousKind = checks.PreviousKind;
}

void ToptionsDLG::CheckOneRadio(TRadioButton* Radio) {
  if (checkingRadio_) return;
  checkingRadio_ = true;
  for (TRadioButton* r : {rd_DemometerActivity, rd_ControlActivity, rd_modellingactivity, rd_videoactivity})
    if (r != Radio) r->SetChecked(false);
  Radio->SetChecked(true);
  checkingRadio_ = false;
}

void ToptionsDLG::rd_DemometerActivityClick(TObject*) {
  if (rd_DemometerActivity->Checked()) {
    const uint8_t mode = ChosenMode();
    const bool program = ch_WithProgram->Checked();
    const uint8_t kind = OptionsRecord->Kind == 3 && ChosenBox && CanRun(*ChosenBox, 3, mode, program) ? 3 : 1;
    ch_WithProgram->SetChecked(!(!ChosenBox || CanRun(*ChosenBox, kind, mode, false)));
    SyncModeChecks(kind, mode);
  }
  UpdateControls();
}

void ToptionsDLG::rd_modellingactivityClick(TObject*) {
  if (rd_modellingactivity->Checked()) ch_WithProgram->SetChecked(true);
  UpdateControls();
}

void ToptionsDLG::rd_videoactivityClick(TObject*) {
  if (rd_videoactivity->Checked()) ch_WithProgram->SetChecked(false);
  UpdateControls();
}

void ToptionsDLG::PanelsComboChange(TObject*) {
  if (filling_) return;
  const int32_t chosen = PanelsCombo->ItemIndex();
  const int32_t before = PanelIndex;
  if (chosen == SeparatorIndex()) {
    filling_ = true;
    PanelsCombo->SetItemIndex(PanelIndex);
    filling_ = false;
  } else {
    PanelIndex = chosen;
  }
  if (PanelIndex != before) {
    DropChosenBox();
    const std::string file = SelectedBoxFile();
    if (!file.empty()) {
      ChosenBox = LoadBoxDescription(file, "", false, true, false).release();
      OwnsChosenBox = ChosenBox != nullptr;
    }
  }
  if (ChosenBox) {
    uint8_t kind = ChosenKind();
    if (!KindPossible(*ChosenBox, kind)) {
      kind = 0;
      for (uint8_t k = 0; k <= 3; ++k)
        if (KindPossible(*ChosenBox, k)) {
          kind = k;
          break;
        }
      if (kind == 0) CheckOneRadio(rd_ControlActivity);
      if (kind == 1 || kind == 3) CheckOneRadio(rd_DemometerActivity);
    }
    SyncModeChecks(kind, ChosenMode());
    // A newly chosen interface that can log off-line starts off-line; the activity's own keeps
    // the activity's mode.
    if (PanelIndex != before && CanRun(*ChosenBox, kind, 2, ch_WithProgram->Checked())) ch_datalogger->SetChecked(true);
  }
  UpdateControls();
}

void ToptionsDLG::MoreBtnClick(TObject*) {
  SetHeight(DesignHeight);
  LessBtn->Show();
  MoreBtn->Hide();
}

void ToptionsDLG::bu_AltBoxClick(TObject*) {
  ExecuteDialog(Create<TAltBoxDlg>(this, ChosenBox, &AltPanelsBlock));
}

bool ToptionsDLG::Apply() {
  TOptionsChoice choice;
  choice.Kind = ChosenKind();
  choice.Mode = ChosenMode();
  // Without a language chosen the activity keeps its own (a new activity has none yet).
  if (tlangs* langs = LanguageList(); langs && id_Language->ItemIndex() >= 0 && id_Language->ItemIndex() < langs->Count)
    choice.Language = langs->Item(id_Language->ItemIndex())->Code;
  choice.AlwaysQuickly = ch_RunAlwaysQuickly->Checked();
  choice.ShowOldRuns = ch_PreviousRuns->Checked();
  choice.EnableDataAsSound = ch_EnableDataAsSound->Checked();
  choice.AnimateDigital = ch_AnimateBits->Checked();
  choice.Degrees = rd_degrees->Checked();
  choice.Pobo = PoboRadio->Checked();
  choice.PupilType = PoboTypesCombo->ItemIndex();
  const toptionsrec record = ApplyOptionsChoice(WorkRecord, choice, ChosenBox);

  if (HasData && TimingDiffers(record, *OptionsRecord) &&
      ::MessageBox(Handle(), Lstr(907), Lstr(908), kYesNoQuestion) != kYes)
    return false;
  const std::string file = SelectedBoxFile();
  if (ChoosesInterface() && BoxWindow && file.empty() &&
      ::MessageBox(Handle(), Lstr(UsesMeasuredColumns(Activity) ? 643 : 641), Lstr(642), kYesNoQuestion) != kYes)
    return false;
  if (ch_datalogger->Checked() && !file.empty() && BoxWindow && BoxWindow->HasPendingSettings &&
      BoxWindow->HasPendingSettings()) {
    if (::MessageBox(Handle(), LstrByName("ResetSecondCalibration"), Lstr(291), kYesNoQuestion) != kYes) return false;
    if (BoxWindow->ApplyPendingSettings) BoxWindow->ApplyPendingSettings();
  }
  *OptionsRecord = record;
  if (ChoosesInterface() && BoxNameResult) *BoxNameResult = file;
  SetAltBoxes(*OptionsRecord, AltPanelsBlock);
  return true;
}

// ---- the pupils' variant --------------------------------------------------------------------

TK5pupiloptionsDlg::TK5pupiloptionsDlg(TComponent* AOwner, const TOptionsBoxWindow* ABoxWindow, toptionsrec* AOptions,
                                       bool AHasData, bool ASecondFlag, bool ATablesHaveNamedSources,
                                       bool ATablesHaveFourthDependencies, TActivity* AActivity, std::string* ABoxName,
                                       bool ALastFlag)
    : ToptionsDLG(AOwner, ABoxWindow, AOptions, AHasData, ASecondFlag, ATablesHaveNamedSources,
                  ATablesHaveFourthDependencies, AActivity, ABoxName, ALastFlag) {
  SetName("K5pupiloptionsDlg");
  SetClientSize(241, 104);
  PageControl1->SetBounds(0, 0, 241, 104);
  for (TControl* c : std::initializer_list<TControl*>{st_Language, id_Language, ch_RunAlwaysQuickly, ch_AnimateBits,
                                                       bu_AltBox})
    c->SetVisible(false);
  ch_PreviousRuns->SetBounds(8, 4, 225, 17);
  ch_EnableDataAsSound->SetBounds(8, 24, 225, 17);
  st_AngleUnits->SetLeft(8);
  st_AngleUnits->SetTop(48);
  rd_radians->SetBounds(90, 46, 70, 17);
  rd_degrees->SetBounds(162, 46, 75, 17);
  KeyboardMode = 1;
  ch_PreviousRuns->SetVisible(true);
}

void TK5pupiloptionsDlg::Setup() {
  ToptionsDLG::Setup();
  PageControl1->SetActivePage(AdvancedSheet);
  ActivityTypeSheet->SetTabVisible(false);
  UserLevelSheet->SetTabVisible(false);
}

int32_t ShowActivityOptions(TComponent* Owner, int32_t Variant, const TOptionsBoxWindow* BoxWindow,
                            toptionsrec* Options, bool HasData, bool SecondFlag, bool TablesHaveNamedSources,
                            bool TablesHaveFourthDependencies, TActivity* Activity, std::string* BoxName,
                            bool LastFlag) {
  if (Variant == 1)
    return ExecuteDialog(Create<ToptionsDLG>(Owner, BoxWindow, Options, HasData, SecondFlag, TablesHaveNamedSources,
                                             TablesHaveFourthDependencies, Activity, BoxName, LastFlag));
  if (Variant == 2)
    return ExecuteDialog(Create<TK5pupiloptionsDlg>(Owner, BoxWindow, Options, HasData, SecondFlag,
                                                    TablesHaveNamedSources, TablesHaveFourthDependencies, Activity,
                                                    BoxName, LastFlag));
  return ModalResult::Cancel;
}
