// The activity document: its modified state, live sources, default tables, time decimals, event
// counts, the activity language and the program-wide holder.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "data/tables/Table.h"
#include "document/tests/activity/ActivityFixture.h"
#include "foundation/text/DisplayNumbers.h"

namespace {

using Activities = ActivityFixture;

// Puts activities from the fixture through single changes and checks what they report afterwards.
// Most tests work on an activity of their own; the last two go through the program-wide holder,
// which owns the open activity until another replaces it or it is released. Tables are built first
// and moved into the activity, so what its construction and conversion do to them is read back
// through the activity's own members. Message boxes and main window calls are recorded by the
// fixture and compared as whole lists, so an extra call fails as well as a lacking one.
TEST_F(Activities, EachPartThatCountsMakesTheActivityModified) {
  std::unique_ptr<TActivity> a = MakeActivity();
  // The activity takes ownership two lines down; this plain pointer only reads the counters and is
  // valid as long as the activity keeps the window.
  auto* box = new RecordingBoxWindow;
  a->AttachBoxWindow(std::unique_ptr<TActivityBoxWindow>(box));
  EXPECT_TRUE(a->IsModified());  // a new activity: its tables start modified
  a->MarkSaved();
  EXPECT_FALSE(a->IsModified());
  EXPECT_EQ(box->Clears, 1);

  using Change = std::function<void(TActivity&)>;
  const struct {
    const char* part;
    Change change;
    // What IsModified must answer after the change. The rows with false are parts it leaves out,
    // even where the part's own Modified flag is raised, as for the notes table and the extra
    // files.
    bool counts;
  } cases[] = {
      {"mark", [](TActivity& x) { x.SetModified(true); }, true},
      {"option byte", [](TActivity& x) { x.Options.PupilLevel = 3; }, true},
      {"home page", [](TActivity& x) { x.HomePage->SetName("Home"); }, true},
      {"pictures", [](TActivity& x) { x.Bitmaps->InsertObject(std::make_unique<TFATElement>("\\a.bmp", "a")); }, true},
      {"videos", [](TActivity& x) { x.Videos->Modified = true; }, true},
      {"animations", [](TActivity& x) { x.Animations->Modified = true; }, true},
      {"files", [](TActivity& x) { x.Files->Modified = true; }, true},
      {"explanations", [](TActivity& x) { x.ExplanationTexts->Modified = true; }, true},
      {"web pages", [](TActivity& x) { x.WebPages->Modified = true; }, true},
      {"tables", [](TActivity& x) { x.Tables->Modified = true; }, true},
      {"value elements", [](TActivity& x) { x.ValueElements->Modified = true; }, true},
      {"meter elements", [](TActivity& x) { x.MeterElements->Modified = true; }, true},
      {"box window", [](TActivity& x) { static_cast<RecordingBoxWindow*>(x.ActivityBoxWindow())->Changed = true; },
       true},
      {"notes", [](TActivity& x) { static_cast<tNotesFatElement*>(x.Notes->ItemAt(0))->Text = "note"; }, false},
      {"notes table", [](TActivity& x) { x.Notes->Modified = true; }, false},
      {"screen division", [](TActivity& x) { x.ScreenDivision->ActivePane = 3; }, false},
      {"extra files", [](TActivity& x) { x.ExtraFiles->Modified = true; }, false},
      {"manual quantities", [](TActivity& x) { x.ManualQuantityCount = 1; }, false},
      {"delays and font", [](TActivity& x) { x.DelayTillStart = 5, x.DefaultFontSize = 12; }, false},
  };
  // All rows run on the same activity and no change is undone, so each row relies on the one
  // before having ended unmodified; otherwise a row that expects false would fail for its
  // predecessor's change.
  for (const auto& c : cases) {
    c.change(*a);
    EXPECT_EQ(a->IsModified(), c.counts) << c.part;
    // Has to reach every part, since the flags raised by the rows sit in the tables and the box
    // window and not in the activity alone.
    a->SetModified(false);  // MarkSaved
    EXPECT_FALSE(a->IsModified()) << c.part;
  }

  // An option set back to its saved value leaves nothing modified.
  const uint8_t level = a->Options.PupilLevel;
  // The option row left the level at 3, so it goes to 4 and back to 3. Options are plain fields
  // without a setter that could raise a flag, so the answer has to come from comparing them with
  // the values last saved.
  a->Options.PupilLevel = level + 1;
  EXPECT_TRUE(a->IsModified());
  a->Options.PupilLevel = level;
  EXPECT_FALSE(a->IsModified());
}

TEST_F(Activities, LiveVideoSourcesAreDroppedAfterTheMainWindowLetGoOfThem) {
  auto videos = std::make_unique<tVideoFat>(10, 5, false);
  const std::string live = VideoSourcePrefixText();
  for (const auto& [name, isLive] :
       std::vector<std::pair<std::string, bool>>{{live + "Front", true}, {"Experiment", false}, {live + "Back", true}})
    videos->InsertObject(std::make_unique<tFileDescriptionFatElement>("\\v.avi", name, "", "", smStored, isLive));
  // All three elements are stored the same way, yet the two live ones are not counted as embedded.
  EXPECT_EQ(CountEmbeddedVideos(*videos), 1);

  std::unique_ptr<TActivity> a = MakeActivity(std::move(videos));
  ASSERT_EQ(a->Videos->Count, 1);
  EXPECT_EQ(a->Videos->ItemAt(0)->Name(), "Experiment");
  // Back comes before Front although it was inserted last: the table keeps its elements in name
  // order, and they are let go in that order.
  EXPECT_EQ(MainWindow().Seen, (std::vector<TSeenElement>{{1, live + "Back"}, {1, live + "Front"}}));
}

TEST_F(Activities, DefaultTablesBecomeDataSourcesOfTheirPanes) {
  auto tables = std::make_unique<TTabDiagColl>();
  const TChanDescription first(ChanKind::Sensor, 1, "", nullptr), second(ChanKind::Sensor, 2, "", nullptr);
  std::vector<std::string> names;
  for (const TChanDescription* source : {&first, &second}) {
    TTable* t = static_cast<TTable*>(tables->FindOrAddForChannel(source, true, nullptr));
    t->Grid = false;  // as default tables were stored
    names.push_back(t->Name());
  }
  // A table that stands for no channel; the conversion must leave it in place.
  tables->InsertObject(std::make_unique<TTable>("Own", nullptr, true, false, false, false, 0, nullptr));
  ASSERT_EQ(tables->Count, 3);

  std::unique_ptr<TActivity> a = MakeActivity(nullptr, nullptr, std::move(tables), false);
  a->ScreenDivision->PutQuadrant(1, std::make_unique<TKwadrantIndeling>(pkGRAPH, names[0], "", nullptr, 0, nullptr));
  a->ScreenDivision->PutQuadrant(2, std::make_unique<TKwadrantIndeling>(pkTABLE, names[1], "", nullptr, 0, nullptr));
  // Names the same table as pane 2, so only the kind of the pane can keep it from getting a
  // source.
  a->ScreenDivision->PutQuadrant(3, std::make_unique<TKwadrantIndeling>(pkNOTES, names[1], "", nullptr, 0, nullptr));
  // Kind and name would both qualify, but the source for channel 7 must not be replaced by the
  // table's channel 2.
  a->ScreenDivision->PutQuadrant(
      4, std::make_unique<TKwadrantIndeling>(pkGRAPH, names[1], "", nullptr, 0,
                                             std::make_unique<TChanDescription>(ChanKind::Sensor, 7, "", nullptr)));

  a->ConvertDefaultTables();
  EXPECT_TRUE(a->UsesDefaultTables);
  ASSERT_EQ(a->Tables->Count, 1);
  EXPECT_EQ(a->Tables->Table(0)->Name(), "Own");
  TScreenDivision& s = *a->ScreenDivision;
  ASSERT_TRUE(s.GetQuadrant(1)->Source);
  // Compared by content, because the pane owns its source and so cannot point to the local
  // description.
  EXPECT_EQ(Compare(s.GetQuadrant(1)->Source.get(), &first), 0);
  ASSERT_TRUE(s.GetQuadrant(2)->Source);
  EXPECT_EQ(Compare(s.GetQuadrant(2)->Source.get(), &second), 0);
  EXPECT_FALSE(s.GetQuadrant(3)->Source);                 // not a table or diagram pane
  EXPECT_EQ(s.GetQuadrant(4)->Source->Number, 7);          // had a source already

  // Once converted, nothing more happens.
  a->Tables->InsertObject(TTable::CreateFor(&first));
  // Gives the new table the mark of a stored default table, so the count of 2 (Own and this one)
  // shows that the second call stops at UsesDefaultTables; converting again would leave 1.
  static_cast<TTable*>(a->Tables->FindTable(names[0]))->Grid = false;
  a->ConvertDefaultTables();
  EXPECT_EQ(a->Tables->Count, 2);
}

TEST_F(Activities, TimeDecimalsAndEventCounts) {
  std::unique_ptr<TActivity> a = MakeActivity();
  // At 4 samples per second the step is 250 milliseconds or 0.25 seconds, the two magnitudes
  // expected for units 2 and 3.
  EXPECT_EQ(a->TimeDecimals(2), DecimalsForMagnitude(250.0));  // 4 per second
  EXPECT_EQ(a->TimeDecimals(3), DecimalsForMagnitude(0.25));
  // Pins the number itself; the comparison above would also hold if both sides were wrong
  // together.
  EXPECT_EQ(a->TimeDecimals(3), 1);
  a->Options.NewFreqUnit = 3;  // manual: the base answers
  EXPECT_EQ(a->TimeDecimals(1), 0);
  EXPECT_EQ(a->TimeDecimals(2), 0);
  EXPECT_EQ(a->TimeDecimals(0), 2);
  EXPECT_EQ(a->TimeDecimals(6), 2);
  a->Options.Kind = 3;
  a->Options.NewFreqUnit = 5;
  EXPECT_EQ(a->TimeDecimals(4), 2);

  toptionsrec& o = a->Options;
  o.MeasureMode = 1;
  o.EventDrivenSamples = 100;
  o.UseEvents = 2;
  o.UseEventsSkipEventsAtStart = 1;
  // One event skipped at the start, 100 samples, and 2 more events for each sample after the
  // first: 1 + 100 + 99 * 2 = 299. With true only the 100 samples count.
  EXPECT_EQ(a->EventsNeeded(false), 299);
  EXPECT_EQ(a->EventsNeeded(true), 100);
  o.UseEvents = -1;
  EXPECT_EQ(a->EventsNeeded(false), 101) << "a negative combination counts as none";
  o.UseEvents = 2;
  o.MeasureMode = 2;
  // In this mode neither the skipped event nor the combined ones are added.
  EXPECT_EQ(a->EventsNeeded(false), 100);

  // Counts from a file beyond the 32-bit range are kept within it.
  o.MeasureMode = 1;
  o.EventDrivenSamples = 2000000000;
  o.UseEvents = 2000000000;
  // The sum is about 4e18, which fits 64 bits but not 32, so it must be formed in the wider type
  // before it is limited.
  EXPECT_EQ(a->EventsNeeded(false), std::numeric_limits<int32_t>::max());
  o.EventDrivenSamples = -5;
  o.UseEvents = 1000;
  o.UseEventsSkipEventsAtStart = 0;
  // The same sum gives -5 + -6 * 1000 = -6005; a negative need becomes 0.
  EXPECT_EQ(a->EventsNeeded(false), 0);
}

TEST_F(Activities, TheActivityLanguageIsOneOfTheList) {
  // The language is stored in the options of the current activity, so one has to be open first.
  TActivity::SetCurrent(MakeActivity());
  std::string code;
  bool loaded = false;
  SwitchActivityLanguage(code, "DE", true, loaded);
  EXPECT_TRUE(loaded);
  EXPECT_EQ(code, "DE");
  EXPECT_EQ(CurrentKeywordLanguage(), "DE");
  EXPECT_EQ(OptionsLanguage(TActivity::Current()->Options), "DE");
  EXPECT_TRUE(Boxes.empty());

  SwitchActivityLanguage(code, "FR", false, loaded);
  // The variable still holds true from the first call, so a failed switch has to write false
  // itself.
  EXPECT_FALSE(loaded);
  // The caller gets the language really in use, not the one asked for, and the keywords agree with
  // it.
  EXPECT_EQ(code, "EN");
  EXPECT_EQ(CurrentKeywordLanguage(), "EN");
  EXPECT_EQ(OptionsLanguage(TActivity::Current()->Options), "DE");  // not stored
  EXPECT_EQ(Boxes, (std::vector<Box>{{LstrFmt(332, "FR"), Lstr(333), MessageBoxFlags::Stop}}));
}

TEST_F(Activities, TheOpenActivityIsHeldOnceForTheWholeProgram) {
  EXPECT_EQ(TActivity::Current(), nullptr);
  EXPECT_EQ(CurrentActivity(), nullptr);
  TActivity::SetCurrent(MakeActivity());
  TActivity* first = TActivity::Current();
  // Both accessors give the same object, one as its services base; the cast makes the pointers
  // comparable even if the base lies at another address.
  EXPECT_EQ(CurrentActivity(), static_cast<TActivityServices*>(first));
  EXPECT_EQ(CurrentActivity()->MeasurementOptions().TimeUnit, 1);

  // A table freed with its activity clears the activity's diagram reference while it is open.
  TTable* diagram = static_cast<TTable*>(first->Tables->FindOrAddForChannel(
      std::make_unique<TChanDescription>(ChanKind::Sensor, 1, "", nullptr).get(), true, nullptr));
  // The activity now refers to a table it also owns, so freeing it runs the table's clean-up while
  // its owner is being destroyed.
  first->SetAssociatedDiagram(diagram);
  TActivity::SetCurrent(MakeActivity());  // frees the first
  EXPECT_NE(TActivity::Current(), nullptr);
  EXPECT_EQ(CurrentActivity(), static_cast<TActivityServices*>(TActivity::Current()));

  // Ownership passes to the caller: the activity lives on in this variable while both accessors
  // already answer null.
  std::unique_ptr<TActivity> released = TActivity::ReleaseCurrent();
  EXPECT_EQ(CurrentActivity(), nullptr);
  EXPECT_EQ(TActivity::Current(), nullptr);
}

}  // namespace
