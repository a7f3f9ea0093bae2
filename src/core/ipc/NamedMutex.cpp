#include "core/ipc/NamedMutex.h"

#include "core/log/Logger.h"
#include "platform/base/KernelObject.h"
#include "platform/base/Mutex.h"
#include "platform/base/Sync.h"

NamedMutex::~NamedMutex() {
  if (!handle_) return;
  ReleaseMutex(handle_);
  ReleaseMutex(handle_);
  CloseHandle(handle_);
}

bool NamedMutex::Create(const std::string& name) {
  if (handle_) return false;
  handle_ = CreateMutexA(nullptr, FALSE, name.c_str());
  if (handle_) name_ = name;
  return handle_ != nullptr;
}

bool NamedMutex::Lock() {
  if (!handle_) return false;
  switch (WaitForSingleObject(handle_, waitLimitMs_)) {
    case WAIT_OBJECT_0:
      return true;
    case WAIT_ABANDONED:
      // The holder died while holding it: what it guarded may be half written, but the
      // peers' data are checked by their readers, and refusing would block them for good.
      MainLog.WriteLog(0, L"NamedMutex (%hs): abandoned by its holder, taken over", name_.c_str());
      return true;
    case WAIT_TIMEOUT:
      MainLog.WriteLog(0, L"NamedMutex (%hs): not free after %u ms", name_.c_str(), waitLimitMs_);
      return false;
    default:
      LogLastError(CString(L"NamedMutex: wait failed"));
      return false;
  }
}

bool NamedMutex::Unlock() { return handle_ && ReleaseMutex(handle_); }

void NamedMutex::Close() {
  if (!handle_) return;
  ReleaseMutex(handle_);
  CloseHandle(handle_);
  handle_ = nullptr;
  name_.clear();
}
