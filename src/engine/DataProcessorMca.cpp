/*
 * Runs embedded spectrum and phase-shift processors side by side and condenses their finished
 * results into four level bytes and a block of floats. TakeBuffer stores the output and fills its
 * evaluation, which the later steps read for frequencies, speed and validity flags. Prepare
 * readies the sub-processors and hangs a noise measurement on each phase spectrum; ProcessBlock
 * feeds them until the last is complete, and Evaluate then rates, stores and starts them again.
 * UpdateProgress runs alongside, refreshing the detected supply frequency that the phase shifts
 * read and marking deviations in the status.
 */
#include "engine/DataProcessorMca.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <exception>

#include "analysis/McaParams.h"
#include "analysis/filters/ChannelStreamManager.h"
#include "analysis/signal/Signal.h"
#include "buffers/signals/DataBufferPhaseShift.h"
#include "buffers/values/DataBufferMca.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/measdef/MeasDef.h"
#include "engine/DataProcessorAps.h"
#include "settings/InstrumentGlobals.h"

namespace {

// What a phase without a value holds in the result block.
constexpr float kNoValue = FLT_MAX;
constexpr double kRadiansPerDegree = 0.017453292519943295;
// Marker kinds of the evaluation on the main spectrum and on the first phase spectrum.
constexpr int kLineMarker = 1;
constexpr int kLowerSidebandMarker = 2;
constexpr int kUpperSidebandMarker = 3;
constexpr int kRotorBarMarkers[] = {4, 5, 6, 7, 8};
constexpr int kHarmonics = 15;
// The noise floor's two levels above it (dB) and the level scale: 15 dB maps to 85, 30 dB to 170.
constexpr double kNoiseOffset1 = 15.0;
constexpr double kNoiseOffset2 = 30.0;
// Turns a share into a level, for the unbalance and for the harmonics: 0.04 gives 85, 0.08 gives
// 170 and 0.12 gives 255.
constexpr double kUnbalanceScale = 2125.0;
// How many line spacings a detected supply or a measured speed may be off before UpdateProgress
// marks it.
constexpr double kSpacingsOff = 6.0;

// The exact comparison works because the marker value is stored as it is and never calculated
// with.
bool IsValue(float x) { return x != kNoValue; }

// The buffer's mask repeats these bits as a value of its own; together they are 0x5980, and a
// change on one side alone stops the build.
static_assert(m7100::DataBufferMca::kEvaluationInDoubt ==
              (DataProcessorMca::kStatusNoSpeed | DataProcessorMca::kStatusNoSlip | DataProcessorMca::kStatusSpeedDiffers |
               DataProcessorMca::kStatusSupplyInvalid | DataProcessorMca::kStatusSupplyDiffers));

// The supply line is looked for this far (a share of its frequency) from where it is set: a
// supply drifts from its nominal frequency, and each line spacing it is off moves the
// fifteenth harmonic fifteen lines.
constexpr double kSupplySearch = 0.05;

// The ratio of the harmonics 2 to 15 to the supply line of a phase current's spectrum, the
// harmonics taken at the multiples of the line where the spectrum has it. No value when the
// spectrum has no supply line near f: a line that carries less than half of the current's
// energy is none (a distortion of 100 % still leaves it half), and rating the noise at a
// frequency where the current has no line against the noise at its multiples would give any
// number.
double SupplyHarmonicRatio(const SignalAnalysis::Signal& s, double f) {
  // Written as a negation so that NaN is turned away along with zero and negative frequencies.
  if (!(f > 0.0)) {
    return m7100::UndefinedValue();
  }
  // For a supply of 50 Hz the search width is 2.5 Hz. The harmonics are then taken from the line
  // found, not from f.
  const double line = s.FindPeakNear(f, kSupplySearch * f);
  if (!(s.EnergyAround(line, 1) >= 0.5 * s.TotalEnergy())) {
    return m7100::UndefinedValue();
  }
  return s.HarmonicRatio(line, kHarmonics);
}

}  // namespace

