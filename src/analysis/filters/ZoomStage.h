#pragma once
// Complex demodulation of a band: the parent's block times the conjugate tone at the zoom centre (the band
// moves to 0 Hz), the real and imaginary parts decimated apart to the zoom rate.

#include <vector>

#include "analysis/filters/DecimatorChain.h"
#include "analysis/filters/FilterRequest.h"
#include "platform/dsp/ipps.h"

class ZoomStage {
 public:
  ZoomStage() = default;
  ~ZoomStage();
  ZoomStage(const ZoomStage&) = delete;
  ZoomStage& operator=(const ZoomStage&) = delete;

  // False for a centre that is not below half the parent's rate (or below 0, or not a number).
  bool Init(FilterStage* from, double centre);
  // Both parts at request.zoomRate; false, with the outputs untouched, when that rate cannot be reached.
  bool Build(const FilterRequest& request, FilterStage*& realOut, FilterStage*& imagOut);
  void Process();
  void FreeBuffers();

  FilterStage* parent = nullptr;
  int blockLength = 0;
  std::vector<double> realBlock;
  std::vector<double> imagBlock;
  FilterStage realHead;
  FilterStage imagHead;
  double relativeFrequency = 0.0;
  double phase = 0.0;
  std::vector<Ipp64fc> signal;
  std::vector<Ipp64fc> tone;
  DecimatorChain realChain;
  DecimatorChain imagChain;
};
