// The file form of value and meter read-outs: one section per element, every item with its
// default, and the older forms of the time unit and of a meter's range.
#include <cmath>
#include <limits>

#include "data/measurement/TimeUnits.h"
#include "document/elements/MeterValueElement.h"
#include "document/elements/ConnectionText.h"
#include "foundation/container/BinaryConfigFile.h"
#include "foundation/services/Paths.h"
#include "foundation/text/CodePages.h"

namespace {

// The boxes and fonts by the key prefixes of their items, in the order of the items.
constexpr std::pair<const char*, int> kFontKeys[] = {
    {"QuantityFont", BoxPart::Quantity}, {"ValueFont", BoxPart::Value}, {"UnitFont", BoxPart::Unit}};
// The order here fixes only the order in which Save writes the boxes, with the unit ahead of the
// value, unlike the fonts above. LoadCommon asks for each item by its key.
constexpr std::pair<const char*, int> kRectKeys[] = {
    {"QuantityRect", BoxPart::Quantity}, {"UnitRect", BoxPart::Unit}, {"ValueRect", BoxPart::Value}};

// Written by files before the time unit had its own item.
constexpr uint8_t kNoNewTimeUnit = 99;

int32_t AsInteger(TColor Colour) { return static_cast<int32_t>(Colour); }

}  // namespace

// TValueElement::Save and TMeterElement::Save call this first and then add their own items without
// opening a section. The section begun here must therefore still be the open one when this
// returns.
void TMeterValueElement::Save(tBinaryConfigFile& AFile, const std::string& ASection) const {
  AFile.BeginSection(ASection, -1);
  AFile.WriteString("Name", Name());
  AFile.WriteString("Quantity", Quantity);
  // The shown text is stored, not the Units field: for a time source with a time unit, Units comes
  // back from the file as the text of that unit.
  AFile.WriteString("Units", UnitText());
  AFile.WriteInteger("Decimals", Decimals);
  AFile.WriteBool("ShowQuantity", ShowQuantity);
  AFile.WriteBool("ShowUnit", ShowUnit);
  AFile.WriteInteger("BackgroundColor", AsInteger(BackgroundColor));
  for (const auto& [prefix, part] : kFontKeys) {
    const std::string key = prefix;
    AFile.WriteInteger(key + "Color", AsInteger(Fonts[part]->Color));
    AFile.WriteString(key + "Name", Fonts[part]->Name);
    AFile.WriteByte(key + "Style", Fonts[part]->Style);
  }
  for (const auto& [prefix, part] : kRectKeys) {
    const std::string key = prefix;
    const TBoxRect& r = Boxes[part];
    AFile.WriteFloat(key + "left", r.left);
    AFile.WriteFloat(key + "top", r.top);
    AFile.WriteFloat(key + "width", r.width);
    AFile.WriteFloat(key + "height", r.height);
    AFile.WriteFloat(key + "CenterX", r.CenterX);
    AFile.WriteFloat(key + "widthToHeight", r.widthToHeight);
  }
  // A source of a kind without a text form is written as an empty text, so the element comes back
  // without a source.
  AFile.WriteString("Connection", ChanDescriptionToText(Source()));
  AFile.WriteBool("IsAutoName", IsAutoName);
  AFile.WriteBool("ColorsLocked", ColorsLocked);
  if (!Picture.empty()) AFile.WriteFileItem("Picture", Picture, smStored, "", "", false);
  AFile.WriteString("OrigPictureName", OrigPictureName);
  AFile.WriteByte("BackgroundAlpha", BackgroundAlpha);
  // The unit goes out under both keys. LoadCommon takes NewTimeUnit when it is there and turns to
  // DurationUnit only for a time channel without it.
  AFile.WriteByte("DurationUnit", DurationUnit);
  AFile.WriteByte("NewTimeUnit", DurationUnit);
}

// Read ahead of all other items, because Load needs the name to construct the element that
// LoadCommon then fills.
std::string TMeterValueElement::LoadedName(tBinaryConfigFile& AFile, const std::string& ASection) {
  return AFile.ReadString(ASection, "Name", MissingElementName);
}

