// Equality, settings equality and compatibility of measurement definitions.
//
// Fields compare by value; 32-bit floats as floats (a NaN equals nothing, 0 equals -0);
// the 64-bit floats of the full equality with NaN equal to NaN. The size words, the
// legacy upper frequency, the reserved blocks and codes and the legacy revolution code
// are never compared.

#include <type_traits>

#include "core/values/ValueFunctions.h"
#include "datamodel/measdef/MeasDef.h"

namespace {

// Wrapper types carry an inner type and their own parameters around another measurement.
// SameWrapper and IsCompatible look at innerType only for these, so whatever value it holds in a
// plain definition has no effect on a comparison.
bool IsWrapper(MeasType type) { return type == kMeasDensity || type == kMeasMinMax; }

// Calls compare(record of a, same record of b) for the live record of a's effective
// type; true without a call for types that have no record. All records of the union
// start at its address, so b's record of the same type is found there.
template <class Compare>
bool CompareSettings(const MeasDef& a, const MeasDef& b, Compare&& compare) {
  // Starts as true so that a type for which VisitSettings makes no call counts as equal; the types
  // alone then decide.
  bool result = true;
  a.VisitSettings([&](const auto& record) {
    using Record = std::remove_cvref_t<decltype(record)>;
    // The cast reads b's union as the record type that a holds, without looking at b's type.
    // Callers must therefore have found type and, for wrappers, innerType equal before they come
    // here. Otherwise the bytes of one record would be read as the fields of another.
    result = compare(record, *reinterpret_cast<const Record*>(&b.settings));
  });
  return result;
}

// Looks only at a.type to pick the parameters, so the caller must have compared the two types
// before. Both callers do this in the same condition, ahead of this call.
bool SameWrapper(const MeasDef& a, const MeasDef& b) {
  // A plain definition has no wrapper part, so innerType and innerParams are left out of the
  // comparison.
  if (!IsWrapper(a.type)) return true;
  if (a.innerType != b.innerType) return false;
  // Only the parameters that belong to the wrapper type are compared: three values for a density,
  // the duration alone for min/max.
  if (a.type == kMeasDensity) {
    const DensityParams& x = a.innerParams.density;
    const DensityParams& y = b.innerParams.density;
    return x.duration == y.duration && x.interval == y.interval && x.bandsPerInterval == y.bandsPerInterval;
  }
  return a.innerParams.minMax.duration == b.innerParams.minMax.duration;
}

}  // namespace

// ---- Record equality

bool MeasSettingsEqual(const StatSettings& a, const StatSettings& b) {
  // The legacy averages byte takes part beside the full count. Two records that both ask for 8
  // averages but hold 8 and 1 in the byte are unequal, which matters after FieldReader::Averages
  // has reset the byte to 1 on reading.
  return a.detection == b.detection && a.lowFrequency == b.lowFrequency && a.highFrequency == b.highFrequency &&
         a.channel == b.channel && a.sampleCount == b.sampleCount && a.legacyAverages == b.legacyAverages &&
         a.averages == b.averages && a.unit == b.unit && a.triggerControl == b.triggerControl &&
         a.averagingType == b.averagingType && a.samplingFrequency == b.samplingFrequency;
}

bool MeasSettingsEqual(const TimeSettings& a, const TimeSettings& b) {
  return a.lowFrequency == b.lowFrequency && a.highFrequency == b.highFrequency && a.channel == b.channel &&
         a.sampleCount == b.sampleCount && a.legacyAverages == b.legacyAverages && a.averages == b.averages &&
         a.unit == b.unit && a.triggerControl == b.triggerControl && a.samplingFrequency == b.samplingFrequency;
}

// Both channels count, and their roles are not interchangeable: the same two inputs in swapped
// order make unequal records, unless the two setups are equal anyway.
bool MeasSettingsEqual(const OrbitSettings& a, const OrbitSettings& b) {
  return a.highFrequency == b.highFrequency && a.channel == b.channel && a.secondChannel == b.secondChannel &&
         a.sampleCount == b.sampleCount && a.legacyAverages == b.legacyAverages && a.averages == b.averages &&
         a.unit == b.unit && a.triggerControl == b.triggerControl && a.lowFrequency == b.lowFrequency &&
         a.samplingFrequency == b.samplingFrequency;
}

