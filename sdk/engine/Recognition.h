#pragma once
// Which sensor sits on which port: the cheap presence poll, the recognition pass that probes
// each port against the search list and binds what it finds, and the caller's sensor records.
#include <cstdint>

#include "sdk/BexilSDK.h"
#include "sdk/engine/ChipSetup.h"

namespace bexil {

class QZDeviceContext;
struct QZSearchRecord;

// 1 when the set of plugged sensors changed since the last recognition or a plugged sensor is
// not yet settled; sets the last error (5 when the presence query failed).
std::int32_t DetectSensors(QZDeviceContext& context);
// Probes, binds and fills the four records; 1, or 0 with last error 769.
std::int32_t RecognizeSensors(QZDeviceContext& context, QZSensorInfo* info);

// 0: no access record or at most 1000 Hz; 1: faster, code not beginning with "Z"; 2: a fast
// sensor that is high-rate capable; else 0.
int PortKind(const QZDeviceContext& context, std::uint32_t port);

// The chip set-up of a port for a search entry. NotRun: the driver is not open.
ChipSetup SetupPortChip(QZDeviceContext& context, std::uint32_t port, const QZSearchRecord& entry);
// After a unit change: a sensor of type 1 has its chip set up again for its own address.
bool SetupAfterUnitChange(QZDeviceContext& context, std::uint32_t port);

// A fast sensor's zero baseline, measured at every pass while the port's set-up flag is 1.
void MeasureFastZeroBaseline(QZDeviceContext& context, std::uint32_t port);

}  // namespace bexil
