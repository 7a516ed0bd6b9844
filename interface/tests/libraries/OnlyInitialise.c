/* A driver that offers nothing but Initialise. */
#define DRIVER_KIT_EXPORTS
#include "drivers/kit/DriverInterface.h"
#include "interface/tests/libraries/Recorder.h"

int16_t Initialise(const char* settingsPath) {
  Log("Initialise %s", settingsPath ? settingsPath : "(nil)");
  return (int16_t)Knob("Initialise", 0);
}
