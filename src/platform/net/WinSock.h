#pragma once
// The Winsock subset the program calls, over POSIX sockets. Socket handles are file
// descriptors; the error codes are Windows' own for the cases the program tells apart.
//
// closesocket shuts the socket down both ways before it closes it: on Linux a plain close
// does not wake a thread blocked in accept or recv on it, on Windows it does.
// listenOn sets SO_REUSEADDR, so that a restarted program binds its port at once (as
// Windows allows) instead of waiting out TIME_WAIT; sendAll never raises SIGPIPE.

#include <cstddef>
#include <cstdint>

#include "platform/base/WinTypes.h"

using SOCKET = int;
constexpr SOCKET INVALID_SOCKET = -1;
constexpr int SOCKET_ERROR = -1;

constexpr int WSAEADDRINUSE = 10048;
constexpr int WSAECONNRESET = 10054;
constexpr int WSAECONNREFUSED = 10061;
constexpr int WSAEINVAL = 10022;

struct WSADATA {
  WORD wVersion = 0;
  WORD wHighVersion = 0;
};

constexpr WORD MAKEWORD(BYTE low, BYTE high) { return static_cast<WORD>(low | (high << 8)); }

// Counted no-ops: every started use is cleaned up once.
int WSAStartup(WORD version, WSADATA* data);
int WSACleanup();
// The number of WSAStartup calls not yet matched by WSACleanup.
int WSAStartedCount();
// The Windows code of the calling thread's last socket failure.
int WSAGetLastError();
int closesocket(SOCKET socket);

namespace pm {
// Shuts the socket down both ways without closing it: a thread blocked in accept or recv on
// it returns, and the descriptor stays the socket's until its owner closes it after that
// thread has ended (closing it under the thread could hand the number to another socket).
int WakeSocket(SOCKET socket);
}  // namespace pm

// A listening TCP socket on an IPv4 address ("127.0.0.1", "0.0.0.0") and port text, with
// the system's largest backlog. INVALID_SOCKET on failure; `failedStep` then names the
// call that failed ("getaddrinfo", "socket", "bind", "listen") and WSAGetLastError tells why.
SOCKET listenOn(const char* address, const char* port, const char** failedStep);
// An accepted connection sends at once (TCP_NODELAY): the link's peers talk in small
// frames, and a frame held back for the peer's delayed acknowledgement stalls each exchange.
SOCKET acceptClient(SOCKET listening);
// The result of recv and send: bytes moved, 0 for an orderly close, SOCKET_ERROR.
int recvSome(SOCKET socket, void* buffer, std::size_t count);
// Sends every byte, repeating partial sends; count or SOCKET_ERROR.
int sendAll(SOCKET socket, const void* buffer, std::size_t count);
// Sends every byte of `head`, then of `body`, in one call while the socket takes them all (a
// short frame does not leave as a segment of its own before the bytes it announces);
// headCount + bodyCount or SOCKET_ERROR.
int sendAll(SOCKET socket, const void* head, std::size_t headCount, const void* body, std::size_t bodyCount);
// The port a socket is bound to (a listening socket made on port "0" gets a free one); 0 on failure.
int localPort(SOCKET socket);
// The system's text of a code WSAGetLastError gave.
const char* socketErrorText(int code);
