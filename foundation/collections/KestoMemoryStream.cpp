#include "foundation/collections/KestoMemoryStream.h"

#include <limits>

void TKestoMemoryStream::Realloc(int64_t& NewCapacity) {
  const int64_t current = Capacity();
  if (NewCapacity > current && current <= std::numeric_limits<int64_t>::max() / 2 && NewCapacity < 2 * current)
    NewCapacity = 2 * current;
  TMemoryStream::Realloc(NewCapacity);
}
