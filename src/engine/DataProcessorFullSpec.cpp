/*
 * Collects records of paired samples from two channels and turns each full record into a spectrum
 * that separates the two directions of rotation. Samples arrive singly or in runs, but evaluation
 * starts only from the single-sample path. A record is scaled, optionally averaged in time,
 * converted to orthogonal components, windowed, transformed and averaged as power before it is
 * published under the output's lock. Prepare derives the record length and line positions that all
 * later steps index with, so it must succeed first. Window settings are checked again for each
 * record, while angles and orientation are read only in Prepare.
 */
#include "engine/DataProcessorFullSpec.h"

#include <cmath>
#include <new>

#include "analysis/filters/ChannelStreamManager.h"
#include "analysis/filters/TriggerPercent.h"
#include "buffers/signals/DataBufferSpec.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/measdef/SampleRates.h"
#include "engine/StreamSample.h"
#include "platform/dsp/ipps.h"

namespace {

// The root of one half. Applied after the square root, it equals halving the power: a power of 8
// gives 2.828 * 0.7071 = 2.
constexpr double kHalfSqrt2 = 0.7071067811865475;
// The averaging mode that averages the samples of the records instead of their spectra.
constexpr std::uint32_t kAveragingTimeSynchronous = 3;

// Marks values as undefined rather than 0, which would read as a measured zero.
void FillNoValue(double* values, std::size_t count) { std::fill(values, values + count, m7100::UndefinedValue()); }

}  // namespace

DataProcessorFullSpec::DataProcessorFullSpec() = default;

DataProcessorFullSpec::~DataProcessorFullSpec() = default;

bool DataProcessorFullSpec::AttachOutputBuffer(m7100::DataBuffer* buffer, std::uint32_t&, std::vector<CString>&,
                                               std::vector<CString>*) {
  output_ = dynamic_cast<m7100::DataBufferSpec*>(buffer);
  return output_ != nullptr;
}

void DataProcessorFullSpec::FreeBuffers() {
  record_.Free();
  pretrigger_.Free();
}

