/*
 * Turns a stage's output into its envelope and serves requests from a small tree below it. Init
 * makes the detector's output the head of that tree, GetStage finds or adds the path for a
 * request, and Process fills the head's block and then runs the filters. The find-or-add rules are
 * those of FilterCache, applied to the envelope's own lists.
 */
#include "analysis/filters/EnvelopeStage.h"

#include <algorithm>

#include "analysis/filters/FilterCache.h"

EnvelopeStage::~EnvelopeStage() { Reset(); }

void EnvelopeStage::Reset() {
  lowPassStages.clear();
  integrationStages.clear();
  highPassStages.clear();
  decimators.Clear();
}

bool EnvelopeStage::Init(const BoardBlockRecord* record, FilterStage* from) {
  Reset();
  boardRecord = record;
  stage.InheritSpec(from);
  // The envelope starts at the full rate of its input, with no filter or integration of its own
  // yet; GetStage compares requests with this rate.
  stage.spec.envelopeRate = stage.spec.rate;
  stage.spec.envelope = true;
  stage.spec.envelopeHighPass = 0.0f;
  stage.spec.envelopeLowPass = static_cast<float>(stage.spec.rate);
  stage.spec.envelopeIntegration = 0;
  block_.assign(static_cast<std::size_t>(std::max(from->length, 0)), 0.0);
  stage.output = block_.data();
  stage.length = from->length;
  decimators.SetHead(&stage);
  detector.Init(stage.spec.rate);
  return true;
}

bool EnvelopeStage::GetStage(const FilterRequest& request, FilterStage*& out) {
  if (request.channel != stage.spec.channel) return false;
  FilterStage* c = &stage;
  if (stage.spec.envelopeRate != request.envelopeRate && !decimators.Build(request, c)) return false;
  out = FilterCache::FindOrAddHighPass(highPassStages, c, request.envelopeHighPass, request.envelopeIntegration,
                                       boardRecord);
  out = FilterCache::FindOrAddIntegration(integrationStages, out);
  out = FilterCache::FindOrAddLowPass(lowPassStages, out, request.envelopeLowPass, request.envelopeRate);
  return true;
}

// The input stage must already have run for this block. The lists follow in the order GetStage
// chains them, so a filter finds its parent's output up to date.
void EnvelopeStage::Process() {
  const double* in = stage.parent->output;
  for (int i = 0; i < stage.length; ++i) stage.output[i] = detector.Next(in[i]);
  decimators.ProcessAll();
  for (const auto& s : highPassStages) s->Process();
  for (const auto& s : integrationStages) s->Process();
  for (const auto& s : lowPassStages) s->Process();
}

// The slowest high-pass decides: cut-offs of 2 and 0.5 give 1.5 and 6 seconds, so the result is 6.
float EnvelopeStage::GetSettleTime() const {
  float settle = 0.0f;
  for (const auto& s : highPassStages)
    if (s->spec.envelopeHighPass != 0.0f) settle = std::max(settle, 3.0f / s->spec.envelopeHighPass);
  return settle;
}
