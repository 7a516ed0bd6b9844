#pragma once
// BexilSDK's exported interface: flat C functions over the library's one device context.
// Ports are 0..3; periods in microseconds, durations in milliseconds, times handed out in
// seconds. Exports that set the last error say so; QZGetLastError reads it.
#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#ifdef __cplusplus
#define QZ_EXTERN extern "C"
#else
#define QZ_EXTERN
#endif
#define QZ_API QZ_EXTERN __attribute__((visibility("default")))

// Last-error codes, grouped by their high byte.
#define QZ_OK 1u
#define QZ_ERR_DRIVER 5u
#define QZ_ERR_NOMEMORY 7u
#define QZ_ERR_NOTOPEN 8u
#define QZ_ERR_TABLELOAD 0x201u
#define QZ_ERR_XMLLOAD 0x202u
#define QZ_ERR_RECOGNIZE 0x301u
#define QZ_STOPPED 0x401u
#define QZ_ERR_WRONGPARAMETER 0x501u
#define QZ_ERR_NOTSUPPORTED 0x502u
#define QZ_ERR_PERIOD 0x503u
#define QZ_ERR_OUTOFRANGE 0x601u
#define QZ_ERR_CALIBRATION 0x602u
#define QZ_ERR_DRIVERVERSION 0x701u
#define QZ_ERR_XMLVERSION 0x703u
#define QZ_ERR_TOOFAST 0x801u

// QZRequest codes.
#define QZ_REQ_GET_DRIVERVERSION 0x10000001u
#define QZ_REQ_GET_SDKVERSION 0x10000002u
#define QZ_REQ_GET_XMLVERSION 0x10000003u

// The per-port sensor record (four to an array) and the GPS record.
struct QZSensorInfo;
struct QZGpsRecord;

QZ_API int32_t QZOpen(uint32_t reserved, const char16_t* xmlPath);
QZ_API int32_t QZClose(void);
QZ_API uint32_t QZGetLastError(void);
QZ_API int32_t QZDetectSensor(void);
QZ_API int32_t QZRecognizeSensor(struct QZSensorInfo* info);
QZ_API int32_t QZGetMultiSamplingFreq(uint32_t channelMask, const int32_t* periodsUs, const struct QZSensorInfo* info,
                                      uint32_t* outPeriodsUs);
QZ_API int32_t QZMeasureStart(uint32_t channelMask, uint32_t periodUs, uint32_t durationMs, int32_t perPortPeriods,
                              int32_t* periodsUs, int32_t extra);
QZ_API int32_t QZMeasureStart_Triger(uint32_t channelMask, int32_t periodUs, int32_t durationMs, uint32_t triggerPort,
                                     uint32_t triggerSubChannel, float level, int32_t direction, uint32_t preTriggerMs);
QZ_API int32_t QZMeasureRead(int32_t port, float* values, float* times, int32_t maxCount);
QZ_API int32_t QZMeasureStop(void);
QZ_API int32_t QZConvertA2D(uint32_t port, const uint32_t* raw, float* values, int32_t count);
QZ_API int32_t QZOneshot(uint32_t port, float* values, uint32_t ignored);
QZ_API int32_t QZOneshot_AnD(uint32_t port, float* normalValues, float* highRateValues, uint32_t count);
QZ_API int32_t QZReadData_GPS(uint32_t port, uint8_t* text, struct QZGpsRecord* records, int32_t* length);
QZ_API int32_t QZOneShotFastADC(uint32_t port, uint32_t* out);
// ports: 12 bytes.
QZ_API int32_t QZOneShotFastADCEx(const void* ports, uint32_t* out1, uint32_t* out2, uint32_t* out3);
// ports: 12 bytes; out1: 4 words.
QZ_API int32_t QZOneShotFastADCEx2(const void* ports, uint32_t* out1, uint32_t* out2, uint32_t* out3);
QZ_API void QZLEDIndicator(int16_t on);
QZ_API int32_t QZGetKeyState(void);
QZ_API int32_t QZGetTimertick(void);
// data: a pointer or a small value, as the code says. The version codes need an out u32.
QZ_API int32_t QZRequest(uint32_t port, uint32_t code, void* data, uint32_t extra);
QZ_API int32_t FireEvent(const char16_t* name);
