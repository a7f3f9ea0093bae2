/*
 * Builds and shares the filter paths of one channel. A request first gets its rate from the
 * decimators, then passes through high-pass, integration correction and low-pass, and an envelope
 * request goes on into a detector's own tree; resampled and zoom requests branch off after the
 * decimation. Each step returns either the stage it was given or one below it, so steps chain
 * without special cases. Stages point at their parents, so Init drops the whole tree before it
 * describes a new root.
 */
#include "analysis/filters/FilterCache.h"

#include <algorithm>

#include "analysis/filters/FilterTrees.h"
#include "datamodel/measdef/SampleRates.h"

FilterCache::~FilterCache() { Reset(); }

void FilterCache::Init(const BoardBlockRecord* record, int rate, std::uint8_t channel, double* channelBlock,
                       int blockLength) {
  Reset();
  boardRecord = record;
  root.spec = FilterSpec();
  root.spec.channel = channel;
  root.spec.rate = rate;
  root.spec.lowPass = static_cast<float>(rate);
  // The root borrows the caller's block, which must stay in place for as long as the tree is run.
  root.output = channelBlock;
  root.length = blockLength;
  decimators.SetHead(&root);
}

void FilterCache::Reset() {
  // Children before the stages they hang from.
  delayStages.clear();
  zoomStages.clear();
  envelopeStages.clear();
  lowPassStages.clear();
  integrationStages.clear();
  highPassStages.clear();
  interpolatorChains.clear();
  decimators.Clear();
}

FilterStage* FilterCache::FindOrAddHighPass(std::vector<std::unique_ptr<IirStage>>& list, FilterStage* current,
                                            float cutOff, int integration, const BoardBlockRecord* record) {
  // The integration is part of the high-pass, so a cut-off of 0 leaves out both.
  if (cutOff == 0.0f) return current;
  for (const auto& s : list)
    if (s->parent == current && s->spec.WorkingHighPass() == cutOff && s->spec.WorkingIntegration() == integration)
      return s.get();
  auto stage = std::make_unique<IirStage>();
  const double factor1 = record ? record->integrationFactor1 : 1.0;
  const double factor2 = record ? record->integrationFactor2 : 1.0;
  if (!stage->InitHighPass(current, cutOff, integration, factor1, factor2)) return current;
  list.push_back(std::move(stage));
  return list.back().get();
}

FilterStage* FilterCache::FindOrAddIntegration(std::vector<std::unique_ptr<IntegrationStage>>& list,
                                               FilterStage* current) {
  const int integration = current->spec.WorkingIntegration();
  if (integration != 1 && integration != 2) return current;
  for (const auto& s : list)
    if (s.get() == current || s->parent == current) return s.get();
  auto stage = std::make_unique<IntegrationStage>();
  if (!stage->Init(current)) return current;
  list.push_back(std::move(stage));
  return list.back().get();
}

// The count is in samples of the given stage, not of the board, and a delay is shared only when
// both parent and count agree.
FilterStage* FilterCache::FindOrAddDelay(FilterStage* stage, int samples) {
  if (samples <= 0) return stage;
  for (const auto& s : delayStages)
    if (s->parent == stage && s->samples == samples) return s.get();
  auto made = std::make_unique<DelayStage>();
  if (!made->Init(stage, samples)) return stage;
  delayStages.push_back(std::move(made));
  return delayStages.back().get();
}

FilterStage* FilterCache::FindOrAddLowPass(std::vector<std::unique_ptr<IirStage>>& list, FilterStage* current,
                                           float cutOff, int rate) {
  // At a rate of 1000 the bound is 400: a cut-off of 300 gets a filter, one of 400 gets none. The
  // negated comparison also sends a NaN cut-off past the filter.
  if (cutOff == 0.0f || !(cutOff < static_cast<float>(rate) / 2.5f)) return current;
  for (const auto& s : list)
    if (s->parent == current && s->spec.WorkingLowPass() == cutOff) return s.get();
  auto stage = std::make_unique<IirStage>();
  if (!stage->InitLowPass(current, cutOff)) return current;
  list.push_back(std::move(stage));
  return list.back().get();
}

