/*
 * Turns each block of a running measurement into live values in a shared buffer and into the
 * frames of a recording. Start narrows the board's setup to the channels that can be recorded,
 * builds one copier per channel and sizes the frame, preview and pre-trigger storage. ProcessBlock
 * then tests the trigger, refreshes the buffer through the copiers and builds both frames from it,
 * so the buffer has to be updated before them. Until the trigger the frames go into rings, which
 * are written out ahead of the triggering block. WriteStatus finally hands the latched error flags
 * to the recorder.
 */
#include "boards/RecordProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/dsp/VectorLoops.h"
#include "boards/FrameDecoder.h"
#include "boards/RecordBoardModule.h"
#include "core/log/Logger.h"
#include "core/values/FileTimes.h"
#include "projects/ProjectRecorder.h"

namespace {

// File times count in units of 100 ns: 60 s times 10000000.
constexpr double kTicksPerMinute = 600000000.0;
constexpr int kTriggerTacho = 1;
constexpr int kTriggerLevel = 2;

// The extremes of every block of every channel are a hot loop (see VectorLoops.h).
#pragma GCC push_options
#pragma GCC optimize("no-trapping-math", "tree-vectorize")

// Four running pairs side by side, as the lanes of one vector, so that the comparisons of one pair do not
// wait for the other's; what is left over after the last four goes to the first pair. The pairs are joined
// first to last, a later one only replacing a strictly smaller minimum or larger maximum. With a copy, each
// value is stored there on the way, in the same pass.
using FourLanes = double __attribute__((vector_size(4 * sizeof(double))));

// Reads x[0] before any test, so n must be at least 1. For 3, 1, 4, 1, 5, 0 the lanes hold
// minimums 3, 1, 3, 1 and maximums 3, 3, 4, 3; the leftover 5 and 0 go to the first lane, and
// joining gives 0 and 5. A NaN fails every comparison: at x[0] it stays the result, later it is
// passed over.
PM_VECTOR_CLONES void MinMax(const double* x, std::size_t n, double* copy, double& minimum, double& maximum) {
  FourLanes low = {x[0], x[0], x[0], x[0]};
  FourLanes high = low;
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    FourLanes v;
    // memcpy loads the four values without asking for the alignment a vector pointer would need.
    std::memcpy(&v, x + i, sizeof v);
    if (copy != nullptr) {
      std::memcpy(copy + i, &v, sizeof v);
    }
    low = v < low ? v : low;
    high = v > high ? v : high;
  }
  for (; i < n; ++i) {
    if (copy != nullptr) {
      copy[i] = x[i];
    }
    low[0] = x[i] < low[0] ? x[i] : low[0];
    high[0] = x[i] > high[0] ? x[i] : high[0];
  }
  minimum = low[0];
  maximum = high[0];
  for (int k = 1; k < 4; ++k) {
    minimum = low[k] < minimum ? low[k] : minimum;
    maximum = maximum < high[k] ? high[k] : maximum;
  }
}

#pragma GCC pop_options

// Only sets the flag, so an error in a single block still stands when WriteStatus collects the
// flags.
void LatchTo(BYTE& latched, BYTE current) {
  if (current != 0) {
    latched = 1;
  }
}

}  // namespace

// Holds pointers into the board's block state and a reference to the buffer's entry, so both must
// outlive the copier. Start drops the old copiers before it makes new ones.
class RecordProcessor::CopierAc : public Copier {
 public:
  CopierAc(const double* source, std::int32_t count, m7100::DataBufferRecord::AcEntry& entry, const BYTE* icpError,
           const BYTE* overload)
      : source_(source), count_(count), entry_(entry), icpError_(icpError), overload_(overload) {}

