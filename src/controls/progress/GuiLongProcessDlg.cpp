#include "controls/progress/GuiLongProcessDlg.h"

#include <exception>

#include "core/log/Logger.h"
#include "platform/base/CWinThread.h"
#include "platform/base/KernelObject.h"
#include "platform/base/WinTime.h"
#include "projects/LongProcess.h"
#include "settings/CatalogueTextHelpers.h"

namespace {

// The box is on the screen before the job starts, and stays long enough to be read.
constexpr DWORD kStartDelayMs = 100;
constexpr DWORD kEndDelayMs = 500;

}  // namespace

GuiLongProcessDlg::GuiLongProcessDlg() {
  SetMessageHandler(kPercentMessage, [this](WPARAM percent, LPARAM) -> LRESULT {
    ShowPercent(static_cast<int>(percent));
    return 0;
  });
  SetMessageHandler(kJobEndedMessage, [this](WPARAM, LPARAM) { return OnJobEnded(); });
}

GuiLongProcessDlg::~GuiLongProcessDlg() {
  // A loop ended from outside leaves the job running: stop it before its listener goes.
  cancel.store(true);
  JoinWorker();
}

void GuiLongProcessDlg::SetProcess(const CString& title, m7100::LongProcess* process) {
  SetTitle(title);
  process_ = process;
}

bool GuiLongProcessDlg::OnInitDialog() {
  JobProgressDlg::OnInitDialog();
  lastPercent_.store(kNothingShown);
  JoinWorker();
  worker_ = AfxBeginThread(&GuiLongProcessDlg::RunWorker, this, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  if (worker_) {
    worker_->m_bAutoDelete = FALSE;
    worker_->ResumeThread();
  } else {
    error_ = utils::MakeError(1);
    PostMessage(kJobEndedMessage);
  }
  return true;
}

void GuiLongProcessDlg::JoinWorker() {
  if (!worker_) return;
  WaitForSingleObject(worker_->m_hThread, INFINITE);
  delete worker_;
  worker_ = nullptr;
}

int GuiLongProcessDlg::ComputePercent() const {
  const std::uint64_t whole = total.load();
  if (whole == 0) return -1;
  const unsigned __int128 part = static_cast<unsigned __int128>(done.load()) + currentItem.load();
  const unsigned __int128 percent = part * 100 / whole;
  return percent > 100 ? 100 : static_cast<int>(percent);
}

void GuiLongProcessDlg::OnProgress() {
  // Without a total there is nothing to show; the first real percentage, 0 included,
  // is still drawn once the total is known.
  const int percent = ComputePercent();
  if (percent < 0) return;
  if (lastPercent_.exchange(percent) == percent) return;
  PostMessage(kPercentMessage, static_cast<WPARAM>(percent));
}

UINT GuiLongProcessDlg::RunWorker(void* dialog) {
  auto* self = static_cast<GuiLongProcessDlg*>(dialog);
  Sleep(kStartDelayMs);
  self->RunJob();
  Sleep(kEndDelayMs);
  self->PostMessage(kJobEndedMessage);
  return 0;
}

void GuiLongProcessDlg::RunJob() {
  if (!process_) return;
  process_->SetListener(this);
  int result = 0;
  try {
    result = process_->Run();
  } catch (const std::exception& e) {
    MainLog.WriteLog(0, L"Long process failed: %hs", e.what());
    result = kThrownCode;
  } catch (...) {
    MainLog.WriteLog(0, L"Long process failed by an unknown exception");
    result = kThrownCode;
  }
  error_ = utils::MakeError(result);
  if (error_) error_->AppendMessage(CString(process_->GetFailureText().c_str()));
  LogFailure();
}

void GuiLongProcessDlg::LogFailure() const {
  const FsError& failure = process_->GetError();
  if (failure.function.empty()) return;
  MainLog.WriteLog(0, L"Error func %hs line %d msg %s errcode %d %s", failure.function.c_str(), failure.line,
                   process_->GetFailureText(), failure.code, GetSystemErrorText(failure.code));
}

LRESULT GuiLongProcessDlg::OnJobEnded() {
  CloseCancelQuestion();
  if (error_) {
    ShowWindow(SW_HIDE);
    error_->Show();
  }
  EndIfModal(0);
  return 0;
}
