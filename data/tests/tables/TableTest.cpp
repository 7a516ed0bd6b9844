// The table element: default tables for a source, connecting and detaching, the checks of
// sensors and default layouts, and the ownership of column sets.
#include <gtest/gtest.h>

#include "data/tests/tables/TablesFixture.h"

namespace {

// Exercises a table through its life in the activity's list: built for a sensor, rebuilt or
// detached, compared with its default form, assigned to another table and freed. Most tests
// describe a sensor, let the list find or make the table for it, change one thing, and then read
// the columns, the name, the place in the list or the notices that reached the window. The list is
// kept in name order, so a change of name can move a table. Column sets belong to exactly one
// table at a time, and a separate binding from table to set has to follow each move.
class TableTest : public TablesFixture {
protected:
  void SetUp() override {
    TablesFixture::SetUp();
    KnowSensor(1, "Temperature", "C");
    KnowSensor(2, "Time", "s");
  }
  static TChanDescription Sensor(uint16_t position) { return TChanDescription(ChanKind::Sensor, position, "", nullptr); }
};

TEST_F(TableTest, ADefaultTableIsMadeForItsSourceWithTwoFollowingColumns) {
  const TChanDescription sensor = Sensor(1);
  // The last argument names a table to pass over: with nullptr an existing table for the source is
  // answered, with that table given a further one is made.
  TFatElementWithDefaults* made = Acts.Tables.FindOrAddForChannel(&sensor, true, nullptr);
  ASSERT_NE(made, nullptr);
  TTable& t = *static_cast<TTable*>(made);
  EXPECT_EQ(t.Name(), "Temperature" + Suffix());
  EXPECT_TRUE(t.IsConnected());
  EXPECT_EQ(Compare(t.Connection(), &sensor), 0);
  EXPECT_TRUE(t.LineNumbers && t.Grid);
  EXPECT_FALSE(t.ColumnLetters || t.KeepRatio);
  EXPECT_EQ(t.NameAsConnection, 2);
  EXPECT_EQ(t.Columns->FixedRows, -1);
  ASSERT_EQ(t.Columns->Count, 2);

  const TColumnType& time = *t.Column(0);
  // The time column comes first and serves as x; the sensor's column follows it.
  EXPECT_TRUE(IsTimeChannel(time.Source.get()));
  EXPECT_EQ(time.Name, "Time");
  EXPECT_EQ(time.AxisRole, AxisX);
  EXPECT_EQ(time.Number, 1);
  EXPECT_EQ(time.TimeUnit, 3);  // the activity measures in seconds
  EXPECT_EQ(time.Colour, DefaultColumnColour(1));
  EXPECT_EQ(time.LineKind, 1);
  EXPECT_EQ(time.MarkerKind, 3);
  const TColumnType& y = *t.Column(1);
  EXPECT_EQ(y.Name, "Temperature");
  EXPECT_EQ(y.UnitText, "C");
  EXPECT_EQ(y.Minimum, -5.0);
  EXPECT_EQ(y.Maximum, 5.0);
  EXPECT_EQ(y.Decimals, 3);
  EXPECT_EQ(y.AxisRole, AxisY1);
  EXPECT_EQ(y.Colour, DefaultColumnColour(2));
  EXPECT_EQ(y.SecondColour, DefaultColumnColour(2));
  EXPECT_TRUE(y.NameFromSensor && y.UnitFromSensor);
  // The x reference points into the table's own set, so it has to change whenever the set does.
  EXPECT_EQ(t.XColumnRef, &time);

  // Asked again, the same table; a second one for the source gets a free name.
  EXPECT_EQ(Acts.Tables.FindOrAddForChannel(&sensor, true, nullptr), made);
  TFatElementWithDefaults* second = Acts.Tables.FindOrAddForChannel(&sensor, true, made);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Name(), "Temperature" + Suffix() + " (2)");
  EXPECT_EQ(Acts.Tables.Count, 2);
}

