#pragma once
// Value and meter read-outs of an activity: a digital read-out (TValueElement) or an analog meter
// (TMeterElement) of one data source, with quantity and unit texts, decimals, colours, an optional
// background picture, three fonts and three text boxes. They take range, decimals, quantity and
// unit from their source when its facts change, rename themselves after it, refit their boxes,
// and come back from the activity file exactly as they were saved. Each element tells the main
// window (WM_ITEM_CHANGED, lParam a table notice naming it) before it goes, wParam 1, and after a
// refresh that changed it, wParam 0.
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "data/tables/FAT.h"
#include "data/tables/ColumnType.h"
#include "document/current/CurrentActivity.h"
#include "document/elements/BoxFitting.h"
#include "foundation/services/Palette.h"
#include "foundation/text/Fonts.h"

class tBinaryConfigFile;

// What the main window knows of a data source: range (NaN where none), decimals (-1 where none),
// quantity and unit (the not-given marker where none).
struct TSourceFacts {
  double Minimum = std::numeric_limits<double>::quiet_NaN();
  double Maximum = std::numeric_limits<double>::quiet_NaN();
  int32_t Decimals = -1;
  std::string Quantity = NotGivenMarker;
  std::string Unit = NotGivenMarker;
};
// The facts of a source (nil: nothing is known); ANormalise passes them through
// NormalizeColumnDefaults.
TSourceFacts SourceFacts(const TChanDescription* ASource, bool ANormalise);

// The facts a refresh takes from the source.
namespace SourceFact {
constexpr uint32_t Minimum = 1;
constexpr uint32_t Maximum = 2;
constexpr uint32_t Decimals = 4;
constexpr uint32_t Quantity = 8;
constexpr uint32_t Unit = 16;
constexpr uint32_t Range = 32;  // meters only; changes nothing by itself
}  // namespace SourceFact

// Digits before the separator: 2 for NaN, 1 below 10 in magnitude and for infinities.
int32_t IntegerDigits(double X);
// Decimals (2 when negative) plus the larger integer digit count of the bounds; at most the
// 32-bit range.
int32_t DigitCountFor(double AMinimum, double AMaximum, int32_t ADecimals);
// The width of the widest text drawn with the font at AHeight (in the unit of that height):
// measured at AHeight x 1000 pixels on an off-screen surface, the font object taking that
// height. 0 for no texts, a height that is not finite, and without font services.
double TextWidthFor(TFontObject& AFont, double AHeight, const std::vector<std::string>& ATexts);

// The name of an element read from a sub-section that is missing.
inline constexpr const char* MissingElementName = "???";

class TMeterValueElement : public TFatElementWithDefaults {
public:
  // The main window hears of it first, while every field is there.
  ~TMeterValueElement() override;

  bool ColorsLocked = true;
  std::string Picture;  // the background picture file
  uint8_t BackgroundAlpha = 255;
  // How a time source is shown: 1 µs, 2 ms, 3 s, 4 min, 5 h, 6 days; 0 no time unit.
  uint8_t DurationUnit = 0;
  std::string Quantity;
  std::string Units;
  int32_t Decimals = 2;
  TColor BackgroundColor = 0xFFFFFF;
  bool ShowValue = true;  // always
  bool ShowQuantity = true;
  bool ShowUnit = true;
  TBoxRects Boxes;  // by part: value, quantity, unit
  std::array<std::unique_ptr<TFontObject>, BoxPart::Count> Fonts;  // by part, never nil
  bool IsAutoName = false;  // the name follows the source's display name
  bool Connected = false;   // bound to its source by the program; never saved
  bool Loaded = false;      // read from a file: no defaults were applied
  TNeighbourLists Neighbours;  // working data of FitBoxes
  std::string OrigPictureName;

  // The data source, connected or not; nil when none. The main window moves a sensor's
  // position inside it.
  const TChanDescription* Source() const { return connection_.get(); }
  TChanDescription* Source() { return connection_.get(); }
  // Takes the source (nil: none), freeing the old one; marks the element modified.
  void SetConnection(std::unique_ptr<TChanDescription> ASource);

