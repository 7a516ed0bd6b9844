/*
 * Keeps value and meter read-outs in step with their data source and sizes their text boxes.
 * SourceFacts asks the main window's services for range, decimals, quantity and unit; SetDefaults
 * fills an element from them, and RefreshFromSource later takes only the flagged ones and passes
 * the changed parts to FinishRefresh. Fitting runs from FitBoxes through SampleTexts, which lists
 * what a box must hold, to TextWidthFor, which measures it. Time sources have two units, the one
 * their facts come in and the shown one in DurationUnit, and values are converted between them.
 * The connection must be set before the defaults, which read it.
 */
#include "document/elements/MeterValueElement.h"

#include <algorithm>
#include <cmath>

#include "data/measurement/TimeUnits.h"
#include "data/tables/SourceNames.h"
#include "data/tables/TableNotices.h"
#include "document/current/BoxWindowServices.h"
#include "document/current/CurrentActivity.h"
#include "foundation/services/MainWindowServices.h"
#include "foundation/text/LanguageFile.h"
#include "foundation/conversion/NumberText.h"
#include "platform/rtl/Exceptions.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"

namespace {

// The decimals a sample text is written with: a count from a file may be anything.
constexpr int32_t kMostSampleDecimals = 64;

TActivityBoxWindow* ActivityBox() {
  TCurrentActivity* activity = CurrentDocumentActivity();
  return activity ? activity->ActivityBoxWindow() : nullptr;
}

bool IsTimeInterval(const TChanDescription* S) { return S && S->Kind == ChanKind::TimeInterval; }

// The on-box window of an interface sensor (not the time channel); nil when none.
TObject* SensorWindowOf(const TChanDescription* S) {
  if (!S || S->Kind != ChanKind::Sensor || S->Number == 0) return nullptr;
  TActivityBoxWindow* box = ActivityBox();
  return box ? box->SensorWindowAt(S->Number) : nullptr;
}

// The activity's time unit (0 ms, 1 s, 2 min, 3 h); the file's while none is open.
uint8_t ActivityUnit() { return ActivityTimeUnitInForce(); }

void SendElementNotice(platform::WPARAM WParam, TObject* Element) {
  platform::SendMessage(MainWindowHandle(), platform::WM_ITEM_CHANGED, WParam,
                        std::make_unique<TTableNotice>(TableIdentity(Element)));
}

}  // namespace

// Unknown facts keep NaN, -1 and the not-given marker. Refreshes and defaults ask without
// normalising, because they must tell a missing fact from a real one before they overwrite
// anything.
TSourceFacts SourceFacts(const TChanDescription* ASource, bool ANormalise) {
  TSourceFacts facts;
  // Without the main window's services nothing is known, as for a source without facts.
  if (ASource && ShellServices()->ChannelInfo) {
    const TChannelInfo info = ChannelInfo(ASource->Kind, ASource->Number, ASource->Name);
    facts.Minimum = info.Minimum;
    facts.Maximum = info.Maximum;
    facts.Decimals = info.Decimals;
    facts.Quantity = info.Name;
    facts.Unit = info.UnitText;
  }
  if (ANormalise) NormalizeColumnDefaults(facts.Quantity, facts.Unit, facts.Minimum, facts.Maximum, facts.Decimals);
  return facts;
}

// The sign is not counted. 9.99 gives 1, 10 gives 2, and 1234.5 has a logarithm of about 3.09, so
// 3 + 1 = 4. The test against 10 also keeps 0 away from the logarithm, which would be minus
// infinity.
int32_t IntegerDigits(double X) {
  if (std::isnan(X)) return 2;
  const double magnitude = std::fabs(X);
  if (magnitude < 10) return 1;
  const double digits = std::floor(std::log10(magnitude)) + 1;
  return std::isfinite(digits) ? static_cast<int32_t>(digits) : 1;
}

