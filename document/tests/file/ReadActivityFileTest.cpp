// Reading activity and result files: the older forms, the refusals and warnings in and out of the
// interactive mode, exceptions, counts from the file, the pane sections, and the example files
// of the built image.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "data/tables/ColumnCollection.h"
#include "data/tables/ColumnType.h"
#include "data/tables/TabDiagColl.h"
#include "data/tables/Table.h"
#include "document/elements/ConnectionText.h"
#include "document/services/DocumentServices.h"
#include "document/file/TableSections.h"
#include "document/settings/CommandLine.h"
#include "document/tests/file/ActivityFileFixture.h"
#include "document/tools/ExampleProject.h"
#include "document/tools/OlderForms.h"
#include "foundation/text/LanguageFile.h"
#include "foundation/conversion/NumberText.h"

namespace {

class ReadActivityFiles : public ActivityFiles {
protected:
  // An activity file of Kind 1 (10 s) with the items Extra adds to "Description" and the
  // sections More writes; its marker follows the name unless Marker says otherwise.
  // Kind -1: none written.
  static void WriteActivity(const std::string& Name, const std::function<void(tBinaryConfigFile&)>& Extra = {},
                            const std::function<void(tBinaryConfigFile&)>& More = {}, int Marker = -1, int Kind = 1,
                            bool WithProgram = false, const std::string& Language = "EN") {
    WriteRaw(Name, [&](tBinaryConfigFile& f) {
      f.BeginSection("Description", -1);
      f.WriteBool(ActivityMarkerKey, Marker >= 0 ? Marker == 1 : LowerText(FileExtension(Name)) == ".qxa");
      f.WriteString("Language", Language);
      if (Kind >= 0) f.WriteByte("Kind", static_cast<uint8_t>(Kind));
      f.WriteBool("WithProgram", WithProgram);
      if (Extra) Extra(f);
      if (More) More(f);
    });
  }

