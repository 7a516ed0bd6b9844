#pragma once
/* The interface drivers' flat C interface: every entry a driver or the interface bridge may
 * export, with its function type and pointer type, the records that cross the boundary and the
 * result and notice codes. The host looks each entry up by name and calls it through exactly the
 * pointer type given here; a driver that defines DRIVER_KIT_EXPORTS before including this file
 * also gets the prototypes, so its definitions are checked against the same types (in C++,
 * define them inside extern "C": a C++ function of another type would only overload the name).
 *
 * Every entry is a plain C call. bool is uint8_t (0 false, 1 true). A short string is a length
 * byte followed by at most the stated number of 8-bit characters; the caller gives room for the
 * maximum. Channels are 1-based; in the measurement read-out channel 0 is the time of the point.
 * No entry lets an exception out. */
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define DRIVER_EXTERN extern "C"
#define DRIVER_STATIC_ASSERT(condition, message) static_assert(condition, message)
#else
#define DRIVER_EXTERN
#define DRIVER_STATIC_ASSERT(condition, message) _Static_assert(condition, message)
#endif
#define DRIVER_API DRIVER_EXTERN __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/* Results of Initialise and InitialiseEx. */
#define DRV_OK 0
#define DRV_ERR_LOCKED (-30)  /* another interface driver holds the device */
#define DRV_ERR_NOSDK 98      /* the hardware access library did not open */
#define DRV_FIRMWARE_REQUEST 1025 /* ready, and the driver asks the host to offer a firmware update */

/* Capability bits of GetCapability. */
#define DRV_CAP_ANALOG_IN 1
#define DRV_CAP_TIMED 8
#define DRV_CAP_STEP 16
#define DRV_CAP_HARDWARE_TIMED 64 /* without it (and without 8) the bridge may emulate timed runs */
#define DRV_CAP_HARDWARE_STEP 128 /* without it (and without 16) the bridge may emulate step runs */

/* Channel kinds, in TTriggerChannel and in Connected, Disconnected and the threshold entries. */
#define DRV_KIND_DIGITAL_IN 0
#define DRV_KIND_DIGITAL_OUT 1
#define DRV_KIND_ANALOG_IN 2
#define DRV_KIND_ANALOG_OUT 3
#define DRV_KIND_COUNTER 4
#define DRV_KIND_ANALOG_AS_BIT 5
#define DRV_KIND_ANALOG_AS_FREQUENCY 6
#define DRV_KIND_STEP_COUNTER 7
#define DRV_KIND_NONE 8
#define DRV_KIND_ANALOG_AS_PERIOD 9

/* TDetectResult, the result of DetectEx. */
typedef int16_t TDetectResult;
#define DRV_DETECT_OWN_CODE 0 /* the sensor's own code, or no identifier when nothing is known */
#define DRV_DETECT_NONE (-1)  /* no sensor, no valid channel, or a sensor to be ignored */
#define DRV_DETECT_MAPPED (-2) /* the identifier was mapped by the driver */
#define DRV_DETECT_CABLE (-3) /* a cable without a sensor */
/* The longest identifier the host takes from DetectEx. */
#define DRV_IDENTIFIER_MAX 64

/* Room of the short strings of GetQuantity and GetUnit, in characters (plus the length byte). */
#define DRV_QUANTITY_LENGTH 8
#define DRV_UNIT_LENGTH 6

/* Notices sent through the host's TDriverMessageProc: code, then the kind and flags they carry. */
#define DRVMSG_RUN_ENDED 0
#define DRVMSG_MODE_FAST 13
#define DRVMSG_MODE_TRIGGERED 15
#define DRVMSG_MODE_FAST_TRIGGERED 16
#define DRVMSG_RATE_NOT_REACHED 24
#define DRVMSG_WRONG_SENSOR 25  /* data: pointer to a pointer to the port letter text */
#define DRVMSG_SECOND_SENSOR 26 /* as 25 */
#define DRVMSG_KIND_RUN 0
#define DRVMSG_KIND_WARNING 1
#define DRVMSG_KIND_FAST 4
#define DRVMSG_KIND_TRIGGERED 5
#define DRVMSG_KIND_FAST_TRIGGERED 6
#define DRVMSG_FLAG_WARNING 0x30u  /* the exclamation style of a message box */
#define DRVMSG_FLAG_NOTICE 0x4000u /* a non-modal notice */
#define DRVMSG_FLAG_STATUS 0x8000u /* the host shows the text on its status line */
#define DRVMSG_FLAG_STOP 0x1000u   /* the host stops the run */

