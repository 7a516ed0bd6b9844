// Activity and result files written by our writer: the example result with a box window saved,
// read back field by field and saved again the same; the writer's keys for the kinds of activity
// and the box window; saves that fail at any write keep the old file.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/measurement/ValueColl.h"
#include "data/tables/ColumnCollection.h"
#include "data/tables/ColumnType.h"
#include "data/tables/TabDiagColl.h"
#include "data/tables/Table.h"
#include "document/tests/file/ActivityFileFixture.h"
#include "document/tools/ExampleActivity.h"
#include "document/tools/ExampleProject.h"
#include "foundation/text/LanguageFile.h"

namespace {

// The box file name given to the example activities; the round trip expects it back unchanged.
constexpr const char* kBox = "\\AppFlash\\KestoCE\\Boxes\\Bexil4.box";

// The index of the first line equal to Line at or after From; -1 when none.
int IndexOf(const std::vector<std::string>& Lines, const std::string& Line, int From = 0) {
  // From is cut to the number of lines, since an iterator beyond the end would be undefined. A
  // start past the last line then simply finds nothing.
  const auto it = std::find(Lines.begin() + std::min<int>(From, static_cast<int>(Lines.size())), Lines.end(), Line);
  return it == Lines.end() ? -1 : static_cast<int>(it - Lines.begin());
}

// The items of one section as listed.
std::vector<std::string> ItemsOf(const std::vector<std::string>& Lines, const std::string& Section) {
  std::vector<std::string> items;
  // A missing section gives -1 + 1 = 0, which fails i > 0 at once and leaves the list empty.
  // Otherwise the items run up to the first line without the two-space indent, which is the next
  // section.
  for (int i = IndexOf(Lines, Section) + 1; i > 0 && i < static_cast<int>(Lines.size()) && Lines[i].starts_with("  ");
       ++i)
    items.push_back(Lines[i].substr(2));
  return items;
}

// Cuts each item at its first blank, so "Sensors 0=2" becomes "Sensors"; the order of the file is
// kept, and the comparisons rely on it.
std::vector<std::string> KeysOf(const std::vector<std::string>& Lines, const std::string& Section) {
  std::vector<std::string> keys;
  for (const std::string& item : ItemsOf(Lines, Section)) keys.push_back(item.substr(0, item.find(' ')));
  return keys;
}

class ActivityFileRoundTrip : public ActivityFiles {
protected:
  std::unique_ptr<TActivity> Example(const std::string& Name, int32_t Rows) {
    // The picture has to be on the device before a save, because the writer embeds its contents; a
    // picture that is gone makes the save fail.
    const std::string picture = Make("DataFlash/slope.bmp", DrawExampleBitmap(96, 64));
    auto a = example::MakeActivity(Name, "\\DataFlash\\slope.bmp", kBox, Rows);
    // Save reads its answer from this flag, so a fresh example starts as modified.
    a->SetModified(true);
    return a;
  }
};

TEST_F(ActivityFileRoundTrip, TheExampleResultComesBackFieldByFieldAndSavesAgainTheSame) {
  const auto run = example::MakeRun();
  std::unique_ptr<TActivity> original = Example("\\DataFlash\\cart.qxr", example::RunRows);
  // The activity takes ownership in the next line. The plain pointer is kept to look at the
  // recorded calls and is good only as long as the original activity keeps this window.
  auto* box = new FileBoxWindow;
  original->AttachBoxWindow(std::unique_ptr<TActivityBoxWindow>(box));
  original->Options.UseIt = 1;
  // Entries 1 and 4 are filled with gaps around them, to show that the file numbers the used ones
  // without gaps: they become Num1=3 and Num2=7 with Number=2.
  original->Options.AlternativeBoxes[1] = {3, 1, 1, 0};
  original->Options.AlternativeBoxes[4] = {7, 2, 8, 1};
  original->SetAssociatedDiagram(original->Tables->Table(0));
  ASSERT_TRUE(Save(*original, "\\DataFlash\\cart.qxr", run.get()));
  EXPECT_TRUE(Boxes.empty());
  const std::string first = Content("DataFlash/cart.qxr");
  const std::vector<std::string> lines = Listing(first);

  // The sections in the order of the layout.
  int at = 0;
  for (const char* section :
       {"Description", "ManualData", "Layout", "PWindow", "AWindow", "VWindow", "MWindow", "AlternativeBoxes",
        "FakeBox : Interface", "NewText", "NewNotes", "Animations", "SNewAnimation", "Bitmaps", "ExtraEmbeddedFiles",
        "WebPages", "NewWebPages", "NewTablesK10", "Table|Cart", "ValueElement", "MeterElement", "Screen",
        "QuadrantData4", "NewScreen", "BoxWindow", "Connect1", "Connect2", "Connect3", "Aliases",
        "Slot description 1", "Slot description 2", "Results"}) {
    // The search goes on from the section found last, so one that is present but too early counts
    // as missing.
    const int next = IndexOf(lines, section, at);
    EXPECT_GT(next, at - 1) << section;
    // After a miss the old place is kept, so one missing section gives one failure and the later
    // ones are still checked.
    if (next >= 0) at = next;
  }
  // The box has eight positions, but the sections end with the highest connected one, the actuator
  // at 3.
  EXPECT_EQ(IndexOf(lines, "Connect4"), -1);
  // The size is 28 fixed bytes and 44 for each row (3 * 11 + 11). With 10 rows that is 16 + 330 +
  // 4 + 110 + 8 = 468, and the time section below would take 4 + 110 = 114.
  EXPECT_GT(IndexOf(lines, "BinaryResults raw " + std::to_string(16 + example::RunRows * 3 * 11 + 4 + example::RunRows * 11 + 8)),
            at);
  EXPECT_GT(IndexOf(lines, "BinaryTimeInterval raw " + std::to_string(4 + example::RunRows * 11)), at);
  // The embedded picture takes as many bytes in the file as the bitmap itself.
  EXPECT_NE(IndexOf(lines, "\x01[0] raw " + std::to_string(DrawExampleBitmap(96, 64).size())), -1);

  // The box window: used slots, references of the slots outside the library, the highest
  // position with anything connected, positions, aliases and the slots' own descriptions.
  EXPECT_EQ(ItemsOf(lines, "BoxWindow"),
            (std::vector<std::string>{"Sensors 0=2", "Actuators 0=1", "MaxConPos 2=3", "HideActuators 0=1",
                                      "Sensor1 4=/1:", "NumberS1 0=11", "Sensor2 4=*C10A", "NumberS2 0=12",
                                      "Actuator1 4=/2:", "NumberA1 0=21"}));
  EXPECT_EQ(KeysOf(lines, "Connect1"),
            (std::vector<std::string>{"Sensor", "Fix", "Hardware", "FirstBit", "K6Threshold", "ThresholdUp",
                                      "UseAsCOunter", "UseAs", "MaxForCounter", "CounterUnit", "Decimals",
                                      "OffValue", "sOnValue", "ExtraShiftX", "ExtraShiftY", "ExtraShiftDY"}));
  EXPECT_EQ(KeysOf(lines, "Connect2"),
            (std::vector<std::string>{"Sensor", "Fix", "Hardware", "FirstBit", "K6Threshold", "ThresholdUp", "UseAs",
                                      "FrequencyUnit", "CurrentCalibrationIndex"}));
  EXPECT_EQ(ItemsOf(lines, "Connect3")[0], "Actuator 0=4");
  // Only channels that do not map to themselves are listed, here two of the 80, followed by their
  // number.
  EXPECT_EQ(ItemsOf(lines, "Aliases"), (std::vector<std::string>{"cnt1 2=4", "ain3 2=7", "Number 2=2"}));
  // Slot 2 is named by its text and gets no description. Slots 1 and 4 get numbers 1 and 2, which
  // match the references "/1:" and "/2:" above.
  EXPECT_EQ(box->SlotWrites, (std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {4, 2}}));
  // The slots collected for the save are released exactly once, as the same set.
  EXPECT_EQ(box->Cleared, (std::vector<TSlotSet>{{1, 2, 4}}));
  EXPECT_EQ(ItemsOf(lines, "AlternativeBoxes"),
            (std::vector<std::string>{"UseIt 0=1", "Num1 0=3", "Atype1 0=1", "ABits1 0=1", "AKind1 0=0", "Num2 0=7",
                                      "Atype2 0=2", "ABits2 0=8", "AKind2 0=1", "Number 2=2"}));