TEST_F(TableTest, DefaultColumnsFollowTheKindOfActivityAndGetFreeNames) {
  // A sensor named like the time column.
  const TChanDescription sensor = Sensor(2);
  std::unique_ptr<TColumnCollection> timed = TTable::BuildDefaultColumns(&sensor);
  EXPECT_EQ(timed->Column(0)->Name, "Time");
  // The time column takes its name first, so the sensor's own "Time" has to give way and gets a
  // number.
  EXPECT_EQ(timed->Column(1)->Name, "Time(1)");

  Acts.Options.FrequencyUnit = 3;  // entered by hand
  // The channel info is keyed by kind and number; the name "n" of the row number column comes from
  // here.
  Infos[{ChanKind::RowNumber, 0}] = TChannelInfo{1.0, 100.0, 0, "n", ""};
  std::unique_ptr<TColumnCollection> manual = TTable::BuildDefaultColumns(&sensor);
  EXPECT_EQ(manual->Column(0)->Kind(), ChanKind::RowNumber);
  EXPECT_EQ(manual->Column(0)->Name, "n");
  for (int32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(manual->Column(i)->LineKind, 0);
    EXPECT_EQ(manual->Column(i)->MarkerKind, 17);
  }

  Acts.Options = TMeasurementOptions{3, 0, 1};  // event by event
  std::unique_ptr<TColumnCollection> events = TTable::BuildDefaultColumns(&sensor);
  EXPECT_EQ(events->Column(1)->LineKind, 0);
  EXPECT_EQ(events->Column(1)->MarkerKind, 3);

  // A source the main window does not know is named as not given.
  const TChanDescription unknown = Sensor(9);
  EXPECT_EQ(TTable::BuildDefaultColumns(&unknown)->Column(1)->Name, "???");
}

TEST_F(TableTest, ConnectRebuildsAConnectedTableAndLeavesOthersAlone) {
  auto columns = std::make_unique<TColumnCollection>(10, 10, -1);
  AddValueList(*columns, "v", {1, 2});
  TTable& plain = NewTable("Plain", std::move(columns));
  // A table without a connection has no source to rebuild from, so the call keeps its name and
  // columns.
  plain.Connect(nullptr, true);
  EXPECT_EQ(plain.Name(), "Plain");
  ASSERT_EQ(plain.Columns->Count, 1);
  EXPECT_EQ(plain.Column(0)->Name, "v");

  const TChanDescription sensor = Sensor(1);
  TTable& t = *static_cast<TTable*>(Acts.Tables.FindOrAddForChannel(&sensor, true, nullptr));
  t.SetName("Aardvark");
  // SetName alone does not move the table; without this call the list would be out of name order.
  Acts.Tables.Reposition(&t);
  ASSERT_EQ(Acts.Tables.IndexOfPointer(&t), 0);
  AddValueList(*t.Columns, "extra", {1});
  // With no source given, the table is rebuilt in place from its own one: the object and the
  // reference t stay valid, while the changed name and the extra column are gone.
  t.Connect(nullptr, true);
  EXPECT_EQ(t.Name(), "Temperature" + Suffix());
  ASSERT_EQ(t.Columns->Count, 2);
  EXPECT_EQ(t.Column(1)->Name, "Temperature");
  EXPECT_EQ(Acts.Tables.IndexOfPointer(&t), 1);  // after "Plain" again

  // Connected to its own source given as the source: the same.
  t.Connect(t.Connection(), false);
  EXPECT_EQ(Compare(t.Connection(), &sensor), 0);
}

TEST_F(TableTest, DetachingDropsTheDefaultSuffixAndRenamingKeepsNamesUnique) {
  NewTable("Temperature", std::make_unique<TColumnCollection>(10, 10, -1));
  const TChanDescription sensor = Sensor(1);
  TTable& t = *static_cast<TTable*>(Acts.Tables.FindOrAddForChannel(&sensor, true, nullptr));
  // Empties what making the tables has sent, so the next Take shows only the notices of the
  // detaching.
  Window().Take();

  t.DropDefaultName(true, true);
  EXPECT_FALSE(t.IsConnected());
  // Without the suffix the name would be "Temperature", which the first table already has, so the
  // number is added.
  EXPECT_EQ(t.Name(), "Temperature (2)");
  EXPECT_EQ(Window().Take(), (std::vector<TSeenNotice>{TableNotice(platform::WM_ITEM_CHANGED, &t)}));

  t.Rename("Temperature (2)", true, true);  // its own name: nothing
  EXPECT_TRUE(Window().Take().empty());
  // With the last flag off no notice is sent, yet the table still moves to its place in name
  // order, before "Temperature".
  t.Rename("Air", true, false);
  EXPECT_EQ(t.Name(), "Air");
  EXPECT_EQ(Acts.Tables.IndexOfPointer(&t), 0);
  EXPECT_TRUE(Window().Take().empty());
}