// A range of 0 to 250 with 1 decimal needs 1 + 3 = 4 places. With nothing known (NaN bounds, -1
// decimals) it is 2 + 2 = 4. The sum is made in 64 bits because the decimals may come from a file.
int32_t DigitCountFor(double AMinimum, double AMaximum, int32_t ADecimals) {
  const int64_t decimals = ADecimals < 0 ? 2 : ADecimals;
  const int64_t count = decimals + std::max(IntegerDigits(AMaximum), IntegerDigits(AMinimum));
  return static_cast<int32_t>(std::min<int64_t>(count, std::numeric_limits<int32_t>::max()));
}

double TextWidthFor(TFontObject& AFont, double AHeight, const std::vector<std::string>& ATexts) {
  if (ATexts.empty() || !std::isfinite(AHeight)) return 0.0;
  // A height from a file may be anything: the pixels stay an int.
  constexpr double kMost = std::numeric_limits<int32_t>::max();
  // A height of 12.5 is measured at 12500 pixels and the width divided by 1000 again, which keeps
  // the rounding to whole pixels small against the result. The bounds are symmetric so that the
  // cast to int cannot overflow either way.
  AFont.Height = static_cast<int32_t>(std::clamp(std::round(AHeight * 1000.0), -kMost, kMost));
  TFontServices* services = FontServices();
  if (!services) return 0.0;
  const platform::HDC dc = services->CreateMemoryContext();
  const platform::HFONT font = CreateFontFromObject(AFont);
  const platform::HFONT previous = services->SelectFont(dc, font);
  int32_t widest = 0;
  for (const std::string& text : ATexts)
    widest = std::max(widest, TextExtent(dc, text, static_cast<int>(std::min<size_t>(text.size(), INT32_MAX))).Width);
  // The earlier font goes back first: a GDI font must not be deleted while it is selected into a
  // device context.
  services->SelectFont(dc, previous);
  if (font) services->DeleteFont(font);
  services->DeleteMemoryContext(dc);
  return widest / 1000.0;
}

// --- TMeterValueElement ---------------------------------------------------------------------

TMeterValueElement::TMeterValueElement(const std::string& AName) : TFatElementWithDefaults("", AName) {
  // Save, Assign and FitBoxes use the fonts without a nil check, so every part needs one from the
  // start.
  for (auto& font : Fonts) font = std::make_unique<TFontObject>();
}

TMeterValueElement::~TMeterValueElement() {
  // The panes let go of the element before any of it is freed.
  SendElementNotice(1, this);
}

// Marks the element modified even when the new source equals the old one. BindSource and
// LoadCommon set the field directly and so leave that flag alone.
void TMeterValueElement::SetConnection(std::unique_ptr<TChanDescription> ASource) {
  connection_ = std::move(ASource);
  SetModified(true);
}

// For an element still being made: Made calls this before SetDefaults, which reads the source.
// Connect is the counterpart for an existing element and also resets boxes and name.
void TMeterValueElement::BindSource(const TChanDescription* ASource) {
  connection_ = Clone(ASource);
  Connected = true;
}

// Runs before the element exists, so there is none to hand to UniqueName; Connect passes its own.
// Without a table the name is used as it is.
std::string TMeterValueElement::NameFor(TFAT* AOwner, const TChanDescription* ASource) {
  const std::string name = DefaultNameOfSource(ASource);
  return AOwner ? AOwner->UniqueName(name, nullptr) : name;
}

// The source comes first because SetDefaults reads it. SetDefaults turns IsAutoName on for a
// source, and Rename then decides it anew if the name changes: a name UniqueName made different
// from the display name turns it off, and the element no longer follows its source.
void TMeterValueElement::Connect(const TChanDescription* ASource, bool ARePosition) {
  SetConnection(Clone(ASource));
  SetDefaults();
  ResetBoxes();
  std::string name = DefaultNameOfSource(ASource);
  if (TFAT* owner = OwnerCollection()) name = owner->UniqueName(name, this);
  Rename(name, ARePosition, false);
  Connected = true;
}

void TMeterValueElement::Rename(const std::string& AName, bool AReSort, bool ANotify) {
  // An unchanged name returns before IsAutoName is touched, so renaming to the same text cannot
  // switch the following of the source on or off.
  if (AName == Name()) return;
  IsAutoName = AName == GetConnectionName();
  TFatElementWithDefaults::Rename(AName, AReSort, ANotify);
}

