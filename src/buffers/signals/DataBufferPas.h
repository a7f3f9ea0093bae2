#pragma once
// The frequency-response buffer of the estimator PAS: the response, its coherence, both
// input time signals and the first input's spectrum (no second spectrum), with its
// view and display transforms.

#include "buffers/signals/DataBufferFresp.h"

namespace m7100 {

class DataBufferPas : public DataBufferFresp {
 public:
  DataBufferPas();
  ~DataBufferPas() override;

  void UpdateSignalUnits(bool anglesCounting) override;
  void UpdateTransforms() override;

  // The input A spectrum set in place of the missing second spectrum.
  SignalSet* GetResultSetD() override { return &spectrumA_; }
  double* GetResultDValues(int n) override {
    (void)n;
    return nullptr;
  }
  SignalSet* GetRealImagOutputA() override { return &realImag_.GetFirstOutput(); }
  SignalSet* GetRealImagOutputB() override { return &realImag_.GetSecondOutput(); }
  SignalSet* GetViewOutput() override { return &display_.GetOutput(); }
  SignalSet* GetPhaseViewOutput() override { return &phaseView_.GetOutput(); }
  SignalSet* GetFrfViewOutput() override { return &displayA_.GetOutput(); }
  SignalSet* GetFrfViewOutputB() override { return &display_.GetOutput(); }
  TransformUnit* UpdateViewTransform() override;

  // -- records and payloads --

  // -- values and trends --

  // -- conditions, references and durations --

 protected:
  std::vector<SignalSet*> GetInputSpectrumSets() override { return {&spectrumA_, &spectrumA_}; }

  TransformAmplViewUnit spectrumView_;
  TransformAmplViewUnit spectrumAView_;
  TransformPhaseViewUnit phaseView_;
  TransformAmplDisplayUnit display_;
  TransformAmplDisplayUnit displayA_;
  TransformRealImag realImag_;
};

}  // namespace m7100
