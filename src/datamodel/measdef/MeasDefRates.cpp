// Sample rates, bands, derived quantities and channel lists of MeasDef. Settings read
// from a file may hold 0 or NaN where a rate, a band or a line count belongs: every
// quotient below checks its divisor and gives 0 instead of dividing by it.

#include <algorithm>
#include <climits>
#include <cmath>
#include <initializer_list>

#include "datamodel/measdef/MeasDef.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "datamodel/measdef/SampleRates.h"

namespace {

// Works out from the stored settings what a measurement needs and yields: sampling rates, band
// limits, block duration, number and spacing of result values, and the channels involved. The
// methods branch on the effective type and read settings through pointer getters, where null means
// the type has no such setting. GetSampleRate is the root of the rate calculations, and block
// duration, abscissa step and decimation build on it. A zoomed spectrum passes through AdjustZoom
// first, so that rate, centre and start frequency agree on one band. Results are computed afresh
// on each call; FixSamplingFrequency and ClampHighFrequency are the two methods that write
// settings.
constexpr int kMaxLimitedRate = 819200;
constexpr double kTopZoomFrequency = 90000.0;

bool IsOneOf(MeasType type, std::initializer_list<MeasType> types) {
  return std::find(types.begin(), types.end(), type) != types.end();
}

// The types whose sampling frequency setting can raise the rate in GetSampleRate. The range
// choices and the high band tests use the same set, so a type added here changes those answers
// too.
bool HasHighFrequencyBand(MeasType t) {
  return IsOneOf(t, {kMeasStat, kMeasTime, kMeasOrbit, kMeasSmax, kMeasComplexSmax});
}

// Truncation toward zero that stays defined for NaN (0) and for values outside int.
int TruncToInt(double x) {
  // NaN has to go first: both comparisons below are false for it, and it would reach the cast,
  // which is undefined for NaN.
  if (std::isnan(x)) return 0;
  if (x >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (x <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(x);
}

// Used for counts, so a negative value becomes 0 rather than staying negative, and one above
// INT_MAX stops there.
int ClampToInt(std::int64_t x) {
  return static_cast<int>(std::clamp<std::int64_t>(x, 0, INT_MAX));
}

// a / b, or 0 when b is not a positive number or the quotient is no finite number.
double Ratio(double a, double b) {
  // Written as a negated comparison so that a NaN divisor is caught as well; b <= 0.0 would let it
  // through.
  if (!(b > 0.0)) return 0.0;
  const double q = a / b;
  return std::isfinite(q) ? q : 0.0;
}

// Only the rate is wanted, so the rounded band is dropped. The rate stays 0 if RoundUpFmaxFloat
// writes none.
int RateOfFmax(const float* fmax) {
  float band = 0.0f;
  int rate = 0;
  RoundUpFmaxFloat(fmax, band, rate);
  return rate;
}

// The setting, 0 when absent or not a number.
float Value(const float* p) { return p != nullptr && !std::isnan(*p) ? *p : 0.0f; }

// The band of a zoomed spectrum: its adjusted centre and half its width.
struct ZoomBand {
  double centre = 0.0;
  // Half the width in Hz; it stays 0 when AdjustZoom finds no usable line spacing.
  double half = 0.0;
};

// Snaps the stored centre to a whole line, then shifts it so the band stays between 0 and
// kTopZoomFrequency. With 1600 lines over 1600 Hz the spacing is 1 and half the width 800: a
// centre of 1000.4 becomes 1000, 500 is raised to 800 so that the band starts at 0, and 89900 is
// lowered to 89200.
ZoomBand AdjustZoom(const SpectrumSettings& s) {
  ZoomBand band{s.zoomCenter, 0.0};
  const int n = s.lines;
  const double df = Ratio(s.highFrequency, n);
  if (!(df > 0.0) || std::isnan(band.centre)) return band;  // no lines or no band: the centre as stored
  // An odd line count rounds up, so 5 lines give a half of 3 spacings. The sum is made in 64 bits
  // because n + 1 would overflow an int at its largest value.
  band.half = static_cast<double>((std::int64_t{n} + 1) / 2) * df;
  // Adding 0.5 and truncating rounds to the nearest line for a positive centre. A negative centre
  // rounds differently, but the next test replaces it anyway.
  const double c = std::trunc(band.centre / df + 0.5) * df;
  if (c - band.half < 0.0)
    band.centre = band.half;
  else if (n * df + (c - band.half) > kTopZoomFrequency)
    band.centre = kTopZoomFrequency - band.half;
  else
    band.centre = c;
  return band;
}

// A full spectrum is tested first because it mirrors the band around 0 and starts at minus the
// upper frequency. Otherwise a zoomed band starts below its adjusted centre, and a plain one at 0.
double SpectrumStart(const SpectrumSettings& s, bool zoomed) {
  if (s.fullSpectrum != 0) return -static_cast<double>(s.highFrequency);
  if (zoomed) {
    const ZoomBand band = AdjustZoom(s);
    return band.centre - band.half;
  }
  return 0.0;
}

// The board of a record measurement: the channel setup's board word. A word that names
// no board whose channel numbers fit a byte names none.
bool RecordBoard(const RecordSettings& r, int& board) {
  // Channel numbers are board * 4 + input, so board 63 with input 3 gives 255, the last value a
  // byte can hold. The output is left untouched on failure, which GetRecordBoard and the
  // collectors rely on by testing the result.
  if (r.recording.tailWord < 0 || r.recording.tailWord > 63) return false;
  board = r.recording.tailWord;
  return true;
}

// The level trigger's AC input counts as the record's tacho input when the trigger
// mode is 2.
bool RecordTachoInput(const RecordSettings& r, int& input) {
  // The slot limit keeps a stray trigger channel from being turned into a channel number of the
  // next board. On failure the caller's value stays as it was.
  if (r.extra.triggerMode != 2 || r.extra.triggerChannel >= kAcChannelSlots) return false;
  input = r.extra.triggerChannel;
  return true;
}

// Lets one collector fill either container: push_back is chosen where it exists, otherwise insert.
// A vector keeps the order of adding and any duplicates, while a set sorts the channels and drops
// repeats.
template <class List>
void Add(List& list, int channel) {
  if constexpr (requires { list.push_back(std::uint8_t{}); })
    list.push_back(static_cast<std::uint8_t>(channel));
  else
    list.insert(static_cast<std::uint8_t>(channel));
}

// Reads the channels in index order and stops at the first missing one, so a later index is not
// asked for after a gap.
template <class List>
void AddSettingsChannels(const MeasDef& def, List& list) {
  for (unsigned i = 0; i < 3; ++i) {
    const std::uint8_t* channel = def.GetChannelPtrByIndexConst(i);
    if (channel == nullptr) break;
    Add(list, *channel);
  }
}

// The list is cleared before anything else, so an unusable board leaves it empty rather than
// stale. A record builds its numbers from the board and its switched-on inputs; other AC types
// take them from their channel settings.
template <class List>
void CollectAcChannels(const MeasDef& def, List& list) {
  list.clear();
  const MeasType t = def.GetEffectiveMeasType();
  if (t == kMeasUltrasound) {
    // Ultrasound is handled ahead of the general AC case and reports channel 0 without looking at
    // the settings.
    Add(list, 0);
  } else if (t == kMeasRecord) {
    const RecordSettings& r = def.settings.record;
    int board = 0;
    if (!RecordBoard(r, board)) return;
    for (int i = 0; i < kAcChannelSlots; ++i) {
      if (r.recording.acOn[i] != 0) Add(list, board * 4 + i);
    }
    int tacho = 0;
    // The tacho input is added even when its own slot is off. If the slot is on as well, a vector
    // receives the number twice, and a set once.
    if (RecordTachoInput(r, tacho)) Add(list, board * 4 + tacho);
  } else if (def.IsAcSignal()) {
    AddSettingsChannels(def, list);
  }
}

// The DC counterpart of CollectAcChannels: a record lists its switched-on DC inputs on the same
// board numbering, and the other types counted by IsDc list their channel settings.
template <class List>
void CollectDcChannels(const MeasDef& def, List& list) {
  list.clear();
  const MeasType t = def.GetEffectiveMeasType();
  if (t == kMeasRecord) {
    const RecordSettings& r = def.settings.record;
    int board = 0;
    if (!RecordBoard(r, board)) return;
    for (int i = 0; i < kDcChannelSlots; ++i) {
      if (r.recording.dcOn[i] != 0) Add(list, board * 4 + i);
    }
  } else if (def.IsDc()) {
    AddSettingsChannels(def, list);
  }
}

template <class List>
void CollectSpeedChannels(const MeasDef& def, List& list) {
  list.clear();
  // Every type other than speed ends here with the cleared list.
  if (!def.IsSpeed()) return;
  if (const std::uint8_t* channel = def.GetChannelPtrConst()) Add(list, *channel);
}

}  // namespace

// ---- Octave helpers

int MeasDef::GetOctaveSampleRate() const {
  // A type without an octave range is treated like range code 0 instead of failing.
  const std::uint32_t* range = GetOctaveRangePtrConst();
  return OctaveSampleRate(range != nullptr ? *range : 0);
}

namespace {

// Maps the stored fraction code to a band count: code 2 gives 12 bands in an octave. Code 0 and
// unknown codes give 1, a neutral factor for GetValueCount.
int BandsPerOctave(std::uint32_t fraction) {
  switch (fraction) {
    case 1: return 3;
    case 2: return 12;
    case 3: return 24;
    default: return 1;
  }
}

}  // namespace

int MeasDef::GetOctaveBandsPerOctave() const {
  return GetEffectiveMeasType() == kMeasOctave ? BandsPerOctave(settings.octave.bandFraction) : 1;
}

int MeasDef::GetLevelBandsPerOctave() const {
  return GetEffectiveMeasType() == kMeasSoundLevel ? BandsPerOctave(settings.soundLevel.bandFraction) : 1;
}

int MeasDef::GetEqLevelBandsPerOctave() const {
  return GetEffectiveMeasType() == kMeasEqSoundLevel ? BandsPerOctave(settings.eqSoundLevel.bandFraction) : 1;
}

std::int64_t GetBlockLength(const EqSoundLevelSettings& record) {
  // The interval counts seconds, as GetBlockDuration returns it unchanged. Widening before the
  // multiplication keeps a long interval from overflowing 32 bits.
  return static_cast<std::int64_t>(record.interval) * kBaseSampleRate;
}

std::int64_t GetBlockLength(const OctaveSettings& record) {
  // The block doubles with each further octave band: 1 band gives 8 samples, 10 bands give 8 << 9
  // = 4096. The shift requires OctaveBandCount to be at least 1.
  return std::int64_t{8} << (OctaveBandCount(record.bandRange) - 1);
}

// One second of samples, matching the fixed duration of 1.0 in GetBlockDuration.
std::int64_t GetBlockLength(const SoundLevelSettings&) { return kBaseSampleRate; }

// ---- Sample rates

int MeasDef::GetSampleRate() const {
  // Starts from kBaseSampleRate, which stands for types without a case of their own. The band then
  // decides the rate, and for some types a larger sampling frequency setting raises it at the end.
  const MeasType t = GetEffectiveMeasType();
  int rate = kBaseSampleRate;
  switch (t) {
    case kMeasStat:
    case kMeasTime:
    case kMeasOrbit:
    case kMeasSmax:
    case kMeasComplexSmax:
    case kMeasSpectrum2:
    case kMeasFrf:
    case kMeasCepstrum: rate = RateOfFmax(GetHighFrequencyPtrConst()); break;
    case kMeasSpectrum: {
      const SpectrumSettings& s = settings.spectrum;
      float top = s.highFrequency;
      if (GetZoomFlag()) {
        const ZoomBand band = AdjustZoom(s);
        // A zoomed band has to be sampled for its upper edge, not its width. With 1600 lines over
        // 1600 Hz centred on 1000, the edge is 1000 - 800 + 1600 = 1800 Hz.
        top = static_cast<float>(band.centre - band.half + s.highFrequency);
      }
      rate = RateOfFmax(&top);
      break;
    }
    case kMeasEnvStat:
    case kMeasEnvSpectrum:
    case kMeasEnvTime: rate = RateOfFmax(GetEnvelopeHighFrequencyPtrConst()); break;
    case kMeasOctave: rate = GetOctaveSampleRate(); break;
    case kMeasRecord: {
      float fmax = 0.0f;
      int bandRate = 0;
      // The stored record rate is replaced by the one SampleRateToFmax returns for it. If the
      // conversion fails, the base rate stands.
      if (SampleRateToFmax(settings.record.recording.sampleRate, fmax, bandRate)) rate = bandRate;
      break;
    }
    case kMeasUltrasound: rate = kTopSampleRate; break;
    // Order spectra have no fixed rate here; AcquisitionRate derives one from their band, and
    // GetSamplePeriod has a fallback for the 0.
    case kMeasOrderSpectrum: rate = 0; break;
    default: break;
  }
  if (HasHighFrequencyBand(t)) {
    const float sampling = Value(GetSamplingFrequencyPtrConst());
    // The setting can raise the rate but not lower it, so the band stays covered. Value turns a
    // missing or NaN setting into 0, which never wins.
    if (sampling > static_cast<float>(rate)) rate = TruncToInt(sampling);
  }
  return rate;
}

namespace {

// The rate at which the signal is taken, as opposed to AnalysisRate. Speed, DC and centre line
// give 0, and types without a case of their own use GetSampleRate.
int AcquisitionRate(const MeasDef& def) {
  const MeasType t = def.GetEffectiveMeasType();
  switch (t) {
    case kMeasSpeed:
    case kMeasDc:
    case kMeasCenterLine: return 0;
    case kMeasKlox:
    case kMeasKlox2: {
      const int fs = TruncToInt(Value(def.GetKloxSampleRatePtrConst()));
      // Takes the larger of the requested rate and the rate for twice the filter frequency, so
      // that a low setting cannot undercut what the filter needs.
      return std::max(fs, SampleRateOfFmax(2.0f * Value(def.GetKloxFilterFrequencyPtrConst())));
    }
    case kMeasOrda:
    case kMeasAps:
    case kMeasPhaseShift:
    case kMeasFilteredOrbit: return 1024;
    case kMeasOctave: return def.GetOctaveSampleRate();
    case kMeasSoundLevel:
    case kMeasEqSoundLevel:
    case kMeasKovan:
    case kMeasMcsa: return kBaseSampleRate;
    case kMeasUltrasound: return kTopSampleRate;
    // Asked directly from the band, since GetSampleRate answers 0 for this type.
    case kMeasOrderSpectrum: return SampleRateOfFmax(def.settings.orderSpectrum.highFrequency);
    default: return def.GetSampleRate();
  }
}

// The rate the results are evaluated at; 0 for types without one.
double AnalysisRate(const MeasDef& def) {
  const MeasType t = def.GetEffectiveMeasType();
  switch (t) {
    case kMeasStat:
    case kMeasTime:
    case kMeasOrbit:
    case kMeasSpectrum2:
    case kMeasFrf:
    case kMeasEnvStat:
    case kMeasEnvTime:
    case kMeasSmax:
    case kMeasCepstrum:
    case kMeasComplexSmax: return def.GetSampleRate();
    case kMeasSpectrum: {
      const float high = def.settings.spectrum.highFrequency;
      // A zoomed band reaches only half its width to either side of its centre, so a 1600 Hz zoom
      // is evaluated at the rate for 800 Hz.
      return SampleRateOfFmax(def.GetZoomFlag() ? high / 2.0f : high);
    }
    case kMeasKlox:
    case kMeasKlox2: return Value(def.GetKloxSampleRatePtrConst());
    // The band of the resulting spectrum counts here, whereas GetSampleRate uses the upper
    // frequency of the envelope filter.
    case kMeasEnvSpectrum: return SampleRateOfFmax(def.settings.envSpectrum.highFrequency);
    case kMeasOctave: return def.GetOctaveSampleRate();
    case kMeasSoundLevel:
    case kMeasEqSoundLevel:
    case kMeasKovan:
    case kMeasMcsa: return kBaseSampleRate;
    case kMeasRecord: return def.settings.record.recording.sampleRate;
    case kMeasUltrasound: return kTopSampleRate;
    default: return 0.0;
  }
}

}  // namespace

void MeasDef::GetAcquisitionSampleRate(int& lowRate, int& highRate) const {
  // Both outputs receive the same value; no type here has separate low and high rates.
  lowRate = highRate = AcquisitionRate(*this);
}

void MeasDef::GetAnalysisSampleRate(int& lowRate, int& highRate) const {
  lowRate = highRate = TruncToInt(AnalysisRate(*this));
}

int MeasDef::GetDecimation() const {
  const float* high = GetHighFrequencyPtrConst();
  if (high == nullptr) return 1;
  const int bandRate = SampleRateOfFmax(*high);
  // Integer division of the actual rate by the rate the band alone would need: a sampling
  // frequency setting that makes the rate four times as high gives 4. Without a band, or with a
  // band rate of 0, there is no decimation and the result is 1.
  return bandRate > 0 ? GetSampleRate() / bandRate : 1;
}

int MeasDef::LimitSampleRate(double band, int factor) {
  // Twice the band times the factor, capped at kMaxLimitedRate: 1000 and 3 give 6000, while 102400
  // and 8 would give 1638400 and are cut to 819200. The product is made in 64 bits because either
  // operand may be near INT_MAX.
  const std::int64_t limited = static_cast<std::int64_t>(TruncToInt(2.0 * band)) * factor;
  return static_cast<int>(std::min<std::int64_t>(limited, kMaxLimitedRate));
}

double MeasDef::GetHighFrequency() const {
  float fmax = 0.0f;
  int rate = 0;
  // For a zoom the answer follows from the sampling rate, not from the stored frequency, which is
  // the width of the band.
  if (GetZoomFlag()) return SampleRateToFmax(GetSampleRate(), fmax, rate) ? fmax : 0.0;
  // A stored band of 0 or NaN means unset, and the sample rate itself is returned in its place.
  if (const float* high = GetHighFrequencyPtrConst()) return Value(high) != 0.0f ? *high : GetSampleRate();
  if (IsEnvelopeType()) return Value(GetEnvelopeHighFrequencyPtrConst());
  if (const float* fs = GetKloxSampleRatePtrConst()) return SampleRateToFmax(TruncToInt(*fs), fmax, rate) ? fmax : 0.0;
  return SampleRateToFmax(GetSampleRate(), fmax, rate) ? fmax : 0.0;
}

double MeasDef::GetLowFrequency() const {
  if (GetZoomFlag()) return 0.0;
  if (const float* low = GetLowFrequencyPtrConst()) return Value(low);
  if (const float* filter = GetKloxFilterFrequencyPtrConst()) return Value(filter);
  if (IsEnvelopeType()) return Value(GetEnvelopeLowFrequencyPtrConst());
  return 0.0;
}

bool MeasDef::IsBandAboveLimit(const MeasDefLimits& limits, int integrationOrder) const {
  // Without one or two integrations there is no lower limit to respect, so the band passes.
  if (integrationOrder != 1 && integrationOrder != 2) return true;
  const double limit = integrationOrder == 1 ? limits.lowFrequencyOneIntegration : limits.lowFrequencyTwoIntegrations;
  // A zoom has no low frequency setting, so the start of its adjusted band is compared instead.
  // The other types use the setting and pass when they have none.
  if (GetZoomFlag()) return GetSpectrumStartFrequency() >= limit;
  const float* low = GetLowFrequencyPtrConst();
  return low == nullptr || Value(low) >= limit;
}

double MeasDef::GetZoomCenterFrequency() const { return GetZoomFlag() ? AdjustZoom(settings.spectrum).centre : 0.0; }

double MeasDef::GetSpectrumStartFrequency() const {
  switch (GetEffectiveMeasType()) {
    case kMeasSpectrum: return SpectrumStart(settings.spectrum, GetZoomFlag());
    case kMeasOrderSpectrum:
      // This start is counted in orders, not Hz.
      return settings.orderSpectrum.fullSpectrum != 0 ? -static_cast<double>(settings.orderSpectrum.maxOrder) : 0.0;
    default: return 0.0;
  }
}

double MeasDef::GetStartFrequency() const { return GetSpectrumStartFrequency(); }

int MeasDef::GetOrdspecLinesPerOrder() const {
  if (GetEffectiveMeasType() != kMeasOrderSpectrum) return 0;
  // GetAbscissaStep takes the reciprocal, so 4 lines per order become a step of 0.25 orders.
  return PowerOfTwoForRatio(settings.orderSpectrum.lines, settings.orderSpectrum.maxOrder);
}

std::vector<float> MeasDef::GetRangeChoices() const {
  const MeasType t = GetEffectiveMeasType();
  // Only this list offers 0, because these types may leave the band unset and be governed by the
  // sampling frequency; FixSamplingFrequency treats 0 that way.
  if (HasHighFrequencyBand(t))
    return {0, 90000, 25600, 12800, 6400, 3200, 1600, 1000, 800, 400, 200, 100, 50, 25};
  // The zoom case must precede the general spectrum case, which would otherwise answer with bands
  // up to 90000.
  if (t == kMeasSpectrum && GetZoomFlag()) return {12800, 6400, 3200, 1600, 800, 400, 200, 100, 50, 25};
  if (IsOneOf(t, {kMeasSpectrum, kMeasFrf, kMeasCepstrum, kMeasOrderSpectrum}))
    return {90000, 25600, 12800, 6400, 3200, 1600, 800, 400, 200, 100, 50, 25};
  if (IsEnvelopeType()) return {90000, 25600, 16000};
  return {25600, 12800, 6400, 3200, 1600, 1000, 800, 400, 200, 100, 50, 25};
}

std::vector<float> MeasDef::GetSecondaryChoices(int integrationOrder) const {
  // Integration is tested before the type, so it also overrides the klox and envelope lists. The 0
  // of the general list is left out.
  if (integrationOrder == 1 || integrationOrder == 2) return {1, 2, 10};
  const MeasType t = GetEffectiveMeasType();
  if (t == kMeasKlox || t == kMeasKlox2) return {500};
  if (IsEnvelopeType()) return {500, 5000};
  return {0, 1, 2, 10};
}

bool MeasDef::NeedsFullSampleRate() const {
  const MeasType t = GetEffectiveMeasType();
  // Returns here for these types, so the enum ranges below cannot decide for them. Those ranges
  // depend on the numeric order of the MeasType values.
  if (HasHighFrequencyBand(t)) return IsTriggerControlled();
  return (t >= kMeasSpeed && t <= kMeasAps) || (t >= kMeasEnvStat && t <= kMeasCenterLine) ||
         IsOneOf(t, {kMeasKovan, kMeasPhaseShift, kMeasFilteredOrbit, kMeasOrderSpectrum, kMeasMcsa});
}

// Settles the relation between the sampling frequency and the band. With neither set, the sampling
// frequency becomes the given rate; with both set, it is reset to 0 when the type is kMeasStat or
// when it is too low for the band. If the band needs 4096 and the setting is 2048, the setting is
// dropped.
void MeasDef::FixSamplingFrequency(int rate) {
  float* sampling = GetSamplingFrequencyPtr();
  if (sampling == nullptr) return;
  const float* high = GetHighFrequencyPtrConst();
  const bool hasHigh = high != nullptr && *high != 0.0f;
  if (*sampling == 0.0f) {
    if (!hasHigh) *sampling = static_cast<float>(rate);
    return;
  }
  if (!hasHigh) return;
  if (type == kMeasStat) *sampling = 0.0f;
  if (static_cast<float>(RateOfFmax(high)) > *sampling) *sampling = 0.0f;
}

void MeasDef::ClampHighFrequency() {
  const float* sampling = GetSamplingFrequencyPtrConst();
  float* high = GetHighFrequencyPtr();
  // Works the other way round from FixSamplingFrequency: the band gives way. Nothing happens if
  // either setting is missing or 0, since an unset value imposes no limit.
  if (sampling == nullptr || high == nullptr || *sampling == 0.0f || *high == 0.0f || std::isnan(*sampling)) return;
  float fmax = 0.0f;
  int rate = 0;
  if (!SampleRateToFmax(TruncToInt(*sampling), fmax, rate)) return;
  if (*high > fmax) *high = fmax;
}

bool MeasDef::IsHighBandOrSpecialType() const {
  if (IsManualEntry()) return true;
  const MeasType t = GetEffectiveMeasType();
  if (IsDirectInputType() || t == kMeasKlox || t == kMeasKlox2) return true;
  if (HasHighFrequencyBand(t) || t == kMeasFrf) return Value(GetHighFrequencyPtrConst()) > kHighBandLimit;
  // A zoom is not counted, however large its stored width.
  if (t == kMeasSpectrum) return !GetZoomFlag() && settings.spectrum.highFrequency > kHighBandLimit;
  if (t == kMeasRecord) return IsTopSampleRate(settings.record.recording.sampleRate);
  return false;
}

bool MeasDef::IsHighBandOrSpecialTypeOn(std::uint8_t channel, bool anyChannel) const {
  if (IsManualEntry()) return true;
  const MeasType t = GetEffectiveMeasType();
  if (IsDirectInputType() || t == kMeasKlox || t == kMeasKlox2) return true;
  // With anyChannel set the channel number plays no part; otherwise the first channel setting has
  // to match.
  const auto onChannel = [&]() {
    const std::uint8_t* own = GetChannelPtrConst();
    return anyChannel || (own != nullptr && *own == channel);
  };
  switch (t) {
    case kMeasOrbit:
    case kMeasFrf:
    case kMeasSmax:
    // These types use a pair of channels, so they count for the definition as a whole but not for
    // one given channel.
    case kMeasComplexSmax: return anyChannel && Value(GetHighFrequencyPtrConst()) > kHighBandLimit;
    case kMeasStat:
    case kMeasTime: return Value(GetHighFrequencyPtrConst()) > kHighBandLimit && onChannel();
    case kMeasSpectrum:
      return !GetZoomFlag() && settings.spectrum.highFrequency > kHighBandLimit && onChannel();
    case kMeasEnvTime: return settings.envTime.envelopeHighFrequency > kHighBandLimit && onChannel();
    case kMeasRecord: {
      const RecordSettings& r = settings.record;
      if (!IsTopSampleRate(r.recording.sampleRate)) return false;
      if (anyChannel) return true;
      // One channel answers for a record only if at most one AC input is on, that input is this
      // one, and a trigger in mode 2 uses no other. The slot check must come before acOn is
      // indexed.
      return r.recording.AcChannelCount() <= 1 && channel < kAcChannelSlots &&
             (r.extra.triggerMode != 2 || channel == r.extra.triggerChannel) && r.recording.acOn[channel] != 0;
    }
    default: return false;
  }
}

// ---- Channel lists

void MeasDef::GetAcChannels(std::vector<std::uint8_t>& channels) const { CollectAcChannels(*this, channels); }
void MeasDef::GetDcChannels(std::vector<std::uint8_t>& channels) const { CollectDcChannels(*this, channels); }
void MeasDef::GetSpeedChannels(std::vector<std::uint8_t>& channels) const { CollectSpeedChannels(*this, channels); }
void MeasDef::GetAcChannels(std::set<std::uint8_t>& channels) const { CollectAcChannels(*this, channels); }
void MeasDef::GetDcChannels(std::set<std::uint8_t>& channels) const { CollectDcChannels(*this, channels); }
void MeasDef::GetSpeedChannels(std::set<std::uint8_t>& channels) const { CollectSpeedChannels(*this, channels); }

// Collects AC inputs, unlike GetSpeedChannels. A record gives plain slot numbers without the board
// offset, and each slot appears once even if it is also the tacho input.
void MeasDef::GetSpeedChannelsInto(std::vector<std::uint8_t>& channels) const {
  channels.clear();
  if (GetEffectiveMeasType() == kMeasRecord) {
    const RecordSettings& r = settings.record;
    // RecordTachoInput leaves -1 in place when there is no tacho input, and no slot index equals
    // it.
    int tacho = -1;
    RecordTachoInput(r, tacho);
    for (int i = 0; i < kAcChannelSlots; ++i) {
      if (r.recording.acOn[i] != 0 || i == tacho) channels.push_back(static_cast<std::uint8_t>(i));
    }
  } else if (IsAcSignal()) {
    for (unsigned i = 0; i < 2; ++i) {
      // A missing first channel does not stop the loop, unlike in AddSettingsChannels, and a third
      // channel is not asked for.
      if (const std::uint8_t* channel = GetChannelPtrByIndexConst(i)) channels.push_back(*channel);
    }
  }
}

int MeasDef::GetRecordBoard() const {
  int board = -1;
  if (GetEffectiveMeasType() != kMeasRecord || !RecordBoard(settings.record, board)) return -1;
  return board;
}

int MeasDef::GetChannelCount() const {
  const MeasType t = GetEffectiveMeasType();
  switch (t) {
    case kMeasStat: return IsManualEntry() ? 0 : 1;
    case kMeasOrbit:
    case kMeasSpectrum2:
    case kMeasKlox2:
    case kMeasFrf:
    case kMeasCenterLine:
    case kMeasSmax:
    case kMeasPhaseShift:
    case kMeasFilteredOrbit:
    case kMeasComplexSmax: return 2;
    case kMeasSpectrum:
    // A full spectrum is formed from two channels, a one-sided one from a single channel.
    case kMeasOrderSpectrum: return IsFullSpectrum() ? 2 : 1;
    case kMeasMcsa: return 3;
    case kMeasRecord:
    case kMeasIrTemperature:
    case kMeasIrCamera:
    case kMeasImage: return 0;
    // Unknown types and those from kMeasDensity upward measure nothing themselves. The comparison
    // depends on the order of the enum.
    default: return IsKnownMeasType(t) && t < kMeasDensity ? 1 : 0;
  }
}

// ---- Quantities

double MeasDef::GetBlockDuration() const {
  if (IsManualEntry()) return 0.0;
  const MeasType t = GetEffectiveMeasType();
  const MeasSettings& s = settings;
  switch (t) {
    case kMeasStat:
    case kMeasTime:
    case kMeasOrbit:
    case kMeasSmax:
    case kMeasComplexSmax:
      // A trigger-controlled block has no duration known in advance, so 0 is returned.
      if (IsTriggerControlled()) return 0.0;
      return Ratio(*GetSampleCountPtrConst(), GetSampleRate());
    case kMeasSpectrum:
    case kMeasFrf: {
      const int lines = *GetLinesPtrConst();
      // The table that maps a band to a rate also maps lines to a block size. In the high band
      // that size is divided by the actual rate; below it, lines over band is enough: 1600 lines
      // over 800 Hz last 2 s.
      if (IsHighBand()) return Ratio(SampleRateForFmax(lines), GetSampleRate());
      return Ratio(lines, *GetHighFrequencyPtrConst());
    }
    case kMeasSpectrum2:
    case kMeasCepstrum: return Ratio(*GetLinesPtrConst(), *GetHighFrequencyPtrConst());
    case kMeasKlox:
    case kMeasKlox2: return Ratio(*GetSampleCountPtrConst(), *GetKloxSampleRatePtrConst());
    case kMeasEnvStat:
    case kMeasEnvTime: return Ratio(*GetSampleCountPtrConst(), GetSampleRate());
    case kMeasEnvSpectrum: return Ratio(s.envSpectrum.lines, s.envSpectrum.highFrequency);
    case kMeasOctave: return Ratio(static_cast<double>(GetBlockLength(s.octave)), GetOctaveSampleRate());
    case kMeasSoundLevel: return 1.0;
    case kMeasEqSoundLevel: return s.eqSoundLevel.interval;
    default: return 0.0;
  }
}

double MeasDef::GetSamplePeriod() const {
  double rate = AnalysisRate(*this);
  // Types without an analysis rate fall back to the sample rate, and an order spectrum, which has
  // neither, to 1. The division below therefore never meets 0.
  if (!(rate > 0.0)) rate = GetSampleRate();
  if (!(rate > 0.0)) rate = 1.0;
  return 1.0 / rate;
}

double MeasDef::GetSamplePeriodMs() const { return GetSamplePeriod() * 1000.0; }

double MeasDef::GetAbscissaStep() const {
  const MeasType t = GetEffectiveMeasType();
  switch (t) {
    case kMeasTime:
    case kMeasOrbit:
    case kMeasEnvTime:
    case kMeasCepstrum: return Ratio(1.0, GetSampleRate());
    case kMeasSpectrum:
    case kMeasSpectrum2:
    case kMeasFrf: {
      const int lines = *GetLinesPtrConst();
      // The reciprocal of the block duration, in the same two cases: 800 Hz over 1600 lines gives
      // a step of 0.5 Hz.
      if (IsHighBand()) return Ratio(GetSampleRate(), SampleRateForFmax(lines));
      return Ratio(*GetHighFrequencyPtrConst(), lines);
    }
    case kMeasKlox:
    case kMeasKlox2: return Ratio(1.0, *GetKloxSampleRatePtrConst());
    case kMeasEnvSpectrum: return Ratio(settings.envSpectrum.highFrequency, settings.envSpectrum.lines);
    case kMeasRecord: return GetSamplePeriod();
    case kMeasOrderSpectrum: return Ratio(1.0, GetOrdspecLinesPerOrder());
    default: return 1.0;
  }
}

int MeasDef::GetValueCount() const {
  // Tested on the type itself, because the effective type would be that of the wrapped
  // measurement.
  if (type == kMeasDensity) return 1;
  const MeasType t = GetEffectiveMeasType();
  const MeasSettings& s = settings;
  switch (t) {
    case kMeasTime:
    case kMeasOrbit: {
      const std::int32_t count = *GetSampleCountPtrConst();
      // Under trigger control the stored count acts as a factor on twice the sample rate, capped
      // by LimitSampleRate.
      return ClampToInt(IsTriggerControlled() ? LimitSampleRate(GetSampleRate(), count) : count);
    }
    case kMeasSpectrum: {
      std::int64_t n = s.spectrum.lines;
      if (IsHighBand()) n = TruncToInt(Ratio(s.spectrum.highFrequency, GetAbscissaStep()));
      // No more lines than half the block, less one, can come out. With 1600 lines and a block of
      // 4096 the limit is 2047, so 1600 stay; a full spectrum doubles them, and the line at 0
      // makes 3201.
      n = std::min<std::int64_t>(n, SampleRateForFmax(s.spectrum.lines) / 2 - 1);
      if (IsFullSpectrum()) n *= 2;
      return ClampToInt(n + 1);
    }
    case kMeasSpectrum2:
    case kMeasEnvSpectrum: return ClampToInt(std::int64_t{*GetLinesPtrConst()} + 1);
    case kMeasKlox:
    case kMeasKlox2:
    case kMeasEnvTime: return ClampToInt(*GetSampleCountPtrConst());
    case kMeasOrda:
    case kMeasFilteredOrbit: return 11;
    case kMeasFrf: {
      if (!IsHighBand()) return ClampToInt(std::int64_t{s.frf.lines} + 1);
      const std::int64_t n = TruncToInt(Ratio(s.frf.highFrequency, GetAbscissaStep()) + 1.0);
      // Here the line at 0 is already included in n, so the limit is half the block, without the
      // minus one of the spectrum case.
      return ClampToInt(std::min<std::int64_t>(n, SampleRateForFmax(s.frf.lines) / 2));
    }
    case kMeasOctave: return OctaveBandCount(s.octave.bandRange) * GetOctaveBandsPerOctave();
    case kMeasCepstrum: return SampleRateForFmax(s.cepstrum.lines) / 2;
    case kMeasOrderSpectrum: {
      std::int64_t n = s.orderSpectrum.lines;
      if (IsFullSpectrum()) n *= 2;
      return ClampToInt(n + 1);
    }
    default: return 1;
  }
}

int MeasDef::GetOverlapForMode(int processingMode) const {
  if (IsTimeSynchronous() || m7100::IgnoresOverlap(processingMode)) return 0;
  const std::uint8_t* overlap = GetOverlapPtrConst();
  return overlap != nullptr ? *overlap : 0;
}

double MeasDef::GetMeasurementDuration(int processingMode) const {
  const double block = GetBlockDuration();
  std::uint32_t averages = 1;
  // An average count of 0 is treated as 1; otherwise the unsigned averages - 1 below would wrap
  // around to a huge number.
  if (!GetAverageCount(averages) || averages == 0) averages = 1;
  const int overlap = GetOverlapForMode(processingMode);
  // The first block counts in full and each further one by its part that does not overlap: 2 s
  // blocks, 50 percent and 4 averages give 2 * 0.5 * 3 + 2 = 5 s.
  return block * (100 - overlap) / 100.0 * (averages - 1) + block;
}

std::uint32_t MeasDef::GetAveragingMode() const {
  if (const std::uint32_t* mode = GetAveragingModePtrConst()) return *mode;
  if (const std::uint32_t* code = GetSpectrumAveragingPtrConst()) return AveragingModeFromSpectrum(*code);
  // Mode 3 is also what AveragingModeFromSpectrum gives for codes it does not list.
  return 3;
}

bool MeasDef::IsAveraged() const {
  if (type == kMeasMinMax) return true;
  std::uint32_t averages = 0;
  if (!GetAverageCount(averages) || averages < 2 || IsManualEntry()) return false;
  const MeasType t = GetEffectiveMeasType();
  if (t == kMeasTime || t == kMeasOrbit) return !IsTriggerControlled();
  return true;
}

// Asks whether the type has an average count at all, not how large it is; IsAveraged needs at
// least 2.
bool MeasDef::IsAveragedBlocks() const {
  if (IsManualEntry()) return false;
  const MeasType t = GetEffectiveMeasType();
  if (t == kMeasTime || t == kMeasOrbit) return !IsTriggerControlled();
  return GetAverageCountPtrConst() != nullptr;
}

double MeasDef::GetTrackedOrder() const {
  switch (GetEffectiveMeasType()) {
    case kMeasAps:
    case kMeasPhaseShift: {
      const float* order = GetOrderPtrConst();  // only while the fixed frequency is 0
      return order != nullptr ? *order : 1.0;
    }
    case kMeasOrda:
    case kMeasFilteredOrbit: return GetOrderRangePtrConst()->halfOrders != 0 ? 0.5 : 1.0;
    default: return 1.0;
  }
}

std::uint32_t MeasDef::GetRevolutionCount() const {
  const std::uint32_t* revolutions = GetRevolutionCountPtrConst();
  if (revolutions == nullptr) return 0;
  const double order = GetTrackedOrder();
  // Fewer than four periods of the tracked order are replaced by IntegerPeriodCount. For order
  // 0.5, 6 revolutions hold 3 periods and are replaced, while 8 hold 4 and stay. The max with 0
  // keeps a negative count from wrapping when it becomes unsigned.
  if (std::round(*revolutions * order) < 4.0) return static_cast<std::uint32_t>(std::max(0, IntegerPeriodCount(order)));
  return *revolutions;
}

int MeasDef::GetEqLevelBlockLength() const {
  const std::int32_t* interval = GetEqLevelIntervalPtrConst();
  return interval != nullptr ? ClampToInt(std::int64_t{*interval} * 64) : 0;
}

// Falls back to the block size belonging to the lines when the type stores no sample count. The
// output is untouched when the result is false.
bool MeasDef::GetSampleCount(std::int32_t& count) const {
  if (const std::int32_t* samples = GetSampleCountPtrConst()) {
    count = *samples;
    return true;
  }
  const std::int32_t* lines = GetLinesPtrConst();
  if (lines == nullptr) return false;
  int range = 0;
  int size = 0;
  RoundUpFmax(*lines, range, size);
  count = size;
  return true;
}

double MeasDef::GetWindowBandwidthFactor() const {
  const m7100::WindowSetting* window = GetWindowPtrConst();
  return window != nullptr ? window->GetBandwidthFactor() : 1.0;
}

bool MeasDef::IsHighBand() const {
  if (IsManualEntry()) return false;
  const MeasType t = GetEffectiveMeasType();
  if (HasHighFrequencyBand(t) || t == kMeasSpectrum || t == kMeasFrf)
    return Value(GetHighFrequencyPtrConst()) > kHighBandLimit;
  if (IsEnvelopeType()) return Value(GetEnvelopeHighFrequencyPtrConst()) > kHighBandLimit;
  if (t == kMeasRecord) return settings.record.recording.sampleRate > kBaseSampleRate;
  return t == kMeasUltrasound;
}

bool MeasDef::IsTimeSynchronous() const {
  if (GetEffectiveMeasType() != kMeasSpectrum) return false;
  return !GetZoomFlag() && m7100::IsTimeSynchroAveraging(settings.spectrum.spectrumAveraging);
}
