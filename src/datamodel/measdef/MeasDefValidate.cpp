/*
 * Checks the settings of a measurement definition against MeasDefLimits and lets the checks change
 * values in place when the options ask for correction. MeasDef::Validate settles the measurement
 * type first, then VisitSettings hands the settings record to the ValidateSettings overload for
 * its type. The overloads are built from small templates that rely on field names the records
 * share, with the record's defaults passed along as fallbacks. Results are joined with &= and not
 * &&, so one failed check does not keep later settings from being examined.
 */
#include "datamodel/measdef/MeasDefValidate.h"

#include <cfloat>

#include "datamodel/measdef/SampleRates.h"
#include "datamodel/measdef/SettingChecks.h"

namespace {

// Returns a reference to the shared default object, not a copy. Callers take the address of its
// fields in place, as in &Defaults<Record>().channel, which would not compile on a returned
// temporary.
template <class Record>
constexpr const Record& Defaults() {
  return kDefaultSettings<Record>;
}

// Block length and sample rate that the window checks of a spectrum record judge the
// window times by.
template <class Record>
int WindowBlock(const Record& record) {
  // The line count goes in here, not a frequency, and the result is used as the block length
  // argument of CheckWindow and CheckWindow2.
  return SampleRateForFmax(record.lines);
}
template <class Record>
int WindowRate(const Record& record) {
  // Reads highFrequency as it stands at the moment of the call. A record that checks its band
  // before its window therefore has the window judged by whatever value the band check left
  // behind.
  return SampleRateOfFmax(record.highFrequency);
}

// Band low frequency below band high frequency (settings 11 and 15).
template <class Record>
bool CheckBandOrder(Record& r, const ValidationOptions& options) {
  const Record& d = Defaults<Record>();
  // This is the free CheckOrder, which relates two settings to each other. The method
  // limits.CheckOrder, used for the order number of some records, is a different check. Both
  // fields go in by address, each with its identifier and default.
  return CheckOrder(kMeasParamLowFrequency, &r.lowFrequency, &d.lowFrequency, kMeasParamHighFrequency,
                    &r.highFrequency, &d.highFrequency, options);
}

// Envelope low frequency below envelope high frequency (settings 13 and 16).
template <class Record>
bool CheckEnvelopeOrder(Record& r, const ValidationOptions& options) {
  const Record& d = Defaults<Record>();
  return CheckOrder(kMeasParamEnvelopeLowFrequency, &r.envelopeLowFrequency, &d.envelopeLowFrequency,
                    kMeasParamEnvelopeHighFrequency, &r.envelopeHighFrequency, &d.envelopeHighFrequency, options);
}

// Holds each envelope edge against its own limits first and compares the two last, so the
// comparison works on edges that have already been through their single checks.
template <class Record>
bool CheckEnvelopeBand(Record& r, MeasType type, const ValidationOptions& options, const MeasDefLimits& limits) {
  const Record& d = Defaults<Record>();
  bool ok = limits.CheckDemodLowFrequency(type, &r.envelopeLowFrequency, &d.envelopeLowFrequency, options);
  ok &= limits.CheckDemodHighFrequency(type, &r.envelopeHighFrequency, &d.envelopeHighFrequency, options);
  ok &= CheckEnvelopeOrder(r, options);
  return ok;
}

// The two null pointers take the places of the second channel and its default, so only the first
// channel takes part.
template <class Record>
bool CheckOneChannel(Record& r, MeasType type, const ValidationOptions& options, const MeasDefLimits& limits) {
  return limits.CheckChannels(type, &r.channel, nullptr, &Defaults<Record>().channel, nullptr, options);
}

// Passes both channels in a single call, so the check sees them as a pair. FilteredOrbitSettings
// must not use this helper, because its two channels may be the same input.
template <class Record>
bool CheckTwoChannels(Record& r, MeasType type, const ValidationOptions& options, const MeasDefLimits& limits) {
  const Record& d = Defaults<Record>();
  return limits.CheckChannels(type, &r.channel, &r.secondChannel, &d.channel, &d.secondChannel, options);
}

template <class Record>
bool CheckUnitOf(Record& r, MeasType type, const ValidationOptions& options, const MeasDefLimits& limits) {
  // Unlike the channel and frequency checks, this one is given no default. It has only the type
  // and the options to go by.
  return limits.CheckUnit(type, &r.unit, options);
}

// The checks shared by the overall value, the time waveform, the orbit and the Smax
// records: band, sampling frequency, samples and unit. The channels differ.
template <class Record>
bool CheckTimeDomainBand(Record& r, MeasType type, const ValidationOptions& options, const MeasDefLimits& limits,
                         bool wideBand) {
  const Record& d = Defaults<Record>();
  bool ok = limits.CheckLowFrequency(type, &r.lowFrequency, &d.lowFrequency, options);
  // High frequency and sampling frequency are checked with sight of each other. This call gets the
  // address of a sampling frequency that has not had its own check yet. wideBand is true for
  // StatSettings and TimeSettings and false for the two-channel records.
  ok &= limits.CheckHighFrequency(type, &r.highFrequency, &d.highFrequency, options, wideBand, &r.samplingFrequency);
  ok &= CheckBandOrder(r, options);
  // Comes last because it takes the high frequency as a reference value, which by now has passed
  // through its own limits and the band order check. Moved up, it would judge the sampling
  // frequency by a value that may still change.
  ok &= limits.CheckSamplingFrequency(type, &r.samplingFrequency, &r.highFrequency, &d.samplingFrequency, options);
  return ok;
}

template <class Record>
bool CheckTimeDomainBlock(Record& r, MeasType type, const ValidationOptions& options, const MeasDefLimits& limits) {
  // Any non-zero triggerControl counts as triggered for the sample count check. Records without
  // this distinction go through CheckSamplesUntriggered, which passes a fixed false.
  bool ok = limits.CheckSamples(type, &r.sampleCount, &Defaults<Record>().sampleCount, options, r.triggerControl != 0);
  // Gets neither the record nor the options, so it cannot look at or alter the number of averages.
  // It holds the place of that setting in the sequence.
  ok &= MeasDefLimits::AcceptAny();  // averages
  ok &= CheckUnitOf(r, type, options, limits);
  return ok;
}

// Orbit and Smax records: two channels, the narrow band.
template <class Record>
bool CheckTwoChannelTimeDomain(Record& r, MeasType type, const ValidationOptions& options,
                               const MeasDefLimits& limits) {
  bool ok = CheckTimeDomainBand(r, type, options, limits, false);
  ok &= CheckTwoChannels(r, type, options, limits);
  ok &= CheckTimeDomainBlock(r, type, options, limits);
  return ok;
}

template <class Record>
bool CheckLinesOf(Record& r, MeasType type, const ValidationOptions& options, const MeasDefLimits& limits) {
  // The line count also feeds WindowBlock, so records that check both run this before CheckWindow.
  // Otherwise the window would be judged by a line count that is still unchecked.
  return limits.CheckLines(type, &r.lines, &Defaults<Record>().lines, options);
}

template <class Record>
bool CheckOverlapOf(Record& r, MeasType type, const ValidationOptions& options, const MeasDefLimits& limits) {
  return limits.CheckOverlap(type, &r.overlap, &Defaults<Record>().overlap, options);
}

// Low and high band with their order; the high band from its list (flag off).
template <class Record>
bool CheckListedBand(Record& r, MeasType type, const ValidationOptions& options, const MeasDefLimits& limits) {
  const Record& d = Defaults<Record>();
  bool ok = limits.CheckLowFrequency(type, &r.lowFrequency, &d.lowFrequency, options);
  // The null pointer stands where CheckTimeDomainBand passes the record's sampling frequency: for
  // a listed band no sampling frequency takes part.
  ok &= limits.CheckHighFrequency(type, &r.highFrequency, &d.highFrequency, options, false, nullptr);
  ok &= CheckBandOrder(r, options);
  return ok;
}

// Takes the count by reference and passes its address on, so a change made by the check lands in
// the record itself and not in a local copy.
bool CheckSamplesUntriggered(std::int32_t& count, const std::int32_t& fallback, MeasType type,
                             const ValidationOptions& options, const MeasDefLimits& limits) {
  return limits.CheckSamples(type, &count, &fallback, options, false);
}

// A signed 16-bit count checked as the unsigned count it is stored as (a negative
// count reads as a large one).
template <class Check>
bool CheckAsUnsigned16(std::int16_t& value, std::int16_t fallback, Check check) {
  // The checks work through pointers to unsigned 16-bit values, so the field is copied into one
  // instead of being aliased. A stored -1 is checked as 65535 and -32768 as 32768, while 0 to
  // 32767 stay as they are. The default is converted the same way.
  auto stored = static_cast<std::uint16_t>(value);
  const auto storedFallback = static_cast<std::uint16_t>(fallback);
  const bool ok = check(&stored, &storedFallback);
  // Written back whether or not the check succeeded, so a value the check replaced reaches the
  // record. An untouched value returns to what it was: 65535 becomes -1 again.
  value = static_cast<std::int16_t>(stored);
  return ok;
}

}  // namespace

