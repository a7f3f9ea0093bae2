/*
 * Gathers simultaneous sample pairs from two channels into blocks, converts each block into x and
 * y, and looks for the sample farthest from the origin. Prepare sizes the buffers and leaves the
 * processor in its done state, in which ProcessBlock merely keeps the pretrigger ring current.
 * Once done_ is cleared and the gate opens, samples go to the collector until the block is full or
 * enough revolutions have passed. Evaluate then hands the index of the largest radius to the
 * subclass through AddLine, and FinishBlock sets up what follows.
 */
#include "engine/DataProcessorSmaxCommon.h"

#include <algorithm>
#include <new>

#include "analysis/filters/ChannelStreamManager.h"
#include "analysis/filters/TriggerPercent.h"
#include "buffers/DataBuffer.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/records/RecordStatus.h"
#include "engine/StreamSample.h"
#include "platform/dsp/ipps.h"
#include "settings/InstrumentGlobals.h"

DataProcessorSmaxCommon::DataProcessorSmaxCommon() = default;
DataProcessorSmaxCommon::~DataProcessorSmaxCommon() = default;

void DataProcessorSmaxCommon::FreeBuffers() {
  collector_.Free();
  pretrigger_.Free();
  converter_.Reset();
  // Swapping with an empty vector gives the memory back, whereas clear() would keep the capacity.
  for (std::vector<double>* array : {&x_, &y_, &radius2_, &first_, &second_}) {
    std::vector<double>().swap(*array);
  }
}

bool DataProcessorSmaxCommon::Prepare(int) {
  FreeBuffers();
  if (!RequestChannelPair(stream_, true)) {
    return false;
  }
  const MeasDef& def = buffer_->GetMeasDef();
  const int rate = def.GetSampleRate();
  triggerControlled_ = def.IsTriggerControlled();
  const std::int32_t* count = def.GetSampleCountPtrConst();
  std::uint32_t length = count != nullptr && *count > 0 ? static_cast<std::uint32_t>(*count) : 0;
  if (triggerControlled_) {
    revolutions_ = RevolutionsByDefinition();
    // Two seconds of samples per revolution: at rate 1000 and N = 3 that is 6000 entries before
    // limiting.
    length = static_cast<std::uint32_t>(MeasDef::LimitSampleRate(rate, revolutions_));  // 2 x rate x N, limited
  }
  counted_ = 0;
  try {
    for (std::vector<double>* array : {&x_, &y_, &radius2_, &first_, &second_}) {
      array->assign(length, 0.0);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  const int percent = streams_->pretriggerPercent;
  if (!collector_.Init(length) || !pretrigger_.Init(triggerControlled_ ? 0 : PercentOfLength(percent, length))) {
    return false;
  }
  // Parallel probes leave the converter without a work array: every block then has no value.
  converter_.Init(first_.data(), second_.data(), length, buffer_->GetAcChannelDescriptor(0).position,
                  buffer_->GetAcChannelDescriptor(1).position);
  gate_.Init(StartsFreeRunning(), percent, length);
  InitAverager();
  done_ = 1;
  return true;
}

void DataProcessorSmaxCommon::ProcessBlock() {
  StreamSample sample;
  if (stopped_ != 0 || blockHold_ != 0 || !TakeStreamSample(stream_, sample)) {
    return;
  }
  const DualSampleEntry entry{sample.first, sample.second, sample.mark};
  if (done_ != 0) {
    pretrigger_.Push(entry);
    return;
  }
  if (gate_.IsOpen()) {
    collector_.Push(entry);
    // The sample that opens the gate is not counted, so with revolutions_ = 2 the second trigger
    // after it closes the block. That trigger's own sample is already in the collector.
    if (triggerControlled_ && sample.trigger == 1 && ++counted_ >= revolutions_) {
      counted_ = 0;
      // Tested ahead of the overflow check below, so a block that its last trigger fills exactly
      // is still evaluated.
      Evaluate(collector_.IsFull() ? collector_.Capacity() : collector_.Position());
      return;
    }
  } else if (pretrigger_.IsFull() && gate_.Process(sample.trigger)) {
    counted_ = 0;
    if (pretrigger_.IsAllocated()) {
      // The history goes in first and the trigger sample follows it: with 250 pretrigger entries,
      // the trigger sample becomes entry 251 of the block.
      collector_.CopyInOrder(pretrigger_);
      pretrigger_.Reset();
    }
    collector_.Push(entry);
  } else {
    pretrigger_.Push(entry);
  }
  if (!collector_.IsFull()) {
    return;
  }
  if (triggerControlled_) {
    // N revolutions did not fit into the block.
    collector_.Reset();
    header_.averages = 0;
    PublishStatus(buffer_, m7100::kStatusLowSpeed);
    RestartAverager();
    return;
  }
  Evaluate(collector_.Capacity());
}

// n must not exceed the length given to Prepare, because the work arrays have exactly that size.
void DataProcessorSmaxCommon::Evaluate(std::uint32_t n) {
  UpdateStatusWord();
  const double factorA = acFactors.size() > 0 ? acFactors[0] : 1.0;
  const double factorB = acFactors.size() > 1 ? acFactors[1] : 1.0;
  const DualSampleEntry* entries = collector_.Data();
  for (std::uint32_t i = 0; i < n; ++i) {
    first_[i] = entries[i].first * factorA;
    second_[i] = entries[i].second * factorB;
  }
  converter_.ConvertArrays(x_.data(), y_.data(), n);
  std::uint32_t largest = 0;
  if (converter_.HasWorkArray()) {
    for (std::uint32_t i = 0; i < n; ++i) {
      // The square is enough to find the maximum: x = 3 and y = 4 give 25, and a root would not
      // change the order.
      radius2_[i] = x_[i] * x_[i] + y_[i] * y_[i];
    }
    double value = 0.0;
    int index = 0;
    ippsMaxIndx_64f(radius2_.data(), static_cast<int>(n), &value, &index);
    largest = static_cast<std::uint32_t>(index);
  } else {
    // largest stays 0 here, so AddLine finds the undefined value at the index it receives.
    radius2_[0] = m7100::UndefinedValue();
  }
  AddLine(largest);
}

void DataProcessorSmaxCommon::FinishBlock(bool done) {
  if (done) {
    done_ = 1;
    blockHold_ = 1;
    Restart();
    return;
  }
  RearmForNextAverage();
  collector_.Reset();
}

// Leaves done_ and blockHold_ as they are, so a finished measurement stays held after its buffers
// are emptied.
void DataProcessorSmaxCommon::Restart() {
  gate_.Rearm();
  collector_.Reset();
  pretrigger_.Reset();
  counted_ = 0;
  RestartAverager();
}