  TActivity* read = Read("\\DataFlash\\cart.qxr", true);
  ASSERT_NE(read, nullptr);
  // The text is fetched only when the check fails, and then there is at least one box, so the
  // index is valid.
  EXPECT_TRUE(Boxes.empty()) << Boxes[0].Text;
  const TActivity& a = *original;
  const TActivity& b = *read;
  EXPECT_EQ(b.FileName, "\\DataFlash\\cart.qxr");
  EXPECT_TRUE(b.WithResults);
  EXPECT_EQ(b.BoxFileName, kBox);
  EXPECT_EQ(ReadingDurationUnit(), 1);
  // Starts from the original's options and changes just what a trip through the file changes, so
  // that all other options are compared as they were.
  toptionsrec expected = a.Options;
  expected.Reserved100 = 0;                  // not in the file
  expected.AlternativeBoxes[0] = expected.AlternativeBoxes[1];  // the entries in use, renumbered
  expected.AlternativeBoxes[1] = expected.AlternativeBoxes[4];
  expected.AlternativeBoxes[4] = {};
  EXPECT_TRUE(SameOptions(b.Options, expected));
  EXPECT_EQ(b.UsesDefaultTables, a.UsesDefaultTables);
  EXPECT_EQ(b.DefaultFontSize, -1);
  ASSERT_EQ(b.ManualQuantityCount, 1);
  EXPECT_EQ(b.ManualQuantities[0].Quantity, "Mass");
  EXPECT_EQ(b.ManualQuantities[0].Unit, "kg");
  EXPECT_EQ(b.ManualQuantities[0].Decimals, 2);
  // The association must lead to the table of the activity read, not back to the one in the
  // original.
  EXPECT_EQ(b.AssociatedDiagram(), b.Tables->Table(0));