// Every field is compared whether or not it is in use, for example zoomCenter while zoom is 0.
// MeasSettingsCompatible is the looser test that leaves an unused zoom centre out.
bool MeasSettingsEqual(const SpectrumSettings& a, const SpectrumSettings& b) {
  return a.lowFrequency == b.lowFrequency && a.highFrequency == b.highFrequency && a.channel == b.channel &&
         a.lines == b.lines && a.legacyAverages == b.legacyAverages && a.overlap == b.overlap &&
         a.window == b.window && a.unit == b.unit && a.spectrumAveraging == b.spectrumAveraging &&
         a.zoom == b.zoom && a.zoomCenter == b.zoomCenter && a.fullSpectrum == b.fullSpectrum &&
         a.secondChannel == b.secondChannel && a.secondWindow == b.secondWindow && a.averages == b.averages;
}

bool MeasSettingsEqual(const Spectrum2Settings& a, const Spectrum2Settings& b) {
  return a.lowFrequency == b.lowFrequency && a.highFrequency == b.highFrequency && a.channel == b.channel &&
         a.secondChannel == b.secondChannel && a.lines == b.lines && a.legacyAverages == b.legacyAverages &&
         a.overlap == b.overlap && a.window == b.window && a.unit == b.unit && a.averages == b.averages;
}

bool MeasSettingsEqual(const SpeedSettings& a, const SpeedSettings& b) {
  return a.channel == b.channel && a.legacyAverages == b.legacyAverages && a.unit == b.unit &&
         a.averagingType == b.averagingType && a.averages == b.averages;
}

bool MeasSettingsEqual(const DcSettings& a, const DcSettings& b) {
  return a.channel == b.channel && a.legacyAverages == b.legacyAverages && a.unit == b.unit &&
         a.averagingType == b.averagingType && a.averages == b.averages;
}

bool MeasSettingsEqual(const KloxSettings& a, const KloxSettings& b) {
  return a.filterFrequency == b.filterFrequency && a.kloxSampleRate == b.kloxSampleRate && a.channel == b.channel &&
         a.sampleCount == b.sampleCount && a.unit == b.unit && a.detector == b.detector;
}

bool MeasSettingsEqual(const Klox2Settings& a, const Klox2Settings& b) {
  return a.filterFrequency == b.filterFrequency && a.kloxSampleRate == b.kloxSampleRate && a.channel == b.channel &&
         a.secondChannel == b.secondChannel && a.sampleCount == b.sampleCount && a.unit == b.unit;
}

bool MeasSettingsEqual(const OrdaSettings& a, const OrdaSettings& b) {
  return a.channel == b.channel && a.legacyAverages == b.legacyAverages && a.orderRange == b.orderRange &&
         a.unit == b.unit && a.averagingType == b.averagingType && a.averages == b.averages &&
         a.revolutions == b.revolutions;
}

// The fixed frequency goes through EqualOrBothNaN, so two records that both hold NaN there are
// still equal. With a plain == a definition with NaN would not even equal its own copy.
bool MeasSettingsEqual(const ApsSettings& a, const ApsSettings& b) {
  return a.channel == b.channel && a.legacyAverages == b.legacyAverages && a.unit == b.unit &&
         a.averagingType == b.averagingType && a.averages == b.averages && a.order == b.order &&
         a.revolutions == b.revolutions && EqualOrBothNaN(a.fixedFrequency, b.fixedFrequency);
}

bool MeasSettingsEqual(const FrfSettings& a, const FrfSettings& b) {
  return a.channel == b.channel && a.secondChannel == b.secondChannel && a.highFrequency == b.highFrequency &&
         a.lines == b.lines && a.legacyAverages == b.legacyAverages && a.overlap == b.overlap &&
         a.estimator == b.estimator && a.window == b.window && a.secondWindow == b.secondWindow &&
         a.averages == b.averages;
}

bool MeasSettingsEqual(const EnvStatSettings& a, const EnvStatSettings& b) {
  return a.detection == b.detection && a.envelopeLowFrequency == b.envelopeLowFrequency &&
         a.envelopeHighFrequency == b.envelopeHighFrequency && a.channel == b.channel &&
         a.sampleCount == b.sampleCount && a.unit == b.unit && a.legacyAverages == b.legacyAverages &&
         a.averagingType == b.averagingType && a.averages == b.averages;
}

