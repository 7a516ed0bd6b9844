// Tables in activity files: the column definition line in all its lengths, the table section
// written and read back, and the tables the reader skips or drops.
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <string>
#include <vector>

#include "document/file/TableSections.h"
#include "document/tests/file/SectionsFixture.h"
#include "foundation/text/Fonts.h"
#include "foundation/text/LanTXTtype.h"
#include "foundation/text/LanguageFile.h"
#include "foundation/conversion/NumberText.h"

namespace {

using ColumnLines = SectionsFixture;
using TableSections = SectionsFixture;

// Checks column definition lines on their own, through ParseColumnLine and ColumnLine, and then
// whole table sections written to a file and read with ReadTable. The line tests start from this
// valid line of 21 fields and cut it or replace fields, so that a refusal can be traced to one
// change. The table tests look at two results: the tables that arrive in Tables, and
// State.WrittenTables, which gets an entry for each table asked for, kept or not. Those entries
// list the value-list columns, null where no column was kept, and the results reader depends on
// them.
const std::string FullLine = "T,u,1,1,-40,125,1,1,0,0,2,0,1,1,0,0,1,1,1,0,0";

// Splits at every comma and knows nothing of quotes, so it suits only lines without quoted fields.
// Starting with one empty field makes "a," come out as two fields.
std::vector<std::string> Fields(const std::string& Line) {
  std::vector<std::string> fields(1);
  for (const char c : Line) {
    if (c == ',')
      fields.emplace_back();
    else
      fields.back() += c;
  }
  return fields;
}

// Joins the first Count fields only, which is how the tests make the shorter forms of a line;
// Count must not exceed the number of fields.
std::string Join(const std::vector<std::string>& Fields, size_t Count) {
  std::string line;
  for (size_t i = 0; i < Count; ++i) line += (i ? "," : "") + Fields[i];
  return line;
}

// The full line with fields (1-based) replaced.
std::string WithFields(std::initializer_list<std::pair<int, std::string>> Values) {
  // Field numbers count from 1 as in the tests' range table, the vector from 0, hence the field -
  // 1.
  std::vector<std::string> f = Fields(FullLine);
  for (const auto& [field, value] : Values) f[static_cast<size_t>(field - 1)] = value;
  return Join(f, f.size());
}
std::string WithField(int Field, const std::string& Value) { return WithFields({{Field, Value}}); }

// Besides parsing, it checks on every call that the return value and the column agree: success
// gives a column, failure leaves the pointer null.
std::unique_ptr<TColumnType> Parse(const std::string& Line, bool* CarriesAxisRole = nullptr) {
  std::unique_ptr<TColumnType> column;
  bool carries = false;
  const bool ok = ParseColumnLine(Line, column, nullptr, carries);
  EXPECT_EQ(ok, column != nullptr) << Line;
  if (CarriesAxisRole) *CarriesAxisRole = carries;
  return column;
}

TEST_F(ColumnLines, OnlyTheKnownLengthsAreRead) {
  std::vector<std::string> fields = Fields(FullLine);
  fields.push_back("7");  // a 22nd field is ignored
  for (size_t n = 1; n <= 22; ++n) {
    // Accepted are 4 fields, 9 to 12, and 14 or more. Thirteen is refused although both neighbours
    // are read.
    const bool accepted = n == 4 || (n >= 9 && n != 13);
    bool carries = false;
    const std::unique_ptr<TColumnType> c = Parse(Join(fields, n), &carries);
    EXPECT_EQ(c != nullptr, accepted) << n << " fields";
    if (c) {
      // The axis role is the 16th field, so a line tells its role from that length on; ReadTable's
      // choice of an x column depends on this.
      EXPECT_EQ(carries, n >= 16) << n << " fields";
    }
  }
  // A comma inside quotes is no field boundary; a doubled quote inside them does not end them.
  EXPECT_EQ(ColumnLineFieldCount("\"a,b\",\"c\"\",d\",1,2"), 4);
  // The four fields are a,b then c",d then 1 and 2; counting and parsing must agree on where the
  // quotes end.
  EXPECT_NE(Parse("\"a,b\",\"c\"\",d\",1,2"), nullptr);
  // The quote is not closed, so the line is refused instead of being read with a guessed end.
  EXPECT_EQ(Parse("\"a,b,1,2"), nullptr);
  EXPECT_TRUE(Boxes.empty());
}

TEST_F(ColumnLines, EveryFieldIsCheckedAgainstItsRange) {
  // Field number with its lowest and highest accepted value. Both ends must pass, one step beyond
  // either must fail, and so must a letter or an empty field: a bad number is not replaced by a
  // default.
  const struct {
    int field;
    int least, greatest;
  } ranges[] = {{4, 0, 255},  {7, 0, 9},   {8, 0, 2},   {9, 0, 10},  {10, 0, 1},   {11, 1, 8},
                {12, 0, 1},   {13, 0, 1},  {14, 0, 1},  {15, 0, 1},  {16, 0, 2},   {17, 0, 255},
                {18, 1, 32767}, {19, 0, 4}, {20, 0, 6}, {21, 0, 32}};
  for (const auto& r : ranges) {
    EXPECT_NE(Parse(WithField(r.field, std::to_string(r.least))), nullptr) << "field " << r.field;
    EXPECT_NE(Parse(WithField(r.field, std::to_string(r.greatest))), nullptr) << "field " << r.field;
    EXPECT_EQ(Parse(WithField(r.field, std::to_string(r.least - 1))), nullptr) << "field " << r.field;
    EXPECT_EQ(Parse(WithField(r.field, std::to_string(r.greatest + 1))), nullptr) << "field " << r.field;
    EXPECT_EQ(Parse(WithField(r.field, "x")), nullptr) << "field " << r.field;
    EXPECT_EQ(Parse(WithField(r.field, "")), nullptr) << "field " << r.field;
  }
  // The axis limits have no range, but they must be numbers. Exponents are allowed: 1e3 in field 6
  // gives 1000. In field 5 it makes the minimum 1000 against a maximum of 125, and the line is
  // still accepted.
  for (const int field : {5, 6}) {
    EXPECT_EQ(Parse(WithField(field, "abc")), nullptr);
    EXPECT_EQ(Parse(WithField(field, "1e3"))->Maximum, field == 6 ? 1000.0 : 125.0);
  }
  // A second colour beyond the colours takes the first.
  EXPECT_EQ(Parse(WithFields({{7, "4"}, {17, "12"}}))->SecondColour, 4);
  // Colours run from 0 to 9, so 9 is kept as it stands, while 12 passes the field's wider range of
  // 0 to 255 and is then replaced by the first colour.
  EXPECT_EQ(Parse(WithFields({{7, "4"}, {17, "9"}}))->SecondColour, 9);
  EXPECT_TRUE(Boxes.empty());
}

TEST_F(ColumnLines, ShorterFormsTakeTheDefaultsOfTheFullForm) {
  // Four fields: the time channel in the file's unit (seconds) with that unit's name.
  bool carries = true;
  // The source "0" is time. The unit "s" in the line does not count; unit number and text come
  // from the duration unit set for the file.
  std::unique_ptr<TColumnType> c = Parse("x,s,0,2", &carries);
  ASSERT_NE(c, nullptr);
  EXPECT_FALSE(carries);
  EXPECT_TRUE(IsTimeChannel(c->Source.get()));
  // The file's unit 1 becomes time unit 3, and unit 2 further down becomes 4, so the column's
  // number lies two above the file's.
  EXPECT_EQ(c->TimeUnit, 3);
  EXPECT_EQ(c->UnitText, TimeUnitText(3));
  EXPECT_FALSE(c->UnitText.empty());
  EXPECT_EQ(c->Decimals, 2);
  EXPECT_EQ(c->Minimum, 0.0);
  EXPECT_EQ(c->Maximum, 0.0);
  EXPECT_EQ(c->Colour, 1);
  EXPECT_EQ(c->SecondColour, 1);
  EXPECT_EQ(c->LineKind, 1);
  EXPECT_EQ(c->MarkerKind, 0);
  EXPECT_EQ(c->LineWidth, 1);
  EXPECT_EQ(c->Number, 0);
  // 3 is none of the roles a line can state (0 to 2). It marks a column whose line had no role,
  // and ReadTable settles it later.
  EXPECT_EQ(c->AxisRole, 3);
  EXPECT_FALSE(c->Hidden || c->NameFromSensor || c->UnitFromSensor);

  // Nine fields: the range and the short style fields; the second colour follows the colour.
  c = Parse("v,m,*,1,0.5,2.5,4,2,7");
  EXPECT_EQ(c->Kind(), ChanKind::ValueList);
  EXPECT_EQ(c->UnitText, "m");
  EXPECT_EQ(c->TimeUnit, 0);
  EXPECT_EQ(c->Minimum, 0.5);
  EXPECT_EQ(c->Maximum, 2.5);
  EXPECT_EQ(c->Colour, 4);
  EXPECT_EQ(c->SecondColour, 4);
  // In a line this short, line kind and marker come from fields 8 and 9, the only places that hold
  // them.
  EXPECT_EQ(c->LineKind, 2);
  EXPECT_EQ(c->MarkerKind, 7);

  // Twelve fields of the time channel while the file measures in minutes; the time interval.
  SetReadingDurationUnit(2);
  c = Parse("t,ignored,0,1,0,1,1,1,0,1,3,1");
  EXPECT_EQ(c->TimeUnit, 4);
  EXPECT_EQ(c->UnitText, TimeUnitText(4));
  EXPECT_EQ(c->DefaultFlag, 1);
  EXPECT_EQ(c->Number, 3);
  EXPECT_TRUE(c->Hidden);
  // The interval takes unit 2 here although the file is set to minutes, and the unit text in the
  // line is dropped as for time.
  c = Parse("dt,ignored,:<,1");
  EXPECT_EQ(c->TimeUnit, 2);
  EXPECT_EQ(c->UnitText, TimeUnitText(2));

  // Nineteen fields: the long line kind; the marker still from the short field.
  c = Parse("a,b,1,1,0,1,1,1,5,0,1,0,1,1,0,2,3,7,4");
  // Field 19 says 4 and overrides the 1 in field 8. There is no 21st field yet, so the marker
  // remains the 5 of field 9.
  EXPECT_EQ(c->LineKind, 4);
  EXPECT_EQ(c->MarkerKind, 5);
  EXPECT_EQ(c->AxisRole, 2);
  EXPECT_EQ(c->SecondColour, 3);
  EXPECT_EQ(c->LineWidth, 7);
  EXPECT_TRUE(c->NameFromSensor && c->UnitFromSensor);

  // Twenty fields read as the full form, the marker from the short field: the stored time unit
  // and unit text stand, also for the time channel.
  c = Parse("time,hours,0,1,0,1,1,1,5,0,1,0,0,0,0,2,1,1,3,5");
  // Field 20 carries the unit, so 5 and "hours" are kept although the file's own unit would give
  // 4.
  EXPECT_EQ(c->TimeUnit, 5);
  EXPECT_EQ(c->UnitText, "hours");
  EXPECT_EQ(c->MarkerKind, 5);
  EXPECT_EQ(c->LineKind, 3);
  // With the 21st field present, 24 replaces the 5 from field 9, which can go no higher than 10.
  c = Parse("time,hours,0,1,0,1,1,1,5,0,1,0,0,0,0,2,1,1,3,5,24");
  EXPECT_EQ(c->MarkerKind, 24);
}

TEST_F(ColumnLines, LinesFromFilesInUse) {
  std::unique_ptr<TColumnType> c = Parse("time,min,0,3,0,3,8,1,0,0,1,0,1,1,0,2,8,1,1,4,0");
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(IsTimeChannel(c->Source.get()));
  EXPECT_EQ(c->UnitText, "min");
  // The fixture sets the file to seconds, which would give 3; the stored 4 wins because the line
  // is in its full form.
  EXPECT_EQ(c->TimeUnit, 4);
  EXPECT_EQ(c->AxisRole, AxisX);
  EXPECT_EQ(c->Colour, 8);
  EXPECT_EQ(c->Decimals, 3);
  EXPECT_EQ(c->Maximum, 3.0);

  // The literal is split after the degree sign because a hex escape takes in every hex digit that
  // follows, and C would be one of them.
  c = Parse("T,\xC2\xB0" "C,1,1,-40,125,1,1,0,0,2,0,1,1,0,0,1,1,1,0,0");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Kind(), ChanKind::Sensor);
  EXPECT_EQ(c->Source->Number, 1);
  EXPECT_EQ(c->UnitText, "\xC2\xB0" "C");
  EXPECT_EQ(c->Minimum, -40.0);
  EXPECT_EQ(c->Maximum, 125.0);
  EXPECT_EQ(c->Number, 2);
  EXPECT_EQ(c->AxisRole, AxisY1);

