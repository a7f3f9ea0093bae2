#pragma once
// A frequency-response measurement (type 11): two AC inputs recorded at once give the
// complex response between them, its coherence, the two time signals and the two
// spectra. The data are signal sets; display transforms turn the raw response into the
// quantities the graphs show. DataBufferFrf serves the estimators H1, H2 and H3,
// DataBufferPas the estimator PAS.
//
// The sets and transforms are members of the buffer and live as long as it does; the
// transforms point at their input sets. Writers and readers hold the buffer's lock.

#include <cstdint>
#include <vector>

#include "buffers/DataBuffer.h"
#include "datamodel/signals/SignalSet.h"
#include "datamodel/signals/SignalTransform.h"
#include "datamodel/signals/TransformUnit.h"

struct MeasEvalSettings;

namespace m7100 {

// The frequency-response fields of the evaluation settings.
// The view the graph shows: 6 the time signals, 7 the two input spectra, others the response.
std::uint32_t GetFrfDisplayCode(const MeasEvalSettings& settings);
// The mode word of the displayed amplitudes (2: decibels).
std::uint32_t GetFrfModeWord(const MeasEvalSettings& settings);
// The FRF format code (0 default, 1 accelerance ... 6 dynamic stiffness).
std::uint32_t GetFrfUnitSetting(const MeasEvalSettings& settings);

class DataBufferFresp : public DataBuffer {
 public:
  static constexpr int kChannel = 0;

  DataBufferFresp();
  ~DataBufferFresp() override;

  bool IsFrequencyResponse() const override { return true; }
  // First and second result set, amplitude/phase outputs A and B, third result set.
  std::vector<SignalSet*> GetSignalSets() override;
  // By the item's FRF display code: 6 the two time sets, 7 the two displayed spectra,
  // any other the real/imaginary outputs, the FRF display, the phase view and the coherence.
  std::vector<SignalSet*> GetResultSignalSets() override;
  void CopyViewFrom(const DataBuffer* other) override;
  SignalSet* GetMainSignalSet() override { return GetTransformOutputA(); }

  // ---- Accessors of the sets. The ...Values (n) operations resize channel 0 of the set
  // to n values and answer them for the caller to fill.
  virtual SignalSet* GetResultSetA() { return &timeA_; }
  virtual SignalSet* GetResultSetB() { return &timeB_; }
  virtual SignalSet* GetResultSetC() { return &spectrumA_; }
  virtual SignalSet* GetResultSetD() = 0;
  virtual double* GetInputAValues(int n) { return ResizeChannel(real_, n); }
  virtual double* GetInputBValues(int n) { return ResizeChannel(imaginary_, n); }
  virtual double* GetInputCValues(int n) { return ResizeChannel(coherence_, n); }
  virtual double* GetTransformOutputAValues(int n) { return ResizeChannel(amplPhase_.GetFirstOutput(), n); }
  virtual double* GetTransformOutputBValues(int n) { return ResizeChannel(amplPhase_.GetSecondOutput(), n); }
  virtual double* GetResultAValues(int n) { return ResizeChannel(timeA_, n); }
  virtual double* GetResultBValues(int n) { return ResizeChannel(timeB_, n); }
  virtual double* GetResultCValues(int n) { return ResizeChannel(spectrumA_, n); }
  virtual double* GetResultDValues(int n) = 0;
  virtual SignalSet* GetInputASet() { return &real_; }
  virtual SignalSet* GetInputASet2() { return &real_; }
  virtual SignalSet* GetInputBSet() { return &imaginary_; }
  virtual SignalSet* GetInputBSet2() { return &imaginary_; }
  virtual SignalSet* GetResultSetE() { return &amplPhase_.GetFirstOutput(); }
  virtual SignalSet* GetTransformOutputA() { return &amplPhase_.GetFirstOutput(); }
  virtual SignalSet* GetResultSetF() { return &amplPhase_.GetSecondOutput(); }
  virtual SignalSet* GetTransformOutputB() { return &amplPhase_.GetSecondOutput(); }
  virtual SignalSet* GetInputCSet() { return &coherence_; }
  virtual SignalSet* GetInputCSet2() { return &coherence_; }
  virtual SignalSet* GetResultSetC2() { return &spectrumA_; }
  virtual SignalSet* GetRealImagOutputA() = 0;
  virtual SignalSet* GetRealImagOutputB() = 0;
  virtual SignalSet* GetInputCSet3() { return &coherence_; }
  virtual SignalSet* GetViewOutput() = 0;
  virtual SignalSet* GetPhaseViewOutput() = 0;
  virtual SignalSet* GetResultSetA2() { return &timeA_; }
  virtual SignalSet* GetResultSetB2() { return &timeB_; }
  virtual SignalSet* GetFrfViewOutput() = 0;
  virtual SignalSet* GetFrfViewOutputB() = 0;
  // Sets up the main display transform again and answers it.
  virtual TransformUnit* UpdateViewTransform() = 0;

