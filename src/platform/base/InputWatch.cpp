/*
 * Collects log lines per thread while input is being handled and passes them to one process-wide
 * sink if nothing was shown. The InputHandling constructor and destructor count the nesting depth,
 * and only the outermost pair clears the state and delivers. The sink is guarded by a mutex, with
 * an atomic flag beside it for the cheap check.
 */
#include "platform/base/InputWatch.h"

#include <atomic>
#include <mutex>
#include <utility>

namespace pm {
namespace {

std::atomic<bool> g_watching{false};

std::mutex& SinkLock() {
  static std::mutex& lock = *new std::mutex;
  return lock;
}

UntoldLinesSink& Sink() {
  static UntoldLinesSink& sink = *new UntoldLinesSink;
  return sink;
}

struct Handling {
  int depth = 0;
  bool told = false;
  std::vector<std::wstring> lines;
};

thread_local Handling t_handling;

}  // namespace

UntoldLinesSink SetUntoldLinesSink(UntoldLinesSink sink) {
  std::lock_guard<std::mutex> guard(SinkLock());
  g_watching.store(static_cast<bool>(sink));
  return std::exchange(Sink(), std::move(sink));
}

bool WatchingInput() { return g_watching.load(std::memory_order_relaxed); }

void NoteLogLine(std::wstring_view line) {
  if (t_handling.depth > 0 && WatchingInput()) t_handling.lines.emplace_back(line);
}

void NoteUserTold() {
  if (t_handling.depth > 0) t_handling.told = true;
}

InputHandling::InputHandling() {
  if (t_handling.depth++ > 0) return;
  t_handling.told = false;
  t_handling.lines.clear();
}

InputHandling::~InputHandling() {
  if (--t_handling.depth > 0) return;
  if (t_handling.told || t_handling.lines.empty()) return;
  std::vector<std::wstring> lines = std::move(t_handling.lines);
  t_handling.lines.clear();
  // Copied under the lock but called outside it, so the sink may itself call SetUntoldLinesSink
  // without deadlock.
  UntoldLinesSink sink;
  {
    std::lock_guard<std::mutex> guard(SinkLock());
    sink = Sink();
  }
  if (sink) sink(lines);
}

}  // namespace pm