  bool IsConnected() const override { return Connected; }
  // A copy of ASource; then the defaults for it, empty boxes and the source's default name.
  void Connect(const TChanDescription* ASource, bool ARePosition) override;
  void Disconnect() override { Connected = false; }
  // The source while connected, else nil.
  const TChanDescription* Connection() const override { return Connected ? connection_.get() : nullptr; }
  // A new name decides IsAutoName: whether it is the source's display name.
  void Rename(const std::string& AName, bool AReSort, bool ANotify) override;
  bool IsMeasured() const override;

  // Digit places the value text must hold, the decimals included.
  virtual int32_t DigitCount() const = 0;
  virtual bool NeedsSign() const { return true; }
  // Units; for a time source the text of its time unit.
  virtual std::string UnitText() const = 0;
  virtual bool IsScientific() const = 0;
  virtual void SetDurationUnit(uint8_t AUnit) { DurationUnit = AUnit; }
  // Everything but the name, IsAutoName, ColorsLocked, Loaded and the working lists; raises
  // after the common fields when AOther is of another class.
  virtual void Assign(const TMeterValueElement& AOther);
  // An older file's time channel without a time unit.
  virtual void AdoptActivityTimeUnit() {}
  // The defaults of a new element, taken from its source.
  virtual void SetDefaults() = 0;
  // Writes the element's section.
  virtual void Save(tBinaryConfigFile& AFile, const std::string& ASection) const;
  // Takes the facts of AFlags (SourceFact bits) from the source; ARefit: the changed boxes are
  // refitted and the main window hears of the change. Renames after the source (ARenameFlag:
  // re-sorted and told) when the name follows it. Answers the parts that changed.
  virtual TBoxParts RefreshFromSource(uint32_t AFlags, bool ARefit, bool ARenameFlag) = 0;

  // Renames after the source when the name follows it (AFlag: re-sorted and told); answers
  // whether the name changed.
  bool RenameFromSource(bool AFlag);
  // "????" without a source, else its display name.
  std::string GetConnectionName() const;
  // Units becomes UnitText, the unit box refitted; false when they were equal.
  bool UpdateUnitText();
  // An interface sensor (not the time channel) whose on-box window converts digitally.
  bool HasDigitalSensorSource() const;
  // The texts whose widest one the box of a part must hold.
  std::vector<std::string> SampleTexts(int APart) const;
  void FitBoxes(TBoxParts AParts);
  void ResetBoxes();
  TPartsShown PartsShown() const { return {ShowValue, ShowQuantity, ShowUnit}; }

protected:
  explicit TMeterValueElement(const std::string& AName);

  // Steps of SetDefaults that every element shares; answers whether the element has a source,
  // and then its facts as they were normalised.
  bool SetCommonDefaults(TSourceFacts& AFacts);
  // A connected element's copy of its source, before the defaults.
  void BindSource(const TChanDescription* ASource);
  // The default name of a source, free in the table.
  static std::string NameFor(TFAT* AOwner, const TChanDescription* ASource);
  // The name in a file's section ("???" where none).
  static std::string LoadedName(tBinaryConfigFile& AFile, const std::string& ASection);
  // Reads the items every element has, the time unit included.
  void LoadCommon(tBinaryConfigFile& AFile, const std::string& ASection);
  // Quantity and unit of a refresh; AFromZero: a time channel shown without a time unit takes
  // the activity's too.
  TBoxParts RefreshTexts(const TSourceFacts& AFacts, uint32_t AFlags, bool AFromZero);
  // The end of a refresh: refit and tell, then the rename.
  void FinishRefresh(TBoxParts AChanges, bool ARefit, bool ARenameFlag);
  // The main window hears of a change of this element.
  void NotifyChanged();
  // The source is an interface input whose sensor is not on the box (the time channel always is).
  bool SourceSensorMissing() const;

private:
  std::unique_ptr<TChanDescription> connection_;
};

