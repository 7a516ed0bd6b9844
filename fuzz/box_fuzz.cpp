// Interface descriptions on arbitrary bytes, opened without driver: as a full description and as
// a description only, then every position asked what it accepts and what it holds, the reduced
// copy written and read back, and the positions matched against each other. Anything but a clean
// load or refusal (a crash, a hang, a read outside a record, a leak, an exception other than a
// refusal) is a fault; so is a copy that does not read back or reads back other channels.
//
// The seeds in fuzz/seeds/boxes are copies of the image's interface descriptions
// (device/AppFlash/KestoCE/Boxes).
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "document/settings/ProgramSettings.h"
#include "foundation/collections/KestoStringList.h"
#include "foundation/services/SettingsServices.h"
#include "foundation/settings/ConfigFileObj.h"
#include "interface/boxes/BoardList.h"
#include "interface/boxes/Box.h"
#include "interface/driver/Board.h"
#include "interface/sensors/Actuator.h"
#include "platform/ce/DevicePaths.h"

namespace {

std::filesystem::path gRoot;
constexpr const char* kBox = "\\AppFlash\\KestoCE\\Boxes\\FUZZ.box";
constexpr const char* kCopy = "\\AppFlash\\KestoCE\\copy.ini";

// A window that holds a description and swallows what it is given.
struct TQuietWindow : TPositionWindowLink {
  tActuator* D = nullptr;
  uint8_t Kind = 0;
  uint8_t Use = 0;
  tActuator* Description() const override { return D; }
  uint8_t EffectiveKind() const override { return Kind; }
  uint8_t UseAs() const override { return Use; }
  uint8_t FrequencyUnit() const override { return Kind; }
  uint8_t PeriodUnit() const override { return Use; }
  void SetRaw(int32_t, uint8_t, bool) override {}
  void SetValue(double, bool, bool) override {}
};

// Descriptions of every type, one to eight bits, in and beyond the groups.
std::unique_ptr<tActuator> gDescriptions[10];

void Exercise(tbox& Box) {
  if (Box.PositionCount > MaxPositions) std::abort();
  for (int32_t p = -1; p <= Box.PositionCount + 1; ++p) {
    (void)Box.PositionCanStandBy(p);
    (void)Box.PositionAllowsKind(p, p % 7);
    for (const auto& d : gDescriptions) {
      (void)Box.PositionAccepts(*d, p);
      if (p >= 1 && p <= Box.PositionCount) (void)Box.CanConnectAt(*d, p);
    }
  }
  // Every position holds a window of its own kind while the measurement reads.
  TQuietWindow windows[MaxPositions];
  for (int32_t p = 1; p <= Box.PositionCount; ++p) {
    TQuietWindow& w = windows[p - 1];
    w.Kind = static_cast<uint8_t>(p % 11);
    w.Use = static_cast<uint8_t>(p % 5);
    w.D = gDescriptions[p % 10].get();
    Box.Position(p)->Window = &w;
  }
  for (const auto& d : gDescriptions) (void)Box.CanConnectAt(*d, 1 + d->Type % (Box.PositionCount + 1));
  SetInterfaceStarted(true);
  Box.UpdateAllInputs();
  SetInterfaceStarted(false);
  for (int32_t p = 1; p <= Box.PositionCount; ++p) {
    (void)FindBestPosition(*Box.Position(p), Box.Positions, Box.PositionCount);
    Box.Position(p)->Window = nullptr;
  }
  (void)FindBestPosition(Box.Positions[0], Box.Positions, 1 << 20);

  {
    TConfigFileObj out(kCopy, true);
    Box.WriteDescription(out, FakeBoxPrefix);
    out.Close();
  }
  std::unique_ptr<tbox> copy = LoadBoxDescription(kCopy, FakeBoxPrefix, false, true, false);
  if (!copy || copy->PositionCount != Box.PositionCount) std::abort();
  for (int32_t p = 1; p <= Box.PositionCount; ++p) {
    const ActuatorPosDesc& a = *Box.Position(p);
    const ActuatorPosDesc& b = *copy->Position(p);
    // Single widths are not kept, and with them the step-motor kinds of a single-width output.
    if (a.IsInput != b.IsInput || a.Digital != b.Digital || a.analog != b.analog || a.counter != b.counter ||
        a.stepcounter != b.stepcounter || (a.MultiBit && (a.ChannelKinds != b.ChannelKinds || a.Kinds != b.Kinds)))
      std::abort();
    (void)PositionMatchScore(a, b);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string folder = (std::filesystem::temp_directory_path() / "box-fuzz-XXXXXX").string();
  if (!::mkdtemp(folder.data())) std::abort();
  gRoot = folder;
  std::atexit([] {
    for (auto& d : gDescriptions) d.reset();
    FreeDriverList();
    std::error_code ec;
    std::filesystem::remove_all(gRoot, ec);
  });
  for (const char* f : {"AppFlash/KestoCE/sensors", "AppFlash/KestoCE/Resources", "AppFlash/KestoCE/Boxes/Resources"})
    std::filesystem::create_directories(gRoot / f);
  platform::SetDeviceRoot(gRoot);
  SetProgramFolder("\\AppFlash\\KestoCE");
  ChangeProgramSettings([&](TProgramSettings& s) {
    s.ProgramFolder = "\\AppFlash\\KestoCE\\";
    s.LocalSettingsFile = "\\AppFlash\\KestoCE\\KestoLocal.ini";
    s.BoxesFolder = "\\AppFlash\\KestoCE\\Boxes";
    s.BoxesResourcesFolder = "\\AppFlash\\KestoCE\\Boxes\\Resources";
    s.ResourcesFolder = "\\AppFlash\\KestoCE\\Resources";
    s.StartFolder = "\\DataFlash";
  });
  std::ofstream(gRoot / "AppFlash/KestoCE/KestoLocal.ini") << "[Board]\nNumber=1\nDLL1=BexilCE.dll\n";
  LoadDriverList();
  static const char* const kTypes[] = {"DIGITAL", "ANALOG", "COUNTER", "STEPCOUNTER", "DIGITAL",
                                       "ANALOG",  "STEPMOTOR2A", "STEPMOTOR2B", "STEPMOTOR4A", "STEPMOTOR4B"};
  for (int t = 0; t < 10; ++t) {
    const std::string id = "D" + std::to_string(t);
    std::ofstream(gRoot / "AppFlash/KestoCE/sensors" / id)
        << "[Description]\nType=" << kTypes[t] << "\nBits=" << (t % 4 + 1) << "\nKind=" << t % 3
        << "\nGroupIndex=" << t % 3 << "\n";
    gDescriptions[t] = LoadSensorDescription("", "*" + id, t < 4);
    if (!gDescriptions[t]) std::abort();
    gDescriptions[t]->MeasuringModes->Add(t % 2 ? "samples" : "peak");
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  std::ofstream(gRoot / "AppFlash/KestoCE/Boxes/FUZZ.box", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(Data), static_cast<std::streamsize>(Size));
  (void)FileInterfacesListed(kBox);
  for (bool descriptionOnly : {false, true})
    if (std::unique_ptr<tbox> box = LoadBoxDescription(kBox, "", false, descriptionOnly, false)) Exercise(*box);
  return 0;
}
