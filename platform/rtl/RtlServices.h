#pragma once
// What the class library's base needs of the layers above it, one member per service. The sound
// layer or a test installs the record whole; an empty member is a service that is not there, and
// the function that calls it answers as its comment says.
#include <functional>
#include <memory>

namespace platform {

struct TRtlServices {
  // MessageBeep (platform/rtl/Beep.h): without it the beep is silent.
  std::function<void(unsigned Type)> Beep = {};
};

// Replaces the installed services whole; an empty record removes them all.
void InstallRtlServices(TRtlServices Services);
// The installed record; it stays valid for the caller while another is installed meanwhile.
std::shared_ptr<const TRtlServices> RtlServices();

}  // namespace platform
