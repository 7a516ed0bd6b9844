#include "platform/wave/AlsaDevice.h"

#include <alsa/asoundlib.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

#include "platform/ce/DebugOutput.h"

namespace platform::detail {

namespace {

void AlsaError(const char* file, int line, const char* function, int, const char* format, ...) {
  (void)file;
  (void)line;
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  OutputDebugString(std::string("ALSA ") + (function ? function : "") + ": " + text + "\r\n");
}

}  // namespace

void QuietAlsa() {
  static std::once_flag once;
  std::call_once(once, [] { snd_lib_error_set_handler(&AlsaError); });
}

}  // namespace platform::detail
