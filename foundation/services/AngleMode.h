#pragma once
// Program-wide angle unit of the trigonometric functions: radians or degrees.
#include <cstdint>
#include <string>

constexpr double Pi = 3.141592653589793;

// Radians per unit, a right and a straight angle in the unit, and the unit's name.
double AngleFactor();
double RightAngle();
double StraightAngle();
const std::string& AngleUnitName();

// Mode 1 selects degrees, any other value radians.
void SetAngleMode(uint8_t Mode, const std::string& DegreeName, const std::string& RadianName);
double SinAngle(double x);
double CosAngle(double x);
double ArcTanAngle(double x);
