#include "engine/StreamSample.h"

#include "analysis/filters/ChannelStreamManager.h"
#include "analysis/filters/StreamPair.h"

bool TakeStreamSample(const StreamPair* stream, StreamSample& out) {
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

bool TriggersEveryAverage(const ChannelStreamManager* streams) {
  return streams != nullptr && streams->ignoresOverlap;
}
