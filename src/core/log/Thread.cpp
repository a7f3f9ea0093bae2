/*
 * Forwards to the embedded worker, whose body is a lambda calling the virtual Run.
 */
#include "core/log/Thread.h"

bool Thread::Start() {
  return worker_.Start([this] { Run(); });
}

void Thread::RequestStop() {
  worker_.RequestStop();
  OnStopRequest();
}

void Thread::Stop() { worker_.Stop(static_cast<DWORD>(stopTimeoutMs_)); }

DWORD Thread::WaitStop(DWORD milliseconds) { return worker_.Wait(milliseconds); }
