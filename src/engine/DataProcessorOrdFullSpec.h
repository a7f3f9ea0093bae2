#pragma once
// The full order spectrum of two probes at different angles: the resampled revolutions of both, turned into
// orthogonal x and y, transformed as one complex sequence; forward orders fill the upper half of the lines and
// reverse orders the lower half.

#include "analysis/fft/FftSpectrum.h"
#include "engine/DataProcessorOrdSpec.h"
#include "engine/OrbitConverter.h"

class DataProcessorOrdFullSpec : public DataProcessorOrdSpec {
 public:
  bool Prepare(int argument) override;

  // Whether the angles are valid and far enough apart for a full spectrum (|sin(A - B)| at least 0.5).
  bool HasUsableAngles() const { return converter_.CanConvert(); }

 protected:
  void Evaluate() override;

 private:
  // The result's integration order, scale and offset and each channel's factor and relative order.
  bool PrepareUnits(int relativeOrders[2]);
  void UpdateAngles();
  // The two halves of the transformed revolutions into the amplitude lines; false when no line is usable.
  int FillHalves(int c);

  OrbitConverter converter_;
  FftSpectrum fft_;
  std::vector<double> x_;
  std::vector<double> y_;
  std::vector<double> re_;
  std::vector<double> im_;
  double lastAngles_[2] = {1e300, 1e300};
  bool reversed_ = false;
  int resultOrder_ = 0;
  double scale_ = 1.0;
  double offset_ = 0.0;
  double startFrequency_ = 0.0;
  double factors_[2] = {1.0, 1.0};
};
