#pragma once
// The installed record of a layer's services (upward calls): installed whole, read as a shared
// copy that stays valid for its holder while another record is installed meanwhile. Until a
// record is installed, and after an empty one, every member is empty. Where several parts of
// the program fill one record, each changes its own members of the installed one.
#include <memory>
#include <mutex>

namespace platform {

template <class TRecord>
class TServicesRecord {
public:
  void Install(TRecord Services) {
    auto installed = std::make_shared<const TRecord>(std::move(Services));
    std::lock_guard lock(mutex_);
    // The old record is freed after the lock is left, once no caller holds it any more.
    current_.swap(installed);
  }
  std::shared_ptr<const TRecord> Get() const {
    std::lock_guard lock(mutex_);
    return current_;
  }
  // Installs a copy of the installed record with Change applied to it.
  template <class TChange>
  void Change(TChange&& Change) {
    TRecord services = *Get();
    Change(services);
    Install(std::move(services));
  }

private:
  mutable std::mutex mutex_;
  std::shared_ptr<const TRecord> current_ = std::make_shared<const TRecord>();
};

}  // namespace platform
