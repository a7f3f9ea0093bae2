/*
 * Finds, for a measurement definition, the setting that a caller asks for in the record that
 * belongs to its type. Most accessors switch on the effective type, which for the density and
 * min-max wrappers is the type they wrap, and return the address of a field or null when the type
 * has no such setting. The mutable accessors call their read-only twins, so a rule is written
 * once. Some fields also depend on flags in the same record, so a caller sets the flag first and
 * then asks for the pointer. The wrapper parameters, the value unit and the value kind go by the
 * type itself.
 */
#include "datamodel/measdef/MeasDef.h"

#include <type_traits>

namespace {

// The mutable accessors share the null rules of the read-only ones.
template <class T>
T* Mutable(const T* p) {
  // The cast relies on its callers being non-const members that pass a pointer into their own
  // object. A pointer to a constant, such as the percent unit below, must not come through here,
  // as writing through it would be undefined behaviour.
  return const_cast<T*>(p);
}

// These two types carry an inner type whose settings they share. A further wrapper type has to be
// added here, or the accessors would look for a record under the wrapper's own type and give null.
bool IsWrapper(MeasType type) { return type == kMeasDensity || type == kMeasMinMax; }

// Accepts null, so the window accessors can pass on their result untested. For window kinds other
// than these two, shift and length are not offered for editing.
bool HasEditableTiming(const m7100::WindowSetting* window) {
  return window && (window->kind == m7100::WindowSetting::kTransient ||
                    window->kind == m7100::WindowSetting::kExponential);
}

// GetValueUnit hands out the address of this constant, so it must live as long as the program; a
// local unit there would leave the caller with a dangling pointer.
constexpr m7100::Unit kPercentUnit{32, m7100::kNoPrefix};

}  // namespace

// Built on the first call and shared by all callers afterwards. It is returned as const, so only
// the read-only accessors can be used on it.
const MeasDef& MeasDef::Default() {
  static const MeasDef defaults;
  return defaults;
}

void MeasDef::MoveAssign(MeasDef& other) {
  // Without this test, a move onto itself would clear the two id lists below and lose their
  // content.
  if (&other == this) return;
  size = other.size;
  type = other.type;
  source = other.source;
  settings = other.settings;
  coupledSpecs.word = other.coupledSpecs.word;
  // The own lists are emptied before the swap, so the source ends up with empty lists instead of
  // this object's old ids. The other fields are copied, and the source keeps its values there.
  coupledSpecs.idsA.clear();
  coupledSpecs.idsB.clear();
  coupledSpecs.idsA.swap(other.coupledSpecs.idsA);
  coupledSpecs.idsB.swap(other.coupledSpecs.idsB);
  innerType = other.innerType;
  innerParams = other.innerParams;
}

// A density measurement over kMeasStat gives kMeasStat here, so GetSampleCountPtr returns the
// sample count of the stat record just as it does for a plain stat measurement. The inner type is
// returned as it stands and is not resolved a second time.
MeasType MeasDef::GetEffectiveMeasType() const { return IsWrapper(type) ? innerType : type; }

void MeasDef::LoadDefaultSettings(MeasType effectiveType) {
  // A wrapper has no settings record of its own to fill, so the call changes nothing. The caller
  // passes the inner type to reset the settings of a wrapped measurement.
  if (IsWrapper(effectiveType)) return;
  const MeasType kept = type;
  // The type is replaced for the length of the visit so that VisitSettings picks the record of the
  // requested type, and is put back afterwards. A wrapper therefore stays a wrapper while the
  // record it shares with its inner type gets the defaults.
  type = effectiveType;
  // The visitor receives a reference to the record; the reference is stripped from its type
  // because the default settings are looked up by the plain record type.
  VisitSettings([](auto& record) { record = kDefaultSettings<std::remove_reference_t<decltype(record)>>; });
  type = kept;
}

bool MeasDef::IsStaticValueType() const {
  // This tests the type itself and does not look through a wrapper to its inner type.
  switch (type) {
    case kMeasStat:
    case kMeasSpeed:
    case kMeasEnvStat:
    case kMeasDc:
    case kMeasSmax:
    case kMeasSoundLevel:
    case kMeasEqSoundLevel:
    case kMeasIrTemperature:
      return true;
    default:
      // The range test depends on the order of the enumerators: a type inserted between
      // kMeasSeverity1 and kMeasOther counts as a static value without any change here.
      return (type >= kMeasSeverity1 && type <= kMeasOther) || type == kMeasBear || type == kMeasSeverity2 ||
             type == kMeasSeverity3;
  }
}

// The manual source alone is not enough. A definition with that source but a type outside the
// static values is treated as measured and keeps its detection and channel settings.
bool MeasDef::IsManualEntry() const { return source == kManualEntrySource && IsStaticValueType(); }

// ---- Band and detection

const std::uint32_t* MeasDef::GetDetectionTypePtrConst() const {
  // A value typed in by hand was not detected from a signal, so the setting is withheld even
  // though the stat and envStat records still contain the field.
  if (IsManualEntry()) return nullptr;
  switch (GetEffectiveMeasType()) {
    case kMeasStat: return &settings.stat.detection;
    case kMeasEnvStat: return &settings.envStat.detection;
    default: return nullptr;
  }
}
std::uint32_t* MeasDef::GetDetectionTypePtr() { return Mutable(GetDetectionTypePtrConst()); }

