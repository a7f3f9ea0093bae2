/*
 * Exercises the Winsock-style socket layer over loopback, with the server side going through that
 * layer and the client side using plain POSIX sockets. The usual path is to listen on a port
 * picked by the system, connect, accept, and then send, receive or close. The tests check return
 * values, the Windows error codes read through WSAGetLastError, and that closing a socket wakes a
 * thread blocked on it.
 */
#include "platform/net/WinSock.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Returns a plain descriptor that the caller closes, or -1 when the connection fails. The kernel
// completes the handshake from the listen queue, so a test can connect first and call acceptClient
// afterwards on the same thread.
int Connect(int port) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(s);
    return -1;
  }
  return s;
}

// Port "0" lets the system choose a free port, which localPort then reports, so tests do not
// collide over a fixed number.
SOCKET Listen(const char* port = "0") {
  const char* step = nullptr;
  return listenOn("127.0.0.1", port, &step);
}

TEST(WinSock, StartupAndCleanupAreCounted) {
  // Counts are compared with the value found at the start, which need not be zero.
  const int before = WSAStartedCount();
  WSADATA data;
  EXPECT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  EXPECT_EQ(data.wVersion, MAKEWORD(2, 2));
  EXPECT_EQ(WSAStartedCount(), before + 1);
  EXPECT_EQ(WSACleanup(), 0);
  EXPECT_EQ(WSAStartedCount(), before);
}

TEST(WinSock, ClosingWakesBlockedAcceptAndReceive) {
  const SOCKET listening = Listen();
  ASSERT_NE(listening, INVALID_SOCKET);
  auto accepted = std::async(std::launch::async, [&] { return acceptClient(listening); });
  // A timeout is the wanted result: the call is still waiting after 100 ms, so the close below
  // meets a blocked accept and not one that has yet to begin.
  ASSERT_EQ(accepted.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  closesocket(listening);
  ASSERT_EQ(accepted.wait_for(std::chrono::seconds(2)), std::future_status::ready);
  EXPECT_EQ(accepted.get(), INVALID_SOCKET);

  const SOCKET server = Listen();
  const int client = Connect(localPort(server));
  const SOCKET peer = acceptClient(server);
  ASSERT_NE(peer, INVALID_SOCKET);
  auto received = std::async(std::launch::async, [&] {
    char byte;
    return recvSome(peer, &byte, 1);
  });
  ASSERT_EQ(received.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  closesocket(peer);
  ASSERT_EQ(received.wait_for(std::chrono::seconds(2)), std::future_status::ready);
  // Both 0, the end of the stream, and a negative error count as woken.
  EXPECT_LE(received.get(), 0);
  ::close(client);
  closesocket(server);
}

TEST(WinSock, PortInUseGivesTheWindowsCodeAndARestartedServerBindsAtOnce) {
  const SOCKET first = Listen();
  const std::string port = std::to_string(localPort(first));
  const char* step = nullptr;
  EXPECT_EQ(listenOn("127.0.0.1", port.c_str(), &step), INVALID_SOCKET);
  EXPECT_STREQ(step, "bind");
  EXPECT_EQ(WSAGetLastError(), WSAEADDRINUSE);

  // A connection closed by the server side leaves the port in TIME_WAIT.
  const int client = Connect(std::stoi(port));
  const SOCKET peer = acceptClient(first);
  // The accepted side closes before the client does, because the end that closes first is the one
  // that keeps the port in TIME_WAIT.
  closesocket(peer);
  closesocket(first);
  ::close(client);
  const SOCKET again = Listen(port.c_str());
  EXPECT_NE(again, INVALID_SOCKET);
  closesocket(again);
}

TEST(WinSock, SendToAClosedPeerFailsWithoutSignal) {
  const SOCKET server = Listen();
  const int client = Connect(localPort(server));
  const SOCKET peer = acceptClient(server);
  ::close(client);
  std::string big(1 << 20, 'x');
  int result = 0;
  // The first sends may still succeed, as the reset from the closed peer takes time to arrive, so
  // the loop repeats until one fails. An unhandled SIGPIPE would end the test process here.
  for (int i = 0; i < 20 && result >= 0; ++i) result = sendAll(peer, big.data(), big.size());
  EXPECT_EQ(result, SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAECONNRESET);
  closesocket(peer);
  closesocket(server);
}

// Heads of odd lengths, bodies large and small and empty, through a small send buffer: the
// stream is every head followed by its body, and each send counts both.
TEST(WinSock, ATwoPartSendArrivesAsTheHeadFollowedByTheBody) {
  const SOCKET server = Listen();
  const int client = Connect(localPort(server));
  const SOCKET peer = acceptClient(server);
  ASSERT_NE(peer, INVALID_SOCKET);
  const int small = 4096;
  ::setsockopt(peer, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  std::string expected;
  std::vector<std::pair<std::string, std::string>> parts;
  for (int i = 0; i < 40; ++i) {
    std::string head(1 + (i * 7) % 61, static_cast<char>('a' + i % 26));
    // Every fifth body is empty. For i = 1 the head has 8 bytes and the body 1000 + 7919 = 8919.
    std::string body(i % 5 == 0 ? 0 : 1000 + (i * 7919) % 300000, static_cast<char>('A' + i % 26));
    expected += head + body;
    parts.emplace_back(std::move(head), std::move(body));
  }
  // The reader needs its own thread: the bodies exceed what the socket buffers hold, so sending
  // and then reading on one thread would block for good.
  auto received = std::async(std::launch::async, [&] {
    std::string got;
    char buffer[3000];
    while (got.size() < expected.size()) {
      const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  });
  for (const auto& [head, body] : parts) {
    EXPECT_EQ(sendAll(peer, head.data(), head.size(), body.data(), body.size()),
              static_cast<int>(head.size() + body.size()));
  }
  ASSERT_EQ(received.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of text.
  EXPECT_TRUE(received.get() == expected);
  ::close(client);
  closesocket(peer);
  closesocket(server);
}

TEST(WinSock, BadAddressFailsAtLookup) {
  const char* step = nullptr;
  EXPECT_EQ(listenOn("not an address", "1", &step), INVALID_SOCKET);
  // The step names the call that failed, here the address lookup, before any bind.
  EXPECT_STREQ(step, "getaddrinfo");
}

}  // namespace