// The pretrigger time may not exceed the recording length. A length of 10 minutes gives a maximum
// of 10, while a length of 0 or below sets no bound of its own and yields FLT_MAX, the largest
// finite float.
float MaxPretriggerMinutes(const AcqExtraParams& extra) {
  return extra.lengthMinutes > 0.0f ? extra.lengthMinutes : FLT_MAX;
}

// ---- Records

bool ValidateSettings(StatSettings& r, MeasType type, const ValidationOptions& options, const MeasDefLimits& limits) {
  // Apart from this check, the sequence is the same as for TimeSettings. Detection is judged
  // without the measurement type.
  bool ok = limits.CheckDetection(&r.detection, &Defaults<StatSettings>().detection, options);
  ok &= CheckTimeDomainBand(r, type, options, limits, true);
  ok &= CheckOneChannel(r, type, options, limits);
  ok &= CheckTimeDomainBlock(r, type, options, limits);
  return ok;
}

bool ValidateSettings(TimeSettings& r, MeasType type, const ValidationOptions& options, const MeasDefLimits& limits) {
  bool ok = CheckTimeDomainBand(r, type, options, limits, true);
  ok &= CheckOneChannel(r, type, options, limits);
  ok &= CheckTimeDomainBlock(r, type, options, limits);
  return ok;
}

