#include "sdk/api/QZDeviceContext.h"
#include "sdk/engine/Recognition.h"

namespace bexil {

// Only a fast sensor (port kind 2) has one; its paired readings come with the single readings.
void MeasureFastZeroBaseline(QZDeviceContext& context, std::uint32_t port) {
  if (PortKind(context, port) != 2) return;
  context.ports[port].fastZeroBaseline = 0;
}

}  // namespace bexil
