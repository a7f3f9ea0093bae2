/*
 * Carries out the header's Winsock calls with POSIX ones. Failures go through Fail, which turns
 * errno into a Windows code, keeps it for the calling thread and yields SOCKET_ERROR; functions
 * that return a socket or a port call it for the code and return their own failure value.
 * WSAGetLastError hands that code out and socketErrorText finds its text. A server goes from
 * listenOn to acceptClient, then to recvSome and sendAll, and ends with closesocket.
 */
#include "platform/net/WinSock.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

std::atomic<int> g_started{0};
// Written only on failure, so a success leaves the older code in place: read it straight after the
// call that failed.
thread_local int t_lastError = 0;

// Codes outside the list pass through as plain errno values, so a bad descriptor is reported as
// EBADF itself.
int WindowsCode(int error) {
  switch (error) {
    case EADDRINUSE: return WSAEADDRINUSE;
    case ECONNRESET:
    case EPIPE: return WSAECONNRESET;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case EINVAL: return WSAEINVAL;
    default: return error;
  }
}

int Fail(int error) {
  t_lastError = WindowsCode(error);
  return SOCKET_ERROR;
}

}  // namespace

int WSAStartup(WORD version, WSADATA* data) {
  if (data) {
    data->wVersion = version;
    data->wHighVersion = MAKEWORD(2, 2);
  }
  ++g_started;
  return 0;
}

int WSACleanup() {
  if (g_started.load() <= 0) return Fail(EINVAL);
  --g_started;
  return 0;
}

int WSAStartedCount() { return g_started.load(); }

int WSAGetLastError() { return t_lastError; }

int closesocket(SOCKET socket) {
  if (socket < 0) return Fail(EBADF);
  ::shutdown(socket, SHUT_RDWR);
  // Only close decides the result: shutdown also fails on a socket that is not connected, and the
  // descriptor must be released all the same.
  return ::close(socket) == 0 ? 0 : Fail(errno);
}

int pm::WakeSocket(SOCKET socket) {
  if (socket < 0) return Fail(EBADF);
  return ::shutdown(socket, SHUT_RDWR) == 0 ? 0 : Fail(errno);
}

SOCKET listenOn(const char* address, const char* port, const char** failedStep) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const int lookup = ::getaddrinfo(address, port, &hints, &found);
  if (lookup != 0) {
    *failedStep = "getaddrinfo";
    // getaddrinfo returns codes of its own and sets errno only for EAI_SYSTEM; the others, such as
    // a host name where AI_NUMERICHOST wants digits, count as a bad argument.
    Fail(lookup == EAI_SYSTEM ? errno : EINVAL);
    return INVALID_SOCKET;
  }
  const SOCKET s = ::socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC, found->ai_protocol);
  if (s < 0) {
    *failedStep = "socket";
    Fail(errno);
    ::freeaddrinfo(found);
    return INVALID_SOCKET;
  }
  const int on = 1;
  ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  const char* step = nullptr;
  if (::bind(s, found->ai_addr, found->ai_addrlen) != 0) {
    step = "bind";
  } else if (::listen(s, SOMAXCONN) != 0) {
    step = "listen";
  }
  // Taken before freeaddrinfo and close can overwrite it; it has a meaning only when step is set.
  const int error = errno;
  ::freeaddrinfo(found);
  if (step) {
    ::close(s);
    *failedStep = step;
    Fail(error);
    return INVALID_SOCKET;
  }
  return s;
}

SOCKET acceptClient(SOCKET listening) {
  const SOCKET s = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
  if (s < 0) {
    Fail(errno);
    return s;
  }
  const int on = 1;
  ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return s;
}

int recvSome(SOCKET socket, void* buffer, std::size_t count) {
  for (;;) {
    const ssize_t n = ::recv(socket, buffer, count, 0);
    if (n >= 0) return static_cast<int>(n);
    if (errno != EINTR) return Fail(errno);
  }
}

int sendAll(SOCKET socket, const void* buffer, std::size_t count) {
  const auto* bytes = static_cast<const char*>(buffer);
  std::size_t sent = 0;
  while (sent < count) {
    const ssize_t n = ::send(socket, bytes + sent, count - sent, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail(errno);
    }
    sent += static_cast<std::size_t>(n);
  }
  return static_cast<int>(count);
}

int sendAll(SOCKET socket, const void* head, std::size_t headCount, const void* body, std::size_t bodyCount) {
  iovec parts[2] = {{const_cast<void*>(head), headCount}, {const_cast<void*>(body), bodyCount}};
  iovec* part = parts;
  std::size_t left = 2;
  while (left > 0) {
    // Steps over an empty part, be it empty from the start or sent to its end. With a head of 4
    // and a body of 10, a send of 6 uses up the head and leaves 8 of the body; a send of exactly 4
    // leaves part on the used-up head, and this test moves it on.
    if (part->iov_len == 0) {
      ++part;
      --left;
      continue;
    }
    msghdr message{};
    message.msg_iov = part;
    message.msg_iovlen = left;
    const ssize_t n = ::sendmsg(socket, &message, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail(errno);
    }
    // Past the parts sent whole, into the one sent in part.
    for (auto sent = static_cast<std::size_t>(n); sent > 0;) {
      const std::size_t step = std::min(sent, part->iov_len);
      part->iov_base = static_cast<char*>(part->iov_base) + step;
      part->iov_len -= step;
      sent -= step;
      if (part->iov_len == 0 && sent > 0) {
        ++part;
        --left;
      }
    }
  }
  return static_cast<int>(headCount + bodyCount);
}

int localPort(SOCKET socket) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    Fail(errno);
    return 0;
  }
  return ntohs(address.sin_port);
}

const char* socketErrorText(int code) {
  switch (code) {
    // Undoes WindowsCode, since strerror knows errno values only; an EPIPE therefore reads as a
    // connection reset.
    case WSAEADDRINUSE: return std::strerror(EADDRINUSE);
    case WSAECONNRESET: return std::strerror(ECONNRESET);
    case WSAECONNREFUSED: return std::strerror(ECONNREFUSED);
    case WSAEINVAL: return std::strerror(EINVAL);
    default: return std::strerror(code);
  }
}
