#include "document/activity/Activity.h"

#include <algorithm>
#include <limits>

#include "data/measurement/TimeUnits.h"
#include "data/tables/TabDiagColl.h"
#include "data/tables/Table.h"
#include "data/tables/TableNotices.h"
#include "foundation/container/TemporaryFiles.h"
#include "foundation/services/MainWindowServices.h"
#include "foundation/text/DisplayNumbers.h"
#include "foundation/text/LanTXTtype.h"
#include "foundation/text/LanguageFile.h"
#include "foundation/text/Langs.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"

namespace {

std::unique_ptr<TActivity> gCurrent;

// The element tables that count for the modified state, in the order they are asked.
template <class Activity, class Visit>
void ForEachCountedTable(Activity& A, Visit visit) {
  for (TKestoColl* table : {static_cast<TKestoColl*>(A.Bitmaps.get()), static_cast<TKestoColl*>(A.Videos.get()),
                            static_cast<TKestoColl*>(A.Animations.get()), static_cast<TKestoColl*>(A.Files.get()),
                            static_cast<TKestoColl*>(A.ExplanationTexts.get()),
                            static_cast<TKestoColl*>(A.WebPages.get()), static_cast<TKestoColl*>(A.Tables.get()),
                            static_cast<TKestoColl*>(A.ValueElements.get()),
                            static_cast<TKestoColl*>(A.MeterElements.get())})
    if (table && visit(*table)) return;
}

}  // namespace

TActivity::TActivity(const std::string& AFileName, std::unique_ptr<TExplanationFat> AExplanationTexts,
                     std::unique_ptr<TFAT> AWebPages, std::unique_ptr<TFATElement> AHomePage,
                     std::unique_ptr<tVideoFat> AVideos, std::unique_ptr<tAnimFat> AAnimations,
                     std::unique_ptr<TFileDescriptionFat> AFiles, std::unique_ptr<TFAT> ABitmaps,
                     std::unique_ptr<TTabDiagColl> ATables, std::unique_ptr<TScreenDivision> AScreenDivision,
                     const std::string& ABoxFileName, bool AWithResults, std::unique_ptr<TNotesFat> ANotes,
                     std::unique_ptr<TValueFat> AValueElements, std::unique_ptr<TMeterFat> AMeterElements,
                     const std::string& ARegisteredVideo, double ADelayTillStart, double AOriginalDelayTillStart,
                     double AStartTime, const toptionsrec* AOptions, std::unique_ptr<TStringList> ATemporaryFiles,
                     std::unique_ptr<TFAT> AExtraFiles, bool AUsesDefaultTables, int32_t ADefaultFontSize) {
  UsesDefaultTables = AUsesDefaultTables;
  ExtraFiles = std::move(AExtraFiles);
  TemporaryFiles = ATemporaryFiles ? std::move(ATemporaryFiles) : std::make_unique<TStringList>();
  DelayTillStart = ADelayTillStart;
  OriginalDelayTillStart = AOriginalDelayTillStart;
  StartTime = AStartTime;
  RegisteredVideo = ARegisteredVideo;
  FileName = AFileName;
  ExplanationTexts = std::move(AExplanationTexts);
  WebPages = std::move(AWebPages);
  Videos = std::move(AVideos);
  Animations = std::move(AAnimations);
  Files = std::move(AFiles);
  RemoveLiveVideoSources();
  Bitmaps = std::move(ABitmaps);
  Tables = std::move(ATables);
  ScreenDivision = std::move(AScreenDivision);
  Notes = std::move(ANotes);
  ValueElements = std::move(AValueElements);
  MeterElements = std::move(AMeterElements);
  HomePage = std::move(AHomePage);
  BoxFileName = ABoxFileName;
  WithResults = AWithResults;
  if (AOptions)
    Options = *AOptions;
  else
    DefaultOptions(Options);
  EventBasedAtOpen = Options.Kind == 3;
  SavedOptions = Options;
  DefaultFontSize = ADefaultFontSize;
}

TActivity::~TActivity() {
  Notes.reset();
  HomePage.reset();
  ExplanationTexts.reset();
  WebPages.reset();
  Videos.reset();
  Animations.reset();
  Files.reset();
  Bitmaps.reset();
  Tables.reset();
  ValueElements.reset();
  MeterElements.reset();
  ScreenDivision.reset();
  boxWindow_.reset();
  if (TemporaryFiles) DeleteTemporaryFiles(*TemporaryFiles);
  TemporaryFiles.reset();
  ExtraFiles.reset();
  if (CurrentActivity() == this) SetCurrentActivity(nullptr);
}

TActivity* TActivity::Current() { return gCurrent.get(); }

void TActivity::SetCurrent(std::unique_ptr<TActivity> AActivity) {
  // The one being closed is freed while it is still the open one, as its parts expect.
  if (TActivity* old = gCurrent.get()) {
    delete old;
    (void)gCurrent.release();
  }
  gCurrent = std::move(AActivity);
  SetCurrentActivity(gCurrent.get());
}

std::unique_ptr<TActivity> TActivity::ReleaseCurrent() {
  SetCurrentActivity(nullptr);
  return std::move(gCurrent);
}

void TActivity::RemoveLiveVideoSources() {
  if (!Videos) return;
  for (int32_t i = 0; i < Videos->Count;) {
    TKestoObject* element = Videos->ItemAt(i);
    if (!IsLiveVideoSource(element)) {
      ++i;
      continue;
    }
    // The panes that show it let go of it before it is freed; the notice names it as every
    // element notice does.
    BindTableColumns(element, nullptr);
    platform::SendMessage(MainWindowHandle(), platform::WM_ITEM_CHANGED, 1,
                          std::make_unique<TTableNotice>(TableIdentity(element)));
    ForgetTable(element);
    Videos->DeleteAndFree(static_cast<TObject*>(element));
  }
}

