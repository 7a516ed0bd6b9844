/*
 * Checks how one reading becomes display text and which kind of conversion applies to it. The
 * first test starts each row from a window of default settings, changes a few of them, sets the
 * row's type on a shared description and compares the resulting text. The settings interact: a
 * reading can be shown as another kind, which then brings its own unit and decimals. The second
 * test covers only that choice of kind.
 */
#include "interface/sensors/DescriptionValueText.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "interface/tests/sensors/SensorFixture.h"

namespace {

using DescriptionValueTextTest = SensorFixture;

// NaN stands for a reading without a value. It yields the NoValue text when there is one,
// otherwise a dash followed by the unit.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The window's settings; each row changes a few.
struct TWindow {
  uint8_t Type = 1;
  double Value = 0;
  int16_t Raw = 0;
  // A negative count means that the calibration's decimals apply: 1.2345 shows as 1.23 with
  // CalibrationDecimals 2, and as 1.235 once Decimals is 3.
  int32_t Decimals = -1;
  bool WithValue = true;
  bool WithText = true;
  // Zero keeps the description's own type. The rows use 1 for counter, 2 for one bit, 3 for
  // frequency and 4 for period.
  uint8_t UseAs = 0;
  std::string CounterUnit = "n";
  std::string FrequencyUnit = "Hz";
  std::string PeriodUnit = "s";
  int32_t CounterDecimals = 0, FrequencyDecimals = 1, PeriodDecimals = 3;
  std::string OnText = "ON", OffText = "OFF";
  bool WithStateNumber = false;
  std::string Unit = "V";
  int32_t CalibrationDecimals = 2;
  std::string NoValue;
};

TEST_F(DescriptionValueTextTest, TextsOfReadings) {
  tActuator d(true);
  d.StateNames = {"zero", "one", "two", "three"};
  // The count limits which raw states have a name. Raw 9 lies beyond the four names and falls back
  // to the name of state 0.
  d.StateNameCount = 4;
  struct Case {
    const char* Name;
    TWindow W;
    std::string Text;
  };
  // Each call builds a fresh window, so a change made for one row cannot leak into the next.
  auto w = [](auto change) {
    TWindow window;
    change(window);
    return window;
  };
  // One-bit text follows Raw and not Value: Raw 0 with Value 4.9 is OFF, Raw 5 with Value 0 is ON.
  // The word counts replaces a missing unit only when the value is hidden; with Value 4 shown, the
  // text is just 4.00.
  for (const Case& c : {
           Case{"analog", w([](TWindow& x) { x.Value = 1.2345; }), "1.23 V"},
           Case{"analog without unit", w([](TWindow& x) { x.Value = 1.2345; x.WithText = false; }), "1.23"},
           Case{"analog without value", w([](TWindow& x) { x.Value = 1; x.WithValue = false; }), " V"},
           Case{"own decimals", w([](TWindow& x) { x.Value = 1.2345; x.Decimals = 3; }), "1.235 V"},
           Case{"analog output", w([](TWindow& x) { x.Type = 5; x.Value = 2.5; x.Decimals = 2; }), "2.50 V"},
           Case{"no value", w([](TWindow& x) { x.Value = NaN; x.NoValue = "---"; }), "---"},
           Case{"NaN without a no-value text", w([](TWindow& x) { x.Value = NaN; }), " -  V"},
           Case{"as counter", w([](TWindow& x) { x.UseAs = 1; x.Value = 17; }), "17 n"},
           Case{"as frequency", w([](TWindow& x) { x.UseAs = 3; x.Value = 50.04; }), "50.0 Hz"},
           Case{"as period", w([](TWindow& x) { x.UseAs = 4; x.Value = 0.02; }), "0.020 s"},
           Case{"as one bit, off", w([](TWindow& x) { x.UseAs = 2; x.Raw = 0; x.Value = 4.9; }), "OFF"},
           Case{"as one bit, on", w([](TWindow& x) { x.UseAs = 2; x.Raw = 5; x.Value = 0; }), "ON"},
           Case{"as one bit, number", w([](TWindow& x) { x.UseAs = 2; x.Raw = 1; x.Value = 1; x.WithText = false; }), "1"},
           Case{"digital number", w([](TWindow& x) { x.Type = 0; x.Raw = 3; x.Value = 3; x.WithText = false; }), "3"},
           Case{"digital text", w([](TWindow& x) { x.Type = 0; x.Raw = 2; }), "two"},
           Case{"digital text and number", w([](TWindow& x) { x.Type = 4; x.Raw = 2; x.WithStateNumber = true; }), "two (2)"},
           Case{"digital beyond its states", w([](TWindow& x) { x.Type = 0; x.Raw = 9; }), "zero"},
           Case{"counter without unit", w([](TWindow& x) { x.Type = 2; x.Unit = ""; x.WithValue = false; }), " counts"},
           Case{"counter without unit, with value", w([](TWindow& x) { x.Type = 2; x.Unit = ""; x.Value = 4; }), "4.00"},
           Case{"as counter without unit", w([](TWindow& x) { x.UseAs = 1; x.CounterUnit = ""; x.WithValue = false; }), " counts"},
           Case{"stepper without unit", w([](TWindow& x) { x.Type = 8; x.Unit = ""; x.WithValue = false; }), " counts"},
           Case{"analog without any unit", w([](TWindow& x) { x.Unit = ""; x.WithValue = false; }), ""},
           Case{"unknown type", w([](TWindow& x) { x.Type = 10; x.Value = 1; }), ""},
       }) {
    d.Type = c.W.Type;
    const TWindow& x = c.W;
    EXPECT_EQ(DescriptionValueText(d, x.Value, x.Raw, x.Decimals, x.WithValue, x.WithText, x.UseAs, x.CounterUnit,
                                   x.FrequencyUnit, x.PeriodUnit, x.CounterDecimals, x.FrequencyDecimals,
                                   x.PeriodDecimals, x.OnText, x.OffText, x.WithStateNumber, x.Unit,
                                   x.CalibrationDecimals, x.NoValue),
              c.Text)
        << c.Name;
  }
}

TEST_F(DescriptionValueTextTest, TheKindOfAReading) {
  tActuator d(true);
  // Type 3 differs from the kinds that counter (2) and one bit (0) give, so the results show which
  // uses replace the type and which keep it.
  d.Type = 3;
  EXPECT_EQ(ConversionKind(d, 0), 3);
  EXPECT_EQ(ConversionKind(d, 1), 2);
  EXPECT_EQ(ConversionKind(d, 2), 0);
  EXPECT_EQ(ConversionKind(d, 3), 3);
  EXPECT_EQ(ConversionKind(d, 4), 3);
}

}  // namespace