bool MeasSettingsEqual(const EnvSpectrumSettings& a, const EnvSpectrumSettings& b) {
  return a.envelopeLowFrequency == b.envelopeLowFrequency && a.envelopeHighFrequency == b.envelopeHighFrequency &&
         a.lowFrequency == b.lowFrequency && a.highFrequency == b.highFrequency && a.channel == b.channel &&
         a.lines == b.lines && a.window == b.window && a.unit == b.unit && a.legacyAverages == b.legacyAverages &&
         a.overlap == b.overlap && a.averagingType == b.averagingType && a.averages == b.averages;
}

bool MeasSettingsEqual(const EnvTimeSettings& a, const EnvTimeSettings& b) {
  return a.envelopeLowFrequency == b.envelopeLowFrequency && a.envelopeHighFrequency == b.envelopeHighFrequency &&
         a.channel == b.channel && a.sampleCount == b.sampleCount && a.unit == b.unit;
}

bool MeasSettingsEqual(const CenterLineSettings& a, const CenterLineSettings& b) {
  return a.channel == b.channel && a.secondChannel == b.secondChannel && a.legacyAverages == b.legacyAverages &&
         a.unit == b.unit && a.averages == b.averages;
}

bool MeasSettingsEqual(const SmaxSettings& a, const SmaxSettings& b) {
  return a.highFrequency == b.highFrequency && a.channel == b.channel && a.secondChannel == b.secondChannel &&
         a.sampleCount == b.sampleCount && a.legacyAverages == b.legacyAverages && a.averages == b.averages &&
         a.unit == b.unit && a.triggerControl == b.triggerControl && a.averagingType == b.averagingType &&
         a.lowFrequency == b.lowFrequency && a.samplingFrequency == b.samplingFrequency;
}

bool MeasSettingsEqual(const BinarySettings& a, const BinarySettings& b) { return a.channel == b.channel; }

bool MeasSettingsEqual(const OctaveSettings& a, const OctaveSettings& b) {
  return a.channel == b.channel && a.bandFraction == b.bandFraction && a.bandRange == b.bandRange &&
         a.weighting == b.weighting && a.averagingType == b.averagingType && a.legacyAverages == b.legacyAverages &&
         a.unit == b.unit && a.averages == b.averages;
}

// The band range is kept in the record but means nothing to a sound level.
bool MeasSettingsEqual(const SoundLevelSettings& a, const SoundLevelSettings& b) {
  return a.channel == b.channel && a.bandFraction == b.bandFraction && a.weighting == b.weighting &&
         a.averagingType == b.averagingType && a.legacyAverages == b.legacyAverages && a.unit == b.unit &&
         a.averages == b.averages;
}

// Unlike the sound level, this record has an interval that counts: intervals of 10 and 60 make two
// different measurements even when all else agrees.
bool MeasSettingsEqual(const EqSoundLevelSettings& a, const EqSoundLevelSettings& b) {
  return a.channel == b.channel && a.bandFraction == b.bandFraction && a.weighting == b.weighting &&
         a.averagingType == b.averagingType && a.legacyAverages == b.legacyAverages && a.interval == b.interval &&
         a.unit == b.unit && a.averages == b.averages;
}

bool MeasSettingsEqual(const CepstrumSettings& a, const CepstrumSettings& b) {
  return a.lowFrequency == b.lowFrequency && a.highFrequency == b.highFrequency && a.channel == b.channel &&
         a.lines == b.lines && a.legacyAverages == b.legacyAverages && a.overlap == b.overlap &&
         a.window == b.window && a.unit == b.unit && a.averages == b.averages;
}

bool MeasSettingsEqual(const KovanSettings& a, const KovanSettings& b) {
  return a.channel == b.channel && a.reservedCode == b.reservedCode &&
         a.velocityLowFrequency == b.velocityLowFrequency && a.velocityMultiplier == b.velocityMultiplier &&
         a.accelerationLowFrequency == b.accelerationLowFrequency &&
         a.accelerationMultiplier == b.accelerationMultiplier;
}

bool MeasSettingsEqual(const PhaseShiftSettings& a, const PhaseShiftSettings& b) {
  return a.channel == b.channel && a.secondChannel == b.secondChannel && a.legacyAverages == b.legacyAverages &&
         a.averages == b.averages && EqualOrBothNaN(a.fixedFrequency, b.fixedFrequency) && a.order == b.order &&
         a.revolutions == b.revolutions;
}

