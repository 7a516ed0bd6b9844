#include "interface/calibration/OldCalibrationFile.h"

#include <cstdint>
#include <exception>

#include "foundation/services/Paths.h"
#include "platform/rtl/FileStream.h"

namespace {

constexpr int64_t kShortForm = 1177;
constexpr int64_t kLongForm = 1179;

}  // namespace

bool LoadOldCalibrationFile(const std::string& FileName, std::unique_ptr<tCalibrationRec>& Rec) {
  Rec = NewCalibrationRec();
  if (FileName.empty()) return false;
  try {
    const std::unique_ptr<TFileStream> file = ResetReadShared(FileName);
    const int64_t size = file->Size();
    int64_t length;
    if (size == kShortForm)
      length = kShortForm;
    else if (size >= kLongForm)
      length = kLongForm;
    else
      return false;
    if (file->Read(Rec.get(), length) != length) return false;
  } catch (const std::exception&) {
    return false;
  }
  // Neither form reaches these two bytes; the long form left them to whatever the record held.
  Rec->Periodic = 0;
  Rec->CutOnY = 1;
  Rec->KeepSavedRange = 0;
  Rec->ShiftOffset = 0.0;
  PrepareCalibration(*Rec);
  return true;
}
