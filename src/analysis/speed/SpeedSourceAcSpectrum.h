#pragma once
// Speed from the spectral peak of an AC channel: one-second frames of samples (no overlap)
// are hanning-windowed and transformed, and the peak search finds the speed between the
// minimum and maximum speed on the 1 Hz lines. A new speed comes once per second of
// signal; until the first one the speed is 0 and not valid.

#include <cstdint>
#include <vector>

#include "analysis/FillCountBuffer.h"
#include "analysis/fft/RealFft.h"
#include "analysis/fft/TimeWindow.h"
#include "analysis/peaks/PeakSearchParams.h"
#include "analysis/speed/SpeedSourceAc.h"
#include "datamodel/sensors/SpeedSourceParam.h"

namespace SignalAnalysis {

class SpeedSourceAcSpectrum : public SpeedSourceAc {
 public:
  // peakSchema: the peak window width W of the spectrum evaluation settings.
  SpeedSourceAcSpectrum(const m7100::SpeedSourceAcSpectrumParam& params, int channelsPerBoard,
                        std::uint32_t peakSchema);

  const m7100::SpeedSourceParam* GetParams() const override { return &params_; }
  void FillBlock(bool withPulses, double* speeds, std::uint8_t* pulses, unsigned count, bool& valid) override;
  double GetSpeed(unsigned index) const override;

  // A frame of one second of samples. The speed and its validity are kept. A sample rate
  // that is not above 0 or longer than kLongestFrame is a set-up error (logged): no frame
  // is then ever complete.
  void Setup(const RecordingSetup& setup) override;
  // Samples beyond the free part of the frame are dropped.
  void AddSamples(const double* samples, unsigned count) override;

  bool IsValid() const;
  int GetFrameLength() const { return frame_.GetCapacity(); }

  static constexpr int kLongestFrame = 1 << 24;

 private:
  void EvaluateFrame();
  void FindBandLines();

  m7100::SpeedSourceAcSpectrumParam params_;
  std::uint32_t peakSchema_;
  // Read by both sides under the lock.
  double speed_ = 0.0;
  bool valid_ = false;
  // The feeding thread's own.
  FillCountBuffer frame_;         // the windowed samples; after a transform the magnitudes of the band
  std::vector<double> lines_;     // the complex lines, interleaved
  int lineCount_ = 0;
  int firstLine_ = 0;  // the lines the search reads: [firstLine_, endLine_)
  int endLine_ = 0;
  RealFft transform_;
  TimeWindow window_;
  PeakSearchParams search_;
};

}  // namespace SignalAnalysis
