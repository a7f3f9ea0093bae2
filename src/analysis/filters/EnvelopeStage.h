#pragma once
// The peak-envelope detector below a stage of the filter tree, with its own sub-tree (decimation to the
// envelope rate, envelope high-pass with integration, envelope low-pass).

#include <memory>
#include <vector>

#include "analysis/filters/BoardBlockRecord.h"
#include "analysis/filters/DecimatorChain.h"
#include "analysis/filters/FilterRequest.h"
#include "analysis/filters/IirStage.h"
#include "analysis/filters/IntegrationStage.h"
#include "analysis/pulses/PeakEnvelope.h"

class EnvelopeStage {
 public:
  EnvelopeStage() = default;
  ~EnvelopeStage();
  EnvelopeStage(const EnvelopeStage&) = delete;
  EnvelopeStage& operator=(const EnvelopeStage&) = delete;

  bool Init(const BoardBlockRecord* record, FilterStage* from);
  bool GetStage(const FilterRequest& request, FilterStage*& out);
  void Process();
  float GetSettleTime() const;
  void Reset();

  PeakEnvelope detector;  // follows positive peaks, 4.7 ms decay
  FilterStage stage;      // the detector's output
  const BoardBlockRecord* boardRecord = nullptr;
  DecimatorChain decimators;
  std::vector<std::unique_ptr<IirStage>> highPassStages;
  std::vector<std::unique_ptr<IntegrationStage>> integrationStages;
  std::vector<std::unique_ptr<IirStage>> lowPassStages;

 private:
  std::vector<double> block_;
};
