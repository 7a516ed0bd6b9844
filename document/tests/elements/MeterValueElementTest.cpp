// Value and meter read-outs: their defaults for every kind of source, names, digit counts, the
// refreshes from their sources, copies and the notices the main window hears.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "data/measurement/TimeUnits.h"
#include "document/tests/elements/ElementsFixture.h"
#include "foundation/text/LanguageFile.h"
#include "platform/rtl/Exceptions.h"

namespace {

// Builds value and meter read-outs from scripted sources and checks what they take from them at
// creation, on refresh, on connecting and on copying. Facts, display names and kind codes are
// registered with Know, after which CreateFor reads them; a test then alters the fixture's maps
// and calls RefreshFromSource to see which parts report a change. The box belongs to the activity,
// so OpenActivity comes before PlugSensor. What the main window heard collects in its Seen list,
// where code 0 marks a changed element and 1 one about to be freed.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

using Elements = ElementsFixture;

// The integer digits are counted on the cut-off absolute value: 9.99 has 1, and the minus of -40
// is not counted. NaN counts 2 and an infinity 1, so neither gives a useless width. The digit
// count takes the longer bound and adds the decimals.
TEST(ReadoutDigits, IntegerDigitsAndDigitCounts) {
  const struct {
    double x;
    int32_t digits;
  } integers[] = {{NaN, 2}, {0, 1}, {9.99, 1}, {-9.99, 1}, {10, 2}, {-40, 2}, {125, 3}, {1e308, 309},
                  {Inf, 1}, {-Inf, 1}};
  for (const auto& c : integers) EXPECT_EQ(IntegerDigits(c.x), c.digits) << c.x;

  // 125 needs 3 integer digits against 2 for -40, and 1 decimal makes 4.
  EXPECT_EQ(DigitCountFor(-40, 125, 1), 4);
  EXPECT_EQ(DigitCountFor(0, 9.5, -1), 3);  // unknown decimals count 2
  EXPECT_EQ(DigitCountFor(NaN, 5, 1), 3);   // a NaN bound counts 2 integer digits
  EXPECT_EQ(DigitCountFor(0, Inf, 0), 1);
  // 301 integer digits plus the largest int32 would overflow, so the sum stops at that maximum.
  EXPECT_EQ(DigitCountFor(0, 1e300, 2147483647), 2147483647);  // decimals from a file
}

// Each row gives a source with its facts and then the expected value element and meter. Missing
// decimals become 2, a missing range becomes 0 to 10, and a maximum below the minimum becomes the
// minimum plus 10, so 20 to 5 turns into 20 to 30. The two classes differ on a time channel: the
// value element keeps unit 0 and shows the clock text, while the meter takes the activity's unit
// plus 2.
TEST_F(Elements, DefaultsForEverySource) {
  const std::string clock = Lstr(792);
  const struct {
    const char* what;
    uint8_t timeUnit;  // of the activity
    TChanDescription source;
    TChannelInfo facts;
    // The meter's display follows this code. In the rows below 0, 2, 3 and 5 are taken as they
    // are, and 8 gives display 3.
    uint8_t kindCode;
    std::string name;  // as the main window shows the source
    // Not always the shown name plus the suffix: for a named channel the leading "VariableColumn"
    // text is dropped first.
    std::string elementName;
    // value element
    std::string quantity, unitText;
    int32_t decimals, digits;
    uint8_t valueTimeUnit;
    bool showQuantity, showUnit;
    // meter element
    double minimum, maximum;
    uint8_t meterTimeUnit;
    std::string meterUnitText;
    uint8_t display;
    int32_t meterDigits;
  } cases[] = {
      {"sensor", 1, Sensor(1), {-40, 125, 1, "Temperature", "C"}, 2, "Temperature", "Temperature" + Suffix(),
       "Temperature", "C", 1, 4, 0, true, true, -40, 125, 0, "C", 2, 4},
      {"sensor without quantity or decimals", 1, Sensor(2), {0, 9.5, -1, NotGivenMarker, "V"}, 8, "Voltage",
       "Voltage" + Suffix(), "", "V", 2, 3, 0, false, true, 0, 9.5, 0, "V", 3, 3},
      // The activity measures at 4 per second: times take 1 decimal.
      {"time in ms", 0, TimeChannel(), {0, 20000, 0, "Time", "ms"}, 5, "Time", "Time" + Suffix(),
       "Time", clock, 1, 6, 0, true, true, 0, 20000, 2, "ms", 5, 6},
      {"time in s", 1, TimeChannel(), {0, 600, 0, "Time", "s"}, 5, "Time", "Time" + Suffix(),
       "Time", clock, 1, 4, 0, true, true, 0, 600, 3, "s", 5, 4},
      {"time in min", 2, TimeChannel(), {0, 30, 0, "Time", "min"}, 5, "Time", "Time" + Suffix(),
       "Time", clock, 1, 3, 0, true, true, 0, 30, 4, "min", 5, 3},
      {"time interval", 1, TimeInterval(), {0, 2, 3, "Interval", "s"}, 8, "Interval", "Interval" + Suffix(),
       "Interval", "s", 3, 4, 3, true, true, 0, 2, 3, "s", 3, 4},
      {"named channel without facts", 1, Named("Speed"), {NaN, NaN, -1, "Speed", NotGivenMarker}, 8,
       LstrByName("VariableColumn") + " Speed", "Speed" + Suffix(), "Speed", "", 2, 4, 0, true, true, 0, 10, 0, "",
       3, 4},
      {"digital sensor", 1, Sensor(3), {0, 1, 0, "Door", NotGivenMarker}, 0, "Door", "Door" + Suffix(),
       "Door", "", 0, 1, 0, true, false, 0, 1, 0, "", 0, 1},
      {"range upside down", 1, Sensor(4), {20, 5, 0, "Force", "N"}, 3, "Force", "Force" + Suffix(),
       "Force", "N", 0, 2, 0, true, true, 20, 30, 0, "N", 3, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new activity brings a new, empty box, so the sensors are plugged in again for every row.
    // The elements made below are never inserted into a table, which keeps their names free of a
    // number.
    OpenActivity(c.timeUnit);
    PlugSensor(1, 1);
    PlugSensor(2, 1);
    PlugSensor(3, 0, {"closed", "open"});
    PlugSensor(4, 1);
    // The facts must be known before CreateFor, which reads them once at creation.
    Know(c.source, c.name, c.facts, c.kindCode);

    std::unique_ptr<TValueElement> v = TValueElement::CreateFor(&c.source);
    EXPECT_EQ(v->Name(), c.elementName);
    EXPECT_TRUE(v->IsConnected());
    EXPECT_TRUE(v->IsAutoName);
    EXPECT_EQ(Compare(v->Connection(), &c.source), 0);
    EXPECT_EQ(v->Quantity, c.quantity);
    EXPECT_EQ(v->UnitText(), c.unitText);
    EXPECT_EQ(v->Decimals, c.decimals);
    EXPECT_EQ(v->Digits, c.digits);
    EXPECT_EQ(v->DurationUnit, c.valueTimeUnit);
    EXPECT_EQ(v->ShowQuantity, c.showQuantity);
    EXPECT_EQ(v->ShowUnit, c.showUnit);
    EXPECT_FALSE(v->ScientificNotation);
    EXPECT_EQ(v->Fonts[BoxPart::Value]->Name, "Tahoma");
    EXPECT_TRUE(v->Boxes[BoxPart::Value].IsEmpty());

    std::unique_ptr<TMeterElement> m = TMeterElement::CreateFor(&c.source);
    EXPECT_EQ(m->Minimum, c.minimum);
    EXPECT_EQ(m->Maximum, c.maximum);
    EXPECT_EQ(m->DurationUnit, c.meterTimeUnit);
    EXPECT_EQ(m->UnitText(), c.meterUnitText);
    EXPECT_EQ(m->Display, c.display);
    // Only displays 2 and 3 are filled in the pointer's colour; the others start out white.
    EXPECT_EQ(m->FillColor, c.display == 2 || c.display == 3 ? m->PointerColor : 0xFFFFFFu);
    EXPECT_EQ(m->PointerColor, 0x0000FFu);
    EXPECT_EQ(m->DigitCount(), c.meterDigits);
    EXPECT_EQ(m->Fonts[BoxPart::Value]->Style, TFontObject::fsBold);
    EXPECT_EQ(m->Fonts[BoxPart::Unit]->Style, 0);
  }
}

// Creation by name needs neither source nor activity and falls back to 2 decimals, 4 digits and a
// range of 0 to 10.
TEST_F(Elements, ElementsWithoutSourceOrActivity) {
  // No activity: no table to be unique in, and the meter keeps no time unit of one.
  std::unique_ptr<TValueElement> v = TValueElement::Create("Display");
  EXPECT_EQ(v->Name(), "Display");
  EXPECT_EQ(v->Decimals, 2);
  EXPECT_EQ(v->Digits, 4);
  EXPECT_FALSE(v->IsAutoName);
  EXPECT_FALSE(v->IsConnected());
  EXPECT_EQ(v->GetConnectionName(), "????");
  // 4 digits with 2 decimals leave 2 integer digits, written as zeros behind a minus to give the
  // widest text. The "##" is a sample of its own.
  EXPECT_EQ(v->SampleTexts(BoxPart::Value), (std::vector<std::string>{"-00.00", "##"}));
  std::unique_ptr<TMeterElement> m = TMeterElement::Create("Dial");
  EXPECT_EQ(m->Minimum, 0);
  EXPECT_EQ(m->Maximum, 10);
  EXPECT_EQ(m->Display, 3);
  EXPECT_EQ(m->FillColor, m->PointerColor);
  EXPECT_FALSE(m->IsAutoName);
  EXPECT_FALSE(m->NeedsSign());
  EXPECT_EQ(TMeterElement::OwnerTable(), nullptr);

  const TChanDescription time = TimeChannel();
  Know(time, "Time", {0, 60, 0, "Time", "s"}, 5);
  // Its unit would come from the activity; with none open it stays 0 even though the source is a
  // time channel.
  EXPECT_EQ(TMeterElement::CreateFor(&time)->DurationUnit, 0);
}

// A name is made unique when the element is created, against the table of its own class in the
// current activity. The first element must therefore be inserted before the second is created, or
// both would get the same name.
TEST_F(Elements, NamesAreUniqueInTheActivitysTable) {
  TActivity& activity = OpenActivity();
  PlugSensor(1, 1);
  const TChanDescription s = Sensor(1);
  Know(s, "Temperature", {0, 100, 1, "Temperature", "C"});
  activity.ValueElements->InsertObject(TValueElement::CreateFor(&s));
  activity.ValueElements->InsertObject(TValueElement::CreateFor(&s));
  ASSERT_EQ(activity.ValueElements->Count, 2);
  EXPECT_EQ(activity.ValueElements->ItemAt(0)->Name(), "Temperature" + Suffix());
  EXPECT_EQ(activity.ValueElements->ItemAt(1)->Name(), "Temperature" + Suffix() + " (2)");
  // The meter table is another table.
  EXPECT_EQ(TMeterElement::CreateFor(&s)->Name(), "Temperature" + Suffix());

  // The table makes connected elements for a source through the element class.
  TFatElementWithDefaults* made = activity.MeterElements->FindOrAddForChannel(&s, true, nullptr);
  ASSERT_NE(dynamic_cast<TMeterElement*>(made), nullptr);
  // With false the table only searches, so getting the same pointer shows that the element was
  // stored and not made twice.
  EXPECT_EQ(activity.MeterElements->FindOrAddForChannel(&s, false, nullptr), made);
}

// IsAutoName is decided anew by each real renaming: a name equal to the source's display name sets
// it, any other clears it. While it is set, RenameFromSource carries the element along with its
// source.
TEST_F(Elements, RenamingDecidesWhetherTheNameFollowsTheSource) {
  TActivity& activity = OpenActivity();
  PlugSensor(1, 1);
  const TChanDescription s = Sensor(1);
  Know(s, "Temperature", {0, 100, 1, "Temperature", "C"});
  auto* v = static_cast<TValueElement*>(activity.ValueElements->FindOrAddForChannel(&s, true, nullptr));
  v->Rename("Room", true, true);
  EXPECT_FALSE(v->IsAutoName);
  // Set by hand against the present name, so that the next call shows whether a renaming to the
  // same name leaves early. If it did not, the flag would be cleared again.
  v->IsAutoName = true;
  v->Rename("Room", true, true);  // the present name: nothing happens
  EXPECT_TRUE(v->IsAutoName);
  v->Rename("Temperature", true, true);
  EXPECT_TRUE(v->IsAutoName);
  // Two notices for three calls: the renaming to the present name told nothing.
  EXPECT_EQ(MainWindow().Seen, (std::vector<TSeenElement>{{0, "Room"}, {0, "Temperature"}}));

  // Renaming after the source answers whether the name changed.
  EXPECT_FALSE(v->RenameFromSource(true));
  Names[Key(ChanKind::Sensor, 1, "")] = "Water";
  EXPECT_TRUE(v->RenameFromSource(false));
  EXPECT_EQ(v->Name(), "Water");
  // A name of its own clears the flag, and the source's next name no longer reaches the element.
  v->Rename("Mine", false, false);
  Names[Key(ChanKind::Sensor, 1, "")] = "Air";
  EXPECT_FALSE(v->RenameFromSource(true));
  EXPECT_EQ(v->Name(), "Mine");
}

// Two disconnected elements use the sensor at position 1, one under the source's own name and one
// called "Mine". After the move both point to position 4, but only the first takes the new display
// name.
TEST_F(Elements, AMovedSensorRenamesOnlyAutoNamedElements) {
  TActivity& activity = OpenActivity();
  PlugSensor(1, 1);
  PlugSensor(4, 1);
  const TChanDescription s = Sensor(1);
  Know(s, "Temperature", {0, 100, 1, "Temperature", "C"});
  Know(Sensor(4), "Temperature 2", {0, 100, 1, "Temperature", "C"});
  for (const char* name : {"Temperature", "Mine"}) {
    std::unique_ptr<TValueElement> e = TValueElement::CreateFor(&s);
    // Disconnecting keeps the source but ends the connection; NamesUsingSource would pass over
    // elements that are still connected.
    e->Disconnect();
    e->Rename(name, false, false);
    activity.ValueElements->InsertObject(std::move(e));
  }
  // What the main window does when the sensor moves from 1 to 4.
  for (int32_t i = 0; i < activity.ValueElements->Count; ++i) {
    TMeterValueElement* e = activity.ValueElements->ElementAt(i);
    // Source gives access to the element's own description, so this moves the element and leaves
    // the test's s at position 1, still usable to look for what remained there.
    e->Source()->Number = 4;
    if (e->IsAutoName) e->Rename(e->GetConnectionName(), false, false);
  }
  std::unique_ptr<TStringList> names = activity.ValueElements->NamesUsingSource(&s);
  // When no element uses the source the answer is null, not an empty list, so callers have to test
  // the pointer first.
  EXPECT_EQ(names, nullptr);
  const TChanDescription moved = Sensor(4);
  names = activity.ValueElements->NamesUsingSource(&moved);
  ASSERT_NE(names, nullptr);
  ASSERT_EQ(names->Count(), 2);
  EXPECT_EQ((*names)[0], "Mine");
  EXPECT_EQ((*names)[1], "Temperature 2");
}

TEST_F(Elements, NamesUsingSourceSkipsConnectedElements) {
  TActivity& activity = OpenActivity();
  PlugSensor(1, 1);
  const TChanDescription s = Sensor(1);
  Know(s, "Temperature", {0, 100, 1, "Temperature", "C"});
  // FindOrAddForChannel makes a connected element, which does not count as a user of its source
  // until it is disconnected.
  activity.MeterElements->FindOrAddForChannel(&s, true, nullptr);
  EXPECT_EQ(activity.MeterElements->NamesUsingSource(&s), nullptr);
  activity.MeterElements->ElementAt(0)->Disconnect();
  ASSERT_NE(activity.MeterElements->NamesUsingSource(&s), nullptr);
}

// Asking for the unit does more than copy a text: the element leaves minutes for the activity's
// seconds, and what depends on the unit, the decimals and digits or a meter's range, is taken
// again with it. Flags that leave the unit out keep the element's unit and convert only for
// counting digits.
TEST_F(Elements, ATimeChannelShownInMinutesSwitchesToTheActivitysUnit) {
  OpenActivity(1);  // seconds
  const TChanDescription time = TimeChannel();
  Know(time, "Time", {0, 600, 2, "Time", "s"}, 5);
  std::unique_ptr<TValueElement> v = TValueElement::CreateFor(&time);
  ASSERT_EQ(v->Digits, 4);  // 1 decimal at 4 samples per second
  v->SetDurationUnit(4);
  v->Units = "min";
  v->Boxes[BoxPart::Unit] = {0.7, 0.2, 0.2, 0.3, -1, 0.3};
  EXPECT_EQ(v->RefreshFromSource(SourceFact::Unit, true, false),
            PartBit(BoxPart::Value) | PartBit(BoxPart::Unit));  // the source's 2 decimals now, the unit
  EXPECT_EQ(v->DurationUnit, 3);
  EXPECT_EQ(v->Units, "s");
  EXPECT_EQ(v->Decimals, 2);
  // 600 has 3 integer digits, and the source's 2 decimals make 5; with the 1 decimal set at
  // creation there were 4.
  EXPECT_EQ(v->Digits, 5);
  // The notice still carries the name with its suffix, so it goes out before the refresh renames
  // the element after its source.
  EXPECT_EQ(MainWindow().Seen, (std::vector<TSeenElement>{{0, "Time" + Suffix()}}));

  // A meter keeps its range in the source's units: it comes as the source gives it.
  std::unique_ptr<TMeterElement> m = TMeterElement::CreateFor(&time);
  // Gives the meter a unit and a range unlike the source's, so that the refresh has something to
  // replace.
  m->SetDurationUnit(4);
  m->Minimum = 0;
  m->Maximum = 10;
  Facts[Key(ChanKind::Sensor, 0, "")] = {30, 600, 1, "Time", "s"};
  // Only the unit bit is compared; whether the value part changed as well is left open here.
  EXPECT_EQ(m->RefreshFromSource(SourceFact::Unit, false, false) & PartBit(BoxPart::Unit), PartBit(BoxPart::Unit));
  EXPECT_EQ(m->DurationUnit, 3);
  EXPECT_EQ(m->UnitText(), "s");
  EXPECT_EQ(m->Minimum, 30);
  EXPECT_EQ(m->Maximum, 600);
  EXPECT_EQ(m->MinimumInDisplayUnit(), 30);

  // Shown in the activity's unit already: the range is converted for the digits only.
  Facts[Key(ChanKind::Sensor, 0, "")] = {0, 6000, 1, "Time", "s"};
  EXPECT_EQ(v->RefreshFromSource(SourceFact::Maximum, false, false), PartBit(BoxPart::Value));
  // 6000 seconds need 4 integer digits, plus the element's 2 decimals. The source now says 1
  // decimal, but only the maximum was asked for.
  EXPECT_EQ(v->Digits, 6);
  v->SetDurationUnit(4);
  EXPECT_EQ(v->RefreshFromSource(SourceFact::Maximum, false, false), PartBit(BoxPart::Value));
  // 6000 seconds are 100 minutes: 3 integer digits and 2 decimals.
  EXPECT_EQ(v->Digits, 5);  // 100 minutes
  EXPECT_EQ(v->Decimals, 2);
}

// The result of a refresh is a set of bits for the parts whose look changed, to be laid out again.
// 0x1F asks for all the facts a value element takes. Facts that a source leaves open keep the
// element's old values.
TEST_F(Elements, ValueRefreshes) {
  OpenActivity();
  PlugSensor(1, 1);
  const TChanDescription s = Sensor(1);
  Know(s, "Temperature", {0, 99, 0, "Temperature", "C"});
  std::unique_ptr<TValueElement> v = TValueElement::CreateFor(&s);
  ASSERT_EQ(v->Digits, 2);

  // Decimals from 0 to 1 with the digits staying 2: the value part changed all the same.
  Facts[Key(ChanKind::Sensor, 1, "")] = {0, 9, 1, "Temperature", "C"};
  EXPECT_EQ(v->RefreshFromSource(0x1F, false, false), PartBit(BoxPart::Value));
  // 9 has 1 integer digit and there is now 1 decimal: 2 digits, as many as 99 had with none. A
  // check of Digits alone would miss this change.
  EXPECT_EQ(v->Digits, 2);
  EXPECT_EQ(v->Decimals, 1);

  // Missing facts are not taken: negative decimals, markers, NaN bounds alone.
  Facts[Key(ChanKind::Sensor, 1, "")] = {NaN, NaN, -1, NotGivenMarker, NotGivenMarker};
  EXPECT_EQ(v->RefreshFromSource(0x1F, false, false), 0);
  EXPECT_EQ(v->Quantity, "Temperature");
  EXPECT_EQ(v->Units, "C");
  EXPECT_EQ(v->Decimals, 1);
  EXPECT_EQ(v->Digits, 2);
  // A NaN bound counts 2 when the digits are recounted for the other one.
  Facts[Key(ChanKind::Sensor, 1, "")] = {NaN, 5, -1, "Heat", "K"};
  EXPECT_EQ(v->RefreshFromSource(0x1F, true, false),
            PartBit(BoxPart::Value) | PartBit(BoxPart::Quantity) | PartBit(BoxPart::Unit));
  // 2 for the NaN bound is more than 1 for the 5, and the decimal kept from before makes 3.
  EXPECT_EQ(v->Digits, 3);
  EXPECT_EQ(v->Quantity, "Heat");
  EXPECT_EQ(v->Units, "K");
  // Each refresh renamed the element after its source (unsorted, untold).
  EXPECT_EQ(MainWindow().Seen, (std::vector<TSeenElement>{{0, "Temperature"}}));
  // Only the facts the flags name.
  Facts[Key(ChanKind::Sensor, 1, "")] = {0, 5000, 3, "Mass", "g"};
  // The source changed in every respect, yet just the quantity is taken, so a later refresh with
  // the other flags still finds its differences.
  EXPECT_EQ(v->RefreshFromSource(SourceFact::Quantity, false, false), PartBit(BoxPart::Quantity));
  EXPECT_EQ(v->Units, "K");
  EXPECT_EQ(v->Digits, 3);
  // No flags: nothing, but the name follows the source.
  Names[Key(ChanKind::Sensor, 1, "")] = "Scale";
  EXPECT_EQ(v->RefreshFromSource(0, false, true), 0);
  EXPECT_EQ(v->Name(), "Scale");
}

// Once the box no longer knows the sensor, its facts are ignored and no part reports a change,
// even with every flag set. The name follows the source all the same.
TEST_F(Elements, ASensorGoneFromTheBoxChangesNothingButTheName) {
  OpenActivity();
  PlugSensor(1, 7);
  const TChanDescription s = Sensor(1);
  Know(s, "pH", {0, 14, 2, "pH", ""});
  std::unique_ptr<TValueElement> v = TValueElement::CreateFor(&s);
  std::unique_ptr<TMeterElement> m = TMeterElement::CreateFor(&s);
  const int32_t digits = v->Digits;
  // Emptying the map makes the box answer null for the sensor and for its window.
  Box().Sensors.clear();
  // These facts differ from the old ones in range, decimals, quantity and unit, so that any fact
  // taken by mistake would show in the checks below.
  Facts[Key(ChanKind::Sensor, 1, "")] = {0, 1000, 0, "Other", "x"};
  Names[Key(ChanKind::Sensor, 1, "")] = "Empty";
  EXPECT_EQ(v->RefreshFromSource(0x1F, true, false), 0);
  EXPECT_EQ(m->RefreshFromSource(0x3F, true, false), 0);
  EXPECT_EQ(v->Digits, digits);
  EXPECT_EQ(v->Quantity, "pH");
  EXPECT_EQ(m->Maximum, 14);
  EXPECT_EQ(v->Name(), "Empty");
  EXPECT_EQ(m->Name(), "Empty");
  // No notice went out although the refit flag was set, since no part had changed.
  EXPECT_TRUE(MainWindow().Seen.empty());

  // Scientific notation goes only for a sensor whose window the box still has.
  v->ScientificNotation = true;
  EXPECT_EQ(v->RefreshFromSource(0x1F, true, false), 0);
  EXPECT_TRUE(v->ScientificNotation);
}

// Conversion kind 7 does not show scientific notation and kind 1 does. The refresh looks at the
// kind whatever facts the flags name, and taking the notation away counts as a change of the value
// part.
TEST_F(Elements, ScientificNotationGoesForSensorsWithoutIt) {
  OpenActivity();
  PlugSensor(1, 7);
  const TChanDescription s = Sensor(1);
  Know(s, "pH", {0, 14, 2, "pH", ""});
  std::unique_ptr<TValueElement> v = TValueElement::CreateFor(&s);
  v->ScientificNotation = true;
  // No fact asked: it goes all the same, and the main window hears of it whatever refit says.
  EXPECT_EQ(v->RefreshFromSource(0, false, false), PartBit(BoxPart::Value));
  EXPECT_FALSE(v->ScientificNotation);
  EXPECT_EQ(MainWindow().Seen, (std::vector<TSeenElement>{{0, "pH" + Suffix()}}));

  v->ScientificNotation = true;
  // The quantity is asked for but has not changed, so the value bit comes from the notation alone.
  EXPECT_EQ(v->RefreshFromSource(SourceFact::Quantity, false, false), PartBit(BoxPart::Value));
  EXPECT_FALSE(v->ScientificNotation);

  // Changes the kind of the sensor already plugged in; its window object stays the same, so the
  // element still finds it.
  PlugSensor(1, 1);  // a kind that shows it
  v->ScientificNotation = true;
  EXPECT_EQ(v->RefreshFromSource(0, false, false), 0);
  EXPECT_TRUE(v->ScientificNotation);
}

TEST_F(Elements, MeterRefreshes) {
  OpenActivity();
  PlugSensor(1, 1);
  const TChanDescription s = Sensor(1);
  Know(s, "Force", {0, 10, 1, "Force", "N"});
  std::unique_ptr<TMeterElement> m = TMeterElement::CreateFor(&s);
  // Creation may leave the element marked as modified; cleared here, the mark can only come from
  // the refresh below.
  m->SetModified(false);

  Facts[Key(ChanKind::Sensor, 1, "")] = {20, 5, 1, "Force", "N"};
  // The range moves from 0 to 10 to 20 to 30, both with 2 integer digits and 1 decimal, so no part
  // needs a new layout. That the range did change shows in Modified and not in the result.
  EXPECT_EQ(m->RefreshFromSource(SourceFact::Minimum | SourceFact::Maximum, false, false), 0);  // 3 digits still
  EXPECT_EQ(m->Minimum, 20);
  EXPECT_EQ(m->Maximum, 30);
  EXPECT_TRUE(m->Modified());

  // Bit 32 alone takes nothing; the name follows.
  Facts[Key(ChanKind::Sensor, 1, "")] = {-100, 100, 3, "Weight", "kN"};
  EXPECT_EQ(m->RefreshFromSource(SourceFact::Range, false, false), 0);
  EXPECT_EQ(m->Minimum, 20);
  // 0x3F asks for the five facts and the range bit together. Quantity, unit and decimals all
  // differ now, so all three parts report a change.
  EXPECT_EQ(m->RefreshFromSource(0x3F, false, false),
            PartBit(BoxPart::Value) | PartBit(BoxPart::Quantity) | PartBit(BoxPart::Unit));
  EXPECT_EQ(m->Minimum, -100);
  EXPECT_EQ(m->Maximum, 100);
  // A sign is needed because the minimum is now below zero.
  EXPECT_TRUE(m->NeedsSign());
  EXPECT_EQ(m->Decimals, 3);
  EXPECT_EQ(m->UnitText(), "kN");
}

// The bounds are kept in seconds and converted only on the way in and out: 0.5 is shown as 500 in
// ms, and 250 entered in ms is stored as 0.25.
TEST_F(Elements, TimeIntervalRangeInTheElementsUnit) {
  OpenActivity();
  const TChanDescription interval = TimeInterval();
  Know(interval, "Interval", {0.5, 2, 3, "Interval", "s"});
  std::unique_ptr<TMeterElement> m = TMeterElement::CreateFor(&interval);
  m->SetDurationUnit(2);  // shown in ms
  EXPECT_EQ(m->MinimumInDisplayUnit(), 500);
  EXPECT_EQ(m->MaximumInDisplayUnit(), 2000);
  EXPECT_EQ(m->UnitText(), "ms");
  m->SetModified(false);
  // 500 ms is the stored 0.5 again, so the element must not be marked as modified for an entry
  // that changes nothing.
  m->SetMinimumFromDisplayUnit(500);
  EXPECT_FALSE(m->Modified());
  m->SetMinimumFromDisplayUnit(250);
  EXPECT_EQ(m->Minimum, 0.25);
  EXPECT_TRUE(m->Modified());

  std::unique_ptr<TValueElement> v = TValueElement::CreateFor(&interval);
  v->SetDurationUnit(2);
  EXPECT_EQ(v->RefreshFromSource(SourceFact::Maximum, false, false), PartBit(BoxPart::Value));
  // The 2 seconds are counted as shown, 2000, which gives 4 integer digits; with 3 decimals that
  // makes 7.
  EXPECT_EQ(v->Digits, 7);  // 2000 ms with 3 decimals
}

// UnitText computes the text from source and time unit, while Units is the stored copy.
// UpdateUnitText brings the copy in line and answers whether it had to change, so a second call in
// a row answers false.
TEST_F(Elements, UnitTextOfTimeSourcesAndItsUpdate) {
  OpenActivity(1);
  const TChanDescription time = TimeChannel();
  Know(time, "Time", {0, 600, 1, "Time", "s"}, 5);
  std::unique_ptr<TValueElement> v = TValueElement::CreateFor(&time);
  EXPECT_EQ(v->UnitText(), Lstr(792));
  EXPECT_TRUE(v->UpdateUnitText());
  EXPECT_EQ(v->Units, Lstr(792));
  EXPECT_FALSE(v->UpdateUnitText());
  v->SetDurationUnit(5);
  EXPECT_TRUE(v->UpdateUnitText());
  EXPECT_EQ(v->Units, "h");

  std::unique_ptr<TMeterElement> m = TMeterElement::CreateFor(&time);
  // With unit 0 a value element on a time channel shows the clock text, but a meter falls back to
  // its stored Units.
  m->SetDurationUnit(0);
  m->Units = "sec";
  EXPECT_EQ(m->UnitText(), "sec");  // a meter without a time unit keeps its text
  EXPECT_FALSE(m->UpdateUnitText());
}

// The sample texts are what a part may have to show at its widest. For a sensor with states the
// unit part lists the state texts, each with its number, and the value part a signed pattern of
// zeros.
TEST_F(Elements, SampleTexts) {
  OpenActivity(1);
  PlugSensor(3, 4, {"low", "high"});
  const TChanDescription digital = Sensor(3);
  Know(digital, "Switch", {0, 1, 0, "Switch", NotGivenMarker});
  std::unique_ptr<TValueElement> v = TValueElement::CreateFor(&digital);
  EXPECT_TRUE(v->HasDigitalSensorSource());
  EXPECT_EQ(v->SampleTexts(BoxPart::Unit), (std::vector<std::string>{"low (0)", "high (1)"}));
  EXPECT_EQ(v->SampleTexts(BoxPart::Quantity), (std::vector<std::string>{"Switch"}));
  EXPECT_EQ(v->SampleTexts(BoxPart::Value), (std::vector<std::string>{"-0", "##"}));
  // 3 lies beyond the last part; the answer is an empty list, not a failure.
  EXPECT_TRUE(v->SampleTexts(3).empty());
  v->ScientificNotation = true;
  v->Decimals = 2;
  // The scientific pattern has one integer digit, the decimals and an exponent, whatever the
  // number of digits.
  EXPECT_EQ(v->SampleTexts(BoxPart::Value)[0], "-0.00E+00");

  // Time sources: clock texts without a time unit, else the bounds in the element's unit.
  const TChanDescription time = TimeChannel();
  Know(time, "Time", {0, 4000, 1, "Time", "s"}, 5);
  std::unique_ptr<TValueElement> t = TValueElement::CreateFor(&time);
  t->Decimals = 1;
  // 4000 seconds are 1 hour, 6 minutes and 40 seconds. With no time unit the upper bound is
  // written as a clock text, with the decimal at its end.
  EXPECT_EQ(t->SampleTexts(BoxPart::Value), (std::vector<std::string>{"0.0", "1:06:40.0", "##"}));
  t->SetDurationUnit(4);
  // 4000 / 60 is 66.67, rounded to the 1 decimal.
  EXPECT_EQ(t->SampleTexts(BoxPart::Value), (std::vector<std::string>{"0.0", "66.7", "##"}));
  t->Decimals = 2000000000;  // from a file: written with at most 64
  // The text is "66", the point and 64 decimals, 67 characters. Without the limit a number from a
  // file would ask for a text of two thousand million characters.
  EXPECT_EQ(t->SampleTexts(BoxPart::Value)[1].size(), 2 + 1 + 64u);
  const TChanDescription interval = TimeInterval();
  Know(interval, "Interval", {0, 2, 3, "Interval", "s"});
  std::unique_ptr<TValueElement> i = TValueElement::CreateFor(&interval);
  i->SetDurationUnit(2);
  i->Decimals = 0;
  EXPECT_EQ(i->SampleTexts(BoxPart::Value), (std::vector<std::string>{"0", "2000", "##"}));
}

// Connecting to another source takes over its name, facts and range and throws away the layout
// made for the old one. Disconnecting leaves the source in place, so the element goes on measuring
// it.
TEST_F(Elements, ConnectAssignAndDisconnect) {
  TActivity& activity = OpenActivity();
  PlugSensor(1, 1);
  PlugSensor(2, 1);
  const TChanDescription one = Sensor(1), two = Sensor(2);
  Know(one, "Temperature", {0, 100, 1, "Temperature", "C"}, 2);
  Know(two, "Pressure", {900, 1100, 0, "Pressure", "hPa"}, 3);
  activity.MeterElements->InsertObject(TMeterElement::CreateFor(&one));
  auto* m = activity.MeterElements->ElementAt(0);
  // A box that is not empty, so that the checks below can tell whether Connect cleared it.
  m->Boxes[BoxPart::Value] = {0.1, 0.1, 0.5, 0.5, 0.35, 1.2};
  m->Connect(&two, true);
  EXPECT_EQ(m->Name(), "Pressure" + Suffix());
  EXPECT_TRUE(m->IsConnected());
  EXPECT_TRUE(m->Boxes[BoxPart::Value].IsEmpty());
  EXPECT_EQ(m->Boxes[BoxPart::Value].CenterX, -1);
  EXPECT_EQ(static_cast<TMeterElement*>(m)->Minimum, 900);
  EXPECT_EQ(Compare(m->Source(), &two), 0);
  m->Disconnect();
  EXPECT_EQ(m->Connection(), nullptr);
  EXPECT_NE(m->Source(), nullptr);
  EXPECT_TRUE(m->IsMeasured());

  std::unique_ptr<TMeterElement> copy = TMeterElement::Create("Copy");
  // Both flags are set opposite to a new element's defaults, or to the other element's state, to
  // show that Assign leaves them alone along with the name.
  copy->IsAutoName = true;
  copy->ColorsLocked = false;
  copy->Assign(*m);
  EXPECT_EQ(copy->Name(), "Copy");
  EXPECT_TRUE(copy->IsAutoName);
  EXPECT_FALSE(copy->ColorsLocked);
  EXPECT_EQ(Compare(copy->Source(), &two), 0);
  // Equal in content but another object: each element owns its description, so changing or freeing
  // one does not touch the other.
  EXPECT_NE(copy->Source(), m->Source());
  EXPECT_EQ(copy->Maximum, 1100);
  EXPECT_EQ(copy->Quantity, "Pressure");
  EXPECT_EQ(copy->Display, 3);

  // Another class: the common part is copied, then it raises.
  std::unique_ptr<TValueElement> v = TValueElement::Create("Value");
  // Assign across the two classes is not all or nothing: after the exception the target already
  // holds the common fields of the other element, here the quantity.
  EXPECT_THROW(v->Assign(*m), Exception);
  EXPECT_EQ(v->Quantity, "Pressure");
}

// An element can go in two ways, deleted from its table or freed together with the activity, and
// both must tell the main window with code 1, or it would keep a pointer to a freed element.
TEST_F(Elements, TheMainWindowLetsGoOfAnElementBeforeItIsFreed) {
  TActivity& activity = OpenActivity();
  activity.ValueElements->InsertObject(TValueElement::Create("One"));
  activity.MeterElements->InsertObject(TMeterElement::Create("Two"));
  activity.ValueElements->DeleteAndFree(static_cast<TObject*>(activity.ValueElements->ItemAt(0)));
  // Frees the activity with its tables, and so the meter still in one of them; its notice
  // therefore comes second.
  TActivity::SetCurrent(nullptr);
  EXPECT_EQ(MainWindow().Seen, (std::vector<TSeenElement>{{1, "One"}, {1, "Two"}}));
}

}  // namespace