/* The host's notice callback; called on the thread that runs the export raising the notice. The
 * data pointer is valid only during the call; the drivers ignore the result. */
typedef int16_t (*TDriverMessageProc)(int16_t code, int16_t kind, uint16_t flags, void* data);

/* Exported by the host program when it shows the drivers' own message boxes (looked up by the
 * name "KestoDriverMessageBox" in the program): text and caption zero-terminated, flags the
 * message-box style; the answer is the button code. */
typedef int32_t (*TKestoDriverMessageBoxProc)(const char* text, const char* caption, uint32_t flags);

/* The host's language-text lookup: section and key are short strings; result receives a short
 * string of at most 255 characters (256 bytes of room). */
typedef void (*TDriverTextProc)(const uint8_t* section, const uint8_t* key, uint8_t* result);
/* The host's form translation for a driver's own forms. */
typedef void (*TDriverTranslateProc)(void* component);

/* The callbacks of InitialiseEx each come with a context that the driver hands back unchanged.
 * The host's contexts are plain numbers, never addresses. */
typedef uintptr_t TDriverContext;
/* New data: the host only signals its data event. Any thread may call it. */
typedef void (*TDriverEventProc)(TDriverContext context);
typedef void (*TDriverTextEventProc)(TDriverContext context, const uint8_t* first, const uint8_t* second,
                                     const char* text);
typedef void (*TDriverValueProc)(TDriverContext context, const uint8_t* name, const void* value);
typedef void (*TDriverNotifyProc)(TDriverContext context, int32_t argument);

/* The trigger or step source: the 5-byte record (kind, channel, two bytes the drivers do not
 * read) at the start of an 8-byte carrier, passed by value. */
typedef struct __attribute__((packed)) TTriggerChannel {
  uint8_t Kind;        /* DRV_KIND_ANALOG_IN: a sensor input; any other value: no trigger */
  int16_t Channel;     /* 1..16; a step run reads its low byte as the port number 1..4 */
  uint8_t Reserved[2]; /* not read by the drivers */
  uint8_t Carrier[3];  /* fills the 8 bytes; 0 */
} TTriggerChannel;
DRIVER_STATIC_ASSERT(sizeof(TTriggerChannel) == 8, "TTriggerChannel is an 8-byte carrier");
DRIVER_STATIC_ASSERT(offsetof(TTriggerChannel, Channel) == 1, "the channel follows the kind byte");
DRIVER_STATIC_ASSERT(offsetof(TTriggerChannel, Carrier) == 5, "the record is 5 bytes");

/* The host's measurement options record handed whole to SetActivityOptions, and the fields the
 * drivers read (byte offsets). */
#define DRV_OPTIONS_SIZE 264
#define DRV_OPT_METHOD 0      /* uint8: 1 time-based, 3 event-based */
#define DRV_OPT_RATE_UNIT 36  /* uint8: 0 per second, 1 per minute, 2 per hour, 3 and 4 manual, 5 per ms */
#define DRV_OPT_TRIGGER 58    /* int16: non-zero when the activity uses a trigger */
#define DRV_OPT_RATE 244      /* int32: the rate value in the unit above */

/* The sensor snapshot handed to Connected by pointer; valid during the call only. */
#define DRV_SENSOR_INFO_SIZE 7136

/* DRIVER_ENTRY(result, Name, (parameters)) declares TNameFunc, the entry's function type, and
 * TNameProc, the pointer the host calls it through; with DRIVER_KIT_EXPORTS also the export. */
#ifdef DRIVER_KIT_EXPORTS
#define DRIVER_ENTRY(Result, Name, Parameters)  \
  typedef Result T##Name##Func Parameters;      \
  typedef T##Name##Func* T##Name##Proc;         \
  DRIVER_API T##Name##Func Name;
#else
#define DRIVER_ENTRY(Result, Name, Parameters) \
  typedef Result T##Name##Func Parameters;     \
  typedef T##Name##Func* T##Name##Proc;
#endif

/* ---- Set-up ---- */

DRIVER_ENTRY(void, SetErrorCallBack, (TDriverMessageProc proc))
/* settingsPath: the host's local settings file, zero-terminated (the drivers may ignore it).
 * DRV_OK, DRV_ERR_LOCKED, DRV_ERR_NOSDK, DRV_FIRMWARE_REQUEST or the driver's own codes. */
DRIVER_ENTRY(int16_t, Initialise, (const char* settingsPath))
/* As Initialise, with five callbacks for a driver that signals new data from its own thread. */
DRIVER_ENTRY(int16_t, InitialiseEx,
             (const char* settingsPath, TDriverEventProc onEvent, TDriverContext eventContext,
              TDriverTextEventProc onText, TDriverContext textContext, TDriverValueProc onValueA,
              TDriverContext valueAContext, TDriverValueProc onValueB, TDriverContext valueBContext,
              TDriverNotifyProc onNotify, TDriverContext notifyContext))
