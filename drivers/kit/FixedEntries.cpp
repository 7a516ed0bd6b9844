// The entries of the outputs, counters, digital bits and data logger, which no interface of
// this set has: every driver exports them with their fixed answers, so that a host can bind a
// complete table.
#define DRIVER_KIT_EXPORTS
#include "drivers/kit/DriverInterface.h"

extern "C" {

void SetBit(uint8_t) {}
void ClBit(uint8_t) {}
void FlashOff(uint8_t) {}
void ResetCounter(uint8_t) {}
void ResetStepCounter(uint8_t) {}
uint8_t GetBit(uint8_t) { return 0; }
uint8_t GetOutBit(uint8_t) { return 0; }
uint16_t GetCounter(uint8_t) { return 0; }
int16_t GetStepCounter(uint8_t) { return 0; }
void SetCounter(uint8_t, uint16_t) {}
void SetStepCounter(uint8_t, int16_t) {}
void SetADCVolt(uint8_t, double) {}
void SetOnFor(uint8_t, double) {}
void Flash(uint8_t, double, double) {}
void SetDynamicDigital(uint8_t, uint8_t) {}
void SetAllOutBits(uint16_t) {}
void SetAllInBits(uint16_t) {}
uint16_t GetAllOutBits(void) { return 0; }
uint16_t GetAllInBits(void) { return 0; }
double GetOutVolt(uint16_t) { return 0.0; }
uint16_t GetMeasuredBits(int16_t) { return 0; }
uint16_t GetMeasuredOutBits(int16_t) { return 0; }
uint16_t GetMeasuredCounter(int16_t, uint16_t) { return 0; }
int16_t GetMeasuredStepCounter(int16_t, uint16_t) { return 0; }
int16_t StartDataLogger(double, int32_t, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t) { return -1; }
int16_t StartDataLoggerStep(double, int32_t, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t) { return -1; }
int16_t GetDataFromLogger(double, int32_t, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t) { return -1; }
int16_t GetDataFromLoggerStep(double, int32_t, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t) {
  return -1;
}

}  // extern "C"
