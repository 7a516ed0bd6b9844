#pragma once
// What several benchmarks share: the thread's CPU time, the process's peak memory, and a scratch
// device root removed at exit.
#include <stdlib.h>
#include <sys/resource.h>
#include <time.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/ce/DevicePaths.h"

namespace bench {

inline double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

inline long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// CPU time of what runs inside it, added to `total`.
class Timed {
 public:
  explicit Timed(double& total) : total_(total), start_(ThreadCpuSeconds()) {}
  ~Timed() { total_ += ThreadCpuSeconds() - start_; }

 private:
  double& total_;
  double start_;
};

// A fresh folder under the host's temporary folder as the device root, removed with its files.
class BenchRoot {
 public:
  explicit BenchRoot(const std::string& prefix) {
    std::string folder = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(folder.data())) root_ = folder;
    platform::SetDeviceRoot(root_);
  }
  ~BenchRoot() {
    platform::SetDeviceRoot({});
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  BenchRoot(const BenchRoot&) = delete;
  BenchRoot& operator=(const BenchRoot&) = delete;

  const std::filesystem::path& Root() const { return root_; }
  std::filesystem::path Host(const std::string& name) const { return root_ / name; }

 private:
  std::filesystem::path root_;
};

}  // namespace bench
