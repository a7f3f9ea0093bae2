#pragma once
// What the processor benchmarks share: a module that only counts its blocks, the binding of a processor to its
// buffer without the board checks, and the processors of a scene driven block by block as a board module
// drives them.

#include <cstdint>
#include <memory>
#include <vector>

#include "analysis/filters/ChannelStreamManager.h"
#include "buffers/DataBuffer.h"
#include "engine/DataProcessor.h"
#include "engine/ProcessorModul.h"
#include "engine/ProcessorStepper.h"

namespace pm::bench {

// Block times 41.6666 ms apart from a fixed start; every place runs at speed.
class BenchModul : public ProcessorModul {
 public:
  void GetStreamTime(FILETIME& time, std::uint32_t& blockIndex) const override;
  std::uint32_t GetBlockIndex() const override { return block; }
  const ModulBlockStatus& GetBlockStatus() const override { return status; }
  double GetDcValue(int) const override { return 0.0; }
  double GetSpeedAt(std::uint32_t) const override { return speed; }
  m7100::DataBuffer* FindBuffer(std::uint32_t) const override { return nullptr; }

  std::uint32_t block = 0;
  ModulBlockStatus status;
  double speed = 0.0;
};

// The buffer allocated for count values, the processor attached and bound to it; false where either refuses.
bool AttachAndBind(DataProcessor& processor, m7100::DataBuffer& buffer, std::uint32_t count);

struct ProcessorRun {
  // The stream manager on the block, then every processor prepared; false at the first that fails.
  bool Prepare(BoardBlockRecord* block, int mode = 0, int pretriggerPercent = 0);
  // One block of blockLength samples: the done processors started, every one given the block's status, the
  // samples to the processors as the board module hands them (by runs unless SetRuns(false)), the progress, the
  // next block index.
  void Step(const ModulBlockStatus& status, int blockLength);
  // The same after the stream manager's cycle: the processors' work alone.
  void StepProcessors(const ModulBlockStatus& status, int blockLength);
  // The block's samples alone, as Step hands them to the processors.
  void StepSamples(int blockLength);
  void SetRuns(bool on) { stepper.SetRuns(on); }

  ChannelStreamManager streams;
  BenchModul modul;
  std::vector<std::unique_ptr<m7100::DataBuffer>> buffers;
  std::vector<std::unique_ptr<DataProcessor>> processors;
  ProcessorStepper stepper;
};

}  // namespace pm::bench
