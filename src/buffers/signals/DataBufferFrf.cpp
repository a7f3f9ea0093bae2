/*
 * Carries a frequency response and its two input spectra from raw data to the sets that graphs
 * draw. The response amplitude and both spectra pass a view stage with a plain unit and then a
 * display stage that carries the mode, while the phase has a view stage only. UpdateSignalUnits
 * must have given real_ its unit before UpdateTransforms runs, because the target units are picked
 * from it.
 */
#include "buffers/signals/DataBufferFrf.h"

#include <memory>

#include "datamodel/measdef/MeasDef.h"
#include "datamodel/sensors/IsoRecords.h"
#include "datamodel/signals/SignalCharacteristics.h"
#include "files/MeasurementSetup.h"

namespace m7100 {

// When first is not a force, second is taken as the force untested, so the caller checks the pair
// beforehand. For (in/s², force) the result is force, in/s², in/s, mil; an acceleration in any
// other unit gives mm/s and micrometre.
FrfUnitSource MakeFrfUnitSource(const Unit& first, const Unit& second) {
  const bool firstIsForce = first.GetQuantity() == QuantityForce;
  const Unit& force = firstIsForce ? first : second;
  const Unit& acceleration = firstIsForce ? second : first;
  const bool imperial = acceleration.id == kUnitInPerS2.id;
  FrfUnitSource source;
  source.units[0] = force;
  source.units[1] = acceleration;
  source.units[2] = imperial ? kUnitInPerS : kUnitMmPerS;
  source.units[3] = imperial ? kUnitMil : kUnitMicrometer;
  return source;
}

// Members are built in declaration order, so a transform has to be declared after the set or
// transform it reads.
DataBufferFrf::DataBufferFrf()
    : spectrumB_(L"", std::make_shared<SignalCharacteristicsAmpl>()),
      frfView_(amplPhase_.GetFirstOutput()),
      spectrumAView_(spectrumA_),
      spectrumBView_(spectrumB_),
      phaseView_(amplPhase_.GetSecondOutput(), frfView_),
      frfDisplay_(frfView_.GetOutput()),
      spectrumADisplay_(spectrumAView_.GetOutput()),
      spectrumBDisplay_(spectrumBView_.GetOutput()),
      realImag_(frfView_.GetOutput(), phaseView_.GetOutput()) {}

DataBufferFrf::~DataBufferFrf() = default;

void DataBufferFrf::UpdateSignalUnits(bool anglesCounting) {
  const Unit s1 = GetSensorUnitOrNone(0);
  const Unit s2 = GetSensorUnitOrNone(1);
  real_.SetUnit(std::make_shared<const SignalUnitFrf>(s1, s2, 0));
  imaginary_.SetUnitLink(&real_);
  timeA_.SetUnit(std::make_shared<const SignalUnitCommon>(s1));
  timeB_.SetUnit(std::make_shared<const SignalUnitCommon>(s2));
  spectrumA_.SetUnitLink(&timeA_);
  spectrumB_.SetUnitLink(&timeB_);

  // real_ owns the frequency axis and timeA_ the time axis; the other sets link to them.
  real_.SetAbscissa(MakeFrequencyAbscissa());
  imaginary_.SetAbscissaLink(&real_);
  spectrumA_.SetAbscissaLink(&real_);
  spectrumB_.SetAbscissaLink(&real_);
  timeA_.SetAbscissa(MakeTimeAbscissa());
  timeB_.SetAbscissaLink(&timeA_);

  phaseView_.SetPhaseConvention(anglesCounting);
}

void DataBufferFrf::UpdateTransforms() {
  const Unit sensor0 = GetAcChannelDescriptor(0).unit;
  const Unit sensor1 = GetAcChannelDescriptor(1).unit;
  const MeasEvalSettings& settings = item_.node.measurement.evalSettings;
  const SignalUnit& raw = *real_.GetUnit();
  const bool forceAndResponse = IsForceAndResponsePair(sensor0, sensor1);
  FrfUnitSource source;
  // Any other sensor pair leaves source unfilled, and SelectFrfUnits then gets a null pointer
  // instead.
  if (forceAndResponse) source = MakeFrfUnitSource(sensor0, sensor1);
  const FrfUnits picked = SelectFrfUnits(static_cast<int>(GetFrfUnitSetting(settings)), raw.GetNumeratorUnit(),
                                         raw.GetDenominatorUnit(), forceAndResponse ? &source : nullptr);
  const Unit& n = picked.numerator;
  const Unit& d = picked.denominator;
  const int mode = static_cast<int>(GetFrfModeWord(settings));
  const int detector = GetAmplitudeMode();

  frfView_.SetOutputUnit(std::make_shared<const SignalUnitFrf>(n, d, 0));
  spectrumAView_.SetOutputUnit(std::make_shared<const SignalUnitAmpl>(n));
  spectrumBView_.SetOutputUnit(std::make_shared<const SignalUnitAmpl>(d));
  phaseView_.SetRange360(phaseRange360_);
  frfDisplay_.SetOutputUnit(std::make_shared<const SignalUnitFrf>(n, d, mode));
  spectrumADisplay_.SetOutputUnit(std::make_shared<const SignalUnitAmpl>(n, detector, mode, n.GetDbReference()));
  spectrumBDisplay_.SetOutputUnit(std::make_shared<const SignalUnitAmpl>(d, detector, mode, d.GetDbReference()));
}

// The returned pointer is to a member, so it stays owned by the buffer and ends with it.
TransformUnit* DataBufferFrf::UpdateViewTransform() {
  frfDisplay_.GetOutput().InvalidateAll();
  frfDisplay_.Prepare();
  return &frfDisplay_;
}

}  // namespace m7100
