#pragma once
// Unbalance, looseness and misalignment judged over the spectra of two groups of
// measuring points of one machine: the largest harmonic level of the first group against
// the largest 1x and harmonic levels of the second. Every query compares the spectra
// anew (under each buffer's own lock); the object takes no lock of its own.

#include <cstdint>
#include <memory>
#include <set>

struct CoupledSpecsSelection;

namespace m7100 {
class DataBufferSpec;
class IDataBufferById;
}  // namespace m7100

namespace SignalAnalysis {

class CoupledSpecs {
 public:
  // Resolves both id lists through the engine; ids that name no spectrum are logged and
  // left out for the object's life.
  CoupledSpecs(const CoupledSpecsSelection& selection, m7100::IDataBufferById& engine);

  // The spectrum buffers of the ids, in ascending id order; "CoupledSpecs: error
  // unresolved id (%u)" in the main log for each id that names no spectrum buffer.
  static std::set<m7100::DataBufferSpec*> ResolveIds(const std::set<std::uint32_t>& ids,
                                                     m7100::IDataBufferById& engine);

  // Compares the levels and keeps the three decisions; answers the misalignment decision.
  bool Decide();
  bool IsUnbalance();
  bool IsLooseness();
  bool IsMisalignment();
  // The id is in the second list / in the first list.
  bool HasId(std::uint32_t id) const { return secondIds_.count(id) != 0; }
  bool HasSecondaryId(std::uint32_t id) const { return firstIds_.count(id) != 0; }
  // End of a measurement cycle.
  void ClearDecided() { decided_ = 0; }

  std::size_t GetFirstCount() const { return firstSet_.size(); }
  std::size_t GetSecondCount() const { return secondSet_.size(); }

 private:
  std::uint32_t word_;
  std::set<std::uint32_t> firstIds_;
  std::set<std::uint32_t> secondIds_;
  std::set<m7100::DataBufferSpec*> firstSet_;
  std::set<m7100::DataBufferSpec*> secondSet_;
  // Never set: each query decides anew, as the levels change from spectrum to spectrum.
  std::uint8_t decided_ = 0;
  std::uint8_t unbalance_ = 0;
  std::uint8_t looseness_ = 0;
  std::uint8_t misalignment_ = 0;
};

}  // namespace SignalAnalysis