  // Row numbers as the x column with marker 3: the line with its empty name and unit.
  c = Parse(",,:,0,1,10,8,0,3,0,1,0,1,1,0,2,8,1,0,0,3");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Kind(), ChanKind::RowNumber);
  EXPECT_EQ(c->AxisRole, AxisX);
  EXPECT_EQ(c->MarkerKind, 3);
  EXPECT_EQ(c->Minimum, 1.0);
  EXPECT_EQ(c->Maximum, 10.0);
  // Without them the fields slide: the name-follows flag reads 2 and the line fails.
  EXPECT_EQ(Parse(":,0,1,10,8,0,3,0,1,0,1,1,0,2,8,1,0,0,3"), nullptr);
}

TEST_F(ColumnLines, TheWriterStoresTheFullLine) {
  // With a decimal comma set, the numbers must still be written with a point, since a comma would
  // split a field in two. The line is read back under the same setting.
  const char separator = SetDecimalSeparator(',');
  auto c = std::make_unique<TColumnType>("a,b", "say \"m\"", TextToChanDescription("/x*2"), 3, 0.5, 1e20, 7, 4, 12,
                                         24, 1, 5, true, false, true, AxisX, 6, 3);
  // Line kind and marker are stored twice. Fields 8 and 9 hold the nearest short values, 1 for
  // line kind 4 and 5 for marker 24; fields 19 and 21 hold the full 4 and 24.
  EXPECT_EQ(ColumnLine(*c), "\"a,b\",\"say \"\"m\"\"\",/x*2,3,0.5,1e+20,7,1,5,1,5,1,0,1,0,2,6,12,4,3,24");
  // The sum is 0.30000000000000004 as a double. Written with 15 digits it becomes 0.3, so the
  // value read back equals 0.3 exactly and not the value that was set.
  c->Minimum = 0.1 + 0.2;  // no more than 15 digits
  c->Maximum = -123456789012345678.0;

  // Read back, every field comes back.
  const std::unique_ptr<TColumnType> back = Parse(ColumnLine(*c));
  // Put back before the first ASSERT, which would leave the test at once and pass the decimal
  // comma on to later tests.
  SetDecimalSeparator(separator);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Name, "a,b");
  EXPECT_EQ(back->UnitText, "say \"m\"");
  EXPECT_EQ(back->Kind(), ChanKind::Formula);
  EXPECT_EQ(back->Source->Name, "x*2");
  EXPECT_EQ(back->Minimum, 0.3);
  EXPECT_EQ(back->Maximum, -1.23456789012346e17);
  EXPECT_EQ(back->LineKind, 4);
  EXPECT_EQ(back->LineWidth, 12);
  EXPECT_EQ(back->MarkerKind, 24);
  EXPECT_EQ(back->DefaultFlag, 1);
  EXPECT_EQ(back->Number, 5);
  EXPECT_TRUE(back->Hidden && back->UnitFromSensor && !back->NameFromSensor);
  EXPECT_EQ(back->AxisRole, AxisX);
  EXPECT_EQ(back->SecondColour, 6);
  EXPECT_EQ(back->TimeUnit, 3);
}

