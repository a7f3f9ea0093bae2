#pragma once
// The server side of one port of the on-line TCP link: an accept thread that serves one
// client at a time (a newer client replaces the older), and the client's request loop of
// 32-byte frames. The port's packet state outlives its clients, so a client that
// reconnects without having acknowledged gets the same packet again.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/log/Thread.h"
#include "online/OnlineFrame.h"
#include "platform/net/WinSock.h"

// The packet a port handed out and its client has not yet acknowledged.
struct OnlinePortState {
  std::vector<std::uint8_t> bytes;
  std::uint32_t crc = 0;  // of the bytes, reckoned once for every resend
  std::uint64_t token = 0;
  bool queueEmpty = true;
  bool lost = false;
};

class OnlineServerFn : public Thread {
 public:
  OnlineServerFn(SOCKET socket, const std::string& port, OnlinePortState& state);
  ~OnlineServerFn() override;

  // The answer to one request (and the packet bytes to send after it, empty for none).
  static OnlineFrame::Bytes answer(const OnlineFrame::Bytes& request, OnlinePortState& state, const char* port,
                                   const std::vector<std::uint8_t>** packet);

 protected:
  void Run() override;
  void OnStopRequest() override;

 private:
  // Receives one whole frame; the last receive's result (32 when complete).
  int receiveFrame(OnlineFrame::Bytes& request);
  void closeSocket();

  std::atomic<SOCKET> socket_;
  std::string port_;
  OnlinePortState& state_;
};

class OnlineServer : public Thread {
 public:
  // Listens on the address and port ("0" takes a free port); throws std::runtime_error.
  OnlineServer(const char* port, const std::string& address);
  ~OnlineServer() override;

  // The port listened on.
  int port() const { return boundPort_; }

 protected:
  void Run() override;
  void OnStopRequest() override;

 private:
  std::string port_;
  std::atomic<SOCKET> listening_{INVALID_SOCKET};
  int boundPort_ = 0;
  OnlinePortState state_;
  std::unique_ptr<OnlineServerFn> client_;
};
