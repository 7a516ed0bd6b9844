/* The recording driver: every entry logs its call with its arguments and answers from the
 * answers file (Recorder.h), so tests see exactly what the host passes. It can stand in for any
 * driver of the set, under the driver's file name.
 *
 * Built twice: "Recording" also offers InitialiseEx, whose data callback a thread of the driver
 * calls every "EventIntervalUs" microseconds (default 200) from then on until the library is
 * unloaded, and the entries with 32-bit point indexes; "RecordingPlain" (RECORDING_PLAIN) offers
 * only the plain forms, as the drivers of this set do.
 *
 * Answers: "Initialise" (result of Initialise and InitialiseEx), "Capabilities", "InternalTimer",
 * "AnalogInputs", "MaxPoints", "MaxFrequency", "Points" (Number_Of_Measured...), "Triggered",
 * "Detect<ch>" and "Ident<ch>", "Quantity<ch>", "Unit<ch>", "MinVolt<ch>", "MaxVolt<ch>",
 * "ADC<ch>", "Counter<ch>", "Step<ch>" (live and measured), "InBits", "Bits" (measured bits),
 * "Connected", "Calibration" (the user-calibration entries), "CalibrationPoints", "Resolution<ch>"
 * (Recording only).
 * GetMeasurement answers index * 100 + channel. Connected also writes the record it got to
 * "<stem>.connected". */
#define DRIVER_KIT_EXPORTS
#include <stdatomic.h>
#include <unistd.h>

#include "drivers/kit/DriverInterface.h"
#include "interface/tests/libraries/Recorder.h"

static atomic_int running = 0;
static uint16_t outBits = 0;
static double outVolts[17];
static char identifier[128];

__attribute__((constructor)) static void Loaded(void) { Log("load"); }

#ifndef RECORDING_PLAIN
static TDriverEventProc eventProc = NULL;
static TDriverContext eventContext = 0;
static pthread_t dataThread;
static atomic_int threadRunning = 0;
static atomic_int stopThread = 0;

static void* DataThread(void* unused) {
  (void)unused;
  const long interval = Knob("EventIntervalUs", 200);
  while (!atomic_load(&stopThread)) {
    usleep((useconds_t)interval);
    eventProc(eventContext);
  }
  return NULL;
}

__attribute__((destructor)) static void Unloaded(void) {
  if (atomic_load(&threadRunning)) {
    atomic_store(&stopThread, 1);
    pthread_join(dataThread, NULL);
  }
  Log("unload");
}

int16_t InitialiseEx(const char* settingsPath, TDriverEventProc onEvent, TDriverContext eventCtx,
                     TDriverTextEventProc onText, TDriverContext textContext, TDriverValueProc onValueA,
                     TDriverContext valueAContext, TDriverValueProc onValueB, TDriverContext valueBContext,
                     TDriverNotifyProc onNotify, TDriverContext notifyContext) {
  Log("InitialiseEx %s %lu %lu %lu %lu %lu %d", settingsPath ? settingsPath : "(nil)", (unsigned long)eventCtx,
      (unsigned long)textContext, (unsigned long)valueAContext, (unsigned long)valueBContext,
      (unsigned long)notifyContext, onText && onValueA && onValueB && onNotify);
  if (onEvent && !atomic_load(&threadRunning)) {
    eventProc = onEvent;
    eventContext = eventCtx;
    atomic_store(&threadRunning, 1);
    pthread_create(&dataThread, NULL, DataThread, NULL);
  }
  return (int16_t)Knob("Initialise", 0);
}
#else
__attribute__((destructor)) static void Unloaded(void) { Log("unload"); }
#endif

int16_t Initialise(const char* settingsPath) {
  Log("Initialise %s", settingsPath ? settingsPath : "(nil)");
  return (int16_t)Knob("Initialise", 0);
}

void SetErrorCallBack(TDriverMessageProc proc) {
  Log("SetErrorCallBack %s", proc ? "set" : "nil");
}

void SetLangCallbacks(TDriverTextProc text, TDriverTranslateProc translate) {
  Log("SetLangCallbacks %s %s", text ? "set" : "nil", translate ? "set" : "nil");
}

