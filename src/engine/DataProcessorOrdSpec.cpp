/*
 * Turns the tracked spectrum of one channel into averaged amplitudes and phases per order line.
 * Prepare requests the stream, sets up the tracker and then the averaging, and Evaluate averages
 * power and phase separately before integrating. StoreResult publishes the lines with the averaged
 * minimum and maximum. PrepareAveraging, ShiftPhases and StoreResult also serve the two-channel
 * spectrum derived from this class, which is why offset and extreme scale are parameters.
 */
#include "engine/DataProcessorOrdSpec.h"

#include <algorithm>
#include <cmath>

#include "analysis/filters/ChannelStreamManager.h"
#include "buffers/signals/DataBufferSpec.h"
#include "core/values/AngleAmplitude.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/signals/SpectrumOps.h"
#include "engine/StreamSample.h"
#include "platform/dsp/ipps.h"

bool DataProcessorOrdSpec::AttachOutputBuffer(m7100::DataBuffer* buffer, std::uint32_t&, std::vector<CString>&,
                                              std::vector<CString>*) {
  // A buffer of another type leaves output_ null and is refused.
  output_ = dynamic_cast<m7100::DataBufferSpec*>(buffer);
  return output_ != nullptr;
}

bool DataProcessorOrdSpec::Prepare(int) {
  FreeBuffers();
  if (acChannels.empty() || streams_ == nullptr) {
    return false;
  }
  const MeasDef& def = buffer_->GetMeasDef();
  int low = 0;
  int rate = 0;
  def.GetAcquisitionSampleRate(low, rate);
  rate *= 8;
  // The filter is asked for order 0, because integration is applied to the spectrum in Evaluate.
  const FilterRequest request = ChannelRequest(acChannels[0], rate, 0.0, def.GetHighFrequency(), 0);
  stream_ = nullptr;
  if (!streams_->RequestStream(&request, nullptr, stream_) || stream_ == nullptr) {
    return false;
  }
  // At least 1, since Evaluate divides the speed by it.
  linesPerOrder_ = std::max(1, def.GetOrdspecLinesPerOrder());
  trackerCount_ = 1;
  trackers_[0].Init(rate, def.GetHighFrequency(), static_cast<std::uint32_t>(linesPerOrder_), Factor(0), 0.0,
                    streams_->tachoLowestSpeed, true, def.GetWindowPtrConst());
  PrepareAveraging(valueCount_);
  return true;
}

void DataProcessorOrdSpec::PrepareAveraging(std::uint32_t phaseLines) {
  // Comes first, as the choice of averager and its target below depend on these settings.
  ReadAveraging();
  const std::uint32_t lines = valueCount_;
  // While averagersMade_ is set, a repeated call keeps the existing averagers. A time-limited
  // measurement takes the min-max averager whatever the configured mode; a missing mode counts as
  // 0.
  if (!averagersMade_) {
    const std::uint32_t* kind = buffer_->GetMeasDef().GetAveragingModePtrConst();
    amplitudeAverager_.reset(timeLimited_ ? new SignalAnalysis::AvgSpecMinMaxAvg()
                                          : SignalAnalysis::CreateAvgSpec(kind != nullptr ? static_cast<int>(*kind) : 0));
    amplitudeAverager_->Init(targetCount_, lines);
    phaseAverager_.Init(targetCount_, static_cast<int>(phaseLines));
    averagersMade_ = true;
  }
  gate_.Init(StartsFreeRunning(), 0, 0);
  everyNth_.Init(2);
  // The size of amplitudes_ is what LineCount reports, so it fixes the line count for evaluation.
  amplitudes_.assign(lines, 0.0);
  phases_.assign(lines, 0.0);
  extreme_.assign(lines, 0.0);
  done_ = 1;
}

void DataProcessorOrdSpec::RestartAveragers() {
  // A restart can come before the first Prepare, when there is no averager yet.
  if (amplitudeAverager_ != nullptr) {
    amplitudeAverager_->Restart();
  }
  phaseAverager_.Restart();
}