  void Copy() override {
    std::vector<double>& samples = entry_.samples;
    // A negative count is raised to 0 first; converted to an unsigned size it would become huge.
    const std::size_t n = std::min(samples.size(), static_cast<std::size_t>(std::max(0, count_)));
    if (n == samples.size() && n > 0) {
      MinMax(source_, n, samples.data(), entry_.minimum, entry_.maximum);
    } else {
      // A stream shorter than the entry: the samples it does not give keep their values and count too.
      std::copy(source_, source_ + n, samples.begin());
      if (!samples.empty()) {
        MinMax(samples.data(), samples.size(), nullptr, entry_.minimum, entry_.maximum);
      }
    }
    entry_.icpError = *icpError_;
    entry_.overload = *overload_;
    LatchTo(entry_.icpErrorLatched, entry_.icpError);
    LatchTo(entry_.overloadLatched, entry_.overload);
  }

 private:
  const double* source_;
  std::int32_t count_;
  m7100::DataBufferRecord::AcEntry& entry_;
  const BYTE* icpError_;
  const BYTE* overload_;
};

// Takes one value per block, and that value also serves the preview frame.
class RecordProcessor::CopierDc : public Copier {
 public:
  CopierDc(const double* value, const BYTE* overload, m7100::DataBufferRecord::DcEntry& entry)
      : value_(value), overload_(overload), entry_(entry) {}

  void Copy() override {
    entry_.value = *value_;
    entry_.overload = *overload_;
    LatchTo(entry_.overloadLatched, entry_.overload);
  }

 private:
  const double* value_;
  const BYTE* overload_;
  m7100::DataBufferRecord::DcEntry& entry_;
};

class RecordProcessor::CopierTacho : public Copier {
 public:
  CopierTacho(const double* speed, m7100::DataBufferRecord::TachoEntry& entry) : speed_(speed), entry_(entry) {}
  void Copy() override { entry_.speed = *speed_; }

 private:
  const double* speed_;
  m7100::DataBufferRecord::TachoEntry& entry_;
};

// A ring of 0 bytes starts as wrapped, so ProcessBlock adds no pre-trigger time for it.
void RecordProcessor::Ring::Reset(std::size_t bytes) {
  data.assign(bytes, 0);
  position = 0;
  wrapped = bytes == 0;
}

// Relies on every call bringing the same count, because the room for the next frame is judged by
// this one. In a ring of 30 bytes the third frame of 10 moves position to 30; a fourth would not
// fit, so position returns to 0 and the oldest frame is overwritten next.
void RecordProcessor::Ring::Put(const BYTE* bytes, std::size_t count) {
  if (!InUse() || count > data.size()) {
    return;
  }
  std::copy(bytes, bytes + count, data.begin() + static_cast<std::ptrdiff_t>(position));
  position += count;
  if (position + count > data.size()) {
    wrapped = true;
    position = 0;
  }
}

RecordProcessor::RecordProcessor() = default;

RecordProcessor::~RecordProcessor() { FreeBuffers(); }

// With buffer_ null, later calls of ProcessBlock and WriteStatus return at once.
void RecordProcessor::FreeBuffers() {
  frameRing_ = Ring();
  previewRing_ = Ring();
  recorder_ = nullptr;
  buffer_ = nullptr;
}

// The entry gets as many samples as the board's stream gives, which lets the copier take its
// single-pass path. On false Start switches the channel off in the setup.
bool RecordProcessor::AddAcCopier(int channel) {
  std::int32_t count = 0;
  const double* samples = board_->RequestRecordInput(channel, setup_.GetSampleRate(), count);
  if (samples == nullptr || count <= 0) {
    return false;
  }
  m7100::DataBufferRecord::AcEntry& entry = buffer_->GetAcEntry(channel);
  entry.samples.assign(static_cast<std::size_t>(count), 0.0);
  entry.unit = setup_.acSensors[channel].unit;
  entry.enabled = true;
  copiers_.push_back(std::make_unique<CopierAc>(samples, count, entry, &block_->acIcpError[channel],
                                                &block_->acOverload[channel]));
  return true;
}

void RecordProcessor::AddDcCopier(int channel) {
  m7100::DataBufferRecord::DcEntry& entry = buffer_->GetDcEntry(channel);
  entry.channel = channel;
  entry.sensitivity = setup_.dcSensors[channel].sensitivity;
  entry.offset = setup_.dcSensors[channel].offset;
  entry.unit = setup_.dcSensors[channel].unit;
  entry.enabled = true;
  copiers_.push_back(std::make_unique<CopierDc>(&block_->dcValue[channel], &block_->dcOverload[channel], entry));
}

