#pragma once
// The filter tree of one AC channel, rooted at the board's channel block. Every request becomes a path of
// stages; equal paths are shared (stages are found by their parent and their own keys, compared exactly),
// so every distinct stage runs once per board block however many processors read it.

#include <memory>
#include <vector>

#include "analysis/filters/BoardBlockRecord.h"
#include "analysis/filters/DecimatorChain.h"
#include "analysis/filters/DelayStage.h"
#include "analysis/filters/EnvelopeStage.h"
#include "analysis/filters/FilterRequest.h"
#include "analysis/filters/IirStage.h"
#include "analysis/filters/IntegrationStage.h"
#include "analysis/filters/InterpolatorChain.h"
#include "analysis/filters/ZoomStage.h"

class FilterCache {
 public:
  FilterCache() = default;
  ~FilterCache();
  FilterCache(const FilterCache&) = delete;
  FilterCache& operator=(const FilterCache&) = delete;

  void Init(const BoardBlockRecord* record, int rate, std::uint8_t channel, double* channelBlock, int blockLength);
  // The stage whose output the request reads (an integrating request: the integration's correction below its
  // high-pass); false for another channel or a rate the chains cannot reach
  // (stages made on the way stay). Coefficient-file errors and integration 3 leave by exception.
  bool GetStage(const FilterRequest& request, FilterStage*& out);
  // The real and imaginary parts of the zoom request; false for another channel, no zoom, a centre not below
  // half the rate, or a zoom rate that cannot be reached (outputs untouched).
  bool GetZoomStage(const FilterRequest& request, FilterStage*& realOut, FilterStage*& imagOut);
  void ProcessBlock();
  // Three time constants of the lowest high-pass; 0 without one.
  float GetSettleTime() const;
  void Reset();

  // The high-pass (cut-off 0: none) and low-pass (none when 0 or not below rate / 2.5) below current, found
  // in the list or made and appended; a stage that cannot be made leaves current.
  static FilterStage* FindOrAddHighPass(std::vector<std::unique_ptr<IirStage>>& list, FilterStage* current,
                                        float cutOff, int integration, const BoardBlockRecord* record);
  // Below an integrating high-pass, the correction of its integration, found in the list or made and appended;
  // any other stage is returned as it is.
  static FilterStage* FindOrAddIntegration(std::vector<std::unique_ptr<IntegrationStage>>& list,
                                           FilterStage* current);
  // stage delayed by a whole number of its samples, found or made; stage itself for 0 or less.
  FilterStage* FindOrAddDelay(FilterStage* stage, int samples);
  static FilterStage* FindOrAddLowPass(std::vector<std::unique_ptr<IirStage>>& list, FilterStage* current,
                                       float cutOff, int rate);

  FilterStage root;
  const BoardBlockRecord* boardRecord = nullptr;
  DecimatorChain decimators;
  std::vector<std::unique_ptr<InterpolatorChain>> interpolatorChains;
  std::vector<std::unique_ptr<IirStage>> highPassStages;
  std::vector<std::unique_ptr<IntegrationStage>> integrationStages;
  std::vector<std::unique_ptr<IirStage>> lowPassStages;
  std::vector<std::unique_ptr<EnvelopeStage>> envelopeStages;
  std::vector<std::unique_ptr<ZoomStage>> zoomStages;
  std::vector<std::unique_ptr<DelayStage>> delayStages;  // run last: they may hang from any other stage

 private:
  bool GetResampledStage(const FilterRequest& request, FilterStage*& out);
  // The root at the request's rate, or the decimators' stage.
  bool Decimated(const FilterSpec& request, FilterStage*& out);
};
