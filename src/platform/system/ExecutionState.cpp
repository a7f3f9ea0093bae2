/*
 * Turns the awake flags into a single login-manager inhibitor, held as an open descriptor and
 * given up by closing it. One lock covers the descriptor and the flags, so that both change
 * together.
 */
#include "platform/system/ExecutionState.h"

#include <unistd.h>

#include <mutex>
#include <string>

#include "platform/base/LastError.h"
#include "platform/base/PlatformLogSink.h"
#include "platform/system/LoginManager.h"

namespace {

struct State {
  std::mutex lock;
  EXECUTION_STATE flags = ES_CONTINUOUS;
  int inhibitor = -1;
};

State& Current() {
  static State state;
  return state;
}

void Release(State& state) {
  if (state.inhibitor >= 0) ::close(state.inhibitor);
  // Marks that nothing is held, so a second Release closes nothing.
  state.inhibitor = -1;
}

}  // namespace

EXECUTION_STATE SetThreadExecutionState(EXECUTION_STATE flags) {
  State& state = Current();
  std::lock_guard<std::mutex> guard(state.lock);
  const EXECUTION_STATE previous = state.flags;
  if ((flags & ES_CONTINUOUS) == 0) return previous;
  const bool awake = (flags & (ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED | ES_AWAYMODE_REQUIRED)) != 0;
  // A further request while the inhibitor is held takes no second one and only stores its flags.
  if (awake && state.inhibitor < 0) {
    const int fd = pm::GetLoginManager()->Inhibit("sleep:idle", "Panel Mirror", "The instrument is in use", "block");
    if (fd < 0) {
      // Kept across the logging, which might change the last error. The stored flags stay as they
      // were.
      const DWORD code = ::GetLastError();
      pm::PlatformLogSink::Write(L"SetThreadExecutionState: the sleep inhibitor could not be taken");
      ::SetLastError(code);
      return 0;
    }
    state.inhibitor = fd;
  } else if (!awake) {
    Release(state);
  }
  state.flags = flags;
  return previous;
}

namespace pm {

void ResetExecutionState() {
  State& state = Current();
  std::lock_guard<std::mutex> guard(state.lock);
  Release(state);
  state.flags = ES_CONTINUOUS;
}

}  // namespace pm
