/*
 * Starts a program, waits for it within the limit and folds every way of not ending normally into
 * -1.
 */
#include "common/RunProgram.h"

#include "platform/base/KernelObject.h"
#include "platform/base/Process.h"
#include "platform/base/Sync.h"

namespace pm::test {

int RunProgram(const std::vector<std::string>& argv, unsigned timeoutMs, bool hidden) {
  HANDLE process = pm::StartProcess(argv, hidden);
  if (!process) return -1;
  DWORD code = 0;
  const bool ended = WaitForSingleObject(process, timeoutMs) == WAIT_OBJECT_0 && GetExitCodeProcess(process, &code);
  // A program past its time is ended here, so none outlives its test.
  if (!ended) TerminateProcess(process, 1);
  CloseHandle(process);
  return ended ? static_cast<int>(code) : -1;
}

}  // namespace pm::test