std::uint8_t McsaLevel(double x) {
  // Testing the top first keeps infinity and very large numbers away from the cast to int, which
  // is undefined for them.
  if (x > 255.5) {
    return 255;
  }
  // NaN fails the comparison and ends here too. The answer is 1 and not 0, because 0 means not
  // evaluated.
  if (!(x >= 0.0)) {
    return 1;
  }
  // 255.5 itself rounds to 256, which a level byte cannot hold.
  return static_cast<std::uint8_t>(std::clamp(static_cast<int>(x + 0.5), 1, 255));
}

// The level is reset first, so a failed measurement leaves 0, which RateRotorBars takes as no
// noise floor and skips. An exception also drops the entries, so Evaluate puts no half-made
// reference levels on the phase buffer.
void DataProcessorMca::NoiseLevelProc::Run() {
  level = 0.0;
  if (spectrum == nullptr) {
    return;
  }
  try {
    SignalAnalysis::ProcNoiseLevel proc(&spectrum->GetSignal(), &entries, kNoiseOffset1, kNoiseOffset2, bandLow,
                                        bandHigh);
    proc.Run();
    level = proc.GetLevel();
  } catch (const std::exception&) {
    entries.clear();
  }
}

DataProcessorMca::DataProcessorMca() = default;
DataProcessorMca::~DataProcessorMca() = default;

// Gives the loops over sub-processors one place that knows which are in use: seven with three
// phases, two with one. The list points at members of this object and is built anew on each call,
// so it follows phaseCount_.
DataProcessorMca::SubList DataProcessorMca::SubProcessors() {
  SubList subs;
  subs.items[subs.count++] = &main_;
  for (int i = 0; i < phaseCount_; ++i) {
    subs.items[subs.count++] = &phases_[i];
  }
  if (phaseCount_ == kPhases) {
    for (DataProcessorPhaseShift& shift : shifts_) {
      subs.items[subs.count++] = &shift;
    }
  }
  return subs;
}

void DataProcessorMca::FreeBuffers() {
  main_.FreeBuffers();
  // Goes over all three phases whatever phaseCount_ says, so phases no longer in use are freed as
  // well.
  for (int i = 0; i < kPhases; ++i) {
    phases_[i].FreeBuffers();
    shifts_[i].FreeBuffers();
  }
}

bool DataProcessorMca::TakeBuffer(m7100::DataBuffer* buffer) {
  output_ = dynamic_cast<m7100::DataBufferMca*>(buffer);
  if (output_ == nullptr) {
    return false;
  }
  const MeasDef& def = buffer->GetMeasDef();
  const std::uint8_t* threePhase = def.GetMcsaThreePhasePtrConst();
  // A definition without this setting counts as three-phase.
  phaseCount_ = threePhase == nullptr || *threePhase != 0 ? kPhases : 1;
  const float* supplySetting = def.GetMcsaSupplyFrequencyPtrConst();
  // A missing setting becomes -1 and so takes the same fallback as one that is zero or negative.
  // The speed below works alike.
  double supply = supplySetting != nullptr ? *supplySetting : -1.0;
  if (!(supply > 0.0)) {
    supply = GetBoardMeasTime();
  }
  const float* speedSetting = def.GetMcsaSpeedPtrConst();
  double speed = speedSetting != nullptr ? *speedSetting : -1.0;
  if (!(speed > 0.0)) {
    speed = GetSpeedPreset();
  }
  header_.lineFrequency = static_cast<float>(supply);
  header_.speed = speed;
  // Fills the evaluation that Prepare, UpdateProgress, Evaluate and StoreResult read, so it has to
  // run before them.
  output_->Evaluate(supply, speed);
  // The buffers of all three phases must exist even when a single phase is measured.
  for (int i = 0; i < kPhases; ++i) {
    if (output_->GetPhaseSpectrumBuffer(i) == nullptr || output_->GetPhaseShiftBuffer(i) == nullptr) {
      return false;
    }
    if (double* fixed = output_->GetPhaseShiftBuffer(i)->GetMeasDef().GetFixedFrequencyPtr()) {
      *fixed = supply;  // the phase angle is taken at the supply frequency
    }
  }
  return output_->GetSpectrumBuffer() != nullptr;
}

