/*
 * Derives the definitions of two single-channel sub-buffers from one phase-shift definition, so
 * that they differ in channel only.
 */
#include "buffers/signals/DataBufferPhaseShift.h"

#include "core/values/ValueFunctions.h"
#include "files/MeasurementSetup.h"

namespace m7100 {

DataBufferPhaseShift::DataBufferPhaseShift() {
  valueKinds_ = {8, 9, 18, 13, 14};
  values_.fill(UndefinedValue());
  MeasurementSetup setup;
  setup.definition.SetType(kMeasAps);
  setup.definition.settings.aps.unit = kUnitMillivolt;
  setup.definition.settings.aps.averages = 1;
  // The sub-buffers start as kMeasAps, the type PrepareSubBuffers demands of the first before it
  // writes settings.aps.
  for (DataBufferHolder& sub : subBuffers_) sub.ResetFromItemCopy(setup);
}

void DataBufferPhaseShift::PrepareSubBuffers() {
  const MeasDef& source = GetCurrentMeasDef();
  MeasDef* first = subBuffers_[0].GetMeasDef();
  MeasDef* second = subBuffers_[1].GetMeasDef();
  // On a mismatch both definitions stay as they were. The second's type needs no test, as the copy
  // below replaces it.
  if (source.GetEffectiveMeasType() != kMeasPhaseShift || first == nullptr || second == nullptr ||
      first->GetEffectiveMeasType() != kMeasAps) {
    return;
  }
  const PhaseShiftSettings& from = source.settings.phaseShift;
  ApsSettings& to = first->settings.aps;
  to.averages = 1;
  to.channel = from.channel;
  to.revolutions = from.revolutions;
  // With a fixed frequency of 50 and order 2, the order becomes 1.0.
  to.order = from.fixedFrequency != 0.0 ? 1.0f : from.order;
  to.unit = kUnitMillivolt;
  to.fixedFrequency = from.fixedFrequency;
  *second = *first;
  second->settings.aps.channel = from.secondChannel;
}

}  // namespace m7100
