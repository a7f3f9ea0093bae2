#include "projects/Processor.h"

#include <algorithm>
#include <climits>

#include "platform/base/CWinThread.h"
#include "platform/base/KernelObject.h"
#include "platform/base/WinTime.h"

namespace {

constexpr DWORD kStopStepMs = 100;

}  // namespace

Processor::~Processor() {
  runRequest_.store(false);
  WaitStopped();
}

UINT Processor::ThreadProc(void* param) {
  auto* job = static_cast<Processor*>(param);
  try {
    job->Run();
  } catch (...) {
    // A job that ends by an exception never reaches its own last step: the progress dialog,
    // Cancel and the destructor would wait for it for ever. The thread logs the exception.
    job->ClearRunning();
    throw;
  }
  return 0;
}

bool Processor::Start() {
  if (running_.load()) return true;
  running_.store(true);
  runRequest_.store(true);
  if (AfxBeginThread(&Processor::ThreadProc, this) == nullptr) {
    running_.store(false);
    runRequest_.store(false);
    return false;
  }
  return true;
}

void Processor::WaitStopped() {
  while (running_.load()) {
    if (question_.load() != nullptr) SetAnswer(0);
    Sleep(kStopStepMs);
  }
}

void Processor::Cancel() {
  runRequest_.store(false);
  OnCancel();
  WaitStopped();
}

void Processor::SetTotal(std::int64_t total) {
  CSingleLock hold(&lock_, TRUE);
  total_ = total;
}

void Processor::SetDone(std::int64_t done) {
  CSingleLock hold(&lock_, TRUE);
  done_ = done;
}

void Processor::GetProgress(std::int64_t& done, std::int64_t& total) const {
  CSingleLock hold(&lock_, TRUE);
  done = done_;
  total = total_;
}

int Processor::GetPercent() const {
  CSingleLock hold(&lock_, TRUE);
  if (total_ == 0) return 0;
  // The product in 128 bits, so that no 64-bit count overflows it, and a quotient beyond
  // an int held at the int's limit rather than wrapped into another number.
  const __int128 percent = static_cast<__int128>(done_) * 100 / total_;
  return static_cast<int>(std::clamp<__int128>(percent, INT_MIN, INT_MAX));
}

int Processor::Ask(const CString& text, int buttons, const CString& secondText) {
  if (!notify_ || question_.load() != nullptr) return 0;
  questionText_ = text;
  buttons_ = buttons;
  secondText_ = secondText;
  HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  if (event == nullptr) return 0;
  answer_.store(0);
  question_.store(event);
  notify_();
  announced_.fetch_add(1);
  WaitForSingleObject(event, INFINITE);
  {
    // Under the lock: an answer given now finds either the open event or none.
    CSingleLock hold(&lock_, TRUE);
    question_.store(nullptr);
    CloseHandle(event);
  }
  return answer_.load();
}

void Processor::SetAnswer(int answer) {
  CSingleLock hold(&lock_, TRUE);
  answer_.store(answer);
  if (HANDLE event = question_.load()) {
    answered_.store(announced_.load());
    SetEvent(event);
  }
}

void Processor::SetAnswerText(const wchar_t* text) { questionText_ = text != nullptr ? text : L""; }
