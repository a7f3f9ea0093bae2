#pragma once
// Runs one long file job on a worker thread under a modal progress box: the job's title,
// its percentage, a cancel question. When the job has returned the box closes itself; a
// failure is shown first and stays readable in GetError.
//
// Callers: construct the dialog, construct the job with the dialog as its listener,
// SetProcess, DoModal (0 when the job has ended), then read GetError and WasCancelled.
// A cancelled job returns 0 like a finished one; WasCancelled tells the two apart.

#include <atomic>
#include <memory>

#include "controls/progress/JobProgressDlg.h"
#include "core/fs/LongProcessListener.h"
#include "core/fs/UtilsError.h"

class CWinThread;

namespace m7100 {
class LongProcess;
}

class GuiLongProcessDlg : public JobProgressDlg, public m7100::ILongProcessListener {
 public:
  // The worker tells the dialog that the job has returned.
  static constexpr UINT kJobEndedMessage = WM_APP + 0x19;
  // The worker hands a new percentage to the user-interface thread (wParam).
  static constexpr UINT kPercentMessage = WM_APP + 0x40;
  // Result of a job that threw instead of returning a code ("Unknown Error").
  static constexpr int kThrownCode = 13;

  GuiLongProcessDlg();
  ~GuiLongProcessDlg() override;

  void SetProcess(const CString& title, m7100::LongProcess* process);

  // Null after success or a cancel; the failure (already shown) otherwise.
  const std::shared_ptr<utils::UtilsError>& GetError() const { return error_; }
  // The user confirmed the cancel question: the job stopped early.
  bool WasCancelled() const { return cancel.load(); }

  bool OnInitDialog() override;
  // Worker thread: hands the percentage over when it changed.
  void OnProgress() override;

  static UINT RunWorker(void* dialog);

 protected:
  void OnCancelConfirmed() override { cancel.store(true); }
  // The modal run ends with the window: the job must have returned before the caller,
  // which destroys the job first, gets control back.
  void OnDestroy() override;

 private:
  void RunJob();
  void LogFailure() const;
  LRESULT OnJobEnded();
  void JoinWorker();
  void StopWorker();

  m7100::LongProcess* process_ = nullptr;
  std::shared_ptr<utils::UtilsError> error_;
  // The percentage last handed over; belongs to the worker once the dialog has opened.
  std::atomic<int> lastPercent_{kNothingShown};
  // The parts of rangeTotal_ that show the percentage handed over last: [low, high).
  // Worker thread only.
  std::uint64_t rangeTotal_ = 0;
  std::uint64_t rangeLow_ = 0;
  std::uint64_t rangeHigh_ = 0;
  CWinThread* worker_ = nullptr;
  std::atomic<bool> jobReturned_{false};
};