TEST_F(ColumnLines, MarkersBeyondTheShortRangeAreMapped) {
  // Indexed by marker 0 to 32. Up to 10 each marker stands for itself; the later ones share short
  // markers, for example 23 gives 3 and 24 gives 5.
  const uint8_t shortOf[33] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 9, 9, 6, 6, 1, 1,
                               1, 1, 1, 6, 6, 6, 3, 5, 6, 6, 6, 7, 8, 9, 9, 9};
  for (uint8_t marker = 0; marker <= 32; ++marker) {
    // The plus turns the byte into an int, so a failure prints the marker's number and not a
    // character.
    EXPECT_EQ(ShortMarker(marker), shortOf[marker]) << +marker;
    const auto c = MakeColumn("m", "1", 1);
    c->MarkerKind = marker;
    // Plain splitting works here because neither the name "m" nor any other field contains a
    // comma. Index 8 is the 9th field with the short marker, index 20 the 21st with the full one.
    const std::vector<std::string> f = Fields(ColumnLine(*c));
    EXPECT_EQ(f[8], std::to_string(shortOf[marker]));
    EXPECT_EQ(f[20], std::to_string(marker));
  }
}

TEST_F(ColumnLines, NamesAndNamedChannelsWithCommasAndQuotesComeBack) {
  const struct {
    std::string name, unit;
    uint8_t kind;
    std::string source;
  } cases[] = {
      {"a,b", "", ChanKind::NamedChannel, "a,b"},
      {"\"quoted\"", "m,s", ChanKind::NamedChannel, "say \"hi\", then"},
      {",", "\"", ChanKind::TableFormula, "x,\"y\""},
      {"", "", ChanKind::TableValues, ";,;"},
      {"f", "", ChanKind::Formula, "a,b"},
  };
  for (const auto& t : cases) {
    // The source given here is a placeholder. The real one is set as an object below, so its name
    // doesn't pass through the text parser on the way in, and only the written line is put to the
    // test.
    auto c = MakeColumn(t.name, "1", 1);
    c->UnitText = t.unit;
    c->Source = std::make_unique<TChanDescription>(t.kind, 0, t.source, nullptr);
    const std::unique_ptr<TColumnType> back = Parse(ColumnLine(*c));
    ASSERT_NE(back, nullptr) << ColumnLine(*c);
    EXPECT_EQ(back->Name, t.name);
    EXPECT_EQ(back->UnitText, t.unit);
    EXPECT_EQ(back->Kind(), t.kind);
    EXPECT_EQ(back->Source->Name, t.source);
  }
}

