#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "data/measurement/MeasureColl.h"
#include "data/measurement/TimeUnits.h"
#include "data/tables/ColumnCollection.h"
#include "data/tables/ColumnType.h"
#include "data/tables/TabDiagColl.h"
#include "data/tables/Table.h"
#include "data/tables/TableRuns.h"
#include "document/activity/Activity.h"
#include "document/file/ActivityFile.h"
#include "document/file/ActivityReadState.h"
#include "document/elements/ConnectionText.h"
#include "document/file/FileCharset.h"
#include "document/file/ResultSections.h"
#include "document/file/TableSections.h"
#include "document/file/TextSections.h"
#include "document/settings/ProgramSettings.h"
#include "foundation/services/MainWindowServices.h"
#include "foundation/services/Paths.h"
#include "foundation/text/LanTXTtype.h"
#include "foundation/text/LanguageFile.h"
#include "foundation/conversion/NumberText.h"
#include "platform/rtl/Beep.h"

namespace {

// Counts a file gives drive at most this many reads.
constexpr int32_t kMaxListReads = 65535;
constexpr int32_t kNoLongFrequency = -55555;

const std::string kDescription = "Description";

std::string Numbered(const char* Key, int32_t I) { return Key + std::to_string(I); }

int32_t BoundedCount(int32_t Count) { return std::clamp(Count, 0, kMaxListReads); }

int16_t SaturatedInt16(int32_t Value) {
  return static_cast<int16_t>(std::clamp<int32_t>(Value, std::numeric_limits<int16_t>::min(),
                                                  std::numeric_limits<int16_t>::max()));
}

// The reading state of one call: what has been built so far, freed with it when the reading
// ends before an activity takes the parts.
struct TReading {
  TReading(TBinActivityFile& AFile, bool AInteractive) : File(AFile), Interactive(AInteractive) {}

  TBinActivityFile& File;
  bool Interactive;
  std::string Version;
  uint8_t Kind = 0;
  int32_t Frequency = 0;
  bool ResultsPresent = false;
  bool LiveSourcesMarked = false;  // the file has "SNewAnimation"
  toptionsrec Options{};
  std::unique_ptr<tVideoFat> Videos;
  std::unique_ptr<tAnimFat> Animations;
  std::unique_ptr<TFileDescriptionFat> Files;
  std::unique_ptr<TFAT> Bitmaps;
  std::unique_ptr<TFAT> WebPages;
  std::unique_ptr<TFAT> ExtraFiles;
  std::unique_ptr<TFATElement> HomePage;
  std::string BoxFileName;
  std::unique_ptr<TExplanationFat> Texts;
  std::unique_ptr<TNotesFat> Notes;
  std::unique_ptr<TTabDiagColl> Tables;
  std::unique_ptr<TValueFat> ValueElements;
  std::unique_ptr<TMeterFat> MeterElements;
  std::unique_ptr<TScreenDivision> Screen;
  TActivityReadState State;

