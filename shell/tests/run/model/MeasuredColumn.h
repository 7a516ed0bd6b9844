#pragma once
// The current measurement's values of one channel, row by row, with their statuses if asked.
#include <cstdint>
#include <vector>

#include "data/measurement/MeasureColl.h"

namespace run_test {

inline std::vector<double> Column(int32_t Channel, std::vector<uint8_t>* Statuses = nullptr) {
  std::vector<double> v;
  tMeasureColl* m = CurrentMeasurement();
  for (int32_t r = 1; m && r <= m->RowCount(); ++r) {
    uint8_t status = 0;
    v.push_back(m->GetValue(Channel, r, status));
    if (Statuses) Statuses->push_back(status);
  }
  return v;
}

}  // namespace run_test
