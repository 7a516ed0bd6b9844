// Sensor descriptions and calibration records on arbitrary bytes. Each input is a description
// file of the "sensors" folder (loaded as a sensor and as an actuator, its calibration converting
// values, its texts built) and, as the same bytes, an old calibration file that a description
// can name ("OldFile=FUZZ.CAL") and that is loaded and converted by itself, and the first 2016
// bytes of a calibration record that is prepared, prepared again (which must change nothing) and
// converted. Anything but a clean load or refusal (a crash, a hang, a read outside a record, a
// leak, an exception other than a refusal) is a fault.
//
// The seeds in fuzz/seeds/sensors are copies of the image's description files
// (device/AppFlash/KestoCE/sensors) and of its old calibration file, written by this program:
//   KESTO_WRITE_SENSOR_SEEDS=<folder> sensor_fuzz
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <memory>
#include <string>

#include "document/settings/ProgramSettings.h"
#include "foundation/services/SettingsServices.h"
#include "interface/calibration/CalibrationRec.h"
#include "interface/calibration/OldCalibrationFile.h"
#include "interface/sensors/Actuator.h"
#include "interface/sensors/DescriptionValueText.h"
#include "interface/sensors/SenLaF.h"
#include "testing/DeviceRoot.h"

namespace {

std::unique_ptr<harness::DeviceRoot> gDevice;
std::filesystem::path gRoot;

const double kRawValues[] = {-1e300, -1e9, -360, -10, -1, -0.5, 0, 1e-300, 0.25, 1, 2.5, 3.7, 5, 10, 359.9, 725,
                             1e6, 1e300, std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};

void Convert(tCalibrationRec* Rec) {
  // Up, down and back through the segments, as a run does.
  for (double x : kRawValues) (void)CalibratedValue(x, Rec, 0.5);
  for (size_t i = std::size(kRawValues); i-- > 0;) (void)CalibratedValue(kRawValues[i], Rec, 0.0);
}

void CheckPrepared(const tCalibrationRec& Rec) {
  if (Rec.PointCount < 0 || Rec.PointCount > 16 || Rec.NumPoints < 0 || Rec.NumPoints > 16) std::abort();
  if (Rec.Status == 0 && (Rec.FunctionType < 0 || Rec.FunctionType > 14)) std::abort();
}

void Description(bool IsSensor) {
  std::unique_ptr<tActuator> d = LoadSensorDescription("", "*FUZZ", IsSensor);
  if (!d) return;
  if (d->CalibrationRec) {
    CheckPrepared(*d->CalibrationRec);
    Convert(d->CalibrationRec.get());
  }
  for (int32_t c = 0; c <= d->NumCalibrations + 1; ++c) {
    (void)DescriptionHintText(*d, c % 2 == 0, c % 3 == 0, c);
    (void)d->UnitOf(c);
    (void)d->QuantityOf(c);
  }
  for (int16_t raw : {int16_t{-3}, int16_t{0}, int16_t{1}, int16_t{15}, int16_t{16}, int16_t{32767}})
    for (uint8_t useAs = 0; useAs <= 5; ++useAs)
      (void)DescriptionValueText(*d, raw, raw, -1, true, true, useAs, "", "Hz", "s", 0, 1, 2, "on", "off", true, d->Unit,
                                 d->Decimals, "");
  d->FindCompatFileName();
  std::unique_ptr<tActuator> copy = tActuator::CreateCopy(*d);
  if (copy->CalibrationRec) Convert(copy->CalibrationRec.get());
}

void Write(const std::string& Relative, const uint8_t* Data, size_t Size) {
  std::ofstream(gRoot / Relative, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(Data), static_cast<std::streamsize>(Size));
}

void WriteSeeds(const std::filesystem::path& Folder) {
  std::filesystem::create_directories(Folder);
  const std::filesystem::path source = std::filesystem::path(KESTO_SOURCE_DIR) / "device/AppFlash/KestoCE/sensors";
  for (const auto& e : std::filesystem::directory_iterator(source))
    if (e.path().filename().string().find('.') == std::string::npos)
      std::filesystem::copy_file(e.path(), Folder / e.path().filename(), std::filesystem::copy_options::overwrite_existing);
  // The image's old calibration file is a build product: its bytes, from the built image.
  std::ifstream in(std::filesystem::path(KESTO_DEVICE_DIR) / "AppFlash/KestoCE/Resources/PH.CAL", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  if (bytes.size() != 1177) throw std::runtime_error("no old calibration file in the built image");
  std::ofstream(Folder / "PH.CAL", std::ios::binary) << bytes;
  std::ofstream(Folder / "PH-long.CAL", std::ios::binary) << bytes << std::string(2, '\0');
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* seeds = std::getenv("KESTO_WRITE_SENSOR_SEEDS")) {
    try {
      WriteSeeds(seeds);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "sensor seeds: %s\n", e.what());
      std::exit(1);
    }
    std::exit(0);
  }
  gDevice = std::make_unique<harness::DeviceRoot>("sensor-fuzz");
  gRoot = gDevice->Root();
  std::atexit([] {
    ReleaseSensorLibraryTexts();
    gDevice.reset();
  });
  for (const char* f : {"AppFlash/KestoCE/sensors", "AppFlash/KestoCE/Resources", "AppFlash/KestoCE/Boxes/Resources"})
    std::filesystem::create_directories(gRoot / f);
  SetProgramFolder("\\AppFlash\\KestoCE");
  ChangeProgramSettings([&](TProgramSettings& s) {
    s.ProgramFolder = "\\AppFlash\\KestoCE\\";
    s.BoxesFolder = "\\AppFlash\\KestoCE\\Boxes";
    s.BoxesResourcesFolder = "\\AppFlash\\KestoCE\\Boxes\\Resources";
    s.ResourcesFolder = "\\AppFlash\\KestoCE\\Resources";
    s.StartFolder = "\\DataFlash";
  });
  gDevice->MakeScrambled(
      "AppFlash/KestoCE/LIB-EN.laf",
      "[SensorName]\r\n1=Sensor\r\n[Unit]\r\n1=V\r\n[Quantity]\r\n1=U\r\n[DigitalStateName]\r\n0=off\r\n1=on\r\n"
      "[Brand]\r\n1=B\r\n[GroupName]\r\n1=G\r\n[ModeName]\r\n1=M\r\n");
  if (!LoadSensorLibraryTexts("\\AppFlash\\KestoCE\\LIB-EN.laf")) std::abort();
  std::ofstream(gRoot / "AppFlash/KestoCE/ids.ini", std::ios::binary) << "[Kesto5FileNames]\r\nF.SEN=FUZZ\r\n";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  Write("AppFlash/KestoCE/sensors/FUZZ", Data, Size);
  Write("AppFlash/KestoCE/Resources/FUZZ.CAL", Data, Size);
  Description(true);
  Description(false);

  std::unique_ptr<tCalibrationRec> old;
  if (LoadOldCalibrationFile("\\AppFlash\\KestoCE\\Resources\\FUZZ.CAL", old)) {
    CheckPrepared(*old);
    Convert(old.get());
  }

  // Every field as the bytes give it, the periodic and cut flags too.
  auto rec = NewCalibrationRec();
  std::memcpy(rec.get(), Data, std::min(Size, sizeof(tCalibrationRec)));
  PrepareCalibration(*rec);
  CheckPrepared(*rec);
  tCalibrationRec again = *rec;
  PrepareCalibration(again);
  if (std::memcmp(&again, rec.get(), sizeof again) != 0) std::abort();
  Convert(rec.get());
  return 0;
}