bool TMeterValueElement::IsMeasured() const { return connection_ && ::IsMeasured(connection_.get()); }

void TMeterValueElement::Assign(const TMeterValueElement& AOther) {
  SetConnection(Clone(AOther.Source()));
  Quantity = AOther.Quantity;
  Units = AOther.Units;
  Decimals = AOther.Decimals;
  ShowValue = AOther.ShowValue;
  ShowQuantity = AOther.ShowQuantity;
  ShowUnit = AOther.ShowUnit;
  // Only colour, name and style are copied into this element's own font objects; their character
  // set and height stay, the height being set anew at each measurement.
  for (int p = 0; p < BoxPart::Count; ++p) {
    Fonts[p]->Color = AOther.Fonts[p]->Color;
    Fonts[p]->Name = AOther.Fonts[p]->Name;
    Fonts[p]->Style = AOther.Fonts[p]->Style;
  }
  BackgroundColor = AOther.BackgroundColor;
  Boxes = AOther.Boxes;
  Picture = AOther.Picture;
  BackgroundAlpha = AOther.BackgroundAlpha;
  OrigPictureName = AOther.OrigPictureName;
  DurationUnit = AOther.DurationUnit;
  Connected = AOther.Connected;
}

// Passes the display name itself to Rename, so IsAutoName stays true and the element goes on
// following its source.
bool TMeterValueElement::RenameFromSource(bool AFlag) {
  if (!IsAutoName) return false;
  const std::string before = Name();
  Rename(GetConnectionName(), AFlag, AFlag);
  return Name() != before;
}

std::string TMeterValueElement::GetConnectionName() const {
  return connection_ ? ChanDescriptionName(connection_.get(), false) : "????";
}

// This matters for time sources, whose text derives from DurationUnit; for other sources UnitText
// is Units itself and the answer is false. No notice is sent from here.
bool TMeterValueElement::UpdateUnitText() {
  std::string text = UnitText();
  if (text == Units) return false;
  Units = std::move(text);
  FitBoxes(PartBit(BoxPart::Unit));
  return true;
}

bool TMeterValueElement::HasDigitalSensorSource() const {
  TObject* window = SensorWindowOf(connection_.get());
  if (!window) return false;
  // The box cannot be nil here, since SensorWindowOf has just found the window through it.
  const uint8_t kind = ActivityBox()->ConversionKind(window);
  return kind == 0 || kind == 4;
}

bool TMeterValueElement::SourceSensorMissing() const {
  const TChanDescription* s = connection_.get();
  // The time channel is built in: it is there with or without a box.
  if (!s || s->Kind != ChanKind::Sensor || s->Number == 0) return false;
  TActivityBoxWindow* box = ActivityBox();
  // Without a box every interface sensor counts as missing. The refreshes then take no facts, so
  // the element keeps its last range and texts until the sensor is back.
  return !box || !box->SensorAt(s->Number);
}

std::vector<std::string> TMeterValueElement::SampleTexts(int APart) const {
  const TChanDescription* s = connection_.get();
  switch (APart) {
    case BoxPart::Value: {
      // Ordinary values are sized by a mask built from sign, digits and decimals. A time may be
      // shown as a clock text, which no digit mask describes, so its actual bounds are written out
      // instead. The \"##\" sets a least width for both.
      if (!IsTimeSource(s)) return {ValueMask(NeedsSign(), DigitCount(), Decimals, IsScientific()), "##"};
      const TSourceFacts facts = SourceFacts(s, true);
      // Bounds of a time channel are in the activity's unit, those of a time interval in seconds
      // (unit 1). Dividing by this factor gives seconds, from which the shown unit follows: 60000
      // in milliseconds is 60 s, or 1 when shown in minutes.
      const double perSecond = ActivityTimeUnitFactor(IsTimeChannel(s) ? ActivityUnit() : 1);
      const int32_t decimals = std::min(Decimals, kMostSampleDecimals);
      auto text = [&](double bound) {
        if (DurationUnit == 0) return SecondsToTimeText(bound / perSecond, decimals, false);
        return FloatToText(bound * ColumnTimeUnitFactor(DurationUnit) / perSecond, 0, decimals);
      };
      return {text(facts.Minimum), text(facts.Maximum), "##"};
    }
    case BoxPart::Quantity:
      return {Quantity};
    case BoxPart::Unit:
      // A digital sensor's unit box shows state texts, so it must be wide enough for those and not
      // for the unit.
      if (HasDigitalSensorSource()) return ActivityBox()->StateTexts(SensorWindowOf(s), true);
      return {UnitText()};
    default:
      return {};
  }
}

