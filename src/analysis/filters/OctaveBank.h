#pragma once
// Fractional-octave band levels: band-pass filters for the top octave and a chain of decimations by two that
// moves the signal down one octave per stage, so that the same filters serve every lower octave. Levels are
// the RMS over one frame (2^octaves samples, or one block when that is longer), lowest band first.

#include <memory>
#include <vector>

#include "analysis/fft/IppFirState.h"
#include "analysis/filters/BandFilterSet.h"

struct OctaveBandParams {
  int octaves = 0;         // decimation stages
  int bandsPerOctave = 3;  // 1, 3, 12 or 24
  int sampleRate = 65536;
  bool operator==(const OctaveBandParams& other) const = default;
};

class OctaveBank {
 public:
  // False, the bank left empty, for bands per octave other than 1, 3, 12, 24, octaves outside 0..20, or a block
  // length that does not divide the frame into whole blocks and whole octaves.
  bool Init(const double* input, int blockLength, const OctaveBandParams& params);
  bool IsSameSetup(const double* input, int blockLength, const OctaveBandParams& params) const;
  // Takes the next block from the input; new levels when a frame is complete.
  void Process();
  // The frame buffer as it stands through all bands (fill position unchanged).
  void EvaluateFrame();
  // Filters the block with band's filter; the band's level becomes its RMS.
  void FilterBand(int band, const double* block, int length);
  void CopyLevels(double* destination, int count) const;
  int GetDecimatedLength() const;
  float GetRateFactor() const;

  int GetBandCount() const { return bandCount_; }
  int GetFillPosition() const { return fillPosition_; }
  const double* GetInput() const { return input_; }
  int GetBlockLength() const { return blockLength_; }
  const OctaveBandParams& GetParams() const { return params_; }

 private:
  void Free();
  // The levels of one octave's bands (octave 0 the lowest) from `length` samples at that octave's rate.
  void EvaluateOctave(int octave, const double* data, int length);

  const double* input_ = nullptr;
  int blockLength_ = 0;
  int fillPosition_ = 0;
  std::vector<double> frame_;
  OctaveBandParams params_;
  int bandCount_ = 0;
  int frameLength_ = 0;
  std::vector<std::unique_ptr<IppFirState>> decimationFilters_;
  // The band filters of each octave, lowest octave first, all run over the octave's samples in one pass.
  std::vector<BandFilterSet> octaveFilters_;
  std::vector<double> decimated_;
  std::vector<double> lowPassed_;
  std::vector<double> levels_;
};
