// The measurement the plug tests need, apart from the box window's headers (the measurement
// store's and the activity file's each define a constant of the same name).
#include <cstdint>
#include <memory>

#include "data/measurement/ChanDescription.h"
#include "data/measurement/MeasureColl.h"

void MeasurementWithValueAt(uint16_t P) {
  auto run = std::make_unique<tMeasureColl>();
  run->AddChannel(std::make_unique<TChanDescription>(ChanKind::Sensor, 0, "", nullptr));
  run->AddChannel(std::make_unique<TChanDescription>(ChanKind::Sensor, P, "", nullptr));
  for (int32_t i = 0; i < run->Count; ++i) run->AddValue(i, 1.0, 0);
  SetCurrentMeasurement(std::move(run));
}

void DropMeasurement() { SetCurrentMeasurement(nullptr); }
