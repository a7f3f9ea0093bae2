#include "analysis/filters/FilterTrees.h"

#include "analysis/filters/FilterCache.h"
#include "analysis/filters/IirStage.h"
#include "platform/dsp/IppsLanes.h"
#include "platform/dsp/ipps.h"

namespace {

// Stages gathered per pass over a level: four channels' stages of a usual tree fit in one.
constexpr int kLevelWindow = 16;

// Stages of equal length, each with its cascade: the input gains, the cascades side by side and the output
// gains in one pass, the values IirStage::Process gives for each.
void RunLanes(IirStage* const* group, int count) {
  if (count == 1) {
    group[0]->Process();
    return;
  }
  const double* sources[pm::kIirLanes];
  double* blocks[pm::kIirLanes];
  double inGains[pm::kIirLanes];
  double outGains[pm::kIirLanes];
  IppsIIRState_64f* states[pm::kIirLanes];
  for (int i = 0; i < count; ++i) {
    IirStage& s = *group[i];
    sources[i] = s.parent->output;
    inGains[i] = s.inputGain;
    blocks[i] = s.output;
    outGains[i] = s.outputGain;
    states[i] = s.state.State();
  }
  pm::IIRLanesScaled_64f(sources, inGains, blocks, outGains, states, count, group[0]->length);
}

bool CanShareLanes(const IirStage& stage) { return stage.state.State() && stage.parent && stage.length > 0; }

void ProcessWindow(IirStage* const* stages, int count) {
  bool taken[kLevelWindow] = {};
  for (int i = 0; i < count; ++i) {
    if (taken[i]) continue;
    taken[i] = true;
    IirStage* group[pm::kIirLanes] = {stages[i]};
    int members = 1;
    if (CanShareLanes(*stages[i]))
      for (int j = i + 1; j < count && members < pm::kIirLanes; ++j)
        if (!taken[j] && CanShareLanes(*stages[j]) && stages[j]->length == stages[i]->length) {
          taken[j] = true;
          group[members++] = stages[j];
        }
    RunLanes(group, members);
  }
}

// One level: list(cache) gives a cache's stages of the level.
template <class List>
void ProcessLevel(FilterCache* const* caches, int count, List list) {
  IirStage* window[kLevelWindow];
  int filled = 0;
  for (int c = 0; c < count; ++c)
    for (const auto& stage : list(*caches[c])) {
      window[filled++] = stage.get();
      if (filled == kLevelWindow) {
        ProcessWindow(window, filled);
        filled = 0;
      }
    }
  if (filled > 0) ProcessWindow(window, filled);
}

}  // namespace

void ProcessFilterTrees(FilterCache* const* caches, int count) {
  for (int c = 0; c < count; ++c) {
    caches[c]->decimators.ProcessAll();
    for (const auto& chain : caches[c]->interpolatorChains) chain->ProcessAll();
  }
  // High-passes hang from the resampling stages, integration corrections from high-passes, low-passes from any of
  // those.
  ProcessLevel(caches, count, [](FilterCache& cache) -> auto& { return cache.highPassStages; });
  for (int c = 0; c < count; ++c)
    for (const auto& s : caches[c]->integrationStages) s->Process();
  ProcessLevel(caches, count, [](FilterCache& cache) -> auto& { return cache.lowPassStages; });
  for (int c = 0; c < count; ++c) {
    for (const auto& e : caches[c]->envelopeStages) e->Process();
    for (const auto& z : caches[c]->zoomStages) z->Process();
  }
  for (int c = 0; c < count; ++c)
    for (const auto& d : caches[c]->delayStages) d->Process();
}