void UpdateFirmware(void) { Log("UpdateFirmware"); }

void GetInfo(uint8_t* analogInputs, uint8_t* second, uint8_t* third, uint8_t* fourth, uint8_t* fifth,
             uint8_t* sixth) {
  Log("GetInfo");
  *analogInputs = (uint8_t)Knob("AnalogInputs", 16);
  *second = *third = *fourth = *fifth = *sixth = 0;
}

void GetCapability(int32_t* caps) {
  Log("GetCapability");
  *caps = (int32_t)Knob("Capabilities", 201);
}

uint8_t InternalTimer(void) { return (uint8_t)Knob("InternalTimer", 1); }
double MaxPoints(void) { return KnobDouble("MaxPoints", 30000.0); }
double MaxFrequency(void) { return KnobDouble("MaxFrequency", 1000.0); }

void SetActivityOptions(const void* options, uint16_t size) {
  const uint8_t* o = (const uint8_t*)options;
  int16_t trigger = 0;
  int32_t rate = 0;
  if (o && size >= DRV_OPTIONS_SIZE) {
    memcpy(&trigger, o + DRV_OPT_TRIGGER, sizeof trigger);
    memcpy(&rate, o + DRV_OPT_RATE, sizeof rate);
    Log("SetActivityOptions %u %u %u %d %d", size, o[DRV_OPT_METHOD], o[DRV_OPT_RATE_UNIT], trigger, (int)rate);
  } else {
    Log("SetActivityOptions %u", size);
  }
}

TDetectResult DetectEx(int16_t channel, const char** id) {
  char key[32];
  Log("DetectEx %d", channel);
  KnobText(Keyed("Ident", channel, key, sizeof key), "", identifier, sizeof identifier);
  *id = identifier[0] ? identifier : NULL;
  return (TDetectResult)Knob(Keyed("Detect", channel, key, sizeof key), DRV_DETECT_NONE);
}

uint8_t Connected(uint8_t kind, int16_t channel, const void* info) {
  char path[4096];
  Log("Connected %u %d", kind, channel);
  RecorderPath(".connected", path, sizeof path);
  FILE* f = fopen(path, "wb");
  if (f) {
    if (info) fwrite(info, 1, DRV_SENSOR_INFO_SIZE, f);
    fclose(f);
  }
  return (uint8_t)Knob("Connected", 0);
}

void Disconnected(uint8_t kind, int16_t channel) { Log("Disconnected %u %d", kind, channel); }

void SetSensitivity(int16_t channel, double low, double high) { Log("SetSensitivity %d %g %g", channel, low, high); }

void SetThreshold(uint8_t kind, int16_t channel, double level, uint8_t rising, uint8_t flag) {
  Log("SetThreshold %u %d %g %u %u", kind, channel, level, rising, flag);
}

#ifndef RECORDING_PLAIN
void SetThresholdEx(uint8_t kind, int16_t channel, double level, int16_t code, uint8_t flag) {
  Log("SetThresholdEx %u %d %g %d %u", kind, channel, level, code, flag);
}

double GetResolution(int16_t channel) {
  char key[32];
  return KnobDouble(Keyed("Resolution", channel, key, sizeof key), 0.001);
}
#endif

static void ShortString(uint8_t* out, const char* text, size_t room) {
  size_t n = strlen(text);
  if (n > room) n = room;
  out[0] = (uint8_t)n;
  memcpy(out + 1, text, n);
}

void GetQuantity(uint8_t* name, uint16_t channel) {
  char key[32], text[64];
  ShortString(name, KnobText(Keyed("Quantity", channel, key, sizeof key), "Value", text, sizeof text),
              DRV_QUANTITY_LENGTH);
}

void GetUnit(uint8_t* unit, uint16_t channel) {
  char key[32], text[64];
  ShortString(unit, KnobText(Keyed("Unit", channel, key, sizeof key), "V", text, sizeof text), DRV_UNIT_LENGTH);
}

double GetMinVolt(uint16_t channel) {
  char key[32];
  return KnobDouble(Keyed("MinVolt", channel, key, sizeof key), 0.0);
}

