/*
 * Turns the complex samples of a zoom stream into averaged amplitude and phase lines, with minimum
 * and maximum spectra where the averager keeps them. Prepare has to succeed first: it requests the
 * stream and sizes the arrays, rings and averagers. Samples then enter record_ singly through
 * ProcessBlock or in bulk through ProcessRun, and ProcessBlock calls ComputeSpectrum once the
 * record is full. That publishes a result and either keeps the overlap for the next record or ends
 * the measurement. re_, im_, outRe_ and outIm_ are work arrays shared by ComputeSpectrum and
 * MakeBackground, so nothing in them lasts between calls.
 */
#include "engine/DataProcessorSpecZoom.h"

#include <cmath>
#include <new>

#include "analysis/FillCountBuffer.h"
#include "analysis/filters/ChannelStreamManager.h"
#include "analysis/filters/TriggerPercent.h"
#include "analysis/triggers/ComplexPretriggerRing.h"
#include "boards/Instrument.h"
#include "buffers/signals/DataBufferSpec.h"
#include "core/values/AngleAmplitude.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/measdef/SampleRates.h"
#include "datamodel/signals/SpectrumOps.h"
#include "engine/StreamSample.h"
#include "platform/dsp/ipps.h"

namespace {

constexpr double kSqrt2 = 1.414213562373095;

}  // namespace

// The transform puts the centre frequency at in[0], the lines above it next and those below it at
// the end. With n = 8 and 5 lines, h is 2: out[2..4] takes in[0..2] and out[0..1] takes in[6..7].
void ReorderZoomLines(const double* in, int n, double* out, int lines) {
  const int h = lines / 2;
  ippsCopy_64f(in, out + h, lines - h);
  // A single line has h = 0, and the copy does not accept a length of 0.
  if (h > 0) {
    ippsCopy_64f(in + n - h, out, h);
  }
}

void ShiftIntegratedPhases(double* phases, int count, int order, bool anglesCounting) {
  const double shift = IntegrationPhaseShift(order, anglesCounting);
  // Without a shift the phases are left exactly as they are, not even wrapped.
  if (shift == 0.0) {
    return;
  }
  for (int i = 0; i < count; ++i) {
    if (!m7100::IsUndefined(phases[i])) {
      // For example 170 degrees shifted by 90 gives 260, which wraps to -100.
      phases[i] = WrapAngle180(phases[i] + shift);
    }
  }
}

DataProcessorSpecZoom::DataProcessorSpecZoom() = default;

// Defined here because the header only declares ComplexPretriggerRing, and its unique_ptr needs
// the complete type to delete it.
DataProcessorSpecZoom::~DataProcessorSpecZoom() = default;

bool DataProcessorSpecZoom::AttachOutputBuffer(m7100::DataBuffer* buffer, std::uint32_t&, std::vector<CString>&,
                                               std::vector<CString>*) {
  output_ = dynamic_cast<m7100::DataBufferSpec*>(buffer);
  return output_ != nullptr;
}

void DataProcessorSpecZoom::FreeBuffers() {
  for (std::vector<double>* v : {&re_, &im_, &outRe_, &outIm_, &extreme_}) {
    // Swapping with an empty vector gives the memory back, which clear() would not.
    std::vector<double>().swap(*v);
  }
  n_ = 0;
  record_.Free();
  pretrigger_.Free();
}

// True only while a background ring exists and still lacks samples; MakeBackground removes the
// ring.
bool DataProcessorSpecZoom::IsFillingPretrigger() const {
  return backgroundRing_ != nullptr && !backgroundRing_->IsFull();
}

