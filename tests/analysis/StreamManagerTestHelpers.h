#pragma once
// A board block record over arrays of its own, and the checks of the stream manager's filter stages: the
// decimators against the sums in tap order, the biquad stages one by one.

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "analysis/filters/BoardBlockRecord.h"
#include "analysis/filters/ChannelStreamManager.h"

namespace pm::test {

struct BoardArrays {
  BoardArrays(int rate, int count) {
    record.sampleRate = rate;
    record.sampleCount = count;
    for (auto& c : channels) c.assign(static_cast<std::size_t>(count), 0.0);
    trigger.assign(static_cast<std::size_t>(count), 0);
    second.assign(static_cast<std::size_t>(count), 0);
    values.assign(static_cast<std::size_t>(count), 0.0);
    for (int c = 0; c < kBoardAcChannels; ++c) record.channels[c] = channels[c].data();
    record.triggerMarks = trigger.data();
    record.secondMarks = second.data();
    record.values = values.data();
    record.dcValues = dc;
  }
  BoardBlockRecord record;
  std::vector<double> channels[kBoardAcChannels];
  std::vector<std::uint8_t> trigger;
  std::vector<std::uint8_t> second;
  std::vector<double> values;
  double dc[kBoardDcChannels] = {0.5, 1.5, 2.5, 3.5};
};

// A request of a channel's stream at a rate, nothing else asked.
inline FilterRequest Request(int channel, int rate) {
  FilterRequest request;
  request.channel = static_cast<std::uint8_t>(channel);
  request.rate = rate;
  return request;
}

// Band and integrating stages of every channel, with cut-offs of their own, and one channel's stage of a length no
// other channel has: biquad stages of equal and unequal lengths side by side.
inline std::vector<FilterRequest> BiquadLaneRequests() {
  std::vector<FilterRequest> requests;
  for (int c = 0; c < kBoardAcChannels; ++c) {
    FilterRequest band = Request(c, 65536);
    band.highPass = 10.0f;
    band.lowPass = 1000.0f;
    requests.push_back(band);
    FilterRequest integrated = Request(c, 16384);
    integrated.highPass = 2.0f + static_cast<float>(c);
    integrated.integration = 1;
    requests.push_back(integrated);
  }
  FilterRequest extra = Request(2, 8192);
  extra.highPass = 5.0f;
  extra.lowPass = 500.0f;
  requests.push_back(extra);
  return requests;
}

// Each of the outputs of a decimating FIR against the sum of its terms in tap order: within 1e-12 of the sum
// of the terms' magnitudes. x holds the whole input so far (the delay line's zeros in front); the first output
// starts at x[from]. Returns the outputs checked.
inline int ExpectWithinTapOrderBound(const std::vector<double>& x, std::size_t from, const double* taps, int count,
                                     int factor, const double* got, int outputs) {
  int checked = 0;
  for (int i = 0; i < outputs; ++i) {
    double sum = 0.0, magnitude = 0.0;
    const std::size_t start = from + static_cast<std::size_t>(i) * factor;
    for (int k = 0; k < count; ++k) {
      sum += taps[count - 1 - k] * x[start + k];
      magnitude += std::fabs(taps[count - 1 - k] * x[start + k]);
    }
    EXPECT_LE(std::fabs(got[i] - sum), 1e-12 * magnitude) << "output " << i;
    if (std::fabs(got[i] - sum) > 1e-12 * magnitude) return checked;
    ++checked;
  }
  return checked;
}

// Every biquad stage output of a manager's channel trees, channel by channel in tree order.
inline std::vector<const IirStage*> BiquadStages(const ChannelStreamManager& manager) {
  std::vector<const IirStage*> stages;
  for (const auto& cache : manager.channelInputs) {
    for (const auto& s : cache->highPassStages) stages.push_back(s.get());
    for (const auto& s : cache->lowPassStages) stages.push_back(s.get());
  }
  return stages;
}

// The block through each channel's tree alone, every stage by its own Process.
inline void ProcessStageByStage(ChannelStreamManager& manager) {
  for (const auto& cache : manager.channelInputs) {
    cache->decimators.ProcessAll();
    for (const auto& chain : cache->interpolatorChains) chain->ProcessAll();
    for (const auto& s : cache->highPassStages) s->Process();
    for (const auto& s : cache->integrationStages) s->Process();
    for (const auto& s : cache->lowPassStages) s->Process();
    for (const auto& s : cache->envelopeStages) s->Process();
    for (const auto& s : cache->zoomStages) s->Process();
    for (const auto& s : cache->delayStages) s->Process();
  }
}

}  // namespace pm::test