bool MeasSettingsEqual(const RecordSettings& a, const RecordSettings& b) {
  return a.recording == b.recording && a.extra == b.extra;
}

bool MeasSettingsEqual(const FilteredOrbitSettings& a, const FilteredOrbitSettings& b) {
  return a.channel == b.channel && a.secondChannel == b.secondChannel && a.legacyAverages == b.legacyAverages &&
         a.orderRange == b.orderRange && a.unit == b.unit && a.averagingType == b.averagingType &&
         a.averages == b.averages;
}

bool MeasSettingsEqual(const OrderSpectrumSettings& a, const OrderSpectrumSettings& b) {
  return a.channel == b.channel && a.legacyAverages == b.legacyAverages && a.unit == b.unit &&
         a.averagingType == b.averagingType && a.lines == b.lines && a.maxOrder == b.maxOrder &&
         a.highFrequency == b.highFrequency && a.fullSpectrum == b.fullSpectrum &&
         a.secondChannel == b.secondChannel && a.averages == b.averages && a.window == b.window;
}

// There are no settings to compare for the image kinds, so any two records are equal and the
// definitions differ only by type, source and wrapper.
bool MeasSettingsEqual(const IrCameraSettings&, const IrCameraSettings&) { return true; }
bool MeasSettingsEqual(const ImageSettings&, const ImageSettings&) { return true; }

bool MeasSettingsEqual(const McsaSettings& a, const McsaSettings& b) {
  return a.threePhase == b.threePhase && a.channel == b.channel && a.secondChannel == b.secondChannel &&
         a.thirdChannel == b.thirdChannel && a.polePairs == b.polePairs && a.rotorBars == b.rotorBars &&
         a.lineFrequency == b.lineFrequency && a.speedFrequency == b.speedFrequency;
}

// The limits, the reference and the factor each accept NaN on both sides, so limits of NaN and NaN
// agree while NaN and 7.1 do not.
bool MeasSettingsEqual(const SeveritySettings& a, const SeveritySettings& b) {
  return EqualOrBothNaN(a.warning, b.warning) && EqualOrBothNaN(a.danger, b.danger) &&
         EqualOrBothNaN(a.ref100, b.ref100) && a.sourceId == b.sourceId &&
         EqualOrBothNaN(a.levelFactor, b.levelFactor);
}

bool MeasSettingsEqual(const SourceRefSettings& a, const SourceRefSettings& b) { return a.sourceId == b.sourceId; }

// Compares the two id sets separately: ids {1, 2} in A and {3} in B differ from {1} in A and {2,
// 3} in B, although the same ids are chosen overall.
bool MeasSettingsEqual(const CoupledSpecsSelection& a, const CoupledSpecsSelection& b) {
  return a.idsA == b.idsA && a.idsB == b.idsB;
}

// ---- Full equality

bool MeasDef::operator==(const MeasDef& other) const {
  // Once this has passed, type, source and wrapper part agree, so the effective type taken from
  // this object below holds for other too.
  if (!HasSameSettings(other)) return false;
  const MeasType t = GetEffectiveMeasType();
  // The range test relies on the three types with id sets having consecutive numbers, 39 to 41.
  // For other types the ids in coupledSpecs are ignored, whatever they hold.
  if (t >= kMeasUnbalance && t <= kMeasMisalignment) return MeasSettingsEqual(coupledSpecs, other.coupledSpecs);
  return true;
}

// The order of the && chain matters: the types and the wrapper are compared first because
// CompareSettings reads other's union as this object's record type. The id sets are not looked at,
// so two definitions of type 39 with different ids can have the same settings here and still fail
// operator==. The lambda lets the overload for the record at hand be chosen inside the visit.
bool MeasDef::HasSameSettings(const MeasDef& other) const {
  return type == other.type && source == other.source && SameWrapper(*this, other) &&
         CompareSettings(*this, other, [](const auto& a, const auto& b) { return MeasSettingsEqual(a, b); });
}

// ---- Settings equality