bool ValidateSettings(OrbitSettings& r, MeasType type, const ValidationOptions& options, const MeasDefLimits& limits) {
  return CheckTwoChannelTimeDomain(r, type, options, limits);
}

bool ValidateSettings(SmaxSettings& r, MeasType type, const ValidationOptions& options, const MeasDefLimits& limits) {
  return CheckTwoChannelTimeDomain(r, type, options, limits);
}

bool ValidateSettings(SpectrumSettings& r, MeasType type, const ValidationOptions& options,
                      const MeasDefLimits& limits) {
  const SpectrumSettings& d = Defaults<SpectrumSettings>();
  bool ok = CheckOneChannel(r, type, options, limits);
  ok &= CheckLinesOf(r, type, options, limits);
  ok &= MeasDefLimits::AcceptAny();  // averages
  ok &= CheckOverlapOf(r, type, options, limits);
  ok &= CheckUnitOf(r, type, options, limits);
  ok &= limits.CheckWindow(options, &r.window, WindowBlock(r), WindowRate(r));
  // The second window is looked at only for a full spectrum. With fullSpectrum at 0 its value is
  // left as it is, even if it is out of range.
  if (r.fullSpectrum != 0) ok &= limits.CheckWindow2(options, &r.secondWindow, WindowBlock(r), WindowRate(r));
  // Zoom counts only when the full spectrum is off. With zoom 1 and fullSpectrum 0 the centre
  // frequency branch runs; with zoom 1 and fullSpectrum 1 the ordinary low and high band is
  // checked and zoomCenter is not examined.
  if (r.zoom == 0 || r.fullSpectrum != 0) {
    ok &= limits.CheckLowFrequency(type, &r.lowFrequency, &d.lowFrequency, options);
    ok &= limits.CheckHighFrequency(type, &r.highFrequency, &d.highFrequency, options, true, nullptr);
    ok &= CheckBandOrder(r, options);
  } else {
    // A zoomed band is described by its centre and highFrequency, so lowFrequency and the band
    // order are not checked in this branch, and highFrequency goes to a separate check from the
    // one used above.
    ok &= limits.CheckCentreFrequency(&r.zoomCenter, &d.zoomCenter, options);
    ok &= limits.CheckShortHighFrequency(&r.highFrequency, &d.highFrequency, options);
  }
  return ok;
}

