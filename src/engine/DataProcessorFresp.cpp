/*
 * Gathers simultaneous sample pairs into blocks and passes each full block to the calculator,
 * which keeps the averages and yields response, coherence and spectra. While done_ is set, samples
 * only feed the pretrigger ring; afterwards the gate decides when a block begins, with the stored
 * history placed in front. A full block is evaluated within ProcessBlock, and then either its
 * overlap is kept for the next average or everything is reset. Prepare sizes the rings, blocks and
 * calculator and must succeed first.
 */
#include "engine/DataProcessorFresp.h"

#include <algorithm>
#include <new>

#include "analysis/filters/ChannelStreamManager.h"
#include "analysis/filters/TriggerPercent.h"
#include "buffers/signals/DataBufferFresp.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/measdef/SampleRates.h"
#include "engine/StreamSample.h"
#include "online/OnlineInterface.h"
#include "settings/InstrumentGlobals.h"

namespace {
// Codes of the definition's estimator setting. H1 also serves when the setting is missing or has
// an unlisted code.
constexpr std::uint32_t kH1 = 0;
constexpr std::uint32_t kH2 = 1;
constexpr std::uint32_t kHv = 2;
constexpr std::uint32_t kCross = 3;
}

DataProcessorFresp::DataProcessorFresp() = default;
DataProcessorFresp::~DataProcessorFresp() = default;

bool DataProcessorFresp::AttachOutputBuffer(m7100::DataBuffer* buffer, std::uint32_t&, std::vector<CString>&,
                                            std::vector<CString>*) {
  output_ = dynamic_cast<m7100::DataBufferFresp*>(buffer);
  return output_ != nullptr;
}

void DataProcessorFresp::FreeBuffers() {
  collector_.Free();
  pretrigger_.Free();
  calc_.FreeBuffers();
  // Swapping with an empty vector gives the memory back, which clear() would not do.
  std::vector<double>().swap(blockA_);
  std::vector<double>().swap(blockB_);
}

