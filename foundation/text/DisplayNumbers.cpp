#include "foundation/text/DisplayNumbers.h"

#include <cmath>

int32_t DecimalsForMagnitude(double v) {
  // The logarithm of 0, a negative or a non-finite value is no size to take decimals from.
  if (!std::isfinite(v) || v <= 0.0) return 0;
  const double l = std::log10(v);
  if (l >= 0.0) return 0;
  if (l == std::floor(l)) return static_cast<int32_t>(-l);
  return 1 - static_cast<int32_t>(std::trunc(l));
}