  uint8_t Byte(const char* Key, uint8_t Default) { return File.ReadByte(kDescription, Key, Default); }
  bool Bool(const char* Key, bool Default) { return File.ReadBool(kDescription, Key, Default); }
  int32_t Integer(const char* Key, int32_t Default) { return File.ReadInteger(kDescription, Key, Default); }
  double Float(const char* Key, double Default) { return File.ReadFloat(kDescription, Key, Default); }
};

// File references 1 .. Number of a section into a table; missing ones are skipped, and so is one
// whose name the table holds already.
void ReadReferences(tBinaryConfigFile& File, const std::string& Section, TFAT& Table) {
  const int32_t count = BoundedCount(File.ReadInteger(Section, "Number", 0));
  for (int32_t i = 1; i <= count; ++i)
    if (auto element = File.ReadFileDescription(Section, std::to_string(i))) Table.InsertObject(std::move(element));
}

void ReadVideos(TReading& R) {
  tBinaryConfigFile& f = R.File;
  R.Videos = std::make_unique<tVideoFat>(10, 5, false);
  R.LiveSourcesMarked = f.ReadBool("SNewAnimation", "SNewAnimation", false);
  const int32_t count = BoundedCount(f.ReadInteger("Animations", "Number", 0));
  for (int32_t i = 1; i <= count; ++i) {
    const std::string key = std::to_string(i);
    std::unique_ptr<tFileDescriptionFatElement> element;
    if (!R.LiveSourcesMarked) {
      element = f.ReadFileDescription("Animations", key);
      if (!element) continue;
      std::string name = element->Name();
      if (element->FileName.empty() && element->StorageMode == smReference && ReplaceVideoSourcePrefix(name)) {
        element->SetName(name);
        element->LiveSource = true;
      }
    } else if (!f.ReadBool("SNewAnimation", Numbered("LiveSource", i), false)) {
      element = f.ReadFileDescription("Animations", key);
      if (!element) continue;
    } else {
      element = std::make_unique<tFileDescriptionFatElement>(
          "", VideoSourcePrefixText() + f.ReadString("SNewAnimation", key, ""), "", "", smReference, true);
    }
    R.Videos->InsertObject(std::move(element));
  }
}

void ReadMedia(TReading& R) {
  tBinaryConfigFile& f = R.File;
  R.Animations = std::make_unique<tAnimFat>(10, 5, false);
  R.Files = std::make_unique<TFileDescriptionFat>(10, 5, false);
  R.Bitmaps = std::make_unique<TFAT>(10, 5, false);
  ReadReferences(f, "Bitmaps", *R.Bitmaps);
  R.WebPages = std::make_unique<TFAT>(5, 5, false);
  ReadReferences(f, "WebPages", *R.WebPages);
  ReadReferences(f, "NewWebPages", *R.WebPages);
  R.ExtraFiles = std::make_unique<TFAT>(10, 5, true);
  ReadReferences(f, "ExtraEmbeddedFiles", *R.ExtraFiles);
  R.HomePage = std::make_unique<TFATElement>(f.ReadString(kDescription, "HomePageURL", ""),
                                             f.ReadString(kDescription, "HomePageName", ""));
  const std::string box = f.ReadFileItem(kDescription, "Box");
  if (!box.empty()) R.BoxFileName = JoinPath(ProgramSettings().BoxesFolder, FileNameOf(box));
}

void ReadPages(TReading& R) {
  tBinaryConfigFile& f = R.File;
  R.Texts = std::make_unique<TExplanationFat>();
  const auto texts = f.ReadTextLines("NewText", true);
  for (int i = 0; i < texts->Count(); ++i) ReadTextPage(f, *R.Texts, (*texts)[i]);
  R.Notes = std::make_unique<TNotesFat>();
  const auto notes = f.ReadTextLines("NewNotes", true);
  if (notes->Count() == 0) {
    R.Notes->InsertObject(
        std::make_unique<tNotesFatElement>(Lstr(698), ReadLongText(f, "Notes"), ReadLongText(f, "RichNotes")));
  } else {
    for (int i = 0; i < notes->Count(); ++i) ReadNotesPage(f, *R.Notes, (*notes)[i]);
  }
}

void ReadTables(TReading& R) {
  tBinaryConfigFile& f = R.File;
  R.Tables = std::make_unique<TTabDiagColl>();
  const std::unique_ptr<lanTXTtype> keywords =
      CreateKeywordTexts(f.ReadString(kDescription, "Language", Lstr(751)), Lstr(751));
  R.State.File = &R.File;
  R.State.Tables = R.Tables.get();
  R.State.Keywords = keywords.get();
  const auto names = f.ReadTextLines("NewTablesK10", true);
  for (int i = 0; i < names->Count(); ++i) ReadTable(R.State, (*names)[i]);
  R.State.Keywords = nullptr;
}

// Formula and value-list columns whose names other formulas could not tell from other things;
// links are bound to the column they name.
bool CheckColumnLinks(TTabDiagColl& Tables) {
  bool flagged = false;
  for (int32_t t = 0; t < Tables.Count; ++t) {
    TColumnCollection& columns = *Tables.Table(t)->Columns;
    for (int32_t i = 0; i < columns.Count; ++i) {
      TColumnType& c = *columns.Column(i);
      const std::string& name = c.Name;
      switch (c.Kind()) {
        case ChanKind::Formula:
          if (name.starts_with("+") || (name.find(']') != std::string::npos && name.find('}') != std::string::npos) ||
              !Tables.IsColumnNameFree(name, nullptr, &c, nullptr, ChanKind::Formula))
            flagged = true;
          break;
        case ChanKind::ValueList:
          if (name.starts_with(";") || !Tables.IsColumnNameFree(name, nullptr, &c, nullptr, ChanKind::ValueList))
            flagged = true;
          break;
        case ChanKind::TableFormula:
        case ChanKind::TableValues: {
          int32_t number = 0;
          TObject* table = nullptr;
          Tables.FindColumn(c.Source->Name, TTabDiagColl::LinkedColumnKind(c.Kind()), number, table);
          c.Source->Number = static_cast<uint16_t>(std::clamp(number, 0, 65535));
          c.Source->SourceObject = table;
          break;
        }
      }
    }
  }
  return flagged;
}

TWindowPlacement ReadWindowRect(tBinaryConfigFile& File, const std::string& Section) {
  TWindowPlacement w;
  w.Visible = File.ReadBool(Section, "Visible", false);
  w.Xcor = File.ReadFloat(Section, "Xcor", 0.1);
  w.Ycor = File.ReadFloat(Section, "Ycor", 0.1);
  w.width = File.ReadFloat(Section, "width", 0.8);
  w.height = File.ReadFloat(Section, "height", 0.8);
  w.DockedTo = File.ReadInteger(Section, "DockedTo", 0);
  return w;
}

void ReadScreenDivision(TReading& R) {
  tBinaryConfigFile& f = R.File;
  const std::string panes = f.ReadString("NewScreen", "Quadrant1", "").empty() ? "Screen" : "NewScreen";
  R.Screen = std::make_unique<TScreenDivision>();
  TScreenDivision& s = *R.Screen;
  s.ActivePane = static_cast<int32_t>(std::min<int64_t>(int64_t{f.ReadInteger("Screen", "ActiveQuad", 0)} + 1,
                                                        std::numeric_limits<int32_t>::max()));
  s.IsMaximized = f.ReadByte("Screen", "IsMaximized", 0) == 1;
  const int32_t splitters = f.ReadInteger("Layout", "Splitters", -1);
  if (splitters == -1) {
    TWindowPlacement& p = s.PWindow;
    p.DockedTo = 0;
    p.Visible = f.ReadBool("Screen", "ShowPrg", false);
    p.Xcor = f.ReadFloat("Screen", "ProgXRel", 0.0) / 10000.0;
    p.Ycor = f.ReadFloat("Screen", "ProgYRel", 0.0) / 10000.0;
    p.width = f.ReadFloat("Screen", "ProgWRel", 0.0) / 10000.0;
    p.height = f.ReadFloat("Screen", "ProgHRel", 0.0) / 10000.0;
    if (!(p.width > 0.0) || !(p.height > 0.0)) {
      p.Xcor = p.Ycor = 0.1;
      p.width = p.height = 0.8;
    }
    s.MWindow = p;
    s.VWindow = {1, 0.1, 0.1, 0.8, 0.8, true};
    s.AWindow = {0, 0.0, 0.5, 1.0, 0.5, f.ReadBool("Screen", "ShowBox", true)};
  } else {
    s.PWindow = ReadWindowRect(f, "PWindow");
    s.AWindow = ReadWindowRect(f, "AWindow");
    s.VWindow = ReadWindowRect(f, "VWindow");
    s.MWindow = ReadWindowRect(f, "MWindow");
    auto layout = std::make_unique<tLayoutDesc>();
    for (int32_t i = 1; i <= BoundedCount(splitters); ++i)
      layout->Splitters.Add(f.ReadString("Layout", Numbered("Splitter", i), ""));
    const int32_t quadrants = BoundedCount(f.ReadInteger("Layout", "Quadrants", 0));
    for (int32_t i = 1; i <= quadrants; ++i) layout->Quadrants.Add(f.ReadString("Layout", Numbered("Quadrant", i), ""));
    s.SetLayoutDesc(std::move(layout));
  }
  const int32_t count = s.LayoutDesc ? s.LayoutDesc->Quadrants.Count() : 4;
  for (int32_t i = 1; i <= count; ++i) {
    const std::string value = f.ReadString(panes, Numbered("Quadrant", i), "");
    if (value.empty()) break;
    const size_t comma = value.find(',');
    const uint8_t kind = PaneKindOfName(value.substr(0, comma));
    std::string name = comma == std::string::npos ? std::string() : value.substr(comma + 1);
    auto data = std::make_unique<TStringList>();
    data->SetText(f.ReadSectionText(Numbered("QuadrantData", i)));
    int32_t number = f.ReadInteger(panes, Numbered("NewQuadrant", i), -1);
    std::string description = f.ReadString("NewScreen", Numbered("NewOmschrijving", i), name);
    std::unique_ptr<TChanDescription> source =
        KeyTextToChanDescription(f.ReadString("NewScreen", Numbered("NewConnection", i), ""));
    if (kind == pkANIMATION) {
      if (!R.LiveSourcesMarked) {
        if (ReplaceVideoSourcePrefix(name)) {
          number = 1;
          description = StripVideoSourcePrefix(name);
        }
      } else if (number == 1) {
        name = VideoSourcePrefixText() + description;
      }
    }
    s.PutQuadrant(i, std::make_unique<TKwadrantIndeling>(kind, name, description, std::move(data), number,
                                                          std::move(source)));
  }
}

void Warn(uint16_t Text) {
  MessageBeep(0);
  MessageBox(MainWindowHandle(), Lstr(Text), Lstr(12001), MessageBoxFlags::Exclamation);
}

void ReadOptions(TReading& R) {
  toptionsrec& o = R.Options;
  ClearOptions(o);
  o.Kind = R.Kind;
  o.MeasureMode = R.Byte("MeasureMode", 1);
  if (o.MeasureMode == 0) o.MeasureMode = 1;
  o.AlwaysMonitor = R.Bool("AlwaysMonitor", true);
  o.ShowOldRuns = R.Bool("ShowOldRuns", true);
  o.Duration = R.Float("Duration", 100.0);
  o.DurationUnit = R.Byte("DurationUnit", 1);
  o.Delay = R.Float("Delay", 1.0);
  o.DelayUnit = R.Byte("DelayUnit", 2);
  o.ManualSamples = R.Integer("ManualSamples", R.Integer("Samples", 10));
  o.EventDrivenSamples = R.Integer("EventDrivenSamples", R.Integer("Samples", 100));
  o.Samples = SaturatedInt16(int32_t{o.ManualSamples});
  o.T0atfirstpulse = R.Bool("T0atfirstpulse", false);
  o.FirstPointAtStart = R.Bool("FirstPointAtStart", true);
  o.DoubleClickType = R.Byte("DoubleClickType", 0);
  o.T0atfirstpulseManual = R.Bool("T0atfirstpulseManual", false);
  o.RepeatUse = R.Bool("RepeatUse", false);
  o.RepeatCondition = R.Byte("RepeatCondition", 0);
  o.RepeatUseCount = R.Bool("RepeatUseCount", true);
  o.RepeatCount = R.Integer("RepeatCount", 2);
  o.RepeatDelayUser = R.Float("RepeatDelayUser", 10.0);
  o.RepeatDelayUnit = R.Byte("RepeatDelayUnit", 1);
  o.ResetCountersEachInterval = R.Bool("ResetCountersEachInterval", false);
  o.UseTimeForEventDriven = R.Bool("UseTimeForEventDriven", false);
  o.UseEvents = R.Integer("UseEvents", 0);
  o.UseEventsSkipEventsAtStart = R.Integer("UseEventsSkipEventsAtStart", 0);
  o.EventThreshold = R.Float("EventThreshold", 0.0);
  o.EventDirection = R.Byte("EventDirection", 0);
  o.AnimateDigital = R.Bool("AnimateDigital", false);
  o.AlwaysQuickly = R.Bool("AlwaysQuickly", false);
  o.AngleUnits = R.Byte("AngleUnits", 0);
  o.PupilLevel = R.Byte("PupilLevel", 0);
  SetOptionsLanguage(o, R.File.ReadString(kDescription, "Language", Lstr(751)));
  o.MonitorSpeed = SaturatedInt16(R.Integer("MonitorSpeed", 30));
  o.StepPosition = SaturatedInt16(R.Integer("StepPosition", 0));
  o.EnableDataAsSound = R.Bool("EnableDataAsSound", false);

  if (o.DurationUnit == 4) {
    // An older form of the manual method.
    o.NewFreqUnit = 3;
    o.DurationUnit = 1;
    o.Duration = 10.0;
  } else {
    o.NewFreqUnit = R.Byte("NewFreqUnit", 100);
    if (o.NewFreqUnit == 100) o.NewFreqUnit = R.Byte("Unit", 0);
  }
  o.DurationMs = TimeToMilliseconds(o.Duration, o.DurationUnit);
  o.DelayMs = DelayToMilliseconds(o.Delay, o.DelayUnit);

  const bool manual = o.NewFreqUnit == 3 || o.NewFreqUnit == 4;
  int32_t frequency = R.Frequency;
  if (!manual && frequency == 0 && o.Kind == 1) {
    // 500 points over the duration.
    double r = 500.0 / o.DurationMs * 1000.0;
    if (r > 65535.0) {
      o.NewFreqUnit = 5;
      r = std::min(static_cast<float>(r / 1000.0), 65535.0f);
    } else if (RoundToInt32(r) >= 1) {
      o.NewFreqUnit = 0;
    } else {
      r *= 60.0;
      o.NewFreqUnit = 1;
      if (RoundToInt32(r) < 1) {
        r *= 60.0;
        o.NewFreqUnit = 2;
        if (RoundToInt32(r) < 1) r = 1.0;
      }
    }
    frequency = RoundToInt32(r);
  }
  o.LongFrequency = frequency;

  o.NumPoints = R.Float("NumPoints", 0.0);
  if (o.NumPoints == 0.0 && o.Kind == 1 && !manual) {
    const double f = frequency, d = o.DurationMs;
    switch (o.NewFreqUnit) {
      case 0: o.NumPoints = f * d / 1000.0; break;
      case 1: o.NumPoints = f / 60.0 * d / 1000.0; break;
      case 2: o.NumPoints = f / 3600.0 * d / 1000.0; break;
      case 5: o.NumPoints = f * d; break;
    }
  }

  o.TriggerUpDown = SaturatedInt16(R.Integer("TriggerUpDown", 0));
  if (o.TriggerUpDown == 0) {
    o.PreTriggerTime = 0.0;
    o.PreTriggerTimeUnit = 1;
    o.PreTriggerMs = 0;
    o.TriggerPosition = 1;
    o.TriggerVolt = 0.0;
  } else {
    o.PreTriggerTime = R.Float("PreTriggerTime", 0.0);
    o.PreTriggerTimeUnit = R.Byte("PreTriggerTimeUnit", 1);
    o.PreTriggerMs = TimeToMilliseconds(o.PreTriggerTime, o.PreTriggerTimeUnit);
    o.TriggerPosition = SaturatedInt16(R.Integer("TriggerPosition", 1));
    o.TriggerVolt = R.Float("TriggerVolt", 0.0);
  }

  o.UseIt = R.File.ReadBool("AlternativeBoxes", "UseIt", false);
  const int32_t boxes = std::clamp(R.File.ReadInteger("AlternativeBoxes", "Number", 0), 0, 8);
  for (int32_t j = 1; j <= boxes; ++j) {
    toptionsbox& b = o.AlternativeBoxes[j - 1];
    b.Num = R.File.ReadByte("AlternativeBoxes", Numbered("Num", j), 0);
    b.Atype = R.File.ReadByte("AlternativeBoxes", Numbered("Atype", j), 0);
    b.ABits = R.File.ReadByte("AlternativeBoxes", Numbered("ABits", j), 1);
    b.AKind = R.File.ReadByte("AlternativeBoxes", Numbered("AKind", j), 0);
  }
}

void ReadManualData(tBinaryConfigFile& File, TActivity& A) {
  A.ManualQuantityCount = std::clamp(File.ReadInteger("ManualData", "Number", 0), 0, 4);
  for (int32_t i = 1; i <= A.ManualQuantityCount; ++i) {
    TManualQuantity& q = A.ManualQuantities[static_cast<size_t>(i - 1)];
    q.Quantity = File.ReadString("ManualData", Numbered("Quantity", i), "???");
    q.Unit = File.ReadString("ManualData", Numbered("Unit", i), "");
    q.Decimals = File.ReadByte("ManualData", Numbered("Decimals", i), 0);
  }
  const std::string associated = File.ReadString("ManualData", "AssociatedDiagram", "");
  if (!associated.empty() && A.Tables)
    if (TTable* table = A.Tables->FindTable(associated)) A.SetAssociatedDiagram(table);
}

// Steps up to the activity; false when the file is refused.
bool ReadParts(TReading& R) {
  tBinaryConfigFile& f = R.File;
  R.Version = f.ReadString(kDescription, "KestoVersion", "");
  SelectFileCharset(f, f.ReadString(kDescription, "Language", ""));

  const bool marker = f.ReadBool(kDescription, ActivityMarkerKey, false);
  if (marker != (LowerText(FileExtension(f.GetFileName())) == ".qxa")) {
    MessageBox(0, Lstr(241), Lstr(240), MessageBoxFlags::Stop);
    return false;
  }
  SetReadingDurationUnit(R.Byte("DurationUnit", 1));

  R.Kind = R.Byte("Kind", 0);
  if (R.Interactive && (R.Kind == 5 || R.Kind == 4)) {
    MessageBox(0, Lstr(R.Kind == 5 ? 506 : 507), Lstr(291), MessageBoxFlags::Exclamation);
    return false;
  }
  if (R.Bool("WithProgram", R.Kind == 0) && R.Interactive) {
    MessageBox(0, LstrByName("NoProgramVersion"), Lstr(289), MessageBoxFlags::Exclamation);
    return false;
  }
  if (R.Kind == 2) {
    R.Frequency = R.File.ReadWord(kDescription, "Frequency", 0);
    R.Kind = 1;
  } else {
    R.Frequency = R.Integer("LongFrequency", kNoLongFrequency);
    if (R.Frequency == kNoLongFrequency) R.Frequency = R.File.ReadWord(kDescription, "NewFrequency124", 0);
  }
  R.ResultsPresent = R.Byte("WithResults32", 0) != 0 && R.Version != "V6.0.293" && R.Version != "V6.0.294";

  ReadVideos(R);
  ReadMedia(R);
  ReadPages(R);
  ReadTables(R);
  if (CheckColumnLinks(*R.Tables) && R.Interactive) MessageBox(0, Lstr(939), Lstr(291), 0);
  R.ValueElements = TValueFat::Load(f);
  R.MeterElements = TMeterFat::Load(f);
  ReadScreenDivision(R);
  if (R.Integer("TriggerChannel", 0) != 0) Warn(12003);
  if (R.Integer("StepChannel", 0) != 0) Warn(12004);
  ReadOptions(R);
  if (R.Interactive) {
    std::string code;
    bool loaded = false;
    SwitchActivityLanguage(code, f.ReadString(kDescription, "Language", Lstr(751)), false, loaded);
    SetOptionsLanguage(R.Options, code);
    if (!loaded) return false;
  }
  return true;
}

}  // namespace

