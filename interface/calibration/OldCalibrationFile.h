#pragma once
// Old binary calibration files: the first 1177 or 1179 bytes of a calibration record.
#include <memory>
#include <string>

#include "interface/calibration/CalibrationRec.h"

// Rec always receives a new zero-filled record, which the caller owns whatever the outcome; it is
// prepared when the file was read. False for a missing or unreadable file and for a size other
// than 1177 or at least 1179 bytes; never raises for those.
bool LoadOldCalibrationFile(const std::string& FileName, std::unique_ptr<tCalibrationRec>& Rec);