bool ValidateSettings(Spectrum2Settings& r, MeasType type, const ValidationOptions& options,
                      const MeasDefLimits& limits) {
  // Band and lines are checked ahead of the window check at the end, which derives its block
  // length and rate from lines and highFrequency.
  bool ok = CheckListedBand(r, type, options, limits);
  ok &= CheckTwoChannels(r, type, options, limits);
  ok &= CheckLinesOf(r, type, options, limits);
  ok &= MeasDefLimits::AcceptAny();  // averages
  ok &= CheckOverlapOf(r, type, options, limits);
  ok &= CheckUnitOf(r, type, options, limits);
  ok &= limits.CheckWindow(options, &r.window, WindowBlock(r), WindowRate(r));
  return ok;
}

bool ValidateSettings(SpeedSettings& r, MeasType type, const ValidationOptions& options, const MeasDefLimits& limits) {
  bool ok = CheckOneChannel(r, type, options, limits);
  ok &= MeasDefLimits::AcceptAny();  // averages
  ok &= CheckUnitOf(r, type, options, limits);
  return ok;
}

bool ValidateSettings(DcSettings& r, MeasType type, const ValidationOptions& options, const MeasDefLimits& limits) {
  bool ok = CheckOneChannel(r, type, options, limits);
  ok &= CheckUnitOf(r, type, options, limits);
  return ok;
}

bool ValidateSettings(KloxSettings& r, MeasType type, const ValidationOptions& options, const MeasDefLimits& limits) {
  const KloxSettings& d = Defaults<KloxSettings>();
  // The filter frequency is a single value and not a band edge, so no order check follows it.
  bool ok = limits.CheckKloxLowFrequency(type, &r.filterFrequency, &d.filterFrequency, options);
  ok &= limits.CheckKloxSampling(type, &r.kloxSampleRate, &d.kloxSampleRate, options);
  ok &= CheckOneChannel(r, type, options, limits);
  ok &= CheckSamplesUntriggered(r.sampleCount, d.sampleCount, type, options, limits);
  ok &= CheckUnitOf(r, type, options, limits);
  return ok;
}

// Runs the same checks as the KloxSettings overload, with a channel pair in place of the single
// channel. A change to the filter, sampling or sample count rules usually concerns both.
bool ValidateSettings(Klox2Settings& r, MeasType type, const ValidationOptions& options, const MeasDefLimits& limits) {
  const Klox2Settings& d = Defaults<Klox2Settings>();
  bool ok = limits.CheckKloxLowFrequency(type, &r.filterFrequency, &d.filterFrequency, options);
  ok &= limits.CheckKloxSampling(type, &r.kloxSampleRate, &d.kloxSampleRate, options);
  ok &= CheckTwoChannels(r, type, options, limits);
  ok &= CheckSamplesUntriggered(r.sampleCount, d.sampleCount, type, options, limits);
  ok &= CheckUnitOf(r, type, options, limits);
  return ok;
}

bool ValidateSettings(OrdaSettings& r, MeasType type, const ValidationOptions& options, const MeasDefLimits& limits) {
  bool ok = CheckOneChannel(r, type, options, limits);
  ok &= MeasDefLimits::AcceptAny();  // averages
  ok &= CheckUnitOf(r, type, options, limits);
  // The setting behind the resolution check is the number of revolutions; this record has no
  // separate resolution value checked here.
  ok &= limits.CheckResolution(&r.revolutions, &Defaults<OrdaSettings>().revolutions, options);
  return ok;
}

