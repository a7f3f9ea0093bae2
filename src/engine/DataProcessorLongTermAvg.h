#pragma once
// The long-term average (type 37): every value of a source value measurement goes into a long-term
// averaging engine that keeps four spans and its state in a backup file; the value is published with the
// engine's status record. The engine and its limits are made at the module's end of initialisation, once
// the source processors are known: the limits come from a severity source's levels and the threshold of
// the root measurement, the four spans and the report level from the settings ([LONG TERM AVG]).

#include <memory>
#include <string>
#include <vector>

#include "analysis/averaging/LongTermAveraging.h"
#include "engine/DataProcessorDependent.h"

namespace m7100 {
class DataBufferStatic;
class DataBufferStaticTrend;
}  // namespace m7100
namespace SignalAnalysis {
class LongTermAveragingLimits;
}

class DataProcessorLongTermAvg : public DataProcessorDependent {
 public:
  DataProcessorLongTermAvg();
  ~DataProcessorLongTermAvg() override;

  bool AttachOutputBuffer(m7100::DataBuffer* buffer, std::uint32_t& status, std::vector<CString>& errors,
                          std::vector<CString>* warnings) override;
  bool ResolveSources(m7100::IDataBufferById* buffers) override;
  void CreateLimits() override;
  void Evaluate() override;
  int GetOnlineValueCount() const override { return 1; }
  void ComputeOverall() override;

  // The settings' four spans in seconds and report level, as the engine takes them (100-ns units).
  static SignalAnalysis::LongTermAveragingSetup SetupFromSeconds(std::uint32_t interval1, std::uint32_t interval2,
                                                                  std::uint32_t interval3, std::uint32_t interval4,
                                                                  int report);

  const SignalAnalysis::LongTermAveraging* GetEngine() const { return engine_.get(); }
  const SignalAnalysis::LongTermAveragingLimits* GetLimits() const { return limits_.get(); }

 private:
  m7100::DataBufferStaticTrend* output_ = nullptr;
  m7100::DataBufferStatic* source_ = nullptr;
  std::unique_ptr<SignalAnalysis::LongTermAveragingLimits> limits_;
  std::unique_ptr<SignalAnalysis::LongTermAveraging> engine_;
  bool missingEngineLogged_ = false;
};