const float* MeasDef::GetLowFrequencyPtrConst() const {
  switch (GetEffectiveMeasType()) {
    case kMeasStat: return &settings.stat.lowFrequency;
    case kMeasTime: return &settings.time.lowFrequency;
    case kMeasOrbit: return &settings.orbit.lowFrequency;
    case kMeasSpectrum: {
      const SpectrumSettings& s = settings.spectrum;
      // The lower limit is withheld only while zoom is really in effect, and a full spectrum
      // overrides zoom. With zoom 1 and fullSpectrum 0 the result is null; with both at 1 the
      // field is returned.
      return s.zoom != 0 && s.fullSpectrum == 0 ? nullptr : &s.lowFrequency;
    }
    case kMeasSpectrum2: return &settings.spectrum2.lowFrequency;
    case kMeasSmax:
    // Both smax types work on the same record, so a change made under one type is seen under the
    // other.
    case kMeasComplexSmax: return &settings.smax.lowFrequency;
    case kMeasCepstrum: return &settings.cepstrum.lowFrequency;
    default: return nullptr;
  }
}
float* MeasDef::GetLowFrequencyPtr() { return Mutable(GetLowFrequencyPtrConst()); }

const float* MeasDef::GetHighFrequencyPtrConst() const {
  // Unlike the lower limit, the upper one is offered for a spectrum whether or not zoom is on. The
  // FRF and order spectrum types have an upper limit but get null from GetLowFrequencyPtrConst, so
  // a caller has to test the two pointers separately.
  switch (GetEffectiveMeasType()) {
    case kMeasStat: return &settings.stat.highFrequency;
    case kMeasTime: return &settings.time.highFrequency;
    case kMeasOrbit: return &settings.orbit.highFrequency;
    case kMeasSpectrum: return &settings.spectrum.highFrequency;
    case kMeasSpectrum2: return &settings.spectrum2.highFrequency;
    case kMeasFrf: return &settings.frf.highFrequency;
    case kMeasSmax:
    case kMeasComplexSmax: return &settings.smax.highFrequency;
    case kMeasCepstrum: return &settings.cepstrum.highFrequency;
    case kMeasOrderSpectrum: return &settings.orderSpectrum.highFrequency;
    default: return nullptr;
  }
}
float* MeasDef::GetHighFrequencyPtr() { return Mutable(GetHighFrequencyPtrConst()); }

const float* MeasDef::GetSamplingFrequencyPtrConst() const {
  // The pointer leads into this object's settings. It must be fetched again after the type
  // changes, because it would still point into the record of the former type.
  switch (GetEffectiveMeasType()) {
    case kMeasStat: return &settings.stat.samplingFrequency;
    case kMeasTime: return &settings.time.samplingFrequency;
    case kMeasOrbit: return &settings.orbit.samplingFrequency;
    case kMeasSmax:
    case kMeasComplexSmax: return &settings.smax.samplingFrequency;
    default: return nullptr;
  }
}
float* MeasDef::GetSamplingFrequencyPtr() { return Mutable(GetSamplingFrequencyPtrConst()); }

// ---- Channels

const std::uint8_t* MeasDef::GetChannelPtrConst() const {
  const MeasSettings& s = settings;
  switch (GetEffectiveMeasType()) {
    // Manual entry is tested in this case only; the other static types return their channel even
    // when their value is typed in.
    case kMeasStat: return IsManualEntry() ? nullptr : &s.stat.channel;
    case kMeasTime: return &s.time.channel;
    case kMeasOrbit: return &s.orbit.channel;
    case kMeasSpectrum: return &s.spectrum.channel;
    case kMeasSpectrum2: return &s.spectrum2.channel;
    case kMeasSpeed: return &s.speed.channel;
    case kMeasKlox: return &s.klox.channel;
    case kMeasKlox2: return &s.klox2.channel;
    case kMeasOrda: return &s.orda.channel;
    case kMeasAps: return &s.aps.channel;
    case kMeasFrf: return &s.frf.channel;
    case kMeasEnvStat: return &s.envStat.channel;
    case kMeasEnvSpectrum: return &s.envSpectrum.channel;
    case kMeasEnvTime: return &s.envTime.channel;
    case kMeasDc: return &s.dc.channel;
    case kMeasCenterLine: return &s.centerLine.channel;
    case kMeasSmax:
    case kMeasComplexSmax: return &s.smax.channel;
    case kMeasBinary: return &s.binary.channel;
    case kMeasOctave: return &s.octave.channel;
    case kMeasSoundLevel: return &s.soundLevel.channel;
    case kMeasEqSoundLevel: return &s.eqSoundLevel.channel;
    case kMeasCepstrum: return &s.cepstrum.channel;
    case kMeasKovan: return &s.kovan.channel;
    case kMeasPhaseShift: return &s.phaseShift.channel;
    case kMeasFilteredOrbit: return &s.filteredOrbit.channel;
    case kMeasOrderSpectrum: return &s.orderSpectrum.channel;
    case kMeasMcsa: return &s.mcsa.channel;
    default: return nullptr;
  }
}
std::uint8_t* MeasDef::GetChannelPtr() { return Mutable(GetChannelPtrConst()); }