bool ValidateSettings(ApsSettings& r, MeasType type, const ValidationOptions& options, const MeasDefLimits& limits) {
  const ApsSettings& d = Defaults<ApsSettings>();
  bool ok = CheckOneChannel(r, type, options, limits);
  ok &= MeasDefLimits::AcceptAny();  // averages
  ok &= CheckUnitOf(r, type, options, limits);
  // This is the limit check for a single order number, not the free CheckOrder that compares two
  // settings. Order, revolutions and fixed frequency are all checked unconditionally here, whereas
  // PhaseShiftSettings checks its order only in some cases.
  ok &= limits.CheckOrder(&r.order, &d.order, options);
  ok &= limits.CheckResolution(&r.revolutions, &d.revolutions, options);
  ok &= limits.CheckFrequency(&r.fixedFrequency, &d.fixedFrequency, options);
  return ok;
}

bool ValidateSettings(FrfSettings& r, MeasType type, const ValidationOptions& options, const MeasDefLimits& limits) {
  const FrfSettings& d = Defaults<FrfSettings>();
  // Only the upper edge is checked for this record, so there is no low frequency and no band order
  // to verify. It comes before the two window checks because WindowRate reads it.
  bool ok = limits.CheckHighFrequency(type, &r.highFrequency, &d.highFrequency, options, false, nullptr);
  ok &= CheckTwoChannels(r, type, options, limits);
  ok &= CheckLinesOf(r, type, options, limits);
  ok &= MeasDefLimits::AcceptAny();  // averages
  ok &= CheckOverlapOf(r, type, options, limits);
  ok &= limits.CheckResultType(&r.estimator, &d.estimator, options);
  ok &= limits.CheckWindow(options, &r.window, WindowBlock(r), WindowRate(r));
  // Both windows are checked in every case here, without the fullSpectrum condition that
  // SpectrumSettings puts on its second one. They share the same block length and rate.
  ok &= limits.CheckWindow2(options, &r.secondWindow, WindowBlock(r), WindowRate(r));
  return ok;
}

bool ValidateSettings(EnvStatSettings& r, MeasType type, const ValidationOptions& options,
                      const MeasDefLimits& limits) {
  const EnvStatSettings& d = Defaults<EnvStatSettings>();
  bool ok = limits.CheckDetection(&r.detection, &d.detection, options);
  // The band of this record is the envelope band, so CheckTimeDomainBand with its sampling
  // frequency does not come into play.
  ok &= CheckEnvelopeBand(r, type, options, limits);
  ok &= CheckOneChannel(r, type, options, limits);
  ok &= CheckSamplesUntriggered(r.sampleCount, d.sampleCount, type, options, limits);
  ok &= CheckUnitOf(r, type, options, limits);
  ok &= MeasDefLimits::AcceptAny();  // averages
  return ok;
}

bool ValidateSettings(EnvSpectrumSettings& r, MeasType type, const ValidationOptions& options,
                      const MeasDefLimits& limits) {
  const EnvSpectrumSettings& d = Defaults<EnvSpectrumSettings>();
  // This record holds two bands: the envelope band checked here and the band of the resulting
  // spectrum checked next. Each is ordered within itself, and nothing here relates one to the
  // other.
  bool ok = CheckEnvelopeBand(r, type, options, limits);
  ok &= limits.CheckEnvelopedLowFrequency(type, &r.lowFrequency, &d.lowFrequency, options);
  ok &= limits.CheckRange13(type, &r.highFrequency, &d.highFrequency, options);
  // CheckBandOrder compares the same two fields but would name them as the ordinary low and high
  // frequency. The direct call passes the identifiers that belong to the enveloped spectrum
  // instead.
  ok &= CheckOrder(kMeasParamEnvelopedLowFrequency, &r.lowFrequency, &d.lowFrequency, kMeasParamEnvelopedRange,
                   &r.highFrequency, &d.highFrequency, options);
  ok &= CheckOneChannel(r, type, options, limits);
  ok &= CheckLinesOf(r, type, options, limits);
  ok &= CheckUnitOf(r, type, options, limits);
  ok &= limits.CheckWindow(options, &r.window, WindowBlock(r), WindowRate(r));
  ok &= MeasDefLimits::AcceptAny();  // averages
  ok &= CheckOverlapOf(r, type, options, limits);
  return ok;
}

