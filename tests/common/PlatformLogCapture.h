/*
 * The constructor installs a sink that appends each logged line to a list, and the destructor puts
 * the former sink back. A lock guards the list, so lines may arrive from other threads while the
 * test reads. Nested captures must end in reverse order.
 */
#pragma once
// Collects what the platform code logs while a test runs.

#include <mutex>
#include <string>
#include <vector>

#include "platform/base/PlatformLogSink.h"

namespace pm::test {

class PlatformLogCapture {
 public:
  PlatformLogCapture()
      : previous_(pm::PlatformLogSink::Set([this](const std::wstring& line) {
          std::lock_guard<std::mutex> guard(lock_);
          lines_.push_back(line);
        })) {}
  ~PlatformLogCapture() { pm::PlatformLogSink::Set(previous_); }
  PlatformLogCapture(const PlatformLogCapture&) = delete;
  PlatformLogCapture& operator=(const PlatformLogCapture&) = delete;

  // A copy, so callers search it without holding the lock.
  std::vector<std::wstring> Lines() const {
    std::lock_guard<std::mutex> guard(lock_);
    return lines_;
  }
  // Whether some line holds the text.
  bool Holds(const std::wstring& text) const {
    for (const std::wstring& line : Lines())
      if (line.find(text) != std::wstring::npos) return true;
    return false;
  }

 private:
  mutable std::mutex lock_;
  std::vector<std::wstring> lines_;
  // Declared last: the sink is live once this is initialised, and it uses the lock and the list.
  pm::PlatformLogSink::Sink previous_;
};

}  // namespace pm::test