void ReadActivityFile(TBinActivityFile& File, TActivity*& Activity, std::unique_ptr<tMeasureColl>& Measurement,
                      bool Interactive) {
  Activity = nullptr;
  TActivity::SetCurrent(nullptr);
  if (!File.IsOpen) return;
  try {
    TReading r(File, Interactive);
    if (!ReadParts(r)) return;
    tBinaryConfigFile& f = File;
    const std::string registeredVideo = f.ReadFileItem(kDescription, "RegisteredVideo");
    const double delay = f.ReadFloat(kDescription, "DelayTillStart", 0.0);
    const double originalDelay = f.ReadFloat(kDescription, "OriginalDelayTillStart", delay);
    const double startTime = f.ReadFloat(kDescription, "StartTime", 0.0);
    const bool usesDefaultTables = f.ReadBool(kDescription, "UsesDefaultTables", false);
    const int32_t fontSize = f.ReadInteger(kDescription, "DefaultFontSize", -1);
    TActivity::SetCurrent(std::make_unique<TActivity>(
        File.GetFileName(), std::move(r.Texts), std::move(r.WebPages), std::move(r.HomePage), std::move(r.Videos),
        std::move(r.Animations), std::move(r.Files), std::move(r.Bitmaps), std::move(r.Tables), std::move(r.Screen),
        r.BoxFileName, r.ResultsPresent, std::move(r.Notes), std::move(r.ValueElements), std::move(r.MeterElements),
        registeredVideo, delay, originalDelay, startTime, &r.Options, std::move(File.TemporaryFiles),
        std::move(r.ExtraFiles), usesDefaultTables, fontSize));
    Activity = TActivity::Current();
    ReadManualData(f, *Activity);
    if (!Activity->ValidateTables()) {
      Activity = nullptr;
      TActivity::SetCurrent(nullptr);
      return;
    }
    if ((r.Kind == 1 || r.Kind == 3) && Activity->Tables->HasNamedChannelColumns())
      MessageBox(MainWindowHandle(), Lstr(12005), Lstr(12001), MessageBoxFlags::Exclamation);
    if (r.ResultsPresent)
      ReadResults(r.State, Measurement);
    else
      CreateMeasurement(nullptr, nullptr, Measurement, false, false);
  } catch (const std::exception& e) {
    Activity = nullptr;
    TActivity::SetCurrent(nullptr);
    MessageBox(0, e.what(), "", MessageBoxFlags::Exclamation);
  }
}
