#pragma once
// A converted copy of one array of a spectrum buffer (amplitudes integrated or derived for
// the display unit, phases shifted for it), redone only when the record or the conversion
// changed. The output points into the buffer when nothing needs converting: it is valid
// only while the buffer is locked.

#include <cstdint>
#include <vector>

struct SpectrumSourceKey {
  const double* values = nullptr;
  std::int32_t count = 0;
  std::uint32_t timeLow = 0;
  std::uint32_t timeHigh = 0;
  std::int32_t averages = 0;

  bool operator==(const SpectrumSourceKey&) const = default;
};

class SpectrumCache {
 public:
  // The next update recomputes whatever its keys are.
  void Invalidate() { source_ = SpectrumSourceKey{}; }
  const double* GetOutput() const { return output_; }
  int GetCount() const { return output_ != nullptr ? source_.count : 0; }
  // How often a conversion ran (for the checks of the redraw cost).
  int GetConversions() const { return conversions_; }

 protected:
  SpectrumSourceKey source_;
  // Grows, never shrinks: a redraw after the first allocates nothing.
  std::vector<double> converted_;
  const double* output_ = nullptr;
  int conversions_ = 0;
};

struct SpectrumScaleKey {
  std::int32_t order = 0;
  double start = 0.0;
  double spacing = 0.0;

  bool operator==(const SpectrumScaleKey&) const = default;
};

class SpectrumScaleCache : public SpectrumCache {
 public:
  // True when it recomputed.
  bool Update(const SpectrumSourceKey& source, const SpectrumScaleKey& key);

 private:
  SpectrumScaleKey key_;
};

struct SpectrumPhaseKey {
  std::int32_t order = 0;
  std::uint8_t flag = 0;
  std::uint8_t anglesCounting = 0;

  bool operator==(const SpectrumPhaseKey&) const = default;
};

class SpectrumProcCache : public SpectrumCache {
 public:
  bool Update(const SpectrumSourceKey& source, const SpectrumPhaseKey& key);

 private:
  SpectrumPhaseKey key_;
};

// The largest value with a number from line from on; 0 over none.
double MaxDefinedFrom(const double* values, int count, int from);
