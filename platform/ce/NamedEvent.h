#pragma once
// Events by name within the process: the first opener creates the event, later openers of the
// same name share it while any of them holds it.
#include <memory>
#include <string>

#include "platform/ce/Event.h"

namespace bexil {

std::shared_ptr<platform::Event> OpenNamedEvent(const std::u16string& name, bool manualReset, bool initiallySet);

}  // namespace bexil
