/*
 * Reports two kinds of session end through one function: termination signals, read by a thread
 * from a signalfd, and the computer's shutdown, announced by the login manager. A "delay"
 * inhibitor held from Start on makes logind wait, up to its own time limit, until
 * ReleaseShutdownDelay closes it. That descriptor is shared between the login manager's thread and
 * the callers, so lock_ guards it. The report function runs on either thread and must not call
 * Stop, which waits for both.
 */
#include "platform/system/SessionEndWatcher.h"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/base/PlatformLogSink.h"
#include "platform/system/LoginManager.h"

namespace {

sigset_t SessionEndSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  sigaddset(&set, SIGINT);
  return set;
}

}  // namespace

namespace pm {

bool BlockSessionEndSignals() {
  const sigset_t set = SessionEndSignals();
  return ::pthread_sigmask(SIG_BLOCK, &set, nullptr) == 0;
}

SessionEndWatcher::SessionEndWatcher(Report report) : report_(std::move(report)) {}

SessionEndWatcher::~SessionEndWatcher() { Stop(); }

bool SessionEndWatcher::Start() {
  if (thread_.joinable()) return true;
  const sigset_t set = SessionEndSignals();
  signalFd_ = ::signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
  stopFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (signalFd_ < 0 || stopFd_ < 0) {
    PlatformLogSink::Write(L"SessionEndWatcher: the session-end signals cannot be read");
    // Copes with a half-made start: no watch or thread exists yet, and only the descriptor that
    // was opened is closed.
    Stop();
    return false;
  }
  thread_ = std::thread([this] { ReadSignals(); });
  watchId_ = GetLoginManager()->Watch([this](LoginSignal signal, bool start) {
    if (signal == LoginSignal::kPrepareForShutdown) OnLoginSignal(start);
  });
  if (watchId_ == 0) {
    PlatformLogSink::Write(L"SessionEndWatcher: a shutdown of the computer is not reported (no login manager)");
  } else {
    // Taken only with a working watch; otherwise a shutdown would be held up with nobody told to
    // release it.
    TakeDelay();
  }
  return true;
}

void SessionEndWatcher::Stop() {
  // The watch ends first, so a cancelled shutdown cannot take a new delay after the release at the
  // end.
  if (watchId_ != 0) GetLoginManager()->Unwatch(watchId_);
  watchId_ = 0;
  if (thread_.joinable()) {
    const std::uint64_t one = 1;
    (void)!::write(stopFd_, &one, sizeof one);
    thread_.join();
  }
  if (signalFd_ >= 0) ::close(signalFd_);
  if (stopFd_ >= 0) ::close(stopFd_);
  signalFd_ = stopFd_ = -1;
  ReleaseShutdownDelay();
}

void SessionEndWatcher::ReleaseShutdownDelay() {
  std::lock_guard<std::mutex> guard(lock_);
  if (delayFd_ >= 0) ::close(delayFd_);
  delayFd_ = -1;
}

bool SessionEndWatcher::HoldsShutdownDelay() const {
  std::lock_guard<std::mutex> guard(lock_);
  return delayFd_ >= 0;
}

void SessionEndWatcher::TakeDelay() {
  std::lock_guard<std::mutex> guard(lock_);
  // One inhibitor at a time: overwriting a held descriptor would leak it and block the shutdown
  // until logind's limit.
  if (delayFd_ >= 0) return;
  delayFd_ = GetLoginManager()->Inhibit("shutdown", "Panel Mirror", "Saving the settings", "delay");
  if (delayFd_ < 0) PlatformLogSink::Write(L"SessionEndWatcher: the shutdown delay could not be taken");
}

void SessionEndWatcher::OnLoginSignal(bool start) {
  if (!start) {
    TakeDelay();  // the shutdown was cancelled: be ready for the next one
    return;
  }
  // Without the delay the machine does not wait for the clean-up; still worth trying.
  report_(SessionEvent::kEnd);
}

void SessionEndWatcher::ReadSignals() {
  for (;;) {
    pollfd fds[2] = {{signalFd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Tested before the signals are read, so a stop wins over signals that arrive with it.
    if (fds[1].revents != 0) return;
    signalfd_siginfo info;
    // The descriptor does not block, so the loop ends when no signal is pending. A pending SIGTERM
    // and SIGINT give two reports, but two pending SIGTERMs only one, because the kernel merges
    // equal standard signals.
    while (::read(signalFd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
      report_(SessionEvent::kQueryEnd);
    }
  }
}

}  // namespace pm