TEST_F(TableTest, ADefaultLayoutIsOnlyAnUnchangedDefaultTableWithoutGrid) {
  const TChanDescription sensor = Sensor(1);
  TTable& t = *static_cast<TTable*>(Acts.Tables.FindOrAddForChannel(&sensor, true, nullptr));
  const TChanDescription* source = nullptr;
  // Starts as true so that the answer false is seen to be written by the call.
  bool owns = true;
  EXPECT_FALSE(t.IsDefaultLayout(source, owns));  // made with the grid on
  EXPECT_FALSE(owns);
  t.Grid = false;
  EXPECT_TRUE(t.IsDefaultLayout(source, owns));
  // The source handed back is the column's own object, not a copy, which is why owns is false: the
  // caller must not free it and may use it only while the column lives.
  EXPECT_EQ(source, t.Column(1)->Source.get());
  t.Column(1)->Colour = 5;
  EXPECT_FALSE(t.IsDefaultLayout(source, owns));

  // The time channel is no sensor of a default table.
  std::unique_ptr<TTable> time = TTable::CreateFor(&sensor);
  time->Grid = false;
  EXPECT_TRUE(time->IsDefaultLayout(source, owns));
  // Position 0 is the time channel; everything else about the table is still the default, so this
  // change alone decides the answer.
  time->Column(1)->Source->Number = 0;
  EXPECT_FALSE(time->IsDefaultLayout(source, owns));
}

TEST_F(TableTest, MissingSensorsAreNamedByLabelOrPosition) {
  auto columns = std::make_unique<TColumnCollection>(10, 10, -1);
  AddMeasured(*columns, "t", 0, AxisX);
  AddMeasured(*columns, "a", 1);
  AddMeasured(*columns, "b", 3);
  AddMeasured(*columns, "c", 4);
  TTable& t = NewTable("T", std::move(columns));
  // Of the positions 0, 1, 3 and 4 used by the columns, 1 and 3 are left without a sensor.
  Connected = {0, 4};

  // The old text shows that the call replaces the string rather than adding to it.
  std::string missing = "old";
  Acts.HasBox = false;
  EXPECT_FALSE(t.SensorsAvailable(missing));
  EXPECT_EQ(missing, "1,3");
  Acts.HasBox = true;
  Acts.Box.Labels = {{1, "A"}, {3, "C"}};
  EXPECT_FALSE(t.SensorsAvailable(missing));
  EXPECT_EQ(missing, "A,C");
  // In this state the check passes whatever is connected and empties the text. The setting is
  // switched back below so that the last check really looks at the sensors.
  SetInterfaceNotListed(true);
  EXPECT_TRUE(t.SensorsAvailable(missing));
  EXPECT_EQ(missing, "");
  SetInterfaceNotListed(false);
  Connected = {0, 1, 3, 4};
  EXPECT_TRUE(t.SensorsAvailable(missing));
  EXPECT_EQ(missing, "");
}

TEST_F(TableTest, SensorColumnsLearnWhetherTheyFollowTheirSensor) {
  auto columns = std::make_unique<TColumnCollection>(10, 10, -1);
  AddMeasured(*columns, "t", 0, AxisX);
  AddMeasured(*columns, "Temperature", 1);
  // The sensor's unit is "C", so the name still follows the sensor while the unit does not.
  columns->Column(1)->UnitText = "K";
  TTable& t = NewTable("temperature", std::move(columns));
  t.SyncSensorColumns();
  EXPECT_EQ(t.NameAsConnection, 2);  // the box's name of position 1, without regard to case
  EXPECT_FALSE(t.Column(0)->NameFromSensor);
  EXPECT_TRUE(t.Column(1)->NameFromSensor);
  EXPECT_FALSE(t.Column(1)->UnitFromSensor);
  EXPECT_EQ(t.Column(1)->Name, "Temperature");  // nothing renamed

  Acts.HasBox = false;
  t.SyncSensorColumns();
  // Without a box there is no name to compare with, so the mark set before is taken back.
  EXPECT_EQ(t.NameAsConnection, 0);
}