DRIVER_ENTRY(void, UpdateFirmware, (void))
DRIVER_ENTRY(void, SetLangCallbacks, (TDriverTextProc text, TDriverTranslateProc translate))
/* Six counts; the first is the number of analog inputs. */
DRIVER_ENTRY(void, GetInfo, (uint8_t* analogInputs, uint8_t* second, uint8_t* third, uint8_t* fourth,
                             uint8_t* fifth, uint8_t* sixth))
DRIVER_ENTRY(void, GetCapability, (int32_t* caps))
DRIVER_ENTRY(uint8_t, InternalTimer, (void))
DRIVER_ENTRY(double, MaxPoints, (void))
DRIVER_ENTRY(double, MaxFrequency, (void))
/* options: the DRV_OPTIONS_SIZE-byte record; size: the host passes DRV_OPTIONS_SIZE. */
DRIVER_ENTRY(void, SetActivityOptions, (const void* options, uint16_t size))
DRIVER_ENTRY(uint8_t, DetectHardware, (int32_t reserved))
DRIVER_ENTRY(void, ShowSettingsForm, (void))
DRIVER_ENTRY(void, DownloadProgram, (void))

/* ---- Detection and channel information ---- */

DRIVER_ENTRY(TDetectResult, Detect, (int16_t channel))
/* *identifier: a zero-terminated text in the driver's buffer, valid until the next call. */
DRIVER_ENTRY(TDetectResult, DetectEx, (int16_t channel, const char** identifier))
/* info: the DRV_SENSOR_INFO_SIZE-byte snapshot. The answer 0 accepts the sensor. */
DRIVER_ENTRY(uint8_t, Connected, (uint8_t kind, int16_t channel, const void* info))
/* The host only tests whether it is offered. */
DRIVER_ENTRY(uint8_t, ConnectedEx, (uint8_t kind, int16_t channel, const void* info))
DRIVER_ENTRY(void, Disconnected, (uint8_t kind, int16_t channel))
/* name: short string of DRV_QUANTITY_LENGTH characters. */
DRIVER_ENTRY(void, GetQuantity, (uint8_t* name, uint16_t channel))
/* unit: short string of DRV_UNIT_LENGTH characters. */
DRIVER_ENTRY(void, GetUnit, (uint8_t* unit, uint16_t channel))
DRIVER_ENTRY(double, GetMinVolt, (uint16_t channel))
DRIVER_ENTRY(double, GetMaxVolt, (uint16_t channel))
DRIVER_ENTRY(double, GetResolution, (int16_t channel))
DRIVER_ENTRY(uint8_t, SetInternalCalibration, (int16_t channel, int16_t index))
DRIVER_ENTRY(void, SetSensitivity, (int16_t channel, double low, double high))
/* rising: the host's direction 2. */
DRIVER_ENTRY(void, SetThreshold, (uint8_t kind, int16_t channel, double level, uint8_t rising, uint8_t flag))
/* code: index * 4 + the driver's direction code. */
DRIVER_ENTRY(void, SetThresholdEx, (uint8_t kind, int16_t channel, double level, int16_t code, uint8_t flag))

/* ---- Live values, outputs, counters and bits ---- */

