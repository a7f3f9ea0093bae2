#pragma once
// A long file job (copy, delete, import, convert): built with all its inputs on the
// user-interface thread, handed to a runner, and run once on a worker thread.
//
// The contract of Run, which every job keeps: with a listener, the job first sets the
// total (ILongProcessListener::Init or AddTotal) and reports once, then lets done grow
// as work completes; it reads the cancel flag after each step that may take long. A
// cancelled job returns 0, the same as success: the runner tells a cancel apart by its
// own flag. A failure returns a non-zero m7100::Ret code and leaves the error record
// filled when a failing file-system operation filled it; the failure text may add
// what the runner should show beside the code.

#include <string>

#include "core/fs/FileSystem.h"

namespace m7100 {

class ILongProcessListener;

class LongProcess {
 public:
  explicit LongProcess(ILongProcessListener* listener) : listener_(listener) {}
  virtual ~LongProcess() = default;
  LongProcess(const LongProcess&) = delete;
  LongProcess& operator=(const LongProcess&) = delete;

  virtual int Run() = 0;

  const FsError& GetError() const { return error_; }
  const std::wstring& GetFailureText() const { return failureText_; }
  ILongProcessListener* GetListener() const { return listener_; }
  // The runner may put its own listener in before it calls Run.
  void SetListener(ILongProcessListener* listener) { listener_ = listener; }

 protected:
  FsError error_;
  std::wstring failureText_;
  ILongProcessListener* listener_ = nullptr;  // not owned
};

}  // namespace m7100