// ---------------------------------------------------------------------------------------------

TEST_F(TableSections, ATableComesBackWithEverySetting) {
  auto time = MakeColumn("Time", "0", 1, AxisX);
  auto list = MakeColumn("List", "*", 2);
  list->UnitText = "cm";
  // The name contains a colon, spaces and brackets and must serve as part of a section name
  // unchanged.
  auto table = MakeTable("A1 : Temperature sensor (Standard)", [&] {
    std::vector<std::unique_ptr<TColumnType>> v;
    v.push_back(std::move(time));
    v.push_back(std::move(list));
    return v;
  }());
  table->LineNumbers = false;
  table->ColumnLetters = true;
  table->Grid = true;
  table->KeepRatio = true;
  TColumnCollection& c = *table->Columns;
  // The background settings get values that mostly differ from one another, negative ones
  // included, so that two swapped keys would show up in the comparison.
  c.HasOld = true;
  c.OldXLabel = "x, old";
  c.OldYLabel = "y";
  c.OldShift = 1.5;
  c.OldColor = 4;
  c.OldWidth = 3;
  c.OldConnect = false;
  c.OldPoints = true;
  c.Oldaxis = 1;
  c.oldXmin = -1;
  c.OldXmax = 20;
  c.oldYmin = -2;
  c.OldYmax = 30;
  c.Oldkoefx = 1000;
  c.Oldkoefy = -1;
  TFontObject font;
  font.Name = "DejaVu Sans";
  font.CharSet = 238;
  font.Height = -11;
  font.Style = TFontObject::fsBold | TFontObject::fsItalic;
  font.Color = 0x00336699;
  font.Pitch = 2;
  table->SetFont(&font);
  Write([&](tBinaryConfigFile& f) { WriteTable(f, *table); });

  TActivityReadState& s = OpenForReading();
  const std::string section = TableSectionName(table->Name());
  // The section name is a prefix of 6 characters and the table's name of 34, neither shortened nor
  // altered.
  EXPECT_EQ(section.size(), 6u + 34u);
  // The default "?" tells a key written empty from a key not written. An empty text means no
  // source, and DefaultFor is null after reading.
  EXPECT_EQ(s.File->ReadString(section, "DefaultFor", "?"), "");
  EXPECT_EQ(s.File->ReadInteger(section, "Rows", 0), -1);
  ReadTable(s, table->Name());
  ASSERT_EQ(Tables.Count, 1);
  const TTable& t = *Tables.Table(0);
  EXPECT_EQ(t.Name(), table->Name());
  EXPECT_FALSE(t.LineNumbers);
  EXPECT_TRUE(t.ColumnLetters && t.Grid && t.KeepRatio);
  const TColumnCollection& b = *t.Columns;
  EXPECT_TRUE(b.HasOld);
  EXPECT_EQ(b.OldXLabel, "x, old");
  EXPECT_EQ(b.OldYLabel, "y");
  EXPECT_EQ(b.OldShift, 1.5);
  EXPECT_EQ(b.OldColor, 4);
  EXPECT_EQ(b.OldWidth, 3);
  EXPECT_FALSE(b.OldConnect);
  EXPECT_TRUE(b.OldPoints);
  EXPECT_EQ(b.Oldaxis, 1);
  EXPECT_EQ(b.oldXmin, -1);
  EXPECT_EQ(b.OldXmax, 20);
  EXPECT_EQ(b.oldYmin, -2);
  EXPECT_EQ(b.OldYmax, 30);
  EXPECT_EQ(b.Oldkoefx, 1000);
  EXPECT_EQ(b.Oldkoefy, -1);
  ASSERT_NE(t.Font, nullptr);
  EXPECT_EQ(t.Font->Name, "DejaVu Sans");
  EXPECT_EQ(t.Font->CharSet, 238);
  EXPECT_EQ(t.Font->Height, -11);
  EXPECT_EQ(t.Font->Style, font.Style);
  EXPECT_EQ(t.Font->Color, 0x00336699u);
  EXPECT_EQ(t.Font->Pitch, 2);
  ASSERT_EQ(b.Count, 2);
  // The casts are needed because Column is called here on a const collection; nothing is changed
  // through them.
  EXPECT_EQ(const_cast<TColumnCollection&>(b).Column(0)->Name, "Time");
  EXPECT_EQ(const_cast<TColumnCollection&>(b).Column(0)->AxisRole, AxisX);
  EXPECT_EQ(const_cast<TColumnCollection&>(b).Column(1)->UnitText, "cm");
  EXPECT_EQ(t.DefaultFor, nullptr);
  // The entry points at the table and the column held by Tables, not at copies, so it must not be
  // used after Tables has been freed. Only the "*" column is listed; the time column has no stored
  // list.
  ASSERT_EQ(s.WrittenTables.size(), 1u);
  EXPECT_EQ(s.WrittenTables[0].Table, &t);
  EXPECT_EQ(s.WrittenTables[0].ValueListColumns,
            std::vector<TColumnType*>{const_cast<TColumnCollection&>(b).Column(1)});
  EXPECT_TRUE(Boxes.empty());

  // Without a font of its own no font keys are written; the source of a default table is.
  table->SetFont(nullptr);
  table->DefaultFor = TextToChanDescription("3");
  table->Columns->FixedRows = 12;
  Write([&](tBinaryConfigFile& f) { WriteTable(f, *table); });
  // The file has been written afresh, so keys of the first version can't linger: the defaults
  // "none" and 99 prove that the font keys are absent.
  TActivityReadState& again = OpenForReading();
  EXPECT_EQ(again.File->ReadString(section, "FontName", "none"), "none");
  EXPECT_EQ(again.File->ReadInteger(section, "FontHeight", 99), 99);
  EXPECT_EQ(again.File->ReadString(section, "DefaultFor", ""), "3");
  EXPECT_EQ(again.File->ReadInteger(section, "Rows", 0), 12);
}

