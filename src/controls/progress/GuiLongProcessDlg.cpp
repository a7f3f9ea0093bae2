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

// The smallest part of the total that shows the percentage: ceil(percent x total / 100).
std::uint64_t LowestPartFor(unsigned percent, std::uint64_t total) {
  const unsigned __int128 scaled = static_cast<unsigned __int128>(percent) * total;
  return static_cast<std::uint64_t>((scaled + 99) / 100);
}

}  // namespace

GuiLongProcessDlg::GuiLongProcessDlg() {
  // The newest percentage, not the one the message carried: when the interface thread
  // falls behind the job, the older messages find it drawn already and draw nothing.
  SetMessageHandler(kPercentMessage, [this](WPARAM, LPARAM) -> LRESULT {
    ShowPercent(lastPercent_.load());
    return 0;
  });
  SetMessageHandler(kJobEndedMessage, [this](WPARAM, LPARAM) { return OnJobEnded(); });
}

GuiLongProcessDlg::~GuiLongProcessDlg() { StopWorker(); }

void GuiLongProcessDlg::OnDestroy() {
  StopWorker();
  JobProgressDlg::OnDestroy();
}

void GuiLongProcessDlg::StopWorker() {
  if (!worker_) return;
  // A run that ended from outside leaves the job running: it is asked to stop.
  if (!jobReturned_.load()) cancel.store(true);
  JoinWorker();
}

void GuiLongProcessDlg::SetProcess(const CString& title, m7100::LongProcess* process) {
  SetTitle(title);
  process_ = process;
}

bool GuiLongProcessDlg::OnInitDialog() {
  JobProgressDlg::OnInitDialog();
  lastPercent_.store(kNothingShown);
  rangeTotal_ = 0;
  jobReturned_.store(false);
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

void GuiLongProcessDlg::OnProgress() {
  // Without a total there is nothing to show; the first real percentage, 0 included,
  // is still drawn once the total is known.
  const std::uint64_t whole = total.load();
  if (whole == 0) return;
  const std::uint64_t finished = done.load();
  const std::uint64_t current = currentItem.load();
  const std::uint64_t part = finished + current < finished ? UINT64_MAX : finished + current;
  // Most reports change nothing that shows: they stay within the range of the percentage
  // handed over last.
  if (whole == rangeTotal_ && part >= rangeLow_ && part < rangeHigh_) return;
  const unsigned __int128 scaled = static_cast<unsigned __int128>(part) * 100 / whole;
  const unsigned percent = scaled > 100 ? 100u : static_cast<unsigned>(scaled);
  rangeTotal_ = whole;
  rangeLow_ = percent == 100 ? whole : LowestPartFor(percent, whole);
  rangeHigh_ = percent == 100 ? UINT64_MAX : LowestPartFor(percent + 1, whole);
  if (lastPercent_.exchange(static_cast<int>(percent)) == static_cast<int>(percent)) return;
  PostMessage(kPercentMessage, static_cast<WPARAM>(percent));
}

UINT GuiLongProcessDlg::RunWorker(void* dialog) {
  auto* self = static_cast<GuiLongProcessDlg*>(dialog);
  Sleep(kStartDelayMs);
  self->RunJob();
  self->jobReturned_.store(true);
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