const std::uint8_t* MeasDef::GetSecondChannelPtrConst() const {
  const MeasSettings& s = settings;
  switch (GetEffectiveMeasType()) {
    case kMeasOrbit: return &s.orbit.secondChannel;
    // The second channel exists only while the full spectrum flag is set. After switching the flag
    // the pointer has to be asked for again, since one fetched earlier does not turn null by
    // itself. The order spectrum and the three-phase flag of MCSA below follow the same rule.
    case kMeasSpectrum: return s.spectrum.fullSpectrum != 0 ? &s.spectrum.secondChannel : nullptr;
    case kMeasSpectrum2: return &s.spectrum2.secondChannel;
    case kMeasKlox2: return &s.klox2.secondChannel;
    case kMeasFrf: return &s.frf.secondChannel;
    case kMeasCenterLine: return &s.centerLine.secondChannel;
    case kMeasSmax:
    case kMeasComplexSmax: return &s.smax.secondChannel;
    case kMeasPhaseShift: return &s.phaseShift.secondChannel;
    case kMeasFilteredOrbit: return &s.filteredOrbit.secondChannel;
    case kMeasOrderSpectrum: return s.orderSpectrum.fullSpectrum != 0 ? &s.orderSpectrum.secondChannel : nullptr;
    case kMeasMcsa: return s.mcsa.threePhase != 0 ? &s.mcsa.secondChannel : nullptr;
    default: return nullptr;
  }
}
std::uint8_t* MeasDef::GetSecondChannelPtr() { return Mutable(GetSecondChannelPtrConst()); }

const std::uint8_t* MeasDef::GetThirdChannelPtrConst() const {
  // The same flag opens the second channel, so an MCSA definition has either one channel or three,
  // never two.
  if (GetEffectiveMeasType() != kMeasMcsa || settings.mcsa.threePhase == 0) return nullptr;
  return &settings.mcsa.thirdChannel;
}
std::uint8_t* MeasDef::GetThirdChannelPtr() { return Mutable(GetThirdChannelPtrConst()); }

// The index counts from 0. A type with a second channel also has a first, and one with a third has
// a second, so a caller can count up from 0 and stop at the first null without missing a channel.
const std::uint8_t* MeasDef::GetChannelPtrByIndexConst(unsigned index) const {
  switch (index) {
    case 0: return GetChannelPtrConst();
    case 1: return GetSecondChannelPtrConst();
    case 2: return GetThirdChannelPtrConst();
    default: return nullptr;
  }
}
std::uint8_t* MeasDef::GetChannelPtrByIndex(unsigned index) { return Mutable(GetChannelPtrByIndexConst(index)); }

// ---- Blocks, averages, lines

const std::int32_t* MeasDef::GetSampleCountPtrConst() const {
  switch (GetEffectiveMeasType()) {
    case kMeasStat: return &settings.stat.sampleCount;
    case kMeasTime: return &settings.time.sampleCount;
    case kMeasOrbit: return &settings.orbit.sampleCount;
    case kMeasKlox: return &settings.klox.sampleCount;
    case kMeasKlox2: return &settings.klox2.sampleCount;
    case kMeasEnvStat: return &settings.envStat.sampleCount;
    case kMeasEnvTime: return &settings.envTime.sampleCount;
    case kMeasSmax:
    case kMeasComplexSmax: return &settings.smax.sampleCount;
    default: return nullptr;
  }
}
std::int32_t* MeasDef::GetSampleCountPtr() { return Mutable(GetSampleCountPtrConst()); }

const std::uint8_t* MeasDef::GetTriggerControlPtrConst() const {
  // This set of types is narrower than the one with a sample count: the klox and envelope types
  // have a block length but give null here.
  switch (GetEffectiveMeasType()) {
    case kMeasStat: return &settings.stat.triggerControl;
    case kMeasTime: return &settings.time.triggerControl;
    case kMeasOrbit: return &settings.orbit.triggerControl;
    case kMeasSmax:
    case kMeasComplexSmax: return &settings.smax.triggerControl;
    default: return nullptr;
  }
}
std::uint8_t* MeasDef::GetTriggerControlPtr() { return Mutable(GetTriggerControlPtrConst()); }

const std::uint32_t* MeasDef::GetAverageCountPtrConst() const {
  const MeasSettings& s = settings;
  switch (GetEffectiveMeasType()) {
    case kMeasStat: return &s.stat.averages;
    case kMeasTime: return &s.time.averages;
    case kMeasOrbit: return &s.orbit.averages;
    case kMeasSpectrum: return &s.spectrum.averages;
    case kMeasSpectrum2: return &s.spectrum2.averages;
    case kMeasSpeed: return &s.speed.averages;
    case kMeasOrda: return &s.orda.averages;
    case kMeasAps: return &s.aps.averages;
    case kMeasFrf: return &s.frf.averages;
    case kMeasEnvStat: return &s.envStat.averages;
    case kMeasEnvSpectrum: return &s.envSpectrum.averages;
    case kMeasDc: return &s.dc.averages;
    case kMeasCenterLine: return &s.centerLine.averages;
    case kMeasSmax:
    case kMeasComplexSmax: return &s.smax.averages;
    case kMeasOctave: return &s.octave.averages;
    case kMeasSoundLevel: return &s.soundLevel.averages;
    case kMeasEqSoundLevel: return &s.eqSoundLevel.averages;
    case kMeasCepstrum: return &s.cepstrum.averages;
    case kMeasPhaseShift: return &s.phaseShift.averages;
    case kMeasFilteredOrbit: return &s.filteredOrbit.averages;
    case kMeasOrderSpectrum: return &s.orderSpectrum.averages;
    default: return nullptr;
  }
}
std::uint32_t* MeasDef::GetAverageCountPtr() { return Mutable(GetAverageCountPtrConst()); }

