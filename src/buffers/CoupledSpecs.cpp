/*
 * Compares the harmonic levels of two groups of spectra. The constructor resolves both id lists
 * once; Decide then reads the largest levels and sets three flags, which the queries return. The
 * buffer pointers are kept but not owned, so the buffers must outlive this object.
 */
#include "buffers/CoupledSpecs.h"

#include <algorithm>

#include "buffers/IDataBufferById.h"
#include "buffers/signals/DataBufferSpec.h"
#include "core/log/Logger.h"
#include "datamodel/measdef/MeasDef.h"

namespace SignalAnalysis {

namespace {

using m7100::DataBufferSpec;

// The largest of one harmonic result over the set, each read under its buffer's lock;
// 0 for an empty set.
double LargestResult(const std::set<DataBufferSpec*>& set, DataBufferSpec::HarmonicResult which) {
  double largest = 0.0;
  for (DataBufferSpec* buffer : set) {
    // Only one buffer is locked at a time, so no lock order between buffers matters, but the
    // levels may come from different moments.
    buffer->Lock();
    const double level = buffer->GetHarmonicResult(which);
    buffer->Unlock();
    largest = std::max(largest, level);
  }
  return largest;
}

}  // namespace

CoupledSpecs::CoupledSpecs(const CoupledSpecsSelection& selection, m7100::IDataBufferById& engine)
    : word_(selection.word),
      firstIds_(selection.idsA),
      secondIds_(selection.idsB),
      firstSet_(ResolveIds(firstIds_, engine)),
      secondSet_(ResolveIds(secondIds_, engine)) {}

std::set<DataBufferSpec*> CoupledSpecs::ResolveIds(const std::set<std::uint32_t>& ids,
                                                   m7100::IDataBufferById& engine) {
  std::set<DataBufferSpec*> buffers;
  for (std::uint32_t id : ids) {
    // The cast gives null both for a null result and for a buffer of another kind, so both are
    // logged.
    if (auto* spectrum = dynamic_cast<DataBufferSpec*>(engine.GetDataBufferById(id)))
      buffers.insert(spectrum);
    else
      MainLog.WriteLog(0, L"CoupledSpecs: error unresolved id (%u)", id);
  }
  return buffers;
}

bool CoupledSpecs::Decide() {
  const double a = LargestResult(firstSet_, DataBufferSpec::kHarmonicsRms);
  const double b = LargestResult(secondSet_, DataBufferSpec::kRms1x);
  const double c = LargestResult(secondSet_, DataBufferSpec::kHarmonicsRms);
  // The flags do not exclude each other. With a = 2, b = 3 and c = 1, unbalance and misalignment
  // hold; equal levels set all three.
  unbalance_ = b >= a;
  looseness_ = c >= a;
  misalignment_ = c <= a;
  return misalignment_ != 0;
}

bool CoupledSpecs::IsUnbalance() {
  if (!decided_) Decide();
  return unbalance_ != 0;
}

bool CoupledSpecs::IsLooseness() {
  if (!decided_) Decide();
  return looseness_ != 0;
}

bool CoupledSpecs::IsMisalignment() {
  if (!decided_) Decide();
  return misalignment_ != 0;
}

}  // namespace SignalAnalysis
