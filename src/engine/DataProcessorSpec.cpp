/*
 * Turns a stream of samples into averaged amplitude and phase spectra and publishes them in the
 * output buffer. Prepare requests the stream and builds the window, averagers and rings, after
 * which samples arrive singly through ProcessBlock or in bulk through ProcessRun. A full record
 * sends ProcessBlock into ComputeSpectrum, which windows, transforms, averages, scales, derives
 * speed, RMS and peaks, and publishes. PrepareEvent may do the window and transform early, and
 * transformedAhead_ carries that fact to the next ProcessBlock. An output buffer must be attached
 * before Prepare, which dereferences it.
 */
#include "engine/DataProcessorSpec.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>
#include <utility>

#include "analysis/filters/ChannelStreamManager.h"
#include "analysis/filters/TriggerPercent.h"
#include "analysis/peaks/AbscissaForPeak.h"
#include "analysis/peaks/SpectrumPeakFinder.h"
#include "analysis/speed/SpeedSourceSelfDetection.h"
#include "analysis/triggers/PretriggerRing.h"
#include "analysis/FillCountBuffer.h"
#include "boards/Instrument.h"
#include "buffers/signals/DataBufferSpec.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/measdef/SampleRates.h"
#include "datamodel/records/RecordStatus.h"
#include "engine/ProcessorModul.h"
#include "engine/StreamSample.h"
#include "platform/dsp/ipps.h"
#include "settings/InstrumentGlobals.h"

namespace {

constexpr double kSqrt2 = 1.414213562373095;
constexpr int kAveragingTimeSynchronous = 3;

}  // namespace

// With minus infinity the threshold comparison in FillRmsRecord cannot succeed until
// InitSpeedContext supplies a value.
DataProcessorSpec::DataProcessorSpec() : rmsThreshold_(-std::numeric_limits<double>::infinity()) {}

DataProcessorSpec::~DataProcessorSpec() = default;

bool DataProcessorSpec::AttachOutputBuffer(m7100::DataBuffer* buffer, std::uint32_t&, std::vector<CString>&,
                                           std::vector<CString>*) {
  // A buffer of another kind leaves output_ null and is reported as false.
  output_ = dynamic_cast<m7100::DataBufferSpec*>(buffer);
  return output_ != nullptr;
}

void DataProcessorSpec::FreeBuffers() {
  transformedAhead_ = false;
  windowed_.Resize(0);
  transformed_.Resize(0);
  for (std::vector<double>* v : {&amplitude_, &phase_}) {
    std::vector<double>().swap(*v);
  }
  record_.Free();
  pretrigger_.Free();
}

bool DataProcessorSpec::HasEvaluator() const { return selfDetection_ != nullptr; }

bool DataProcessorSpec::IsFillingPretrigger() const { return backgroundRing_ != nullptr && !backgroundRing_->IsFull(); }

// Call before Prepare: a positive threshold makes Prepare switch on the overall RMS. Without a
// module speedBuffer_ is null, and FillRmsRecord then skips the machine status test.
void DataProcessorSpec::InitSpeedContext(double rmsThreshold) {
  rmsThreshold_ = rmsThreshold;
  speedBuffer_ = modul_ != nullptr ? modul_->FindBuffer(speedSourceId_) : nullptr;
}

const SignalAnalysis::Signal& DataProcessorSpec::GetSignal() const {
  if (signal_ == nullptr) {
    throw std::runtime_error("DataProcessorSpec: no spectrum");
  }
  return *signal_;
}