bool MeasDef::GetAverageCount(std::uint32_t& count) const {
  // On false the caller's count is left untouched, so it can be preset with a fallback. Going
  // through the pointer accessor keeps the set of types the same for both.
  const std::uint32_t* averages = GetAverageCountPtrConst();
  if (!averages) return false;
  count = *averages;
  return true;
}

const std::uint32_t* MeasDef::GetStaticOptionPtrConst() const {
  // Together with GetAveragingModePtrConst this splits the averagingType fields between two
  // accessors, and a type is answered by one of them at most. The shared smax record shows it:
  // kMeasSmax gets its field here, kMeasComplexSmax gets the same field there.
  switch (GetEffectiveMeasType()) {
    case kMeasStat: return &settings.stat.averagingType;
    case kMeasSpeed: return &settings.speed.averagingType;
    case kMeasEnvStat: return &settings.envStat.averagingType;
    case kMeasDc: return &settings.dc.averagingType;
    case kMeasSmax: return &settings.smax.averagingType;
    default: return nullptr;
  }
}
std::uint32_t* MeasDef::GetStaticOptionPtr() { return Mutable(GetStaticOptionPtrConst()); }

const std::int32_t* MeasDef::GetLinesPtrConst() const {
  switch (GetEffectiveMeasType()) {
    case kMeasSpectrum: return &settings.spectrum.lines;
    case kMeasSpectrum2: return &settings.spectrum2.lines;
    case kMeasFrf: return &settings.frf.lines;
    case kMeasEnvSpectrum: return &settings.envSpectrum.lines;
    case kMeasCepstrum: return &settings.cepstrum.lines;
    case kMeasOrderSpectrum: return &settings.orderSpectrum.lines;
    default: return nullptr;
  }
}
std::int32_t* MeasDef::GetLinesPtr() { return Mutable(GetLinesPtrConst()); }

const std::uint8_t* MeasDef::GetOverlapPtrConst() const {
  // The order spectrum has lines and a window but no overlap here, so a caller must not take a
  // valid lines pointer as a sign that the overlap exists.
  switch (GetEffectiveMeasType()) {
    case kMeasSpectrum: return &settings.spectrum.overlap;
    case kMeasSpectrum2: return &settings.spectrum2.overlap;
    case kMeasFrf: return &settings.frf.overlap;
    case kMeasEnvSpectrum: return &settings.envSpectrum.overlap;
    case kMeasCepstrum: return &settings.cepstrum.overlap;
    default: return nullptr;
  }
}
std::uint8_t* MeasDef::GetOverlapPtr() { return Mutable(GetOverlapPtrConst()); }

// ---- Windows

const m7100::WindowSetting* MeasDef::GetWindowPtrConst() const {
  // The kind, shift and length accessors below all start from this choice, so a type added here
  // gains them without further changes.
  switch (GetEffectiveMeasType()) {
    case kMeasSpectrum: return &settings.spectrum.window;
    case kMeasSpectrum2: return &settings.spectrum2.window;
    case kMeasFrf: return &settings.frf.window;
    case kMeasEnvSpectrum: return &settings.envSpectrum.window;
    case kMeasCepstrum: return &settings.cepstrum.window;
    case kMeasOrderSpectrum: return &settings.orderSpectrum.window;
    default: return nullptr;
  }
}
m7100::WindowSetting* MeasDef::GetWindowPtr() { return Mutable(GetWindowPtrConst()); }

const std::uint32_t* MeasDef::GetWindowKindPtrConst() const {
  const m7100::WindowSetting* window = GetWindowPtrConst();
  return window ? &window->kind : nullptr;
}
std::uint32_t* MeasDef::GetWindowKindPtr() { return Mutable(GetWindowKindPtrConst()); }

const float* MeasDef::GetWindowShiftPtrConst() const {
  const m7100::WindowSetting* window = GetWindowPtrConst();
  // Whether the shift is offered depends on the current kind. When the kind changes from transient
  // to one without editable timing, the next call gives null while the stored shift stays in the
  // record.
  return HasEditableTiming(window) ? &window->shift : nullptr;
}
float* MeasDef::GetWindowShiftPtr() { return Mutable(GetWindowShiftPtrConst()); }

const float* MeasDef::GetWindowLengthPtrConst() const {
  const m7100::WindowSetting* window = GetWindowPtrConst();
  return HasEditableTiming(window) ? &window->length : nullptr;
}
float* MeasDef::GetWindowLengthPtr() { return Mutable(GetWindowLengthPtrConst()); }

const m7100::WindowSetting* MeasDef::GetSecondWindowPtrConst() const {
  switch (GetEffectiveMeasType()) {
    // For a spectrum the second window goes with the second channel and needs the full spectrum
    // flag; an FRF has it at all times. kMeasSpectrum2 has a second channel but no second window,
    // so the channel pointer does not tell whether the window exists.
    case kMeasSpectrum: return settings.spectrum.fullSpectrum != 0 ? &settings.spectrum.secondWindow : nullptr;
    case kMeasFrf: return &settings.frf.secondWindow;
    default: return nullptr;
  }
}
m7100::WindowSetting* MeasDef::GetSecondWindowPtr() { return Mutable(GetSecondWindowPtrConst()); }

const std::uint32_t* MeasDef::GetSecondWindowKindPtrConst() const {
  const m7100::WindowSetting* window = GetSecondWindowPtrConst();
  return window ? &window->kind : nullptr;
}
std::uint32_t* MeasDef::GetSecondWindowKindPtr() { return Mutable(GetSecondWindowKindPtrConst()); }

