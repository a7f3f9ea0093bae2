#pragma once
// A zoomed amplitude spectrum: the stream manager delivers the band shifted to the zoom centre and decimated, as
// complex samples; records of N of them are windowed, transformed, their power averaged, and the lines reordered
// so that they run from the lowest to the highest frequency of the band (line L / 2 is the centre). Integration
// to the measurement's unit is done on the lines, with the phase shift it brings.

#include <memory>
#include <vector>

#include "analysis/averaging/AvgSpec.h"
#include "analysis/averaging/PhaseAverager.h"
#include "analysis/fft/FftSpectrum.h"
#include "analysis/fft/TimeWindow.h"
#include "datamodel/measdef/WindowSetting.h"
#include "engine/DataProcessor.h"
#include "engine/SampleRing.h"

namespace m7100 {
class DataBufferSpec;
}
class ComplexPretriggerRing;
class StreamPair;

// lines values from n in transform order: out[h .. lines) = in[0 .. lines - h), out[0 .. h) = in[n - h .. n),
// h = lines / 2; lines must be below n.
void ReorderZoomLines(const double* in, int n, double* out, int lines);
// Each phase (degrees) shifted by the integration order's quarter turns (against the sense without angle
// counting) and wrapped into (-180, 180]; no value stays.
void ShiftIntegratedPhases(double* phases, int count, int order, bool anglesCounting);

class DataProcessorSpecZoom : public DataProcessor {
 public:
  bool ReadsTachoItself() const override { return false; }
  DataProcessorSpecZoom();
  ~DataProcessorSpecZoom() override;

  void ProcessBlock() override;
  bool HasRunPath() const override { return true; }
  std::uint32_t GetRunLength(std::uint32_t limit) const override;
  void ProcessRun(std::uint32_t count) override;
  void FreeBuffers() override;
  bool IsDone() const override { return done_ != 0 && pretrigger_.IsFull(); }
  std::uint64_t GetProgressPosition() const override { return record_.Position(); }
  bool AttachOutputBuffer(m7100::DataBuffer* buffer, std::uint32_t& status, std::vector<CString>& errors,
                          std::vector<CString>* warnings) override;
  // False when the stream cannot be had, or when the line count cannot be zoomed (not below the record length):
  // its arrays would never be filled while the results were published as new.
  bool Prepare(int argument) override;
  void Restart() override;
  int GetOnlineValueCount() const override { return 1; }
  void ComputeOverall() override;
  bool IsFillingPretrigger() const;

  int GetRecordLength() const { return n_; }
  int GetShift() const { return lines_ / 2; }

 private:
  void ComputeSpectrum();
  void MakeBackground();
  // A spectrum of n values in transform order into the buffer's lines: reordered, integrated and scaled.
  void StoreAmplitudes(const double* values, double* out) const;

  m7100::DataBufferSpec* output_ = nullptr;
  StreamPair* stream_ = nullptr;
  ComplexSampleRing record_;
  ComplexSampleRing pretrigger_;
  TimeWindow window_;
  m7100::WindowSetting windowCopy_;
  const m7100::WindowSetting* liveWindow_ = nullptr;
  FftSpectrum transform_;
  std::unique_ptr<SignalAnalysis::AvgSpec> averager_;
  PhaseAverager phaseAverager_;
  std::unique_ptr<ComplexPretriggerRing> backgroundRing_;
  std::vector<double> background_;
  int n_ = 0;
  int lines_ = 0;
  std::uint32_t averagesWanted_ = 1;
  double samplePeriod_ = 0.0;
  double lineSpacing_ = 0.0;
  double startFrequency_ = 0.0;
  double amplitudeScale_ = 1.0;
  std::vector<double> re_;
  std::vector<double> im_;
  std::vector<double> outRe_;
  std::vector<double> outIm_;
  std::vector<double> extreme_;
};