void RecordProcessor::AddTachoCopier() {
  m7100::DataBufferRecord::TachoEntry& entry = buffer_->GetTachoEntry();
  entry.enabled = true;
  copiers_.push_back(std::make_unique<CopierTacho>(&block_->speed, entry));
}

// Works on its own copy of the board's setup. The rate and block size are settled first, because
// AddAcCopier requests its streams at that rate, and the buffers come last, because their sizes
// depend on the channels that remain. After false no recording is prepared.
bool RecordProcessor::Start(m7100::DataBufferRecord* buffer, RecordBoardModule* board, const AcqExtraParams& params,
                            const ChannelSetup& channels) {
  if (buffer == nullptr || board == nullptr) {
    return false;
  }
  // A second start on the same object is a restart, which BuildFrame marks in the head of the next
  // frame.
  if (started_ != 0) {
    restart_ = 1;
  } else {
    started_ = 1;
  }
  finished_ = triggered_ = writeFailed_ = 0;
  buffer_ = buffer;
  board_ = board;
  block_ = &board->GetRecordBlockState();
  params_ = params;
  channels_ = channels;
  setup_ = board->GetRecordingSetup();
  // The recording runs at the slower of the board's and the requested rate, and the groups per
  // block are converted to match.
  const std::int32_t rate = std::min(setup_.GetSampleRate(), channels.sampleRate);
  const std::int32_t groups = setup_.groupsPerBlock * board->GetDecoder().GetMultiple();
  setup_.channels.sampleRate = rate;
  setup_.groupsPerBlock = board->ConvertGroupsPerBlock(groups, rate);

  // Held until all entries are set up, so whoever locks the buffer finds no half-built channel
  // list.
  buffer->Lock();
  buffer->Reset();
  buffer->ResetRecording();
  copiers_.clear();
  frameChannels_.clear();
  previewValues_.clear();
  bool ok = true;
  try {
    for (int c = 0; c < kAcChannelSlots; ++c) {
      // An AC channel stays only if the board has it on, the caller wants it and the board gives a
      // stream. Otherwise it is cleared here, so that BlockBytes below counts just the channels
      // that are encoded.
      if (setup_.IsAcChannelOn(c) && !(channels.acOn[c] != 0 && AddAcCopier(c))) {
        setup_.channels.acOn[c] = 0;
      }
      if (setup_.IsAcChannelOn(c)) {
        frameChannels_.push_back(c);
      }
    }
    for (int c = 0; c < kDcChannelSlots; ++c) {
      setup_.channels.dcOn[c] = channels.dcOn[c] != 0 ? 1 : 0;
      if (setup_.channels.dcOn[c] != 0) {
        AddDcCopier(c);
      }
    }
    setup_.channels.tachoOn = channels.tachoOn != 0 ? 1 : 0;
    if (setup_.channels.tachoOn != 0) {
      AddTachoCopier();
    }
    // The preview frame's layout: speed, DC values, then minimum and maximum of each AC channel.
    if (setup_.channels.tachoOn != 0) {
      // Addresses are stored instead of values: BuildPreview reads through them whatever the
      // copiers last put into the buffer.
      previewValues_.push_back(&buffer->GetTachoEntry().speed);
    }
    for (int c = 0; c < kDcChannelSlots; ++c) {
      if (setup_.channels.dcOn[c] != 0) {
        previewValues_.push_back(&buffer->GetDcEntry(c).value);
      }
    }
    for (const int c : frameChannels_) {
      previewValues_.push_back(&buffer->GetAcEntry(c).minimum);
      previewValues_.push_back(&buffer->GetAcEntry(c).maximum);
    }
  } catch (const std::bad_alloc&) {
    // The error is only noted here, so that the buffer is unlocked before the return.
    ok = false;
  }
  buffer->Unlock();
  if (!ok) {
    return false;
  }

  for (int i = 0; i < kAcChannelSlots; ++i) {
    setup_.channelNumbers[i] = i;
  }
  groupsPerBlock_ = setup_.groupsPerBlock;
  samplesPerBlock_ = static_cast<std::int32_t>(setup_.SamplesPerBlock());
  headBytes_ = static_cast<std::size_t>(std::max(0, setup_.headBytes));
  blockDuration_ = setup_.BlockDuration();
  // 2.5 minutes give 1500000000 units. ProcessBlock takes 0 as no limit.
  lengthLimit_ = static_cast<std::int64_t>(static_cast<double>(params.lengthMinutes) * kTicksPerMinute);
  recorded_ = 0;
  pretrigger_ = 0;
  triggerSamples_ = nullptr;
  try {
    frame_.assign(static_cast<std::size_t>(setup_.BlockBytes()), 0);
    // A group holds 8 samples per channel, so 128 groups need 1024 values.
    padded_.assign(frameChannels_.size(), std::vector<double>(static_cast<std::size_t>(groupsPerBlock_) * 8, 0.0));
    preview_.assign(previewValues_.size(), 0.0f);
    // Without a trigger there is nothing to hold back: the rings stay empty and the first block
    // starts the recording.
    if (params.triggerMode == 0) {
      frameRing_.Reset(0);
      previewRing_.Reset(0);
      return true;
    }
    trigger_.Init(params.triggerLevel);
    if (params.triggerMode == kTriggerLevel) {
      // A stored channel beyond the AC inputs would trigger on another channel: the start fails instead.
      if (params.triggerChannel >= kAcChannelSlots) {
        MainLog.WriteLog(0, L"RecordProcessor: trigger channel %d is no AC input", params.triggerChannel);
        return false;
      }
      // If the board gives no stream, the pointer stays null and Triggers never reports a level
      // trigger.
      triggerSamples_ = board->RequestRecordInput(params.triggerChannel, rate, triggerCount_);
    }
    // Only whole blocks count: half a minute is 300000000 units, which at 1000000 per block makes
    // 300 blocks. A span of 0 or less gives none.
    const double span = std::trunc(static_cast<double>(params.pretriggerMinutes) * kTicksPerMinute);
    const double blocks = blockDuration_ > 0 && span > 0.0 ? std::floor(span / static_cast<double>(blockDuration_)) : 0.0;
    const double bytes = blocks * static_cast<double>(frame_.size() + preview_.size() * sizeof(float));
    // Tested as a double, before the conversion to an integer, for which a huge value would be
    // undefined. The negated form also refuses a NaN.
    if (!(bytes <= static_cast<double>(kMaxRingBytes))) {
      MainLog.WriteLog(0, L"RecordProcessor: pre-trigger of %g minutes needs more than %lld bytes",
                       static_cast<double>(params.pretriggerMinutes), static_cast<long long>(kMaxRingBytes));
      return false;
    }
    const std::size_t ringBlocks = static_cast<std::size_t>(blocks);
    // Both rings are sized for the same number of blocks, so a data frame and its preview frame
    // are dropped together.
    frameRing_.Reset(ringBlocks * frame_.size());
    previewRing_.Reset(ringBlocks * preview_.size() * sizeof(float));
  } catch (const std::bad_alloc&) {
    frameRing_ = Ring();
    previewRing_ = Ring();
    return false;
  }
  return true;
}

