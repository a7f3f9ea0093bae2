/*
 * Reads samples, and whole runs of samples, from a stream whose counter says at which positions a
 * sample exists. StreamRunOver maps the coming positions to output indices, FirstTriggerInRun
 * searches those indices, and PositionsBefore turns a sample number back into a count of
 * positions.
 */
#include "engine/StreamSample.h"

#include <algorithm>
#include <cstring>

#include "analysis/filters/StreamPair.h"

bool TakeStreamSample(const StreamPair* stream, StreamSample& out) {
  // The call below gets no pointer for a one-channel stream and leaves second alone, so an earlier
  // value would survive here.
  out.second = 0.0;
  const bool twoChannels = stream != nullptr && stream->secondOutput != nullptr;
  if (!TakeStreamSample(stream, out.first, out.trigger, twoChannels ? &out.second : nullptr)) {
    return false;
  }
  out.index = stream->blockCounter->total;
  out.mark = stream->secondMarks != nullptr ? stream->secondMarks[out.index] : 0;
  return true;
}

FilterRequest ChannelRequest(int channel, int rate, double highPass, double lowPass, int integration) {
  FilterRequest request;
  request.channel = static_cast<std::uint8_t>(channel);
  request.rate = rate;
  request.highPass = static_cast<float>(highPass);
  request.lowPass = static_cast<float>(lowPass);
  request.integration = integration;
  return request;
}

StreamRun StreamRunOver(const StreamPair* stream, std::uint32_t positions) {
  StreamRun run;
  const BlockCycleCounter* counter = stream != nullptr ? stream->blockCounter : nullptr;
  if (counter == nullptr || stream->firstOutput == nullptr) {
    return run;
  }
  run.count = counter->FlagsOver(positions);
  run.first = run.count > 0 ? counter->TotalAt(1) : 0;
  run.step = counter->Denominator();
  return run;
}

std::uint32_t PositionsBefore(const StreamPair& stream, std::uint32_t n, std::uint32_t limit) {
  // If the n-th sample comes with position 12, 11 positions lie before it, or 8 when limit is 8.
  // The minimum is taken in 64 bits, before narrowing.
  const std::uint64_t through = stream.blockCounter->PositionsThrough(n);
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(through - 1, limit));
}

std::uint32_t FirstTriggerInRun(const StreamPair& stream, const StreamRun& run, std::uint32_t from) {
  const std::uint8_t* marks = stream.triggerMarks;
  if (marks == nullptr || from >= run.count) {
    return run.count;
  }
  // At step 1 the bytes are adjacent and memchr can search them; otherwise first 5 and step 4 put
  // sample 2 at index 13.
  if (run.step == 1) {
    const std::uint8_t* start = marks + run.first + from;
    const void* hit = std::memchr(start, 1, run.count - from);
    return hit != nullptr ? from + static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(hit) - start)
                          : run.count;
  }
  for (std::uint32_t k = from; k < run.count; ++k) {
    if (marks[run.first + k * run.step] == 1) {
      return k;
    }
  }
  return run.count;
}
