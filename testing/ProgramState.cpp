#include "testing/ProgramState.h"

#include <utility>
#include <vector>

#include "data/DataState.h"
#include "document/DocumentState.h"
#include "foundation/FoundationState.h"
#include "interface/InterfaceState.h"
#include "numerics/NumericsState.h"
#include "platform/ce/CeState.h"
#include "platform/gdi/GdiState.h"
#include "platform/rtl/RtlState.h"
#include "platform/wave/WaveState.h"
#include "platform/win/WinState.h"
#include "sdk/SdkState.h"
#include "testing/RecordingShell.h"

namespace harness {

namespace {
std::vector<std::function<void()>>& Kept() {
  static std::vector<std::function<void()>> kept;
  return kept;
}
std::vector<std::function<void()>>& Added() {
  static std::vector<std::function<void()>> added;
  return added;
}
}  // namespace

void KeepInstalled(std::function<void()> Install) { Kept().push_back(std::move(Install)); }
void AlsoReset(std::function<void()> Reset) { Added().push_back(std::move(Reset)); }

// One reset per library, from the top of the building order down: a unit that gains program-wide
// state adds its reset to its own library's Reset...State(), not here.
void ResetProgramState() {
  for (const auto& reset : Added()) reset();

  ResetInterfaceState();
  bexil::ResetSdkState();
  ResetNumericsState();
  ResetDocumentState();
  ResetDataState();
  Shell().Reset();
  ResetFoundationState();

  platform::ResetWaveState();
  platform::ResetGdiState();
  platform::ResetWinState();
  platform::ResetRtlState();
  platform::ResetCeState();

  for (const auto& install : Kept()) install();
}

}  // namespace harness
