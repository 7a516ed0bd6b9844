#pragma once
// A bounded wait for the tests that start runs on a driver: when the guarded scope has not ended
// within its limit, the test program says what hung and ends with a failure, so a run that never
// ends fails the suite instead of blocking it.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

class RunWatchdog {
public:
  RunWatchdog(std::chrono::seconds Limit, std::string What)
      : what_(std::move(What)), thread_([this, Limit] {
          std::unique_lock lock(mutex_);
          if (done_.wait_for(lock, Limit, [this] { return ended_; })) return;
          std::fprintf(stderr, "%s did not end within %lld s\n", what_.c_str(), static_cast<long long>(Limit.count()));
          std::fflush(stderr);
          std::_Exit(EXIT_FAILURE);
        }) {}
  RunWatchdog(const RunWatchdog&) = delete;
  RunWatchdog& operator=(const RunWatchdog&) = delete;
  ~RunWatchdog() {
    {
      std::lock_guard lock(mutex_);
      ended_ = true;
    }
    done_.notify_one();
    thread_.join();
  }

private:
  std::string what_;
  std::mutex mutex_;
  std::condition_variable done_;
  bool ended_ = false;
  std::thread thread_;
};