  // Input time sets to the block length of the line count of the first result set, the
  // input spectra to its value count, all zero.
  void ResizeSignalSets();

  // The display settings the transforms follow: phases shown from 0 to 360 degrees, and
  // the amplitude mode of items that set none (0: RMS).
  void SetDisplayOptions(bool phaseRange360, std::uint32_t defaultAmplitudeMode);

  // The index window of the time signals (views of the two inputs) and the time graph's
  // trigger index (-1: none), copied with the base's view.
  TrendView& GetTimeView() { return timeView_; }
  const TrendView& GetTimeView() const { return timeView_; }
  std::int32_t GetTimeTrigger() const { return timeTrigger_; }
  void SetTimeTrigger(std::int32_t index) { timeTrigger_ = index; }
  // An FRF amplitude in the display unit of the amplitude view; no value stays no value.
  double ToDisplayAmplitude(double value);

  // -- records and payloads --
  // Channel 0 of the first, second and third result sets, n doubles each.
  std::uint64_t GetDataSize(std::uint32_t count) const override;
  std::uint64_t GetMinimumDataSize(std::uint32_t count) const override;
  std::uint64_t WriteData(Stream& stream) override;
  // The three result sets of the record; the input sets sized to match, all zero.
  bool ReadRecord(int index) override;
  // Triple i of the old holder is value i of the three result sets.
  bool ExportToOld(DataBufferOld& old) override;
  bool ImportFromOld(DataBufferOld& old) override;

  // -- values and trends --
  bool HasValueArray() const override { return true; }
  // The header's value count.
  int GetArrayLength() const override;

  // -- conditions, references and durations --
  // A frequency response keeps no reference value: true, loading nothing.
  bool LoadReference(const std::wstring& folder) override;

 protected:
  static double* ResizeChannel(SignalSet& set, int n);
  // The input spectra that ResizeSignalSets zeroes (the PAS buffer names its one twice).
  virtual std::vector<SignalSet*> GetInputSpectrumSets() = 0;
  // The frequency and time abscissas of the current definition.
  std::shared_ptr<const SignalAbscissa> MakeFrequencyAbscissa() const;
  std::shared_ptr<const SignalAbscissa> MakeTimeAbscissa() const;
  // Unit of AC descriptor i of the current record; the none unit when it is missing.
  Unit GetSensorUnitOrNone(int i) const;
  // The amplitude mode of the item's settings (display default RMS).
  int GetAmplitudeMode() const;

  // Raw sets, written by the processor.
  SignalSet real_;
  SignalSet imaginary_;
  SignalSet coherence_;
  SignalSet timeA_;
  SignalSet timeB_;
  SignalSet spectrumA_;
  TransformAmplPhase amplPhase_;
  TrendView timeView_;
  std::int32_t timeTrigger_ = -1;
  bool phaseRange360_ = false;
  std::uint32_t defaultAmplitudeMode_ = 0;
};

}  // namespace m7100