bool DataProcessorMca::AttachOutputBuffer(m7100::DataBuffer* buffer, std::uint32_t& status,
                                          std::vector<CString>& errors, std::vector<CString>* warnings) {
  if (!TakeBuffer(buffer)) {
    return false;
  }
  // Sets up one sub-processor on its part of the output. A failure ends the whole attachment, with
  // status and texts as that sub-processor left them.
  auto setUp = [&](DataProcessor& sub, m7100::DataBuffer* subBuffer) {
    if (!SetupChild(sub, subBuffer, status, errors, warnings)) {
      return false;
    }
    sub.SetModul(modul_);
    return true;
  };
  if (!setUp(main_, output_->GetSpectrumBuffer())) {
    return false;
  }
  for (int i = 0; i < phaseCount_; ++i) {
    // The short-circuit keeps a phase shift from being set up when its spectrum failed or when
    // there is only one phase.
    if (!setUp(phases_[i], output_->GetPhaseSpectrumBuffer(i)) ||
        (phaseCount_ == kPhases && !setUp(shifts_[i], output_->GetPhaseShiftBuffer(i)))) {
      return false;
    }
  }
  ConfigureProgress();
  return true;
}

bool DataProcessorMca::BindSubProcessors(m7100::DataBuffer* buffer) {
  if (!TakeBuffer(buffer)) {
    return false;
  }
  const McsaSettings& mcsa = buffer->GetMeasDef().settings.mcsa;
  const std::uint8_t channels[kPhases] = {mcsa.channel, mcsa.secondChannel, mcsa.thirdChannel};
  // Fills three parallel lists with one entry per phase given, clearing them first so that binding
  // again does not append to the old ones. A phase without a calibration factor gets 1.0.
  auto calibrated = [&](DataProcessor& sub, std::initializer_list<int> phases) {
    sub.acChannels.clear();
    sub.acFactors.clear();
    sub.acOrders.clear();
    for (const int i : phases) {
      const std::size_t k = static_cast<std::size_t>(i);
      sub.acChannels.push_back(channels[i]);
      sub.acFactors.push_back(k < acFactors.size() ? acFactors[k] : 1.0);
      sub.acOrders.push_back(0);
    }
  };
  auto bind = [&](DataProcessor& sub, m7100::DataBuffer* subBuffer, int phase) {
    calibrated(sub, {phase});
    return BindChildByDefinition(sub, *subBuffer);
  };
  if (!bind(main_, output_->GetSpectrumBuffer(), 0)) {
    return false;
  }
  for (int i = 0; i < phaseCount_; ++i) {
    if (!bind(phases_[i], output_->GetPhaseSpectrumBuffer(i), i)) {
      return false;
    }
    if (phaseCount_ == kPhases) {
      // Pairs each phase with the next and wraps at the end: 0 with 1, 1 with 2, 2 with 0.
      calibrated(shifts_[i], {i, (i + 1) % kPhases});
      if (!shifts_[i].BindChildren(output_->GetPhaseShiftBuffer(i))) {
        return false;
      }
      shifts_[i].BindOutput(output_->GetPhaseShiftBuffer(i), 1, 0.0);
    }
  }
  ConfigureProgress();
  return true;
}

// Takes rate and duration from the main spectrum, the same one GetProgressPosition reports on.
// Without a sample rate, or with a block shorter than the configured minimum, both keep their
// earlier values; without globals there is no minimum.
void DataProcessorMca::ConfigureProgress() {
  const m7100::DataBuffer& spectrum = *output_->GetSpectrumBuffer();
  int low = 0;
  int high = 0;
  spectrum.GetMeasDef().GetAnalysisSampleRate(low, high);
  progressByTime_ = false;
  output_->SetProgressByTime(false);
  if (high > 0) {
    const double duration = spectrum.GetBlockDuration();
    if (context_.globals == nullptr || duration >= context_.globals->minimalCountDownGraph) {
      analysisRate_ = high;
      SetBlockDuration(duration);
    }
  }
}

