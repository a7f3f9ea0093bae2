#include "ProcessorScene.h"

#include "platform/base/CString.h"

namespace pm::bench {

void BenchModul::GetStreamTime(FILETIME& time, std::uint32_t& blockIndex) const {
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
  for (auto& p : processors) {
    if (!p->PrepareAll(&streams, 0)) {
      return false;
    }
  }
  return true;
}

void ProcessorRun::Step(const ModulBlockStatus& status, int blockLength) {
  streams.BeginCycle();
  for (auto& p : processors) {
    if (p->IsDone()) {
      p->StartMeasurement(&modul);
    }
  }
  for (auto& p : processors) {
    p->SetBlockContext(status);
  }
  for (int i = 0; i < blockLength; ++i) {
    for (auto& p : processors) {
      p->ProcessBlock();
    }
    streams.AdvanceSample();
  }
  for (auto& p : processors) {
    p->UpdateProgress();
  }
  ++modul.block;
}

}  // namespace pm::bench