  for (const auto& [from, to] : {std::pair<TTextFat*, TTextFat*>{a.ExplanationTexts.get(), b.ExplanationTexts.get()},
                                 std::pair<TTextFat*, TTextFat*>{a.Notes.get(), b.Notes.get()}}) {
    ASSERT_EQ(to->Count, from->Count);
    for (int32_t i = 0; i < from->Count; ++i) {
      const auto* x = from->AtAs<tTextFatElement>(i);
      const auto* y = to->AtAs<tTextFatElement>(i);
      EXPECT_EQ(y->Name(), x->Name());
      EXPECT_EQ(y->Text, x->Text);
      EXPECT_EQ(y->RichText, x->RichText);
    }
  }
  ASSERT_EQ(b.Bitmaps->Count, 1);
  const auto* picture = b.Bitmaps->AtAs<tFileDescriptionFatElement>(0);
  EXPECT_EQ(picture->Name(), "Slope");
  EXPECT_EQ(picture->StorageMode, smStored);
  EXPECT_EQ(picture->SourceName, "slope.bmp");
  EXPECT_EQ(picture->FileStamp, a.Bitmaps->AtAs<tFileDescriptionFatElement>(0)->FileStamp);
  // The picture is unpacked into the temporary folder, and the activity keeps count of that one
  // file below.
  EXPECT_EQ(platform::HostPath(picture->FileName).parent_path(), Host("AppFlash/KestoCE/Temp"));
  std::string extracted;
  ASSERT_TRUE(platform::ReadWholeFile(picture->FileName, extracted));
  EXPECT_EQ(extracted, DrawExampleBitmap(96, 64));
  EXPECT_EQ(b.TemporaryFiles->Count(), 1);
  // Counts are not negative, so a sum of zero means that each of these collections is empty.
  EXPECT_EQ(b.Videos->Count + b.Animations->Count + b.Files->Count + b.WebPages->Count + b.ExtraFiles->Count, 0);

