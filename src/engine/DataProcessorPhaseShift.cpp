/*
 * Compares two channels by running an amplitude-phase child on each and combining their results.
 * MakeChildren creates the children on the output's sub-buffers, and either AttachOutputBuffer or
 * BindChildren sets them up. ProcessBlock passes every block to both; when both are complete,
 * Combine reads them, averages ratio, phase difference and coherence, publishes, and starts the
 * children again or stops them after the last average.
 */
#include "engine/DataProcessorPhaseShift.h"

#include <cmath>

#include "analysis/filters/ChannelStreamManager.h"
#include "buffers/signals/DataBufferAps.h"
#include "buffers/signals/DataBufferPhaseShift.h"
#include "core/values/AngleAmplitude.h"
#include "datamodel/measdef/MeasDef.h"
#include "engine/StreamSample.h"

namespace {
// A child's phase above this is no phase.
constexpr double kLargestPhase = 360.0;
}  // namespace

DataProcessorPhaseShift::DataProcessorPhaseShift() = default;
DataProcessorPhaseShift::~DataProcessorPhaseShift() = default;

bool DataProcessorPhaseShift::MakeChildren(m7100::DataBuffer* buffer) {
  // AddChild is given plain pointers to the parts, so the list is emptied before the parts they
  // point to are destroyed.
  children_.clear();
  parts_[0].reset();
  parts_[1].reset();
  output_ = dynamic_cast<m7100::DataBufferPhaseShift*>(buffer);
  if (output_ == nullptr) {
    return false;
  }
  output_->PrepareSubBuffers();
  for (int i = 0; i < 2; ++i) {
    if (!output_->GetSubBuffer(i)) {
      return false;
    }
    // The parts wait for their own triggers: they run free when this measurement does.
    output_->GetSubBuffer(i)->SetFreeRun(buffer->GetFreeRun());
    // The phase difference needs both phases, also at a fixed frequency or a fractional order.
    parts_[i] = std::make_unique<DataProcessorAps>(true);
  }
  return true;
}

bool DataProcessorPhaseShift::AttachOutputBuffer(m7100::DataBuffer* buffer, std::uint32_t& status,
                                                 std::vector<CString>& errors, std::vector<CString>* warnings) {
  if (!MakeChildren(buffer)) {
    return false;
  }
  for (int i = 0; i < 2; ++i) {
    if (!SetupChild(*parts_[i], output_->GetSubBuffer(i).Get(), status, errors, warnings)) {
      return false;
    }
  }
  // The children are registered after both set-ups succeeded, so a failure of the second leaves
  // neither in the list.
  AddChild(parts_[0].get());
  AddChild(parts_[1].get());
  return true;
}

bool DataProcessorPhaseShift::BindChildren(m7100::DataBuffer* buffer) {
  if (!MakeChildren(buffer)) {
    return false;
  }
  for (int i = 0; i < 2; ++i) {
    if (!BindInputChild(*parts_[i], i, *output_->GetSubBuffer(i).Get(), 1)) {
      return false;
    }
  }
  AddChild(parts_[0].get());
  AddChild(parts_[1].get());
  return true;
}

bool DataProcessorPhaseShift::Prepare(int) {
  if (parts_[0] == nullptr || parts_[1] == nullptr || streams_ == nullptr) {
    return false;
  }
  const std::uint32_t* averages = buffer_->GetMeasDef().GetAverageCountPtrConst();
  targetCount_ = averages != nullptr && *averages > 0 ? *averages : 1;
  averager_.Init(targetCount_);
  gate_.Init(StartsFreeRunning(), 0, 0);
  blockHold_ = 0;
  // While done_ is set the children still receive blocks, but their results are not combined.
  done_ = 1;
  return true;
}

void DataProcessorPhaseShift::ProcessBlock() {
  parts_[0]->ProcessBlock();
  parts_[1]->ProcessBlock();
  // Both children have to be complete, so the faster one waits and each average pairs one result
  // from either channel.
  if (done_ == 0 && parts_[1]->IsCompleted() && parts_[0]->IsCompleted()) {
    Combine();
  }
}

void DataProcessorPhaseShift::TakeChild(int i, double& amplitude, double& phase) {
  auto& child = static_cast<m7100::DataBufferAps&>(*output_->GetSubBuffer(i).Get());
  child.Lock();
  const MeasHeader& header = child.GetHeader();
  // The speed comes from the first child, and a speed of zero or less leaves the header's previous
  // one in place.
  if (i == 0 && header.speed > 0.0) {
    header_.speed = header.speed;
  }
  header_.RemapChannelStatus(header, 0, i, i == 0);
  amplitude = child.GetAmplitude();
  phase = child.GetPhase();
  child.Unlock();
}

void DataProcessorPhaseShift::Combine() {
  output_->Lock();
  double amplitudes[2];
  double phases[2];
  TakeChild(0, amplitudes[0], phases[0]);
  TakeChild(1, amplitudes[1], phases[1]);
  bool done = false;
  // One missing phase voids the pair, since no difference can be formed from the other. It also
  // ends the measurement at once, whatever the target count, and discards the averages collected
  // so far.
  if (phases[0] > kLargestPhase || phases[1] > kLargestPhase) {
    // A child without a valid phase: an empty result.
    header_.averages = 0;
    done = true;
    averager_.Restart();
    output_->Reset();
  } else {
    double ratio = 0.0;
    double difference = 0.0;
    double coherence = 0.0;
    averager_.Add(amplitudes[0], phases[0], amplitudes[1], phases[1], ratio, difference, coherence);
    // A difference of 340 degrees is brought to -20.
    difference = WrapAngle180(difference);  // the no-value marker passes
    header_.averages = averager_.GetCount();
    done = header_.averages >= targetCount_;
    output_->GetValues3() = {ratio, difference, coherence};
  }
  if (done) {
    done_ = 1;
    blockHold_ = 1;
  }
  output_->NewData(header_, done, false);
  UnlockResult(*output_, done);
  // The children take over the gate's state as it was before Open below. After the last average
  // they are started here too, and Restart then stops them and rearms the gate.
  RestartChildren();
  gate_.Open();
  if (done) {
    Restart();
  } else {
    RearmForNextAverage();
  }
}

void DataProcessorPhaseShift::RestartChildren() {
  for (int i = 0; i < 2; ++i) {
    m7100::DataBuffer* sub = output_->GetSubBuffer(i).Get();
    // The old result is cleared under the lock before the child starts, so readers that take the
    // lock do not see it half reset.
    sub->Lock();
    sub->Reset();
    sub->Unlock();
    parts_[i]->OpenTriggerGate(gate_.IsOpen() ? 1 : 0);
    parts_[i]->StartMeasurement(modul_);
  }
}

void DataProcessorPhaseShift::Restart() {
  averager_.Restart();
  gate_.Rearm();
  for (auto& child : parts_) {
    // Restart may come before the children exist or after their creation failed halfway.
    if (child != nullptr) {
      child->Stop();
    }
  }
}

void DataProcessorPhaseShift::ComputeOverall() {
  // The online value is the polar pair of ratio and phase difference; the coherence in v[2] is
  // left out.
  const auto& v = output_->GetValues3();
  SetOnlineValue(*output_, PolarOnlineValue(v[0], v[1]));
}
