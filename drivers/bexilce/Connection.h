#pragma once
// The driver's connection to the hardware access library: library load and unload, the open
// and close of the device connection, the recognition of plugged sensors and the live snapshot.
#include <cstdint>

namespace bexilce {

// Library load: the device lock and the identifier table "sensors\uids.ini" of the program
// folder. Unload: the connection closed, the identifiers and the table freed, the lock given back.
void LoadDriver() noexcept;
void UnloadDriver() noexcept;

// 0, DRV_ERR_LOCKED or DRV_ERR_NOSDK.
std::int16_t InitialiseDriver();

void OpenConnection();
void CloseConnection();
// Close, open, and detect every channel again.
void ReopenConnection();

// Recognises the sensors when the set of plugged sensors changed; true when it did.
bool RecognizeSensors();
// Takes the recognised table once the ports are stable and reads every port again when due.
void TakeSnapshot();

}  // namespace bexilce