bool DataProcessorFresp::Prepare(int) {
  FreeBuffers();
  if (!RequestChannelPair(stream_, false)) {
    return false;
  }
  const MeasDef& def = buffer_->GetMeasDef();
  const std::int32_t* lines = def.GetLinesPtrConst();
  int range = 0;
  int size = 0;
  RoundUpFmax(lines != nullptr ? *lines : 0, range, size);
  blockLength_ = static_cast<std::uint32_t>(size);
  lineCount_ = static_cast<std::uint32_t>(std::max(0, def.GetValueCount()));
  const int percent = streams_->pretriggerPercent;
  gate_.Init(StartsFreeRunning(), percent, blockLength_);
  triggerOffset_ = SignedPercentOfLength(percent, blockLength_);
  // The cast keeps a negative offset as its two's complement: -256 is stored as 4294967040.
  header_.proc25 = static_cast<std::uint32_t>(triggerOffset_);
  const std::uint32_t* averages = def.GetAverageCountPtrConst();
  const std::optional<std::uint32_t> target = averages != nullptr ? std::optional(*averages) : std::nullopt;
  if (!calc_.Init(target, blockLength_, lineCount_, def.GetWindowPtrConst(), def.GetSecondWindowPtrConst(),
                  def.GetSamplePeriod(), triggerOffset_)) {
    return false;
  }
  // Read back from the calculator, since this count sizes the output arrays and bounds the
  // coherence loop.
  lineCount_ = calc_.GetLineCount();
  const int overlap = GetOverlapPercent();
  // A negative overlap is raised to 0 first, as the unsigned cast would turn it into a huge
  // percentage.
  if (!collector_.Init(blockLength_, static_cast<std::uint32_t>(std::max(0, overlap))) ||
      !pretrigger_.Init(PercentOfLength(percent, blockLength_))) {
    return false;
  }
  try {
    blockA_.assign(blockLength_, 0.0);
    blockB_.assign(blockLength_, 0.0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  done_ = 1;
  return true;
}

void DataProcessorFresp::ProcessBlock() {
  StreamSample sample;
  if (stopped_ != 0 || !TakeStreamSample(stream_, sample)) {
    return;
  }
  const DualSampleEntry entry{sample.first, sample.second, sample.mark};
  // The history keeps filling between measurements; IsDone reports true only once it is full.
  if (done_ != 0) {
    pretrigger_.Push(entry);
    return;
  }
  if (gate_.IsOpen()) {
    // The gate sees a trigger only after the history is full, so no block begins with a partly
    // filled pretrigger.
    collector_.Push(entry);
  } else if (pretrigger_.IsFull() && gate_.Process(sample.trigger)) {
    if (pretrigger_.IsAllocated()) {
      // The history goes in before the triggering pair: with 256 stored pairs, that pair lands at
      // index 256 of the block.
      collector_.CopyInOrder(pretrigger_);
      pretrigger_.Reset();
    }
    collector_.Push(entry);
  } else {
    pretrigger_.Push(entry);
  }
  if (collector_.IsFull()) {
    Evaluate();
  }
}

void DataProcessorFresp::Evaluate() {
  UpdateStatusWord();
  const DualSampleEntry* entries = collector_.Data();
  for (std::uint32_t i = 0; i < blockLength_; ++i) {
    blockA_[i] = entries[i].first;
    blockB_[i] = entries[i].second;
  }
  // Held until the new data is announced, because the estimators write straight into the output's
  // arrays.
  output_->Lock();
  calc_.UpdateWindows();
  calc_.AddBlock(blockA_.data(), blockB_.data());
  const int n = static_cast<int>(lineCount_);
  double* re = output_->GetInputAValues(n);
  double* im = output_->GetInputBValues(n);
  double* coherence = output_->GetInputCValues(n);
  double* amplitude = output_->GetTransformOutputAValues(n);
  double* phase = output_->GetTransformOutputBValues(n);
  const std::uint32_t* estimator = buffer_->GetMeasDef().GetFrfEstimatorPtrConst();
  // Read again for each block, so a changed estimator takes effect without a new Prepare.
  switch (estimator != nullptr ? *estimator : kH1) {
    case kH2:
      calc_.ComputeH2(re, im, coherence, amplitude, phase);
      break;
    case kHv:
      calc_.ComputeHv(re, im, coherence, amplitude, phase);
      break;
    case kCross:
      calc_.ComputeCross(re, im, coherence, amplitude, phase);
      break;
    default:
      calc_.ComputeH1(re, im, coherence, amplitude, phase);
      break;
  }
  const int length = static_cast<int>(blockLength_);
  std::copy(blockA_.begin(), blockA_.end(), output_->GetResultAValues(length));
  std::copy(blockB_.begin(), blockB_.end(), output_->GetResultBValues(length));
  calc_.GetInputSpectrum(output_->GetResultCValues(n));
  calc_.GetOutputSpectrum(output_->GetResultDValues(n));
  header_.averages = calc_.GetBlockCount();
  const bool done = header_.averages >= calc_.GetTargetCount();
  if (done) {
    done_ = 1;
    blockHold_ = 1;
  }
  // Works on the published arrays only. The calculator's averages stay untouched, so a line can
  // return once its coherence has risen.
  ApplyMinimalCoherence(re, im, coherence, amplitude, phase);
  header_.valueCount = lineCount_;
  output_->NewData(header_, done, true);
  if (done && onlineCell_ != nullptr) {
    ComputeOverall();
  }
  output_->Unlock();
  if (done) {
    // The cell is written after the output has been unlocked, with the overall computed under the
    // lock.
    if (onlineCell_ != nullptr) {
      onlineCell_->write();
    }
    Restart();
    return;
  }
  // Reached only while averages are still missing. The tail of this block opens the next one,
  // whereas Restart above drops all samples.
  RearmForNextAverage();
  collector_.KeepOverlap();
}

void DataProcessorFresp::ApplyMinimalCoherence(double* re, double* im, const double* coherence, double* amplitude,
                                               double* phase) const {
  const double minimum = context_.globals != nullptr ? context_.globals->minimalCoherence : 0.0;
  // Without globals the minimum is 0 and nothing is suppressed; the negated test also turns a NaN
  // minimum into "off".
  if (!(minimum > 0.0)) {
    return;
  }
  for (std::uint32_t i = 0; i < lineCount_; ++i) {
    // With a minimum of 0.8, a line at 0.79 is zeroed and one at 0.8 stays. The coherence itself
    // is kept, so the reason for the zeros remains visible.
    if (coherence[i] < minimum) {
      re[i] = im[i] = amplitude[i] = phase[i] = 0.0;
    }
  }
}

// Drops samples and averages but keeps the memory, unlike FreeBuffers, so the next measurement can
// start without a new Prepare.
void DataProcessorFresp::Restart() {
  gate_.Rearm();
  collector_.Reset();
  pretrigger_.Reset();
  calc_.Restart();
}