// Each width is measured at the current height of its box. TextWidthFor leaves the part's font
// object at the enlarged measuring height.
void TMeterValueElement::FitBoxes(TBoxParts AParts) {
  FitBoxLayout(Boxes, PartsShown(), Neighbours, AParts,
               [this](int part) { return TextWidthFor(*Fonts[part], Boxes[part].height, SampleTexts(part)); });
}

void TMeterValueElement::ResetBoxes() { Boxes = TBoxRects{}; }

// Needs the connection in place. Without a source it answers false and leaves AFacts, Quantity,
// Units and DurationUnit as they were.
bool TMeterValueElement::SetCommonDefaults(TSourceFacts& AFacts) {
  for (auto& font : Fonts) font = CreateDefaultFont();
  BackgroundColor = 0xFFFFFF;
  Picture.clear();
  OrigPictureName.clear();
  BackgroundAlpha = 255;
  ShowValue = ShowQuantity = ShowUnit = true;
  ColorsLocked = true;
  const TChanDescription* s = connection_.get();
  if (!s) {
    IsAutoName = false;
    Decimals = 2;
    return false;
  }
  // Taken raw, because the tests below look for the not-given marker to hide a text; normalising
  // has to wait until they are done.
  AFacts = SourceFacts(s, false);
  Quantity = AFacts.Quantity;
  Units = AFacts.Unit;
  Decimals = AFacts.Decimals;
  DurationUnit = IsTimeInterval(s) ? 3 : 0;
  if (IsTimeChannel(s)) Decimals = CurrentTimeDecimals(DurationUnit);
  if (HasDigitalSensorSource() && Units == NotGivenMarker) {
    ShowUnit = false;
    Units.clear();
  }
  if (Quantity == NotGivenMarker) {
    ShowQuantity = false;
    Quantity.clear();
  }
  // The decimals are normalised in the element's own field, not in AFacts. Callers must therefore
  // combine the range in AFacts with Decimals, as TValueElement::SetDefaults does.
  NormalizeColumnDefaults(Quantity, Units, AFacts.Minimum, AFacts.Maximum, Decimals);
  IsAutoName = true;
  return true;
}

TBoxParts TMeterValueElement::RefreshTexts(const TSourceFacts& AFacts, uint32_t AFlags, bool AFromZero) {
  TBoxParts changes = 0;
  if ((AFlags & SourceFact::Quantity) && AFacts.Quantity != NotGivenMarker) {
    if (AFacts.Quantity != Quantity) changes |= PartBit(BoxPart::Quantity);
    Quantity = AFacts.Quantity;
  }
  if ((AFlags & SourceFact::Unit) && AFacts.Unit != NotGivenMarker) {
    const TChanDescription* s = connection_.get();
    if (!IsTimeChannel(s)) {
      if (AFacts.Unit != UnitText()) changes |= PartBit(BoxPart::Unit);
      Units = AFacts.Unit;
    } else {
      const uint8_t unit = ActivityToColumnTimeUnit(ActivityUnit());
      // A value element passes AFromZero as false, so one shown as a clock text (0) keeps that
      // form, while a meter passes true and takes a unit. If the activity goes from seconds to
      // minutes, a shown 3 becomes 4 in both.
      if (DurationUnit != unit && (AFromZero || DurationUnit != 0)) {
        changes |= PartBit(BoxPart::Unit);
        // The unit must be set before UnitText is asked, since the text is made from it.
        SetDurationUnit(unit);
        Units = UnitText();
      }
    }
  }
  return changes;
}