namespace {

// Equal in everything but what mask copies from a into b's copy.
template <class Record, class Mask>
bool EqualExcept(const Record& a, Record b, Mask mask) {
  // b is a copy taken by value, so the mask changes nothing in the caller's record. After it the
  // masked field holds a's value and can no longer cause a difference. Masking instead of listing
  // the other fields means that a field added to MeasSettingsEqual counts here at once.
  mask(a, b);
  return MeasSettingsEqual(a, b);
}

// The fallback for records without an overload of their own below; for those records the compiler
// prefers the non-template overload. Here full equality applies, so the window of an order
// spectrum or of an envelope spectrum still counts.
template <class Record>
bool SameSettings(const Record& a, const Record& b) {
  return MeasSettingsEqual(a, b);
}

// The windows of spectra are a matter of evaluation, not of the measurement.
bool SameSettings(const SpectrumSettings& a, const SpectrumSettings& b) {
  // Only window is masked; secondWindow still counts. Two spectra that differ in nothing but
  // window are equal for SettingsEqual and unequal for operator==.
  return EqualExcept(a, b, [](const auto& x, auto& y) { y.window = x.window; });
}
bool SameSettings(const Spectrum2Settings& a, const Spectrum2Settings& b) {
  return EqualExcept(a, b, [](const auto& x, auto& y) { y.window = x.window; });
}
bool SameSettings(const CepstrumSettings& a, const CepstrumSettings& b) {
  return EqualExcept(a, b, [](const auto& x, auto& y) { y.window = x.window; });
}
// The inputs are what may differ between bound measurements.
bool SameSettings(const OrdaSettings& a, const OrdaSettings& b) {
  return EqualExcept(a, b, [](const auto& x, auto& y) { y.channel = x.channel; });
}
bool SameSettings(const ApsSettings& a, const ApsSettings& b) {
  // The plain == comes first and fails on NaN, which the full equality behind EqualExcept would
  // accept for two NaN values. A NaN fixed frequency therefore never gives equal settings, not
  // even against the same record.
  return a.fixedFrequency == b.fixedFrequency &&
         EqualExcept(a, b, [](const auto& x, auto& y) { y.channel = x.channel; });
}
// Both inputs are masked, so the same response measured on another pair of channels has equal
// settings as long as range, lines, estimator, windows, overlap and averages agree.
bool SameSettings(const FrfSettings& a, const FrfSettings& b) {
  return EqualExcept(a, b, [](const auto& x, auto& y) {
    y.channel = x.channel;
    y.secondChannel = x.secondChannel;
  });
}
bool SameSettings(const PhaseShiftSettings& a, const PhaseShiftSettings& b) {
  // As for ApsSettings, a NaN fixed frequency makes the settings unequal. The channels are not
  // masked here, so other inputs make other settings.
  return a.fixedFrequency == b.fixedFrequency && MeasSettingsEqual(a, b);
}
// Evaluations are the same settings when they evaluate the same source.
bool SameSettings(const SeveritySettings& a, const SeveritySettings& b) { return a.sourceId == b.sourceId; }

}  // namespace

bool MeasDef::SettingsEqual(const MeasDef& other) const {
  // The same checks as in HasSameSettings, and again they must come before the visit for the sake
  // of the cast in CompareSettings. Only the comparison of the records is looser, through
  // SameSettings; the wrapper parameters must still agree in full.
  if (type != other.type || source != other.source || !SameWrapper(*this, other)) return false;
  return CompareSettings(*this, other, [](const auto& a, const auto& b) { return SameSettings(a, b); });
}

// ---- Compatibility

bool MeasSettingsCompatible(const StatSettings& a, const StatSettings& b) {
  // The fields in brackets are among those that MeasSettingsEqual tests, so they decide the
  // result. Low frequency, channel, sample count, averages and averaging type may differ; a change
  // of unit, detection, upper frequency, sampling frequency or trigger control separates the data.
  return MeasSettingsEqual(a, b) ||
         (a.highFrequency == b.highFrequency && a.samplingFrequency == b.samplingFrequency && a.unit == b.unit &&
          a.triggerControl == b.triggerControl && a.detection == b.detection);
}

bool MeasSettingsCompatible(const TimeSettings& a, const TimeSettings& b) {
  return MeasSettingsEqual(a, b) || (a.highFrequency == b.highFrequency &&
                                     a.samplingFrequency == b.samplingFrequency && a.unit == b.unit &&
                                     a.triggerControl == b.triggerControl);
}

bool MeasSettingsCompatible(const OrbitSettings& a, const OrbitSettings& b) {
  // Compared with time signals the low frequency must agree as well, while the channels, the
  // sample count and the averages may differ.
  return MeasSettingsEqual(a, b) ||
         (a.highFrequency == b.highFrequency && a.samplingFrequency == b.samplingFrequency &&
          a.lowFrequency == b.lowFrequency && a.unit == b.unit && a.triggerControl == b.triggerControl);
}

