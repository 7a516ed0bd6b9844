#pragma once
// How binding a sensor to a port ended.

namespace bexil {

enum class BindResult {
  Failed,      // no document, an unknown sensor, no file entry or a unit the table lacks
  Bound,       // described, with its calibration read
  ReadFailed,  // a read of the sensor's own memory failed: nothing it said can be trusted
};

}  // namespace bexil