bool DataProcessorMca::Prepare(int argument) {
  FreeBuffers();
  if (output_ == nullptr || streams_ == nullptr) {
    return false;
  }
  for (DataProcessor* sub : SubProcessors()) {
    if (!sub->PrepareAll(streams_, argument)) {
      return false;
    }
    // Every sub-processor in use is prepared and started in turn; the first that fails ends
    // Prepare before the noise measurements are set.
    sub->StartMeasurement(nullptr);
  }
  const m7100::McsaEvaluation& evaluation = output_->GetEvaluation();
  for (int i = 0; i < phaseCount_; ++i) {
    // Each noise measurement reads its own phase's spectrum, over the rotor-bar window of the
    // evaluation. Old levels and entries go, so a rating cannot use those of an earlier run.
    noise_[i].spectrum = &phases_[i];
    noise_[i].bandLow = evaluation.rotorBarWindowStart;
    noise_[i].bandHigh = evaluation.rotorBarWindowEnd;
    noise_[i].level = 0.0;
    noise_[i].entries.clear();
  }
  // Prepare can run more than once, and the flag keeps the same procs from being added again.
  // Without a speed they are not attached, and Evaluate skips the rotor-bar rating on the same
  // condition.
  if (!noiseAttached_ && evaluation.speed > 0.0) {
    for (int i = 0; i < phaseCount_; ++i) {
      phases_[i].AddProc(&noise_[i]);  // run after each new spectrum of the phase
    }
    noiseAttached_ = true;
  }
  McaParams params;
  params.use = true;
  const std::uint8_t* channel = buffer_->GetMeasDef().GetChannelPtrConst();
  params.channel = channel != nullptr ? *channel : 0;
  params.expectedSpeedHz = 0.0;
  params.tolerancePercent = 100;
  params.resolutionHz = 2.0;
  const std::uint32_t peakSchema = context_.globals != nullptr ? context_.globals->peakSchema : 5;
  speedCheck_ = streams_->GetSpeedCheckSpectrum(params, peakSchema);
  // The speed check may be null; the detected supply is then 0, which UpdateProgress does not take
  // for a deviation.
  detectedSupply_ = speedCheck_ != nullptr ? speedCheck_->GetDetected() : 0.0;
  if (phaseCount_ == kPhases) {
    for (DataProcessorPhaseShift& shift : shifts_) {
      for (int k = 0; k < 2; ++k) {
        if (DataProcessorAps* part = shift.GetChild(k)) {
          // The parts get the address, not the value, so UpdateProgress can refresh the frequency
          // without calling them. The member must therefore stay in place as long as they use it.
          part->SetSpeedInput(&detectedSupply_);
        }
      }
    }
  }
  gate_.Init(StartsFreeRunning(), 0, 0);
  // ProcessBlock returns at once while this is set, so a prepared processor evaluates nothing
  // until the flag is cleared.
  done_ = 1;
  return true;
}

void DataProcessorMca::ProcessBlock() {
  if (stopped_ != 0 || done_ != 0) {
    return;
  }
  main_.ProcessBlock();
  // One unfinished sub-processor holds back the evaluation; those that finish earlier are still
  // called with each block.
  bool complete = main_.IsCompleted();
  for (int i = 0; i < phaseCount_; ++i) {
    phases_[i].ProcessBlock();
    complete = complete && phases_[i].IsCompleted();
    if (phaseCount_ == kPhases) {
      shifts_[i].ProcessBlock();
      complete = complete && shifts_[i].IsCompleted();
    }
  }
  if (complete) {
    Evaluate();
  }
}

void DataProcessorMca::UpdateProgress() {
  if (speedCheck_ != nullptr) {
    // Refreshed before the sub-processors' own update below, so that they find the current
    // frequency.
    detectedSupply_ = speedCheck_->GetDetected();
  }
  if (output_ != nullptr) {
    const m7100::McsaEvaluation& evaluation = output_->GetEvaluation();
    // With a line spacing of 0.1 Hz the limit is 0.6 Hz: a supply detected at 50.5 against 50
    // passes, one at 50.7 sets the bit. The method only sets the two bits; a later value within
    // the limit does not take them back.
    const double limit = kSpacingsOff * output_->GetSpectrumBuffer()->GetMeasDef().GetAbscissaStep();
    // Nothing detected yet, or no speed measured, differs from nothing.
    const double detected = speedCheck_ != nullptr ? speedCheck_->GetDetected() : 0.0;
    if (detected > 0.0 && std::fabs(detected - evaluation.lineFrequency) > limit) {
      header_.status |= kStatusSupplyDiffers;
    }
    const double measured = streams_ != nullptr ? streams_->cycleValue : 0.0;
    if (measured > 0.0 && std::fabs(measured - evaluation.speed) > limit) {
      header_.status |= kStatusSpeedDiffers;
    }
  }
  for (DataProcessor* sub : SubProcessors()) {
    sub->UpdateProgress();
  }
  DataProcessor::UpdateProgress();
}