  ASSERT_EQ(b.Tables->Count, 1);
  TColumnCollection& ca = *a.Tables->Table(0)->Columns;
  TColumnCollection& cb = *b.Tables->Table(0)->Columns;
  ASSERT_EQ(cb.Count, ca.Count);
  for (int32_t i = 0; i < ca.Count; ++i) {
    EXPECT_EQ(cb.Column(i)->Name, ca.Column(i)->Name);
    EXPECT_EQ(cb.Column(i)->Kind(), ca.Column(i)->Kind());
    EXPECT_EQ(cb.Column(i)->Source->Name, ca.Column(i)->Source->Name);
  }
  for (size_t r = 0; r < example::Masses.size(); ++r) {
    uint8_t status = 9;
    double value = 0.0;
    // Rows count from 1 and the masses from 0, hence r + 1: the first mass is checked in row 1.
    cb.Column(2)->Values->GetValue(static_cast<int32_t>(r + 1), status, value);
    EXPECT_EQ(value, example::Masses[r]);
    EXPECT_EQ(status, ValueStatus::Valid);
  }

  ASSERT_EQ(b.ValueElements->Count, 1);
  EXPECT_EQ(b.ValueElements->ElementAt(0)->Name(), "Speed");
  EXPECT_EQ(b.ValueElements->ElementAt(0)->Units, "m/s");
  ASSERT_EQ(b.MeterElements->Count, 1);
  const auto* meter = static_cast<TMeterElement*>(b.MeterElements->ElementAt(0));
  EXPECT_EQ(meter->Name(), "Position meter");
  EXPECT_EQ(meter->Maximum, 8.0);

  const TScreenDivision& sa = *a.ScreenDivision;
  const TScreenDivision& sb = *b.ScreenDivision;
  ASSERT_EQ(sb.Count(), 5);
  // Panes count from 1 to 5, unlike the collections above, which start at 0.
  for (int32_t i = 1; i <= 5; ++i) {
    EXPECT_EQ(sb.GetQuadrant(i)->Kind, sa.GetQuadrant(i)->Kind);
    EXPECT_EQ(sb.GetQuadrant(i)->Name(), sa.GetQuadrant(i)->Name());
    EXPECT_EQ(sb.GetQuadrant(i)->Description, sa.GetQuadrant(i)->Description);
    EXPECT_EQ(sb.GetQuadrant(i)->Number, -1);
    EXPECT_EQ(sb.GetQuadrant(i)->Data->Text(), sa.GetQuadrant(i)->Data->Text());
  }
  EXPECT_EQ(sb.ActivePane, 3);
  EXPECT_EQ(sb.LayoutDesc->Splitters.Text(), sa.LayoutDesc->Splitters.Text());
  EXPECT_EQ(sb.LayoutDesc->Quadrants.Text(), sa.LayoutDesc->Quadrants.Text());
  for (const auto& [x, y] : {std::pair{&sa.AWindow, &sb.AWindow}, std::pair{&sa.VWindow, &sb.VWindow},
                             std::pair{&sa.PWindow, &sb.PWindow}, std::pair{&sa.MWindow, &sb.MWindow}}) {
    EXPECT_EQ(y->DockedTo, x->DockedTo);
    EXPECT_EQ(y->Visible, x->Visible);
    EXPECT_EQ(y->Xcor, x->Xcor);
    EXPECT_EQ(y->height, x->height);
  }