// Must run before LoadOwn, which builds on Decimals, BackgroundColor, DurationUnit and the source
// read here. Fields are set directly, not through SetDefaults or Rename, so the stored IsAutoName
// stands as it was saved.
void TMeterValueElement::LoadCommon(tBinaryConfigFile& AFile, const std::string& ASection) {
  Quantity = AFile.ReadString(ASection, "Quantity", "");
  Units = AFile.ReadString(ASection, "Units", "");
  Decimals = AFile.ReadInteger(ASection, "Decimals", 2);
  ShowQuantity = AFile.ReadBool(ASection, "ShowQuantity", true);
  ShowUnit = AFile.ReadBool(ASection, "ShowUnit", true);
  BackgroundColor = static_cast<TColor>(AFile.ReadInteger(ASection, "BackgroundColor", 0xFFFFFF));
  for (const auto& [prefix, part] : kFontKeys) {
    const std::string key = prefix;
    auto font = std::make_unique<TFontObject>();
    // The file holds only colour, name and style of a font; the character set comes from the
    // running system's setting.
    font->CharSet = CurrentCharset();
    font->Color = static_cast<uint32_t>(AFile.ReadInteger(ASection, key + "Color", 0));
    font->Name = AFile.ReadString(ASection, key + "Name", "Tahoma");
    font->Style = AFile.ReadByte(ASection, key + "Style", 0);
    Fonts[part] = std::move(font);
  }
  for (const auto& [prefix, part] : kRectKeys) {
    const std::string key = prefix;
    TBoxRect& r = Boxes[part];
    r.left = AFile.ReadFloat(ASection, key + "left", 0.0);
    r.top = AFile.ReadFloat(ASection, key + "top", 0.0);
    r.width = AFile.ReadFloat(ASection, key + "width", 0.0);
    r.height = AFile.ReadFloat(ASection, key + "height", 0.0);
    r.CenterX = AFile.ReadFloat(ASection, key + "CenterX", -1.0);
    r.widthToHeight = AFile.ReadFloat(ASection, key + "widthToHeight", 0.0);
  }
  // Assigned directly because SetConnection would mark a freshly loaded element as modified. It
  // also has to precede the time unit below, whose fallbacks depend on the kind of source.
  connection_ = KeyTextToChanDescription(AFile.ReadString(ASection, "Connection", ""));
  IsAutoName = AFile.ReadBool(ASection, "IsAutoName", false);
  ColorsLocked = AFile.ReadBool(ASection, "ColorsLocked", true);
  Picture = AFile.ReadFileItem(ASection, "Picture");
  // The fallback is made from Picture, so Picture has to be read first.
  OrigPictureName = AFile.ReadString(ASection, "OrigPictureName", FileNameOf(Picture));
  BackgroundAlpha = AFile.ReadByte(ASection, "BackgroundAlpha", 255);

  // 99 lies outside the units 0 to 6 and so marks a missing item. Without it a time channel takes
  // the older DurationUnit, and if that is 0 too, AdoptActivityTimeUnit decides: a meter takes the
  // open activity's unit, a value element stays at 0. A time interval gets 3 (seconds), any other
  // source 0.
  const uint8_t unit = AFile.ReadByte(ASection, "NewTimeUnit", kNoNewTimeUnit);
  const TChanDescription* s = connection_.get();
  if (unit != kNoNewTimeUnit) {
    DurationUnit = unit;
  } else if (IsTimeChannel(s)) {
    DurationUnit = AFile.ReadByte(ASection, "DurationUnit", 0);
    if (DurationUnit == 0) AdoptActivityTimeUnit();
  } else {
    DurationUnit = s && s->Kind == ChanKind::TimeInterval ? 3 : 0;
  }
  ShowValue = true;
  Loaded = true;
}

void TValueElement::LoadOwn(tBinaryConfigFile& AFile, const std::string& ASection) {
  // Without a Digits item the count is two integer places plus the decimals: 2 decimals give 4.
  // The sum is made in 64 bits, since a Decimals near the 32-bit limit would overflow, and is then
  // capped.
  const int64_t digits = int64_t{Decimals} + 2;
  Digits = AFile.ReadInteger(ASection, "Digits", static_cast<int32_t>(std::min<int64_t>(digits, INT32_MAX)));
  ScientificNotation = AFile.ReadBool(ASection, "ScientificNotation", false);
}

