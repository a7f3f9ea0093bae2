#pragma once
// The full spectrum of a shaft's motion from two probes at different angles: the channels turned into the
// orthogonal components x and y, the complex transform of x + i y, and a spectrum of L = 2 h + 1 lines with the
// backward whirl (negative frequencies) below and the forward whirl above the centre line h. A record whose
// components cannot be had (angles that do not allow the conversion, a sample without value) is published with
// no value on every line.

#include <memory>
#include <vector>

#include "analysis/averaging/AvgSpec.h"
#include "analysis/averaging/PhaseAverager.h"
#include "analysis/fft/FftSpectrum.h"
#include "analysis/fft/TimeWindow.h"
#include "datamodel/measdef/WindowSetting.h"
#include "engine/DataProcessor.h"
#include "engine/OrbitConverter.h"
#include "engine/SampleRing.h"

namespace m7100 {
class DataBufferSpec;
}
class StreamPair;

class DataProcessorFullSpec : public DataProcessor {
 public:
  DataProcessorFullSpec();
  ~DataProcessorFullSpec() override;

  void ProcessBlock() override;
  bool HasRunPath() const override { return true; }
  std::uint32_t GetRunLength(std::uint32_t limit) const override;
  void ProcessRun(std::uint32_t count) override;
  void FreeBuffers() override;
  bool IsDone() const override { return done_ != 0 && pretrigger_.IsFull(); }
  std::uint64_t GetProgressPosition() const override { return record_.Position(); }
  bool AttachOutputBuffer(m7100::DataBuffer* buffer, std::uint32_t& status, std::vector<CString>& errors,
                          std::vector<CString>* warnings) override;
  // False when the pair stream cannot be had, or the line count is even or beyond the block table.
  bool Prepare(int argument) override;
  void Restart() override;
  int GetOnlineValueCount() const override { return 1; }
  void ComputeOverall() override;

  int GetRecordLength() const { return n_; }
  int GetCentre() const { return h_; }
  int GetSideCount() const { return m_; }
  int GetNegativeStart() const { return s0_; }
  bool IsReversed() const { return reversed_; }
  const OrbitConverter& GetDirections() const { return directions_; }

 private:
  void ComputeSpectrum();
  // The powers of the transform lines into the spectrum's lines, reversed with the orientation.
  void ArrangeLines(double* power);

  m7100::DataBufferSpec* output_ = nullptr;
  StreamPair* stream_ = nullptr;
  ComplexSampleRing record_;
  ComplexSampleRing pretrigger_;
  TimeWindow windows_[2];
  m7100::WindowSetting windowCopies_[2];
  const m7100::WindowSetting* liveWindows_[2] = {};
  FftSpectrum transform_;
  std::unique_ptr<SignalAnalysis::AvgSpec> timeAveragers_[2];
  std::unique_ptr<SignalAnalysis::AvgSpec> averager_;
  PhaseAverager forward_;
  PhaseAverager backward_;
  double angleA_ = 0.0;
  double angleB_ = 0.0;
  OrbitConverter directions_;
  bool reversed_ = false;
  int n_ = 0;
  int lines_ = 0;
  int h_ = 0;
  int m_ = 0;
  int s0_ = 0;
  std::uint32_t averagesWanted_ = 1;
  double samplePeriod_ = 0.0;
  std::vector<double> a_;
  std::vector<double> b_;
  std::vector<double> u_;
  std::vector<double> v_;
  std::vector<double> re_;
  std::vector<double> im_;
  std::vector<double> amplitude_;
  std::vector<double> phase_;
};
