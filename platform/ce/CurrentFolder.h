#pragma once
// The program's current folder, a device path ("\" at start): where a file dialog without an
// initial folder begins. Thread-safe.
#include <string>
#include <string_view>

namespace platform {

std::string GetCurrentDirectory();
// An existing folder becomes current, as its device path without a trailing "\" (the root is
// "\"); false (last error ERROR_PATH_NOT_FOUND or ERROR_INVALID_NAME) leaves it unchanged.
bool SetCurrentDirectory(std::string_view path);
// Back to "\" (tests).
void ResetCurrentDirectory();

}  // namespace platform