// A table that follows the measurement shows every bin of its histogram formulas, also once read
// back: the count comes from the checked formula, not from the file.
TEST_F(TableSections, AFollowingTableKeepsItsHistogramBinsAsRows) {
  auto table = MakeTable("H", [&] {
    std::vector<std::unique_ptr<TColumnType>> v;
    v.push_back(MakeColumn("x", "*", 1, AxisX));
    v.push_back(MakeColumn("n", "/histogram(x;0;1;20)", 2));
    return v;
  }());
  // Checking the formulas is also what makes the bin count known. The last argument of the
  // histogram is 20, and RowCount follows it without any current rows.
  EXPECT_EQ(table->Columns->FindBadFormula(true), -1);
  EXPECT_EQ(table->Columns->RowCount(), 20);
  Write([&](tBinaryConfigFile& f) { WriteTable(f, *table); });
  ReadTable(OpenForReading(), table->Name());
  ASSERT_EQ(Tables.Count, 1);
  // Right after reading, the formulas haven't been checked, so no bins count yet. ValidateFormulas
  // must run before the row count can be relied on.
  EXPECT_EQ(Tables.Table(0)->Columns->RowCount(), 0);
  EXPECT_TRUE(Tables.ValidateFormulas());
  // The bins do not turn the table into one with fixed rows; it still follows the measurement.
  EXPECT_EQ(Tables.Table(0)->Columns->FixedRows, -1);
  EXPECT_EQ(Tables.Table(0)->Columns->RowCount(), 20);
}