const float* MeasDef::GetSecondWindowShiftPtrConst() const {
  const m7100::WindowSetting* window = GetSecondWindowPtrConst();
  return HasEditableTiming(window) ? &window->shift : nullptr;
}
float* MeasDef::GetSecondWindowShiftPtr() { return Mutable(GetSecondWindowShiftPtrConst()); }

const float* MeasDef::GetSecondWindowLengthPtrConst() const {
  const m7100::WindowSetting* window = GetSecondWindowPtrConst();
  return HasEditableTiming(window) ? &window->length : nullptr;
}
float* MeasDef::GetSecondWindowLengthPtr() { return Mutable(GetSecondWindowLengthPtrConst()); }

// ---- Spectrum settings

const std::uint32_t* MeasDef::GetSpectrumAveragingPtrConst() const {
  // The spectrum has its own averaging field and is absent from both accessors of averagingType,
  // so code that handles averaging for all types has to ask here as well.
  return GetEffectiveMeasType() == kMeasSpectrum ? &settings.spectrum.spectrumAveraging : nullptr;
}
std::uint32_t* MeasDef::GetSpectrumAveragingPtr() { return Mutable(GetSpectrumAveragingPtrConst()); }

const std::uint32_t* MeasDef::GetAveragingModePtrConst() const {
  switch (GetEffectiveMeasType()) {
    case kMeasOrda: return &settings.orda.averagingType;
    case kMeasAps: return &settings.aps.averagingType;
    case kMeasEnvSpectrum: return &settings.envSpectrum.averagingType;
    case kMeasOctave: return &settings.octave.averagingType;
    case kMeasSoundLevel: return &settings.soundLevel.averagingType;
    case kMeasEqSoundLevel: return &settings.eqSoundLevel.averagingType;
    case kMeasFilteredOrbit: return &settings.filteredOrbit.averagingType;
    case kMeasOrderSpectrum: return &settings.orderSpectrum.averagingType;
    case kMeasComplexSmax: return &settings.smax.averagingType;
    default: return nullptr;
  }
}
std::uint32_t* MeasDef::GetAveragingModePtr() { return Mutable(GetAveragingModePtrConst()); }

const std::uint8_t* MeasDef::GetNonZoomFlagPtrConst() const {
  // The field returned is the zoom flag itself: a non-zero value means zoom is on, whatever the
  // accessor's name suggests. It is withheld for a full spectrum, where the lower frequency limit
  // ignores zoom too.
  if (GetEffectiveMeasType() != kMeasSpectrum || settings.spectrum.fullSpectrum != 0) return nullptr;
  return &settings.spectrum.zoom;
}
std::uint8_t* MeasDef::GetNonZoomFlagPtr() { return Mutable(GetNonZoomFlagPtrConst()); }

const float* MeasDef::GetZoomCenterFrequencyPtrConst() const {
  // The centre is returned whether zoom is on or off, so it can be set before zoom is switched on;
  // a non-null result does not show that zoom is in use.
  return GetEffectiveMeasType() == kMeasSpectrum ? &settings.spectrum.zoomCenter : nullptr;
}
float* MeasDef::GetZoomCenterFrequencyPtr() { return Mutable(GetZoomCenterFrequencyPtrConst()); }

const std::uint8_t* MeasDef::GetFullSpectrumFlagPtrConst() const {
  // For a spectrum, setting this flag brings in the second channel and second window and takes the
  // zoom flag away. Pointers to those fields should be fetched again after a write here.
  switch (GetEffectiveMeasType()) {
    case kMeasSpectrum: return &settings.spectrum.fullSpectrum;
    case kMeasOrderSpectrum: return &settings.orderSpectrum.fullSpectrum;
    default: return nullptr;
  }
}
std::uint8_t* MeasDef::GetFullSpectrumFlagPtr() { return Mutable(GetFullSpectrumFlagPtrConst()); }

const std::uint32_t* MeasDef::GetFrfEstimatorPtrConst() const {
  // The setting exists for no other type, so a non-null result also tells a caller that the
  // effective type is an FRF.
  return GetEffectiveMeasType() == kMeasFrf ? &settings.frf.estimator : nullptr;
}
std::uint32_t* MeasDef::GetFrfEstimatorPtr() { return Mutable(GetFrfEstimatorPtrConst()); }

// ---- Envelope (g-demod) settings

const float* MeasDef::GetEnvelopeLowFrequencyPtrConst() const {
  // An envelope spectrum has two bands: this pair limits the envelope and the pair further down
  // limits the spectrum. The general low and high frequency accessors return null for all three
  // envelope types, so the envelope settings are reached only through this section.
  switch (GetEffectiveMeasType()) {
    case kMeasEnvStat: return &settings.envStat.envelopeLowFrequency;
    case kMeasEnvSpectrum: return &settings.envSpectrum.envelopeLowFrequency;
    case kMeasEnvTime: return &settings.envTime.envelopeLowFrequency;
    default: return nullptr;
  }
}
float* MeasDef::GetEnvelopeLowFrequencyPtr() { return Mutable(GetEnvelopeLowFrequencyPtrConst()); }

const float* MeasDef::GetEnvelopeHighFrequencyPtrConst() const {
  switch (GetEffectiveMeasType()) {
    case kMeasEnvStat: return &settings.envStat.envelopeHighFrequency;
    case kMeasEnvSpectrum: return &settings.envSpectrum.envelopeHighFrequency;
    case kMeasEnvTime: return &settings.envTime.envelopeHighFrequency;
    default: return nullptr;
  }
}
float* MeasDef::GetEnvelopeHighFrequencyPtr() { return Mutable(GetEnvelopeHighFrequencyPtrConst()); }

