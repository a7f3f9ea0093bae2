/*
 * Copies pairs of source and target paths in order, with hooks around each copy that a derived
 * class can override. OnStart runs once, then CopyPair takes each existing source through
 * OnCopyBegin, the copy with OnCopyFilled inside it, and OnCopyEnd. A non-zero code from a hook or
 * a step ends the run.
 */
#include "projects/CopierEx.h"

#include "core/fs/DataVolume.h"
#include "core/fs/FileOps.h"
#include "core/fs/Paths.h"
#include "core/log/Logger.h"
#include "core/text/ErrorTexts.h"
#include "projects/CopySteps.h"

namespace m7100 {

CopierEx::CopierEx(std::vector<PathPair> pairs, bool checkFat32, ILongProcessListener* listener)
    : LongProcess(listener), pairs_(std::move(pairs)), checkFat32_(checkFat32) {}

int CopierEx::OnCopyBegin(const std::wstring&, const std::wstring&) { return 0; }
int CopierEx::OnCopyFilled(const std::wstring&, const std::wstring&) { return 0; }
int CopierEx::OnCopyEnd(const std::wstring&, const std::wstring&) { return 0; }

void CopierEx::ReportError(const std::wstring& source, const std::wstring& target, const std::wstring& step) {
  // The user reads what failed and the system's reason; the step's name is for the log.
  failureText_ = source + L"\n" + target;
  // The code is 0 when no system error was recorded, and the text is then just the two paths.
  if (error_.code != 0) failureText_ += L"\n" + GetWinErrorMessage(error_.code).str();
  MainLog.WriteLog(0, L"Copy of %s to %s failed at %s (%u)", source, target, step, error_.code);
}

int CopierEx::Run() {
  // The progress shows 0 while OnStart runs.
  StartProgress(listener_, 0);
  // Comes before the sizes are summed, so the total reflects the sources as this call leaves them.
  const int started = OnStart();
  if (started != 0) return started;
  if (listener_) {
    std::uint64_t total = 0;
    for (const PathPair& pair : pairs_) AddPathSize(total, pair.first);
    StartProgress(listener_, total);
  }
  for (const PathPair& pair : pairs_) {
    if (!FileExists(pair.first)) continue;
    const int code = CopyPair(pair);
    if (code != 0 || IsCancelled(listener_)) return code;
  }
  return NoError;
}

int CopierEx::CopyPair(const PathPair& pair) {
  const auto& [source, target] = pair;
  if (checkFat32_ && !FitsFat32(source)) return NoSpace;
  const int begun = OnCopyBegin(source, target);
  if (begun != 0) {
    ReportError(source, target, L"OnCopyBegin");
    return begun;
  }
  // Measured after OnCopyBegin, so room that the hook frees or uses is counted.
  if (!CheckFreeSpace(source, target)) return NoSpace;
  // The hook gets the path CopyEntry passes in, which need not be the target. The lambda captures
  // pair because structured bindings cannot be captured before C++20.
  const CopyStepResult step = CopyEntry(source, target, listener_, &error_, [this, &pair](const std::wstring& copy) {
    return static_cast<Ret>(OnCopyFilled(pair.first, copy));
  });
  if (step.code != NoError) {
    ReportError(source, target, step.step);
    return step.code;
  }
  // A cancelled pair skips OnCopyEnd.
  if (IsCancelled(listener_)) return NoError;
  const int ended = OnCopyEnd(source, target);
  if (ended != 0) {
    ReportError(source, target, L"OnCopyEnd");
    return ended;
  }
  return NoError;
}

}  // namespace m7100
