/*
 * Looks up the remote end of real sockets and checks both answers to failure: the text form falls
 * back to question marks, the sockaddr form throws. One thread builds the whole loopback
 * connection, then tries a Unix socket pair, the unconnected listener and descriptor -1.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/MainLogCapture.h"
#include "core/fs/UtilsError.h"
#include "core/ipc/PeerAddress.h"

namespace {

// A connected loopback TCP pair: the listener's accepted end and the client's.
struct LoopbackPair {
  LoopbackPair() {
    listener = socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, so bind picks a free one and getsockname must read it back into addr
    // before connect can use it.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(addr);
    if (bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || listen(listener, 1) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
      return;
    }
    client = socket(AF_INET, SOCK_STREAM, 0);
    if (connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) return;
    // The backlog of 1 lets connect finish before accept runs, so one thread can hold both ends.
    // After an early return accepted is still -1, which the test asserts on.
    accepted = accept(listener, nullptr, nullptr);
  }
  ~LoopbackPair() {
    for (int fd : {accepted, client, listener}) {
      if (fd >= 0) close(fd);
    }
  }
  int listener = -1;
  int client = -1;
  int accepted = -1;
};

TEST(PeerAddress, ConnectedPeerGivesItsAddressAndFailuresGiveQuestionMarks) {
  LoopbackPair pair;
  ASSERT_GE(pair.accepted, 0);
  EXPECT_EQ(GetPeerAddress(pair.accepted), L"127.0.0.1");
  sockaddr_in peer{};
  GetPeerSockaddr(pair.client, peer);
  EXPECT_EQ(ntohl(peer.sin_addr.s_addr), static_cast<std::uint32_t>(INADDR_LOOPBACK));

  pm::test::MainLogCapture log;
  int unixPair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, unixPair), 0);
  EXPECT_EQ(GetPeerAddress(unixPair[0]), L"???");  // no IPv4 peer
  close(unixPair[0]);
  close(unixPair[1]);
  EXPECT_EQ(GetPeerAddress(pair.listener), L"???");  // not connected
  EXPECT_THROW(GetPeerSockaddr(-1, peer), utils::UtilsErrorWinError);
  const auto lines = log.Lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("Error while getting socket ip address"), std::string::npos);
}

}  // namespace
