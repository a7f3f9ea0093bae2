/*
 * Passes buffers between the capturing side and the waiting thread under one mutex. AddBuffer
 * queues a buffer, TakeQueued hands it to the device, and Post sends it back inside a notice that
 * WaitNotice delivers in order. Only pointers are queued, so a buffer must live until its notice
 * has been taken.
 */
#include "platform/audio/QueuedCapture.h"

namespace pm {

std::string CaptureDeviceName(int number) { return number < 0 ? "default" : "plughw:" + std::to_string(number); }

int QueuedCapture::AddBuffer(CaptureBuffer* buffer) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    buffer->recorded = 0;
    queued_.push_back(buffer);
  }
  // WaitNotice and WaitQueued share changed_, so waking a single thread could pick the wrong one.
  changed_.notify_all();
  return 0;
}

bool QueuedCapture::WaitNotice(CaptureNotice& notice) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return !notices_.empty() || closed_; });
  // Notices queued before the close are still delivered; false needs an empty queue as well as
  // closed_.
  if (notices_.empty()) return false;
  notice = notices_.front();
  notices_.pop_front();
  return true;
}

std::size_t QueuedCapture::Queued() {
  std::lock_guard<std::mutex> lock(mutex_);
  return queued_.size();
}

bool QueuedCapture::HasNotices() {
  std::lock_guard<std::mutex> lock(mutex_);
  return !notices_.empty();
}

void QueuedCapture::Post(CaptureNotice::Kind kind, CaptureBuffer* buffer) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    CaptureNotice notice;
    notice.kind = kind;
    notice.buffer = buffer;
    notices_.push_back(notice);
    if (kind == CaptureNotice::kOpen) closed_ = false;
    if (kind == CaptureNotice::kClose) closed_ = true;
  }
  changed_.notify_all();
}

CaptureBuffer* QueuedCapture::TakeQueued() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (queued_.empty()) return nullptr;
  CaptureBuffer* b = queued_.front();
  queued_.pop_front();
  return b;
}

void QueuedCapture::ReturnQueued() {
  while (CaptureBuffer* b = TakeQueued()) Post(CaptureNotice::kData, b);
}

}  // namespace pm