bool ValidateSettings(EnvTimeSettings& r, MeasType type, const ValidationOptions& options,
                      const MeasDefLimits& limits) {
  bool ok = CheckEnvelopeBand(r, type, options, limits);
  ok &= CheckOneChannel(r, type, options, limits);
  ok &= CheckSamplesUntriggered(r.sampleCount, Defaults<EnvTimeSettings>().sampleCount, type, options, limits);
  ok &= CheckUnitOf(r, type, options, limits);
  return ok;
}

bool ValidateSettings(CenterLineSettings& r, MeasType type, const ValidationOptions& options,
                      const MeasDefLimits& limits) {
  bool ok = CheckTwoChannels(r, type, options, limits);
  ok &= CheckUnitOf(r, type, options, limits);
  return ok;
}

// The channel is the only setting checked; unlike most other single-channel records, this one has
// no unit check.
bool ValidateSettings(BinarySettings& r, MeasType type, const ValidationOptions& options,
                      const MeasDefLimits& limits) {
  return CheckOneChannel(r, type, options, limits);
}

bool ValidateSettings(OctaveSettings& r, MeasType type, const ValidationOptions& options,
                      const MeasDefLimits& limits) {
  bool ok = CheckOneChannel(r, type, options, limits);
  ok &= CheckUnitOf(r, type, options, limits);
  return ok;
}

bool ValidateSettings(SoundLevelSettings& r, MeasType type, const ValidationOptions& options,
                      const MeasDefLimits& limits) {
  bool ok = CheckOneChannel(r, type, options, limits);
  ok &= CheckUnitOf(r, type, options, limits);
  return ok;
}

bool ValidateSettings(EqSoundLevelSettings& r, MeasType type, const ValidationOptions& options,
                      const MeasDefLimits& limits) {
  bool ok = CheckOneChannel(r, type, options, limits);
  ok &= CheckUnitOf(r, type, options, limits);
  return ok;
}

bool ValidateSettings(CepstrumSettings& r, MeasType type, const ValidationOptions& options,
                      const MeasDefLimits& limits) {
  bool ok = CheckListedBand(r, type, options, limits);
  ok &= CheckOneChannel(r, type, options, limits);
  ok &= CheckLinesOf(r, type, options, limits);
  ok &= MeasDefLimits::AcceptAny();  // averages
  ok &= CheckOverlapOf(r, type, options, limits);
  ok &= CheckUnitOf(r, type, options, limits);
  ok &= limits.CheckWindow(options, &r.window, WindowBlock(r), WindowRate(r));
  return ok;
}

bool ValidateSettings(KovanSettings& r, MeasType type, const ValidationOptions& options, const MeasDefLimits& limits) {
  const KovanSettings& d = Defaults<KovanSettings>();
  bool ok = CheckOneChannel(r, type, options, limits);
  // The velocity and acceleration checks take no measurement type, so their limits cannot vary
  // with it. Only the channel check uses the type.
  ok &= limits.CheckVelocityLowFrequency(&r.velocityLowFrequency, &d.velocityLowFrequency, options);
  ok &= limits.CheckVelocityMultiplier(&r.velocityMultiplier, &d.velocityMultiplier, options);
  ok &= limits.CheckAccelerationLowFrequency(&r.accelerationLowFrequency, &d.accelerationLowFrequency, options);
  ok &= limits.CheckAccelerationMultiplier(&r.accelerationMultiplier, &d.accelerationMultiplier, options);
  return ok;
}

bool ValidateSettings(PhaseShiftSettings& r, MeasType type, const ValidationOptions& options,
                      const MeasDefLimits& limits) {
  const PhaseShiftSettings& d = Defaults<PhaseShiftSettings>();
  bool ok = CheckTwoChannels(r, type, options, limits);
  ok &= MeasDefLimits::AcceptAny();  // averages
  // Must stay ahead of the order check: the condition below reads fixedFrequency as this call
  // leaves it, so a changed value can decide whether the order is examined at all.
  ok &= limits.CheckFrequency(&r.fixedFrequency, &d.fixedFrequency, options);
  // The measurement follows the order while the fixed frequency is 0, so the order
  // must be valid then too.
  if (r.fixedFrequency == 0.0 || r.fixedFrequency > r.order) ok &= limits.CheckOrder(&r.order, &d.order, options);
  ok &= limits.CheckResolution(&r.revolutions, &d.revolutions, options);
  return ok;
}