void TValueElement::Save(tBinaryConfigFile& AFile, const std::string& ASection) const {
  TMeterValueElement::Save(AFile, ASection);
  AFile.WriteInteger("Digits", Digits);
  AFile.WriteBool("ScientificNotation", ScientificNotation);
}

void TMeterElement::LoadOwn(tBinaryConfigFile& AFile, const std::string& ASection) {
  // Older files hold the range in the element's time unit.
  const TChanDescription* s = Source();
  const double perSecond = ColumnTimeUnitFactor(DurationUnit);
  // Dividing by perSecond gives seconds, the unit a time interval's range is kept in; a time
  // channel's range goes on to the activity's unit. With 1/60 for minutes, a stored 2 becomes 120
  // seconds, and 120000 if the activity counts in milliseconds.
  auto fromOlder = [&](double m) {
    if (IsTimeChannel(s)) return m * ActivityTimeUnitFactor(ActivityTimeUnitInForce()) / perSecond;
    if (s && s->Kind == ChanKind::TimeInterval) return m / perSecond;
    return m;
  };
  // NaN marks a missing item, so that a stored 0 still counts as a value. Each bound chooses
  // between its new and older item separately.
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  const double minimum = AFile.ReadFloat(ASection, "NewMinimum", kNaN);
  Minimum = !std::isnan(minimum) ? minimum : fromOlder(AFile.ReadFloat(ASection, "Minimum", 0.0));
  const double maximum = AFile.ReadFloat(ASection, "NewMaximum", kNaN);
  if (!std::isnan(maximum)) {
    Maximum = maximum;
  } else {
    const double older = AFile.ReadFloat(ASection, "Maximum", kNaN);
    // Minimum is already in the source's units here, so the default span of 10 is added without
    // conversion: a minimum of 5 gives 15.
    Maximum = std::isnan(older) ? Minimum + 10 : fromOlder(older);
  }
  // Colour and opacity are separate items, and a missing opacity means fully opaque (255). The
  // fallback for the fill is the background colour LoadCommon has read.
  auto colour = [&](const char* key, const char* alphaKey, TColor fallback) {
    const auto value = static_cast<TColor>(AFile.ReadInteger(ASection, key, AsInteger(fallback)));
    return ColorWithAlpha(value, AFile.ReadByte(ASection, alphaKey, 255));
  };
  FillColor = colour("FillColor", "FillAlpha", BackgroundColor);
  PointerColor = colour("PointerColor", "PointerAlpha", 0x0000FF);
  EmptyColor = colour("EmptyColor", "EmptyAlpha", 0xFFFFFF);
  // Only the low byte is kept, as the field has eight bits: 259 is read as 3.
  Display = static_cast<uint8_t>(AFile.ReadInteger(ASection, "Display", 3) & 0xFF);
  ShowScale = AFile.ReadBool(ASection, "ShowScale", true);
}

void TMeterElement::Save(tBinaryConfigFile& AFile, const std::string& ASection) const {
  TMeterValueElement::Save(AFile, ASection);
  AFile.WriteFloat("Minimum", Minimum);
  AFile.WriteFloat("Maximum", Maximum);
  // LoadOwn takes this pair unconverted, as values in the source's units; it looks at the pair
  // above only where one of these is missing.
  AFile.WriteFloat("NewMinimum", Minimum);
  AFile.WriteFloat("NewMaximum", Maximum);
  AFile.WriteInteger("FillColor", AsInteger(ColorPart(FillColor)));
  AFile.WriteByte("FillAlpha", static_cast<uint8_t>(AlphaPart(FillColor)));
  AFile.WriteInteger("PointerColor", AsInteger(ColorPart(PointerColor)));
  AFile.WriteByte("PointerAlpha", static_cast<uint8_t>(AlphaPart(PointerColor)));
  AFile.WriteInteger("EmptyColor", AsInteger(ColorPart(EmptyColor)));
  AFile.WriteByte("EmptyAlpha", static_cast<uint8_t>(AlphaPart(EmptyColor)));
  AFile.WriteInteger("Display", Display);
  AFile.WriteBool("ShowScale", ShowScale);
}
