#pragma once
#include "platform/dsp/ipps.h"

// Owns the work buffer that a transform set-up asks for.
class IppBuffer {
 public:
  IppBuffer() = default;
  // Size 0 (or less) gives a null buffer; otherwise `size` zeroed bytes.
  explicit IppBuffer(int size);
  ~IppBuffer();
  IppBuffer(const IppBuffer&) = delete;
  IppBuffer& operator=(const IppBuffer&) = delete;

  // Replaces the block by `size` zeroed bytes (null for 0); the old contents are not kept.
  void Resize(int size);
  Ipp8u* Data() const { return data_; }

 private:
  Ipp8u* data_ = nullptr;
};