TEST_F(TableSections, SkippedAndDroppedTablesAreRecordedWithTheirValueListLines) {
  Write([](tBinaryConfigFile& f) {
    f.BeginSection(TableSectionName("Default"), -1);
    f.WriteString("DefaultFor", "1");
    f.WriteString("Column1", "l,,*,1");
    f.BeginSection(TableSectionName("Fixed"), -1);
    f.WriteInteger("Rows", 5);
    // Of the three sources in this table, "*" and "%" count as value lists and sensor 1 does not,
    // so two entries are expected for it.
    f.WriteString("Column1", "l,,*,1");
    f.WriteString("Column2", "m,,%,1");
    f.WriteString("Column3", "n,,1,1");
    f.BeginSection(TableSectionName("Broken"), -1);
    // The second line has 13 fields and makes the whole table fail. The third is still looked at,
    // because its value list would lie in the results as well and has to be passed over.
    f.WriteString("Column1", "l,,*,1");
    f.WriteString("Column2", "a,b,1,1,0,1,1,1,0,0,1,0,1");  // 13 fields
    f.WriteString("Column3", "m,,*,1");
    f.BeginSection(TableSectionName("Good"), -1);
    f.WriteString("Column1", "l,,*,1");
    f.WriteString("Column3", "m,,*,1");  // after the gap: not read
  });
  TActivityReadState& s = OpenForReading();
  // "Missing" has no section in the file. Reading it is no error and leaves an empty table.
  for (const char* name : {"Default", "Fixed", "Broken", "Good", "Missing"}) ReadTable(s, name);
  EXPECT_EQ(Boxes, (std::vector<Box>{{Lstr(12002), Lstr(12001), MessageBoxFlags::Exclamation},
                                     {"Broken", Lstr(216), MessageBoxFlags::Stop}}));
  ASSERT_EQ(Tables.Count, 2);
  TTable* good = Tables.FindTable("Good");
  ASSERT_NE(good, nullptr);
  EXPECT_EQ(good->Columns->Count, 1);
  ASSERT_NE(Tables.FindTable("Missing"), nullptr);  // a missing section is an empty table
  EXPECT_EQ(Tables.FindTable("Missing")->Columns->Count, 0);

  ASSERT_EQ(s.WrittenTables.size(), 5u);
  // Returns a copy of the entries for the table read at that position, counted from 0.
  const auto lines = [&](size_t i) { return s.WrittenTables[i].ValueListColumns; };
  EXPECT_EQ(s.WrittenTables[0].Table, nullptr);
  // One null entry: a list is there to be skipped, and no column takes it. An empty vector would
  // instead mean that the table has no list at all.
  EXPECT_EQ(lines(0), std::vector<TColumnType*>(1, nullptr));
  EXPECT_EQ(s.WrittenTables[1].Table, nullptr);
  EXPECT_EQ(lines(1), std::vector<TColumnType*>(2, nullptr));
  EXPECT_EQ(s.WrittenTables[2].Table, nullptr);
  EXPECT_EQ(lines(2), std::vector<TColumnType*>(2, nullptr));
  EXPECT_EQ(s.WrittenTables[3].Table, good);
  // Column3 lies behind a gap in the numbering, so its list is not recorded either; lines are
  // taken up to the first key not found.
  EXPECT_EQ(lines(3), std::vector<TColumnType*>{good->Column(0)});
  EXPECT_TRUE(lines(4).empty());
}