// Returns false when the channel, stream, line count or memory is not available. Members set
// before the failing step keep their new values, so a failed call does not restore the earlier
// setup.
bool DataProcessorSpec::Prepare(int) {
  FreeBuffers();
  stream_ = nullptr;
  if (acChannels.empty() || streams_ == nullptr) {
    return false;
  }
  MeasDef& def = buffer_->GetMeasDef();
  const int percent = streams_->pretriggerPercent;
  header_.proc25 = static_cast<std::uint32_t>(SignedPercentOfLength(percent, output_->GetWorkLength()));
  lineSpacing_ = def.GetAbscissaStep();
  startFrequency_ = def.GetStartFrequency();
  header_.abscissaStart = startFrequency_;
  // The sign is dropped so that amplitudes stay positive: a factor of -2 gives timeScale_ 2 and
  // amplitudeScale_ about 2.83.
  const double c = std::fabs(acFactors.empty() ? 1.0 : acFactors[0]);
  amplitudeScale_ = c * kSqrt2;
  timeScale_ = c;

  const std::int64_t limit = LimitDurationByDefinition();
  const std::uint32_t* averages = def.GetAverageCountPtrConst();
  // With a duration limit the average count no longer ends the series; CheckDuration does, and the
  // averagers are told to keep accumulating. A missing or zero count becomes 1.
  averagesWanted_ = limit > 0 ? 1 : (averages != nullptr && *averages > 0 ? *averages : 1);

  FilterRequest request;
  request.channel = acChannels[0];
  request.rate = def.GetSampleRate();
  request.integration = acOrders.empty() ? 0 : acOrders[0];
  int averagingKind = 0;
  // The minimum and maximum wrapper of an envelope spectrum is an envelope spectrum too.
  if (def.GetEffectiveMeasType() == kMeasEnvSpectrum) {
    request.highPass = def.settings.envSpectrum.envelopeLowFrequency;
    request.lowPass = def.settings.envSpectrum.envelopeHighFrequency;
    request.envelope = true;
    const float* range = def.GetEnvelopeSpectrumHighFrequencyPtrConst();
    request.envelopeRate = SampleRateOfFmax(range != nullptr ? *range : 0.0f);
    request.envelopeLowPass = range != nullptr ? *range : 0.0f;
    // The window is built for the rate after envelope detection, not for the rate of the raw
    // channel.
    samplePeriod_ = request.envelopeRate > 0 ? 1.0 / request.envelopeRate : 0.0;
    const std::uint32_t* mode = def.GetAveragingModePtrConst();
    averagingKind = mode != nullptr ? static_cast<int>(*mode) : 0;
    timeSynchronous_ = false;
  } else {
    request.highPass = static_cast<float>(def.GetLowFrequency());
    request.lowPass = static_cast<float>(def.GetHighFrequency());
    samplePeriod_ = def.GetSamplePeriod();
    const std::uint32_t* mode = def.GetSpectrumAveragingPtrConst();
    // A duration limit forces mode 0, which rules out time-synchronous averaging.
    const std::uint32_t m = limit > 0 || mode == nullptr ? 0 : *mode;
    timeSynchronous_ = m == kAveragingTimeSynchronous;
    averagingKind = static_cast<int>(MeasDef::AveragingModeFromSpectrum(m));
  }
  if (!streams_->RequestStream(&request, nullptr, stream_) || stream_ == nullptr) {
    stream_ = nullptr;
    return false;
  }

  const std::int32_t* lines = def.GetLinesPtrConst();
  int range = 0;
  if (lines == nullptr || !RoundUpFmax(*lines, range, n_)) {
    return false;  // beyond the block table
  }
  // A real transform of n_ samples has n_ / 2 + 1 distinct lines, 513 for 1024 samples; the output
  // may ask for fewer.
  lines_ = std::min(static_cast<int>(valueCount_), n_ / 2 + 1);
  if (n_ <= 0 || lines_ <= 0) {
    return false;
  }
  const auto n = static_cast<std::size_t>(n_);
  windowed_.Resize(static_cast<int>(n * sizeof(double)));
  // Those lines are complex, two doubles each: 1024 samples need 513 x 2 = 1026 doubles, which is
  // n + 2.
  transformed_.Resize(static_cast<int>((n + 2) * sizeof(double)));
  if (windowed_.Data() == nullptr || transformed_.Data() == nullptr) {
    return false;
  }
  try {
    amplitude_.assign(n, 0.0);
    phase_.assign(n, 0.0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (!record_.Init(static_cast<std::uint32_t>(n_), static_cast<std::uint32_t>(GetOverlapPercent()))) {
    return false;
  }

  // liveWindow_ points into the measurement definition, while windowCopy_ holds the setting
  // window_ was built from. ComputeSpectrum compares the two to notice a change, so the definition
  // has to outlive this use.
  liveWindow_ = def.GetWindowPtrConst();
  windowCopy_ = liveWindow_ != nullptr ? *liveWindow_ : m7100::WindowSetting{};
  InitWindow(window_, windowCopy_, n_, samplePeriod_);
  transform_.SetLength(n_);

  const bool continuous = limit > 0;
  timeAverager_.reset();
  spectrumAverager_.reset();
  // Exactly one of the two averagers exists after this: the time averager works on n_ windowed
  // samples, the spectrum averager on lines_ power values. Later code tests the pointers or
  // timeSynchronous_ before use.
  if (timeSynchronous_) {
    timeAverager_.reset(SignalAnalysis::CreateAvgSpec(0));
    timeAverager_->alwaysAverage = continuous;
    timeAverager_->Init(averagesWanted_, static_cast<std::uint32_t>(n_));
  } else {
    spectrumAverager_.reset(continuous ? new SignalAnalysis::AvgSpecMinMaxAvg()
                                       : SignalAnalysis::CreateAvgSpec(averagingKind));
    spectrumAverager_->alwaysAverage = continuous;
    spectrumAverager_->Init(averagesWanted_, static_cast<std::uint32_t>(lines_));
  }
  phaseAverager_.restartAtTarget = false;
  phaseAverager_.alwaysAccumulate = continuous;
  phaseAverager_.Init(averagesWanted_, lines_);

  gate_.Init(StartsFreeRunning(), percent, static_cast<std::uint32_t>(n_));
  if (!pretrigger_.Init(PercentOfLength(percent, static_cast<std::uint32_t>(n_)))) {
    return false;
  }
  // The background ring exists just for negative averaging with the fixed trigger mode. Otherwise
  // the old background is cleared as well, or ToAmplitudes would go on subtracting it.
  if (board_ != nullptr && board_->run.negativeAveraging != 0 && board_->run.trigger == kSpeedModeFixed) {
    backgroundRing_ = std::make_unique<PretriggerRing>(def.GetSampleRate(), n_);
  } else {
    backgroundRing_.reset();
    background_.clear();
  }

  output_->Lock();
  output_->GetView().Update(lines_, lineSpacing_, startFrequency_);
  output_->Unlock();
  axis_.Reset(lines_, lineSpacing_, startFrequency_);
  // The signal works on amplitude_ and axis_ by address and is not told when a new spectrum
  // arrives. amplitude_ may be overwritten in place but must not be reallocated while signal_ or
  // peakSearch_ is in use.
  signal_ = std::make_unique<SignalAnalysis::Signal>(amplitude_.data(), &axis_, def.GetWindowBandwidthFactor());

  peakSearch_.reset();
  // The cast yields null for other speed sources; FindSpeed then leaves header_.speed alone.
  selfDetection_ = std::dynamic_pointer_cast<SignalAnalysis::SpeedSourceSelfDetection>(speedSource_);
  if (selfDetection_ != nullptr) {
    const double r = selfDetection_->GetMinPeakRms();
    auto abscissa = std::make_shared<SignalAnalysis::AbscissaForPeakByParams>(startFrequency_, lineSpacing_);
    peakSearch_ = std::make_unique<PeakSearchParams>(3, r * r, amplitude_.data(), lines_, abscissa);
  }
  // FillRmsRecord compares the threshold with record[0], which would stay 0 and flag a stopped
  // machine if no RMS were computed.
  if (rmsThreshold_ > 0.0) {
    overallRms_ = true;
  }
  return true;
}

void DataProcessorSpec::ProcessBlock() {
  // The flag is consumed even when the call returns early, so a transform made ahead cannot be
  // applied to a later record.
  const bool transformedAhead = std::exchange(transformedAhead_, false);
  if (stopped_ != 0 || blockHold_ != 0) {
    return;
  }
  double value = 0.0;
  // Most calls: a record is being collected, the sample goes into it and nowhere else (no trigger byte read).
  if (done_ == 0 && gate_.IsOpen()) {
    if (TakeStreamValue(stream_, value)) {
      record_.Push(value);
      if (record_.IsFull()) {
        ComputeSpectrum(transformedAhead);
      }
    }
    return;
  }
  std::uint8_t trigger = 0;
  if (!TakeStreamSample(stream_, value, trigger)) {
    return;
  }
  // Must come before the sample is collected: the background is made from what preceded the
  // trigger. MakeBackground also deletes the ring, hence the second null test further down.
  if (done_ == 0 && !gate_.IsOpen() && backgroundRing_ != nullptr) {
    bool request = trigger == 1;
    if (backgroundRing_->RestartIfRequested(request)) {
      MakeBackground();
    }
  }
  const bool inRecord = CollectRecordSample(done_ != 0, gate_, pretrigger_, record_, value, trigger);
  // Samples taken into a record stay out of the ring, so the background describes the signal
  // between records.
  if (!inRecord && backgroundRing_ != nullptr) {
    backgroundRing_->Push(value);
  }
  if (done_ == 0 && record_.IsFull()) {
    ComputeSpectrum();
  }
}

// Tells how many samples ProcessRun may take at once. The full limit comes back while samples are
// ignored anyway, and 0 sends the caller to ProcessBlock. ProcessRun neither feeds the background
// ring nor computes a spectrum, so callers must keep to this length.
std::uint32_t DataProcessorSpec::GetRunLength(std::uint32_t limit) const {
  if (stopped_ != 0 || blockHold_ != 0 || stream_ == nullptr) {
    return limit;
  }
  // The background of a bump test looks at every sample outside a record.
  if (backgroundRing_ != nullptr && (done_ != 0 || !gate_.IsOpen())) {
    return 0;
  }
  return CollectingRunLength(stream_, done_ != 0, gate_, pretrigger_, record_, limit);
}

void DataProcessorSpec::ProcessRun(std::uint32_t count) {
  // The run changes the record's contents, so an earlier transform no longer belongs to it.
  transformedAhead_ = false;
  if (stopped_ != 0 || blockHold_ != 0 || stream_ == nullptr) {
    return;
  }
  const StreamRun run = StreamRunOver(stream_, count);
  const double* values = stream_->firstOutput + run.first;
  if (run.step == 1) {
    // Consecutive samples copy as blocks.
    const std::uint32_t n = run.count;
    // Each callback copies one chunk from offset k of the run to a place in the ring. A run of 5
    // split into 2 and 3 values arrives with k = 0 and then k = 2.
    CollectRunWith(done_ != 0, gate_, pretrigger_, record_, n, [values, n](SampleRing& ring) {
      ring.PushChunks(n, [&ring, values](std::uint32_t position, std::uint32_t k, std::uint32_t chunk) {
        std::copy(values + k, values + k + chunk, ring.Data() + position);
      });
    });
  } else {
    // With a step of 4 the values read are at 0, 4, 8 and so on from the first one.
    CollectRun(done_ != 0, gate_, pretrigger_, record_, run.count,
               [values, step = run.step](std::uint32_t k) { return values[k * step]; });
  }
}

// True when one sample is missing: with a capacity of 1024, Position() must be 1023. The capacity
// test also guarantees that index n_ - 1 lies inside the record.
bool DataProcessorSpec::CanPrepareEvent() const {
  // The common path of ProcessBlock, whose sample here completes the record; a time-synchronous average
  // transforms the averaged record, known only at the step.
  return stopped_ == 0 && blockHold_ == 0 && done_ == 0 && gate_.IsOpen() && !timeSynchronous_ && stream_ != nullptr &&
         !record_.IsFull() && record_.Capacity() == static_cast<std::uint32_t>(n_) &&
         record_.Position() + 1 == record_.Capacity();
}

// Does not advance the record or touch an averager, so the result can be dropped without harm if
// the next step does not use it.
void DataProcessorSpec::PrepareEvent() {
  double value = 0.0;
  if (!CanPrepareEvent() || !TakeStreamValue(stream_, value)) {
    return;
  }
  // The record's last place, which this position's ProcessBlock fills with the same sample.
  record_.Data()[n_ - 1] = value;
  window_.Apply(record_.Data(), Windowed(), n_);
  transform_.Transform(Windowed(), Transformed(), n_);
  transformedAhead_ = true;
}

// Takes the spectrum of the ring's samples, in time order, as the level to subtract from later
// results. The ring is deleted at the end, so the background stays fixed until Prepare creates
// another ring.
void DataProcessorSpec::MakeBackground() {
  background_.assign(static_cast<std::size_t>(lines_), 0.0);
  FillCountBuffer copy;
  copy.Allocate(n_);
  backgroundRing_->CopyInOrder(copy);
  window_.Apply(copy.Data(), Windowed(), n_);
  transform_.Transform(Windowed(), Transformed(), n_);
  ippsMagnitude_64fc(reinterpret_cast<const Ipp64fc*>(Transformed()), background_.data(), lines_);
  // Scaled exactly as in ToAmplitudes, since the two are subtracted line by line.
  background_[0] *= timeScale_;
  if (lines_ > 1) {
    ippsMulC_64f_I(amplitudeScale_, background_.data() + 1, lines_ - 1);
  }
  record_.Reset();
  backgroundRing_.reset();
}

void DataProcessorSpec::ToAmplitudes(double* values, int count) const {
  ippsSqrt_64f_I(values, count);
  values[0] *= timeScale_;
  if (count > 1) {
    ippsMulC_64f_I(amplitudeScale_, values + 1, count - 1);
  }
  // Applied to full-length arrays alone, and lines below the background end at zero: 0.3 against
  // 0.5 gives 0, not -0.2.
  if (background_.size() == static_cast<std::size_t>(lines_) && count == lines_) {
    ippsSub_64f_I(background_.data(), values, count);
    ippsThreshold_64f_I(values, count, 0.0, ippCmpLess);
  }
}

void DataProcessorSpec::ComputeSpectrum(bool transformedAhead) {
  UpdateStatusWord();
  // A window set since the record was transformed ahead takes it again.
  const bool ahead = !UpdateWindowIfChanged(window_, windowCopy_, liveWindow_, n_, samplePeriod_) && transformedAhead;
  // The window check above is evaluated first, so a changed setting takes effect even if nothing
  // was transformed ahead.
  if (!ahead) {
    window_.Apply(record_.Data(), Windowed(), n_);
  }
  const bool limited = durationLimit_ > 0;
  bool done = false;
  if (timeSynchronous_) {
    // The average has to be in Windowed() before the transform below reads it, which is why this
    // mode cannot be transformed ahead.
    timeAverager_->Add(Windowed(), static_cast<std::uint32_t>(n_));
    header_.averages = timeAverager_->count;
    done = !limited && header_.averages >= averagesWanted_;
  }
  if (!ahead) {
    transform_.Transform(Windowed(), Transformed(), n_);
  }
  const auto* lines = reinterpret_cast<const Ipp64fc*>(Transformed());
  // Averaging works on power, not amplitude: a linear mean of the powers 1 and 9 is 5, an
  // amplitude of 2.24 rather than 2 before scaling.
  ippsPowerSpectr_64fc(lines, amplitude_.data(), lines_);
  if (!timeSynchronous_) {
    spectrumAverager_->Add(amplitude_.data(), static_cast<std::uint32_t>(lines_));
    header_.averages = spectrumAverager_->count;
    done = !limited && header_.averages >= averagesWanted_;
  }
  if (CheckDuration()) {
    done = true;
  }
  // Must follow the averaging and precede FindSpeed, FillRmsRecord and FindPeaks, which all read
  // amplitude_ as scaled amplitudes.
  ToAmplitudes(amplitude_.data(), lines_);
  phaseAverager_.AddComplex(lines, phase_.data(), lines_);
  FindSpeed();

  // Needs the speed, so FindSpeed has to run first.
  if (output_->TestCondition(header_.speed)) {
    // The next accepted result starts a new series: it carries the first-record flag, as this one does.
    ignored_ = 1;
    firstRecord_ = 1;
    header_.proc81 = 1;
    PublishResult(output_, header_.status | m7100::kStatusCondition40000);
    RefreshListeners();
    return;
  }
  double rms[m7100::DataBufferSpec::kHarmonicResultCount] = {};
  FillRmsRecord(rms);

  // The buffer stays locked until UnlockResult, so readers that take the lock do not see arrays of
  // one spectrum beside the header of another.
  output_->Lock();
  output_->SetHarmonicResults(rms);
  ippsCopy_64f(amplitude_.data(), output_->GetArrayA(), lines_);
  ippsCopy_64f(phase_.data(), output_->GetArrayB(), lines_);
  const int timeLength = std::min(static_cast<int>(output_->GetWorkLength()), n_);
  if (timeLength > 0) {
    // The time signal comes from the record itself, without the window, and is scaled by the
    // channel factor.
    ippsMulC_64f(record_.Data(), timeScale_, output_->GetWorkArray(), timeLength);
  }
  std::vector<double>& minimum = output_->GetArrayC();
  std::vector<double>& maximum = output_->GetArrayD();
  // Emptied first, so that an averager without minimum and maximum does not leave those of an
  // earlier series in the output.
  minimum.clear();
  maximum.clear();
  if (spectrumAverager_ != nullptr) {
    for (auto [from, to] : {std::pair{&spectrumAverager_->minimum, &minimum},
                            std::pair{&spectrumAverager_->maximum, &maximum}}) {
      if (!from->empty()) {
        // Converted on a copy, because the averager goes on comparing its own values as powers.
        to->assign(from->begin(), from->end());
        ToAmplitudes(to->data(), static_cast<int>(to->size()));
      }
    }
  }
  output_->UpdateArrayList();
  FindPeaks();
  // The procedures attached to this spectrum (the noise floor of a motor-current phase, for one) read it now.
  RunProcs();
  header_.valueCount = static_cast<std::uint32_t>(lines_);
  output_->NewData(header_, done, true);
  UnlockResult(*output_, done);
  // A finished series is held until blockHold_ is cleared and starts from empty buffers. Otherwise
  // the averagers go on and the record keeps its overlap, so fewer than n_ new samples complete
  // the next one.
  if (done) {
    done_ = 1;
    blockHold_ = 1;
    Restart();
  } else {
    RearmForNextAverage();
    record_.KeepOverlap();
  }
  RefreshListeners();
}

void DataProcessorSpec::FindSpeed() {
  if (selfDetection_ == nullptr) {
    return;
  }
  const SignalAnalysis::SpeedInterval band = selfDetection_->GetSearchInterval();
  // A band of 0 to 0 means there is nothing to search, and speed 0 also turns off the harmonic
  // RMS. If a band was searched without finding a peak, the expected speed is used instead.
  if (band.low == 0.0 && band.high == 0.0) {
    header_.speed = 0.0;
    return;
  }
  const double found =
      peakSearch_ != nullptr ? SpectrumPeakFinder(*peakSearch_).FindPeakInBand(band.low, band.high) : 0.0;
  header_.speed = found != 0.0 ? found : selfDetection_->GetExpectedSpeed();
}

// With a known speed the harmonics fill the record; without one the overall RMS goes into element
// 0 and the rest stays as the caller set it. The first element then decides the machine status, so
// header_.speed has to be settled beforehand.
void DataProcessorSpec::FillRmsRecord(double record[7]) {
  if (harmonicRms_ && header_.speed > 0.0) {
    const int harmonics = context_.globals != nullptr ? static_cast<int>(context_.globals->numHarmonics) : 10;
    const std::uint32_t schema = context_.globals != nullptr ? context_.globals->peakSchema : 5;
    try {
      signal_->GetHarmonicRms(header_.speed, record, harmonics, schema);
    } catch (const std::exception&) {
      // A failed evaluation counts as zero, so a positive threshold then marks the machine as not
      // running.
      std::fill(record, record + 7, 0.0);
    }
  } else if (harmonicRms_ || overallRms_) {
    record[0] = signal_->Rms();
  }
  if (rmsThreshold_ > record[0] ||
      (speedBuffer_ != nullptr && m7100::IsMachineNotRunning(speedBuffer_->GetHeader().status))) {
    header_.status |= m7100::kStatusMachineNotRunning;
  }
}

void DataProcessorSpec::FindPeaks() {
  for (std::vector<SpectrumPeakRequest>& group : peakGroups_) {
    SignalAnalysis::Signal::PeakList list;
    for (SpectrumPeakRequest& request : group) {
      try {
        request.value = signal_->FindPeakAround(request.band);
      } catch (const std::exception&) {
        // A failed search still adds an entry, because list and group are matched by index below.
        request.value = request.defaultValue;
      }
      list.entries.push_back({request.value, request.band.centre});
    }
    // Neighbours form pairs: five requests give (0,1) and (2,3), and the fifth stays single.
    // Writing i + 1 on the left avoids the unsigned wrap of size() - 1 for an empty group.
    for (std::size_t i = 0; i + 1 < group.size(); i += 2) {
      list.pairs.emplace_back(static_cast<int>(i), static_cast<int>(i + 1));
    }
    signal_->MirrorPeakPairs(list);
    for (std::size_t i = 0; i < group.size(); ++i) {
      group[i].value = list.entries[i].position;
    }
  }
}

void DataProcessorSpec::RefreshListeners() {
  for (DataProcessor* listener : listeners_) {
    RefreshListenerSpeed(*listener);
  }
}

// Starts a new series with the same setup. The phase averager restarts together with the others so
// that phase and amplitude cover the same records; the background, done_ and blockHold_ are kept.
void DataProcessorSpec::Restart() {
  transformedAhead_ = false;
  record_.Reset();
  pretrigger_.Reset();
  gate_.Rearm();
  if (timeAverager_ != nullptr) {
    timeAverager_->Restart();
  }
  if (spectrumAverager_ != nullptr) {
    spectrumAverager_->Restart();
  }
  phaseAverager_.Restart();
}

// Reads the published amplitudes from the output buffer, not amplitude_, so the value belongs to
// the spectrum shown there.
void DataProcessorSpec::ComputeOverall() {
  SetOnlineValue(*output_, ComputeOverallValue(output_->GetArrayA(), lines_));
}