// The boxes are refitted before the notice, so the main window finds the new layout when it hears
// of the change. The rename does not depend on AChanges or ARefit: a source may have a new name
// while its facts are the same.
void TMeterValueElement::FinishRefresh(TBoxParts AChanges, bool ARefit, bool ARenameFlag) {
  if (AChanges && ARefit) {
    FitBoxes(AChanges);
    NotifyChanged();
  }
  RenameFromSource(ARenameFlag);
}

void TMeterValueElement::NotifyChanged() { SendElementNotice(0, this); }

// --- TValueElement --------------------------------------------------------------------------

std::string TValueElement::UnitText() const {
  if (!IsTimeSource(Source())) return Units;
  if (DurationUnit != 0) return TimeUnitText(DurationUnit);
  return Lstr(792);  // shown as a clock text
}

void TValueElement::Assign(const TMeterValueElement& AOther) {
  TMeterValueElement::Assign(AOther);
  const auto* other = dynamic_cast<const TValueElement*>(&AOther);
  if (!other) throw Exception("Invalid class typecast");
  Digits = other->Digits;
  ScientificNotation = other->ScientificNotation;
}

void TValueElement::SetDefaults() {
  TSourceFacts facts;
  // The 4 fits the default of 2 decimals with two integer places.
  Digits = SetCommonDefaults(facts) ? DigitCountFor(facts.Minimum, facts.Maximum, Decimals) : 4;
  ScientificNotation = false;
}

// Covers more conversion kinds than HasDigitalSensorSource. A source without an on-box window
// answers false, so its scientific notation is left alone.
bool TValueElement::SensorWithoutScientific() const {
  TObject* window = SensorWindowOf(Source());
  if (!window) return false;
  const uint8_t kind = ActivityBox()->ConversionKind(window);
  return kind == 0 || kind == 4 || (kind >= 6 && kind <= 9);
}

TBoxParts TValueElement::RefreshFromSource(uint32_t AFlags, bool ARefit, bool ARenameFlag) {
  const TChanDescription* s = Source();
  // 0x1F covers the five facts a value element can take; the Range bit alone ends up here too.
  // Scientific notation is still dropped if the sensor does not show it, and this path refits and
  // notifies whatever ARefit says.
  if ((AFlags & 0x1F) == 0 || SourceSensorMissing()) {
    TBoxParts changes = 0;
    if (ScientificNotation && SensorWithoutScientific()) {
      ScientificNotation = false;
      changes = PartBit(BoxPart::Value);
      FitBoxes(changes);
      NotifyChanged();
    }
    RenameFromSource(ARenameFlag);
    return changes;
  }
  TBoxParts changes = 0;
  TSourceFacts facts = SourceFacts(s, false);
  if (IsTimeChannel(s)) {
    const uint8_t unit = ActivityUnit();
    const uint8_t shown = ActivityToColumnTimeUnit(unit);
    // Must agree with the test in RefreshTexts for AFromZero false, which makes the switch further
    // down. The range and decimals are then needed even if not flagged, because the old digit
    // count belongs to the old unit.
    if ((AFlags & SourceFact::Unit) && DurationUnit != 0 && DurationUnit != shown) {
      // Switching to the activity's unit: the facts as they come are in it.
      AFlags |= SourceFact::Minimum | SourceFact::Maximum | SourceFact::Decimals;
    } else {
      // From the activity's unit to the shown one: 120000 in milliseconds, shown in minutes, is
      // 120000 x (1/60) / 1000 = 2.
      const double factor = ColumnTimeUnitFactor(DurationUnit) / ActivityTimeUnitFactor(unit);
      facts.Minimum *= factor;
      facts.Maximum *= factor;
      facts.Decimals = CurrentTimeDecimals(DurationUnit);
    }
  } else if (IsTimeInterval(s)) {
    facts.Minimum *= ColumnTimeUnitFactor(DurationUnit);
    facts.Maximum *= ColumnTimeUnitFactor(DurationUnit);
  }
  const int32_t oldDigits = Digits, oldDecimals = Decimals;
  // Negative decimals mean that the source gives none. The digits may then still change through
  // the range, counted with the decimals already set.
  if ((AFlags & SourceFact::Decimals) && facts.Decimals >= 0) {
    Decimals = facts.Decimals;
    Digits = DigitCountFor(facts.Minimum, facts.Maximum, Decimals);
  } else if (((AFlags & SourceFact::Minimum) && !std::isnan(facts.Minimum)) ||
             ((AFlags & SourceFact::Maximum) && !std::isnan(facts.Maximum))) {
    Digits = DigitCountFor(facts.Minimum, facts.Maximum, Decimals);
  }
  // The digit count alone can hide a change: 0 to 99 with 1 decimal and 0 to 999 with none both
  // need 3 places, but only the first needs a separator.
  if (Digits != oldDigits || (oldDecimals == 0) != (Decimals == 0)) changes |= PartBit(BoxPart::Value);
  // Comes after the conversions above, which need the DurationUnit that this may replace.
  changes |= RefreshTexts(facts, AFlags, false);
  if (ScientificNotation && SensorWithoutScientific()) {
    changes |= PartBit(BoxPart::Value);
    ScientificNotation = false;
  }
  FinishRefresh(changes, ARefit, ARenameFlag);
  return changes;
}

