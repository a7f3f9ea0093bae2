#include "engine/StreamSample.h"

#include "analysis/filters/ChannelStreamManager.h"
#include "analysis/filters/StreamPair.h"

bool TakeStreamSample(const StreamPair* stream, StreamSample& out) {
  if (stream == nullptr || stream->firstOutput == nullptr) {
    return false;
  }
  const BlockCycleCounter* counter = stream->blockCounter;
  if (counter == nullptr || !counter->flag) {
    return false;
  }
  const std::uint32_t i = counter->total;
  out.index = i;
  out.first = stream->firstOutput[i];
  out.second = stream->secondOutput != nullptr ? stream->secondOutput[i] : 0.0;
  out.trigger = stream->triggerMarks != nullptr ? stream->triggerMarks[i] : 0;
  out.mark = stream->secondMarks != nullptr ? stream->secondMarks[i] : 0;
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
