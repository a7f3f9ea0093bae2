#pragma once
// Spectrum averagers of the spectrum processors: line-by-line linear mean, exponential
// mean, peak hold, and linear mean with minimum and maximum spectra. The caller's
// spectrum is input and output: after Add it holds the current average.

#include <cstdint>
#include <vector>

namespace SignalAnalysis {

class AvgSpec {
 public:
  virtual ~AvgSpec() = default;

  void Init(std::uint32_t targetCount, std::uint32_t lineCount);
  void Restart();
  void Add(double* spectrum, std::uint32_t lineCount);

  std::uint32_t targetCount = 0;
  std::uint32_t count = 0;
  std::vector<double> result;
  std::vector<double> minimum;
  std::vector<double> maximum;
  bool alwaysAverage = false;

 protected:
  // count has already been increased; m lines, at most the result's length.
  virtual void AddSpectrum(double* x, std::uint32_t m) = 0;

  // result += x, x = result / divisor; a line holding no value keeps no value.
  void AddLinearStep(double* x, std::uint32_t m, double divisor);
  // minimum/maximum start from the first spectrum (the result) at the second spectrum.
  static void StartFromResult(std::vector<double>& extreme, const std::vector<double>& result);
};

class AvgSpecLinear : public AvgSpec {
 protected:
  void AddSpectrum(double* x, std::uint32_t m) override;
};

// The plain mean up to the target count; beyond it an exponentially weighted mean in
// which the newest spectrum weighs 1 / target count (a target of 0 keeps the plain mean).
class AvgSpecExponential : public AvgSpec {
 protected:
  void AddSpectrum(double* x, std::uint32_t m) override;
};

class AvgSpecPeak : public AvgSpec {
 protected:
  void AddSpectrum(double* x, std::uint32_t m) override;
};

class AvgSpecMinMaxAvg : public AvgSpec {
 protected:
  void AddSpectrum(double* x, std::uint32_t m) override;
};

// 1 peak hold, 2 exponential, anything else (0 linear, 3 time-synchronous) linear.
AvgSpec* CreateAvgSpec(int type);

}  // namespace SignalAnalysis