  ASSERT_TRUE(Run);
  EXPECT_EQ(Run->Name, run->Name);
  ASSERT_EQ(Run->Count, run->Count);
  for (int32_t k = 0; k < run->Count; ++k) {
    ASSERT_EQ(Run->ValueCount(k), example::RunRows) << k;
    for (int32_t r = 1; r <= example::RunRows; ++r) {
      uint8_t s1 = 0, s2 = 0;
      // Value and status are compared for each row of each column; the statuses go to separate
      // variables, since GetValue fills them in.
      EXPECT_EQ(Run->GetValue(k, r, s1), run->GetValue(k, r, s2));
      EXPECT_EQ(s1, s2);
    }
  }

  // Saved again with the same box window, once the tables caught up with the run as the panes
  // make them: the same sections and items.
  read->Tables->Table(0)->Columns->UpdateRowCount(Run->RowCount());
  // The original still owns its own box window, so the activity read gets a new one with the same
  // fixed settings; without it the box sections would be missing from the second file.
  read->AttachBoxWindow(std::make_unique<FileBoxWindow>());
  read->SetModified(true);
  ASSERT_TRUE(Save(*read, "\\DataFlash\\again.qxr", Run.get()));
  // Compares listings and not bytes, so zipped texts are compared by size and numbers to six
  // decimals.
  EXPECT_EQ(Listing(Content("DataFlash/again.qxr")), lines);
}

TEST_F(ActivityFileRoundTrip, TheMarkerFollowsTheNameAndTheKindOfActivityDecidesTheKeys) {
  std::unique_ptr<TActivity> a = Example("\\DataFlash\\plain.qxa", 0);
  toptionsrec& o = a->Options;
  // Saves without a measurement and lists the file. The options are shared by reference and
  // changes add up from one call to the next, so each step below starts from the settings of the
  // one before.
  const auto keys = [&](const std::string& name) {
    EXPECT_TRUE(Save(*a, "\\DataFlash\\" + name, nullptr));
    return Listing(Content("DataFlash/" + name));
  };
  // The ending of the name decides the marker, 0 for a result and 1 for an activity, and capitals
  // do not matter. No measurement is passed in either case.
  EXPECT_NE(IndexOf(keys("r.QXR"), "  \x01\x02\x03 0=0"), -1);
  EXPECT_NE(IndexOf(keys("a.qxa"), "  \x01\x02\x03 0=1"), -1);

  // 70000 does not fit into two bytes: the long key holds it in full, while the older-sized key
  // stops at 65535.
  o.LongFrequency = 70000;
  o.TriggerUpDown = 0;
  std::vector<std::string> l = keys("a.qxa");
  EXPECT_NE(IndexOf(l, "  LongFrequency 2=70000"), -1);
  EXPECT_NE(IndexOf(l, "  NewFrequency124 1=65535"), -1);
  EXPECT_NE(IndexOf(l, "  TriggerUpDown 2=0"), -1);
  for (const char* key : {"PreTriggerTime", "StepPosition"})
    EXPECT_EQ(std::ranges::count_if(l, [&](const std::string& s) { return s.starts_with(std::string("  ") + key); }), 0);

  o.TriggerUpDown = -1;
  l = keys("a.qxa");
  EXPECT_NE(IndexOf(l, "  TriggerUpDown 2=4294967295"), -1);  // widened with its sign
  const std::vector<std::string> description = KeysOf(l, "Description");
  EXPECT_NE(std::ranges::find(description, "TriggerVolt"), description.end());

  // The frequency is still 70000 and the trigger still -1 here, yet this kind writes StepPosition
  // in place of their keys.
  o.Kind = 3;
  o.StepPosition = 2;
  const std::vector<std::string> kind3 = KeysOf(keys("a.qxa"), "Description");
  EXPECT_NE(std::ranges::find(kind3, "StepPosition"), kind3.end());
  for (const char* key : {"NewFreqUnit", "LongFrequency", "NewFrequency124", "TriggerUpDown", "PreTriggerTime"})
    EXPECT_EQ(std::ranges::find(kind3, key), kind3.end()) << key;

  // Without box window, layout lines or results: none of their sections.
  a->ScreenDivision->SetLayoutDesc(nullptr);
  l = keys("a.qxa");
  // Compared by the beginning of the line, so sections with an index or a size behind the name
  // would be found too.
  for (const char* section : {"AlternativeBoxes", "BoxWindow", "Layout", "Results", "BinaryResults raw"})
    EXPECT_EQ(std::ranges::count_if(l, [&](const std::string& s) { return s.starts_with(section); }), 0) << section;
  EXPECT_NE(IndexOf(l, "PWindow"), -1);

  // A box window whose aliases map every channel to itself.
  auto* box = new FileBoxWindow;
  // Puts back the two entries that the fixture maps elsewhere. The section is still written, with
  // a count of 0.
  box->Aliasing.AnalogInputs[2] = 3;
  box->Aliasing.Counters[0] = 1;
  a->AttachBoxWindow(std::unique_ptr<TActivityBoxWindow>(box));
  EXPECT_EQ(ItemsOf(keys("a.qxa"), "Aliases"), (std::vector<std::string>{"Number 2=0"}));
}

