#pragma once
// Fractional-octave band levels: band-pass filters for the top octave and a chain of decimations by two that
// moves the signal down one octave per stage, so that the same filters serve every lower octave. Levels are
// the RMS over one frame (2^octaves samples, or one block when that is longer), lowest band first. Levels
// count only once the filters have settled: every decimation stage has filled its delay line and the band
// filters of the lowest octave (the slowest, at the lowest rate) have rung out their start.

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
  // 0 when the levels can be taken: a frame was just evaluated and the filters had settled before it began.
  // Otherwise kFrameFilling and/or kSettling.
  int GetState() const;
  // The input becomes steady only now (it rose from silence until here): the settling counts again, and the
  // frame being filled, which holds earlier input, does not count either.
  void RestartSettling();
  // Frames whose levels do not count after Init or RestartSettling (at a frame boundary).
  int GetSettlingFrames() const { return settlingFrames_; }
  // Input samples from a start until every level of a bank of these parameters stands for the input alone.
  static long long SettlingSamples(const OctaveBandParams& params);
  int GetDecimatedLength() const;
  float GetRateFactor() const;

  static constexpr int kFrameFilling = 1;
  static constexpr int kSettling = 2;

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
  int settlingFrames_ = 0;
  int framesToSettle_ = 0;  // frames still to be evaluated before the levels count
  bool settled_ = false;    // the frame evaluated last counts
};
