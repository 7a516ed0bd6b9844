// The activity's element tables besides its tables, and its screen division.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/activity/ElementTables.h"
#include "document/activity/ScreenDivision.h"
#include "document/tests/activity/ActivityFixture.h"
#include "platform/rtl/Exceptions.h"

namespace {

using ElementTables = ActivityFixture;

// Checks the order, default contents and ownership rules of the element tables and the screen
// division, each built directly and without an activity. Table order is read by index through the
// helper here, so a comparison covers both the names and their sequence. Panes are numbered from
// 1, and the division owns the panes and the layout handed to it.
std::vector<std::string> Names(TFAT& table) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < table.Count; ++i) names.push_back(table.ItemAt(i)->Name());
  return names;
}

TEST_F(ElementTables, VideoFilesComeBeforeLiveSources) {
  const std::string live = VideoSourcePrefixText();
  EXPECT_EQ(live, LstrByName("VideoSourcePrefix") + " ");
  tVideoFat videos(10, 5, false);
  for (const std::string& name : {live + "A", std::string("Experiment"), live + "b", std::string("zoo"),
                                  std::string("Apple")})
    videos.InsertObject(std::make_unique<tFileDescriptionFatElement>("", name, "", "", smStored, false));
  // All five elements were made with the live flag off, so the prefix in the name alone puts two
  // of them last; within both groups the names are in alphabetical order.
  EXPECT_EQ(Names(videos), (std::vector<std::string>{"Apple", "Experiment", "zoo", live + "A", live + "b"}));
  EXPECT_EQ(StripVideoSourcePrefix(live + "Front camera"), "Front camera");
  EXPECT_NE(videos.FindByName(live + "b"), nullptr);  // found through the same order
}

TEST_F(ElementTables, TextAndNotesPages) {
  const tTextFatElement plain("Intro", "Hello", "");
  // Without rich text of its own an element offers its plain text in that place, so a reader of
  // RichText needs no second case.
  EXPECT_EQ(plain.RichText, "Hello");
  EXPECT_TRUE(plain.FileName.empty());
  const tTextFatElement rich("Intro", "Hello", "{\\rtf1 Hello}");
  EXPECT_EQ(rich.RichText, "{\\rtf1 Hello}");

  const std::unique_ptr<TNotesFat> notes = TNotesFat::CreateWithPage();
  EXPECT_EQ(notes->Kind, TTextFat::Notes);
  EXPECT_EQ(TExplanationFat().Kind, TTextFat::Explanation);
  ASSERT_EQ(notes->Count, 1);
  EXPECT_EQ(notes->ItemAt(0)->Name(), Lstr(698));
  EXPECT_NE(dynamic_cast<tNotesFatElement*>(notes->ItemAt(0)), nullptr);
  // A table created with its first page counts as changed from the start, although nobody has
  // written in it.
  EXPECT_TRUE(notes->IsModified());
}

TEST_F(ElementTables, PanesAreReplacedAndAppendedByNumber) {
  const std::unique_ptr<TScreenDivision> s = TScreenDivision::CreateEmpty();
  ASSERT_EQ(s->Count(), 4);
  EXPECT_EQ(s->ActivePane, 1);
  EXPECT_FALSE(s->IsMaximized);
  EXPECT_EQ(s->LayoutDesc, nullptr);
  for (int32_t i = 1; i <= 4; ++i) {
    EXPECT_EQ(s->GetQuadrant(i)->Kind, pkEMPTY);
    EXPECT_EQ(s->GetQuadrant(i)->Number, 0);
    EXPECT_FALSE(s->GetQuadrant(i)->RenameMark);
  }
  EXPECT_FALSE(s->AWindow.Visible);

  auto data = std::make_unique<TStringList>();
  data->Add("line");
  // The number just after the last pane appends: with 4 panes, 5 makes a fifth. The same number
  // below then replaces it and the count stays 5.
  s->PutQuadrant(5, std::make_unique<TKwadrantIndeling>(pkTABLE, "T", "d", std::move(data), -1,
                                                        std::make_unique<TChanDescription>(ChanKind::Sensor, 1, "",
                                                                                           nullptr)));
  EXPECT_EQ(s->Count(), 5);
  EXPECT_EQ(s->GetQuadrant(5)->Data->Get(0), "line");
  s->PutQuadrant(5, std::make_unique<TKwadrantIndeling>(pkGRAPH, "G", "", nullptr, 0, nullptr));  // frees the old
  EXPECT_EQ(s->Count(), 5);
  EXPECT_EQ(s->GetQuadrant(5)->Name(), "G");
  EXPECT_THROW(s->GetQuadrant(0), Exception);
  EXPECT_THROW(s->GetQuadrant(6), Exception);
  // With 5 panes only 1 to 6 can be put; 7 would leave a gap and is refused.
  EXPECT_THROW(s->PutQuadrant(7, nullptr), Exception);

  // Clearing a layout that was never set is allowed.
  s->SetLayoutDesc(nullptr);
  auto layout = std::make_unique<tLayoutDesc>();
  layout->Quadrants.Add("1,0,0,2,1");
  s->SetLayoutDesc(std::move(layout));
  EXPECT_EQ(s->LayoutDesc->Quadrants.Count(), 1);
  // A new layout replaces the old one as a whole, so the one quadrant line added before is gone
  // and not merged.
  s->SetLayoutDesc(std::make_unique<tLayoutDesc>());
  EXPECT_EQ(s->LayoutDesc->Quadrants.Count(), 0);
}

}  // namespace