DRIVER_ENTRY(double, GetADCVolt, (int16_t channel))
DRIVER_ENTRY(void, SetADCVolt, (uint8_t channel, double volts))
DRIVER_ENTRY(double, GetOutVolt, (uint16_t channel))
DRIVER_ENTRY(void, SetBit, (uint8_t bit))
DRIVER_ENTRY(void, ClBit, (uint8_t bit))
DRIVER_ENTRY(uint8_t, GetBit, (uint8_t bit))
DRIVER_ENTRY(uint8_t, GetOutBit, (uint8_t bit))
DRIVER_ENTRY(uint8_t, GetOneBit, (uint8_t bit))
DRIVER_ENTRY(void, SetAllOutBits, (uint16_t bits))
DRIVER_ENTRY(uint16_t, GetAllOutBits, (void))
DRIVER_ENTRY(void, SetAllInBits, (uint16_t bits))
DRIVER_ENTRY(uint16_t, GetAllInBits, (void))
DRIVER_ENTRY(void, Flash, (uint8_t bit, double on, double off))
DRIVER_ENTRY(void, FlashOff, (uint8_t bit))
DRIVER_ENTRY(void, SetOnFor, (uint8_t bit, double time))
DRIVER_ENTRY(void, SetDynamicDigital, (uint8_t first, uint8_t second))
DRIVER_ENTRY(uint16_t, GetCounter, (uint8_t counter))
DRIVER_ENTRY(uint32_t, GetCounterEx, (uint8_t counter))
DRIVER_ENTRY(void, SetCounter, (uint8_t counter, uint16_t value))
DRIVER_ENTRY(void, SetCounterEx, (uint8_t counter, uint32_t value))
DRIVER_ENTRY(void, ResetCounter, (uint8_t counter))
DRIVER_ENTRY(int16_t, GetStepCounter, (uint8_t counter))
DRIVER_ENTRY(int32_t, GetStepCounterEx, (uint8_t counter))
DRIVER_ENTRY(void, SetStepCounter, (uint8_t counter, int16_t value))
DRIVER_ENTRY(void, SetStepCounterEx, (uint8_t counter, int32_t value))
DRIVER_ENTRY(void, ResetStepCounter, (uint8_t counter))
DRIVER_ENTRY(double, GetFrequency, (uint8_t channel))
DRIVER_ENTRY(double, GetPeriod, (uint8_t channel))
DRIVER_ENTRY(void, ResetFrequency, (uint8_t first, uint8_t second))
DRIVER_ENTRY(void, ResetPeriod, (uint8_t first, uint8_t second))

/* ---- Measurement ---- */

/* level: in the channel's measured unit (the host converts it to the driver's raw units);
 * direction: 0 no trigger, the driver's direction codes otherwise. */
DRIVER_ENTRY(void, SetTriggerConditions,
             (int32_t preTriggerMs, int16_t direction, TTriggerChannel channel, double level))
DRIVER_ENTRY(void, SetMode, (uint8_t mode))
/* channelMask: bit n = channel n + 1; the five values after it are the host's. */
DRIVER_ENTRY(void, StartMeasurement,
             (double frequencyHz, int32_t durationMs, uint16_t channelMask, uint16_t value1, uint16_t value2,
              uint16_t value3, uint16_t value4, uint16_t value5))
/* Step runs: the step source, the duration (0 or less: no limit), and six 16-bit channel masks. */
DRIVER_ENTRY(void, StartStepMeasurement,
             (TTriggerChannel stepSource, int32_t durationMs, uint16_t mask1, uint16_t mask2, uint16_t mask3,
              uint16_t mask4, uint16_t mask5, uint16_t mask6))
DRIVER_ENTRY(void, StartStepMeasurementEx,
             (TTriggerChannel stepSource, int32_t durationMs, int32_t points, uint16_t mask1, uint16_t mask2,
              uint16_t mask3, uint16_t mask4, uint16_t mask5, uint16_t mask6))
/* level and direction: the host's trigger level (raw) and driver direction code. */
DRIVER_ENTRY(void, StartStepMeasurementEx2,
             (TTriggerChannel stepSource, int32_t durationMs, int32_t points, uint16_t mask1, uint16_t mask2,
              uint16_t mask3, uint16_t mask4, uint16_t mask5, uint16_t mask6, double level, int16_t direction))
/* Complete points; 0 while waiting for a trigger. The host reads the low 16 bits, sign-extended. */
DRIVER_ENTRY(int32_t, Number_Of_Measured, (void))
DRIVER_ENTRY(int32_t, Number_Of_MeasuredEx, (void))
/* *state is always set to 1. */
DRIVER_ENTRY(uint8_t, TriggerCondition, (int16_t* state))
DRIVER_ENTRY(uint8_t, MeasuringIsRunning, (void))
DRIVER_ENTRY(void, AbortMeasurement, (void))
DRIVER_ENTRY(void, FreeMeasurements, (void))

/* Measured points: index is 1-based; below 1 or above the count means the newest point. The plain
 * forms take the index cut to -32768..32767, the Ex forms the whole index. */
