#include "buffers/signals/DataBufferSpec.h"

#include <algorithm>
#include <exception>

#include "datamodel/measdef/SampleRates.h"

namespace m7100 {

DataBufferSpec::DataBufferSpec() {
  abscissaKind_ = kAbscissaSpectrum;
  valueKinds_ = {6, 9, 20, 21};
  UpdateArrayList();
}

bool DataBufferSpec::Allocate(int count) {
  if (count < 0) return false;
  const std::int32_t* lines = GetCurrentMeasDef().GetLinesPtrConst();
  const int workLength = lines != nullptr ? SampleRateForFmax(*lines) : 0;
  const auto n = static_cast<std::uint32_t>(count);
  const auto work = static_cast<std::uint32_t>(std::max(workLength, 0));
  try {
    if (n > capacity_) {
      a_.resize(n);
      b_.resize(n);
      capacity_ = n;
    }
    if (work > workCapacity_) {
      work_.resize(work);
      workCapacity_ = work;
    }
  } catch (const std::exception&) {
    a_.resize(capacity_);
    b_.resize(capacity_);
    work_.resize(workCapacity_);
    UpdateArrayList();
    return false;
  }
  valueCount_ = n;
  workLength_ = work;
  UpdateArrayList();
  return true;
}

void DataBufferSpec::UpdateArrayList() {
  mainArrays_ = {a_.data(), b_.data()};
  if (!c_.empty()) mainArrays_.push_back(c_.data());
  if (!d_.empty()) mainArrays_.push_back(d_.data());
}

void DataBufferSpec::CopyViewFrom(const DataBuffer* other) {
  const auto* spectrum = dynamic_cast<const DataBufferSpec*>(other);
  if (spectrum == nullptr || spectrum == this || spectrum->GetCurrentMeasDef().type != GetCurrentMeasDef().type) return;
  DataBuffer::CopyViewFrom(other);
  viewBlocks_ = spectrum->viewBlocks_;
}

}  // namespace m7100