bool FilterCache::Decimated(const FilterSpec& request, FilterStage*& out) {
  if (root.spec.rate == request.rate) {
    out = &root;
    return true;
  }
  return decimators.Build(request, out);
}

// The low-pass only picks the rate to decimate to; no low-pass stage is added. Interpolators then
// bring the stream up to the requested rate when the two differ, and out is set only once that
// rate is reached.
bool FilterCache::GetResampledStage(const FilterRequest& request, FilterStage*& out) {
  int r = 0;
  float fmax = 0.0f;
  RoundUpFmaxFloat(&request.lowPass, fmax, r);
  FilterSpec band = request;
  band.rate = r;
  FilterStage* d = nullptr;
  if (!Decimated(band, d)) return false;
  if (d->spec.rate != request.rate) {
    InterpolatorChain* chain = nullptr;
    // One interpolator chain serves each decimated stage, so requests for different final rates
    // from the same band share it.
    for (const auto& c : interpolatorChains)
      if (c->head == d) {
        chain = c.get();
        break;
      }
    if (!chain) {
      interpolatorChains.push_back(std::make_unique<InterpolatorChain>());
      chain = interpolatorChains.back().get();
      chain->SetHead(d);
    }
    if (!chain->Build(request, d)) return false;
  }
  out = FindOrAddHighPass(highPassStages, d, request.highPass, request.integration, boardRecord);
  out = FindOrAddIntegration(integrationStages, out);
  return true;
}

bool FilterCache::GetStage(const FilterRequest& request, FilterStage*& out) {
  if (request.channel != root.spec.channel) return false;
  if (request.resample) return GetResampledStage(request, out);
  FilterStage* c = nullptr;
  if (!Decimated(request, c)) return false;
  // The low-pass comes last, so requests that differ only in it share the high-pass and its
  // correction.
  c = FindOrAddHighPass(highPassStages, c, request.highPass, request.integration, boardRecord);
  c = FindOrAddIntegration(integrationStages, c);
  c = FindOrAddLowPass(lowPassStages, c, request.lowPass, request.rate);
  if (!request.envelope) {
    out = c;
    return true;
  }
  EnvelopeStage* envelope = nullptr;
  // The detector is found by its input stage alone; requests with other envelope filters or rates
  // share it and part ways only inside its own tree.
  for (const auto& e : envelopeStages)
    if (e->stage.parent == c) {
      envelope = e.get();
      break;
    }
  if (!envelope) {
    envelopeStages.push_back(std::make_unique<EnvelopeStage>());
    envelope = envelopeStages.back().get();
    envelope->Init(boardRecord, c);
  }
  return envelope->GetStage(request, out);
}

bool FilterCache::GetZoomStage(const FilterRequest& request, FilterStage*& realOut, FilterStage*& imagOut) {
  if (request.channel != root.spec.channel || !request.zoom) return false;
  FilterStage* c = &root;
  // A rate the decimators cannot reach is not yet a failure: the zoom then starts from the root at
  // the full rate, and its own Build decides.
  if (root.spec.rate != request.rate && !decimators.Build(request, c)) c = &root;
  for (const auto& z : zoomStages)
    if (z->parent == c && z->realHead.spec.zoomCentre == request.zoomCentre)
      return z->Build(request, realOut, imagOut);
  auto zoom = std::make_unique<ZoomStage>();
  // A new zoom stage joins the list only when both steps succeed, so a refused request leaves none
  // behind to be run with every block.
  if (!zoom->Init(c, request.zoomCentre) || !zoom->Build(request, realOut, imagOut)) return false;
  zoomStages.push_back(std::move(zoom));
  return true;
}

// A single tree goes through the same routine as a group of trees, as an array of one.
void FilterCache::ProcessBlock() {
  FilterCache* self = this;
  ProcessFilterTrees(&self, 1);
}

// Envelope high-passes count too, and the longest time is taken, not the sum along a path.
float FilterCache::GetSettleTime() const {
  float settle = 0.0f;
  for (const auto& s : highPassStages)
    if (s->spec.highPass != 0.0f) settle = std::max(settle, 3.0f / s->spec.highPass);
  for (const auto& e : envelopeStages) settle = std::max(settle, e->GetSettleTime());
  return settle;
}
