#include "platform/ce/NamedEvent.h"

#include <map>
#include <mutex>
#include <string>

namespace platform {

namespace {

struct Names {
  std::mutex mutex;
  std::map<std::string, std::weak_ptr<Event>, std::less<>> events;
};

Names& names() {
  // Never destroyed: events may be opened from threads that outlive the statics.
  static Names* n = new Names;
  return *n;
}

}  // namespace

std::shared_ptr<Event> CreateNamedEvent(std::string_view name, bool manualReset, bool initiallySet) {
  if (name.empty()) return std::make_shared<Event>(manualReset, initiallySet);
  Names& n = names();
  std::lock_guard lock(n.mutex);
  auto it = n.events.find(name);
  if (it == n.events.end()) it = n.events.emplace(std::string(name), std::weak_ptr<Event>()).first;
  if (auto existing = it->second.lock()) return existing;
  auto event = std::make_shared<Event>(manualReset, initiallySet);
  it->second = event;
  // Forget names whose events are gone, so the table does not grow with every name ever used.
  for (auto e = n.events.begin(); e != n.events.end();) e = e->second.expired() ? n.events.erase(e) : std::next(e);
  return event;
}

}  // namespace platform
