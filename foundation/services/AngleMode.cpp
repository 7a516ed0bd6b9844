#include "foundation/services/AngleMode.h"

#include <cmath>

double AngleFactor = 1.0;
double RightAngle = Pi / 2;
double StraightAngle = Pi;
std::string AngleUnitName = "rad";

void SetAngleMode(uint8_t Mode, const std::string& DegreeName, const std::string& RadianName) {
  if (Mode == 1) {
    AngleFactor = Pi / 180;
    RightAngle = 90.0;
    StraightAngle = 180.0;
    AngleUnitName = DegreeName;
  } else {
    AngleFactor = 1.0;
    RightAngle = Pi / 2;
    StraightAngle = Pi;
    AngleUnitName = RadianName;
  }
}

double SinAngle(double x) { return std::sin(x * AngleFactor); }
double CosAngle(double x) { return std::cos(x * AngleFactor); }
double ArcTanAngle(double x) { return std::atan(x) / AngleFactor; }
