#pragma once
// Program-wide angle unit of the trigonometric functions: radians or degrees.
#include <cstdint>
#include <string>

extern double AngleFactor;    // radians per unit
extern double RightAngle;     // a right angle in the unit
extern double StraightAngle;  // a straight angle in the unit
extern std::string AngleUnitName;

constexpr double Pi = 3.141592653589793;

// Mode 1 selects degrees, any other value radians.
void SetAngleMode(uint8_t Mode, const std::string& DegreeName, const std::string& RadianName);
double SinAngle(double x);
double CosAngle(double x);
double ArcTanAngle(double x);