// The settings in the recorder's header take precedence over those given to Start. A level trigger
// ends at the first sample that fires, and trigger_ is not initialised again between blocks. With
// any other mode than these two the first block triggers.
bool RecordProcessor::Triggers() {
  const AcqExtraParams& stored = recorder_ != nullptr ? recorder_->GetHeader().trigger : params_;
  if (stored.triggerMode == kTriggerTacho) {
    const BYTE* marks = block_->tachoMarks;
    return marks != nullptr && std::any_of(marks, marks + samplesPerBlock_, [](BYTE m) { return m != 0; });
  }
  if (stored.triggerMode == kTriggerLevel) {
    for (std::int32_t i = 0; triggerSamples_ != nullptr && i < triggerCount_; ++i) {
      if (trigger_.Process(triggerSamples_[i])) {
        return true;
      }
    }
    return false;
  }
  return true;
}

// After the first failure nothing more is written and Fail is not repeated. A count of 0 succeeds
// without reaching the recorder, while a missing recorder counts as a failure.
bool RecordProcessor::Write(const void* bytes, std::size_t count, bool data) {
  if (writeFailed_ != 0 || count == 0) {
    return writeFailed_ == 0;
  }
  const bool ok = recorder_ != nullptr && (data ? recorder_->WriteData(bytes, static_cast<std::uint32_t>(count))
                                                : recorder_->WritePreview(bytes, static_cast<std::uint32_t>(count)));
  if (!ok) {
    Fail();
  }
  return ok;
}