// Neither the type nor the limits are used, hence the unnamed parameters. They stay in the
// signature so that the visitor in MeasDef::Validate can call all record overloads alike.
bool ValidateSettings(RecordSettings& r, MeasType, const ValidationOptions& options, const MeasDefLimits&) {
  bool ok = r.recording.ValidateSampleRate(options);
  // The pretrigger maximum is computed from the recording length before Validate starts, so a
  // length changed inside Validate does not alter the maximum used for this call.
  ok &= r.extra.Validate(options, MaxPretriggerMinutes(r.extra));
  return ok;
}

bool ValidateSettings(FilteredOrbitSettings& r, MeasType type, const ValidationOptions& options,
                      const MeasDefLimits& limits) {
  const FilteredOrbitSettings& d = Defaults<FilteredOrbitSettings>();
  // Each channel alone: both may be the same input.
  bool ok = limits.CheckChannels(type, &r.channel, nullptr, &d.channel, nullptr, options);
  // The first channel and its default are null this time, so this call cannot compare the second
  // channel with the first.
  ok &= limits.CheckChannels(type, nullptr, &r.secondChannel, nullptr, &d.secondChannel, options);
  ok &= MeasDefLimits::AcceptAny();  // averages
  ok &= CheckUnitOf(r, type, options, limits);
  return ok;
}

bool ValidateSettings(OrderSpectrumSettings& r, MeasType type, const ValidationOptions& options,
                      const MeasDefLimits& limits) {
  const OrderSpectrumSettings& d = Defaults<OrderSpectrumSettings>();
  bool ok = limits.CheckHighFrequency(type, &r.highFrequency, &d.highFrequency, options, false, nullptr);
  ok &= CheckOneChannel(r, type, options, limits);
  ok &= MeasDefLimits::AcceptAny();  // averages
  ok &= CheckUnitOf(r, type, options, limits);
  ok &= CheckLinesOf(r, type, options, limits);
  ok &= limits.CheckOrders(&r.maxOrder, &d.maxOrder, options);
  // Relates the highest order to the line count, so it runs after both have had their own checks.
  // Both are passed by address with their defaults.
  ok &= CheckAtLeastFourTimes(kMeasParamOrders, &r.maxOrder, &d.maxOrder, kMeasParamLines, &r.lines, &d.lines,
                              options);
  // The order spectrum has no block of its own: the timed window kinds do not apply.
  ok &= limits.CheckWindow(options, &r.window, 0, 0);
  return ok;
}

bool ValidateSettings(McsaSettings& r, MeasType type, const ValidationOptions& options, const MeasDefLimits& limits) {
  const McsaSettings& d = Defaults<McsaSettings>();
  // Any non-zero threePhase makes all three channels count, and they are checked together without
  // defaults. Otherwise only the first channel is checked and the other two are left unexamined.
  bool ok = r.threePhase != 0 ? limits.CheckThreeChannels(type, &r.channel, &r.secondChannel, &r.thirdChannel, options)
                              : CheckOneChannel(r, type, options, limits);
  // polePairs and rotorBars are signed in the record while their checks expect unsigned values, so
  // both take the detour through CheckAsUnsigned16. A negative count thus meets the upper limit
  // rather than the lower one.
  ok &= CheckAsUnsigned16(r.polePairs, d.polePairs, [&](std::uint16_t* value, const std::uint16_t* fallback) {
    return limits.CheckPoles(value, fallback, options);
  });
  ok &= CheckAsUnsigned16(r.rotorBars, d.rotorBars, [&](std::uint16_t* value, const std::uint16_t* fallback) {
    return limits.CheckRotorBars(value, fallback, options);
  });
  ok &= limits.CheckLineFrequency(&r.lineFrequency, &d.lineFrequency, options);
  ok &= limits.CheckSpeedFrequency(&r.speedFrequency, &d.speedFrequency, options);
  return ok;
}

