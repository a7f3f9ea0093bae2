/*
 * Creates the terminal pair and plays the device on its master side. The constructor makes the
 * master non-blocking, and the send and receive methods rely on that: they try first and poll only
 * when nothing can move.
 */
#include "platform/serial/PseudoTerminal.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace pm {

PseudoTerminal::PseudoTerminal() {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) return;
  char name[128] = {};
  if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0 || ::ptsname_r(master_, name, sizeof name) != 0) return;
  slavePath_ = name;
  slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  // An early return leaves slave_ at -1, so IsOpen is false although SlavePath may already be set;
  // the destructor still closes the master.
  if (slave_ < 0) return;
  termios t{};
  if (::tcgetattr(slave_, &t) == 0) {
    ::cfmakeraw(&t);
    ::tcsetattr(slave_, TCSANOW, &t);
  }
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PseudoTerminal::~PseudoTerminal() {
  if (slave_ >= 0) ::close(slave_);
  if (master_ >= 0) ::close(master_);
}

bool PseudoTerminal::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    // The terminal's buffer is full. There is no overall time limit, so Send goes on until the
    // other side has read enough.
    if (n < 0 && errno == EAGAIN) {
      pollfd p{master_, POLLOUT, 0};
      ::poll(&p, 1, 100);
      continue;
    }
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool PseudoTerminal::ReceiveUntil(char terminator, std::string& text, int guardMs) {
  text.clear();
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(guardMs);
  while (std::chrono::steady_clock::now() < end) {
    char c = 0;
    // One byte at a time, so that what follows the terminator stays in the terminal for the next
    // call.
    const ssize_t n = ::read(master_, &c, 1);
    if (n == 1) {
      text += c;
      if (c == terminator) return true;
      continue;
    }
    pollfd p{master_, POLLIN, 0};
    ::poll(&p, 1, 20);
  }
  return false;
}

std::string PseudoTerminal::ReceiveAvailable() {
  std::string text;
  char buffer[256];
  for (;;) {
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) return text;
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace pm
