#pragma once
// The centerline of a shaft: the DC gap values of two proximity probes, one per board block after the trigger,
// averaged, and their averaged position converted into orthogonal x and y.

#include "analysis/averaging/BlockAverager.h"
#include "engine/DataProcessor.h"
#include "engine/OrbitConverter.h"

namespace m7100 {
class DataBufferGaps;
}
struct DcReader;

class DataProcessorGaps : public DataProcessor {
 public:
  DataProcessorGaps();
  ~DataProcessorGaps() override;

  void ProcessBlock() override;
  void FreeBuffers() override;
  bool AttachOutputBuffer(m7100::DataBuffer* buffer, std::uint32_t& status, std::vector<CString>& errors,
                          std::vector<CString>* warnings) override;
  // False without both DC inputs. Parallel probes are no failure: x and y are then no value.
  bool Prepare(int argument) override;
  void Restart() override;
  int GetOnlineValueCount() const override { return 1; }
  void ComputeOverall() override;

  const OrbitConverter& GetConverter() const { return converter_; }

 private:
  m7100::DataBufferGaps* output_ = nullptr;
  OrbitConverter converter_;
  const double* values_[2] = {nullptr, nullptr};
  DcReader* reader_ = nullptr;
  BlockAverager averagers_[2];
};
