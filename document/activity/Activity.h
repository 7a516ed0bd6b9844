#pragma once
// The activity document: one prepared experiment with its measurement options, texts, notes,
// pictures, videos, web pages, files, tables and diagrams, value and meter read-outs, screen
// division and interface box window. It owns every part it is given. Exactly one activity is
// open at a time; the program-wide holder below owns it, and the data layer's CurrentActivity()
// answers it.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "data/activity/ActivityServices.h"
#include "data/tables/FAT.h"
#include "document/current/BoxWindowServices.h"
#include "document/current/CurrentActivity.h"
#include "document/activity/ElementTables.h"
#include "document/activity/OptionsRec.h"
#include "document/activity/ScreenDivision.h"
#include "document/elements/MeterValueFat.h"
#include "platform/rtl/StringList.h"

class TTabDiagColl;

// A quantity that a manual measurement asks for.
struct TManualQuantity {
  std::string Quantity;
  std::string Unit;
  uint8_t Decimals = 0;
};

class TActivity : public TActivityServices, public TCurrentActivity {
public:
  // Takes every part. AOptions nil: the default options; ATemporaryFiles nil: an empty list.
  // Live video sources are dropped from AVideos (the main window hears of each first).
  TActivity(const std::string& AFileName, std::unique_ptr<TExplanationFat> AExplanationTexts,
            std::unique_ptr<TFAT> AWebPages, std::unique_ptr<TFATElement> AHomePage, std::unique_ptr<tVideoFat> AVideos,
            std::unique_ptr<tAnimFat> AAnimations, std::unique_ptr<TFileDescriptionFat> AFiles,
            std::unique_ptr<TFAT> ABitmaps, std::unique_ptr<TTabDiagColl> ATables,
            std::unique_ptr<TScreenDivision> AScreenDivision, const std::string& ABoxFileName, bool AWithResults,
            std::unique_ptr<TNotesFat> ANotes, std::unique_ptr<TValueFat> AValueElements,
            std::unique_ptr<TMeterFat> AMeterElements, const std::string& ARegisteredVideo,
            double ADelayTillStart, double AOriginalDelayTillStart, double AStartTime, const toptionsrec* AOptions,
            std::unique_ptr<TStringList> ATemporaryFiles, std::unique_ptr<TFAT> AExtraFiles, bool AUsesDefaultTables,
            int32_t ADefaultFontSize);
  // Frees the parts, then deletes the extracted files of TemporaryFiles from disk.
  ~TActivity() override;

  // The open activity, owned here (nil when none); setting another frees the present one first.
  static TActivity* Current();
  static void SetCurrent(std::unique_ptr<TActivity> AActivity);
  // Gives the open activity up without freeing it; none is open afterwards.
  static std::unique_ptr<TActivity> ReleaseCurrent();

  std::unique_ptr<TStringList> TemporaryFiles;
  std::string RegisteredVideo;
  bool Modified = false;
  std::string FileName;
  std::unique_ptr<tVideoFat> Videos;
  std::unique_ptr<TFAT> Bitmaps;
  std::unique_ptr<tAnimFat> Animations;
  std::unique_ptr<TExplanationFat> ExplanationTexts;
  std::unique_ptr<TFAT> WebPages;
  std::unique_ptr<TFATElement> HomePage;
  std::unique_ptr<TNotesFat> Notes;
  std::unique_ptr<TTabDiagColl> Tables;
  std::unique_ptr<TValueFat> ValueElements;
  std::unique_ptr<TMeterFat> MeterElements;
  std::unique_ptr<TFileDescriptionFat> Files;
  std::unique_ptr<TScreenDivision> ScreenDivision;
  std::string BoxFileName;
  toptionsrec Options;
  toptionsrec SavedOptions;
  bool WithResults = false;
  std::array<TManualQuantity, 4> ManualQuantities;
  int32_t ManualQuantityCount = 0;  // 0..4
  double DelayTillStart = 0.0;
  double OriginalDelayTillStart = 0.0;
  double StartTime = 0.0;
  bool EventBasedAtOpen = false;
  std::unique_ptr<TFAT> ExtraFiles;
  int32_t DefaultFontSize = -1;  // -1: none
  bool UsesDefaultTables = true;

  // The interface box window; nil until the main window attaches one, which the activity owns.
  TActivityBoxWindow* ActivityBoxWindow() const override { return boxWindow_.get(); }
  void AttachBoxWindow(std::unique_ptr<TActivityBoxWindow> ABoxWindow) { boxWindow_ = std::move(ABoxWindow); }

  // The explicit mark, the options against their saved copy, the home page, the element tables
  // and the box window's changed state; notes, screen division, extra files, manual quantities,
  // delays and font size take no part.
  bool IsModified() const;
  // The present state becomes the saved one, over exactly the parts IsModified tests.
  void MarkSaved();
  // True sets the mark; false is MarkSaved.
  void SetModified(bool AFlag);
  int32_t TimeDecimals(uint8_t AUnit) const override;
  TFAT* ValueElementTable() const override;
  TFAT* MeterElementTable() const override;
  uint8_t DurationUnitOption() const override { return Options.DurationUnit; }
  // The same for the activity given; without one, the decimals of the unit alone.
  static int32_t TimeDecimalsOf(const TActivity* AActivity, uint8_t AUnit);
  // The events an event-based run collects; APlain: the points alone.
  int32_t EventsNeeded(bool APlain) const;
  // Once per activity: old-style default tables become data sources of the table and diagram
  // panes that showed them, and go.
  void ConvertDefaultTables();
  // Every table's sensor columns follow the interface channels.
  void SyncTablesWithBox();
  bool ValidateTables();
  // The activity has no auxiliary object: nothing to drop.
  void DropAuxObject() {}

  // What the measurement store and the tables read.
  TMeasurementOptions MeasurementOptions() const override;
  TTabDiagColl* TablesAndDiagrams() const override { return Tables.get(); }
  const TBoxPositions* BoxWindow() const override { return boxWindow_.get(); }
  TObject* AssociatedDiagram() const override { return associatedDiagram_; }
  void SetAssociatedDiagram(TObject* ATable) override { associatedDiagram_ = ATable; }

private:
  void RemoveLiveVideoSources();

  std::unique_ptr<TActivityBoxWindow> boxWindow_;
  TObject* associatedDiagram_ = nullptr;  // an element of Tables, not owned
};

// Checks ARequested against the language list and switches the formula keyword texts to it; a
// code not in the list is reported (texts 332, 333) and the default language's code is taken.
// ACode receives the code kept; AStore: it becomes the open activity's language as well.
// ALoaded: the keyword texts of the requested language are in force.
void SwitchActivityLanguage(std::string& ACode, const std::string& ARequested, bool AStore, bool& ALoaded);
// The element is a live camera source of a video table.
bool IsLiveVideoSource(const TKestoObject* AElement);
// The elements of a video table that are not live sources.
int32_t CountEmbeddedVideos(TFAT& AVideos);
