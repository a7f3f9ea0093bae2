#pragma once
// Holds a data buffer's lock for a scope; nothing without a buffer or when not asked.

#include "buffers/DataBuffer.h"

class BufferLock {
 public:
  explicit BufferLock(m7100::DataBuffer* buffer, bool take = true) : buffer_(take ? buffer : nullptr) {
    if (buffer_ != nullptr) buffer_->Lock();
  }
  ~BufferLock() { Release(); }
  BufferLock(const BufferLock&) = delete;
  BufferLock& operator=(const BufferLock&) = delete;

  void Release() {
    if (buffer_ != nullptr) buffer_->Unlock();
    buffer_ = nullptr;
  }

 private:
  m7100::DataBuffer* buffer_;
};