// Setting finished_ makes ProcessBlock ignore all further blocks.
void RecordProcessor::Fail() {
  writeFailed_ = 1;
  finished_ = 1;
  MainLog.WriteLog(0, L"RecordProcessor: the recording could not be written");
  if (board_ != nullptr) {
    board_->RaiseWriteError();
  }
}

// Writes the oldest frames first. If D has overwritten A in a ring of three, position stands
// behind D: the first call writes B and C, the second D. If position is 0 after a wrap, the second
// call has nothing to write and succeeds.
bool RecordProcessor::WriteRing(const Ring& ring, bool data) {
  if (!ring.InUse()) {
    return true;
  }
  const BYTE* base = ring.data.data();
  if (ring.wrapped && !Write(base + ring.position, ring.data.size() - ring.position, data)) {
    return false;
  }
  return Write(base, ring.position, data);
}

// All copiers and the recording state run under one lock, so a reader gets the values of a single
// block. recorded_, triggered_ and finished_ must already count the current block.
void RecordProcessor::UpdateBuffer() {
  buffer_->Lock();
  for (const auto& copier : copiers_) {
    copier->Copy();
  }
  buffer_->MarkNewData();
  m7100::DataBufferRecord::Recording& state = buffer_->GetRecording();
  state.recorded = recorded_;
  state.lengthLimit = lengthLimit_;
  state.waitingForTrigger = triggered_ == 0;
  state.streamStatus = block_->streamStatus[1];
  state.completed = lengthLimit_ > 0 ? finished_ != 0 : true;
  buffer_->Unlock();
}

// Encodes the samples that UpdateBuffer has just copied. The pointer returned by EncodeGroups is
// taken as the place of the head within the frame.
void RecordProcessor::BuildFrame() {
  const std::size_t channels = frameChannels_.size();
  const std::size_t needed = static_cast<std::size_t>(groupsPerBlock_) * 8;
  const double* values[kAcChannelSlots] = {};
  for (std::size_t k = 0; k < channels; ++k) {
    const std::vector<double>& samples = buffer_->GetAcEntry(frameChannels_[k]).samples;
    if (samples.size() >= needed) {
      values[k] = samples.data();
    } else {
      // A stream shorter than the block: the samples it does not give are 0.
      std::vector<double>& padded = padded_[k];
      std::copy(samples.begin(), samples.end(), padded.begin());
      std::fill(padded.begin() + static_cast<std::ptrdiff_t>(samples.size()), padded.end(), 0.0);
      values[k] = padded.data();
    }
  }
  BYTE* out = board_->GetDecoder().EncodeGroups(frameChannels_.data(), values, static_cast<int>(channels),
                                                block_->tachoMarks, groupsPerBlock_, frame_.data());
  BYTE* head = out;
  const std::size_t n = std::min<std::size_t>(headBytes_, sizeof(block_->lastHead));
  std::copy(block_->lastHead, block_->lastHead + n, head);
  // Only a 16-byte head has a counter and a check byte. The counter must be set first, because
  // byte 15 is the XOR of bytes 0 to 14; the XOR of all 16 bytes is then 0.
  if (n == 16) {
    head[3] = frameCounter_;
    BYTE x = 0;
    for (int i = 0; i < 15; ++i) {
      x ^= head[i];
    }
    head[15] = x;
  }
  ++frameCounter_;
  if (restart_ != 0) {
    // The frame after a restart carries no valid head (its counter byte still continues the
    // old run); the first valid head of the new run counts 0.
    restart_ = 0;
    frameCounter_ = 0;
    head[0] = 0;
  }
}

