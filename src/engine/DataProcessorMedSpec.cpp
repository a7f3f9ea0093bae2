/*
 * Publishes a median-smoothed copy of another spectrum. ResolveSources takes the line count and
 * the mask width from the source's definition, so it must succeed before Evaluate has anything to
 * do. Evaluate filters into a work array, then copies the result and the source's other arrays to
 * the output under its lock.
 */
#include "engine/DataProcessorMedSpec.h"

#include <algorithm>

#include "buffers/signals/DataBufferSpec.h"
#include "datamodel/measdef/MeasDef.h"
#include "engine/DataProcessorSpecEvaluation.h"
#include "online/OnlineInterface.h"
#include "platform/dsp/ipps.h"
#include "settings/InstrumentGlobals.h"

bool DataProcessorMedSpec::AttachOutputBuffer(m7100::DataBuffer* buffer, std::uint32_t&, std::vector<CString>&,
                                              std::vector<CString>*) {
  output_ = dynamic_cast<m7100::DataBufferSpec*>(buffer);
  return output_ != nullptr;
}

bool DataProcessorMedSpec::ResolveSources(m7100::IDataBufferById* buffers) {
  if (output_ == nullptr) {
    return false;
  }
  const std::uint32_t* id = output_->GetMeasDef().GetSourceIdPtrConst();
  source_ = id != nullptr ? dynamic_cast<m7100::DataBufferSpec*>(AddSource(*id, buffers)) : nullptr;
  if (source_ == nullptr) {
    return false;
  }
  const MeasDef& def = source_->GetMeasDef();
  // A negative count is taken as 0, which leaves the work array empty.
  const int n = std::max(0, def.GetValueCount());
  if (!output_->Allocate(n)) {
    return false;
  }
  work_.resize(static_cast<std::size_t>(n), 0.0);
  const double halfWidth = context_.globals != nullptr ? context_.globals->bearingMedianMaskHalfHz : 500.0;
  half_ = DataProcessorBear::HalfMaskLines(halfWidth, def.GetAbscissaStep());
  // Always odd, so the mask has a middle line with equally many on each side: a half width of 4
  // lines gives 9.
  mask_ = 2 * half_ + 1;
  header_.valueCount = static_cast<std::uint32_t>(n);
  return true;
}

void DataProcessorMedSpec::ComputeOverall() {
  if (output_ != nullptr && !output_->GetOnlineValues().empty()) {
    output_->GetOnlineValues()[0] =
        ComputeOverallValue(output_->GetArrayA(), static_cast<int>(output_->GetSpectrumValueCount()));
  }
}

void DataProcessorMedSpec::Evaluate() {
  if (output_ == nullptr || source_ == nullptr) {
    return;
  }
  const MeasHeader& from = source_->GetHeader();
  TakeSourceHeader(*source_);
  header_.payloadSize = from.payloadSize;
  // The work array keeps the size it got in ResolveSources, so a source that has more lines now is
  // cut to it.
  const int lines = static_cast<int>(std::min<std::size_t>(source_->GetSpectrumValueCount(), work_.size()));
  if (lines > 0) {
    // Runs before the output is locked, so readers do not wait for the filter.
    ippsFilterMedian_64f(source_->GetArrayA(), work_.data(), lines, mask_);
  }
  output_->Lock();
  // Bounded by the output as well, so that a shorter output is not overrun.
  const std::size_t count = std::min<std::size_t>(output_->GetSpectrumValueCount(), static_cast<std::size_t>(lines));
  std::copy(work_.begin(), work_.begin() + static_cast<std::ptrdiff_t>(count), output_->GetArrayA());
  // Only the first array is smoothed; the second and the work block go over unchanged.
  std::copy(source_->GetArrayB(), source_->GetArrayB() + count, output_->GetArrayB());
  const std::size_t block = std::min(output_->GetWorkLength(), source_->GetWorkLength());
  std::copy(source_->GetWorkArray(), source_->GetWorkArray() + block, output_->GetWorkArray());
  output_->UpdateArrayList();
  output_->NewData(header_, done_ != 0, true);
  // Decided once, so that the value computed under the lock and the write after it belong
  // together.
  const bool send = onlineCell_ != nullptr && done_ != 0;
  if (send) {
    ComputeOverall();
  }
  output_->Unlock();
  // The cell is written after the lock is released, so the output is not held during the write.
  if (send) {
    onlineCell_->write();
  }
}