TEST_F(TableTest, AssignMovesTheColumnSetSoThatEachSetHasOneOwner) {
  auto columns = std::make_unique<TColumnCollection>(10, 10, 4);
  AddValueList(*columns, "x", {1, 2}, AxisX);
  AddValueList(*columns, "y", {3, 4});
  // Kept as a plain pointer to recognise the set after its owner changes.
  TColumnCollection* set = columns.get();
  auto edited = TTable::CreateFull("Edited", std::move(columns), false, true, false, true, 1, TTableBackground{},
                                   nullptr, nullptr);
  TFontObject font;
  font.Name = "Mono";
  edited->SetFont(&font);
  const TChanDescription sensor = Sensor(1);
  edited->DefaultFor = Clone(&sensor);
  edited->ViewState.Second = 7;

  // The flags are the opposite of those of the edited table, so the checks below pass only if
  // Assign carried them over.
  auto kept = std::make_unique<TTable>("Kept", std::make_unique<TColumnCollection>(10, 10, -1), true, false, true,
                                       false, 0, nullptr);
  kept->Assign(*edited);
  EXPECT_EQ(kept->Name(), "Edited");
  EXPECT_EQ(kept->Columns.get(), set);
  EXPECT_EQ(ColumnsOfTable(kept.get()), set);
  EXPECT_EQ(kept->XColumnRef, set->Column(0));
  EXPECT_FALSE(kept->LineNumbers);
  EXPECT_TRUE(kept->ColumnLetters && kept->KeepRatio);
  EXPECT_EQ(kept->NameAsConnection, 1);
  EXPECT_EQ(kept->ViewState.Second, 7);
  ASSERT_NE(kept->Font, nullptr);
  EXPECT_EQ(kept->Font->Name, "Mono");
  // Font and source are copied, not shared, since each table frees its own; only the column set
  // changes hands.
  EXPECT_NE(kept->Font.get(), edited->Font.get());
  ASSERT_TRUE(kept->IsConnected());
  EXPECT_NE(kept->DefaultFor.get(), edited->DefaultFor.get());

  // The table given up keeps an empty set of the same kind; both free their own.
  ASSERT_NE(edited->Columns, nullptr);
  EXPECT_NE(edited->Columns.get(), set);
  EXPECT_EQ(edited->Columns->Count, 0);
  EXPECT_EQ(edited->Columns->FixedRows, 4);
  EXPECT_EQ(ColumnsOfTable(edited.get()), edited->Columns.get());
  // If both tables still held the set, it would be freed here and the count read next would come
  // from freed memory.
  edited.reset();
  EXPECT_EQ(kept->Columns->Count, 2);
  // The caller now owns the set, and the table is bound to another one in its place, so freeing
  // the table leaves the released columns intact.
  std::unique_ptr<TColumnCollection> released = kept->ReleaseColumns();
  EXPECT_EQ(released.get(), set);
  EXPECT_EQ(ColumnsOfTable(kept.get()), kept->Columns.get());
  kept.reset();
  EXPECT_EQ(released->Count, 2);
}

TEST_F(TableTest, AFreedTableIsNoLongerTheDiagramNorNamedByNotices) {
  TTable& t = NewTable("T", nullptr);
  Acts.Diagram = &t;
  // The notice is only queued here; it is delivered after the table has been freed, and so must
  // arrive with no table instead of a stale pointer.
  PostTableNotice(platform::WM_TABLE_DATA_CHANGED, &t);
  Acts.Tables.DeleteAndFree(&t);
  EXPECT_EQ(Acts.Diagram, nullptr);
  platform::DispatchPostedMessages();
  EXPECT_EQ(Window().Take(), (std::vector<TSeenNotice>{TableNotice(platform::WM_TABLE_DATA_CHANGED, nullptr)}));
}

TEST_F(TableTest, ColumnsAreFoundByNameAndKindAndManualColumnsDropped) {
  auto columns = std::make_unique<TColumnCollection>(10, 10, -1);
  AddMeasured(*columns, "t", 0, AxisX);
  AddValueList(*columns, "v", {1});
  Add(*columns, Column("m", Source(ChanKind::Manual)));
  AddFormula(*columns, "V", "v*2");
  TTable& t = NewTable("T", std::move(columns));
  // The set had t, v, m and V; with m dropped, V moves from index 3 to 2, the index found below.
  EXPECT_EQ(t.Columns->Count, 3);  // the manual-input column is gone
  EXPECT_EQ(t.InitialColumnCount, 3);
  int32_t index = -1;
  // Both kinds are allowed, so only the case of the letter keeps v at index 1 from being answered.
  EXPECT_TRUE(t.FindColumnByName("V", index, {ChanKind::Formula, ChanKind::ValueList}));
  EXPECT_EQ(index, 2);
  EXPECT_FALSE(t.FindColumnByName("v", index, {ChanKind::Formula}));
  EXPECT_TRUE(t.FindColumnByName("v", index, {ChanKind::ValueList}));
  EXPECT_EQ(index, 1);
  EXPECT_TRUE(t.IsMeasured());
  EXPECT_TRUE(t.IsPureMeasurementTable());
  // A fixed number of rows is enough to end the pure measurement table, though its columns are
  // unchanged.
  t.Columns->FixedRows = 3;
  EXPECT_FALSE(t.IsPureMeasurementTable());
}

}  // namespace