// Compares the stronger sideband with the supply line in dB and maps that onto the level scale
// through the main spectrum's first two reference levels. A missing marker, no energy, too few
// reference levels or an exception give 1.
std::uint8_t DataProcessorMca::RateSidebands() const {
  try {
    const m7100::DataBuffer& spectrumBuffer = *output_->GetSpectrumBuffer();
    const Marker* markers[3] = {spectrumBuffer.LookupChannelEntry(m7100::DataBufferMca::kMainKey, kLineMarker),
                                       spectrumBuffer.LookupChannelEntry(m7100::DataBufferMca::kMainKey, kLowerSidebandMarker),
                                       spectrumBuffer.LookupChannelEntry(m7100::DataBufferMca::kMainKey, kUpperSidebandMarker)};
    if (markers[0] == nullptr || markers[1] == nullptr || markers[2] == nullptr) {
      return 1;
    }
    const SignalAnalysis::Signal& s = main_.GetSignal();
    const double m1 = markers[0]->position;
    const double a = std::sqrt(s.EnergyAround(m1, 1));
    double sideband = 0.0;
    for (int k = 1; k <= 2; ++k) {
      // A sideband with no dip between it and the line is left out, since what is measured there
      // may be the flank of the line itself.
      if (s.HasDipBetween(markers[k]->position, m1, std::sqrt(10.0))) {
        sideband = std::max(sideband, std::sqrt(s.EnergyAround(markers[k]->position, 1)));
      }
    }
    if (!(a > 0.0) || !(sideband > 0.0)) {
      return 1;
    }
    // Energies were turned into amplitudes above, hence the factor 20: a sideband of a hundredth
    // of the line gives -40 dB.
    const double d = 20.0 * std::log10(sideband / a);
    const auto found = spectrumBuffer.GetReferenceLevels().find(m7100::DataBufferMca::kMainKey);
    if (found == spectrumBuffer.GetReferenceLevels().end() || found->second.size() < 2) {
      return 1;
    }
    const double p = found->second[0].level;
    const double q = found->second[1].level;
    // A straight line that gives 85 at the first reference level and 170 at the second. With
    // levels of -50 and -40 the slope is 8.5, and a sideband at -45 dB comes to 127.5, level 128.
    // Equal levels would divide by zero, so the slope is then 0 and the result 170.
    const double slope = p == q ? 0.0 : -85.0 / (p - q);
    return McsaLevel(slope * d + (170.0 - slope * q));
  } catch (const std::exception&) {
    return 1;
  }
}

// Takes the strongest rotor-bar component of each phase over that phase's noise floor and rates
// the highest ratio. A phase without a floor, without markers or with a failing spectrum is left
// out.
std::uint8_t DataProcessorMca::RateRotorBars() const {
  double best = 0.0;
  // The markers are looked up on the first phase spectrum, and their positions serve for the other
  // phases too.
  const m7100::DataBuffer& first = *const_cast<m7100::DataBufferMca*>(output_)->GetPhaseSpectrumBuffer(0);
  for (int i = 0; i < phaseCount_; ++i) {
    const double level = noise_[i].level;
    // Also keeps the division below from meeting a zero.
    if (!(level > 0.0)) {
      continue;
    }
    try {
      const SignalAnalysis::Signal& s = phases_[i].GetSignal();
      double strongest = 0.0;
      bool found = false;
      for (const int kind : kRotorBarMarkers) {
        const Marker* marker = first.LookupChannelEntry(m7100::DataBufferMca::kRotorBarKey, kind);
        if (marker == nullptr) {
          continue;
        }
        strongest = std::max(strongest, std::sqrt(s.EnergyAround(marker->position, 1)));
        found = true;
      }
      if (found) {
        best = std::max(best, strongest / level);
      }
    } catch (const std::exception&) {
      // this phase has no rating
    }
  }
  // The ratio in dB times 85/15, in step with the noise offsets: 15 dB gives 85 and 30 dB gives
  // 170. A ratio of 10 is 20 dB and level 113. A ratio below 1 turns negative and gives 1, while 0
  // is kept for no rating at all.
  return best > 0.0 ? McsaLevel(85.0 / 15.0 * 20.0 * std::log10(best)) : 0;
}

