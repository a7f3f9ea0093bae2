#pragma once
// What a processor reads of its stream at the current sample position, and where a sample of a processor that
// collects triggered records goes: into the pre-trigger ring while the processor is done or waits for the
// trigger, into the record once the gate is open (the pre-trigger part copied in front of it, oldest first).

#include <cstdint>

#include "analysis/filters/FilterRequest.h"
#include "analysis/filters/StreamPair.h"
#include "analysis/filters/TriggerGate.h"


// The sample of the first output alone; false when the stream has no sample at this position.
inline bool TakeStreamValue(const StreamPair* stream, double& first) {
  if (stream == nullptr || stream->blockCounter == nullptr || !stream->blockCounter->flag ||
      stream->firstOutput == nullptr) {
    return false;
  }
  first = stream->firstOutput[stream->blockCounter->total];
  return true;
}

// The sample of the first output (and of the second, when asked and present) with the trigger byte; false when
// the stream has no sample at this position.
inline bool TakeStreamSample(const StreamPair* stream, double& first, std::uint8_t& trigger,
                             double* second = nullptr) {
  if (!TakeStreamValue(stream, first)) {
    return false;
  }
  const std::uint32_t i = stream->blockCounter->total;
  if (second != nullptr) {
    if (stream->secondOutput == nullptr) {
      return false;
    }
    *second = stream->secondOutput[i];
  }
  trigger = stream->triggerMarks != nullptr ? stream->triggerMarks[i] : 0;
  return true;
}

// One position of a one- or two-channel stream with its trigger byte and its mark.
struct StreamSample {
  std::uint32_t index = 0;
  double first = 0.0;
  double second = 0.0;  // 0 for a one-channel stream
  std::uint8_t trigger = 0;
  std::uint8_t mark = 0;
};

// False when the stream has no sample at this position (a decimated stream between its samples).
bool TakeStreamSample(const StreamPair* stream, StreamSample& out);

// A plain (not demodulated) request of one channel: a band of 0 leaves that side open.
FilterRequest ChannelRequest(int channel, int rate, double highPass, double lowPass, int integration);


// True when the entry went into the record; false when it went into the pre-trigger ring (dropped by a ring
// without storage).
template <class Ring, class Entry>
bool CollectRecordSample(bool done, TriggerGate& gate, Ring& pretrigger, Ring& record, const Entry& entry,
                         std::uint8_t trigger) {
  if (done) {
    pretrigger.Push(entry);
    return false;
  }
  if (gate.IsOpen()) {
    record.Push(entry);
    return true;
  }
  if (pretrigger.IsFull() && gate.Process(trigger)) {
    if (pretrigger.IsAllocated()) {
      record.CopyInOrder(pretrigger);
      pretrigger.Reset();
    }
    record.Push(entry);
    return true;
  }
  pretrigger.Push(entry);
  return false;
}
