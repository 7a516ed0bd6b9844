// The shared library's load and unload: the device lock comes at load; at unload the captures
// stop, the connection this driver opened closes and the lock goes.
#include "drivers/bexilsndce/SoundDriver.h"

namespace {

struct LibraryLifetime {
  LibraryLifetime() noexcept { bexilsndce::Driver().Load(); }
  ~LibraryLifetime() { bexilsndce::Driver().Unload(); }
};

const LibraryLifetime lifetime;

}  // namespace
