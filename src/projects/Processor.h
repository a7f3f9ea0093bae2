#pragma once
// A background job with progress and questions: Start runs the job's Run on a worker
// thread; the user-interface side reads the percentage, may cancel, and answers the
// questions the job asks in the middle of its work. Run reports progress through
// SetTotal and SetDone, stops early when the run request is cleared, and clears the
// running flag as its very last action.
//
// A question is announced through the notify callback (the progress dialog posts
// itself a message there) and blocks the worker until SetAnswer.

#include <atomic>
#include <cstdint>
#include <functional>

#include "platform/base/CString.h"
#include "platform/base/Sync.h"
#include "platform/base/WinTypes.h"

class Processor {
 public:
  // Button bits of the questions.
  static constexpr int kCancel = 0x1;
  static constexpr int kOk = 0x20;
  static constexpr int kSkip = 0x800;
  static constexpr int kRewrite = 0x1000;
  static constexpr int kRename = 0x2000;

  Processor() = default;
  // Waits for a job that still runs (as EndJob does) as a last resort: by then the members
  // of the job's own class are gone, so every job class calls EndJob first in its
  // destructor.
  virtual ~Processor();
  Processor(const Processor&) = delete;
  Processor& operator=(const Processor&) = delete;

  // The name proposed when the user renames the current item; null without one.
  virtual const wchar_t* GetItemName() { return nullptr; }
  virtual bool IsNameAccepted(const wchar_t* name) {
    (void)name;
    return true;
  }
  virtual void Run() = 0;
  // Called by Cancel before it waits.
  virtual void OnCancel() {}

  // Nothing while running; false when no thread can be started.
  bool Start();
  void Cancel();
  void SetTotal(std::int64_t total);
  void SetDone(std::int64_t done);
  void GetProgress(std::int64_t& done, std::int64_t& total) const;
  // done * 100 / total, truncated toward zero; 0 without a total; held within an int.
  int GetPercent() const;

  // Worker thread: announces the question and waits for its answer; 0 at once without a
  // notify callback or while another question is pending.
  int Ask(const CString& text, int buttons, const CString& secondText);
  void SetAnswer(int answer);
  // The new name of a rename answer (null gives an empty text).
  void SetAnswerText(const wchar_t* text);
  void SetNotify(std::function<void()> notify) { notify_ = std::move(notify); }

  bool IsRunning() const { return running_.load(); }
  bool IsRunRequested() const { return runRequest_.load(); }
  bool IsQuestionPending() const { return question_.load() != nullptr; }
  // A question announced (its notify callback has run) that no answer was given to. Unlike
  // IsQuestionPending, false from the moment the answer is given, before the worker takes it,
  // so that a watcher never takes an answered question for the next one.
  bool AwaitsAnswer() const { return answered_.load() < announced_.load(); }
  // The pending question; after a rename answer the text holds the new name.
  const CString& GetQuestionText() const { return questionText_; }
  int GetButtons() const { return buttons_; }
  const CString& GetSecondText() const { return secondText_; }

 protected:
  // A job that still runs is cancelled and waited for, a pending question answered 0.
  // The first step of every job class's destructor, while the members its Run uses exist.
  void EndJob() {
    if (IsRunning()) Cancel();
  }
  void ClearRunning() { running_.store(false); }
  // The worker ends its job early, as after a cancel (without waiting for itself).
  void ClearRunRequest() { runRequest_.store(false); }

 private:
  static UINT ThreadProc(void* param);
  // Waits in steps until the job stopped, answering a pending question with 0.
  void WaitStopped();

  std::atomic<bool> running_{false};
  std::atomic<bool> runRequest_{false};
  std::int64_t total_ = 0;
  std::int64_t done_ = 0;
  mutable CCriticalSection lock_;
  std::atomic<HANDLE> question_{nullptr};
  std::function<void()> notify_;
  CString questionText_;
  int buttons_ = 0;
  CString secondText_;
  std::atomic<int> answer_{0};
  std::atomic<int> announced_{0};
  std::atomic<int> answered_{0};
};
