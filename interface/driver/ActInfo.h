#pragma once
// The sensor snapshot a driver's Connected entry receives: a flat little-endian record of the
// connected description, its texts as length-prefixed strings in the current code page. No
// address of the program crosses: the reference fields are 0.
#include <cstddef>
#include <cstdint>

#include "drivers/kit/DriverInterface.h"

class tActuator;

#pragma pack(push, 1)
// A length byte and at most N bytes.
template <size_t N>
struct TShortString {
  uint8_t Length;
  uint8_t Text[N];
};

// One selectable calibration as the driver sees it.
struct TActInfoCalibration {
  TShortString<15> Quantity;
  TShortString<15> Unit;
  int32_t QuantityIndex;
  int32_t UnitIndex;
  double Min;
  double Max;
  int32_t Decimals;
  int32_t Number;
  uint32_t ModeName;  // a reference into the program: always 0
  int32_t ModeNameIndex;
  int32_t Reserved;
  uint8_t Padding[4];
};

struct tactinfo {
  TShortString<255> ShortName;
  TShortString<255> Name;
  uint8_t Decimals;
  uint8_t Reserved513;
  TShortString<15> Unit;
  TShortString<15> Quantity;
  uint8_t Reserved546[6];
  double Min;
  double Max;
  uint8_t DisplayType;
  uint8_t IsSensor;
  uint8_t Type;
  uint8_t Kind;
  uint8_t Bits;
  uint8_t Reserved573;
  int16_t StateCount;
  int16_t Zero576;
  int16_t StateNameCount;
  uint8_t Reserved580[92];
  TShortString<255> StateNames[16];
  uint8_t PowerSlider;
  uint8_t Reserved4769;
  int16_t UseCount;
  uint8_t Reserved4772[256];
  uint32_t CalibrationRec;  // a reference into the program: always 0
  uint8_t Simple;
  uint8_t Reserved5033[7];
  double X0, X1, Y0, Y1;
  uint8_t Shift;
  uint8_t Reserved5073[7];
  double ShiftX;
  double ShiftY;
  int16_t BrandIndex;
  int16_t NameIndex;
  int16_t ShapeIndex;
  uint8_t SensitidvityIndex;
  uint8_t Zero5103;
  uint8_t ChangedStates;
  uint8_t ChangedUnit;
  uint8_t ChangedQuantity;
  uint8_t ChangedShortName;
  uint8_t Reserved5108[4];
  double InputLow;
  double InputHigh;
  int16_t RangeIndex;
  uint8_t Reserved5130[6];
  double OutputLow;
  double OutputHigh;
  TShortString<10> Ident;
  uint8_t HasDefaultThreshold;
  uint8_t Reserved5164[4];
  double DefaultThreshold;
  uint8_t DefaultThresholdRising;  // the default direction is 2 or 3
  uint8_t ConnectMode;
  TShortString<10> CompatFileName;
  uint8_t Current;
  uint8_t DefaultThresholdDirection;
  uint8_t Reserved5191;
  uint32_t Interface;  // a reference into the program: always 0
  uint8_t Reserved5196[2];
  TShortString<255> MeasuringModes;
  TShortString<255> sHwinterfacetype;
  uint8_t Zero5710;
  uint8_t Reserved5711;
  int16_t UnitIndex;
  int16_t QuantityIndex;
  int16_t GroupNameIndex;
  TShortString<255> GroupName;
  uint8_t ChangesAllUnits;
  uint8_t Reserved5975;
  TActInfoCalibration Calibrations[8];
  int16_t NumCalibrations;
  uint8_t Zero6618;
  uint8_t Reserved6619;
  TShortString<255> GroupId;
  int16_t GroupIndex;
  TShortString<255> GroupShortName;
  uint8_t Reserved7134[2];
};
#pragma pack(pop)

