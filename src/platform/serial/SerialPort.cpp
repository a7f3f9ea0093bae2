#include "platform/serial/SerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "platform/base/Clock.h"
#include "platform/base/ClockWait.h"
#include "platform/base/FaultHooks.h"
#include "platform/base/LastError.h"
#include "platform/serial/ComPorts.h"

namespace pm {
namespace {

struct BaudEntry {
  DWORD baud;
  speed_t speed;
};

constexpr BaudEntry kBaudRates[] = {
    {300, B300},         {600, B600},         {1200, B1200},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},     {115200, B115200},
    {230400, B230400},   {460800, B460800},   {500000, B500000},   {576000, B576000},   {921600, B921600},
    {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000},
    {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

bool SpeedOf(DWORD baud, speed_t& speed) {
  for (const BaudEntry& e : kBaudRates) {
    if (e.baud == baud) {
      speed = e.speed;
      return true;
    }
  }
  return false;
}

bool FailWithErrno() {
  SetLastErrorFromErrno(errno);
  return false;
}

// Waits for the event on the descriptor until the deadline of the installed clock, or until
// the wake-up descriptor (when there is one) becomes readable, which the wait then empties:
// 1 ready, 0 time out or woken, -1 failed (errno set).
int WaitReady(int fd, short events, std::uint64_t deadline, int wake = -1) {
  for (;;) {
    const std::uint64_t now = SteadyMs();
    const std::uint64_t remaining = deadline > now ? deadline - now : 0;
    pollfd p[2] = {{fd, events, 0}, {wake, POLLIN, 0}};
    const int n = ::poll(p, wake >= 0 ? 2 : 1,
                         static_cast<int>(std::min<std::uint32_t>(ClockWaitSliceMs(remaining), 1u << 30)));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (wake >= 0 && p[1].revents != 0) {
      std::uint64_t count = 0;  // taken: the wake-up ends this one wait only
      [[maybe_unused]] const ssize_t taken = ::read(wake, &count, sizeof count);
      return 0;
    }
    if (n > 0) return 1;  // ready, or an error that the next read or write reports
    if (remaining == 0) return 0;
  }
}

}  // namespace

SerialPort::SerialPort() : wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

SerialPort::~SerialPort() {
  Close();
  if (wake_ >= 0) ::close(wake_);
}

void SerialPort::CancelRead() {
  if (wake_ < 0) return;
  const std::uint64_t one = 1;
  // A full counter is still readable: the wake-up stands either way.
  [[maybe_unused]] const ssize_t n = ::write(wake_, &one, sizeof one);
}

constexpr std::string_view kConfigureHook = "SerialPort::Configure";

bool SerialPort::Open(std::string_view name) {
  Close();
  if (wake_ >= 0) {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t n = ::read(wake_, &count, sizeof count);
  }
  if (FaultInjected("SerialPort::Open")) return false;
  const int number = ParseComName(name);
  const std::string path = number > 0 ? ComPortDevice(number) : std::string(name);
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return FailWithErrno();
  // Windows never shares a COM port: a second user is refused, not interleaved.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) {
      SetLastError(ERROR_ACCESS_DENIED);
      return false;
    }
    SetLastErrorFromErrno(err);
    return false;
  }
  fd_ = fd;
  path_ = path;
  return true;
}

bool SerialPort::GetState() {
  if (FaultInjected(kConfigureHook)) return false;
  if (fd_ < 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  termios t{};
  if (::tcgetattr(fd_, &t) != 0) return FailWithErrno();
  return true;
}

bool SerialPort::Configure(DWORD baud) {
  if (FaultInjected(kConfigureHook)) return false;
  if (fd_ < 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  speed_t speed = B0;
  if (!SpeedOf(baud, speed)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  termios t{};
  if (::tcgetattr(fd_, &t) != 0) return FailWithErrno();
  ::cfmakeraw(&t);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
  t.c_cflag |= CS8 | CLOCAL | CREAD;
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  // With the descriptor not blocking, VMIN 1 makes an empty line read EAGAIN and keeps
  // the read of 0 bytes for a hang-up.
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  if (::cfsetispeed(&t, speed) != 0 || ::cfsetospeed(&t, speed) != 0 || ::tcsetattr(fd_, TCSANOW, &t) != 0)
    return FailWithErrno();
  // A port starts empty, as a COM port does when it is opened: nothing a device sent
  // to an earlier user is read by this one.
  ::tcflush(fd_, TCIOFLUSH);
  // Lines that a pseudo-terminal does not have are no failure.
  int lines = TIOCM_DTR | TIOCM_RTS;
  ::ioctl(fd_, TIOCMBIS, &lines);
  return true;
}

bool SerialPort::GetTimeouts(DWORD& readMs, DWORD& writeMs) {
  if (FaultInjected(kConfigureHook)) return false;
  readMs = readMs_;
  writeMs = writeMs_;
  return true;
}

bool SerialPort::SetTimeouts(DWORD readMs, DWORD writeMs) {
  if (FaultInjected(kConfigureHook)) return false;
  readMs_ = readMs;
  writeMs_ = writeMs;
  return true;
}

bool SerialPort::Read(void* buffer, DWORD count, DWORD& got) {
  got = 0;
  if (fd_ < 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  const std::uint64_t deadline = SteadyMs() + readMs_;
  auto* bytes = static_cast<unsigned char*>(buffer);
  while (got < count) {
    const ssize_t n = ::read(fd_, bytes + got, count - got);
    if (n > 0) {
      got += static_cast<DWORD>(n);
      continue;
    }
    if (n == 0) {
      // Without blocking a terminal reads nothing only after a hang-up: the device is gone.
      SetLastError(ERROR_OPERATION_ABORTED);
      return false;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN) return FailWithErrno();
    const int ready = WaitReady(fd_, POLLIN, deadline, wake_);
    if (ready < 0) return FailWithErrno();
    if (ready == 0) break;
  }
  return true;
}

bool SerialPort::Write(const void* buffer, DWORD count, DWORD& written) {
  written = 0;
  if (fd_ < 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  const std::uint64_t deadline = SteadyMs() + writeMs_;
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  while (written < count) {
    const ssize_t n = ::write(fd_, bytes + written, count - written);
    if (n > 0) {
      written += static_cast<DWORD>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return FailWithErrno();
    const int ready = WaitReady(fd_, POLLOUT, deadline);
    if (ready < 0) return FailWithErrno();
    if (ready == 0) break;
  }
  return true;
}

bool SerialPort::Close() {
  if (fd_ < 0) return true;
  if (FaultInjected("SerialPort::Close")) return false;
  const int fd = fd_;
  fd_ = -1;
  path_.clear();
  if (::close(fd) != 0 && errno != EINTR) return FailWithErrno();
  return true;
}

}  // namespace pm