const float* MeasDef::GetEnvelopeSpectrumLowFrequencyPtrConst() const {
  return GetEffectiveMeasType() == kMeasEnvSpectrum ? &settings.envSpectrum.lowFrequency : nullptr;
}
float* MeasDef::GetEnvelopeSpectrumLowFrequencyPtr() { return Mutable(GetEnvelopeSpectrumLowFrequencyPtrConst()); }

const float* MeasDef::GetEnvelopeSpectrumHighFrequencyPtrConst() const {
  return GetEffectiveMeasType() == kMeasEnvSpectrum ? &settings.envSpectrum.highFrequency : nullptr;
}
float* MeasDef::GetEnvelopeSpectrumHighFrequencyPtr() { return Mutable(GetEnvelopeSpectrumHighFrequencyPtrConst()); }

// ---- KLOX

const float* MeasDef::GetKloxFilterFrequencyPtrConst() const {
  switch (GetEffectiveMeasType()) {
    case kMeasKlox: return &settings.klox.filterFrequency;
    case kMeasKlox2: return &settings.klox2.filterFrequency;
    default: return nullptr;
  }
}
float* MeasDef::GetKloxFilterFrequencyPtr() { return Mutable(GetKloxFilterFrequencyPtrConst()); }

const float* MeasDef::GetKloxSampleRatePtrConst() const {
  switch (GetEffectiveMeasType()) {
    case kMeasKlox: return &settings.klox.kloxSampleRate;
    case kMeasKlox2: return &settings.klox2.kloxSampleRate;
    default: return nullptr;
  }
}
float* MeasDef::GetKloxSampleRatePtr() { return Mutable(GetKloxSampleRatePtrConst()); }

const std::uint32_t* MeasDef::GetKloxDetectorPtrConst() const {
  // Only the klox record offers a detector. The klox2 type shares the filter frequency and sample
  // rate accessors but gives null here.
  return GetEffectiveMeasType() == kMeasKlox ? &settings.klox.detector : nullptr;
}
std::uint32_t* MeasDef::GetKloxDetectorPtr() { return Mutable(GetKloxDetectorPtrConst()); }

// ---- Orders

const OrderRange* MeasDef::GetOrderRangePtrConst() const {
  switch (GetEffectiveMeasType()) {
    case kMeasOrda: return &settings.orda.orderRange;
    case kMeasFilteredOrbit: return &settings.filteredOrbit.orderRange;
    default: return nullptr;
  }
}
OrderRange* MeasDef::GetOrderRangePtr() { return Mutable(GetOrderRangePtrConst()); }

const std::uint32_t* MeasDef::GetRevolutionCountPtrConst() const {
  // Of these three types, only kMeasOrda also has an order range; the other two work with a single
  // order or a fixed frequency.
  switch (GetEffectiveMeasType()) {
    case kMeasOrda: return &settings.orda.revolutions;
    case kMeasAps: return &settings.aps.revolutions;
    case kMeasPhaseShift: return &settings.phaseShift.revolutions;
    default: return nullptr;
  }
}
std::uint32_t* MeasDef::GetRevolutionCountPtr() { return Mutable(GetRevolutionCountPtrConst()); }

const double* MeasDef::GetFixedFrequencyPtrConst() const {
  switch (GetEffectiveMeasType()) {
    case kMeasAps: return &settings.aps.fixedFrequency;
    case kMeasPhaseShift: return &settings.phaseShift.fixedFrequency;
    default: return nullptr;
  }
}
double* MeasDef::GetFixedFrequencyPtr() { return Mutable(GetFixedFrequencyPtrConst()); }

const float* MeasDef::GetOrderPtrConst() const {
  switch (GetEffectiveMeasType()) {
    // A fixed frequency of exactly 0 means that the order is in use. With 50.0 stored the order is
    // withheld; writing 0.0 through GetFixedFrequencyPtr makes it available at the next call. The
    // phase shift follows the same rule.
    case kMeasAps: return settings.aps.fixedFrequency == 0.0 ? &settings.aps.order : nullptr;
    case kMeasPhaseShift: return settings.phaseShift.fixedFrequency == 0.0 ? &settings.phaseShift.order : nullptr;
    default: return nullptr;
  }
}
float* MeasDef::GetOrderPtr() { return Mutable(GetOrderPtrConst()); }

const float* MeasDef::GetMaxOrderPtrConst() const {
  return GetEffectiveMeasType() == kMeasOrderSpectrum ? &settings.orderSpectrum.maxOrder : nullptr;
}
float* MeasDef::GetMaxOrderPtr() { return Mutable(GetMaxOrderPtrConst()); }

// ---- Octave and sound level

const std::uint32_t* MeasDef::GetOctaveFractionPtrConst() const {
  return GetEffectiveMeasType() == kMeasOctave ? &settings.octave.bandFraction : nullptr;
}
std::uint32_t* MeasDef::GetOctaveFractionPtr() { return Mutable(GetOctaveFractionPtrConst()); }

const std::uint32_t* MeasDef::GetOctaveRangePtrConst() const {
  return GetEffectiveMeasType() == kMeasOctave ? &settings.octave.bandRange : nullptr;
}
std::uint32_t* MeasDef::GetOctaveRangePtr() { return Mutable(GetOctaveRangePtrConst()); }