// --- TMeterElement --------------------------------------------------------------------------

double TMeterElement::ToDisplayUnit(double AValue) const {
  const TChanDescription* s = Source();
  if (IsTimeChannel(s) && CurrentDocumentActivity())
    return AValue * ColumnTimeUnitFactor(DurationUnit) / ActivityTimeUnitFactor(ActivityUnit());
  if (IsTimeInterval(s)) return AValue * ColumnTimeUnitFactor(DurationUnit);
  return AValue;
}

double TMeterElement::MinimumInDisplayUnit() const { return ToDisplayUnit(Minimum); }
double TMeterElement::MaximumInDisplayUnit() const { return ToDisplayUnit(Maximum); }

void TMeterElement::SetMinimumFromDisplayUnit(double X) {
  const TChanDescription* s = Source();
  double value = X;
  if (IsTimeChannel(s) && CurrentDocumentActivity())
    value = X * ActivityTimeUnitFactor(ActivityUnit()) / ColumnTimeUnitFactor(DurationUnit);
  else if (IsTimeInterval(s))
    value = X / ColumnTimeUnitFactor(DurationUnit);
  // Compared after conversion, in the unit the range is kept in: 2 minutes for a time interval is
  // compared and stored as 120 seconds.
  if (value == Minimum) return;
  Minimum = value;
  SetModified(true);
}

// Worked out afresh on each call, so a change of range, unit or decimals shows at once. A refresh
// has to note the old count before it alters any of them.
int32_t TMeterElement::DigitCount() const {
  return DigitCountFor(MinimumInDisplayUnit(), MaximumInDisplayUnit(), Decimals);
}

std::string TMeterElement::UnitText() const {
  // With no time unit a meter falls back on its stored Units, where a value element shows the text
  // for a clock time.
  if (IsTimeSource(Source()) && DurationUnit != 0) return TimeUnitText(DurationUnit);
  return Units;
}

void TMeterElement::Assign(const TMeterValueElement& AOther) {
  TMeterValueElement::Assign(AOther);
  const auto* other = dynamic_cast<const TMeterElement*>(&AOther);
  if (!other) throw Exception("Invalid class typecast");
  Maximum = other->Maximum;
  Minimum = other->Minimum;
  EmptyColor = other->EmptyColor;
  FillColor = other->FillColor;
  PointerColor = other->PointerColor;
  Display = other->Display;
  ShowScale = other->ShowScale;
}

void TMeterElement::AdoptActivityTimeUnit() {
  // Without an open activity the unit stays as it is, which during loading means 0.
  if (TCurrentActivity* activity = CurrentDocumentActivity())
    DurationUnit = ActivityToColumnTimeUnit(activity->DurationUnitOption());
}

