// The file form of the read-out tables: every item in its order, a round trip field for field,
// connected elements left out, and the older forms that files still hold.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "data/measurement/TimeUnits.h"
#include "document/elements/ConnectionText.h"
#include "document/settings/ProgramPaths.h"
#include "document/tests/elements/ElementsFixture.h"
#include "foundation/container/BinaryConfigFile.h"
#include "foundation/container/BinaryRecords.h"
#include "foundation/container/TemporaryFiles.h"
#include "foundation/services/Paths.h"

namespace {

// Saves value and meter tables to a configuration file, loads them again and compares the two, and
// feeds the loader sections written by hand to see what it makes of missing, older or impossible
// items. Hand-written content goes through Write, which closes the file, and then Open, which
// reads it; ReadOne joins both for a table of one element. Two pieces of global state steer how
// times are read, the current activity and the reading duration unit, so a test sets them before
// it loads and TearDown puts them back. Connected elements are left out when a table is saved,
// which is why the tests disconnect the elements they expect to find again.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
const std::string File = "\\elements.qxa";

// Element n of a table lives in its own section, named by the table's section, a zero byte and the
// number counted from 1, so "ValueElement", zero, "2" is the second saved value element. The zero
// byte has to be added as a std::string of length 1; inside a plain literal it would end the text.
std::string SubSection(const std::string& section, int n) { return section + std::string(1, '\0') + std::to_string(n); }

// The item names of a stored section, in their order.
std::vector<std::string> ItemNames(tBinaryConfigFile& file, const std::string& section) {
  // Walks the raw records instead of asking for items by name, because only this shows the order
  // in which they were written.
  TKestoMemoryStream& body = file.SectionStream(section, -1);
  std::vector<std::string> names;
  const char* bytes = body.Memory();
  // The loop runs only while a whole header still fits in the rest of the stream, so a short tail
  // is not read as a header.
  for (int64_t at = 0; at + static_cast<int64_t>(sizeof(TItemRecordHeader)) <= body.Size();) {
    TItemRecordHeader header;
    // The header is copied out because a record may start at any byte offset, where reading it in
    // place through a pointer could be misaligned.
    std::memcpy(&header, bytes + at, sizeof header);
    // The name follows the header and is taken by its length, with no terminator expected.
    // HeaderSize comes from the record itself, not from sizeof.
    names.emplace_back(bytes + at + header.HeaderSize, header.NameLength);
    // Length is the step to the next record; a zero here would keep the loop on the same record
    // for ever.
    if (header.Length == 0) break;
    at += header.Length;
  }
  return names;
}

// Builds the items that both kinds of element store, in file order: 7 plain ones, 9 for the fonts,
// 18 for the boxes, 3 more, the picture if there is one, and 4 at the end. That makes 41 without a
// picture and 42 with it. The order of the nested loops matters, since the test compares the lists
// position by position.
std::vector<std::string> CommonKeys(bool withPicture) {
  std::vector<std::string> keys = {"Name", "Quantity", "Units", "Decimals", "ShowQuantity", "ShowUnit",
                                   "BackgroundColor"};
  for (const char* font : {"QuantityFont", "ValueFont", "UnitFont"})
    for (const char* part : {"Color", "Name", "Style"}) keys.push_back(std::string(font) + part);
  // The boxes are stored as quantity, unit, value, while the fonts above go quantity, value, unit.
  // The two lists cannot share one loop.
  for (const char* rect : {"QuantityRect", "UnitRect", "ValueRect"})
    for (const char* part : {"left", "top", "width", "height", "CenterX", "widthToHeight"})
      keys.push_back(std::string(rect) + part);
  keys.insert(keys.end(), {"Connection", "IsAutoName", "ColorsLocked"});
  if (withPicture) keys.push_back("Picture");
  keys.insert(keys.end(), {"OrigPictureName", "BackgroundAlpha", "DurationUnit", "NewTimeUnit"});
  return keys;
}

// Adds a program folder with a Temp directory to the read-out fixture, plus helpers that write a
// file and read it back. Pictures stored in a file come out as temporary files, so the fixture
// keeps their names until TearDown deletes them.
class ElementFiles : public ElementsFixture {
protected:
  void SetUp() override {
    ElementsFixture::SetUp();
    ChangeProgramSettings([&](TProgramSettings& s) { s.ProgramFolder = "\\AppFlash\\KestoCE\\"; });
    fs::create_directories(Host("AppFlash/KestoCE/Temp"));
    InitTempNames(TempFolder, "no temporary name");
  }
  void TearDown() override {
    // The activity goes first, while the base fixture is still whole, and the base teardown runs
    // last. The reading duration unit is global and one test sets it to minutes; without the reset
    // later tests would convert times by it.
    TActivity::SetCurrent(nullptr);
    DeleteTemporaryFiles(extracted_);
    TemporaryFiles().Clear();
    SetReadingDurationUnit(0);
    ElementsFixture::TearDown();
  }

