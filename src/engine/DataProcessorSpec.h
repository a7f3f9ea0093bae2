#pragma once
// The amplitude spectrum of one AC channel: records of N samples (pre-trigger and overlap), windowed and
// transformed; the power spectra (or, time-synchronously, the records) averaged; scaled to the measurement's unit
// (line 0 by |c|, the others by |c| x sqrt 2); a background measured before the first trigger of a bump test taken
// off; with phase, time record, minimum and maximum spectra, the RMS record, the peaks asked for, and the speed
// found in the spectrum itself for the processors that listen.

#include <memory>
#include <vector>

#include "analysis/averaging/AvgSpec.h"
#include "analysis/averaging/PhaseAverager.h"
#include "analysis/fft/IppBuffer.h"
#include "analysis/fft/RealFft.h"
#include "analysis/fft/TimeWindow.h"
#include "analysis/peaks/PeakSearchParams.h"
#include "analysis/signal/Signal.h"
#include "datamodel/measdef/WindowSetting.h"
#include "datamodel/records/TrendView.h"
#include "engine/DataProcessor.h"
#include "engine/SampleRing.h"

namespace m7100 {
class DataBufferSpec;
}
namespace SignalAnalysis {
class SpeedSourceSelfDetection;
}
class PretriggerRing;
class StreamPair;

// A peak a buffer asks for: the highest line within the band, or the default when there is none.
struct SpectrumPeakRequest {
  SignalAnalysis::Signal::Band band;
  double defaultValue = 0.0;
  double value = 0.0;
};

class DataProcessorSpec : public DataProcessor {
 public:
  bool ReadsTachoItself() const override { return false; }
  DataProcessorSpec();
  ~DataProcessorSpec() override;

  void ProcessBlock() override;
  bool HasRunPath() const override { return true; }
  std::uint32_t GetRunLength(std::uint32_t limit) const override;
  void ProcessRun(std::uint32_t count) override;
  // The window and the transform of the record that this position completes, made ahead of it.
  bool CanPrepareEvent() const override;
  void PrepareEvent() override;
  void FreeBuffers() override;
  bool IsDone() const override { return done_ != 0 && pretrigger_.IsFull(); }
  std::uint64_t GetProgressPosition() const override { return record_.Position(); }
  bool AttachOutputBuffer(m7100::DataBuffer* buffer, std::uint32_t& status, std::vector<CString>& errors,
                          std::vector<CString>* warnings) override;
  // False when the stream cannot be had or the work arrays cannot be allocated: such a processor is never
  // stepped.
  bool Prepare(int argument) override;
  void Restart() override;
  int GetOnlineValueCount() const override { return 1; }
  void ComputeOverall() override;

  void RequestExtraResults() override { overallRms_ = true; }
  void RequestSpeedResults() override { harmonicRms_ = true; }
  void AddSpeedSelfDetectionListener(DataProcessor* listener) override { listeners_.push_back(listener); }
  bool HasEvaluator() const;
  bool IsFillingPretrigger() const;
  // The RMS below which the machine counts as not running, and the buffer whose status says so.
  void InitSpeedContext(double rmsThreshold);
  // The threshold is the buffer's threshold value.
  void InitSpeedContext() override { InitSpeedContext(GetBufferValue()); }
  // Groups of peaks found in every published spectrum; pairs of a group are mirrored about their nominal
  // midpoint.
  void SetPeakRequests(std::vector<std::vector<SpectrumPeakRequest>> groups) { peakGroups_ = std::move(groups); }
  const std::vector<std::vector<SpectrumPeakRequest>>& GetPeakResults() const { return peakGroups_; }
  // Throws std::runtime_error before the first preparation.
  const SignalAnalysis::Signal& GetSignal() const;
  void SetBackground(std::vector<double> background) { background_ = std::move(background); }

  int GetRecordLength() const { return n_; }
  int GetLineCount() const { return lines_; }
  std::uint32_t GetOverlapCount() const { return record_.PercentCount(); }

 private:
  // transformedAhead: the windowed and transformed record are already there (PrepareEvent at this position).
  void ComputeSpectrum(bool transformedAhead = false);
  void MakeBackground();
  // Square root, scale (line 0 by |c|), background off and clipped at 0.
  void ToAmplitudes(double* values, int count) const;
  void FindSpeed();
  void FillRmsRecord(double record[7]);
  void FindPeaks();
  void RefreshListeners();

  m7100::DataBufferSpec* output_ = nullptr;
  StreamPair* stream_ = nullptr;
  SampleRing record_;
  SampleRing pretrigger_;
  TimeWindow window_;
  m7100::WindowSetting windowCopy_;
  const m7100::WindowSetting* liveWindow_ = nullptr;
  RealFft transform_;
  std::unique_ptr<SignalAnalysis::AvgSpec> timeAverager_;
  std::unique_ptr<SignalAnalysis::AvgSpec> spectrumAverager_;
  PhaseAverager phaseAverager_;
  std::unique_ptr<PretriggerRing> backgroundRing_;
  std::vector<double> background_;
  bool timeSynchronous_ = false;
  int n_ = 0;
  int lines_ = 0;
  std::uint32_t averagesWanted_ = 1;
  double samplePeriod_ = 0.0;
  double lineSpacing_ = 0.0;
  double startFrequency_ = 0.0;
  double amplitudeScale_ = 1.0;
  double timeScale_ = 1.0;
  // Aligned as the transform wants them, so that it runs its SIMD plan.
  double* Windowed() const { return reinterpret_cast<double*>(windowed_.Data()); }
  double* Transformed() const { return reinterpret_cast<double*>(transformed_.Data()); }
  IppBuffer windowed_;
  IppBuffer transformed_;  // n + 2 doubles: n / 2 + 1 complex values
  std::vector<double> amplitude_;
  std::vector<double> phase_;
  // PrepareEvent has windowed and transformed the record this position completes; ProcessBlock at the same
  // position takes it up or drops it.
  bool transformedAhead_ = false;
  TrendView axis_;
  std::unique_ptr<SignalAnalysis::Signal> signal_;
  std::unique_ptr<PeakSearchParams> peakSearch_;
  std::shared_ptr<SignalAnalysis::SpeedSourceSelfDetection> selfDetection_;
  std::vector<std::vector<SpectrumPeakRequest>> peakGroups_;
  bool overallRms_ = false;
  bool harmonicRms_ = false;
  double rmsThreshold_;
  m7100::DataBuffer* speedBuffer_ = nullptr;
  std::vector<DataProcessor*> listeners_;
};
