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

// ---- Runs: the positions up to a processor's next event taken in one call

// The stream's samples over the next positions: the k-th (from 0) at output index first + k * step.
struct StreamRun {
  std::uint32_t first = 0;
  std::uint32_t step = 1;
  std::uint32_t count = 0;
};

// None for a stream without counter or first output (it gives no samples).
StreamRun StreamRunOver(const StreamPair* stream, std::uint32_t positions);

// The positions before the one that brings the stream's n-th sample (n from 1), at most limit.
std::uint32_t PositionsBefore(const StreamPair& stream, std::uint32_t n, std::uint32_t limit);

// The first of the run's samples from sample `from` on whose trigger byte is 1; run.count when none.
std::uint32_t FirstTriggerInRun(const StreamPair& stream, const StreamRun& run, std::uint32_t from);

// While the gate is closed: the positions before the first sample whose trigger byte the gate looks at (once
// the pre-trigger part is full) is 1, or, while the gate counts its delay, before the sample that ends it; at
// most limit.
template <class Ring>
std::uint32_t ClosedGateRunLength(const StreamPair& stream, const StreamRun& run, const TriggerGate& gate,
                                  const Ring& pretrigger, std::uint32_t limit) {
  if (gate.counting) {
    // Each sample counts; the one that passes the delay opens the gate.
    const auto counted = static_cast<std::uint32_t>(gate.count);
    return pretrigger.IsFull() && counted <= gate.delay ? PositionsBefore(stream, gate.delay - counted + 1, limit)
                                                         : PositionsBefore(stream, 1, limit);
  }
  const std::uint32_t unlooked = pretrigger.IsFull() ? 0 : pretrigger.Capacity() - pretrigger.Position();
  const std::uint32_t trigger = FirstTriggerInRun(stream, run, unlooked);
  return trigger < run.count ? PositionsBefore(stream, trigger + 1, limit) : limit;
}

// How many positions a processor that collects records as CollectRecordSample does takes as one run, at most
// limit: all while it is done; while the gate is open, those before the sample that fills the record; while
// it is closed, as ClosedGateRunLength.
template <class Ring>
std::uint32_t CollectingRunLength(const StreamPair* stream, bool done, const TriggerGate& gate, const Ring& pretrigger,
                                  const Ring& record, std::uint32_t limit) {
  const StreamRun run = StreamRunOver(stream, limit);
  if (done || run.count == 0) {
    return limit;
  }
  if (gate.IsOpen()) {
    // Not full means the position lies inside the ring.
    const std::uint32_t left = record.IsFull() ? 1 : record.Capacity() - record.Position();
    return PositionsBefore(*stream, left, limit);
  }
  return ClosedGateRunLength(*stream, run, gate, pretrigger, limit);
}

// The samples of such a run: into the record while it is collected, else into the pre-trigger ring (which a
// closed gate without a trigger in the run would have chosen for each). push(ring) stores them into the ring
// chosen.
template <class Ring, class Push>
void CollectRunWith(bool done, TriggerGate& gate, Ring& pretrigger, Ring& record, std::uint32_t count, Push push) {
  const bool collecting = !done && gate.IsOpen();
  if (!done && !collecting && gate.counting) {
    gate.count += static_cast<std::int32_t>(count);
  }
  push(collecting ? record : pretrigger);
}

// The same with at(k) giving the k-th entry of the run.
template <class Ring, class At>
void CollectRun(bool done, TriggerGate& gate, Ring& pretrigger, Ring& record, std::uint32_t count, At at) {
  CollectRunWith(done, gate, pretrigger, record, count, [count, &at](Ring& ring) { ring.PushEach(count, at); });
}
