#include "analysis/fft/IppBuffer.h"

IppBuffer::IppBuffer(int size) { Resize(size); }

IppBuffer::~IppBuffer() { ippsFree(data_); }

void IppBuffer::Resize(int size) {
  // The new block first, so that a failing allocation still leaves the old one freed and the pointer null.
  Ipp8u* block = size > 0 ? ippsMalloc_8u(size) : nullptr;
  ippsFree(data_);
  data_ = block;
  if (data_) ippsZero_8u(data_, size);
}
