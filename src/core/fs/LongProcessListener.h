#pragma once
// Progress sink of a long file operation. The user interface sets the cancel flag from
// its own thread at any time; the operation reads it before each entry and at each
// progress report of a copy, and calls OnProgress on its own thread after each change of
// the counts. The flag is never cleared by an operation: after a cancelled operation it
// still tells the caller that the work was not finished. Only Init, which a job calls
// before its work starts, clears it with the counts.
//
// The counts and the flag are atomics, so that the user interface may read and set them
// while the worker runs without a lock; none of the operations below takes one. The
// share of work finished is (done + currentItem) / total.

#include <atomic>
#include <cstdint>

namespace m7100 {

class ILongProcessListener {
 public:
  ILongProcessListener() = default;
  virtual ~ILongProcessListener() = default;
  ILongProcessListener(const ILongProcessListener&) = delete;
  ILongProcessListener& operator=(const ILongProcessListener&) = delete;

  // Called after each change of the counts; implementations redraw a progress display.
  virtual void OnProgress() = 0;

  std::atomic<bool> cancel{false};
  // Bytes finished; the file operations add to it.
  std::atomic<std::uint64_t> done{0};
  // Bytes expected in all; set by the owner of the operation, not by the file operations.
  std::atomic<std::uint64_t> total{0};
  // Bytes copied so far of the file in progress; 0 between files.
  std::atomic<std::uint64_t> currentItem{0};

  // A new run of newTotal: done, currentItem and the cancel flag cleared. No OnProgress.
  void Init(std::uint64_t newTotal) {
    total = newTotal;
    done = 0;
    currentItem = 0;
    cancel = false;
  }
  // done += n, then OnProgress.
  void Advance(std::uint64_t n) {
    done += n;
    OnProgress();
  }
  // done = n and OnProgress, only when n differs from done.
  void SetDone(std::uint64_t n) {
    if (done.exchange(n) != n) OnProgress();
  }
  // total += n; no notification.
  void AddTotal(std::uint64_t n) { total += n; }
};

}  // namespace m7100
