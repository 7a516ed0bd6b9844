#pragma once
// A memory stream whose capacity at least doubles when it grows, so small writes
// reallocate a logarithmic number of times.
#include "platform/rtl/Stream.h"

class TKestoMemoryStream : public TMemoryStream {
protected:
  void Realloc(int64_t& NewCapacity) override;
};