// The factories and the table of the element class E: E names its table in the current activity
// (Table) and reads the items of its own from a file's section (LoadOwn).
template <class E>
class TMeterValueElementOf : public TMeterValueElement {
public:
  // A named element without source, with the defaults.
  static std::unique_ptr<E> Create(const std::string& AName) { return Made(AName, nullptr); }
  // A connected element for a copy of ASource, named after it (unique in the current activity's
  // table), with the defaults read from the source.
  static std::unique_ptr<E> CreateFor(const TChanDescription* ASource) {
    return Made(NameFor(OwnerTable(), ASource), ASource);
  }
  // The element of a file's section, exactly as saved.
  static std::unique_ptr<E> Load(tBinaryConfigFile& AFile, const std::string& ASection) {
    std::unique_ptr<E> e(new E(LoadedName(AFile, ASection)));
    e->LoadCommon(AFile, ASection);
    e->LoadOwn(AFile, ASection);
    return e;
  }
  // The current activity's table of these elements; nil without an activity.
  static TFAT* OwnerTable() {
    const TCurrentActivity* activity = CurrentDocumentActivity();
    return activity ? (activity->*E::Table)() : nullptr;
  }

  TFAT* OwnerCollection() const override { return OwnerTable(); }

protected:
  explicit TMeterValueElementOf(const std::string& AName) : TMeterValueElement(AName) {}

private:
  static std::unique_ptr<E> Made(const std::string& AName, const TChanDescription* ASource) {
    std::unique_ptr<E> e(new E(AName));
    if (ASource) e->BindSource(ASource);
    e->SetDefaults();
    return e;
  }
};

class TValueElement final : public TMeterValueElementOf<TValueElement> {
public:
  int32_t Digits = 4;
  bool ScientificNotation = false;

  int32_t DigitCount() const override { return Digits; }
  std::string UnitText() const override;
  bool IsScientific() const override { return ScientificNotation; }
  void Assign(const TMeterValueElement& AOther) override;
  void SetDefaults() override;
  void Save(tBinaryConfigFile& AFile, const std::string& ASection) const override;
  TBoxParts RefreshFromSource(uint32_t AFlags, bool ARefit, bool ARenameFlag) override;

private:
  friend TMeterValueElementOf<TValueElement>;
  static constexpr auto Table = &TCurrentActivity::ValueElementTable;
  using TMeterValueElementOf::TMeterValueElementOf;
  void LoadOwn(tBinaryConfigFile& AFile, const std::string& ASection);
  // A sensor of the box that shows no scientific notation.
  bool SensorWithoutScientific() const;
};

class TMeterElement final : public TMeterValueElementOf<TMeterElement> {
public:
  // In the units of the source: for the time channel the activity's time unit, for the time
  // interval seconds.
  double Maximum = 10.0;
  double Minimum = 0.0;
  TColor PointerColor = 0x0000FF;
  TColor FillColor = 0xFFFFFF;
  uint8_t Display = 3;  // display style; 2 and 3 fill with the pointer colour
  bool ShowScale = true;
  TColor EmptyColor = 0xFFFFFF;

  double MinimumInDisplayUnit() const;
  double MaximumInDisplayUnit() const;
  // Stores X given in the display unit; marks the element modified when the minimum changes.
  void SetMinimumFromDisplayUnit(double X);

  int32_t DigitCount() const override;
  bool NeedsSign() const override { return MinimumInDisplayUnit() < 0; }
  std::string UnitText() const override;
  bool IsScientific() const override { return false; }
  void Assign(const TMeterValueElement& AOther) override;
  void AdoptActivityTimeUnit() override;
  void SetDefaults() override;
  void Save(tBinaryConfigFile& AFile, const std::string& ASection) const override;
  TBoxParts RefreshFromSource(uint32_t AFlags, bool ARefit, bool ARenameFlag) override;

private:
  friend TMeterValueElementOf<TMeterElement>;
  static constexpr auto Table = &TCurrentActivity::MeterElementTable;
  using TMeterValueElementOf::TMeterValueElementOf;
  void LoadOwn(tBinaryConfigFile& AFile, const std::string& ASection);
  // A stored value of the range in the display unit.
  double ToDisplayUnit(double AValue) const;
};