  // A file of hand-written element sections, the items in whatever form a test gives them.
  void Write(const std::function<void(tBinaryConfigFile&)>& items) {
    // The flag true opens the file for writing. It is closed before the method returns, so a
    // following Open finds complete content.
    tBinaryConfigFile file(File, true);
    items(file);
    file.Close();
  }
  std::unique_ptr<tBinaryConfigFile> Open() {
    // The list passed here takes the names of extracted files. It is a member, so it outlives each
    // file object that a test opens.
    auto file = std::make_unique<tBinaryConfigFile>(File, false, &extracted_);
    EXPECT_TRUE(file->IsOpen);
    return file;
  }
  // The one element of a table read back from a file with one sub-section.
  template <class Table>
  std::unique_ptr<Table> ReadOne(const std::function<void(tBinaryConfigFile&)>& items) {
    Write([&](tBinaryConfigFile& f) {
      // The element's section comes first and the table's own section with the count last; the
      // loader finds both by name. A default-constructed table serves only to supply the section
      // name.
      f.BeginSection(SubSection(Table().SectionName, 1), -1);
      items(f);
      f.BeginSection(Table().SectionName, -1);
      f.WriteInteger("Number", 1);
    });
    // The opened file is a temporary that is gone after this statement, so the returned table has
    // to stand on its own, without the file it came from.
    std::unique_ptr<Table> table = Table::Load(*Open());
    EXPECT_EQ(table->Count, 1);
    return table;
  }