bool DataProcessorFullSpec::Prepare(int) {
  FreeBuffers();
  stream_ = nullptr;
  if (acChannels.size() < 2 || streams_ == nullptr) {
    return false;
  }
  MeasDef& def = buffer_->GetMeasDef();
  const int percent = streams_->pretriggerPercent;
  // The record length follows the output's work array, not the line setting.
  n_ = static_cast<int>(output_->GetWorkLength());
  header_.proc25 = static_cast<std::uint32_t>(SignedPercentOfLength(percent, static_cast<std::uint32_t>(n_)));
  header_.abscissaStart = def.GetStartFrequency();
  samplePeriod_ = def.GetSamplePeriod();
  // The live pointers show later changes by the user of the definition; the copies hold the
  // settings the windows were built from. Each record compares the two and rebuilds a window only
  // on a difference.
  liveWindows_[0] = def.GetWindowPtrConst();
  liveWindows_[1] = def.GetSecondWindowPtrConst();
  for (int k = 0; k < 2; ++k) {
    windowCopies_[k] = liveWindows_[k] != nullptr ? *liveWindows_[k] : m7100::WindowSetting{};
  }

  FilterRequest requests[2];
  for (int k = 0; k < 2; ++k) {
    requests[k].channel = acChannels[static_cast<std::size_t>(k)];
    requests[k].rate = def.GetSampleRate();
    requests[k].highPass = static_cast<float>(def.GetLowFrequency());
    requests[k].lowPass = static_cast<float>(def.GetHighFrequency());
    // A channel without an entry in acOrders is not integrated.
    requests[k].integration = k < static_cast<int>(acOrders.size()) ? acOrders[static_cast<std::size_t>(k)] : 0;
  }
  if (!streams_->RequestStream(&requests[0], &requests[1], stream_) || stream_ == nullptr) {
    // The pointer must be null after a failure, since GetRunLength and ProcessRun take a non-null
    // stream as usable.
    stream_ = nullptr;
    return false;
  }

  lines_ = static_cast<int>(valueCount_);
  h_ = lines_ / 2;
  // Lines available on each side, without the centre and the line at half the sample rate. For 801
  // lines h_ is 400: a record of 2048 gives min(1023, 400) = 400 and s0_ = 1648, while one of 512
  // gives only 255 and s0_ = 257.
  m_ = std::min(n_ / 2 - 1, h_);
  s0_ = n_ - m_;
  const std::int32_t* lineSetting = def.GetLinesPtrConst();
  int range = 0;
  int size = 0;
  // The lines are the centre and h on either side of it: an even count has no centre.
  if (n_ < 4 || lines_ <= 0 || lines_ % 2 == 0 || lineSetting == nullptr ||
      !RoundUpFmax(*lineSetting, range, size)) {
    return false;
  }
  gate_.Init(StartsFreeRunning(), percent, static_cast<std::uint32_t>(n_));
  if (!pretrigger_.Init(PercentOfLength(percent, static_cast<std::uint32_t>(n_))) ||
      !record_.Init(static_cast<std::uint32_t>(n_), static_cast<std::uint32_t>(GetOverlapPercent()))) {
    return false;
  }
  for (int k = 0; k < 2; ++k) {
    InitWindow(windows_[k], windowCopies_[k], n_, samplePeriod_);
  }

  const double a = buffer_->GetAcChannelDescriptor(0).position;
  const double b = buffer_->GetAcChannelDescriptor(1).position;
  // The last test covers angles that equal the stored ones although no conversion has been set up
  // from them, such as two angles of 0 on the first call.
  if (a != angleA_ || b != angleB_ || !directions_.CanConvert()) {
    angleA_ = a;
    angleB_ = b;
    directions_.SetSpectrumAngles(a, b);
  }
  reversed_ = IsOrientationPositive();
  transform_.SetLength(n_);

  const std::int64_t limit = LimitDurationByDefinition();
  const std::uint32_t* averages = def.GetAverageCountPtrConst();
  // A duration limit replaces the count of averages, so one is enough. Without a limit, a missing
  // or zero setting also counts as 1.
  averagesWanted_ = limit > 0 ? 1 : (averages != nullptr && *averages > 0 ? *averages : 1);
  const std::uint32_t* modeSetting = def.GetSpectrumAveragingPtrConst();
  // A duration limit also overrides the averaging mode, so time-synchronous averaging is not
  // combined with it.
  const std::uint32_t mode = limit > 0 || modeSetting == nullptr ? 0 : *modeSetting;
  const bool continuous = limit > 0;
  std::uint32_t spectra = averagesWanted_;
  for (auto& averager : timeAveragers_) {
    averager.reset();
  }
  if (mode == kAveragingTimeSynchronous) {
    for (auto& averager : timeAveragers_) {
      averager.reset(SignalAnalysis::CreateAvgSpec(0));
      averager->alwaysAverage = continuous;
      averager->Init(averagesWanted_, static_cast<std::uint32_t>(n_));
    }
    // The averaging has moved to the samples: with 10 averages wanted, the two time averagers aim
    // for 10 and the spectrum averager for 1, so nothing is averaged twice.
    spectra = 1;
  }
  averager_.reset(continuous ? new SignalAnalysis::AvgSpecMinMaxAvg()
                             : SignalAnalysis::CreateAvgSpec(static_cast<int>(MeasDef::AveragingModeFromSpectrum(mode))));
  averager_->alwaysAverage = continuous;
  averager_->Init(spectra, static_cast<std::uint32_t>(lines_));
  for (PhaseAverager* side : {&forward_, &backward_}) {
    side->restartAtTarget = false;
    side->alwaysAccumulate = continuous;
    // Sized for h_ lines, the most that m_ can reach.
    side->Init(spectra, h_);
  }
  const auto n = static_cast<std::size_t>(n_);
  try {
    for (std::vector<double>* v : {&a_, &b_, &u_, &v_, &re_, &im_}) {
      v->assign(n, 0.0);
    }
    amplitude_.assign(static_cast<std::size_t>(lines_), 0.0);
    phase_.assign(static_cast<std::size_t>(lines_), 0.0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void DataProcessorFullSpec::ProcessBlock() {
  if (stopped_ != 0) {
    return;
  }
  double a = 0.0;
  double b = 0.0;
  std::uint8_t trigger = 0;
  if (!TakeStreamSample(stream_, a, trigger, &b)) {
    return;
  }
  // The entry carries the raw channels as real and imaginary parts; the orthogonal components are
  // formed later, from the full record.
  CollectRecordSample(done_ != 0, gate_, pretrigger_, record_, ComplexSampleEntry{a, b}, trigger);
  if (done_ == 0 && record_.IsFull()) {
    ComputeSpectrum();
  }
}

// When nothing can be collected the whole limit is returned, and ProcessRun leaves at once under
// the same conditions. Keep the two tests alike.
std::uint32_t DataProcessorFullSpec::GetRunLength(std::uint32_t limit) const {
  if (stopped_ != 0 || stream_ == nullptr || stream_->secondOutput == nullptr) {
    return limit;
  }
  return CollectingRunLength(stream_, done_ != 0, gate_, pretrigger_, record_, limit);
}

// Only stores samples and has no test for a full record, so the length of a run must come from
// GetRunLength.
void DataProcessorFullSpec::ProcessRun(std::uint32_t count) {
  if (stopped_ != 0 || stream_ == nullptr || stream_->secondOutput == nullptr) {
    return;
  }
  const StreamRun run = StreamRunOver(stream_, count);
  const double* a = stream_->firstOutput + run.first;
  const double* b = stream_->secondOutput + run.first;
  CollectRun(done_ != 0, gate_, pretrigger_, record_, run.count, [a, b, step = run.step](std::uint32_t k) {
    // Both channels are read at the same positions: with a step of 4, entries 0, 1 and 2 come from
    // offsets 0, 4 and 8.
    return ComplexSampleEntry{a[k * step], b[k * step]};
  });
}

void DataProcessorFullSpec::ArrangeLines(double* power) {
  // Forward whirl: transform lines 1..m above the centre; backward: lines s0..N-1 below it.
  ippsPowerSpectr_64f(re_.data() + 1, im_.data() + 1, power + h_ + 1, m_);
  ippsPowerSpectr_64f(re_.data() + s0_, im_.data() + s0_, power, m_);
}

void DataProcessorFullSpec::ComputeSpectrum() {
  UpdateStatusWord();
  for (int k = 0; k < 2; ++k) {
    UpdateWindowIfChanged(windows_[k], windowCopies_[k], liveWindows_[k], n_, samplePeriod_);
  }
  const ComplexSampleEntry* entries = record_.Data();
  // A channel without a calibration factor is taken as it is.
  const double c0 = acFactors.size() > 0 ? acFactors[0] : 1.0;
  const double c1 = acFactors.size() > 1 ? acFactors[1] : 1.0;
  for (int i = 0; i < n_; ++i) {
    a_[static_cast<std::size_t>(i)] = entries[i].re * c0;
    b_[static_cast<std::size_t>(i)] = entries[i].im * c1;
  }
  // Prepare makes both time averagers or neither, so testing the first is enough. They run before
  // the conversion, on the scaled channels.
  if (timeAveragers_[0] != nullptr) {
    timeAveragers_[0]->Add(a_.data(), static_cast<std::uint32_t>(n_));
    timeAveragers_[1]->Add(b_.data(), static_cast<std::uint32_t>(n_));
  }
  // One sample that cannot be converted ends the loop and invalidates the whole record, because
  // the transform spreads each sample over all lines.
  bool valid = true;
  for (int i = 0; i < n_ && valid; ++i) {
    valid = directions_.ConvertSample(a_[static_cast<std::size_t>(i)], b_[static_cast<std::size_t>(i)],
                                u_[static_cast<std::size_t>(i)], v_[static_cast<std::size_t>(i)]);
  }
  if (valid) {
    // Applied after the conversion, so the first window shapes the x component and the second the
    // y component, not the channels.
    windows_[0].ApplyInPlace(u_.data(), n_);
    windows_[1].ApplyInPlace(v_.data(), n_);
    // A circular motion x = cos, y = sin appears on the positive side only; turning the other way,
    // it appears on the negative side only.
    transform_.Transform(u_.data(), v_.data(), re_.data(), im_.data(), n_);
    std::fill(amplitude_.begin(), amplitude_.end(), 0.0);  // the centre line stays 0
    ArrangeLines(amplitude_.data());
    if (reversed_) {
      // The odd line count keeps the centre in place: of 801 lines, 0 and 800 change places and
      // 400 stays. Flipping before the averager gives its minimum and maximum the same order.
      ippsFlip_64f_I(amplitude_.data(), lines_);
    }
  } else {
    // Components without value would transform into huge finite amplitudes; the record has none, and an
    // average holding it keeps none on its lines.
    FillNoValue(amplitude_.data(), amplitude_.size());
  }
  // Takes powers; the root follows afterwards. An invalid record is added as well, unlike with the
  // phases below.
  averager_->Add(amplitude_.data(), static_cast<std::uint32_t>(lines_));
  for (double& value : amplitude_) {
    if (!m7100::IsUndefined(value)) {
      value = std::sqrt(value) * kHalfSqrt2;
    }
  }
  if (valid) {
    forward_.Add(re_.data() + 1, im_.data() + 1, phase_.data() + h_ + 1, m_);
    backward_.Add(re_.data() + s0_, im_.data() + s0_, phase_.data(), m_);
    if (reversed_) {
      // The phase averagers work in transform order, so their lines are flipped only after both
      // sides have been added.
      ippsFlip_64f_I(phase_.data(), lines_);
    }
  }
  // In time-synchronous mode the spectrum averager aims for 1, so progress is counted by the time
  // averagers.
  header_.averages = timeAveragers_[0] != nullptr ? timeAveragers_[0]->count : averager_->count;
  const std::uint32_t target = timeAveragers_[0] != nullptr ? timeAveragers_[0]->targetCount : averager_->targetCount;
  // Under a duration limit the count never ends the measurement, only CheckDuration does. A target
  // of 0 is treated as 1.
  bool done = durationLimit_ <= 0 && header_.averages >= std::max(target, 1u);
  if (CheckDuration()) {
    done = true;
  }

  output_->Lock();
  if (output_->GetWorkLength() > 0) {
    ippsZero_64f(output_->GetWorkArray(), static_cast<int>(output_->GetWorkLength()));
  }
  ippsCopy_64f(amplitude_.data(), output_->GetArrayA(), lines_);
  if (valid) {
    ippsCopy_64f(phase_.data(), output_->GetArrayB(), lines_);
  } else {
    FillNoValue(output_->GetArrayB(), static_cast<std::size_t>(lines_));
  }
  // The extremes are kept as powers and need the same root and factor as the amplitudes to share
  // their scale. After an invalid record they are published without values.
  for (auto [from, to] : {std::pair{&averager_->minimum, &output_->GetArrayC()},
                          std::pair{&averager_->maximum, &output_->GetArrayD()}}) {
    to->assign(from->begin(), from->end());
    for (double& value : *to) {
      value = valid && !m7100::IsUndefined(value) ? std::sqrt(value) * kHalfSqrt2 : m7100::UndefinedValue();
    }
  }
  // Follows the assignments above, which can change the size and address of the third and fourth
  // arrays.
  output_->UpdateArrayList();
  header_.valueCount = static_cast<std::uint32_t>(lines_);
  output_->NewData(header_, done, true);
  UnlockResult(*output_, done);
  if (done) {
    done_ = 1;
    Restart();
    // Leaves before the overlap is kept, since the next measurement must not begin with samples of
    // this one.
    return;
  }
  RearmForNextAverage();
  record_.KeepOverlap();
}

void DataProcessorFullSpec::Restart() {
  record_.Reset();
  pretrigger_.Reset();
  gate_.Rearm();
  // The averagers are null until Prepare has made them, and the time averagers stay null in the
  // other modes.
  if (averager_ != nullptr) {
    averager_->Restart();
  }
  forward_.Restart();
  backward_.Restart();
  for (auto& averager : timeAveragers_) {
    if (averager != nullptr) {
      averager->Restart();
    }
  }
}

// A single value over all lines, both directions of rotation together.
void DataProcessorFullSpec::ComputeOverall() {
  SetOnlineValue(*output_, ComputeOverallValue(output_->GetArrayA(), lines_));
}
