/*
 * Keeps overall values and bands in one array, so a single pointer in mainArrays_ covers both.
 */
#include "buffers/signals/DataBufferOctave.h"

#include <algorithm>

#include "buffers/ArrayGrowth.h"

namespace m7100 {

DataBufferOctave::DataBufferOctave() {
  abscissaKind_ = kAbscissaOctave;
  valueKinds_ = {6};
  leadingValueCount_ = kOverallValues;
}

bool DataBufferOctave::Allocate(int count) {
  const auto n = static_cast<std::uint32_t>(count);
  // A count of 30 needs 33 doubles: 0 to 2 are overall values, 3 to 32 bands. Both pointers are
  // taken again afterwards because growth can move the array.
  if (count < 0 || !GrowArrays(ArrayNeed{values_, std::size_t{n} + kOverallValues})) return false;
  capacity_ = std::max(capacity_, n);
  overall_ = values_.data();
  bands_ = values_.data() + kOverallValues;
  mainArrays_ = {values_.data()};
  return true;
}

void DataBufferOctave::CopyViewFrom(const DataBuffer* other) {
  const auto* octave = dynamic_cast<const DataBufferOctave*>(other);
  if (octave == nullptr || octave == this || octave->GetCurrentMeasDef().type != GetCurrentMeasDef().type) return;
  DataBuffer::CopyViewFrom(other);
  viewValue_ = octave->viewValue_;
  viewWord_ = octave->viewWord_;
}

}  // namespace m7100