  // A table "T" whose columns are the time and those given as (name, connection text).
  static void WriteTableOf(tBinaryConfigFile& F, const std::vector<std::pair<std::string, std::string>>& Columns) {
    auto set = std::make_unique<TColumnCollection>(10, 5, -1);
    set->InsertColumn(std::make_unique<TColumnType>("t", "s", TextToChanDescription("0"), 2, 0.0, 10.0, 1, 1, 1, 0,
                                                    0, 1, false, false, false, AxisX, 1, 3));
    int32_t n = 2;
    for (const auto& [name, text] : Columns)
      set->InsertColumn(std::make_unique<TColumnType>(name, "", TextToChanDescription(text), 2, 0.0, 10.0, 1, 1, 1,
                                                      0, 0, n++, false, false, false, AxisY1, 1, 0));
    TTable table("T", std::move(set), true, false, true, false, 0, nullptr);
    F.BeginSection("NewTablesK10", -1);
    F.WriteText("T");
    WriteTable(F, table);
  }
};

TEST_F(ReadActivityFiles, OlderFormsAreUnderstood) {
  using older_forms::TForm;
  const std::map<std::string, std::function<void(const TActivity&)>> expectations = {
      {"live-sources",
       [&](const TActivity& a) {
         // The live source was dropped again, after the main window heard of it.
         ASSERT_EQ(a.Videos->Count, 2);
         EXPECT_EQ(a.Videos->ItemAt(0)->Name(), "Lesson clip");
         EXPECT_EQ(a.Videos->ItemAt(1)->Name(), "Quelle: ");
         EXPECT_FALSE(IsLiveVideoSource(a.Videos->ItemAt(1)));
         EXPECT_EQ(MainWindow().Seen, (std::vector<TSeenElement>{{1, "Camera Cam A"}}));
         const TKwadrantIndeling& live = *a.ScreenDivision->GetQuadrant(1);
         EXPECT_EQ(live.Kind, pkANIMATION);
         EXPECT_EQ(live.Name(), "Camera Cam A");
         EXPECT_EQ(live.Number, 1);
         EXPECT_EQ(live.Description, "Cam A");
         EXPECT_EQ(a.ScreenDivision->GetQuadrant(2)->Kind, pkANIMATION);
         EXPECT_EQ(a.ScreenDivision->GetQuadrant(2)->Number, -1);
       }},
      {"no-layout",
       [](const TActivity& a) {
         const TScreenDivision& s = *a.ScreenDivision;
         EXPECT_EQ(s.LayoutDesc, nullptr);
         EXPECT_EQ(s.Count(), 4);
         for (const TWindowPlacement* w : {&s.PWindow, &s.MWindow}) {
           EXPECT_TRUE(w->Visible);
           EXPECT_EQ(w->DockedTo, 0);
           EXPECT_DOUBLE_EQ(w->Xcor, 0.1);
           EXPECT_DOUBLE_EQ(w->Ycor, 0.2);
           EXPECT_DOUBLE_EQ(w->width, 0.5);
           EXPECT_DOUBLE_EQ(w->height, 0.4);
         }
         EXPECT_EQ(s.VWindow.DockedTo, 1);
         EXPECT_TRUE(s.VWindow.Visible);
         EXPECT_EQ(s.VWindow.width, 0.8);
         EXPECT_FALSE(s.AWindow.Visible);
         EXPECT_EQ(s.AWindow.Ycor, 0.5);
         EXPECT_EQ(s.AWindow.width, 1.0);
       }},
      {"kind-2",
       [](const TActivity& a) {
         EXPECT_EQ(a.Options.Kind, 1);
         EXPECT_EQ(a.Options.LongFrequency, 250);
         EXPECT_EQ(a.Options.NewFreqUnit, 1);
       }},
      {"duration-unit-4",
       [](const TActivity& a) {
         EXPECT_EQ(a.Options.NewFreqUnit, 3);
         EXPECT_EQ(a.Options.DurationUnit, 1);
         EXPECT_EQ(a.Options.Duration, 10.0);
         EXPECT_EQ(a.Options.DurationMs, 10000);
         EXPECT_EQ(a.Options.LongFrequency, 0);
         EXPECT_EQ(a.Options.NumPoints, 0.0);
       }},
      {"rate-over-10-s",
       [](const TActivity& a) {
         EXPECT_EQ(a.Options.LongFrequency, 50);
         EXPECT_EQ(a.Options.NewFreqUnit, 0);
         EXPECT_EQ(a.Options.NumPoints, 500.0);
       }},
      {"rate-over-100-ms",
       [](const TActivity& a) {
         EXPECT_EQ(a.Options.LongFrequency, 5000);
         EXPECT_EQ(a.Options.NewFreqUnit, 0);
         EXPECT_EQ(a.Options.NumPoints, 500.0);
       }},
      {"rate-over-5-ms",
       [](const TActivity& a) {
         EXPECT_EQ(a.Options.LongFrequency, 100);
         EXPECT_EQ(a.Options.NewFreqUnit, 5);
         EXPECT_EQ(a.Options.NumPoints, 500.0);
       }},
      {"frequency-124",
       [](const TActivity& a) {
         EXPECT_EQ(a.Options.LongFrequency, 500);
         EXPECT_EQ(a.Options.NumPoints, 5000.0);
       }},
      {"version-294",
       [&](const TActivity& a) {
         EXPECT_FALSE(a.WithResults);
         ASSERT_TRUE(Run);
         EXPECT_EQ(Run->Count, 2);
         EXPECT_EQ(Run->RowCount(), 0);
       }},
      {"interval-second",
       [&](const TActivity& a) {
         EXPECT_TRUE(a.WithResults);
         ASSERT_TRUE(Run);
         ASSERT_EQ(Run->Count, 3);
         EXPECT_EQ(Run->RowCount(), 4);
         uint8_t status = 9;
         EXPECT_EQ(Run->GetValue(1, 3, status), 500.0);
         EXPECT_EQ(Run->GetValue(2, 4, status), 23.0);
         EXPECT_EQ(status, ValueStatus::Valid);
       }},
      {"old-notes",
       [](const TActivity& a) {
         ASSERT_EQ(a.Notes->Count, 1);
         const auto* page = a.Notes->AtAs<tTextFatElement>(0);
         EXPECT_EQ(page->Name(), Lstr(698));
         EXPECT_EQ(page->Text, "First line\r\nSecond line");
         EXPECT_EQ(page->RichText, "{\\rtf1 First line}");
       }},
  };
  for (const TForm& form : older_forms::Forms()) {
    for (const bool interactive : {false, true}) {
      SCOPED_TRACE(std::string(form.Name) + (interactive ? " interactive" : ""));
      MainWindow().Seen.clear();
      const std::string name = std::string("\\DataFlash\\old") + form.Extension;
      older_forms::Write(name, form);
      const TActivity* a = Read(name, interactive);
      ASSERT_NE(a, nullptr);
      EXPECT_TRUE(Boxes.empty()) << Boxes[0].Text;
      expectations.at(form.Name)(*a);
    }
  }
}

TEST_F(ReadActivityFiles, RefusalsAndWarnings) {
  const struct {
    const char* Case;
    const char* Name;
    std::function<void(tBinaryConfigFile&)> Extra, More;
    int Marker;
    std::vector<Box> Interactive, Plain;  // the boxes in each mode
    bool ReadInteractive, ReadPlain;
    int Kind = 1;
    bool WithProgram = false;
    std::string Language = "EN";
  } cases[] = {
      {"activity marker in a result file", "r.qxr", {}, {}, 1, {{Lstr(241), Lstr(240), MessageBoxFlags::Stop}},
       {{Lstr(241), Lstr(240), MessageBoxFlags::Stop}}, false, false},
      {"result marker in an activity file", "a.QXA", {}, {}, 0, {{Lstr(241), Lstr(240), MessageBoxFlags::Stop}},
       {{Lstr(241), Lstr(240), MessageBoxFlags::Stop}}, false, false},
      {"the extension in capitals", "a.QXA", {}, {}, -1, {}, {}, true, true},
      {"Kind 4", "a.qxa", {}, {}, -1, {{Lstr(507), Lstr(291), MessageBoxFlags::Exclamation}}, {}, false, true, 4},
      {"Kind 5", "a.qxa", {}, {}, -1, {{Lstr(506), Lstr(291), MessageBoxFlags::Exclamation}}, {}, false, true, 5},
      {"a program activity", "a.qxa", {}, {}, -1,
       {{LstrByName("NoProgramVersion"), Lstr(289), MessageBoxFlags::Exclamation}}, {}, false, true, 1, true},
      {"an unknown language", "a.qxa", {}, {}, -1, {{LstrFmt(332, "XX"), Lstr(333), MessageBoxFlags::Stop}}, {},
       false, true, 1, false, "XX"},
      {"a trigger channel", "a.qxa", [](tBinaryConfigFile& f) { f.WriteInteger("TriggerChannel", 2); }, {}, -1,
       {{Lstr(12003), Lstr(12001), MessageBoxFlags::Exclamation}},
       {{Lstr(12003), Lstr(12001), MessageBoxFlags::Exclamation}}, true, true},
      {"a step channel", "a.qxa", [](tBinaryConfigFile& f) { f.WriteInteger("StepChannel", 1); }, {}, -1,
       {{Lstr(12004), Lstr(12001), MessageBoxFlags::Exclamation}},
       {{Lstr(12004), Lstr(12001), MessageBoxFlags::Exclamation}}, true, true},
      {"a formula column named with a plus", "a.qxa", {},
       [](tBinaryConfigFile& f) { WriteTableOf(f, {{"+f", "/t*2"}}); }, -1, {{Lstr(939), Lstr(291), 0}}, {}, true,
       true},
      {"a named channel in a Kind 1 activity", "a.qxa", {},
       [](tBinaryConfigFile& f) { WriteTableOf(f, {{"speed", "speed"}}); }, -1,
       {{Lstr(12005), Lstr(12001), MessageBoxFlags::Exclamation}},
       {{Lstr(12005), Lstr(12001), MessageBoxFlags::Exclamation}}, true, true},
      {"a value of another type", "a.qxa", [](tBinaryConfigFile& f) { f.WriteString("Kind", "1"); }, {}, -1,
       {{"Internal error -- Not a Byte value \"Description\" \"Kind\"", "", MessageBoxFlags::Exclamation}},
       {{"Internal error -- Not a Byte value \"Description\" \"Kind\"", "", MessageBoxFlags::Exclamation}}, false, false,
       -1},
      {"a value of another type after the activity was made", "a.qxa", {},
       [](tBinaryConfigFile& f) {
         f.BeginSection("ManualData", -1);
         f.WriteString("Number", "2");
       },
       -1, {{"Internal error -- Not an Int value \"ManualData\" \"Number\"", "", MessageBoxFlags::Exclamation}},
       {{"Internal error -- Not an Int value \"ManualData\" \"Number\"", "", MessageBoxFlags::Exclamation}}, false, false},
  };
  Make("DataFlash/pic.bmp", DrawExampleBitmap());
  for (const auto& c : cases) {
    for (const bool interactive : {true, false}) {
      SCOPED_TRACE(std::string(c.Case) + (interactive ? " interactive" : ""));
      const std::string name = std::string("\\DataFlash\\") + c.Name;
      // Each file embeds a picture, extracted before most refusals.
      WriteActivity(name, c.Extra, [&](tBinaryConfigFile& f) {
        if (c.More) c.More(f);
        f.BeginSection("Bitmaps", -1);
        f.WriteInteger("Number", 1);
        f.WriteFileItem("1", "\\DataFlash\\pic.bmp", smStored, "Picture", "", false);
      }, c.Marker, c.Kind, c.WithProgram, c.Language);
      Boxes.clear();
      harness::Shell().Beeps.clear();
      const TActivity* a = Read(name, interactive);
      EXPECT_EQ(Boxes, interactive ? c.Interactive : c.Plain);
      EXPECT_EQ(a != nullptr, interactive ? c.ReadInteractive : c.ReadPlain);
      EXPECT_EQ(harness::Shell().Beeps.size(), std::string(c.Case).ends_with("channel") ? 1u : 0u);
      if (!a) {
        EXPECT_TRUE(TempEntries().empty());
      }
      TActivity::SetCurrent(nullptr);
      EXPECT_TRUE(TempEntries().empty());
    }
  }
}

TEST_F(ReadActivityFiles, AFailingFormulaRefusesTheActivity) {
  WriteActivity("\\DataFlash\\a.qxa", {}, [](tBinaryConfigFile& f) { WriteTableOf(f, {{"f", "/nosuchname"}}); });
  for (const bool interactive : {true, false}) {
    Boxes.clear();
    EXPECT_EQ(Read("\\DataFlash\\a.qxa", interactive), nullptr);
    EXPECT_EQ(Boxes.size(), 1u);  // the formula check's own
  }
  // Not open: no activity and no box; the activity open before is closed.
  TActivity::SetCurrent(MakeActivity());
  Boxes.clear();
  EXPECT_EQ(Read("\\DataFlash\\missing.qxa", true), nullptr);
  EXPECT_TRUE(Boxes.empty());
}

TEST_F(ReadActivityFiles, CountsFromTheFileDriveBoundedReads) {
  WriteActivity("\\DataFlash\\a.qxa",
                [](tBinaryConfigFile& f) {
                  f.WriteInteger("Samples", 40000);
                  f.WriteInteger("TriggerUpDown", 70000);
                  f.WriteInteger("TriggerPosition", -70000);
                  f.WriteInteger("MonitorSpeed", 2000000000);
                  f.WriteFloat("Duration", 1e300);
                },
                [](tBinaryConfigFile& f) {
                  for (const char* section : {"Animations", "Bitmaps", "WebPages", "NewWebPages", "ExtraEmbeddedFiles"}) {
                    f.BeginSection(section, -1);
                    f.WriteInteger("Number", 2000000000);
                  }
                  f.BeginSection("Layout", -1);
                  f.WriteInteger("Splitters", 2000000000);
                  f.WriteInteger("Quadrants", 2000000000);
                  f.WriteString("Quadrant7", "cell");
                  f.BeginSection("ManualData", -1);
                  f.WriteInteger("Number", 7);
                  for (int i = 1; i <= 7; ++i) f.WriteString("Quantity" + std::to_string(i), "q" + std::to_string(i));
                  f.BeginSection("AlternativeBoxes", -1);
                  f.WriteBool("UseIt", true);
                  for (int j = 1; j <= 12; ++j) f.WriteByte("Num" + std::to_string(j), static_cast<uint8_t>(j));
                  f.WriteInteger("Number", 12);
                  f.BeginSection("Screen", -1);
                  f.WriteInteger("ActiveQuad", 2147483647);
                  f.WriteString("Quadrant1", "table,T");
                  f.WriteString("Quadrant2", "Graph,T");
                  f.WriteString("Quadrant4", "NOTES,n");
                  f.WriteInteger("NewQuadrant1", 5);
                  f.BeginSection("NewScreen", -1);
                  f.WriteString("Quadrant2", "ignored,x");
                  f.WriteString("NewOmschrijving2", "Described");
                  f.WriteString("NewConnection1", "\"a,b\"");
                });
  const TActivity* a = Read("\\DataFlash\\a.qxa", false);
  ASSERT_NE(a, nullptr);
  const toptionsrec& o = a->Options;
  EXPECT_EQ(o.ManualSamples, 40000);
  EXPECT_EQ(o.Samples, 32767);
  EXPECT_EQ(o.EventDrivenSamples, 40000);
  EXPECT_EQ(o.TriggerUpDown, 32767);
  EXPECT_EQ(o.TriggerPosition, -32768);
  EXPECT_EQ(o.MonitorSpeed, 32767);
  EXPECT_EQ(o.DurationMs, 2147483647);
  EXPECT_EQ(o.UseIt, 1);
  for (int j = 0; j < 8; ++j) EXPECT_EQ(o.AlternativeBoxes[j].Num, j + 1);
  EXPECT_EQ(a->ManualQuantityCount, 4);
  EXPECT_EQ(a->ManualQuantities[3].Quantity, "q4");
  const TScreenDivision& s = *a->ScreenDivision;
  EXPECT_EQ(s.ActivePane, 2147483647);
  ASSERT_NE(s.LayoutDesc, nullptr);
  EXPECT_EQ(s.LayoutDesc->Splitters.Count(), 65535);
  EXPECT_EQ(s.LayoutDesc->Quadrants.Count(), 65535);
  EXPECT_EQ(s.LayoutDesc->Quadrants[6], "cell");
  // The panes of "Screen" (no "Quadrant1" in "NewScreen"), up to the first gap; descriptions and
  // connections from "NewScreen".
  ASSERT_EQ(s.Count(), 2);
  EXPECT_EQ(s.GetQuadrant(1)->Kind, pkTABLE);
  EXPECT_EQ(s.GetQuadrant(1)->Number, 5);
  EXPECT_EQ(s.GetQuadrant(1)->Description, "T");
  ASSERT_NE(s.GetQuadrant(1)->Source, nullptr);
  EXPECT_EQ(s.GetQuadrant(1)->Source->Name, "a,b");
  EXPECT_EQ(s.GetQuadrant(2)->Kind, pkGRAPH);
  EXPECT_EQ(s.GetQuadrant(2)->Description, "Described");
  EXPECT_EQ(a->Videos->Count + a->Bitmaps->Count + a->WebPages->Count + a->ExtraFiles->Count, 0);
}

TEST_F(ReadActivityFiles, TheExampleFilesOfTheBuiltImageOpenWithoutAMessage) {
  fs::copy(KESTO_DEVICE_DIR, root_, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  InstallDocumentServices({});
  ASSERT_TRUE(InitialiseSettings());
  InitTempNames(TempFolder, "no temporary name");
  Boxes.clear();
  const std::string folder = "\\DataFlash\\QXA Kesto Projects\\EN\\First steps\\";
  const TActivity* activity = Read(folder + "Cart on a slope.qxa", true);
  ASSERT_NE(activity, nullptr);
  EXPECT_FALSE(activity->WithResults);
  EXPECT_EQ(activity->ExplanationTexts->Count, 2);
  EXPECT_EQ(activity->Bitmaps->Count, 1);
  EXPECT_EQ(activity->ScreenDivision->Count(), 5);
  EXPECT_EQ(activity->BoxFileName, "\\AppFlash\\KestoCE\\Boxes\\Bexil4.box");
  const TActivity* result = Read(folder + "Cart on a slope.qxr", true);
  ASSERT_NE(result, nullptr);
  EXPECT_TRUE(result->WithResults);
  EXPECT_EQ(Run->Count, 4);
  EXPECT_EQ(Run->RowCount(), 41);
  EXPECT_TRUE(Boxes.empty()) << Boxes[0].Text;
  TActivity::SetCurrent(nullptr);
  FinaliseSettings();
}

}  // namespace
