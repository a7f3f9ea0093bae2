/*
 * Derives results from the buffers of other measurements instead of from samples. AddSource
 * collects the buffers, InitSpeedContext finds the processors behind them, and UpdateStatus takes
 * over their state. UpdateProgress calls Evaluate once every source holds data newer than at the
 * last evaluation. InitSpeedContext must run after the sources are added and the module is known,
 * or the status is that of a processor without sources.
 */
#include "engine/DataProcessorDependent.h"

#include <algorithm>

#include "boards/Instrument.h"
#include "buffers/DataBuffer.h"
#include "buffers/IDataBufferById.h"
#include "buffers/values/DataBufferStatic.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/records/RecordStatus.h"
#include "engine/ProcessorModul.h"
#include "online/OnlineInterface.h"
#include "settings/InstrumentGlobals.h"

namespace {

// Time and average count together identify a result, so a change in either one marks it as new.
DataProcessorDependent::Stamp StampOf(const m7100::DataBuffer& buffer) {
  return {FileTimeToU64(buffer.GetLastDataTime()), buffer.GetLastAverageCount()};
}

}  // namespace

// Follows the chain: a speed counts as used if it belongs to a source or to anything that a source
// itself uses.
bool DataProcessorDependent::UsesSpeedOf(const DataProcessor& other) const {
  if (DataProcessor::UsesSpeedOf(other)) {
    return true;
  }
  return std::any_of(sourceProcessors_.begin(), sourceProcessors_.end(), [&other](const DataProcessor* source) {
    return source == &other || source->UsesSpeedOf(other);
  });
}

bool DataProcessorDependent::IsTriggered() const {
  // With no source processors this is true, as nothing is left to wait for.
  return std::all_of(sourceProcessors_.begin(), sourceProcessors_.end(),
                     [](const DataProcessor* source) { return source->IsTriggered(); });
}

void DataProcessorDependent::InitSpeedContext() {
  sourceProcessors_.clear();
  if (modul_ == nullptr) {
    return;
  }
  for (const m7100::DataBuffer* source : sources_) {
    // Buffers without a processor in the module are passed over, so this list can be shorter than
    // sources_ and its indexes must not be used for sources_ or stamps_.
    if (DataProcessor* processor = modul_->FindCellByBuffer(source)) {
      sourceProcessors_.push_back(processor);
    }
  }
}

bool DataProcessorDependent::Prepare(int) {
  blockHold_ = 0;
  done_ = 1;
  return true;
}

void DataProcessorDependent::OnModulAttached(ProcessorModul*) { UpdateStatus(); }

m7100::DataBuffer* DataProcessorDependent::AddSource(std::uint32_t sourceId, m7100::IDataBufferById* buffers) {
  if (buffers == nullptr) {
    return nullptr;
  }
  m7100::DataBuffer* buffer = buffers->GetDataBufferById(sourceId);
  if (buffer == nullptr) {
    return nullptr;
  }
  // A source must lie on this processor's board; without an instrument (no board set-up) any source does.
  if (context_.instrument != nullptr && context_.instrument->FindBoardOfDef(buffer->GetMeasDef(), buffers) != board_) {
    return nullptr;
  }
  // Both lists grow together: stamps_[i] always belongs to sources_[i], and UpdateProgress depends
  // on that.
  sources_.push_back(buffer);
  stamps_.push_back(Stamp());
  return buffer;
}

bool DataProcessorDependent::UpdateStatus() {
  // Without source processors this one counts as done and ignored, so that nobody waits for it.
  if (sourceProcessors_.empty()) {
    done_ = 1;
    stopped_ = 0;
    ignored_ = 1;
    return true;
  }
  bool allDone = true;
  bool anyStopped = false;
  bool allIgnored = true;
  for (const DataProcessor* source : sourceProcessors_) {
    allDone = allDone && source->IsDone();
    allIgnored = allIgnored && source->IsIgnored();
    anyStopped = anyStopped || source->IsStopped();
  }
  // Done and ignored need all sources, stopped needs just one: with two sources, one of them done
  // and the other stopped but not done, this processor is stopped and not done.
  done_ = allDone ? 1 : 0;
  stopped_ = anyStopped ? 1 : 0;
  ignored_ = allIgnored ? 1 : 0;
  return allIgnored;
}

DataProcessor* DataProcessorDependent::GetFirstSourceProcessor() const {
  return sourceProcessors_.empty() ? nullptr : sourceProcessors_.front();
}

// Walks along the first source of each processor until one has its own input. If A depends on B
// and B on C, which reads a channel, the result is C.
DataProcessor* DataProcessorDependent::FindRootProcessor() const {
  DataProcessor* processor = GetFirstSourceProcessor();
  // Bounded by the number of processors a chain can pass: a chain that loops back ends without a root.
  for (int depth = 0; processor != nullptr && depth < 1000; ++depth) {
    if (processor->HasOwnInput()) {
      return processor;
    }
    const auto* dependent = dynamic_cast<const DataProcessorDependent*>(processor);
    processor = dependent != nullptr ? dependent->GetFirstSourceProcessor() : nullptr;
  }
  return nullptr;
}

void DataProcessorDependent::UpdateProgress() {
  bool due = true;
  for (std::size_t i = 0; i < sources_.size(); ++i) {
    const m7100::DataBuffer& source = *sources_[i];
    const Stamp now = StampOf(source);
    // One source that has no new data or an unchanged stamp holds back the evaluation; with two
    // sources, a new result in the first waits for the second.
    if (!source.IsNewData() || (now.time == stamps_[i].time && now.averages == stamps_[i].averages)) {
      due = false;
      break;
    }
  }
  if (due) {
    Evaluate();
    // All stamps are renewed together after the evaluation, so each source has to deliver again
    // before the next one.
    for (std::size_t i = 0; i < sources_.size(); ++i) {
      stamps_[i] = StampOf(*sources_[i]);
    }
    if (onlineCell_ != nullptr && buffer_ != nullptr && buffer_->IsAveragingComplete()) {
      onlineCell_->write();
    }
  }
  // Set whether or not anything was evaluated, and the status is refreshed from the sources each
  // time as well.
  blockHold_ = 1;
  UpdateStatus();
}

void DataProcessorDependent::TakeSourceHeader(const m7100::DataBuffer& source) {
  const MeasHeader& from = source.GetHeader();
  header_.CopyRemapChannels(from, 0, 0, true);
  header_.averages = from.averages;
}

bool DataProcessorDependent::IsResultMeasured() const {
  // Without globals both limit levels count as enabled. A result with no averages is not measured,
  // whatever its status.
  const bool level1 = context_.globals == nullptr || context_.globals->LimitLevel1Enabled();
  const bool level2 = context_.globals == nullptr || context_.globals->LimitLevel2Enabled();
  return header_.averages > 0 && !m7100::HasOtherStatus(level1, level2, header_.status);
}

void DataProcessorDependent::SetOnlineValue(m7100::DataBuffer* output, double value) {
  // An output without online values is left alone; otherwise only the first is set, with 0 as its
  // second part.
  if (output != nullptr && !output->GetOnlineValues().empty()) {
    output->GetOnlineValues()[0] = {value, 0.0};
  }
}

void DataProcessorDependent::PublishValue(m7100::DataBufferStatic& output, double value, bool complete) {
  output.Lock();
  output.SetValue(value);
  output.NewData(header_, complete, false);
  // The online value is computed under the same lock as the result it is made from, and before
  // UpdateProgress writes the cell.
  if (onlineCell_ != nullptr && output.IsAveragingComplete()) {
    ComputeOverall();
  }
  output.Unlock();
}