void DataProcessorMca::Evaluate() {
  done_ = 1;
  // Zero means not evaluated, so a rating skipped below stays marked as such.
  levels_ = {};
  const m7100::McsaEvaluation& evaluation = output_->GetEvaluation();
  m7100::DataBuffer& spectrumBuffer = *output_->GetSpectrumBuffer();
  const Marker* line = spectrumBuffer.LookupChannelEntry(m7100::DataBufferMca::kMainKey, kLineMarker);
  // The marker's position on the main spectrum goes before the evaluation's frequency, which
  // serves when there is no marker.
  const double f = line != nullptr ? line->position : evaluation.lineFrequency;
  header_.lineFrequency = static_cast<float>(f);
  header_.speed = evaluation.speed;
  for (DataProcessor* sub : SubProcessors()) {
    m7100::DataBuffer* subBuffer = sub->GetOutputBuffer();
    subBuffer->Lock();
    subBuffer->SetOverrideSpeed(evaluation.speed);
    subBuffer->Unlock();
  }

  // Presets all three phases, so with a single phase the other two, and all the angles, hold no
  // value.
  for (int i = 0; i < kPhases; ++i) {
    currents_[i] = ratios_[i] = angles_[i] = kNoValue;
  }
  for (int i = 0; i < phaseCount_; ++i) {
    double current = 0.0;
    double ratio = m7100::UndefinedValue();
    // If the spectrum cannot be read the exception is dropped: the current keeps what it had
    // reached, 0 at the start, and the ratio stays undefined.
    try {
      const SignalAnalysis::Signal& s = phases_[i].GetSignal();
      current = std::sqrt(s.TotalEnergy());
      ratio = SupplyHarmonicRatio(s, f);
    } catch (const std::exception&) {
    }
    currents_[i] = std::isfinite(current) ? static_cast<float>(current) : 0.0f;
    // A phase without a measured distortion holds no value, not a distortion of 0.
    ratios_[i] = std::isfinite(ratio) && !m7100::IsUndefined(ratio) ? static_cast<float>(ratio) : kNoValue;
    if (phaseCount_ == kPhases) {
      auto& shift = static_cast<m7100::DataBufferPhaseShift&>(*output_->GetPhaseShiftBuffer(i));
      shift.Lock();
      // Read under the buffer's lock. A phase shift without data has no angle, which is different
      // from an angle of 0.
      const double angle = shift.HasData() ? shift.GetValues3()[1] : m7100::UndefinedValue();
      shift.Unlock();
      angles_[i] = m7100::IsUndefined(angle) ? kNoValue : static_cast<float>(angle);
    }
    m7100::DataBuffer& phaseBuffer = *output_->GetPhaseSpectrumBuffer(i);
    phaseBuffer.Lock();
    std::vector<m7100::ReferenceLevel>& references = phaseBuffer.GetReferenceLevels()[m7100::DataBufferMca::kRotorBarKey];
    // The noise levels become the reference levels of the rotor-bar key. Clearing first keeps
    // those of the last result from piling up.
    references.clear();
    for (const SignalAnalysis::NoiseLevelEntry& entry : noise_[i].entries) {
      references.push_back({entry.value, entry.index});
    }
    phaseBuffer.Unlock();
  }

  // The sidebands lie around the supply line at a distance that needs speed and slip, so one
  // missing input leaves this level at 0.
  if (!evaluation.lineFrequencyInvalid && !evaluation.speedMissing && !evaluation.speedTooHigh) {
    levels_[0] = RateSidebands();
  }
  if (phaseCount_ == kPhases) {
    const double mean = (static_cast<double>(currents_[0]) + currents_[1] + currents_[2]) / 3.0;
    double u = 0.0;
    for (const float r : currents_) {
      // The deviation is relative to the phase's own current, not to the mean. Currents of 10, 10
      // and 9.4 have a mean of 9.8; the third is off by 0.4 / 9.4, about 0.0426, which gives level
      // 90. One phase at 0 beside live ones gives infinity and so 255.
      const double deviation = std::fabs(r - mean) / r;
      if (deviation > u) {
        u = deviation;
      }
    }
    levels_[1] = McsaLevel(kUnbalanceScale * u);
  }
  if (!evaluation.lineFrequencyInvalid) {
    // Rated only when some phase has its distortion measured; else it stays not evaluated.
    double h = -1.0;
    for (int i = 0; i < phaseCount_; ++i) {
      if (IsValue(ratios_[i])) {
        h = std::max(h, static_cast<double>(ratios_[i]));
      }
    }
    if (h >= 0.0) {
      levels_[3] = McsaLevel(kUnbalanceScale * h);
    }
  }
  if (evaluation.speed > 0.0) {
    levels_[2] = RateRotorBars();
  }

  UpdateStatusWord();
  // These bits follow the evaluation both ways, set or cleared with each result. The two bits for
  // a differing supply or speed are not touched here.
  auto setBit = [this](std::uint32_t bit, bool on) { header_.status = on ? header_.status | bit : header_.status & ~bit; };
  setBit(kStatusSupplyInvalid, evaluation.lineFrequencyInvalid);
  setBit(kStatusNoSpeed, evaluation.speedMissing);
  setBit(kStatusNoSlip, evaluation.speedTooHigh);
  // The result is stored before the gate is rearmed and the sub-processors start their next
  // measurement.
  StoreResult();
  Restart();
  for (DataProcessor* sub : SubProcessors()) {
    sub->StartMeasurement(modul_);
  }
}