DRIVER_ENTRY(double, GetMeasurement, (int16_t index, uint8_t channel))
DRIVER_ENTRY(double, GetMeasurementEx, (int32_t index, uint8_t channel))
DRIVER_ENTRY(double, GetMeasuredAnalogOut, (int16_t index, uint8_t channel))
DRIVER_ENTRY(double, GetMeasuredAnalogOutEx, (int32_t index, uint8_t channel))
DRIVER_ENTRY(uint16_t, GetMeasuredBits, (int16_t index))
DRIVER_ENTRY(uint16_t, GetMeasuredBitsEx, (int32_t index))
DRIVER_ENTRY(uint16_t, GetMeasuredOutBits, (int16_t index))
DRIVER_ENTRY(uint16_t, GetMeasuredOutBitsEx, (int32_t index))
DRIVER_ENTRY(uint16_t, GetMeasuredCounter, (int16_t index, uint16_t counter))
DRIVER_ENTRY(uint32_t, GetMeasuredCounterEx, (int32_t index, uint16_t counter))
DRIVER_ENTRY(int16_t, GetMeasuredStepCounter, (int16_t index, uint16_t counter))
DRIVER_ENTRY(int32_t, GetMeasuredStepCounterEx, (int32_t index, uint16_t counter))
DRIVER_ENTRY(uint8_t, GetMeasuredOneBit, (int32_t index, uint8_t bit))
DRIVER_ENTRY(double, GetMeasuredFrequency, (int32_t index, uint8_t channel))
DRIVER_ENTRY(double, GetMeasuredPeriod, (int32_t index, uint8_t channel))
DRIVER_ENTRY(double, GetSavedVariable, (int16_t index))
DRIVER_ENTRY(double, GetSavedVariableEx, (int32_t index))

/* ---- Data logger (no interface of this set has one: -1) ---- */

#define DRIVER_LOGGER_PARAMETERS                                                                         \
  (double frequencyHz, int32_t durationMs, uint16_t channelMask, uint16_t value1, uint16_t value2, uint16_t value3, \
   uint16_t value4, uint16_t value5)
DRIVER_ENTRY(int16_t, StartDataLogger, DRIVER_LOGGER_PARAMETERS)
DRIVER_ENTRY(int16_t, StartDataLoggerStep, DRIVER_LOGGER_PARAMETERS)
DRIVER_ENTRY(int16_t, GetDataFromLogger, DRIVER_LOGGER_PARAMETERS)
DRIVER_ENTRY(int16_t, GetDataFromLoggerStep, DRIVER_LOGGER_PARAMETERS)
/* Looked up by the host, never called. */
DRIVER_ENTRY(int16_t, StartDataLoggerEx, DRIVER_LOGGER_PARAMETERS)
DRIVER_ENTRY(int16_t, StartDataLoggerStepEx, DRIVER_LOGGER_PARAMETERS)
DRIVER_ENTRY(int16_t, StartDataLoggerStepEx2, DRIVER_LOGGER_PARAMETERS)
DRIVER_ENTRY(int16_t, GetDataFromLoggerEx, DRIVER_LOGGER_PARAMETERS)
DRIVER_ENTRY(int16_t, GetDataFromLoggerEx2, DRIVER_LOGGER_PARAMETERS)
DRIVER_ENTRY(int16_t, GetDataFromLoggerStepEx, DRIVER_LOGGER_PARAMETERS)

/* ---- User calibration ---- */

DRIVER_ENTRY(uint8_t, GetNumUserCalibrationPoints, (int32_t channel))
DRIVER_ENTRY(uint8_t, HasUserCalibration, (int32_t channel))
/* refs: room for 4 doubles. */
DRIVER_ENTRY(uint8_t, StartUserCalibration, (int32_t channel, double* refs))
DRIVER_ENTRY(uint8_t, DoUserCalibration, (int32_t channel, int32_t point, double value))
DRIVER_ENTRY(uint8_t, FinishUserCalibration, (int32_t channel))
DRIVER_ENTRY(uint8_t, DeleteUserCalibration, (int32_t channel))

/* ---- Close protocol (optional; the host asks before it unloads a library) ---- */

DRIVER_ENTRY(void, CloseDLL, (void))
DRIVER_ENTRY(uint8_t, IsClosedDLL, (void))
DRIVER_ENTRY(uint8_t, CanCloseDLL, (void))

/* ---- The interface bridge, which stands in for a library the host cannot load ---- */

/* libraryPath: the requested library, zero-terminated. Above 0: the bridge stands in for it. */
DRIVER_ENTRY(int32_t, InitBridge, (const char* libraryPath))
/* Whether the bridge offers an entry (name zero-terminated) among its main / emulated entries. */
DRIVER_ENTRY(uint8_t, HasProc, (const char* name))
DRIVER_ENTRY(uint8_t, HasProcDS, (const char* name))
DRIVER_ENTRY(uint8_t, InitDemoStep, (uint8_t emulateMeasurement, uint8_t emulateStep))
/* which: 0 the main measurement entries, 1 the emulated ones. */
DRIVER_ENTRY(void, SetTo, (uint8_t which))
DRIVER_ENTRY(void, SetErrorCallBackDemoStep, (TDriverMessageProc proc))

#ifdef __cplusplus
}
#endif