const std::uint32_t* MeasDef::GetWeightingPtrConst() const {
  switch (GetEffectiveMeasType()) {
    case kMeasOctave: return &settings.octave.weighting;
    case kMeasSoundLevel: return &settings.soundLevel.weighting;
    case kMeasEqSoundLevel: return &settings.eqSoundLevel.weighting;
    default: return nullptr;
  }
}
std::uint32_t* MeasDef::GetWeightingPtr() { return Mutable(GetWeightingPtrConst()); }

const std::int32_t* MeasDef::GetEqLevelIntervalPtrConst() const {
  return GetEffectiveMeasType() == kMeasEqSoundLevel ? &settings.eqSoundLevel.interval : nullptr;
}
std::int32_t* MeasDef::GetEqLevelIntervalPtr() { return Mutable(GetEqLevelIntervalPtrConst()); }

// ---- KOVAN

const float* MeasDef::GetKovanFrequencyAPtrConst() const {
  // The letters stand for two pairs: A is the velocity pair and B the acceleration pair, each with
  // a low frequency and a multiplier. Exchanging the letters in a caller would compile without
  // complaint, since all four are floats.
  return GetEffectiveMeasType() == kMeasKovan ? &settings.kovan.velocityLowFrequency : nullptr;
}
float* MeasDef::GetKovanFrequencyAPtr() { return Mutable(GetKovanFrequencyAPtrConst()); }

const float* MeasDef::GetKovanValueAPtrConst() const {
  return GetEffectiveMeasType() == kMeasKovan ? &settings.kovan.velocityMultiplier : nullptr;
}
float* MeasDef::GetKovanValueAPtr() { return Mutable(GetKovanValueAPtrConst()); }

const float* MeasDef::GetKovanFrequencyBPtrConst() const {
  return GetEffectiveMeasType() == kMeasKovan ? &settings.kovan.accelerationLowFrequency : nullptr;
}
float* MeasDef::GetKovanFrequencyBPtr() { return Mutable(GetKovanFrequencyBPtrConst()); }

const float* MeasDef::GetKovanValueBPtrConst() const {
  return GetEffectiveMeasType() == kMeasKovan ? &settings.kovan.accelerationMultiplier : nullptr;
}
float* MeasDef::GetKovanValueBPtr() { return Mutable(GetKovanValueBPtrConst()); }

// ---- MCSA

const std::uint8_t* MeasDef::GetMcsaThreePhasePtrConst() const {
  return GetEffectiveMeasType() == kMeasMcsa ? &settings.mcsa.threePhase : nullptr;
}
std::uint8_t* MeasDef::GetMcsaThreePhasePtr() { return Mutable(GetMcsaThreePhasePtrConst()); }

const std::int16_t* MeasDef::GetMcsaPolePairsPtrConst() const {
  return GetEffectiveMeasType() == kMeasMcsa ? &settings.mcsa.polePairs : nullptr;
}
std::int16_t* MeasDef::GetMcsaPolePairsPtr() { return Mutable(GetMcsaPolePairsPtrConst()); }

const std::int16_t* MeasDef::GetMcsaCountBPtrConst() const {
  // Count B is the number of rotor bars. It has the same 16-bit type as the pole pairs, so the
  // compiler does not notice when a caller confuses the two.
  return GetEffectiveMeasType() == kMeasMcsa ? &settings.mcsa.rotorBars : nullptr;
}
std::int16_t* MeasDef::GetMcsaCountBPtr() { return Mutable(GetMcsaCountBPtrConst()); }

const float* MeasDef::GetMcsaSupplyFrequencyPtrConst() const {
  return GetEffectiveMeasType() == kMeasMcsa ? &settings.mcsa.lineFrequency : nullptr;
}
float* MeasDef::GetMcsaSupplyFrequencyPtr() { return Mutable(GetMcsaSupplyFrequencyPtrConst()); }

const float* MeasDef::GetMcsaSpeedPtrConst() const {
  // The speed is held in a field named as a frequency, so a caller that shows or takes it in
  // another unit has to convert it on the way.
  return GetEffectiveMeasType() == kMeasMcsa ? &settings.mcsa.speedFrequency : nullptr;
}
float* MeasDef::GetMcsaSpeedPtr() { return Mutable(GetMcsaSpeedPtrConst()); }

// ---- Evaluations

const double* MeasDef::GetWarningLevelPtrConst() const {
  // Warning, danger and the 100 percent reference are offered for kMeasSeverity1 alone, although
  // the other two severity types use the same record for their source id.
  return GetEffectiveMeasType() == kMeasSeverity1 ? &settings.severity.warning : nullptr;
}
double* MeasDef::GetWarningLevelPtr() { return Mutable(GetWarningLevelPtrConst()); }

const double* MeasDef::GetDangerLevelPtrConst() const {
  return GetEffectiveMeasType() == kMeasSeverity1 ? &settings.severity.danger : nullptr;
}
double* MeasDef::GetDangerLevelPtr() { return Mutable(GetDangerLevelPtrConst()); }

const double* MeasDef::GetRef100PtrConst() const {
  return GetEffectiveMeasType() == kMeasSeverity1 ? &settings.severity.ref100 : nullptr;
}
double* MeasDef::GetRef100Ptr() { return Mutable(GetRef100PtrConst()); }

