// An advanced balancer job file ("script") opened as the module opens it, then every
// accessor, a validation and a save of what was read.

#include <cstdint>
#include <string>

#include "balancing/AdvBalancerData.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::wstring folder = fuzz::WriteScratchFolder(L"advbalancer/Job", fuzz::AsText(data, size), {L"script"});
  AdvBalancerData job;
  if (job.Load(folder) != m7100::NoError) return 0;
  for (int r = 0; r <= job.GetRunCount(); ++r) {
    for (int j = 0; j < job.GetPointCount(); ++j) (void)job.GetRunValueInMode(r, j, 3);
    for (int q = 0; q < job.GetSolutionCount(r); ++q) {
      (void)job.GetMasses(r, q);
      (void)job.GetResidual(r, q, 0, 2);
      (void)job.GetTolerance(r, q, 1);
    }
    (void)job.IsRunDone(r);
  }
  int first = 0, cursor = 0;
  for (int g = 0; g <= job.GetPointCount(); ++g)
    if (job.NextGroup(first, cursor)) break;
  job.ClearFlags();
  job.CheckRuns(job.GetLastRunIndex());
  (void)job.Save();
  return 0;
}
