#pragma once
// Numbers as the screens show them, and the small arithmetic and geometry the screens share:
// texts with a number of decimals, numbers read back from a control's text, the decimals a
// value of some size needs, safe division, full-circle angles and line clipping.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/win/WindowStyles.h"

// The decimals needed to show the first significant digit of v (from its base-10 logarithm):
// 0.05 and 0.01 need 2, 0.5 needs 1, 20 needs none. 0 for 0, negative and non-finite values.
int32_t DecimalsForMagnitude(double v);

// The general number text: up to 15 significant digits without trailing zeros, "." as the
// separator, mantissa and exponent ("1.5E-7", "2E20") below 0.0001 and from 1e15 on; "INF",
// "-INF" for infinities.
std::string ShortestGeneralText(double value);

// Decimals places, trailing zeros and separator removed; an exponent form ("1.23E+5") for
// magnitudes up to 0.0001 and from 10000 on; empty for NaN. The program's separator.
std::string FloatToDecimalsText(double value, int32_t decimals);
// Decimals < 0: the general text with the program's separator. Otherwise decimals places,
// or the exponent form when the value would show as zero; empty for NaN; no blanks around.
std::string FloatToDigitsText(double value, int32_t decimals);

// A control's text as a number: trailing blanks ignored; "p%" is minimum + p / 100 *
// (maximum - minimum); any other text is read with the program's separator. ok tells whether
// the text was a number; the result is not to be used otherwise.
double ControlTextNumber(std::string_view text, bool& ok, double minimum, double maximum);

bool IsInfiniteValue(double value);
void SwapDoubles(double& a, double& b);
// -1, 0 or 1: the sign of the value (0 only for exactly 0; NaN answers 0).
int32_t CompareDoubles(double value);
// a / b, with an infinity of the right sign for |b| below 1e-12 and NaN for 0 / 0 or 0 / tiny.
double SafeDivide(double a, double b);
// The angle of (x, y) in radians from -pi/2 up to 3pi/2.
double ArcTanFull(double y, double x);

// Clips the segment to the rectangle in place (Cohen-Sutherland); each clipped end stays in the
// variables it came in. False when nothing of it is inside, and for coordinates that are not
// numbers or whose clipped ends would not be.
bool ClipLineToRect(double& x1, double& y1, double& x2, double& y2, double xmin, double xmax, double ymin, double ymax);

struct TSmallPoint {
  int16_t x = 0;
  int16_t y = 0;
};
platform::POINT PointFromSmallPoint(TSmallPoint point);
// x in the low 16 bits, y in the high 16 bits.
uint32_t PointToLParam(platform::POINT point);

// The first count bytes are equal; true for count <= 0.
bool SameBytes(const void* a, const void* b, int32_t count);
