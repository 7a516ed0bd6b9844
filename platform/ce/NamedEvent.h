#pragma once
// Events by name within the process: the first opener creates the event, later openers of the
// same name share it while any of them holds it. Nothing outside the process waits on them.
#include <memory>
#include <string_view>

#include "platform/ce/Event.h"

namespace platform {

// The event of that name (UTF-8, compared exactly), created with the given kind and state when
// no holder of the name is left; an empty name gives a new event that nobody shares. Thread-safe.
std::shared_ptr<Event> CreateNamedEvent(std::string_view name, bool manualReset, bool initiallySet);

}  // namespace platform
