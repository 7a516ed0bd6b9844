#include "platform/ce/DebugOutput.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

// Held while a text is written, so that texts from several threads do not interleave and a
// sink is never swapped out under a writer.
std::mutex outputMutex;
DebugSink* installedSink = nullptr;

}  // namespace

void OutputDebugString(std::string_view text) {
  std::lock_guard lock(outputMutex);
  if (installedSink) {
    installedSink->Write(text);
    return;
  }
  const char* debug = std::getenv("KESTO_DEBUG");
  if (debug && *debug) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
  }
}

void CapturedDebugOutput::Write(std::string_view text) {
  std::lock_guard lock(mutex_);
  text_ += text;
}

std::string CapturedDebugOutput::Text() const {
  std::lock_guard lock(mutex_);
  return text_;
}

void CapturedDebugOutput::Clear() {
  std::lock_guard lock(mutex_);
  text_.clear();
}

ScopedDebugSink::ScopedDebugSink(DebugSink& sink) {
  std::lock_guard lock(outputMutex);
  previous_ = installedSink;
  installedSink = &sink;
}

ScopedDebugSink::~ScopedDebugSink() {
  std::lock_guard lock(outputMutex);
  installedSink = previous_;
}

}  // namespace platform
