#include "numerics/NumericsState.h"

#include "numerics/base/MathErrUnit.h"
#include "numerics/fit/Marquardt.h"

void ResetNumericsState() {
  InitMathConstants();
  SetNoPivotAfter(-1);
}
