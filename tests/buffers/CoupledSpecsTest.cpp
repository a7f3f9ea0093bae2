/*
 * Drives SignalAnalysis::CoupledSpecs through an in-memory engine that maps ids to buffers. Tests
 * add spectra with chosen 1x and harmonic levels, pass two id sets as the selection and compare
 * the decisions with values worked out by hand. The specs read levels from the engine's own
 * buffers, so a level changed through the engine shows in the next answer.
 */
#include <map>
#include <memory>

#include <gtest/gtest.h>

#include "buffers/CoupledSpecs.h"
#include "buffers/IDataBufferById.h"
#include "buffers/signals/DataBufferSpec.h"
#include "buffers/signals/DataBufferTime.h"
#include "core/MainLogCapture.h"
#include "datamodel/measdef/MeasDef.h"

namespace {

using m7100::DataBufferSpec;

// Owns the buffers through the base type and keeps typed pointers to the spectra beside them, so a
// test can change levels without a cast. Such a pointer is valid while its entry in buffers_ stays
// in place.
class FakeEngine : public m7100::IDataBufferById {
 public:
  m7100::DataBuffer* GetDataBufferById(std::uint32_t id) override {
    auto it = buffers_.find(id);
    return it == buffers_.end() ? nullptr : it->second.get();
  }
  // A spectrum whose last evaluation gave these 1x and harmonic levels.
  void AddSpectrum(std::uint32_t id, double level1x, double harmonics) {
    auto spectrum = std::make_unique<DataBufferSpec>();
    // Index 1 carries the 1x level and index 4 the harmonic level. The rest is filler; 99.0 is
    // above every level the tests pass, so reading index 0 by mistake would show in the decisions.
    const double results[7] = {99.0, level1x, 0.5, 0.25, harmonics, 0.1, 0.2};
    spectrum->SetHarmonicResults(results);
    spectrum_[id] = spectrum.get();
    buffers_[id] = std::move(spectrum);
  }
  void AddTimeSignal(std::uint32_t id) { buffers_[id] = std::make_unique<m7100::DataBufferTime>(); }
  DataBufferSpec* Spectrum(std::uint32_t id) { return spectrum_[id]; }

 private:
  std::map<std::uint32_t, std::unique_ptr<m7100::DataBuffer>> buffers_;
  std::map<std::uint32_t, DataBufferSpec*> spectrum_;
};

CoupledSpecsSelection Selection(std::set<std::uint32_t> first, std::set<std::uint32_t> second) {
  CoupledSpecsSelection s;
  s.idsA = std::move(first);
  s.idsB = std::move(second);
  return s;
}

// Row one has the maxima 5 (first harmonics), 6 (second 1x) and 4 (second harmonics): 6 >= 5 gives
// unbalance, 4 >= 5 fails for looseness, 5 >= 4 gives misalignment. A tie counts for all three, as
// row two shows.
TEST(CoupledSpecs, DecisionsFromTheLargestLevels) {
  struct Row {
    double firstHarmonics[2];
    double second1x[2];
    double secondHarmonics[2];
    bool unbalance, looseness, misalignment;
  };
  const Row rows[] = {
      {{2, 5}, {1, 6}, {3, 4}, true, false, true},
      {{5, 5}, {5, 1}, {2, 5}, true, true, true},   // equal maxima
      {{1, 2}, {0.5, 1}, {3, 1}, false, true, false},
  };
  for (const Row& row : rows) {
    FakeEngine engine;
    engine.AddSpectrum(10, 0.0, row.firstHarmonics[0]);
    engine.AddSpectrum(11, 0.0, row.firstHarmonics[1]);
    engine.AddSpectrum(20, row.second1x[0], row.secondHarmonics[0]);
    engine.AddSpectrum(21, row.second1x[1], row.secondHarmonics[1]);
    SignalAnalysis::CoupledSpecs specs(Selection({10, 11}, {20, 21}), engine);
    EXPECT_EQ(specs.IsUnbalance(), row.unbalance);
    EXPECT_EQ(specs.IsLooseness(), row.looseness);
    EXPECT_EQ(specs.IsMisalignment(), row.misalignment);
    EXPECT_EQ(specs.Decide(), row.misalignment);
  }
}

TEST(CoupledSpecs, EveryQueryComparesAnewAndIdsAreKept) {
  FakeEngine engine;
  engine.AddSpectrum(1, 0.0, 5.0);
  engine.AddSpectrum(2, 6.0, 4.0);
  SignalAnalysis::CoupledSpecs specs(Selection({1}, {2}), engine);
  EXPECT_TRUE(specs.IsUnbalance());
  const double lower[7] = {0, 1.0, 0, 0, 4.0, 0, 0};
  engine.Spectrum(2)->SetHarmonicResults(lower);
  EXPECT_FALSE(specs.IsUnbalance());  // no decision kept within the cycle
  specs.ClearDecided();
  EXPECT_FALSE(specs.IsUnbalance());
  // HasId answers for the second set and HasSecondaryId for the first, and ClearDecided leaves
  // both sets alone.
  EXPECT_TRUE(specs.HasId(2));
  EXPECT_FALSE(specs.HasId(1));
  EXPECT_TRUE(specs.HasSecondaryId(1));
  EXPECT_FALSE(specs.HasSecondaryId(2));
}

TEST(CoupledSpecs, UnresolvedIdsAreLoggedAndLeftOut) {
  pm::test::MainLogCapture log;
  FakeEngine engine;
  engine.AddSpectrum(2, 0.0, 0.0);
  engine.AddTimeSignal(3);
  // Id 3 exists but is a time signal, id 7 is unknown to the engine; both count as unresolved and
  // are logged in ascending order.
  SignalAnalysis::CoupledSpecs specs(Selection({3, 7}, {2}), engine);
  EXPECT_EQ(specs.GetFirstCount(), 0u);
  EXPECT_EQ(specs.GetSecondCount(), 1u);
  const auto lines = log.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "CoupledSpecs: error unresolved id (3)");
  EXPECT_EQ(lines[1], "CoupledSpecs: error unresolved id (7)");
  // An empty first set compares as 0: unbalance and looseness hold; misalignment only
  // with a second harmonic level of 0 as well.
  EXPECT_TRUE(specs.IsUnbalance());
  EXPECT_TRUE(specs.IsLooseness());
  EXPECT_TRUE(specs.IsMisalignment());
  const double some[7] = {0, 0, 0, 0, 0.5, 0, 0};
  engine.Spectrum(2)->SetHarmonicResults(some);
  EXPECT_FALSE(specs.IsMisalignment());
}

}  // namespace
