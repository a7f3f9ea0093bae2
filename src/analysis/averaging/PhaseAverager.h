#pragma once
// Sums spectra in complex form and gives the phase of the sum per line, in degrees.

#include <cstdint>
#include <vector>

struct Ipp64fc;

class PhaseAverager {
 public:
  void Init(std::uint32_t targetCount, int lineCount);
  void Restart();
  // out needs room for the line count; n lines of input are read (at most the line count).
  void Add(const double* re, const double* im, double* out, int n);
  void AddComplex(const Ipp64fc* z, double* out, int n);
  // Two-sided spectrum with its zero line at centre: upper halves go to centre+1 ..
  // centre+half, lower halves to centre-half .. centre-1. Lines outside the line count
  // are skipped.
  void AddFullSpectrum(const double* upperRe, const double* upperIm, const double* lowerRe, const double* lowerIm,
                       double* out, int centre, int half);

  int GetCount() const { return count_; }
  bool restartAtTarget = true;
  bool alwaysAccumulate = false;

 private:
  bool Accumulating() const { return alwaysAccumulate || targetCount_ > 1; }
  bool Ready();
  void BeginAdd();
  void FinishAdd(double* out, int lines);

  std::vector<double> realSums_;
  std::vector<double> imagSums_;
  std::uint32_t targetCount_ = 1;
  int count_ = 0;
  int lineCount_ = 0;
};
