// Build step: writes the old calibration files of the device image with the program's own
// calibration record.
//   WriteCalibrationFiles <device root>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "interface/calibration/CalibrationRec.h"
#include "platform/ce/DevicePaths.h"
#include "platform/ce/FileSystem.h"

namespace {

// The short form of an old calibration file.
constexpr size_t kShortForm = 1177;

// A pH electrode behind its amplifier: 2.50 V at pH 7, falling with the pH.
void WritePhCalibration() {
  auto rec = NewCalibrationRec();
  rec->CalibrationId = 7;
  rec->NumPoints = 3;
  rec->FunctionType = 1;
  const double volts[] = {1.96, 2.50, 3.04};
  const double ph[] = {10.0, 7.0, 4.0};
  for (int i = 0; i < 3; ++i) {
    rec->PointX[i] = volts[i];
    rec->PointY[i] = ph[i];
  }
  SetQuantityText(*rec, "pH");
  SetUnitText(*rec, "pH");
  rec->CalMinY = 0.0;
  rec->CalMaxY = 14.0;
  rec->CalMinX = 0.0;
  rec->CalMaxX = 5.0;
  rec->InputType = 2;
  const auto* bytes = reinterpret_cast<const char*>(rec.get());
  platform::WriteFileSafely("\\AppFlash\\KestoCE\\Resources\\PH.CAL", std::string(bytes, kShortForm));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <device root>\n", argv[0]);
    return 2;
  }
  try {
    std::filesystem::create_directories(std::filesystem::path(argv[1]) / "AppFlash/KestoCE/Resources");
    platform::SetDeviceRoot(argv[1]);
    WritePhCalibration();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    return 1;
  }
  return 0;
}