// Works on the parameters of the wrapper, not on a settings record. It takes no measurement type,
// so its three-argument form is called directly by MeasDef::Validate and is never chosen by the
// visitor's four-argument call.
bool ValidateSettings(DensityParams& params, const ValidationOptions& options, const MeasDefLimits& limits) {
  const DensityParams& d = Defaults<DensityParams>();
  bool ok = limits.CheckBandsPerInterval(&params.bandsPerInterval, &d.bandsPerInterval, options);
  ok &= limits.CheckDuration(&params.duration, &d.duration, options);
  return ok;
}

bool ValidateSettings(MinMaxParams& params, const ValidationOptions& options, const MeasDefLimits& limits) {
  // The duration is the only parameter checked for this wrapper; the density wrapper additionally
  // checks its bands per interval.
  return limits.CheckDuration(&params.duration, &Defaults<MinMaxParams>().duration, options);
}

// ---- The definition

bool MeasDef::Validate(const ValidationOptions* options, const MeasDefLimits* limits) {
  // A manual entry is accepted before the pointers are looked at, so it passes even with null
  // options or null limits.
  if (IsManualEntry()) return true;
  // Without options there is nowhere to report to, so the result is a plain false. Missing limits,
  // on the next line, can still be reported as an unchecked definition.
  if (options == nullptr) return false;
  if (limits == nullptr) return ReportViolation(*options, SettingViolation(kViolationUnchecked));

  bool ok = true;
  // Density and min/max definitions wrap an inner measurement. Both flags are taken before SetType
  // can run, so the rest of this block keeps following the type the definition came in with.
  const bool wrapper = type == kMeasDensity || type == kMeasMinMax;
  if (wrapper) {
    const bool density = type == kMeasDensity;
    // Each wrapper has its own set of permitted inner types. When correcting, a wrong one leads to
    // SetType with kMeasStat for density or kMeasSpectrum for min/max; otherwise it is reported.
    // In both cases ok is already false, so the caller gets false even after a replacement.
    if (!(density ? MeasTypeIsDensityInner(innerType) : MeasTypeIsMinMaxInner(innerType))) {
      ok = false;
      if (options->correct)
        SetType(density ? kMeasStat : kMeasSpectrum, {}, false, options->unitSystem);
      else
        ReportViolation(*options, SettingViolation(kViolationNotAllowed, kMeasParamInnerType));
    }
    // Only the parameters of the wrapper in use are checked. This happens even if the inner type
    // was rejected just above, so a wrong type does not hide a wrong duration.
    ok &= density ? ValidateSettings(innerParams.density, *options, *limits)
                  : ValidateSettings(innerParams.minMax, *options, *limits);
  }

  // Fetched only now, because SetType above may have changed the type. The record checks below
  // must use the type that is valid after the correction.
  const MeasType effective = GetEffectiveMeasType();
  // A wrapper is no valid effective type either, so one wrapper inside another is refused here.
  if (!IsKnownMeasType(effective) || effective == kMeasDensity || effective == kMeasMinMax) {
    // A wrapper's wrong inner type has been dealt with above.
    if (wrapper) return false;
    // With correction on, an unusable type has no settings worth keeping: the whole definition is
    // replaced by the default. It returns true at once, without running the record checks on that
    // default.
    if (options->correct) {
      *this = Default();
      return true;
    }
    return ReportViolation(*options, SettingViolation(kViolationNotAllowed, kMeasParamType));
  }
  // The generic lambda picks the ValidateSettings overload by the record's static type. A record
  // type that VisitSettings passes here without a matching overload fails to compile, so a new one
  // needs its overload first.
  VisitSettings([&](auto& record) { ok &= ValidateSettings(record, effective, *options, *limits); });
  return ok;
}

bool MeasDef::ValidateUnit(const ValidationOptions* options, const MeasDefLimits* limits) {
  // A definition without a unit has nothing to check and passes, even with null options. That is
  // why the pointer is tested before the options.
  m7100::Unit* unit = GetUnit();
  if (unit == nullptr) return true;
  if (options == nullptr) return false;
  if (limits == nullptr) return ReportViolation(*options, SettingViolation(kViolationUnchecked));
  // The effective type is used, as in Validate, so for a wrapper the unit is not judged by the
  // wrapper's own type. The unit is passed by pointer into the definition and can be corrected in
  // place.
  return limits->CheckUnit(GetEffectiveMeasType(), unit, *options);
}
