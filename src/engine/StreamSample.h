#pragma once
// What a processor reads of its stream at the current sample position, and the requests its Prepare makes.

#include <cstdint>

#include "analysis/filters/FilterRequest.h"

class ChannelStreamManager;
class StreamPair;

struct StreamSample {
  std::uint32_t index = 0;
  double first = 0.0;
  double second = 0.0;  // 0 for a one-channel stream
  std::uint8_t trigger = 0;
  std::uint8_t mark = 0;
};

// False when the stream has no new sample at this position (a decimated stream between its samples).
bool TakeStreamSample(const StreamPair* stream, StreamSample& out);

// A plain (not demodulated) request of one channel: a band of 0 leaves that side open.
FilterRequest ChannelRequest(int channel, int rate, double highPass, double lowPass, int integration);

// Trigger modes that take a new trigger for every average: a result that is not the last of its average re-arms
// the gate then.
bool TriggersEveryAverage(const ChannelStreamManager* streams);
