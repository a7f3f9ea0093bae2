#pragma once
// The frequency-response buffer of the estimators H1, H2 and H3: the response, its
// coherence, both input time signals and both input spectra, and the transforms that
// show the response and the spectra in the view and display units.

#include "buffers/signals/DataBufferFresp.h"
#include "datamodel/sensors/IsoRecords.h"

namespace m7100 {

// The force unit of a force and response sensor pair, then the response as acceleration,
// velocity and displacement in the unit system of the acceleration sensor.
FrfUnitSource MakeFrfUnitSource(const Unit& first, const Unit& second);

class DataBufferFrf : public DataBufferFresp {
 public:
  DataBufferFrf();
  ~DataBufferFrf() override;

  // Units and abscissas of every set from the record's sensors and definition.
  void UpdateSignalUnits(bool anglesCounting) override;
  // Targets of the view and display transforms from the item's settings.
  void UpdateTransforms() override;

  SignalSet* GetResultSetD() override { return &spectrumB_; }
  double* GetResultDValues(int n) override { return ResizeChannel(spectrumB_, n); }
  SignalSet* GetRealImagOutputA() override { return &realImag_.GetFirstOutput(); }
  SignalSet* GetRealImagOutputB() override { return &realImag_.GetSecondOutput(); }
  SignalSet* GetViewOutput() override { return &frfDisplay_.GetOutput(); }
  SignalSet* GetPhaseViewOutput() override { return &phaseView_.GetOutput(); }
  SignalSet* GetFrfViewOutput() override { return &spectrumADisplay_.GetOutput(); }
  SignalSet* GetFrfViewOutputB() override { return &spectrumBDisplay_.GetOutput(); }
  TransformUnit* UpdateViewTransform() override;

  // -- records and payloads --

  // -- values and trends --

  // -- conditions, references and durations --

 protected:
  std::vector<SignalSet*> GetInputSpectrumSets() override { return {&spectrumA_, &spectrumB_}; }

  SignalSet spectrumB_;
  TransformFrfViewUnit frfView_;
  TransformAmplViewUnit spectrumAView_;
  TransformAmplViewUnit spectrumBView_;
  TransformPhaseViewUnit phaseView_;
  TransformAmplDisplayUnit frfDisplay_;
  TransformAmplDisplayUnit spectrumADisplay_;
  TransformAmplDisplayUnit spectrumBDisplay_;
  TransformRealImag realImag_;
};

}  // namespace m7100