bool TActivity::IsModified() const {
  if (Modified) return true;
  if (!SameOptions(Options, SavedOptions)) return true;
  if (HomePage && HomePage->Modified()) return true;
  bool modified = false;
  ForEachCountedTable(*this, [&](TKestoColl& table) { return modified = table.IsModified(); });
  if (modified) return true;
  return boxWindow_ && boxWindow_->GetChanged();
}

void TActivity::MarkSaved() {
  Modified = false;
  SavedOptions = Options;
  ForEachCountedTable(*this, [](TKestoColl& table) {
    table.ClearModified();
    return false;
  });
  if (HomePage) HomePage->SetModified(false);
  if (boxWindow_) boxWindow_->ClearChanged();
}

void TActivity::SetModified(bool AFlag) {
  if (AFlag)
    Modified = true;
  else
    MarkSaved();
}

int32_t TActivity::TimeDecimals(uint8_t AUnit) const { return TimeDecimalsOf(this, AUnit); }

TFAT* TActivity::ValueElementTable() const { return ValueElements.get(); }
TFAT* TActivity::MeterElementTable() const { return MeterElements.get(); }

int32_t TActivity::TimeDecimalsOf(const TActivity* AActivity, uint8_t AUnit) {
  int32_t decimals = PlainTimeDecimals(AUnit);
  if (AActivity && AActivity->Options.Kind == 1) {
    const toptionsrec& options = AActivity->Options;
    const double rate = FrequencyToHz(options.LongFrequency, options.NewFreqUnit);
    if (rate != 0.0) decimals = DecimalsForMagnitude(1.0 / rate * SecondsToIntervalUnit(1.0, AUnit));
  }
  return decimals;
}

int32_t TActivity::EventsNeeded(bool APlain) const {
  if (Options.MeasureMode != 1 || APlain) return Options.EventDrivenSamples;
  // Counts from a file may be anything: the product is taken in 64 bits and kept to a count.
  // A negative combination (a file that divided by zero) combines nothing.
  const int64_t combine = std::max<int64_t>(Options.UseEvents, 0);
  const int64_t events =
      static_cast<int64_t>(Options.EventDrivenSamples) * (combine + 1) - combine + Options.UseEventsSkipEventsAtStart;
  return static_cast<int32_t>(std::clamp<int64_t>(events, 0, std::numeric_limits<int32_t>::max()));
}

void TActivity::ConvertDefaultTables() {
  if (UsesDefaultTables) return;
  for (int32_t i = 0; Tables && i < Tables->Count;) {
    TTable* table = Tables->Table(i);
    const TChanDescription* source = nullptr;
    bool ownsSource = false;
    if (!table->IsDefaultLayout(source, ownsSource)) {
      ++i;
      continue;
    }
    const std::unique_ptr<const TChanDescription> owned(ownsSource ? source : nullptr);
    for (int32_t k = 1; ScreenDivision && k <= ScreenDivision->Count(); ++k) {
      TKwadrantIndeling* pane = ScreenDivision->GetQuadrant(k);
      if ((pane->Kind == pkGRAPH || pane->Kind == pkTABLE) && pane->Name() == table->Name() && !pane->Source)
        pane->Source = Clone(source);
    }
    Tables->AtFree(i);
  }
  UsesDefaultTables = true;
}

void TActivity::SyncTablesWithBox() {
  for (int32_t i = 0; Tables && i < Tables->Count; ++i) Tables->Table(i)->SyncSensorColumns();
}

bool TActivity::ValidateTables() { return !Tables || Tables->ValidateFormulas(); }

TMeasurementOptions TActivity::MeasurementOptions() const {
  TMeasurementOptions o;
  o.Method = Options.Kind;
  o.FrequencyUnit = Options.NewFreqUnit;
  o.TimeUnit = Options.DurationUnit;
  o.MeasureMode = Options.MeasureMode;
  return o;
}

void SwitchActivityLanguage(std::string& ACode, const std::string& ARequested, bool AStore, bool& ALoaded) {
  const std::string requested = ARequested.substr(0, 3);
  std::string code = requested;
  tlangs* languages = LanguageList();
  if (languages && languages->IndexOfCode(requested, "", false) < 0) {
    MessageBox(MainWindowHandle(), LstrFmt(332, requested), Lstr(333), MessageBoxFlags::Stop);
    code = DefaultLanguageIndex() >= 0 ? languages->Item(DefaultLanguageIndex())->Code : std::string();
    ALoaded = false;
    UseKeywordLanguage(code.substr(0, 3));
  } else {
    // Without a language list there is nothing to check the code against.
    ALoaded = UseKeywordLanguage(requested);
  }
  if (AStore)
    if (TActivity* activity = TActivity::Current()) SetOptionsLanguage(activity->Options, code);
  ACode = code;
}

bool IsLiveVideoSource(const TKestoObject* AElement) {
  const auto* file = dynamic_cast<const tFileDescriptionFatElement*>(AElement);
  return file && file->LiveSource;
}

int32_t CountEmbeddedVideos(TFAT& AVideos) {
  int32_t count = 0;
  for (int32_t i = 0; i < AVideos.Count; ++i)
    if (!IsLiveVideoSource(AVideos.ItemAt(i))) ++count;
  return count;
}
