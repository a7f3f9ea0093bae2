/*
 * Links a modal box to a job running beside it: a timer polls the job for its percentage and for
 * its end, while the job's questions arrive as a posted window message and so are answered from
 * the dialog's message loop. The answer goes back through SetAnswer, after a rename has first
 * stored its new name. The job belongs to the caller, and the dialog detaches its callback from it
 * when it goes.
 */
#include "controls/progress/ProcessorsDlg.h"

#include "controls/dialogs/CMsgDlg.h"
#include "controls/dialogs/MessageBoxes.h"
#include "controls/entry/CTextEditDlg.h"
#include "core/fs/Paths.h"
#include "projects/Processor.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsMessages.h"

namespace {

// What a name must not hold (and the entry keys leave out).
const wchar_t kNameExcluded[] = L"./\\|?*<>:\"";

}  // namespace

ProcessorsDlg::ProcessorsDlg() {
  SetMessageHandler(kQuestionMessage, [this](WPARAM, LPARAM) { return OnProcessorQuestion(); });
}

ProcessorsDlg::ProcessorsDlg(const CString& title, Processor* job) : ProcessorsDlg() { SetProcessor(title, job); }

ProcessorsDlg::~ProcessorsDlg() { StopJob(); }

void ProcessorsDlg::OnDestroy() {
  StopJob();
  JobProgressDlg::OnDestroy();
}

void ProcessorsDlg::StopJob() {
  // Runs from OnDestroy and again from the destructor, so it has to bear being repeated.
  if (!job_) return;
  job_->SetNotify(nullptr);
  if (job_->IsRunning()) job_->Cancel();
}

void ProcessorsDlg::SetProcessor(const CString& title, Processor* job) {
  SetTitle(title);
  job_ = job;
}

bool ProcessorsDlg::OnInitDialog() {
  JobProgressDlg::OnInitDialog();
  SetTimer(kPollTimer, kPollMs);
  if (job_) {
    const HWND self = GetSafeHwnd();
    // Set before Start, so that an early question is not lost. It captures the handle rather than
    // the dialog, and posting returns without waiting for the box.
    job_->SetNotify([self] { ::PostMessage(self, kQuestionMessage, 0, 0); });
    job_->Start();
  }
  return true;
}

void ProcessorsDlg::OnTimer(UINT_PTR /*id*/) {
  if (!job_ || !job_->IsRunning()) {
    EndIfModal(0);
    return;
  }
  ShowPercent(job_->GetPercent());
}

void ProcessorsDlg::OnCancelConfirmed() {
  if (job_) job_->Cancel();
}

LRESULT ProcessorsDlg::OnProcessorQuestion() {
  // The question may be gone by the time the posted message is handled.
  if (!job_ || !job_->IsQuestionPending()) return 0;
  CMsgDlg box(job_->GetQuestionText(), job_->GetButtons(), BoxTop(), job_->GetSecondText());
  int answer = MyDialog::DoModal(box);
  if (answer == CMsgDlg::kRename) {
    ShowWindow(SW_HIDE);
    // A rename given up becomes Skip, as the job would otherwise get kRename without a name.
    if (!AskNewName()) answer = CMsgDlg::kSkip;
    ShowWindow(SW_SHOW);
  }
  job_->SetAnswer(answer);
  return 0;
}

bool ProcessorsDlg::AskNewName() {
  if (!job_) return false;
  const wchar_t* proposal = job_->GetItemName();
  CTextEditDlg entry(g_TextsMessages.EnterNewName, proposal ? CString(proposal) : CString(), kMaxNameLength,
                     kNameExcluded, false);
  // A malformed or refused name opens the same entry again; cancelling or an empty name ends the
  // loop.
  for (;;) {
    if (MyDialog::DoModal(entry) != MyDialog::kOk) return false;
    const CString name = entry.GetText();
    if (name.IsEmpty()) return false;
    if (!IsValidBaseName(name.str())) {
      ShowMessage(g_TextsMessages.WrongName, L"");
      continue;
    }
    if (job_->IsNameAccepted(name)) {
      job_->SetAnswerText(name);
      return true;
    }
    CString exists;
    exists.Format(g_TextsCommon.Exists, name);
    CMsgDlg box(exists, CMsgDlg::kOk, 0, L"");
    MyDialog::DoModal(box);
  }
}
