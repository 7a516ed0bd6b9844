// The shared library's load and unload: the device lock and the identifier table come at load
// and go at unload, with the device connection.
#include "drivers/bexilce/Connection.h"

namespace {

struct LibraryLifetime {
  LibraryLifetime() noexcept { bexilce::LoadDriver(); }
  ~LibraryLifetime() { bexilce::UnloadDriver(); }
};

const LibraryLifetime lifetime;

}  // namespace