TEST_F(ActivityFileRoundTrip, ReadOutPanesWithTheDefaultNameAndPaneDataInAnyCharacterSet) {
  std::unique_ptr<TActivity> a = Example("\\DataFlash\\a.qxa", 0);
  TScreenDivision& s = *a->ScreenDivision;
  // Built from the language texts, so the check does not depend on their wording.
  const std::string defaultName = Lstr(609) + " " + LstrByName("PrefixDefault");
  s.GetQuadrant(5)->SetName(defaultName);
  // The literal is split after \x9C because b and e are hexadecimal digits and would otherwise be
  // taken into the escape.
  s.GetQuadrant(4)->Data->SetText("Titel=\xC3\x9C" "bersicht\r\nZoom=2\r\n");
  ASSERT_TRUE(Save(*a, "\\DataFlash\\a.qxa", nullptr));
  const std::vector<std::string> l = Listing(Content("DataFlash/a.qxa"));
  // The default name is written out in Screen but left empty in NewScreen, and the name read back
  // below is the empty one. Items count from 0, so [4] is the fifth and [16] the seventeenth.
  EXPECT_EQ(ItemsOf(l, "Screen")[4], "Quadrant5 4=VALUE," + defaultName);
  EXPECT_EQ(ItemsOf(l, "NewScreen")[16], "Quadrant5 4=VALUE,");
  TActivity* b = Read("\\DataFlash\\a.qxa", false);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->ScreenDivision->GetQuadrant(5)->Name(), "");
  EXPECT_EQ(b->ScreenDivision->GetQuadrant(5)->Description, "Speed");
  EXPECT_EQ(b->ScreenDivision->GetQuadrant(4)->Data->Text(), "Titel=\xC3\x9C" "bersicht\r\nZoom=2\r\n");
}

class FailedSaves : public ActivityFileRoundTrip {};

