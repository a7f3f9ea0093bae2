#pragma once
// What the on-line tests share: a log read back as messages, a client of the TCP link that
// builds its frames byte by byte, and a CRC-32 computed bit by bit (not by the program's table).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/TempDir.h"
#include "core/log/Logger.h"
#include "platform/base/TextCodec.h"

namespace online_test {

inline std::uint32_t BitwiseCrc32(const std::uint8_t* bytes, std::size_t n) {
  if (n == 0) return 0;
  std::uint32_t crc = 0xFFFFFFFFU;
  for (std::size_t i = 0; i < n; ++i) {
    crc ^= bytes[i];
    for (int b = 0; b < 8; ++b) crc = (crc >> 1) ^ (0xEDB88320U & (0U - (crc & 1U)));
  }
  return ~crc;
}

using Frame = std::array<std::uint8_t, 32>;

inline std::uint32_t U32(const Frame& f, std::size_t at) {
  return f[at] | f[at + 1] << 8 | f[at + 2] << 16 | static_cast<std::uint32_t>(f[at + 3]) << 24;
}

// A request with the signature, the command, the argument and a correct XOR checksum.
inline Frame Request(std::uint8_t command, std::uint32_t argument = 0) {
  Frame f{};
  const char* sign = "BRENK";
  for (int i = 0; i < 5; ++i) f[i] = static_cast<std::uint8_t>(sign[i]);
  f[5] = command;
  for (int i = 0; i < 4; ++i) f[6 + i] = static_cast<std::uint8_t>(argument >> (8 * i));
  std::uint8_t x = 0;
  for (int i = 0; i < 31; ++i) x ^= f[i];
  f[31] = x;
  return f;
}

inline bool XorOk(const Frame& f) {
  std::uint8_t x = 0;
  for (int i = 0; i < 31; ++i) x ^= f[i];
  return x == f[31];
}

// A blocking client of 127.0.0.1 with a receive time-out, so that a fault fails the test
// instead of hanging it.
class Client {
 public:
  explicit Client(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    timeval tv{10, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~Client() { close(); }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  bool connected() const { return connected_; }
  bool sendBytes(const void* bytes, std::size_t n) {
    return ::send(fd_, bytes, n, MSG_NOSIGNAL) == static_cast<ssize_t>(n);
  }
  bool receive(void* bytes, std::size_t n) {
    auto* p = static_cast<std::uint8_t*>(bytes);
    std::size_t got = 0;
    while (got < n) {
      const ssize_t r = ::recv(fd_, p + got, n - got, 0);
      if (r <= 0) return false;
      got += static_cast<std::size_t>(r);
    }
    return true;
  }
  // True when the server closed the connection (no byte within the time).
  bool closedByPeer() {
    std::uint8_t b;
    return ::recv(fd_, &b, 1, 0) == 0;
  }
  Frame exchange(const Frame& request) {
    Frame answer{};
    sendBytes(request.data(), request.size());
    receive(answer.data(), answer.size());
    return answer;
  }
  // A send request: its answer and the packet bytes that follow it.
  Frame send(std::vector<std::uint8_t>& packet) {
    const Frame answer = exchange(Request(1));
    packet.assign(U32(answer, 19), 0);
    if (!packet.empty()) receive(packet.data(), packet.size());
    return answer;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

// MainLog into "<dir>/log", read back as messages without their stamps.
class LogCapture {
 public:
  explicit LogCapture(const pm::test::TempDir& dir) : path_(dir.File("log/main_(1).log")) {
    MainLog.Open(CString(pm::Utf8ToWide(dir.File("log/main.log")).c_str()), 1000000, 1);
  }
  ~LogCapture() { MainLog.Open(CString(), 1, 1); }
  std::string text() const {
    MainLog.CloseFile();
    return pm::test::ReadFileBytes(path_);
  }
  int count(const std::string& needle) const {
    const std::string all = text();
    int n = 0;
    for (std::size_t at = all.find(needle); at != std::string::npos; at = all.find(needle, at + 1)) ++n;
    return n;
  }

 private:
  std::string path_;
};

}  // namespace online_test
