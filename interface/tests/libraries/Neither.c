/* A library with driver entries but neither Initialise nor InitialiseEx. */
#define DRIVER_KIT_EXPORTS
#include "drivers/kit/DriverInterface.h"

void GetCapability(int32_t* caps) {
  if (caps) *caps = DRV_CAP_ANALOG_IN;
}

double MaxPoints(void) { return 100.0; }