TEST_F(TableSections, ALineWithoutASourceIsAColumnWithoutSource) {
  // What the writer leaves for a manual-input column and for one without source.
  Write([](tBinaryConfigFile& f) {
    f.BeginSection(TableSectionName("T"), -1);
    // The source is an empty quoted field. The line still has its four fields, so the column is
    // kept with no source and no box appears.
    f.WriteString("Column1", "a,,\"\",2");
  });
  TActivityReadState& s = OpenForReading();
  ReadTable(s, "T");
  ASSERT_EQ(Tables.Count, 1);
  EXPECT_EQ(Tables.Table(0)->Columns->Column(0)->Kind(), ChanKind::NoSource);
  EXPECT_TRUE(Boxes.empty());
}

TEST_F(TableSections, TheFirstShownColumnWithoutAnAxisRoleBecomesTheXColumn) {
  // In the first case column a is hidden by its 12th field, so the role goes to b, and c stays on
  // the first y axis. In the last case both lines state x themselves, and neither is changed.
  const struct {
    std::vector<std::string> lines;
    std::vector<uint8_t> roles;
  } cases[] = {
      // Without the axis-role field: the first shown column is promoted.
      {{"a,,1,2,0,1,1,1,0,0,1,1", "b,,2,2,0,1,1,1,0,0,2,0", "c,,3,2"}, {AxisY1, AxisX, AxisY1}},
      {{"x,s,0,2"}, {AxisX}},
      // A line with the field: no promotion, the marks of the shorter lines become y.
      {{"a,,1,2,0,1,1,1,0,0,1,0,0,0,0,1", "b,,2,2"}, {AxisY2, AxisY1}},
      {{"a,,1,2,0,1,1,1,0,0,1,0,0,0,0,2", "b,,2,2,0,1,1,1,0,0,2,0,0,0,0,2"}, {AxisX, AxisX}},
  };
  // Each case gets a table name of its own, because Tables keeps the earlier ones and would not
  // take a second table of the same name.
  int n = 0;
  for (const auto& t : cases) {
    const std::string name = "T" + std::to_string(++n);
    Write([&](tBinaryConfigFile& f) {
      f.BeginSection(TableSectionName(name), -1);
      for (size_t i = 0; i < t.lines.size(); ++i) f.WriteString("Column" + std::to_string(i + 1), t.lines[i]);
    });
    ReadTable(OpenForReading(), name);
    TTable* table = Tables.FindTable(name);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->Columns->Count, static_cast<int32_t>(t.roles.size()));
    for (size_t i = 0; i < t.roles.size(); ++i)
      EXPECT_EQ(table->Column(static_cast<int32_t>(i))->AxisRole, t.roles[i]) << name << " column " << i;
  }
}

