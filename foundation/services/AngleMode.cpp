#include "foundation/services/AngleMode.h"

#include <cmath>

namespace {
struct TAngleMode {
  double Factor = 1.0;
  double Right = Pi / 2;
  double Straight = Pi;
  std::string UnitName = "rad";
};
TAngleMode& Mode() {
  static TAngleMode mode;
  return mode;
}
}  // namespace

double AngleFactor() { return Mode().Factor; }
double RightAngle() { return Mode().Right; }
double StraightAngle() { return Mode().Straight; }
const std::string& AngleUnitName() { return Mode().UnitName; }

void SetAngleMode(uint8_t Mode, const std::string& DegreeName, const std::string& RadianName) {
  if (Mode == 1)
    ::Mode() = {Pi / 180, 90.0, 180.0, DegreeName};
  else
    ::Mode() = {1.0, Pi / 2, Pi, RadianName};
}

double SinAngle(double x) { return std::sin(x * AngleFactor()); }
double CosAngle(double x) { return std::cos(x * AngleFactor()); }
double ArcTanAngle(double x) { return std::atan(x) / AngleFactor(); }
