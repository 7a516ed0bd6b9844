#include "platform/win/Messages.h"

#include <mutex>
#include <string>
#include <unordered_map>

namespace platform {

namespace {

struct Registry {
  std::mutex mutex;
  std::unordered_map<std::string, UINT> numbers;
  UINT next = REGISTERED_MESSAGE_FIRST;
};

Registry& registry() {
  // Never destroyed: windows and threads may still register during shutdown.
  static Registry* r = new Registry;
  return *r;
}

// Names are compared without case for ASCII letters only; other bytes must match
// exactly, so that the result never depends on the host's locale.
std::string foldCase(std::string_view name) {
  std::string key(name);
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

}  // namespace

UINT RegisterWindowMessage(std::string_view name) {
  if (name.empty()) return 0;
  std::string key = foldCase(name);
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  if (auto it = r.numbers.find(key); it != r.numbers.end()) return it->second;
  if (r.next > REGISTERED_MESSAGE_LAST) return 0;
  UINT number = r.next++;
  r.numbers.emplace(std::move(key), number);
  return number;
}

}  // namespace platform