double GetMaxVolt(uint16_t channel) {
  char key[32];
  return KnobDouble(Keyed("MaxVolt", channel, key, sizeof key), 5.0);
}

uint8_t SetInternalCalibration(int16_t channel, int16_t index) {
  Log("SetInternalCalibration %d %d", channel, index);
  return 1;
}

double GetADCVolt(int16_t channel) {
  char key[32];
  Log("GetADCVolt %d", channel);
  return KnobDouble(Keyed("ADC", channel, key, sizeof key), 0.0);
}

void SetADCVolt(uint8_t channel, double volts) {
  Log("SetADCVolt %u %g", channel, volts);
  if (channel <= 16) outVolts[channel] = volts;
}

double GetOutVolt(uint16_t channel) { return channel <= 16 ? outVolts[channel] : 0.0; }

void SetBit(uint8_t bit) { Log("SetBit %u", bit); }
void ClBit(uint8_t bit) { Log("ClBit %u", bit); }
uint8_t GetBit(uint8_t bit) { return (Knob("InBits", 0) >> (bit - 1)) & 1; }
uint8_t GetOutBit(uint8_t bit) { return (outBits >> (bit - 1)) & 1; }

void SetAllOutBits(uint16_t bits) {
  Log("SetAllOutBits %u", bits);
  outBits = bits;
}

uint16_t GetAllOutBits(void) { return outBits; }
uint16_t GetAllInBits(void) { return (uint16_t)Knob("InBits", 0); }
void FlashOff(uint8_t bit) { Log("FlashOff %u", bit); }

uint16_t GetCounter(uint8_t counter) {
  char key[32];
  return (uint16_t)Knob(Keyed("Counter", counter, key, sizeof key), 0);
}

int16_t GetStepCounter(uint8_t counter) {
  char key[32];
  return (int16_t)Knob(Keyed("Step", counter, key, sizeof key), 0);
}

void ResetCounter(uint8_t counter) { Log("ResetCounter %u", counter); }
void ResetStepCounter(uint8_t counter) { Log("ResetStepCounter %u", counter); }

void SetTriggerConditions(int32_t preTriggerMs, int16_t direction, TTriggerChannel channel, double level) {
  Log("SetTriggerConditions %d %d %u %d %g", (int)preTriggerMs, direction, channel.Kind, channel.Channel, level);
}

void SetMode(uint8_t mode) { Log("SetMode %u", mode); }

void StartMeasurement(double frequencyHz, int32_t durationMs, uint16_t channelMask, uint16_t value1,
                      uint16_t value2, uint16_t value3, uint16_t value4, uint16_t value5) {
  Log("StartMeasurement %g %d %u %u %u %u %u %u", frequencyHz, (int)durationMs, channelMask, value1, value2, value3,
      value4, value5);
  atomic_store(&running, 1);
}

void StartStepMeasurement(TTriggerChannel stepSource, int32_t durationMs, uint16_t mask1, uint16_t mask2,
                          uint16_t mask3, uint16_t mask4, uint16_t mask5, uint16_t mask6) {
  Log("StartStepMeasurement %u %d %d %u %u %u %u %u %u", stepSource.Kind, stepSource.Channel, (int)durationMs, mask1,
      mask2, mask3, mask4, mask5, mask6);
  atomic_store(&running, 1);
}

#ifndef RECORDING_PLAIN
void StartStepMeasurementEx2(TTriggerChannel stepSource, int32_t durationMs, int32_t points, uint16_t mask1,
                             uint16_t mask2, uint16_t mask3, uint16_t mask4, uint16_t mask5, uint16_t mask6,
                             double level, int16_t direction) {
  Log("StartStepMeasurementEx2 %u %d %d %d %u %u %u %u %u %u %g %d", stepSource.Kind, stepSource.Channel,
      (int)durationMs, (int)points, mask1, mask2, mask3, mask4, mask5, mask6, level, direction);
  atomic_store(&running, 1);
}
#endif

int32_t Number_Of_Measured(void) { return (int32_t)Knob("Points", 0); }

uint8_t TriggerCondition(int16_t* state) {
  *state = 1;
  return (uint8_t)Knob("Triggered", 1);
}

