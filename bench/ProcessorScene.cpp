/*
 * Drives the processors of a scene one block at a time, with a block counter as the module's
 * clock. Prepare has to come first, because it hands the stepper its processors; each step then
 * restarts the done ones, passes the status, feeds the samples and advances the counter.
 */
#include "ProcessorScene.h"

#include "platform/base/CString.h"

namespace pm::bench {

void BenchModul::GetStreamTime(FILETIME& time, std::uint32_t& blockIndex) const {
  // FILETIME counts units of 100 ns, so block 3 lies 1249998 units (124.9998 ms) after the start.
  time = U64ToFileTime(133485408000000000ull + block * 416666ull);
  blockIndex = block;
}

bool AttachAndBind(DataProcessor& processor, m7100::DataBuffer& buffer, std::uint32_t count) {
  std::uint32_t status = 0;
  std::vector<CString> errors;
  if (!buffer.Allocate(static_cast<int>(count)) || !processor.AttachOutputBuffer(&buffer, status, errors, nullptr)) {
    return false;
  }
  processor.BindOutput(&buffer, count, 0.0);
  return true;
}

bool ProcessorRun::Prepare(BoardBlockRecord* block, int mode, int pretriggerPercent) {
  streams.Setup(block, 0, mode, pretriggerPercent);
  std::vector<DataProcessor*> stepped;
  for (auto& p : processors) {
    if (!p->PrepareAll(&streams, 0)) {
      return false;
    }
    stepped.push_back(p.get());
  }
  stepper.SetProcessors(stepped);
  return true;
}

void ProcessorRun::Step(const ModulBlockStatus& status, int blockLength) {
  streams.BeginCycle();
  StepProcessors(status, blockLength);
}

void ProcessorRun::StepProcessors(const ModulBlockStatus& status, int blockLength) {
  for (auto& p : processors) {
    if (p->IsDone()) {
      p->StartMeasurement(&modul);
    }
  }
  for (auto& p : processors) {
    p->SetBlockContext(status);
  }
  StepSamples(blockLength);
  for (auto& p : processors) {
    p->UpdateProgress();
  }
  // Raised last, so that the whole step sees one block index and time.
  ++modul.block;
}

void ProcessorRun::StepSamples(int blockLength) { stepper.Step(streams, blockLength); }

}  // namespace pm::bench