void DataProcessorOrdSpec::Evaluate() {
  UpdateStatusWord();
  std::fill(amplitudes_.begin(), amplitudes_.end(), 0.0);
  std::fill(phases_.begin(), phases_.end(), 0.0);
  const OrderTracker& tracker = trackers_[0];
  const auto* spectrum = reinterpret_cast<const Ipp64fc*>(tracker.GetSpectrum().data());
  const int k = std::min(static_cast<int>(tracker.GetLines()) + 1, LineCount());
  if (k > 0 && spectrum != nullptr) {
    ippsPowerSpectr_64fc(spectrum, amplitudes_.data(), k);
    // Power is averaged and the root taken afterwards. With linear averaging, amplitudes 3 and 5
    // go in as 9 and 25, average to 17 and come out as about 4.12, not 4.
    amplitudeAverager_->Add(amplitudes_.data(), static_cast<std::uint32_t>(k));
    ippsSqrt_64f_I(amplitudes_.data(), k);
    phaseAverager_.AddComplex(spectrum, phases_.data(), k);
  }
  amplitudes_[0] = 0.0;
  phases_[0] = 0.0;
  header_.speed = tracker.GetMeanSpeed();
  const bool done = CountAverage();
  const int order = static_cast<int>(IntegrationOrder());
  // The line distance follows the measured speed: 25 with 4 lines per order gives 6.25.
  // Integration needs this frequency, not the order number.
  const double spacing = tracker.GetMeanSpeed() / linesPerOrder_;
  m7100::IntegrateSpectrum(amplitudes_.data(), amplitudes_.size(), spacing, order, 0.0);
  ShiftPhases(order);
  StoreResult(done, order, spacing, 0.0, 1.0);
}

void DataProcessorOrdSpec::ShiftPhases(int order) {
  if (order == 0) {
    return;
  }
  const double shift = IntegrationPhaseShift(order, header_.GetAnglesCounting());
  for (double& phase : phases_) {
    // Undefined phases are left alone, since adding a shift would make them look like values. A
    // phase of 120 shifted by 90 becomes 210 and wraps to -150.
    if (!m7100::IsUndefined(phase)) {
      phase = WrapAngle180(phase + shift);
    }
  }
}

void DataProcessorOrdSpec::StoreResult(bool done, int order, double spacing, double offset, double extremeScale) {
  output_->Lock();
  // An order spectrum has no time record.
  std::fill_n(output_->GetWorkArray(), output_->GetWorkLength(), 0.0);
  const std::uint32_t n = std::min<std::uint32_t>(static_cast<std::uint32_t>(amplitudes_.size()), output_->GetCapacity());
  std::copy_n(amplitudes_.begin(), n, output_->GetArrayA());
  std::copy_n(phases_.begin(), n, output_->GetArrayB());
  // The averager keeps its extremes as squares, so they need the same root, scale and integration
  // as the amplitudes to be comparable with them.
  const std::vector<double>* sources[2] = {&amplitudeAverager_->minimum, &amplitudeAverager_->maximum};
  std::vector<double>* targets[2] = {&output_->GetArrayC(), &output_->GetArrayD()};
  for (int i = 0; i < 2; ++i) {
    std::vector<double>& target = *targets[i];
    // An averager without extremes clears the target, so none of an earlier result remain in the
    // buffer.
    if (sources[i]->empty()) {
      target.clear();
      continue;
    }
    target.assign(sources[i]->begin(), sources[i]->end());
    for (double& value : target) {
      value = m7100::IsUndefined(value) ? value : std::sqrt(value) * extremeScale;
    }
    target[0] = 0.0;
    m7100::IntegrateSpectrum(target.data(), target.size(), spacing, order, offset);
  }
  // Follows the changes to arrays C and D, which may just have been emptied or filled.
  output_->UpdateArrayList();
  output_->NewData(header_, done, true);
  // The overall value is computed only for a finished result with an online cell, and still under
  // the lock.
  if (done && onlineCell_ != nullptr) {
    ComputeOverall();
  }
  output_->Unlock();
  FinishResult(done);
}

void DataProcessorOrdSpec::ComputeOverall() {
  // Reads the processor's own amplitudes, not the buffer's copy, so the buffer's capacity does not
  // limit it.
  SetOnlineValue(*output_, ComputeOverallValue(amplitudes_.data(), LineCount()));
}