TEST_F(TableSections, ColumnNumbersInUseAreRenumberedAndANinthColumnIsLeftOut) {
  Write([](tBinaryConfigFile& f) {
    f.BeginSection(TableSectionName("T"), -1);
    // Every line has 1 in its 11th field, the column number, so from the second column on that
    // number is already taken.
    for (int i = 1; i <= 9; ++i)
      f.WriteString("Column" + std::to_string(i), "c" + std::to_string(i) + ",,*,1,0,1,1,1,0,0,1");
  });
  TActivityReadState& s = OpenForReading();
  ReadTable(s, "T");
  TTable* t = Tables.FindTable("T");
  ASSERT_NE(t, nullptr);
  // Eight columns is also the highest number the line format allows. The ninth is left out without
  // a box, and the rest of the table stays.
  ASSERT_EQ(t->Columns->Count, 8);
  for (int32_t i = 0; i < 8; ++i) {
    EXPECT_EQ(t->Column(i)->Number, i + 1);
    EXPECT_EQ(t->Column(i)->Name, "c" + std::to_string(i + 1));
  }
  // The ninth line's value list has no column to go to.
  ASSERT_EQ(s.WrittenTables[0].ValueListColumns.size(), 9u);
  EXPECT_EQ(s.WrittenTables[0].ValueListColumns[7], t->Column(7));
  EXPECT_EQ(s.WrittenTables[0].ValueListColumns[8], nullptr);
  EXPECT_TRUE(Boxes.empty());
}

TEST_F(TableSections, AnEmptyNameAndANameListedTwice) {
  Write([](tBinaryConfigFile& f) {
    f.BeginSection(TableSectionName("T"), -1);
    f.WriteString("Column1", "l,,*,1");
  });
  TActivityReadState& s = OpenForReading();
  // An empty name brings the stop box, yet it still gets an entry, which is why three are counted
  // below.
  ReadTable(s, "");
  EXPECT_EQ(Boxes, (std::vector<Box>{{"", Lstr(216), MessageBoxFlags::Stop}}));
  ReadTable(s, "T");
  // The name is in use now, so this read adds no table and shows no box.
  ReadTable(s, "T");
  EXPECT_EQ(Tables.Count, 1);
  ASSERT_EQ(s.WrittenTables.size(), 3u);
  EXPECT_NE(s.WrittenTables[1].Table, nullptr);
  // The repeated table points to nothing but still reports its one list, so that the reading of
  // the results passes over it and the lists behind it keep their places.
  EXPECT_EQ(s.WrittenTables[2].Table, nullptr);
  EXPECT_EQ(s.WrittenTables[2].ValueListColumns, std::vector<TColumnType*>(1, nullptr));
}

}  // namespace
