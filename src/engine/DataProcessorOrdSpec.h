#pragma once
// The order spectrum of one channel: lines per order from the resampled revolutions, amplitude and phase per line,
// averaged, in the channel's integration order.

#include <memory>
#include <vector>

#include "analysis/averaging/PhaseAverager.h"
#include "engine/DataProcessorOrderBase.h"

namespace m7100 {
class DataBufferSpec;
}

class DataProcessorOrdSpec : public DataProcessorOrderBase {
 public:
  bool AttachOutputBuffer(m7100::DataBuffer* buffer, std::uint32_t& status, std::vector<CString>& errors,
                          std::vector<CString>* warnings) override;
  bool Prepare(int argument) override;
  void ComputeOverall() override;

  const std::vector<double>& GetAmplitudes() const { return amplitudes_; }
  const std::vector<double>& GetPhases() const { return phases_; }

 protected:
  void Evaluate() override;
  void RestartAveragers() override;

  // The averaging settings, the averagers on the first call, the trigger gate and the arrays; after the streams.
  void PrepareAveraging(std::uint32_t phaseLines);
  // Phases shifted by the integration (s x 90 x n degrees, s by the angle-counting option) and wrapped.
  void ShiftPhases(int order);
  // Under the buffer's lock: amplitudes, phases and the averaged extremes (times scale, integrated with the same
  // spacing and offset), new data, the on-line value; then the end of the result.
  void StoreResult(bool done, int order, double spacing, double offset, double extremeScale);
  int LineCount() const { return static_cast<int>(amplitudes_.size()); }

  m7100::DataBufferSpec* output_ = nullptr;
  std::unique_ptr<SignalAnalysis::AvgSpec> amplitudeAverager_;
  PhaseAverager phaseAverager_;
  std::vector<double> amplitudes_;
  std::vector<double> phases_;
  std::vector<double> extreme_;
  int linesPerOrder_ = 1;
};