void DataProcessorMca::StoreResult() {
  output_->Lock();
  std::array<float, m7100::DataBufferMca::kResultCount>& results = output_->GetResults();
  // The first level takes the lowest byte: levels 1, 2, 3 and 4 give 0x04030201. The last is cast
  // before its shift, because a level of 128 or more would otherwise reach the sign bit of an int.
  const std::uint32_t levelBytes = levels_[0] | levels_[1] << 8 | levels_[2] << 16 |
                                   static_cast<std::uint32_t>(levels_[3]) << 24;
  // The float only carries the four bytes; a reader has to take its bits back and not use it as a
  // number.
  results[0] = std::bit_cast<float>(levelBytes);
  const m7100::McsaEvaluation& evaluation = output_->GetEvaluation();
  for (int i = 0; i < kPhases; ++i) {
    results[static_cast<std::size_t>(1 + i)] = currents_[i];
    results[static_cast<std::size_t>(4 + i)] = angles_[i];
    results[static_cast<std::size_t>(7 + i)] = ratios_[i];
  }
  results[10] = static_cast<float>(evaluation.lineFrequency);
  results[11] = static_cast<float>(evaluation.synchronousSpeed);
  results[12] = static_cast<float>(evaluation.speed);
  // The slip as a speed: how far the motor runs behind the synchronous speed.
  results[13] = static_cast<float>(evaluation.synchronousSpeed - evaluation.speed);
  output_->NewData(header_, true, true);
  output_->PostRead();
  UnlockResult(*output_, true);
}

// Gives each phase current as a vector from its size and angle, then the four levels as plain
// numbers. A current of 10 at 120 degrees becomes about (-5, 8.66).
void DataProcessorMca::ComputeOverall() {
  auto& values = output_->GetOnlineValues();
  const auto& results = output_->GetResults();
  for (std::size_t i = 0; i < values.size() && i < 7; ++i) {
    if (i < 3) {
      const float r = results[1 + i];
      const float a = results[4 + i];
      // Both parts are needed for a vector, so with a single phase, where no angle is measured,
      // the three vectors are undefined.
      if (!IsValue(r) || !IsValue(a)) {
        values[i] = {m7100::UndefinedValue(), m7100::UndefinedValue()};
      } else {
        values[i] = {r * std::cos(a * kRadiansPerDegree), r * std::sin(a * kRadiansPerDegree)};
      }
    } else {
      values[i] = {static_cast<double>(levels_[i - 3]), 0.0};
    }
  }
}
