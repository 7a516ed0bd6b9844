#include <array>
#include <exception>
#include <optional>
#include <utility>

#include "data/tables/SourceNames.h"
#include "data/tables/TabDiagColl.h"
#include "data/tables/Table.h"
#include "document/activity/Activity.h"
#include "document/file/ActivityFile.h"
#include "document/elements/ConnectionText.h"
#include "document/file/FileCharset.h"
#include "document/file/ResultSections.h"
#include "document/file/TableSections.h"
#include "document/file/TextSections.h"
#include "foundation/services/MainWindowServices.h"
#include "foundation/services/ScopeExit.h"
#include "foundation/services/Paths.h"
#include "foundation/text/LanguageFile.h"
#include "foundation/conversion/NumberText.h"

namespace {

std::string Numbered(const char* Key, int32_t I) { return Key + std::to_string(I); }

// An element of a file table as the reference the file keeps: its own when it describes an
// embedded file, else a plain reference to its file.
void WriteReference(tBinaryConfigFile& File, const std::string& Key, TKestoObject* Element) {
  if (const auto* file = dynamic_cast<const tFileDescriptionFatElement*>(Element)) {
    File.WriteFileReference(Key, *file);
  } else if (const auto* element = dynamic_cast<const TFATElement*>(Element)) {
    if (!element->FileName.empty())
      File.WriteFileReference(Key, tFileDescriptionFatElement(element->FileName, element->Name(), element->FileName,
                                                              "", smReference, false));
  }
}

uint8_t StorageModeOf(TKestoObject* Element) {
  const auto* file = dynamic_cast<const tFileDescriptionFatElement*>(Element);
  return file ? file->StorageMode : uint8_t{smReference};
}

void WriteReferences(tBinaryConfigFile& File, const char* Section, TFAT* Table) {
  File.BeginSection(Section, -1);
  const int32_t count = Table ? Table->Count : 0;
  File.WriteInteger("Number", count);
  for (int32_t i = 1; i <= count; ++i) WriteReference(File, std::to_string(i), Table->ItemAt(i - 1));
}

// The web pages of the storage modes Zipped asks for, numbered from 1, then their count.
void WriteWebPages(tBinaryConfigFile& File, const char* Section, TFAT* Pages, bool Zipped) {
  File.BeginSection(Section, -1);
  int32_t n = 0;
  for (int32_t i = 0; Pages && i < Pages->Count; ++i) {
    TKestoObject* page = Pages->ItemAt(i);
    if ((StorageModeOf(page) >= smZippedFile) == Zipped) WriteReference(File, std::to_string(++n), page);
  }
  File.WriteInteger("Number", n);
}

void WriteDescription(tBinaryConfigFile& File, TActivity& A, bool WithResults) {
  const toptionsrec& o = A.Options;
  File.BeginSection("Description", -1);
  File.WriteString("ZUBVersion", "1.000");
  File.WriteString("KestoVersion", WriterVersionText);
  // The marker must agree with the name the file is read under.
  File.WriteBool(ActivityMarkerKey, LowerText(FileExtension(File.GetFileName())) == ".qxa");
  File.WriteBool("WithResults32", WithResults);
  if (!A.BoxFileName.empty()) File.WriteFileItem("Box", A.BoxFileName, smReference, "", "", false);
  File.WriteByte("Kind", o.Kind);
  File.WriteByte("MeasureMode", o.MeasureMode);
  File.WriteBool("AlwaysMonitor", o.AlwaysMonitor);
  File.WriteBool("ShowOldRuns", o.ShowOldRuns);
  File.WriteFloat("Duration", o.Duration);
  File.WriteByte("DurationUnit", o.DurationUnit);
  File.WriteFloat("NumPoints", o.NumPoints);
  File.WriteFloat("Delay", o.Delay);
  File.WriteByte("DelayUnit", o.DelayUnit);
  File.WriteInteger("Samples", o.Samples);
  File.WriteInteger("ManualSamples", o.ManualSamples);
  File.WriteInteger("EventDrivenSamples", o.EventDrivenSamples);
  File.WriteBool("T0atfirstpulse", o.T0atfirstpulse);
  File.WriteBool("FirstPointAtStart", o.FirstPointAtStart);
  File.WriteByte("DoubleClickType", o.DoubleClickType);
  File.WriteBool("UsesDefaultTables", A.UsesDefaultTables);
  File.WriteBool("T0atfirstpulseManual", o.T0atfirstpulseManual);
  File.WriteBool("RepeatUse", o.RepeatUse);
  File.WriteByte("RepeatCondition", o.RepeatCondition);
  File.WriteBool("RepeatUseCount", o.RepeatUseCount);
  File.WriteInteger("RepeatCount", o.RepeatCount);
  File.WriteFloat("RepeatDelayUser", o.RepeatDelayUser);
  File.WriteByte("RepeatDelayUnit", o.RepeatDelayUnit);
  File.WriteBool("ResetCountersEachInterval", o.ResetCountersEachInterval);
  File.WriteBool("UseTimeForEventDriven", o.UseTimeForEventDriven);
  File.WriteInteger("UseEvents", o.UseEvents);
  File.WriteInteger("UseEventsSkipEventsAtStart", o.UseEventsSkipEventsAtStart);
  File.WriteFloat("EventThreshold", o.EventThreshold);
  File.WriteByte("EventDirection", o.EventDirection);
  File.WriteInteger("AdHocVersion", 1);
  if (o.Kind == 1) {
    File.WriteByte("NewFreqUnit", o.NewFreqUnit);
    File.WriteInteger("LongFrequency", o.LongFrequency);
    File.WriteWord("NewFrequency124", o.LongFrequency < 65535 ? static_cast<uint16_t>(o.LongFrequency) : 65535);
    File.WriteInteger("TriggerUpDown", o.TriggerUpDown);
    if (o.TriggerUpDown != 0) {
      File.WriteFloat("PreTriggerTime", o.PreTriggerTime);
      File.WriteByte("PreTriggerTimeUnit", o.PreTriggerTimeUnit);
      File.WriteInteger("TriggerPosition", o.TriggerPosition);
      File.WriteFloat("TriggerVolt", o.TriggerVolt);
    }
  } else if (o.Kind == 3) {
    File.WriteInteger("StepPosition", o.StepPosition);
  }
  File.WriteBool("AnimateDigital", o.AnimateDigital);
  File.WriteBool("AlwaysQuickly", o.AlwaysQuickly);
  File.WriteByte("AngleUnits", o.AngleUnits);
  File.WriteByte("PupilLevel", o.PupilLevel);
  File.WriteString("Language", OptionsLanguage(o));
  File.WriteInteger("MonitorSpeed", o.MonitorSpeed);
  File.WriteString("HomePageName", A.HomePage ? A.HomePage->Name() : std::string());
  File.WriteString("HomePageURL", A.HomePage ? A.HomePage->FileName : std::string());
  if (!A.RegisteredVideo.empty())
    File.WriteFileItem("RegisteredVideo", A.RegisteredVideo, smStored, FileNameOf(A.RegisteredVideo), "", false);
  File.WriteFloat("DelayTillStart", A.DelayTillStart);
  File.WriteFloat("OriginalDelayTillStart", A.OriginalDelayTillStart);
  File.WriteBool("EnableDataAsSound", o.EnableDataAsSound);
  File.WriteFloat("StartTime", A.StartTime);
  File.WriteInteger("DefaultFontSize", A.DefaultFontSize);
}

void WriteManualData(tBinaryConfigFile& File, TActivity& A) {
  File.BeginSection("ManualData", -1);
  File.WriteInteger("Number", A.ManualQuantityCount);
  for (int32_t i = 1; i <= A.ManualQuantityCount && i <= 4; ++i) {
    const TManualQuantity& q = A.ManualQuantities[static_cast<size_t>(i - 1)];
    File.WriteString(Numbered("Quantity", i), q.Quantity);
    File.WriteString(Numbered("Unit", i), q.Unit);
    File.WriteByte(Numbered("Decimals", i), q.Decimals);
  }
  if (const auto* table = dynamic_cast<const TKestoObject*>(A.AssociatedDiagram()))
    File.WriteString("AssociatedDiagram", table->Name());
}

void WriteWindowRect(tBinaryConfigFile& File, const char* Section, const TWindowPlacement& W) {
  File.BeginSection(Section, -1);
  File.WriteBool("Visible", W.Visible);
  File.WriteFloat("Xcor", W.Xcor);
  File.WriteFloat("Ycor", W.Ycor);
  File.WriteFloat("width", W.width);
  File.WriteFloat("height", W.height);
  File.WriteInteger("DockedTo", W.DockedTo);
}

void WriteLayout(tBinaryConfigFile& File, const TScreenDivision& S) {
  File.BeginSection("Layout", -1);
  if (const tLayoutDesc* layout = S.LayoutDesc.get()) {
    File.WriteInteger("Splitters", layout->Splitters.Count());
    for (int i = 0; i < layout->Splitters.Count(); ++i) File.WriteString(Numbered("Splitter", i + 1), layout->Splitters[i]);
    File.WriteInteger("Quadrants", layout->Quadrants.Count());
    for (int i = 0; i < layout->Quadrants.Count(); ++i) File.WriteString(Numbered("Quadrant", i + 1), layout->Quadrants[i]);
  }
  WriteWindowRect(File, "PWindow", S.PWindow);
  WriteWindowRect(File, "AWindow", S.AWindow);
  WriteWindowRect(File, "VWindow", S.VWindow);
  WriteWindowRect(File, "MWindow", S.MWindow);
}

void WriteAlternativeBoxes(tBinaryConfigFile& File, TActivity& A, TActivityBoxWindow& Box) {
  const toptionsrec& o = A.Options;
  File.BeginSection("AlternativeBoxes", -1);
  File.WriteBool("UseIt", o.UseIt);
  int32_t j = 0;
  for (const toptionsbox& b : o.AlternativeBoxes) {
    if (b.Num == 0) continue;
    ++j;
    File.WriteByte(Numbered("Num", j), b.Num);
    File.WriteByte(Numbered("Atype", j), b.Atype);
    File.WriteByte(Numbered("ABits", j), b.ABits);
    File.WriteByte(Numbered("AKind", j), b.AKind);
  }
  File.WriteInteger("Number", j);
  if (o.UseIt) Box.WriteBoxDescription(File, FakeBoxPrefix);
}

void WritePages(tBinaryConfigFile& File, TActivity& A) {
  File.BeginSection("NewText", -1);
  const int32_t texts = A.ExplanationTexts ? A.ExplanationTexts->Count : 0;
  for (int32_t i = 0; i < texts; ++i) File.WriteText(A.ExplanationTexts->ItemAt(i)->Name());
  for (int32_t i = 0; i < texts; ++i) WriteTextPage(File, *A.ExplanationTexts->AtAs<tTextFatElement>(i));
  File.BeginSection("NewNotes", -1);
  const int32_t notes = A.Notes ? A.Notes->Count : 0;
  for (int32_t i = 0; i < notes; ++i) File.WriteText(A.Notes->ItemAt(i)->Name());
  for (int32_t i = 0; i < notes; ++i) WriteNotesPage(File, *A.Notes->AtAs<tTextFatElement>(i));
}

void WriteVideos(tBinaryConfigFile& File, TActivity& A) {
  tVideoFat* videos = A.Videos.get();
  const int32_t count = videos ? videos->Count : 0;
  File.BeginSection("Animations", -1);
  File.WriteInteger("Number", count);
  for (int32_t i = 1; i <= count; ++i) WriteReference(File, std::to_string(i), videos->ItemAt(i - 1));
  File.BeginSection("SNewAnimation", -1);
  File.WriteBool("SNewAnimation", true);
  for (int32_t i = 1; i <= count; ++i) {
    TKestoObject* video = videos->ItemAt(i - 1);
    const bool live = IsLiveVideoSource(video);
    File.WriteBool(Numbered("LiveSource", i), live);
    if (live) File.WriteString(std::to_string(i), StripVideoSourcePrefix(video->Name()));
  }
}

void WriteTables(tBinaryConfigFile& File, TActivity& A) {
  File.BeginSection("NewTablesK10", -1);
  TTabDiagColl* tables = A.Tables.get();
  const int32_t count = tables ? tables->Count : 0;
  for (int32_t i = 0; i < count; ++i) File.WriteText(tables->Table(i)->Name());
  for (int32_t i = 0; i < count; ++i) WriteTable(File, *tables->Table(i));
}

void WriteScreen(tBinaryConfigFile& File, const TScreenDivision& S) {
  const auto paneText = [](const TKwadrantIndeling& pane) { return PaneKindName(pane.Kind) + "," + pane.Name(); };
  File.BeginSection("Screen", -1);
  for (int32_t i = 1; i <= S.Count(); ++i) File.WriteString(Numbered("Quadrant", i), paneText(*S.GetQuadrant(i)));
  File.WriteInteger("ActiveQuad", S.ActivePane - 1);
  File.WriteBool("IsMaximized", S.IsMaximized);
  File.WriteBool("ShowBox", S.AWindow.Visible);
  for (int32_t i = 1; i <= S.Count(); ++i) {
    const TKwadrantIndeling& pane = *S.GetQuadrant(i);
    if (!pane.Data || pane.Data->Count() == 0) continue;
    File.BeginSection(Numbered("QuadrantData", i), -1);
    // In the file's character set, as the reader takes it.
    File.WriteText(pane.Data->Text());
  }
  File.BeginSection("NewScreen", -1);
  const std::string defaultName = MakeDefaultName(Lstr(609), false);
  for (int32_t i = 1; i <= S.Count(); ++i) {
    const TKwadrantIndeling& pane = *S.GetQuadrant(i);
    const bool readOut = pane.Kind == pkMETER || pane.Kind == pkVALUE;
    File.WriteString(Numbered("Quadrant", i),
                     readOut && pane.Name() == defaultName ? PaneKindName(pane.Kind) + "," : paneText(pane));
    File.WriteInteger(Numbered("NewQuadrant", i), pane.Number);
    File.WriteString(Numbered("NewOmschrijving", i), pane.Description);
    File.WriteString(Numbered("NewConnection", i), ChanDescriptionToText(pane.Source.get()));
  }
}

void WriteOptional(tBinaryConfigFile& File, const char* Key, const std::optional<double>& V) {
  if (V) File.WriteFloat(Key, *V);
}
void WriteOptional(tBinaryConfigFile& File, const char* Key, const std::optional<std::string>& V) {
  if (V) File.WriteString(Key, *V);
}
void WriteOptional(tBinaryConfigFile& File, const char* Key, const std::optional<uint8_t>& V) {
  if (V) File.WriteByte(Key, *V);
}
void WriteOptional(tBinaryConfigFile& File, const char* Key, const std::optional<int32_t>& V) {
  if (V) File.WriteInteger(Key, *V);
}

void WritePosition(tBinaryConfigFile& File, int32_t P, const TBoxPositionSettings& s) {
  File.BeginSection(Numbered("Connect", P), -1);
  File.WriteByte(s.IsSensor ? "Sensor" : "Actuator", static_cast<uint8_t>(s.Slot));
  File.WriteBool("Fix", s.Fix);
  File.WriteInteger("Hardware", s.Hardware);
  File.WriteInteger("FirstBit", s.FirstBit);
  File.WriteFloat("K6Threshold", s.Threshold);
  File.WriteByte("ThresholdUp", s.ThresholdUp);
  if (s.UseAs == 1) File.WriteBool("UseAsCOunter", true);
  File.WriteInteger("UseAs", s.UseAs);
  WriteOptional(File, "MaxForCounter", s.MaxForCounter);
  WriteOptional(File, "CounterUnit", s.CounterUnit);
  WriteOptional(File, "CounterQuantity", s.CounterQuantity);
  WriteOptional(File, "Decimals", s.Decimals);
  WriteOptional(File, "EventCal", s.EventCal);
  WriteOptional(File, "EventCalEquals", s.EventCalEquals);
  WriteOptional(File, "Shift", s.Shift);
  WriteOptional(File, "EventCalPeriod", s.EventCalPeriod);
  WriteOptional(File, "OffValue", s.OffValue);
  WriteOptional(File, "sOnValue", s.OnValue);
  WriteOptional(File, "MinForFrequency", s.MinForFrequency);
  WriteOptional(File, "MaxForFrequency", s.MaxForFrequency);
  WriteOptional(File, "MinForPeriod", s.MinForPeriod);
  WriteOptional(File, "MaxForPeriod", s.MaxForPeriod);
  WriteOptional(File, "FrequencyDecimals", s.FrequencyDecimals);
  WriteOptional(File, "FrequencyUnit", s.FrequencyUnit);
  WriteOptional(File, "FrequencyQuantity", s.FrequencyQuantity);
  WriteOptional(File, "PeriodDecimals", s.PeriodDecimals);
  WriteOptional(File, "PeriodUnit", s.PeriodUnit);
  WriteOptional(File, "PeriodQuantity", s.PeriodQuantity);
  WriteOptional(File, "LastPeriodThresholdDir", s.LastPeriodThresholdDir);
  WriteOptional(File, "CurrentCalibrationIndex", s.CurrentCalibrationIndex);
  if (s.ExtraShift) {
    File.WriteFloat("ExtraShiftX", (*s.ExtraShift)[0]);
    File.WriteFloat("ExtraShiftY", (*s.ExtraShift)[1]);
    File.WriteFloat("ExtraShiftDY", (*s.ExtraShift)[2]);
  }
}

void WriteAliases(tBinaryConfigFile& File, const TBoxAliases& Aliases) {
  File.BeginSection("Aliases", -1);
  const std::pair<const char*, const std::array<uint8_t, 16>*> tables[] = {
      {"din", &Aliases.DigitalInputs}, {"dout", &Aliases.DigitalOutputs}, {"ain", &Aliases.AnalogInputs},
      {"aout", &Aliases.AnalogOutputs}, {"cnt", &Aliases.Counters}};
  int32_t written = 0;
  for (int32_t i = 1; i <= 16; ++i) {
    for (const auto& [prefix, table] : tables) {
      const uint8_t alias = (*table)[static_cast<size_t>(i - 1)];
      if (alias == i) continue;
      File.WriteInteger(Numbered(prefix, i), alias);
      ++written;
    }
  }
  File.WriteInteger("Number", written);
}

void WriteBoxWindow(tBinaryConfigFile& File, TActivityBoxWindow& Box) {
  const TSlotSet used = Box.CollectUsedSlots();
  // The collected slots lend their descriptions: they are given back on every way out.
  TScopeExit clear([&] { Box.ClearSlots(used); });
  const int32_t sensorSlots = Box.SensorSlotCount();
  const int32_t slots = sensorSlots + Box.ActuatorSlotCount();
  int32_t usedSensors = 0, usedActuators = 0;
  for (int32_t s = 1; s <= slots; ++s)
    if (Box.Slot(s).Used) ++(s <= sensorSlots ? usedSensors : usedActuators);
  // Every connection is read back up to this position: the highest with anything connected.
  int32_t highest = 0;
  for (int32_t p = 1; p <= Box.PositionCount(); ++p)
    if (Box.IsConnected(p, true)) highest = p;
  File.WriteByte("Sensors", static_cast<uint8_t>(usedSensors));
  File.WriteByte("Actuators", static_cast<uint8_t>(usedActuators));
  File.WriteInteger("MaxConPos", highest);
  File.WriteBool("HideActuators", Box.HideActuators());
  int32_t references = 0;
  for (int32_t s = 1; s <= slots; ++s) {
    const TBoxSlot slot = Box.Slot(s);
    if (!slot.Used) continue;
    const bool sensor = s <= sensorSlots;
    const std::string value =
        slot.FileName.starts_with("*") ? FileNameOf(slot.FileName) : "/" + std::to_string(++references) + ":";
    File.WriteString(Numbered(sensor ? "Sensor" : "Actuator", slot.Ordinal), value);
    File.WriteByte(Numbered(sensor ? "NumberS" : "NumberA", slot.Ordinal), slot.Number);
  }
  for (int32_t p = 1; p <= Box.PositionCount(); ++p)
    if (Box.IsConnected(p, true)) WritePosition(File, p, Box.PositionSettings(p));
  WriteAliases(File, Box.Aliases());
  if (references > 0) {
    int32_t c = 0;
    for (int32_t s = 1; s <= slots; ++s) {
      const TBoxSlot slot = Box.Slot(s);
      if (slot.Used && !slot.FileName.starts_with("*")) Box.WriteSlotDescription(File, s, ++c);
    }
  }
}

// Every section; false when a section of the results could not be begun.
bool WriteSections(tBinaryConfigFile& File, TActivity& A, bool WithResults, tMeasureColl* Measurement) {
  // Without a run there are no results to store.
  WithResults = WithResults && Measurement;
  SelectFileCharset(File, OptionsLanguage(A.Options));
  WriteDescription(File, A, WithResults);
  WriteManualData(File, A);
  const std::unique_ptr<TScreenDivision> empty = A.ScreenDivision ? nullptr : TScreenDivision::CreateEmpty();
  const TScreenDivision& screen = A.ScreenDivision ? *A.ScreenDivision : *empty;
  WriteLayout(File, screen);
  TActivityBoxWindow* box = A.ActivityBoxWindow();
  if (box) WriteAlternativeBoxes(File, A, *box);
  WritePages(File, A);
  WriteVideos(File, A);
  WriteReferences(File, "Bitmaps", A.Bitmaps.get());
  WriteReferences(File, "ExtraEmbeddedFiles", A.ExtraFiles.get());
  WriteWebPages(File, "WebPages", A.WebPages.get(), false);
  WriteWebPages(File, "NewWebPages", A.WebPages.get(), true);
  WriteTables(File, A);
  if (A.ValueElements) A.ValueElements->Save(File);
  if (A.MeterElements) A.MeterElements->Save(File);
  WriteScreen(File, screen);
  File.BeginSection("BoxWindow", -1);
  if (box) WriteBoxWindow(File, *box);
  if (WithResults) return WriteResults(File, *Measurement, A.Tables.get());
  return true;
}

}  // namespace

bool WriteActivityFile(TBinActivityFile& File, TActivity& Activity, bool WithResults, tMeasureColl* Measurement,
                       bool Mark) {
  bool saved = false;
  try {
    if (File.IsOpen && !WriteSections(File, Activity, WithResults, Measurement)) File.Discard();
    // The embedded files are stored and the old file replaced only here.
    File.Close();
    saved = true;
  } catch (...) {
    File.Discard();
  }
  if (!saved) {
    MessageBox(MainWindowHandle(), LstrFmt(234, File.GetFileName()), Lstr(289), MessageBoxFlags::Exclamation);
    return false;
  }
  if (Mark) Activity.MarkSaved();
  return true;
}