bool MeasSettingsCompatible(const SmaxSettings& a, const SmaxSettings& b) {
  return MeasSettingsEqual(a, b) ||
         (a.highFrequency == b.highFrequency && a.samplingFrequency == b.samplingFrequency &&
          a.lowFrequency == b.lowFrequency && a.unit == b.unit && a.triggerControl == b.triggerControl);
}

bool MeasSettingsCompatible(const SpectrumSettings& a, const SpectrumSettings& b) {
  if (MeasSettingsEqual(a, b)) return true;
  // Zoom has an effect only while the full spectrum is off. A record with zoom 1 and fullSpectrum
  // 1 counts as not zoomed, so its zoomCenter plays no part.
  const bool zoomedA = a.zoom != 0 && a.fullSpectrum == 0;
  const bool zoomedB = b.zoom != 0 && b.fullSpectrum == 0;
  // zoomedA == zoomedB is tested before the centre, so checking zoomedA alone covers both records.
  // Two zoomed spectra with centres 100 and 200 are incompatible; with zoom off in both, the same
  // centres do not matter. Window, overlap, averages, channels and low frequency may differ.
  return a.highFrequency == b.highFrequency && a.lines == b.lines && a.unit == b.unit && zoomedA == zoomedB &&
         a.fullSpectrum == b.fullSpectrum && (!zoomedA || a.zoomCenter == b.zoomCenter);
}

bool MeasSettingsCompatible(const Spectrum2Settings& a, const Spectrum2Settings& b) {
  return MeasSettingsEqual(a, b) || (a.highFrequency == b.highFrequency && a.lines == b.lines && a.unit == b.unit);
}

bool MeasSettingsCompatible(const CepstrumSettings& a, const CepstrumSettings& b) {
  return MeasSettingsEqual(a, b) || (a.highFrequency == b.highFrequency && a.lines == b.lines && a.unit == b.unit);
}

// For this and the following level-like records the unit alone decides; channel, averaging and
// weighting may change without separating the data.
bool MeasSettingsCompatible(const SpeedSettings& a, const SpeedSettings& b) { return a.unit == b.unit; }
bool MeasSettingsCompatible(const DcSettings& a, const DcSettings& b) { return a.unit == b.unit; }
bool MeasSettingsCompatible(const CenterLineSettings& a, const CenterLineSettings& b) { return a.unit == b.unit; }
bool MeasSettingsCompatible(const SoundLevelSettings& a, const SoundLevelSettings& b) { return a.unit == b.unit; }
bool MeasSettingsCompatible(const EqSoundLevelSettings& a, const EqSoundLevelSettings& b) {
  return a.unit == b.unit;
}

// The filter frequency, the sample count, the channel and the detector may differ; the sample rate
// and the unit may not.
bool MeasSettingsCompatible(const KloxSettings& a, const KloxSettings& b) {
  return a.kloxSampleRate == b.kloxSampleRate && a.unit == b.unit;
}

bool MeasSettingsCompatible(const Klox2Settings& a, const Klox2Settings& b) {
  return a.kloxSampleRate == b.kloxSampleRate && a.unit == b.unit;
}

// Revolutions, averages, averaging type and channel may differ as long as the order range and the
// unit agree.
bool MeasSettingsCompatible(const OrdaSettings& a, const OrdaSettings& b) {
  return a.orderRange == b.orderRange && a.unit == b.unit;
}

bool MeasSettingsCompatible(const FilteredOrbitSettings& a, const FilteredOrbitSettings& b) {
  return a.orderRange == b.orderRange && a.unit == b.unit;
}

bool MeasSettingsCompatible(const ApsSettings& a, const ApsSettings& b) {
  // The full equality is needed here for NaN: two records that both hold a NaN fixed frequency
  // pass only through it, since the == on the right fails for them. The order must agree even when
  // a fixed frequency is set, unlike for phase shift.
  return MeasSettingsEqual(a, b) || (a.unit == b.unit && a.order == b.order && a.fixedFrequency == b.fixedFrequency);
}

bool MeasSettingsCompatible(const FrfSettings& a, const FrfSettings& b) {
  return a.highFrequency == b.highFrequency && a.estimator == b.estimator && a.lines == b.lines;
}