// The values are narrowed to 4-byte floats. A tacho, 2 DC and 3 AC channels make 1 + 2 + 6 = 9
// floats, or 36 bytes per block.
void RecordProcessor::BuildPreview() {
  for (std::size_t i = 0; i < previewValues_.size(); ++i) {
    preview_[i] = static_cast<float>(*previewValues_[i]);
  }
}

void RecordProcessor::ProcessBlock(const FILETIME& blockTime) {
  if (finished_ != 0 || buffer_ == nullptr || board_ == nullptr) {
    return;
  }
  // The trigger is tested before the block is stored, so the rings hold only earlier blocks. They
  // are written first and the triggering block follows below, which keeps the frames in time
  // order.
  if (triggered_ == 0 && Triggers()) {
    triggered_ = 1;
    FILETIME start = blockTime;
    // The recording starts at its oldest kept block, so the start time moves back by the time held
    // in the ring.
    FileTimeSubFrom(start, pretrigger_);
    if (recorder_ == nullptr || recorder_->StartRecording(setup_, start, setup_.biasMinutes) != 0) {
      Fail();
    }
    // The pre-trigger time counts towards the length limit.
    recorded_ = pretrigger_;
    if (WriteRing(frameRing_, true)) {
      WriteRing(previewRing_, false);
    }
  }
  if (triggered_ != 0) {
    recorded_ += blockDuration_;
    // finished_ only stops the next call, so the block that reaches the limit is still written
    // whole: with blocks of 1000000 and a limit of 2500000, the third block is the last.
    if (lengthLimit_ > 0 && recorded_ >= lengthLimit_) {
      finished_ = 1;
    }
  } else if (frameRing_.InUse() && !frameRing_.wrapped) {
    // Grows only until the ring is full. A ring of three blocks wraps when the third is put in, so
    // the fourth adds nothing and pretrigger_ stays at three blocks, just what the ring holds.
    pretrigger_ += blockDuration_;
  }
  UpdateBuffer();
  BuildFrame();
  BuildPreview();
  const BYTE* previewBytes = reinterpret_cast<const BYTE*>(preview_.data());
  const std::size_t previewSize = preview_.size() * sizeof(float);
  if (triggered_ != 0) {
    // The preview frame follows only a data frame that was written, so the preview does not run
    // ahead of the data. RecordPreview uses the preview file only if the numbers of frames and
    // blocks agree.
    if (writeFailed_ == 0 && Write(frame_.data(), frame_.size(), true)) {
      Write(previewBytes, previewSize, false);
    }
  } else if (frameRing_.InUse()) {
    frameRing_.Put(frame_.data(), frame_.size());
    previewRing_.Put(previewBytes, previewSize);
  }
}

// Gathers the flags under the lock but calls the recorder after releasing it, so readers of the
// buffer do not wait for the file. Channels that were not enabled keep the tail's initial values.
void RecordProcessor::WriteStatus() {
  if (buffer_ == nullptr) {
    return;
  }
  RecorderTail tail;
  buffer_->Lock();
  tail.stopStatus = block_ != nullptr ? block_->streamStatus[0] : 0;
  for (int c = 0; c < kAcChannelSlots; ++c) {
    const m7100::DataBufferRecord::AcEntry& entry = buffer_->GetAcEntry(c);
    if (entry.enabled) {
      tail.acFlagA[c] = entry.icpErrorLatched;
      tail.acFlagB[c] = entry.overloadLatched;
    }
  }
  for (int c = 0; c < kDcChannelSlots; ++c) {
    const m7100::DataBufferRecord::DcEntry& entry = buffer_->GetDcEntry(c);
    if (entry.enabled) {
      tail.dcFlag[c] = entry.overloadLatched;
    }
  }
  buffer_->Unlock();
  if (recorder_ != nullptr) {
    recorder_->Finish(tail);
  }
}
