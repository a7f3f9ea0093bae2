#pragma once
// The median spectrum (type 43): a running-median copy of a source spectrum, the smooth floor of the
// spectrum without its peaks, over a mask of the configured half width on each side of a line.

#include <vector>

#include "engine/DataProcessorDependent.h"

namespace m7100 {
class DataBufferSpec;
}

class DataProcessorMedSpec : public DataProcessorDependent {
 public:
  bool AttachOutputBuffer(m7100::DataBuffer* buffer, std::uint32_t& status, std::vector<CString>& errors,
                          std::vector<CString>* warnings) override;
  // The source spectrum; the output and the work array sized to its lines, the mask from its spacing.
  bool ResolveSources(m7100::IDataBufferById* buffers) override;
  void Evaluate() override;
  int GetOnlineValueCount() const override { return 1; }
  void ComputeOverall() override;

  int GetHalfMask() const { return half_; }
  int GetMask() const { return mask_; }

 private:
  m7100::DataBufferSpec* output_ = nullptr;
  m7100::DataBufferSpec* source_ = nullptr;
  std::vector<double> work_;
  int half_ = 0;
  int mask_ = 1;
};
