#include "platform/base/FaultHooks.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <map>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/ClockWait.h"

#include "platform/base/LastError.h"

namespace pm {
namespace {

struct Rule {
  std::string call;
  unsigned first;  // absolute call number of the first failure
  unsigned last;
  DWORD error;
  bool kill;  // end the process instead of failing the call
  std::uint32_t stallMs = 0;  // hang that long, then go on (no failure)
};

struct Table {
  std::mutex lock;
  std::vector<Rule> rules;
  std::map<std::string, unsigned, std::less<>> counts;
  unsigned anyCount = 0;
};

// Never destroyed: a thread that deletes itself may still close its handle, and so count a call, while the
// process's static objects are being destroyed at exit.
Table& table() {
  static Table& t = *new Table;
  return t;
}

std::atomic<bool> g_active{false};

unsigned CountOf(Table& t, std::string_view call) {
  if (call == kAnyCall) return t.anyCount;
  const auto it = t.counts.find(call);
  return it == t.counts.end() ? 0 : it->second;
}

}  // namespace

void FailCall(std::string_view call, unsigned nth, DWORD error, unsigned times) {
  if (nth == 0 || times == 0) return;
  Table& t = table();
  std::lock_guard<std::mutex> g(t.lock);
  const unsigned base = CountOf(t, call);
  t.rules.push_back(Rule{std::string(call), base + nth, base + nth + times - 1, error, false});
  g_active.store(true);
}

void KillAtCall(std::string_view call, unsigned nth) {
  if (nth == 0) return;
  Table& t = table();
  std::lock_guard<std::mutex> g(t.lock);
  const unsigned base = CountOf(t, call);
  t.rules.push_back(Rule{std::string(call), base + nth, base + nth, 0, true});
  g_active.store(true);
}

void StallCall(std::string_view call, unsigned nth, std::uint32_t ms, unsigned times) {
  if (nth == 0 || times == 0) return;
  Table& t = table();
  std::lock_guard<std::mutex> g(t.lock);
  const unsigned base = CountOf(t, call);
  t.rules.push_back(Rule{std::string(call), base + nth, base + nth + times - 1, 0, false, ms});
  g_active.store(true);
}

void ResetFaults() {
  Table& t = table();
  std::lock_guard<std::mutex> g(t.lock);
  t.rules.clear();
  t.counts.clear();
  t.anyCount = 0;
  g_active.store(false);
}

void StartCountingCalls() {
  Table& t = table();
  std::lock_guard<std::mutex> g(t.lock);
  g_active.store(true);
}

unsigned CountedCalls(std::string_view call) {
  Table& t = table();
  std::lock_guard<std::mutex> g(t.lock);
  return CountOf(t, call);
}

namespace {

// Lets the clock's time pass without moving it: the test's clock ends the hang.
void Hang(std::uint64_t deadline) {
  for (std::uint64_t now = SteadyMs(); now < deadline; now = SteadyMs())
    std::this_thread::sleep_for(std::chrono::milliseconds(ClockWaitSliceMs(deadline - now)));
}

}  // namespace

bool FaultInjected(std::string_view call) {
  if (!g_active.load(std::memory_order_relaxed)) return false;
  std::uint64_t stallUntil = 0;
  bool fail = false;
  DWORD error = 0;
  {
    Table& t = table();
    std::lock_guard<std::mutex> g(t.lock);
    const unsigned any = ++t.anyCount;
    auto it = t.counts.find(call);
    if (it == t.counts.end()) it = t.counts.emplace(std::string(call), 0).first;
    const unsigned own = ++it->second;
    for (const Rule& r : t.rules) {
      const unsigned n = r.call == kAnyCall ? any : (r.call == call ? own : 0);
      if (n == 0 || n < r.first || n > r.last) continue;
      if (r.kill) std::raise(SIGKILL);
      if (r.stallMs != 0) {
        // Taken under the lock: once the call is counted, its hang has begun.
        stallUntil = std::max(stallUntil, SteadyMs() + r.stallMs);
      } else if (!fail) {
        fail = true;
        error = r.error;
      }
    }
  }
  // A call that hangs and then fails does both, in that order.
  if (stallUntil != 0) Hang(stallUntil);
  if (fail) ::SetLastError(error);
  return fail;
}

FaultScope::~FaultScope() {
  Table& t = table();
  std::lock_guard<std::mutex> g(t.lock);
  t.rules.clear();
  t.counts.clear();
  t.anyCount = 0;
  g_active.store(false);
}

}  // namespace pm