TEST_F(FailedSaves, AFailureAtAnyStepKeepsTheOldFileShowsOneBoxAndLeavesTheActivityModified) {
  // Large enough that the embedded picture and the raw section go out in writes of their own.
  const std::string big = std::string(600000, 'p');
  const auto run = example::MakeRun();
  // Adds 9000 values to each column after the example's own rows; the last check of this test
  // counts them again.
  for (int32_t r = 0; r < 9000; ++r)
    for (int32_t k = 0; k < run->Count; ++k) run->AddValue(k, r, ValueStatus::Valid);
  std::unique_ptr<TActivity> a = Example("\\DataFlash\\cart.qxr", example::RunRows);
  Make("DataFlash/big.bmp", big);
  a->Bitmaps->InsertObject(
      std::make_unique<tFileDescriptionFatElement>("\\DataFlash\\big.bmp", "Big", "big.bmp", "", smStored, false));
  // Make answers the device path, so old holds the file's name and not its contents; it serves as
  // the target of the saves and as the name in the message.
  const std::string old = Make("DataFlash/cart.qxr", "the result saved before");

  // A save that was just refused.
  const auto refused = [&](const std::string& what) {
    // Beyond the old contents and the single box, the folder listing shows that no half-written
    // file stays beside the old one. It also needs big.bmp in place, so a step that deletes the
    // picture restores it before calling this.
    SCOPED_TRACE(what);
    EXPECT_EQ(Content("DataFlash/cart.qxr"), "the result saved before");
    EXPECT_EQ(Boxes, (std::vector<Box>{{LstrFmt(234, old), Lstr(289), MessageBoxFlags::Exclamation}}));
    EXPECT_TRUE(a->IsModified());
    EXPECT_EQ(NamesIn("DataFlash"), (std::set<std::string>{"big.bmp", "cart.qxr", "slope.bmp"}));
  };
  // Marks the activity modified and empties the recorded boxes before each try, so that the answer
  // and the box count belong to this save alone.
  const auto save = [&] {
    a->SetModified(true);
    Boxes.clear();
    return Save(*a, old, run.get());
  };
  // Every write in turn: the header, the sections, the large picture, the raw sections.
  int failing = 1;
  // The fault moves on by one write each round. When it lies beyond the last write the save
  // succeeds and the loop ends: with three writes, rounds 1 to 3 are refused and failing stops at
  // 4. The limit of 50 keeps a save that never succeeds from looping forever.
  for (;; ++failing) {
    platform::SetSafeWriteFaults({failing, false});
    if (save()) break;
    refused("write " + std::to_string(failing));
    ASSERT_LT(failing, 50);
  }
  EXPECT_GE(failing, 4);
  platform::SetSafeWriteFaults({});
  // The last round of the loop saved successfully over the old file, so its text is put back for
  // the next refusals.
  Make("DataFlash/cart.qxr", "the result saved before");
  // No single write fails here; the fault hits the final commit, after everything has been
  // written.
  platform::SetSafeWriteFaults({0, true});
  EXPECT_FALSE(save());
  refused("commit");
  platform::SetSafeWriteFaults({});
  // A file to embed that is gone.
  platform::DeleteFile("\\DataFlash\\big.bmp");
  EXPECT_FALSE(save());
  Make("DataFlash/big.bmp", big);
  refused("a picture gone");
  // An exception of a section writer: a page name beyond what a section name holds.
  a->ExplanationTexts->InsertObject(std::make_unique<tTextFatElement>(std::string(300, 'n'), "x", ""));
  EXPECT_FALSE(save());
  refused("a name too long");
  // Takes the long-named page out again, as it would make the good save at the end fail too.
  a->ExplanationTexts->AtFree(a->ExplanationTexts->Count - 1);

  // A file that cannot be created: nothing is written.
  a->SetModified(true);
  Boxes.clear();
  EXPECT_FALSE(Save(*a, "\\NoFolder\\cart.qxr", run.get()));
  // refused is not used here because its message names the usual target; the number of boxes is
  // checked instead, and the save must not create the folder.
  EXPECT_EQ(Boxes.size(), 1u);
  EXPECT_FALSE(fs::exists(Host("NoFolder")));

  // Then a good save over the old file.
  Boxes.clear();
  ASSERT_TRUE(Save(*a, old, run.get()));
  EXPECT_TRUE(Boxes.empty());
  ASSERT_NE(Read(old, false), nullptr);
  // The count shows that the file read back is the new one with the enlarged run.
  EXPECT_EQ(Run->ValueCount(0), example::RunRows + 9000);
}

}  // namespace
