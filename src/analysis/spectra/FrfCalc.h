#pragma once
// Frequency response of a response channel B to an excitation channel A: both blocks are
// windowed and transformed, the auto spectra Gaa, Gbb and the cross spectrum
// Gab = conj(A) B are summed over a target count of blocks, and each line gives H1, H2,
// H3 or the phase-assigned spectrum with the coherence. Every array is allocated by Init;
// adding a block allocates nothing.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "datamodel/measdef/WindowSetting.h"

struct Ipp64fc;
class RealFft;

class FrfCalc {
 public:
  FrfCalc();
  ~FrfCalc();
  FrfCalc(const FrfCalc&) = delete;
  FrfCalc& operator=(const FrfCalc&) = delete;

  // False without a target count (0 is taken as 1) or with a block shorter than 2; the
  // line count is limited to blockLength / 2 + 1. The window settings are watched (they
  // must outlive the object); an absent or rectangular window gets no coefficients.
  bool Init(std::optional<std::uint32_t> targetCount, std::uint32_t blockLength, std::uint32_t lineCount,
            const m7100::WindowSetting* windowA, const m7100::WindowSetting* windowB, double samplePeriod,
            int indexOffset);
  // A window with coefficients whose setting changed gets new ones, and the average
  // restarts.
  void UpdateWindows();
  // Blocks of the block length each; ignored before a successful Init.
  void AddBlock(const double* blockA, const double* blockB);

  // sqrt(G / n) * sqrt(2) per line, n the block count (zeros before the first block).
  void GetInputSpectrum(double* out) const;
  void GetOutputSpectrum(double* out) const;

  // Per line: real and imaginary parts, coherence, amplitude and phase in degrees. All
  // five arrays need the line count. Lines where Gaa, Gbb or |Gab| is 0 give 0 in all
  // five (the phase-assigned spectrum keeps its amplitude). Each returns the block count.
  std::uint32_t ComputeH1(double* re, double* im, double* coherence, double* amplitude, double* phase) const;
  std::uint32_t ComputeH2(double* re, double* im, double* coherence, double* amplitude, double* phase) const;
  std::uint32_t ComputeHv(double* re, double* im, double* coherence, double* amplitude, double* phase) const;
  // The phase-assigned spectrum ("PAS"): the response spectrum with the cross spectrum's phase.
  std::uint32_t ComputeCross(double* re, double* im, double* coherence, double* amplitude, double* phase) const;

  void Restart() { blockCount_ = 0; }
  void FreeBuffers();

  std::uint32_t GetBlockLength() const { return blockLength_; }
  std::uint32_t GetLineCount() const { return lineCount_; }
  std::uint32_t GetBlockCount() const { return blockCount_; }
  std::uint32_t GetTargetCount() const { return targetCount_; }

 private:
  enum class Result { kH1, kH2, kHv, kCross };

  std::uint32_t Compute(Result kind, double* re, double* im, double* coherence, double* amplitude, double* phase) const;
  void Transform(const double* block, const std::vector<double>& coefs, std::vector<double>& spectrum);
  void Accumulate(Ipp64fc* a, const Ipp64fc* b, bool first);
  void AmplitudeSpectrum(const std::vector<double>& g, double* out) const;
  bool RebuildIfChanged(const m7100::WindowSetting* watched, m7100::WindowSetting& copy, std::vector<double>& coefs);

  double scale_ = 1.4142135623730951;
  std::uint32_t blockLength_ = 0;
  std::uint32_t lineCount_ = 0;
  m7100::WindowSetting settingA_;
  m7100::WindowSetting settingB_;
  const m7100::WindowSetting* windowA_ = nullptr;
  const m7100::WindowSetting* windowB_ = nullptr;
  std::unique_ptr<RealFft> transform_;
  int indexOffset_ = 0;
  double samplePeriod_ = 0.0;
  std::vector<double> work_;
  std::vector<double> coefsA_;
  std::vector<double> coefsB_;
  std::vector<double> spectrumA_;
  std::vector<double> spectrumB_;
  std::uint32_t targetCount_ = 1;
  std::uint32_t blockCount_ = 0;
  std::vector<double> complexScratch_;  // line count complex values, interleaved
  std::vector<double> scratch_;
  std::vector<double> gaa_;
  std::vector<double> gbb_;
  std::vector<double> gabMagnitude_;
  std::vector<double> gab_;  // line count complex values, interleaved
};
