/* The interface bridge of the tests: it stands in for any library ("InitBridge" answer, default
 * 1), answers every availability question with true and logs it, offers no hardware form of
 * measurement ("Capabilities", default 1: analog inputs only), and emulates runs through its own
 * entries ("InitDemoStep", default 1). */
#define DRIVER_KIT_EXPORTS
#include "drivers/kit/DriverInterface.h"
#include "interface/tests/libraries/Recorder.h"

__attribute__((constructor)) static void Loaded(void) { Log("load"); }
__attribute__((destructor)) static void Unloaded(void) { Log("unload"); }

int32_t InitBridge(const char* libraryPath) {
  Log("InitBridge %s", libraryPath ? libraryPath : "(nil)");
  return (int32_t)Knob("InitBridge", 1);
}

uint8_t HasProc(const char* name) {
  Log("HasProc %s", name);
  return 1;
}

uint8_t HasProcDS(const char* name) {
  Log("HasProcDS %s", name);
  return 1;
}

uint8_t InitDemoStep(uint8_t emulateMeasurement, uint8_t emulateStep) {
  Log("InitDemoStep %u %u", emulateMeasurement, emulateStep);
  return (uint8_t)Knob("InitDemoStep", 1);
}

void SetTo(uint8_t which) { Log("SetTo %u", which); }
void SetErrorCallBack(TDriverMessageProc proc) { Log("SetErrorCallBack %s", proc ? "set" : "nil"); }
void SetErrorCallBackDemoStep(TDriverMessageProc proc) { Log("SetErrorCallBackDemoStep %s", proc ? "set" : "nil"); }

int16_t Initialise(const char* settingsPath) {
  Log("Initialise %s", settingsPath ? settingsPath : "(nil)");
  return 0;
}

void GetCapability(int32_t* caps) { *caps = (int32_t)Knob("Capabilities", DRV_CAP_ANALOG_IN); }
double MaxFrequency(void) { return 500.0; }
double MaxPoints(void) { return 4000.0; }
void SetMode(uint8_t mode) { Log("SetMode %u", mode); }

void StartMeasurement(double frequencyHz, int32_t durationMs, uint16_t channelMask, uint16_t value1,
                      uint16_t value2, uint16_t value3, uint16_t value4, uint16_t value5) {
  (void)value1, (void)value2, (void)value3, (void)value4, (void)value5;
  Log("StartMeasurement %g %d %u", frequencyHz, (int)durationMs, channelMask);
}

void StartStepMeasurementEx2(TTriggerChannel stepSource, int32_t durationMs, int32_t points, uint16_t mask1,
                             uint16_t mask2, uint16_t mask3, uint16_t mask4, uint16_t mask5, uint16_t mask6,
                             double level, int16_t direction) {
  (void)mask2, (void)mask3, (void)mask4, (void)mask5, (void)mask6;
  Log("StartStepMeasurementEx2 %d %d %d %u %g %d", stepSource.Channel, (int)durationMs, (int)points, mask1, level,
      direction);
}

void SetTriggerConditions(int32_t preTriggerMs, int16_t direction, TTriggerChannel channel, double level) {
  Log("SetTriggerConditions %d %d %d %g", (int)preTriggerMs, direction, channel.Channel, level);
}

uint8_t TriggerCondition(int16_t* state) {
  *state = 1;
  return 1;
}

int32_t Number_Of_Measured(void) { return 3; }
uint8_t MeasuringIsRunning(void) { return 1; }
void AbortMeasurement(void) { Log("AbortMeasurement"); }
double GetMeasurement(int16_t index, uint8_t channel) { return index * 10.0 + channel; }
