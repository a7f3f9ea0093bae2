#pragma once
// What every sound-card input shares: the queue of the caller's buffers and the queue of
// notices to the waiting thread.

#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/audio/SoundCapture.h"

namespace pm {

class QueuedCapture : public SoundCapture {
 public:
  int AddBuffer(CaptureBuffer* buffer) override;
  bool WaitNotice(CaptureNotice& notice) override;
  std::size_t Queued() override;

 protected:
  // The open notice starts the stream of notices, the close notice ends it.
  void Post(CaptureNotice::Kind kind, CaptureBuffer* buffer = nullptr);
  // The oldest queued buffer, or null.
  CaptureBuffer* TakeQueued();
  // Every queued buffer back as it stands.
  void ReturnQueued();
  // Waits until a buffer is queued or the wake-up says stop; null then.
  template <class Stop>
  CaptureBuffer* WaitQueued(Stop stop) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return !queued_.empty() || stop(); });
    if (queued_.empty()) return nullptr;
    CaptureBuffer* b = queued_.front();
    queued_.pop_front();
    return b;
  }
  void Wake() { changed_.notify_all(); }
  bool HasNotices();


 private:
  bool closed_ = true;  // no notice will come after those queued (none posted, or closed)
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<CaptureBuffer*> queued_;
  std::deque<CaptureNotice> notices_;
};

}  // namespace pm
