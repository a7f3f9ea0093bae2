#pragma once
// Runs a background job (Processor) under a modal progress box: it starts the job when it
// opens, shows its percentage on a 200 ms timer, cancels it after the user's Yes, answers
// the questions the job asks (with a new name when the answer is Rename) and closes on
// the first tick after the job has stopped. DoModal returns 0.

#include "controls/progress/JobProgressDlg.h"

class Processor;

class ProcessorsDlg : public JobProgressDlg {
 public:
  // The job asks a question (posted by the job's worker).
  static constexpr UINT kQuestionMessage = WM_APP + 0x1C;
  static constexpr UINT_PTR kPollTimer = 0;
  static constexpr UINT kPollMs = 200;
  // Longest name the rename entry takes.
  static constexpr int kMaxNameLength = 49;

  ProcessorsDlg();
  ProcessorsDlg(const CString& title, Processor* job);
  ~ProcessorsDlg() override;

  void SetProcessor(const CString& title, Processor* job);
  Processor* GetProcessor() const { return job_; }

  bool OnInitDialog() override;
  // Asks for the new name of the job's current item; true when one was given and taken.
  bool AskNewName();

 protected:
  void OnTimer(UINT_PTR id) override;
  void OnCancelConfirmed() override;
  void OnDestroy() override;

 private:
  LRESULT OnProcessorQuestion();
  // A box closed from outside leaves its job running: it is cancelled and waited for, as the
  // caller destroys the job next.
  void StopJob();

  Processor* job_ = nullptr;
};