bool MeasSettingsCompatible(const EnvStatSettings& a, const EnvStatSettings& b) {
  // The lower envelope frequency is left out, so moving it keeps the data together, while a new
  // upper one separates them.
  return a.envelopeHighFrequency == b.envelopeHighFrequency && a.unit == b.unit && a.detection == b.detection;
}

bool MeasSettingsCompatible(const EnvSpectrumSettings& a, const EnvSpectrumSettings& b) {
  return MeasSettingsEqual(a, b) || (a.envelopeHighFrequency == b.envelopeHighFrequency &&
                                     a.highFrequency == b.highFrequency && a.lines == b.lines && a.unit == b.unit);
}

bool MeasSettingsCompatible(const EnvTimeSettings& a, const EnvTimeSettings& b) {
  return a.envelopeHighFrequency == b.envelopeHighFrequency && a.unit == b.unit;
}

bool MeasSettingsCompatible(const OctaveSettings& a, const OctaveSettings& b) {
  // Weighting and averaging type may differ, but the bands themselves must be the same in fraction
  // and range.
  return a.bandFraction == b.bandFraction && a.bandRange == b.bandRange && a.unit == b.unit;
}

// All of its settings shape the data.
bool MeasSettingsCompatible(const KovanSettings& a, const KovanSettings& b) { return MeasSettingsEqual(a, b); }

bool MeasSettingsCompatible(const PhaseShiftSettings& a, const PhaseShiftSettings& b) {
  // Also lets through two records that are equal with a NaN fixed frequency, which the comparison
  // below would refuse.
  if (MeasSettingsEqual(a, b)) return true;
  // The order matters only while no fixed frequency is given. With 25.0 in both records, orders 1
  // and 2 are compatible; with 0.0 in both, they are not.
  return a.fixedFrequency == b.fixedFrequency && (a.fixedFrequency != 0.0 || a.order == b.order);
}

bool MeasSettingsCompatible(const OrderSpectrumSettings& a, const OrderSpectrumSettings& b) {
  return MeasSettingsEqual(a, b) || (a.unit == b.unit && a.maxOrder == b.maxOrder && a.lines == b.lines &&
                                     a.highFrequency == b.highFrequency && a.fullSpectrum == b.fullSpectrum);
}

// Data of these types can always be kept together.
bool MeasSettingsCompatible(const BinarySettings&, const BinarySettings&) { return true; }
bool MeasSettingsCompatible(const RecordSettings&, const RecordSettings&) { return true; }
bool MeasSettingsCompatible(const IrCameraSettings&, const IrCameraSettings&) { return true; }
bool MeasSettingsCompatible(const ImageSettings&, const ImageSettings&) { return true; }
bool MeasSettingsCompatible(const McsaSettings&, const McsaSettings&) { return true; }
bool MeasSettingsCompatible(const SeveritySettings&, const SeveritySettings&) { return true; }
// CompareSettings instantiates its callback for each record type that VisitSettings can hand over.
// A new record type therefore needs an overload here and one of MeasSettingsEqual, or the code
// does not compile.
bool MeasSettingsCompatible(const SourceRefSettings&, const SourceRefSettings&) { return true; }

bool MeasDef::IsCompatible(const MeasDef& a, const MeasDef& b) {
  // Must come first: equal definitions are compatible even for the types that are refused further
  // down.
  if (a == b) return true;
  // The source is not compared from here on, so definitions that differ only in source can be
  // compatible. The same holds for the id sets.
  if (a.type != b.type) return false;
  if (IsWrapper(a.type) && a.innerType != b.innerType) return false;
  // The duration of a density is left out, and so is that of min/max. Densities with durations 60
  // and 120 can share data if interval and bands agree.
  if (a.type == kMeasDensity && (a.innerParams.density.interval != b.innerParams.density.interval ||
                                 a.innerParams.density.bandsPerInterval != b.innerParams.density.bandsPerInterval))
    return false;
  const MeasType t = a.GetEffectiveMeasType();
  // Ir temperature and ultrasound keep data together only under equal definitions; an
  // unknown type has nothing to go by.
  if (t == kMeasIrTemperature || t == kMeasUltrasound || !IsKnownMeasType(t)) return false;
  return CompareSettings(a, b, [](const auto& x, const auto& y) { return MeasSettingsCompatible(x, y); });
}
