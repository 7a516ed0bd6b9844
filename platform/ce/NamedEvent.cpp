#include "sdk/bus/NamedEvent.h"

#include <map>
#include <mutex>

namespace bexil {

namespace {

std::mutex namesMutex;
std::map<std::u16string, std::weak_ptr<platform::Event>> names;

}  // namespace

std::shared_ptr<platform::Event> OpenNamedEvent(const std::u16string& name, bool manualReset, bool initiallySet) {
  std::lock_guard lock(namesMutex);
  std::weak_ptr<platform::Event>& slot = names[name];
  if (auto existing = slot.lock()) return existing;
  auto event = std::make_shared<platform::Event>(manualReset, initiallySet);
  slot = event;
  // Forget names whose events are gone, so the table does not grow with every name ever used.
  for (auto it = names.begin(); it != names.end();) it = it->second.expired() ? names.erase(it) : std::next(it);
  return event;
}

}  // namespace bexil