bool DataProcessorSpecZoom::Prepare(int) {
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
  // The sign of the channel factor is dropped because it scales amplitudes. StoreAmplitudes
  // applies this one factor to all lines alike.
  amplitudeScale_ = std::fabs(acFactors.empty() ? 1.0 : acFactors[0]) * kSqrt2;
  const std::int64_t limit = LimitDurationByDefinition();

  int analysisRate = 0;
  int unused = 0;
  def.GetAnalysisSampleRate(analysisRate, unused);
  FilterRequest request;
  request.channel = acChannels[0];
  request.rate = def.GetSampleRate();
  request.lowPass = static_cast<float>(def.GetHighFrequency());
  request.zoom = true;
  request.zoomCentre = def.GetZoomCenterFrequency();
  request.zoomRate = analysisRate;
  if (!streams_->RequestZoomStream(&request, stream_) || stream_ == nullptr) {
    stream_ = nullptr;
    return false;
  }
  samplePeriod_ = def.GetSamplePeriod();

  lines_ = static_cast<int>(valueCount_);
  int range = 0;
  int size = 0;
  // The record is half the size found for the line count, and ReorderZoomLines needs fewer lines
  // than the record has values. Otherwise n_ goes back to 0 and the preparation fails.
  const bool inTable = RoundUpFmax(lines_ - 1, range, size);
  n_ = size / 2;
  if (!inTable || lines_ <= 0 || lines_ >= n_) {
    n_ = 0;
    return false;
  }
  const auto n = static_cast<std::size_t>(n_);
  try {
    for (std::vector<double>* v : {&re_, &im_, &outRe_, &outIm_, &extreme_}) {
      v->assign(n, 0.0);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (!record_.Init(static_cast<std::uint32_t>(n_), static_cast<std::uint32_t>(GetOverlapPercent()))) {
    return false;
  }
  // The definition's own setting is remembered next to a copy, so that ComputeSpectrum can notice
  // a change and rebuild the window while measuring.
  liveWindow_ = def.GetWindowPtrConst();
  windowCopy_ = liveWindow_ != nullptr ? *liveWindow_ : m7100::WindowSetting{};
  InitWindow(window_, windowCopy_, n_, samplePeriod_);
  transform_.SetLength(n_);

  const std::uint32_t* averages = def.GetAverageCountPtrConst();
  // With a duration limit the average count does not end the measurement, so 1 stands in for it. A
  // missing count or a count of 0 also means 1.
  averagesWanted_ = limit > 0 ? 1 : (averages != nullptr && *averages > 0 ? *averages : 1);
  const bool continuous = limit > 0;
  // A measurement limited by duration keeps averaging until its time is up and uses the averager
  // with minimum and maximum, whatever mode the definition names.
  averager_.reset(continuous ? new SignalAnalysis::AvgSpecMinMaxAvg()
                             : SignalAnalysis::CreateAvgSpec(static_cast<int>(def.GetAveragingMode())));
  averager_->alwaysAverage = continuous;
  averager_->Init(averagesWanted_, static_cast<std::uint32_t>(n_));
  phaseAverager_.restartAtTarget = false;
  phaseAverager_.alwaysAccumulate = continuous;
  phaseAverager_.Init(averagesWanted_, n_);

  gate_.Init(StartsFreeRunning(), percent, static_cast<std::uint32_t>(n_));
  if (!pretrigger_.Init(PercentOfLength(percent, static_cast<std::uint32_t>(n_)))) {
    return false;
  }
  if (board_ != nullptr && board_->run.negativeAveraging != 0 && board_->run.trigger == kSpeedModeFixed) {
    backgroundRing_ = std::make_unique<ComplexPretriggerRing>(analysisRate, n_);
  } else {
    backgroundRing_.reset();
    // A background from an earlier preparation must not be subtracted from this measurement.
    background_.clear();
  }
  return true;
}

void DataProcessorSpecZoom::ProcessBlock() {
  if (stopped_ != 0 || blockHold_ != 0) {
    return;
  }
  double re = 0.0;
  double im = 0.0;
  std::uint8_t trigger = 0;
  if (!TakeStreamSample(stream_, re, trigger, &im)) {
    return;
  }
  if (done_ == 0 && !gate_.IsOpen() && backgroundRing_ != nullptr) {
    bool request = trigger == 1;
    if (backgroundRing_->RestartIfRequested(request)) {
      // Made before the current sample is collected, because MakeBackground empties record_ and
      // would drop that sample.
      MakeBackground();
    }
  }
  const bool inRecord = CollectRecordSample(done_ != 0, gate_, pretrigger_, record_, ComplexSampleEntry{re, im}, trigger);
  if (!inRecord && backgroundRing_ != nullptr) {
    // The ring takes only samples that did not go into a record, so the background is free of the
    // measured event.
    backgroundRing_->Push(re, im);
  }
  if (done_ == 0 && record_.IsFull()) {
    ComputeSpectrum();
  }
}

std::uint32_t DataProcessorSpecZoom::GetRunLength(std::uint32_t limit) const {
  if (stopped_ != 0 || blockHold_ != 0 || stream_ == nullptr || stream_->secondOutput == nullptr) {
    return limit;
  }
  // The background of a bump test looks at every sample outside a record.
  if (backgroundRing_ != nullptr && (done_ != 0 || !gate_.IsOpen())) {
    return 0;
  }
  return CollectingRunLength(stream_, done_ != 0, gate_, pretrigger_, record_, limit);
}

// Neither a spectrum nor a background is started here, so the count must come from GetRunLength
// and must not reach a sample that needs either.
void DataProcessorSpecZoom::ProcessRun(std::uint32_t count) {
  if (stopped_ != 0 || blockHold_ != 0 || stream_ == nullptr || stream_->secondOutput == nullptr) {
    return;
  }
  const StreamRun run = StreamRunOver(stream_, count);
  const double* re = stream_->firstOutput + run.first;
  const double* im = stream_->secondOutput + run.first;
  CollectRun(done_ != 0, gate_, pretrigger_, record_, run.count, [re, im, step = run.step](std::uint32_t k) {
    return ComplexSampleEntry{re[k * step], im[k * step]};
  });
}

// The ring's samples go through the same window and transform as a record. The result stays as
// unscaled magnitudes in transform order, which lets ComputeSpectrum subtract it line by line
// before reordering and scaling.
void DataProcessorSpecZoom::MakeBackground() {
  FillCountBuffer re;
  FillCountBuffer im;
  re.Allocate(n_);
  im.Allocate(n_);
  backgroundRing_->CopyInOrder(re, im);
  // Without the ring the background is made only once, ProcessBlock stops feeding it, and
  // GetRunLength can offer runs again.
  backgroundRing_.reset();
  window_.Apply(re.Data(), re_.data(), n_);
  window_.Apply(im.Data(), im_.data(), n_);
  transform_.Transform(re_.data(), im_.data(), outRe_.data(), outIm_.data(), n_);
  background_.assign(static_cast<std::size_t>(n_), 0.0);
  ippsMagnitude_64f(outRe_.data(), outIm_.data(), background_.data(), n_);
  record_.Reset();
}

// Reordering has to come before integration, which needs line i at startFrequency_ + i *
// lineSpacing_; in transform order each line would be weighted by a wrong frequency. Only the
// first channel's integration order is used.
void DataProcessorSpecZoom::StoreAmplitudes(const double* values, double* out) const {
  ReorderZoomLines(values, n_, out, lines_);
  m7100::IntegrateSpectrum(out, static_cast<std::size_t>(lines_), lineSpacing_, acOrders.empty() ? 0 : acOrders[0],
                           startFrequency_);
  ippsMulC_64f_I(amplitudeScale_, out, lines_);
}

void DataProcessorSpecZoom::ComputeSpectrum() {
  UpdateStatusWord();
  UpdateWindowIfChanged(window_, windowCopy_, liveWindow_, n_, samplePeriod_);
  const ComplexSampleEntry* entries = record_.Data();
  for (int i = 0; i < n_; ++i) {
    re_[static_cast<std::size_t>(i)] = entries[i].re;
    im_[static_cast<std::size_t>(i)] = entries[i].im;
  }
  window_.ApplyInPlace(re_.data(), n_);
  window_.ApplyInPlace(im_.data(), n_);
  transform_.Transform(re_.data(), im_.data(), outRe_.data(), outIm_.data(), n_);
  // re_ becomes the amplitude, im_ the phase.
  ippsPowerSpectr_64f(outRe_.data(), outIm_.data(), re_.data(), n_);
  // The average is formed on powers and the root taken afterwards: powers 9 and 25 averaged
  // linearly give 17 and an amplitude of about 4.12, not 4.
  averager_->Add(re_.data(), static_cast<std::uint32_t>(n_));
  ippsSqrt_64f_I(re_.data(), n_);
  phaseAverager_.Add(outRe_.data(), outIm_.data(), im_.data(), n_);
  // The size shows whether a background has been made for this record length.
  const bool withBackground = background_.size() == static_cast<std::size_t>(n_);
  if (withBackground) {
    ippsSub_64f_I(background_.data(), re_.data(), n_);
    // A line weaker than the background would turn negative: 2 less 3 gives -1, which becomes 0.
    ippsThreshold_64f_I(re_.data(), n_, 0.0, ippCmpLess);
  }
  header_.averages = averager_->count;
  // With a duration limit only CheckDuration can end the measurement; without one the average
  // count can.
  bool done = durationLimit_ <= 0 && header_.averages >= averagesWanted_;
  if (CheckDuration()) {
    done = true;
  }

  // Held from the first write into the arrays until UnlockResult, so that amplitudes, phases and
  // header change together.
  output_->Lock();
  StoreAmplitudes(re_.data(), output_->GetArrayA());
  double* phase = output_->GetArrayB();
  ReorderZoomLines(im_.data(), n_, phase, lines_);
  ShiftIntegratedPhases(phase, lines_, acOrders.empty() ? 0 : acOrders[0], header_.GetAnglesCounting());
  if (output_->GetWorkLength() > 0) {
    ippsZero_64f(output_->GetWorkArray(), static_cast<int>(output_->GetWorkLength()));
  }
  for (auto [from, to] : {std::pair{&averager_->minimum, &output_->GetArrayC()},
                          std::pair{&averager_->maximum, &output_->GetArrayD()}}) {
    // Extremes that are missing or too short clear the buffer's array, so no older curve stays on
    // show.
    if (from->size() <= static_cast<std::size_t>(lines_)) {
      to->clear();
      continue;
    }
    // The extremes are powers in transform order: amplitudes first, the background taken off in the same order
    // as the spectrum's, then into the buffer's lines.
    ippsSqrt_64f(from->data(), extreme_.data(), n_);
    if (withBackground) {
      ippsSub_64f_I(background_.data(), extreme_.data(), n_);
      ippsThreshold_64f_I(extreme_.data(), n_, 0.0, ippCmpLess);
    }
    to->resize(static_cast<std::size_t>(lines_));
    StoreAmplitudes(extreme_.data(), to->data());
  }
  // Called after the loop because the minimum and maximum arrays may just have appeared or gone.
  output_->UpdateArrayList();
  header_.valueCount = static_cast<std::uint32_t>(lines_);
  output_->NewData(header_, done, true);
  UnlockResult(*output_, done);
  if (done) {
    done_ = 1;
    // The hold makes ProcessBlock and ProcessRun return at once. Restart also empties the
    // pretrigger ring, so IsDone stays false until that ring is full again.
    blockHold_ = 1;
    Restart();
    return;
  }
  RearmForNextAverage();
  // The overlapping samples stay as the start of the next record; the final result returns earlier
  // because Restart has emptied the record.
  record_.KeepOverlap();
}

void DataProcessorSpecZoom::Restart() {
  // There is no averager before the first successful preparation. done_ and the background are
  // left as they are.
  if (averager_ != nullptr) {
    averager_->Restart();
  }
  phaseAverager_.Restart();
  record_.Reset();
  pretrigger_.Reset();
  gate_.Rearm();
}

void DataProcessorSpecZoom::ComputeOverall() {
  // Worked out from the published lines, so integration, scale and background are already in it.
  SetOnlineValue(*output_, ComputeOverallValue(output_->GetArrayA(), lines_));
}
