/*
 * Feeds each block to two order-analysis children and merges their results into one orbit with
 * amplitudes and phases per channel. A merge waits until both child buffers carry new data and
 * then clears both marks, so a pair of results is used once. The children are made anew for each
 * output buffer, either with the board checks or bound directly, and Prepare refuses to run until
 * they exist.
 */
#include "engine/DataProcessorFOrbit.h"

#include <algorithm>

#include "analysis/filters/ChannelStreamManager.h"
#include "buffers/signals/DataBufferFOrbit.h"
#include "buffers/signals/DataBufferOrda.h"
#include "datamodel/measdef/MeasDef.h"
#include "engine/StreamSample.h"
#include "files/ProjectItem.h"
#include "platform/dsp/ipps.h"

DataProcessorFOrbit::DataProcessorFOrbit() = default;
DataProcessorFOrbit::~DataProcessorFOrbit() = default;

// Splits the orbit's definition into two order definitions that differ only in their channel. The
// child list is emptied before the parts are replaced, because assigning a new part destroys the
// old one.
bool DataProcessorFOrbit::MakeChildren(m7100::DataBuffer* buffer) {
  children_.clear();
  output_ = dynamic_cast<m7100::DataBufferFOrbit*>(buffer);
  if (output_ == nullptr) {
    return false;
  }
  const MeasDef& source = buffer->GetMeasDef();
  const FilteredOrbitSettings& from = source.settings.filteredOrbit;
  withHalfOrder_ = from.orderRange.halfOrders != 0;
  // The clamp keeps at least one order: a highest order of 0 becomes 1, and larger values end at
  // kMostOrders.
  orders_ = std::clamp<int>(from.orderRange.highestOrder, 1, DataProcessorOrda::kMostOrders);
  for (int i = 0; i < 2; ++i) {
    MeasDef def;
    def.SetType(kMeasOrda);
    OrdaSettings& to = def.settings.orda;
    to.channel = i == 0 ? from.channel : from.secondChannel;
    to.orderRange = from.orderRange;
    to.unit = from.unit;
    to.averagingType = from.averagingType;
    to.averages = from.averages;
    childBuffers_[i] = DataBufferHolder::FromMeasDef(def, buffer->GetItem().id);
    if (!childBuffers_[i]) {
      return false;
    }
    // The parts collect the orders behind their own gates: they run free when this measurement does.
    childBuffers_[i]->SetFreeRun(buffer->GetFreeRun());
    parts_[i] = std::make_unique<DataProcessorOrda>();
  }
  return true;
}

bool DataProcessorFOrbit::AttachOutputBuffer(m7100::DataBuffer* buffer, std::uint32_t& status,
                                             std::vector<CString>& errors, std::vector<CString>* warnings) {
  if (!MakeChildren(buffer)) {
    return false;
  }
  for (int i = 0; i < 2; ++i) {
    if (!SetupChild(*parts_[i], childBuffers_[i].Get(), status, errors, warnings)) {
      return false;
    }
  }
  // The parts join the child list only after both set-ups have succeeded.
  AddChild(parts_[0].get());
  AddChild(parts_[1].get());
  return true;
}

bool DataProcessorFOrbit::BindChildren(m7100::DataBuffer* buffer) {
  if (!MakeChildren(buffer)) {
    return false;
  }
  for (int i = 0; i < 2; ++i) {
    if (!BindInputChild(*parts_[i], i, *childBuffers_[i].Get(), m7100::DataBufferOrda::kOrders)) {
      return false;
    }
  }
  AddChild(parts_[0].get());
  AddChild(parts_[1].get());
  return true;
}

bool DataProcessorFOrbit::Prepare(int) {
  if (parts_[0] == nullptr || parts_[1] == nullptr || streams_ == nullptr) {
    return false;
  }
  // Only results the children make from now on are combined.
  for (DataBufferHolder& child : childBuffers_) {
    child->SetNewData(false);
  }
  gate_.Init(StartsFreeRunning(), 0, 0);
  blockHold_ = 0;
  // Starts in the done state: ProcessBlock steps the children but combines nothing until done_ is
  // 0.
  done_ = 1;
  return true;
}

bool DataProcessorFOrbit::IsTriggered() const {
  // The first child stands for both.
  return parts_[0] != nullptr ? parts_[0]->IsTriggered() : false;
}

void DataProcessorFOrbit::ProcessBlock() {
  for (auto& child : parts_) {
    if (child != nullptr) {
      child->ProcessBlock();
    }
  }
  m7100::DataBuffer* a = childBuffers_[0].Get();
  m7100::DataBuffer* b = childBuffers_[1].Get();
  // A child that finishes first keeps its mark set until the other has a result too.
  if (done_ == 0 && a != nullptr && b != nullptr && a->IsNewData() && b->IsNewData()) {
    CombineChildren();
  }
}

void DataProcessorFOrbit::UpdateProgress() {
  // The children are stepped by this processor; their progress runs in the base's loop.
  DataProcessor::UpdateProgress();
}

void DataProcessorFOrbit::CombineChildren() {
  UpdateStatusWord();
  // Read before Restart below stops the children.
  const bool done = parts_[0]->IsDone() && parts_[1]->IsDone();
  blockHold_ = parts_[0]->IsBlockHold() && parts_[1]->IsBlockHold() ? 1 : 0;
  // The output stays locked over the whole merge, while the children are locked one after the
  // other.
  output_->Lock();
  for (int i = 0; i < 2; ++i) {
    auto& child = static_cast<m7100::DataBufferOrda&>(*childBuffers_[i].Get());
    child.Lock();
    const MeasHeader& header = child.GetHeader();
    // Speed and averages come from the first child alone; the status bits of both are merged, so a
    // condition on either channel reaches the result.
    if (i == 0) {
      header_.speed = header.speed;
      header_.averages = header.averages;
    }
    header_.status |= header.status;
    auto& amplitudes = i == 0 ? output_->GetAmplitudesA() : output_->GetAmplitudesB();
    auto& phases = i == 0 ? output_->GetPhasesA() : output_->GetPhasesB();
    amplitudes = child.GetAmplitudes();
    phases = child.GetPhases();
    // Cleared under the same lock as the copy, so a result stored later is not marked as used.
    child.SetNewData(false);
    child.Unlock();
  }
  output_->PostRead();  // the common scale: the largest amplitude of both channels
  output_->NewData(header_, done, false);
  UnlockResult(*output_, done);
  gate_.Open();
  if (done) {
    done_ = 1;
    Restart();
  } else {
    RearmForNextAverage();
  }
}

// The children are stopped here, not restarted; only the gate is made ready again.
void DataProcessorFOrbit::Restart() {
  for (auto& child : parts_) {
    if (child != nullptr) {
      child->Stop();
    }
  }
  gate_.Rearm();
}

// The overall of each channel is the root of the sum of its squared order amplitudes: 3 and 4 give
// 5.
void DataProcessorFOrbit::ComputeOverall() {
  auto& values = output_->GetOnlineValues();
  if (values.empty()) {
    return;
  }
  // Orders 0 (the half order's slot) to N, or 1 to N.
  const int first = withHalfOrder_ ? 0 : 1;
  // With orders_ = 4 this is 5 values from index 0 with the half order, and 4 values from index 1
  // without it.
  const int count = orders_ + 1 - first;
  double norms[2] = {0.0, 0.0};
  ippsNorm_L2_64f(output_->GetAmplitudesA().data() + first, count, &norms[0]);
  ippsNorm_L2_64f(output_->GetAmplitudesB().data() + first, count, &norms[1]);
  values[0] = {norms[0], norms[1]};
}