static_assert(sizeof(TActInfoCalibration) == 80);
static_assert(offsetof(TActInfoCalibration, ModeName) == 64);
static_assert(sizeof(tactinfo) == DRV_SENSOR_INFO_SIZE);
static_assert(offsetof(tactinfo, Name) == 256);
static_assert(offsetof(tactinfo, Decimals) == 512);
static_assert(offsetof(tactinfo, Unit) == 514);
static_assert(offsetof(tactinfo, Quantity) == 530);
static_assert(offsetof(tactinfo, Min) == 552);
static_assert(offsetof(tactinfo, Max) == 560);
static_assert(offsetof(tactinfo, DisplayType) == 568);
static_assert(offsetof(tactinfo, IsSensor) == 569);
static_assert(offsetof(tactinfo, Type) == 570);
static_assert(offsetof(tactinfo, Kind) == 571);
static_assert(offsetof(tactinfo, Bits) == 572);
static_assert(offsetof(tactinfo, StateCount) == 574);
static_assert(offsetof(tactinfo, Zero576) == 576);
static_assert(offsetof(tactinfo, StateNameCount) == 578);
static_assert(offsetof(tactinfo, StateNames) == 672);
static_assert(offsetof(tactinfo, PowerSlider) == 4768);
static_assert(offsetof(tactinfo, UseCount) == 4770);
static_assert(offsetof(tactinfo, CalibrationRec) == 5028);
static_assert(offsetof(tactinfo, Simple) == 5032);
static_assert(offsetof(tactinfo, X0) == 5040);
static_assert(offsetof(tactinfo, Shift) == 5072);
static_assert(offsetof(tactinfo, ShiftX) == 5080);
static_assert(offsetof(tactinfo, ShiftY) == 5088);
static_assert(offsetof(tactinfo, BrandIndex) == 5096);
static_assert(offsetof(tactinfo, NameIndex) == 5098);
static_assert(offsetof(tactinfo, ShapeIndex) == 5100);
static_assert(offsetof(tactinfo, SensitidvityIndex) == 5102);
static_assert(offsetof(tactinfo, Zero5103) == 5103);
static_assert(offsetof(tactinfo, ChangedStates) == 5104);
static_assert(offsetof(tactinfo, InputLow) == 5112);
static_assert(offsetof(tactinfo, InputHigh) == 5120);
static_assert(offsetof(tactinfo, RangeIndex) == 5128);
static_assert(offsetof(tactinfo, OutputLow) == 5136);
static_assert(offsetof(tactinfo, OutputHigh) == 5144);
static_assert(offsetof(tactinfo, Ident) == 5152);
static_assert(offsetof(tactinfo, HasDefaultThreshold) == 5163);
static_assert(offsetof(tactinfo, DefaultThreshold) == 5168);
static_assert(offsetof(tactinfo, DefaultThresholdRising) == 5176);
static_assert(offsetof(tactinfo, ConnectMode) == 5177);
static_assert(offsetof(tactinfo, CompatFileName) == 5178);
static_assert(offsetof(tactinfo, Current) == 5189);
static_assert(offsetof(tactinfo, DefaultThresholdDirection) == 5190);
static_assert(offsetof(tactinfo, Interface) == 5192);
static_assert(offsetof(tactinfo, MeasuringModes) == 5198);
static_assert(offsetof(tactinfo, sHwinterfacetype) == 5454);
static_assert(offsetof(tactinfo, Zero5710) == 5710);
static_assert(offsetof(tactinfo, UnitIndex) == 5712);
static_assert(offsetof(tactinfo, QuantityIndex) == 5714);
static_assert(offsetof(tactinfo, GroupNameIndex) == 5716);
static_assert(offsetof(tactinfo, GroupName) == 5718);
static_assert(offsetof(tactinfo, ChangesAllUnits) == 5974);
static_assert(offsetof(tactinfo, Calibrations) == 5976);
static_assert(offsetof(tactinfo, NumCalibrations) == 6616);
static_assert(offsetof(tactinfo, Zero6618) == 6618);
static_assert(offsetof(tactinfo, GroupId) == 6620);
static_assert(offsetof(tactinfo, GroupIndex) == 6876);
static_assert(offsetof(tactinfo, GroupShortName) == 6878);
static_assert(offsetof(tactinfo, Reserved7134) == 7134);

// The snapshot of a description, every byte written (reserved ones 0).
void BuildActInfo(const tActuator& Description, tactinfo& Info);
