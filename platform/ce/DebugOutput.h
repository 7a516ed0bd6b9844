#pragma once
// Diagnostic lines of the programs. By default they go to stderr, and only when KESTO_DEBUG is
// set (not empty); tests install a capturing sink instead.
#include <mutex>
#include <string>
#include <string_view>

namespace platform {

void OutputDebugString(std::string_view text);

class DebugSink {
public:
  virtual ~DebugSink() = default;
  // Called with one text at a time.
  virtual void Write(std::string_view text) = 0;
};

// Keeps everything written, for tests; readable from any thread.
class CapturedDebugOutput final : public DebugSink {
public:
  void Write(std::string_view text) override;
  std::string Text() const;
  void Clear();

private:
  mutable std::mutex mutex_;
  std::string text_;
};

// Sends the debug output to a sink for its lifetime; the previous sink comes back afterwards.
class ScopedDebugSink {
public:
  explicit ScopedDebugSink(DebugSink& sink);
  ~ScopedDebugSink();
  ScopedDebugSink(const ScopedDebugSink&) = delete;
  ScopedDebugSink& operator=(const ScopedDebugSink&) = delete;

private:
  DebugSink* previous_;
};

}  // namespace platform