  TStringList extracted_;
};

// Compares an original a with its read copy b, then checks three things of b alone: it is marked
// as loaded, shows its value and has no connection. Units and Picture are left to the caller,
// since both may rightly differ: a time source stores its computed unit text, and a picture comes
// back under another path.
void ExpectSameCommon(const TMeterValueElement& a, const TMeterValueElement& b) {
  EXPECT_EQ(a.Name(), b.Name());
  EXPECT_EQ(a.Quantity, b.Quantity);
  EXPECT_EQ(a.Decimals, b.Decimals);
  EXPECT_EQ(a.ShowQuantity, b.ShowQuantity);
  EXPECT_EQ(a.ShowUnit, b.ShowUnit);
  EXPECT_EQ(a.BackgroundColor, b.BackgroundColor);
  for (int p = 0; p < BoxPart::Count; ++p) {
    EXPECT_EQ(a.Fonts[p]->Color, b.Fonts[p]->Color) << p;
    EXPECT_EQ(a.Fonts[p]->Name, b.Fonts[p]->Name) << p;
    EXPECT_EQ(a.Fonts[p]->Style, b.Fonts[p]->Style) << p;
    EXPECT_EQ(a.Boxes[p], b.Boxes[p]) << p;
  }
  EXPECT_EQ(Compare(a.Source(), b.Source()), 0);
  EXPECT_EQ(a.IsAutoName, b.IsAutoName);
  EXPECT_EQ(a.ColorsLocked, b.ColorsLocked);
  EXPECT_EQ(a.OrigPictureName, b.OrigPictureName);
  EXPECT_EQ(a.BackgroundAlpha, b.BackgroundAlpha);
  EXPECT_EQ(a.DurationUnit, b.DurationUnit);
  EXPECT_TRUE(b.Loaded);
  EXPECT_TRUE(b.ShowValue);
  EXPECT_FALSE(b.IsConnected());
}

TEST_F(ElementFiles, BothTablesComeBackFieldForField) {
  TActivity& activity = OpenActivity(1);
  PlugSensor(1, 1);
  // The comma and the quotes in the channel's name make sure that the text form of a connection
  // can carry characters that might serve as its own separators.
  const TChanDescription sensor = Sensor(1), time = TimeChannel(), named = Named("Speed, \"fast\"");
  Know(sensor, "Temperature", {-40, 125, 1, "Temperature", "C"}, 2);
  Know(time, "Time", {0, 600, 1, "Time", "s"}, 5);
  Know(named, "Speed", {0, 50, 1, "Speed", "m/s"});
  Make("DataFlash/back.bmp", "BM picture bytes");

  auto& values = *activity.ValueElements;
  values.InsertObject(TValueElement::CreateFor(&sensor));  // connected: not saved
  std::unique_ptr<TValueElement> v = TValueElement::CreateFor(&named);
  // Without this the element would still count as connected and Save would pass over it.
  v->Disconnect();
  v->Rename("Speed display", false, false);
  v->Quantity = "v";
  v->Units = "km/h";
  v->Decimals = 3;
  v->Digits = 7;
  v->ScientificNotation = true;
  v->ShowQuantity = false;
  v->BackgroundColor = 0x123456;
  v->Fonts[BoxPart::Quantity]->Color = 0xFF00FF;
  v->Fonts[BoxPart::Value]->Name = "Courier";
  v->Fonts[BoxPart::Unit]->Style = TFontObject::fsItalic | TFontObject::fsUnderline;
  // The numbers include -1 as a centre that is not set and 1/3, which has no exact binary or
  // decimal form, so a store that rounded could show up in the comparison.
  v->Boxes = {TBoxRect{0.1, 0.2, 0.5, 0.4, 0.35, 1.25}, TBoxRect{0.1, 0.7, 0.3, 0.2, -1, 0.5},
              TBoxRect{0.65, 0.2, 0.25, 0.4, 0.775, 1.0 / 3}};
  v->ColorsLocked = false;
  v->Picture = "\\DataFlash\\back.bmp";
  v->OrigPictureName = "holiday.bmp";
  v->BackgroundAlpha = 128;
  values.InsertObject(std::move(v));
  // A time channel shown in minutes writes the minutes' text whatever its field holds.
  std::unique_ptr<TValueElement> clock = TValueElement::CreateFor(&time);
  clock->Disconnect();
  clock->SetDurationUnit(4);
  clock->Units = "old text";
  values.InsertObject(std::move(clock));

  auto& meters = *activity.MeterElements;
  std::unique_ptr<TMeterElement> m = TMeterElement::CreateFor(&sensor);
  m->Disconnect();
  m->Minimum = -5.5;
  m->Maximum = 25.25;
  m->PointerColor = 0x00FF00;
  m->FillColor = 0x0000FF;
  m->EmptyColor = 0x808080;
  m->Display = 7;
  m->ShowScale = false;
  m->IsAutoName = false;
  meters.InsertObject(std::move(m));
  meters.InsertObject(TMeterElement::CreateFor(&time));  // connected

  {
    // Both tables go into one file, one after the other, and must not disturb each other's
    // sections.
    tBinaryConfigFile file(File, true);
    values.Save(file);
    meters.Save(file);
    file.Close();
  }
  std::unique_ptr<tBinaryConfigFile> file = Open();
  // Sub-sections numbered by saved elements; every key in its order.
  EXPECT_EQ(file->ReadInteger("ValueElement", "Number", -1), 2);
  EXPECT_EQ(file->ReadInteger("MeterElement", "Number", -1), 1);
  EXPECT_EQ(file->ReadString(SubSection("ValueElement", 3), "Name", "none"), "none");
  std::vector<std::string> valueKeys = CommonKeys(true), meterKeys = CommonKeys(false);
  valueKeys.insert(valueKeys.end(), {"Digits", "ScientificNotation"});
  meterKeys.insert(meterKeys.end(), {"Minimum", "Maximum", "NewMinimum", "NewMaximum", "FillColor", "FillAlpha",
                                     "PointerColor", "PointerAlpha", "EmptyColor", "EmptyAlpha", "Display",
                                     "ShowScale"});
  // 42 common items with the picture and 2 of the value element make 44; a meter has 41 common
  // ones and 12 of its own, 53.
  EXPECT_EQ(valueKeys.size(), 44u);
  EXPECT_EQ(meterKeys.size(), 53u);  // no picture
  EXPECT_EQ(ItemNames(*file, SubSection("ValueElement", 1)), valueKeys);
  EXPECT_EQ(ItemNames(*file, SubSection("MeterElement", 1)), meterKeys);
  EXPECT_EQ(file->ReadString(SubSection("ValueElement", 2), "Units", ""), "min");
  EXPECT_EQ(file->ReadByte(SubSection("ValueElement", 2), "NewTimeUnit", 0), 4);
  EXPECT_EQ(file->ReadByte(SubSection("ValueElement", 2), "DurationUnit", 0), 4);

  std::unique_ptr<TValueFat> readValues = TValueFat::Load(*file);
  std::unique_ptr<TMeterFat> readMeters = TMeterFat::Load(*file);
  ASSERT_EQ(readValues->Count, 2);
  ASSERT_EQ(readMeters->Count, 1);
  // Inserted first, the connected element still stands at index 1, between "Speed display" and the
  // time channel, because the table orders by name. The saved elements are therefore those at 0
  // and 2, which the loop below pairs with 0 and 1 of the read table.
  ASSERT_EQ(values.ItemAt(1)->Name(), "Temperature" + Suffix());  // the connected one
  for (int i = 0; i < 2; ++i) {
    const auto& a = *static_cast<TValueElement*>(values.ElementAt(i == 0 ? 0 : 2));
    const auto& b = *static_cast<TValueElement*>(readValues->ElementAt(i));
    SCOPED_TRACE(a.Name());
    ExpectSameCommon(a, b);
    // The file holds the text UnitText gives, not the Units field: the clock's field says "old
    // text", yet "min" comes back.
    EXPECT_EQ(b.Units, a.UnitText());
    EXPECT_EQ(a.Digits, b.Digits);
    EXPECT_EQ(a.ScientificNotation, b.ScientificNotation);
  }
  const auto& pictured = *readValues->ElementAt(0);
  EXPECT_EQ(pictured.Name(), "Speed display");
  ASSERT_FALSE(pictured.Picture.empty());
  EXPECT_NE(pictured.Picture, "\\DataFlash\\back.bmp");  // the extracted copy
  std::string bytes;
  // Comparing the bytes shows that the picture's content travels inside the file and not just its
  // path.
  ASSERT_TRUE(platform::ReadWholeFile(pictured.Picture, bytes));
  EXPECT_EQ(bytes, "BM picture bytes");
  EXPECT_TRUE(readValues->ElementAt(1)->Picture.empty());

  const auto& a = *static_cast<TMeterElement*>(meters.ElementAt(0));
  const auto& b = *static_cast<TMeterElement*>(readMeters->ElementAt(0));
  ASSERT_EQ(a.Name(), "Temperature" + Suffix());
  ExpectSameCommon(a, b);
  EXPECT_EQ(b.Minimum, -5.5);
  EXPECT_EQ(b.Maximum, 25.25);
  EXPECT_EQ(b.PointerColor, a.PointerColor);
  EXPECT_EQ(b.FillColor, a.FillColor);
  EXPECT_EQ(b.EmptyColor, a.EmptyColor);
  EXPECT_EQ(b.Display, 7);
  EXPECT_FALSE(b.ShowScale);
  EXPECT_EQ(b.Units, "C");
}

TEST_F(ElementFiles, EmptyTablesWriteTheirCount) {
  TValueFat values;
  TMeterFat meters;
  {
    tBinaryConfigFile file(File, true);
    values.Save(file);
    meters.Save(file);
    file.Close();
  }
  std::unique_ptr<tBinaryConfigFile> file = Open();
  // Reading with a default of -1 proves that a zero was really written; a table that skipped its
  // section would give -1 here.
  EXPECT_EQ(file->ReadInteger("ValueElement", "Number", -1), 0);
  EXPECT_EQ(file->ReadInteger("MeterElement", "Number", -1), 0);
  EXPECT_EQ(TValueFat::Load(*file)->Count, 0);
  // Without the section: an empty table.
  Write([](tBinaryConfigFile& f) {
    // The 3 stands in a foreign section and must not be taken for the meter table's count.
    f.BeginSection("Other", -1);
    f.WriteInteger("Number", 3);
  });
  EXPECT_EQ(TMeterFat::Load(*Open())->Count, 0);
}

// Two scales of unit codes meet here. An activity counts 0 ms, 1 s, 2 min, 3 h, while an element
// uses 2 to 5 for the same units and 0 for none, so a meter that takes the activity's unit adds 2:
// activity 2 gives 4. Without "NewTimeUnit" a time interval reads as seconds (3) even if the older
// item says 5, and a sensor has no time unit at all.
TEST_F(ElementFiles, TimeUnitsOfOlderFiles) {
  const struct {
    const char* what;
    bool meter;
    int activityUnit;  // -1: no activity, the file's unit 2 (min)
    TChanDescription source;
    int durationUnit;  // -1: no item
    uint8_t expected;
  } cases[] = {
      {"value, time channel with its unit", false, 1, TimeChannel(), 4, 4},
      {"value, time channel without one", false, 1, TimeChannel(), -1, 0},
      {"value, time channel with unit 0", false, 1, TimeChannel(), 0, 0},
      {"meter, time channel without one: the activity's", true, 2, TimeChannel(), -1, 4},
      {"meter, time channel in an activity measuring in ms", true, 0, TimeChannel(), 0, 2},
      {"meter, time channel without an activity", true, -1, TimeChannel(), -1, 0},
      {"value, time interval", false, 1, TimeInterval(), 5, 3},
      {"meter, time interval", true, 1, TimeInterval(), -1, 3},
      {"sensor", true, 1, Sensor(1), 5, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the activity of the previous case, so that a case with -1 really runs without one.
    TActivity::SetCurrent(nullptr);
    if (c.activityUnit >= 0) OpenActivity(static_cast<uint8_t>(c.activityUnit));
    auto items = [&](tBinaryConfigFile& f) {
      f.WriteString("Connection", ChanDescriptionToText(&c.source));
      // Left out for -1 instead of written as some value, because a missing item and a stored 0
      // are separate cases.
      if (c.durationUnit >= 0) f.WriteByte("DurationUnit", static_cast<uint8_t>(c.durationUnit));
    };
    const uint8_t unit = c.meter ? ReadOne<TMeterFat>(items)->ElementAt(0)->DurationUnit
                                 : ReadOne<TValueFat>(items)->ElementAt(0)->DurationUnit;
    EXPECT_EQ(unit, c.expected);
  }
  // "NewTimeUnit" decides whenever it is there.
  OpenActivity(1);
  const TChanDescription interval = TimeInterval();
  // Without the newer item this interval would read as 3, and the older item says 5; only 6 shows
  // that "NewTimeUnit" was taken.
  const auto table = ReadOne<TMeterFat>([&](tBinaryConfigFile& f) {
    f.WriteString("Connection", ChanDescriptionToText(&interval));
    f.WriteByte("DurationUnit", 5);
    f.WriteByte("NewTimeUnit", 6);
  });
  EXPECT_EQ(table->ElementAt(0)->DurationUnit, 6);
}

// A missing minimum reads as 0 and a missing maximum as the minimum plus 10, so a minimum of 4
// alone gives 4 to 14. The newer pair wins over the older one unless it is NaN. Older ranges of
// time sources are in the element's unit and are converted: 1 to 2.5 minutes become 60 to 150 in
// an activity measuring in seconds, and 500 to 2000 ms become 0.5 to 2 for an interval.
TEST_F(ElementFiles, MeterRangesOfOlderFiles) {
  const struct {
    const char* what;
    TChanDescription source;
    std::function<void(tBinaryConfigFile&)> items;
    double minimum, maximum;
  } cases[] = {
      {"plain range", Sensor(1), [](tBinaryConfigFile& f) { f.WriteFloat("Minimum", 0), f.WriteFloat("Maximum", 35); },
       0, 35},
      {"no range", Sensor(1), [](tBinaryConfigFile&) {}, 0, 10},
      {"only a minimum", Sensor(1), [](tBinaryConfigFile& f) { f.WriteFloat("Minimum", 4); }, 4, 14},
      {"new range first", Sensor(1),
       [](tBinaryConfigFile& f) {
         f.WriteFloat("Minimum", 1), f.WriteFloat("Maximum", 2);
         f.WriteFloat("NewMinimum", -3), f.WriteFloat("NewMaximum", 3);
       },
       -3, 3},
      {"a NaN new minimum", Sensor(1),
       [](tBinaryConfigFile& f) {
         f.WriteFloat("Minimum", 1), f.WriteFloat("Maximum", 2);
         f.WriteFloat("NewMinimum", NaN);
       },
       1, 2},
      {"time in minutes, activity in seconds", TimeChannel(),
       [](tBinaryConfigFile& f) {
         f.WriteByte("NewTimeUnit", 4);
         f.WriteFloat("Minimum", 1), f.WriteFloat("Maximum", 2.5);
       },
       60, 150},
      {"time interval in ms", TimeInterval(),
       [](tBinaryConfigFile& f) {
         f.WriteByte("NewTimeUnit", 2);
         f.WriteFloat("Minimum", 500), f.WriteFloat("Maximum", 2000);
       },
       0.5, 2},
  };
  // One activity in seconds serves all the cases; the expected 60 and 150 depend on this unit.
  OpenActivity(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto table = ReadOne<TMeterFat>([&](tBinaryConfigFile& f) {
      f.WriteString("Connection", ChanDescriptionToText(&c.source));
      c.items(f);
    });
    const auto& m = *static_cast<TMeterElement*>(table->ElementAt(0));
    EXPECT_EQ(m.Minimum, c.minimum);
    EXPECT_EQ(m.Maximum, c.maximum);
  }

  // No activity: the file's time unit, here minutes, and no time unit of its own: seconds.
  TActivity::SetCurrent(nullptr);
  // This unit uses the activity's scale, so 2 means minutes. The stored 120 is in seconds (element
  // unit 3) and becomes 2.
  SetReadingDurationUnit(2);
  const TChanDescription time = TimeChannel();
  const auto table = ReadOne<TMeterFat>([&](tBinaryConfigFile& f) {
    f.WriteString("Connection", ChanDescriptionToText(&time));
    f.WriteByte("NewTimeUnit", 3);
    f.WriteFloat("Minimum", 120);
  });
  EXPECT_EQ(static_cast<TMeterElement*>(table->ElementAt(0))->Minimum, 2);
}

TEST_F(ElementFiles, MissingItemsGiveTheirDefaults) {
  // No activity is open here, so the defaults come from the loader alone and not from any source.
  const auto values = ReadOne<TValueFat>([](tBinaryConfigFile& f) {
    f.WriteString("Name", "Bare");
    f.WriteInteger("Decimals", 1);
  });
  const auto& v = *static_cast<TValueElement*>(values->ElementAt(0));
  EXPECT_EQ(v.Digits, 3);  // decimals + 2
  EXPECT_FALSE(v.ScientificNotation);
  EXPECT_EQ(v.Quantity, "");
  EXPECT_EQ(v.Units, "");
  EXPECT_TRUE(v.ShowQuantity);
  EXPECT_TRUE(v.ShowUnit);
  EXPECT_EQ(v.BackgroundColor, 0xFFFFFFu);
  for (int p = 0; p < BoxPart::Count; ++p) {
    EXPECT_EQ(v.Fonts[p]->Name, "Tahoma");
    EXPECT_EQ(v.Fonts[p]->Color, 0u);
    EXPECT_EQ(v.Fonts[p]->Style, 0);
    EXPECT_EQ(v.Boxes[p], TBoxRect{});
  }
  EXPECT_EQ(v.Source(), nullptr);
  EXPECT_FALSE(v.IsAutoName);
  EXPECT_TRUE(v.ColorsLocked);
  EXPECT_TRUE(v.Picture.empty());
  EXPECT_TRUE(v.OrigPictureName.empty());
  EXPECT_EQ(v.BackgroundAlpha, 255);

  const auto meters = ReadOne<TMeterFat>([](tBinaryConfigFile& f) { f.WriteInteger("BackgroundColor", 0x00AA00); });
  const auto& m = *static_cast<TMeterElement*>(meters->ElementAt(0));
  EXPECT_EQ(m.Name(), "???");
  EXPECT_EQ(m.FillColor, 0x00AA00u);  // the background's
  EXPECT_EQ(m.PointerColor, 0x0000FFu);
  EXPECT_EQ(m.EmptyColor, 0xFFFFFFu);
  EXPECT_EQ(m.Display, 3);
  EXPECT_TRUE(m.ShowScale);
  EXPECT_EQ(m.Fonts[BoxPart::Value]->Style, 0);  // no bold: a read element keeps the file's

  // "Display" keeps its low byte.
  const auto wide = ReadOne<TMeterFat>([](tBinaryConfigFile& f) { f.WriteInteger("Display", 0x1207); });
  EXPECT_EQ(static_cast<TMeterElement*>(wide->ElementAt(0))->Display, 7);
}

TEST_F(ElementFiles, MissingSubSectionsAndHostileCounts) {
  Write([](tBinaryConfigFile& f) {
    for (int i : {1, 3}) {
      f.BeginSection(SubSection("ValueElement", i), -1);
      f.WriteString("Name", "Element " + std::to_string(i));
    }
    f.BeginSection("ValueElement", -1);
    // Six elements are announced but only 1 and 3 exist, so 2, 4, 5 and 6 are missing. Three
    // elements result: one of defaults and the two real ones.
    f.WriteInteger("Number", 6);
    f.BeginSection("MeterElement", -1);
    f.WriteInteger("Number", 2000000000);
  });
  std::unique_ptr<tBinaryConfigFile> file = Open();
  // A missing sub-section gives an element of defaults named "???": the first is kept; the
  // later ones would be the same element, refused, and are not read at all.
  std::unique_ptr<TValueFat> values = TValueFat::Load(*file);
  ASSERT_EQ(values->Count, 3);
  EXPECT_EQ(values->ItemAt(0)->Name(), "???");
  // A missing number of decimals counts as 2, and the digits default to decimals plus 2, hence 4.
  EXPECT_EQ(static_cast<TValueElement*>(values->ElementAt(0))->Digits, 4);
  EXPECT_EQ(values->ItemAt(1)->Name(), "Element 1");
  EXPECT_EQ(values->ItemAt(2)->Name(), "Element 3");
  EXPECT_TRUE(MainWindow().Seen.empty());

  // Two thousand million missing sub-sections: one element read, not 65,535.
  static int loads;
  loads = 0;
  TMeterFat missing;
  missing.ElementLoader = [](tBinaryConfigFile& f, const std::string& section) -> std::unique_ptr<TMeterValueElement> {
    ++loads;
    return TMeterElement::Load(f, section);
  };
  missing.LoadElements(*file);
  EXPECT_EQ(loads, 1);
  ASSERT_EQ(missing.Count, 1);
  EXPECT_EQ(missing.ItemAt(0)->Name(), "???");

  // A count from a file drives no more than 65,535 loads.
  loads = 0;
  TMeterFat meters;
  meters.ElementLoader = [](tBinaryConfigFile&, const std::string&) -> std::unique_ptr<TMeterValueElement> {
    ++loads;
    return nullptr;
  };
  meters.LoadElements(*file);
  EXPECT_EQ(loads, 65535);

  Write([](tBinaryConfigFile& f) {
    f.BeginSection("MeterElement", -1);
    // A negative count gives an empty table instead of wrapping round to a huge number.
    f.WriteInteger("Number", -5);
  });
  EXPECT_EQ(TMeterFat::Load(*Open())->Count, 0);
}

}  // namespace
