/* A driver with the close protocol: IsClosedDLL answers true from its "ClosedAfter"-th call
 * (never when negative), CanCloseDLL answers "CanClose". */
#define DRIVER_KIT_EXPORTS
#include "drivers/kit/DriverInterface.h"
#include "interface/tests/libraries/Recorder.h"

static int closedPolls = 0;

__attribute__((constructor)) static void Loaded(void) { Log("load"); }
__attribute__((destructor)) static void Unloaded(void) { Log("unload"); }

int16_t Initialise(const char* settingsPath) {
  (void)settingsPath;
  Log("Initialise");
  return 0;
}

void CloseDLL(void) { Log("CloseDLL"); }

uint8_t IsClosedDLL(void) {
  const long after = Knob("ClosedAfter", 1);
  ++closedPolls;
  Log("IsClosedDLL %d", closedPolls);
  return after >= 0 && closedPolls >= after;
}

uint8_t CanCloseDLL(void) {
  Log("CanCloseDLL");
  return (uint8_t)Knob("CanClose", 1);
}