void TMeterElement::SetDefaults() {
  TSourceFacts facts;
  const bool withSource = SetCommonDefaults(facts);
  EmptyColor = ColorWithAlpha(BackgroundColor, 255);
  PointerColor = ColorWithAlpha(0x0000FF, 255);
  ShowScale = true;
  Fonts[BoxPart::Value]->Style = TFontObject::fsBold;
  if (!withSource) {
    Minimum = 0;
    Maximum = 10;
    Display = 3;
  } else {
    const TChanDescription* s = Source();
    if (TCurrentActivity* activity = CurrentDocumentActivity()) {
      if (IsTimeChannel(s))
        SetDurationUnit(ActivityToColumnTimeUnit(activity->DurationUnitOption()));
      else if (IsTimeInterval(s))
        SetDurationUnit(3);
    }
    // The range in facts has been normalised by now. Asking again for the raw facts shows which
    // bounds the source really gives; a missing one keeps the value the meter already has.
    const TSourceFacts raw = SourceFacts(s, false);
    if (!std::isnan(raw.Minimum)) Minimum = raw.Minimum;
    if (!std::isnan(raw.Maximum)) Maximum = raw.Maximum;
    // Keeps the range from being empty or reversed: a source giving only a minimum of 20 to a new
    // meter, whose maximum is 10, ends with 20 to 30.
    if (Minimum >= Maximum) Maximum = Minimum + 10;
    Display = ChannelKindCode(s);
    if (Display == 8) Display = 3;
  }
  // Depends on Display, PointerColor and BackgroundColor, so it has to come after all three are
  // settled.
  FillColor = Display == 2 || Display == 3 ? PointerColor : ColorWithAlpha(BackgroundColor, 255);
}

TBoxParts TMeterElement::RefreshFromSource(uint32_t AFlags, bool ARefit, bool ARenameFlag) {
  // Unlike the value element's mask, 0x3F lets the Range bit through. Alone it takes no fact from
  // the source, but the check for an empty range and the rename still run.
  if ((AFlags & 0x3F) == 0 || SourceSensorMissing()) {
    RenameFromSource(ARenameFlag);
    return 0;
  }
  const TChanDescription* s = Source();
  TSourceFacts facts = SourceFacts(s, false);
  if (IsTimeChannel(s)) {
    // A unit of 0 counts as different here, matching the AFromZero of true passed to RefreshTexts
    // below. When the unit switches, the decimals come with the facts; otherwise they follow the
    // unit already shown.
    if ((AFlags & SourceFact::Unit) && DurationUnit != ActivityToColumnTimeUnit(ActivityUnit()))
      AFlags |= SourceFact::Minimum | SourceFact::Maximum | SourceFact::Decimals;
    else
      facts.Decimals = CurrentTimeDecimals(DurationUnit);
  }
  // Noted before the range and decimals change, because DigitCount is computed from them.
  const int32_t oldDigits = DigitCount(), oldDecimals = Decimals;
  if ((AFlags & SourceFact::Decimals) && facts.Decimals >= 0) Decimals = facts.Decimals;
  // The range comes in the units of the source, which are the units it is kept in.
  if ((AFlags & SourceFact::Minimum) && !std::isnan(facts.Minimum) && facts.Minimum != Minimum) {
    Minimum = facts.Minimum;
    SetModified(true);
  }
  if ((AFlags & SourceFact::Maximum) && !std::isnan(facts.Maximum) && facts.Maximum != Maximum) {
    Maximum = facts.Maximum;
    SetModified(true);
  }
  // Checked only after both bounds are in, since one new bound may pass the old other one for a
  // moment. 50 to 50 becomes 50 to 60.
  if (Minimum >= Maximum) {
    Maximum = Minimum + 10;
    SetModified(true);
  }
  TBoxParts changes = 0;
  if (DigitCount() != oldDigits || (oldDecimals == 0) != (Decimals == 0)) changes |= PartBit(BoxPart::Value);
  changes |= RefreshTexts(facts, AFlags, true);
  FinishRefresh(changes, ARefit, ARenameFlag);
  return changes;
}
