/*
 * Manages a spectrum's arrays, the work array for its time signal and a byte area of harmonic
 * results. Allocate sizes the arrays and then refreshes the pointer list, which has to follow
 * whenever an array moves, is filled or is emptied.
 */
#include "buffers/signals/DataBufferSpec.h"

#include <algorithm>
#include <cstring>

#include "buffers/ArrayGrowth.h"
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
  // Without a line count in the definition the work array needs no room.
  const int workLength = lines != nullptr ? SampleRateForFmax(*lines) : 0;
  const auto n = static_cast<std::uint32_t>(count);
  const auto work = static_cast<std::uint32_t>(std::max(workLength, 0));
  if (!GrowArrays(ArrayNeed{a_, n}, ArrayNeed{b_, n}, ArrayNeed{work_, work})) {
    // The list is refreshed on failure too, in case an array moved before the growth failed.
    UpdateArrayList();
    return false;
  }
  // Capacities only rise, lengths follow the call: 800 then 400 values leaves capacity_ 800 and
  // valueCount_ 400.
  capacity_ = std::max(capacity_, n);
  workCapacity_ = std::max(workCapacity_, work);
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
  timeView_ = spectrum->timeView_;
  timeTriggerIndex_ = spectrum->timeTriggerIndex_;
}

void DataBufferSpec::SetHarmonicResults(const double results[kHarmonicResultCount]) {
  static_assert(sizeof(double) * kHarmonicResultCount == kResultAreaSize);
  std::memcpy(resultArea_.data(), results, kResultAreaSize);
}

double DataBufferSpec::GetHarmonicResult(HarmonicResult which) const {
  double value = 0.0;
  // The area is raw bytes, so the value is copied out; kRms2x, index 2, starts at byte 16.
  std::memcpy(&value, resultArea_.data() + sizeof(double) * which, sizeof(double));
  return value;
}

}  // namespace m7100