const std::uint32_t* MeasDef::GetSourceIdPtrConst() const {
  const MeasType t = GetEffectiveMeasType();
  // The severity types are tested first because their id lies in a different record from that of
  // the range below. The range again relies on enumerator order, so a type placed between
  // kMeasLongTermAvg and kMeasBear is taken to use the sourceRef record.
  if (t == kMeasSeverity1 || t == kMeasSeverity2 || t == kMeasSeverity3) return &settings.severity.sourceId;
  if (t >= kMeasLongTermAvg && t <= kMeasBear) return &settings.sourceRef.sourceId;
  return nullptr;
}
std::uint32_t* MeasDef::GetSourceIdPtr() { return Mutable(GetSourceIdPtrConst()); }

std::vector<std::uint32_t> MeasDef::GetSourceIds() const {
  const std::uint32_t* id = GetSourceIdPtrConst();
  // The list holds one id or none. An id of 0 is returned like any other, so an empty list means
  // that the type has no source field.
  return id ? std::vector<std::uint32_t>{*id} : std::vector<std::uint32_t>{};
}

// ---- Wrapper parameters (by the type itself)

const std::uint32_t* MeasDef::GetDensityDurationPtrConst() const {
  // The type itself is tested because the parameters belong to the wrapper; the effective type
  // would name the inner measurement and never match. Both wrappers have a duration, each in its
  // own record, so the accessor serves min-max as well as density.
  if (type == kMeasDensity) return &innerParams.density.duration;
  if (type == kMeasMinMax) return &innerParams.minMax.duration;
  return nullptr;
}
std::uint32_t* MeasDef::GetDensityDurationPtr() { return Mutable(GetDensityDurationPtrConst()); }

std::uint32_t MeasDef::GetDensityDuration() const {
  const std::uint32_t* duration = GetDensityDurationPtrConst();
  // The result 0 can mean a stored 0 or a type without a duration; a caller that has to tell them
  // apart should use the pointer.
  return duration ? *duration : 0;
}

std::uint64_t MeasDef::GetDensityDurationFileTime() const {
  // Converts seconds into the 100 ns units of FILETIME: 60 becomes 600000000. The cast comes
  // before the multiplication because in 32 bits the product would wrap from 430 seconds on.
  return static_cast<std::uint64_t>(GetDensityDuration()) * 10000000u;
}

const std::uint32_t* MeasDef::GetDensityIntervalPtrConst() const {
  return type == kMeasDensity ? &innerParams.density.interval : nullptr;
}
std::uint32_t* MeasDef::GetDensityIntervalPtr() { return Mutable(GetDensityIntervalPtrConst()); }

bool MeasDef::GetDensityInterval(std::uint32_t& interval) const {
  const std::uint32_t* value = GetDensityIntervalPtrConst();
  // As with the average count, a type without the parameter returns false and leaves the caller's
  // variable as it was.
  if (!value) return false;
  interval = *value;
  return true;
}

const std::uint32_t* MeasDef::GetDensityBandsPerIntervalPtrConst() const {
  return type == kMeasDensity ? &innerParams.density.bandsPerInterval : nullptr;
}
std::uint32_t* MeasDef::GetDensityBandsPerIntervalPtr() { return Mutable(GetDensityBandsPerIntervalPtrConst()); }

bool MeasDef::GetDensityBandsPerInterval(std::uint32_t& bands) const {
  const std::uint32_t* value = GetDensityBandsPerIntervalPtrConst();
  if (!value) return false;
  bands = *value;
  return true;
}

// ---- Units

const m7100::Unit* MeasDef::GetUnitConst() const {
  const m7100::Unit* unit = nullptr;
  VisitSettings([&unit](const auto& record) {
    // The test is made at compile time for each record type. A record without a unit member
    // compiles to an empty visitor and the pointer stays null, so a new record needs no entry
    // here.
    if constexpr (requires { record.unit; }) unit = &record.unit;
  });
  return unit;
}
m7100::Unit* MeasDef::GetUnit() { return Mutable(GetUnitConst()); }

bool MeasDef::CopyUnitTo(m7100::Unit& unit) const {
  const m7100::Unit* own = GetUnitConst();
  if (!own) return false;
  unit = *own;
  return true;
}

// This is the unit of the values being counted, not that of the result. For a density over a stat
// measurement it gives the stat record's unit, whereas GetValueUnit gives percent.
const m7100::Unit* MeasDef::GetDensityUnit() const { return type == kMeasDensity ? GetUnitConst() : nullptr; }

const m7100::Unit* MeasDef::GetValueUnit() const {
  // The type itself is tested, as the effective type would hide the density wrapper. Min-max falls
  // to the default and reports the unit of its inner measurement.
  switch (type) {
    case kMeasDensity:
    case kMeasSeverity1:
    case kMeasSeverity2:
    case kMeasSeverity3: return &kPercentUnit;
    default: return GetUnitConst();
  }
}

m7100::Unit MeasDef::GetUnitOrDefault() const {
  const m7100::Unit* unit = GetUnitConst();
  // Returned by value, so the result stays valid after the definition changes and the caller needs
  // no null test.
  return unit ? *unit : m7100::kUnitUndefined;
}

int MeasDef::GetValueKind() const {
  // The static types are answered first, and the switch sees only what is left. The two smax types
  // therefore differ although they share a record: kMeasSmax gives 1 and kMeasComplexSmax gives 2.
  if (IsStaticValueType()) return 1;
  switch (type) {
    case kMeasAps:
    case kMeasCenterLine:
    case kMeasUltrasound:
    case kMeasComplexSmax: return 2;
    case kMeasPhaseShift: return 3;
    default: return 0;
  }
}
