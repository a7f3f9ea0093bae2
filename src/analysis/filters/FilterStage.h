#pragma once
// A node of the per-channel filter tree: the description of the signal it delivers (FilterSpec), the parent
// whose output block it reads, its own output block, and the bookkeeping that lets trigger marks follow it
// (the summed FIR group delay in channel samples, and channel samples per output sample as a ratio).

#include <cstdint>
#include <vector>

struct FilterSpec {
  std::uint8_t channel = 0;
  std::int32_t rate = 65536;
  float highPass = 0.0f;      // 0: none
  float lowPass = 65536.0f;   // 0 or at least rate / 2.5: none
  std::int32_t integration = 0;  // with the high-pass: 0 none, 1 single, 2 double
  bool envelope = false;         // past the envelope detector: the envelope fields are the working set
  std::int32_t envelopeRate = 65536;
  float envelopeHighPass = 0.0f;
  float envelopeLowPass = 65536.0f;
  std::int32_t envelopeIntegration = 0;
  bool zoom = false;
  double zoomCentre = 6400.0;
  std::int32_t zoomRate = 16384;

  // The working set: the plain fields, or the envelope fields once the signal has passed the detector.
  std::int32_t& WorkingRate() { return envelope ? envelopeRate : rate; }
  float& WorkingHighPass() { return envelope ? envelopeHighPass : highPass; }
  float& WorkingLowPass() { return envelope ? envelopeLowPass : lowPass; }
  std::int32_t& WorkingIntegration() { return envelope ? envelopeIntegration : integration; }
  std::int32_t WorkingRate() const { return envelope ? envelopeRate : rate; }
  float WorkingHighPass() const { return envelope ? envelopeHighPass : highPass; }
  float WorkingLowPass() const { return envelope ? envelopeLowPass : lowPass; }
  std::int32_t WorkingIntegration() const { return envelope ? envelopeIntegration : integration; }
};

class FilterStage {
 public:
  FilterStage() = default;
  FilterStage(const FilterStage&) = delete;
  FilterStage& operator=(const FilterStage&) = delete;

  // Describes the parent's signal (spec, delay, ratio); output and length stay.
  void InheritSpec(FilterStage* from);

  FilterStage* parent = nullptr;
  FilterSpec spec;
  std::int32_t delay = 0;
  std::int32_t ratioNum = 1;
  std::int32_t ratioDen = 1;
  double* output = nullptr;
  std::int32_t length = 0;

 protected:
  // An owned, zeroed output block of n samples (output points at it).
  void AllocateOutput(int n);
  void FreeOutput();

 private:
  std::vector<double> block_;
};
