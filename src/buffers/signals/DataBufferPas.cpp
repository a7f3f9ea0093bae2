/*
 * Takes the first amplPhase_ output and the spectrum of input A through a view stage and a display
 * stage, and the phase through a view stage alone. UpdateTransforms reads its target units from
 * the two time signals, so UpdateSignalUnits has to set them first. realImag_ works on the view
 * outputs, before detector and mode come in.
 */
#include "buffers/signals/DataBufferPas.h"

#include <memory>

#include "datamodel/measdef/MeasDef.h"
#include "files/MeasurementSetup.h"

namespace m7100 {

DataBufferPas::DataBufferPas()
    : spectrumView_(amplPhase_.GetFirstOutput()),
      spectrumAView_(spectrumA_),
      phaseView_(amplPhase_.GetSecondOutput(), spectrumView_),
      display_(spectrumView_.GetOutput()),
      displayA_(spectrumAView_.GetOutput()),
      realImag_(spectrumView_.GetOutput(), phaseView_.GetOutput()) {}

DataBufferPas::~DataBufferPas() = default;

void DataBufferPas::UpdateSignalUnits(bool anglesCounting) {
  const Unit s1 = GetSensorUnitOrNone(0);
  const Unit s2 = GetSensorUnitOrNone(1);
  timeA_.SetUnit(std::make_shared<const SignalUnitCommon>(s1));
  timeB_.SetUnit(std::make_shared<const SignalUnitCommon>(s2));
  spectrumA_.SetUnitLink(&timeA_);
  // This output belongs to input B, so it follows timeB_, just as UpdateTransforms later gives it
  // unit b.
  spectrumView_.GetOutput().SetUnitLink(&timeB_);

  // The three frequency sets share one abscissa object, so none depends on a link to another.
  const std::shared_ptr<const SignalAbscissa> frequency = MakeFrequencyAbscissa();
  real_.SetAbscissa(frequency);
  imaginary_.SetAbscissa(frequency);
  spectrumA_.SetAbscissa(frequency);
  const std::shared_ptr<const SignalAbscissa> time = MakeTimeAbscissa();
  timeA_.SetAbscissa(time);
  timeB_.SetAbscissa(time);

  phaseView_.SetPhaseConvention(anglesCounting);
}

void DataBufferPas::UpdateTransforms() {
  const MeasEvalSettings& settings = item_.node.measurement.evalSettings;
  const Unit a = timeA_.GetUnit()->GetDenominatorUnit();
  const Unit b = timeB_.GetUnit()->GetDenominatorUnit();
  const int mode = static_cast<int>(GetFrfModeWord(settings));
  const int detector = GetAmplitudeMode();

  spectrumAView_.SetOutputUnit(std::make_shared<const SignalUnitAmpl>(a));
  spectrumView_.SetOutputUnit(std::make_shared<const SignalUnitAmpl>(b));
  phaseView_.SetRange360(phaseRange360_);
  displayA_.SetOutputUnit(std::make_shared<const SignalUnitAmpl>(a, detector, mode, a.GetDbReference()));
  display_.SetOutputUnit(std::make_shared<const SignalUnitAmpl>(b, detector, mode, b.GetDbReference()));
}

TransformUnit* DataBufferPas::UpdateViewTransform() {
  display_.GetOutput().InvalidateAll();
  display_.Prepare();
  return &display_;
}

}  // namespace m7100