uint8_t MeasuringIsRunning(void) { return (uint8_t)atomic_load(&running); }

void AbortMeasurement(void) {
  Log("AbortMeasurement");
  atomic_store(&running, 0);
}

void FreeMeasurements(void) { Log("FreeMeasurements"); }

double GetMeasurement(int16_t index, uint8_t channel) {
  Log("GetMeasurement %d %u", index, channel);
  return index * 100.0 + channel;
}

uint16_t GetMeasuredBits(int16_t index) {
  Log("GetMeasuredBits %d", index);
  return (uint16_t)Knob("Bits", 0);
}

uint16_t GetMeasuredOutBits(int16_t index) {
  Log("GetMeasuredOutBits %d", index);
  return outBits;
}

uint16_t GetMeasuredCounter(int16_t index, uint16_t counter) {
  char key[32];
  Log("GetMeasuredCounter %d %u", index, counter);
  return (uint16_t)Knob(Keyed("Counter", counter, key, sizeof key), 0);
}

int16_t GetMeasuredStepCounter(int16_t index, uint16_t counter) {
  char key[32];
  Log("GetMeasuredStepCounter %d %u", index, counter);
  return (int16_t)Knob(Keyed("Step", counter, key, sizeof key), 0);
}

double GetSavedVariable(int16_t index) {
  Log("GetSavedVariable %d", index);
  return index;
}

#ifndef RECORDING_PLAIN
int32_t Number_Of_MeasuredEx(void) { return (int32_t)Knob("Points", 0); }

double GetMeasurementEx(int32_t index, uint8_t channel) {
  Log("GetMeasurementEx %d %u", (int)index, channel);
  return index * 100.0 + channel;
}

uint16_t GetMeasuredBitsEx(int32_t index) {
  Log("GetMeasuredBitsEx %d", (int)index);
  return (uint16_t)Knob("Bits", 0);
}

uint32_t GetCounterEx(uint8_t counter) {
  char key[32];
  return (uint32_t)Knob(Keyed("Counter", counter, key, sizeof key), 0);
}

uint32_t GetMeasuredCounterEx(int32_t index, uint16_t counter) {
  char key[32];
  Log("GetMeasuredCounterEx %d %u", (int)index, counter);
  return (uint32_t)Knob(Keyed("Counter", counter, key, sizeof key), 0);
}

int32_t GetStepCounterEx(uint8_t counter) {
  char key[32];
  return (int32_t)Knob(Keyed("Step", counter, key, sizeof key), 0);
}

int32_t GetMeasuredStepCounterEx(int32_t index, uint16_t counter) {
  char key[32];
  Log("GetMeasuredStepCounterEx %d %u", (int)index, counter);
  return (int32_t)Knob(Keyed("Step", counter, key, sizeof key), 0);
}

double GetSavedVariableEx(int32_t index) {
  Log("GetSavedVariableEx %d", (int)index);
  return index;
}
#endif

uint8_t GetNumUserCalibrationPoints(int32_t channel) {
  Log("GetNumUserCalibrationPoints %d", (int)channel);
  return (uint8_t)Knob("CalibrationPoints", 0);
}

uint8_t HasUserCalibration(int32_t channel) {
  Log("HasUserCalibration %d", (int)channel);
  return (uint8_t)Knob("Calibration", 0);
}

uint8_t StartUserCalibration(int32_t channel, double* refs) {
  Log("StartUserCalibration %d", (int)channel);
  for (int i = 0; i < 4; ++i) refs[i] = i + 1.0;
  return (uint8_t)Knob("Calibration", 0);
}

uint8_t DoUserCalibration(int32_t channel, int32_t point, double value) {
  Log("DoUserCalibration %d %d %g", (int)channel, (int)point, value);
  return (uint8_t)Knob("Calibration", 0);
}

uint8_t FinishUserCalibration(int32_t channel) {
  Log("FinishUserCalibration %d", (int)channel);
  return (uint8_t)Knob("Calibration", 0);
}

uint8_t DeleteUserCalibration(int32_t channel) {
  Log("DeleteUserCalibration %d", (int)channel);
  return (uint8_t)Knob("Calibration", 0);
}
