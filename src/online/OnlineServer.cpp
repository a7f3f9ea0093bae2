/*
 * Accepts TCP connections on one port and answers fixed-size request frames, handing out packets
 * from the on-line queue. The accept thread owns at most one client thread and lends it the port's
 * state, so a client must have ended before the next one starts. A send command takes a packet
 * from the queue into that state, and an acknowledge releases it there; until then a repeated send
 * gets the same bytes. Stopping wakes the blocked socket, lets the thread leave its loop and only
 * then closes the handle.
 */
#include "online/OnlineServer.h"

#include <stdexcept>

#include "core/ipc/PeerAddress.h"
#include "core/log/Logger.h"
#include "online/OnlineQueue.h"

namespace {

using OnlineFrame::Bytes;

void LogSocketError(const char* port, const char* what) {
  // Read before anything else, because the logging itself may change the thread's last socket
  // error.
  const int error = WSAGetLastError();
  MainLog.WriteLog(0, L"OnlineServer (%hs): %hs with error: %d %hs", port, what, error, socketErrorText(error));
}

}  // namespace

// The thread starts in the body, after all members are set, because Run may use the socket, port
// and state at once.
OnlineServerFn::OnlineServerFn(SOCKET socket, const std::string& port, OnlinePortState& state)
    : socket_(socket), port_(port), state_(state) {
  Start();
  MainLog.WriteLog(0, L"OnlineServer (%hs): client running", port_);
}

// The thread must end here, while the members that Run and OnStopRequest use still exist.
OnlineServerFn::~OnlineServerFn() {
  MainLog.WriteLog(0, L"OnlineServer (%hs): client destroying", port_);
  RequestStop();
  Stop();
  closeSocket();
  MainLog.WriteLog(0, L"OnlineServer (%hs): client destroyed", port_);
}

// Only wakes the thread: the socket is closed by the destructor once the thread has ended.
void OnlineServerFn::OnStopRequest() {
  const SOCKET s = socket_.load();
  if (s != INVALID_SOCKET) pm::WakeSocket(s);
}

// Called both at the end of Run and by the destructor; the exchange lets just one of them get the
// handle, so it is not closed twice.
void OnlineServerFn::closeSocket() {
  const SOCKET s = socket_.exchange(INVALID_SOCKET);
  if (s != INVALID_SOCKET) closesocket(s);
}

// TCP may deliver a frame in pieces, so this reads on until it is full: 20 bytes and then 12 give
// 32. A close or an error in between returns at once with that result, and the partial frame is
// dropped.
int OnlineServerFn::receiveFrame(Bytes& request) {
  std::size_t got = 0;
  while (got < request.size()) {
    MainLog.WriteLog(1, L"OnlineServer (%hs): recv begin", port_);
    const int r = recvSome(socket_.load(), request.data() + got, request.size() - got);
    MainLog.WriteLog(1, L"OnlineServer (%hs): recv returned %d", port_, r);
    if (r <= 0) return r;
    got += static_cast<std::size_t>(r);
  }
  return static_cast<int>(got);
}

// The reply starts as a copy of the request, so fields a command does not set are echoed. The
// packet pointer refers to the state's own bytes: it must be sent before the next request is
// handled, since that may clear or refill them.
Bytes OnlineServerFn::answer(const Bytes& request, OnlinePortState& state, const char* port,
                             const std::vector<std::uint8_t>** packet) {
  using namespace OnlineFrame;
  *packet = nullptr;
  Bytes reply = request;
  writeSignature(reply);
  if (!hasSignature(request)) {
    reply[kStatus] = kBadSignature;
    MainLog.WriteHex(0, request.data(), request.size(), L"OnlineServer (%hs): received error sign", port);
  } else if (!checksumOk(request)) {
    reply[kStatus] = kBadChecksum;
    MainLog.WriteHex(0, request.data(), request.size(), L"OnlineServer (%hs): received error xor", port);
  } else {
    reply[kStatus] = kAccepted;
    OnlineQueue* queue = GetOnlineQueue();
    switch (request[kCommand]) {
      case CMD_PING:
        MainLog.WriteLog(1, L"OnlineServer (%hs): received CMD_PING", port);
        break;
      case CMD_SEND: {
        MainLog.WriteLog(1, L"OnlineServer (%hs): received CMD_SEND", port);
        // A packet this port handed out that the other port has since acknowledged is gone.
        if (!state.bytes.empty() && (queue == nullptr || !queue->isInTransit(state.token))) state.bytes.clear();
        // Pops only when nothing is pending; otherwise the same bytes, checksum and token serve
        // the resend.
        if (state.bytes.empty() && queue != nullptr) {
          state.token = queue->pop(state.bytes, state.queueEmpty, state.lost);
          state.crc = crc32(state.bytes.data(), state.bytes.size());
        }
        const auto n = static_cast<std::uint32_t>(state.bytes.size());
        writeU32(reply, kValueA, n);
        // An empty answer carries 0 here, whatever was reckoned over zero bytes.
        writeU32(reply, kValueB, n > 0 ? state.crc : 0);
        writeU32(reply, kValueC, state.lost ? 1 : 0);
        if (n > 0) *packet = &state.bytes;
        MainLog.WriteLog(1, L"OnlineServer (%hs): answer packet size = %dB", port, static_cast<int>(n));
        break;
      }
      case CMD_ACK: {
        MainLog.WriteLog(1, L"OnlineServer (%hs): received CMD_ACK", port);
        // Tells the client whether to ask again (1) or not (0), by what the queue reported at the
        // last pop, not by its present content.
        writeU32(reply, kValueA, state.queueEmpty ? 0 : 1);
        state.bytes.clear();
        // Token 0 means nothing is handed out, so a repeated acknowledge gets the same answer but
        // releases nothing.
        if (queue != nullptr && state.token != 0) queue->releasePacket(state.token);
        state.token = 0;
        MainLog.WriteLog(1, L"OnlineServer (%hs): answer %hs", port,
                         state.queueEmpty ? "queue empty" : "queue not empty");
        break;
      }
      case CMD_BUTTON:
        MainLog.WriteHex(0, request.data(), request.size(), L"OnlineServer (%hs): received CMD_BUTTON (%u)", port,
                         readU32(request, kArgument));
        break;
      case CMD_SIZE: {
        MainLog.WriteLog(1, L"OnlineServer (%hs): received CMD_SIZE", port);
        const std::uint64_t size = queue != nullptr ? queue->totalSize() : 0;
        // The 64-bit size goes out in two halves, low one first: 0x100000005 becomes 5 here and 1
        // in the next value.
        writeU32(reply, kValueA, static_cast<std::uint32_t>(size));
        writeU32(reply, kValueB, static_cast<std::uint32_t>(size >> 32));
        MainLog.WriteLog(1, L"OnlineServer (%hs): answer size = %dB", port, static_cast<int>(size));
        break;
      }
      default:
        reply[kStatus] = kUnknownCommand;
        MainLog.WriteHex(0, request.data(), request.size(), L"OnlineServer (%hs): received unknown command", port);
        break;
    }
  }
  // Comes last, once the status and values are final; a later change to the reply would make the
  // checksum stale.
  writeChecksum(reply);
  if (reply[kStatus] != kAccepted || request[kCommand] == CMD_BUTTON) {
    MainLog.WriteHex(0, reply.data(), reply.size(), L"OnlineServer (%hs): answer", port);
  }
  return reply;
}

void OnlineServerFn::Run() {
  // Starts positive so that a stop before the first request is logged neither as a close nor as an
  // error.
  int result = 1;
  while (worker_.KeepRunning()) {
    Bytes request{};
    result = receiveFrame(request);
    if (result <= 0) break;
    const std::vector<std::uint8_t>* packet = nullptr;
    const Bytes reply = answer(request, state_, port_.c_str(), &packet);
    result = packet != nullptr ? sendAll(socket_.load(), reply.data(), reply.size(), packet->data(), packet->size())
                               : sendAll(socket_.load(), reply.data(), reply.size());
    if (result <= 0) break;
  }
  // Zero is an orderly close by the peer. A negative result during a stop is not reported as a
  // connection failure.
  if (result == 0) {
    MainLog.WriteLog(0, L"OnlineServer (%hs): client connection closed", port_);
  } else if (result < 0 && worker_.KeepRunning()) {
    LogSocketError(port_.c_str(), "connection failed");
  }
  // Closed here already, because the object itself may live on until the next client replaces it.
  closeSocket();
}

// A constructor that throws gets no destructor call, so each failing step undoes what came before
// it: a failed listen needs WSACleanup, a failed WSAStartup does not.
OnlineServer::OnlineServer(const char* port, const std::string& address) : port_(port) {
  WSADATA data;
  const int started = WSAStartup(MAKEWORD(2, 2), &data);
  if (started != 0) {
    MainLog.WriteLog(0, L"OnlineServer (%hs): WSAStartup failed with error: %d %hs", port_, started,
                     socketErrorText(started));
    throw std::runtime_error("WSAStartup failed");
  }
  const char* failedStep = "";
  const SOCKET s = listenOn(address.c_str(), port, &failedStep);
  if (s == INVALID_SOCKET) {
    const std::string step(failedStep);
    LogSocketError(port, (step + " failed").c_str());
    WSACleanup();
    throw std::runtime_error(step + " failed");
  }
  listening_ = s;
  // Asked of the socket, since port "0" leaves the choice to the system.
  boundPort_ = localPort(s);
  if (address != "127.0.0.1") {
    MainLog.WriteLog(0, L"OnlineServer (%hs): warning - listening on %hs, open to other computers", port_, address);
  }
  Start();
  MainLog.WriteLog(0, L"OnlineServer (%hs): running", port_);
}

// Run destroys its client before it ends, so no client thread is left using sockets when
// WSACleanup is called.
OnlineServer::~OnlineServer() {
  MainLog.WriteLog(0, L"OnlineServer (%hs): destroying", port_);
  RequestStop();
  Stop();
  const SOCKET s = listening_.exchange(INVALID_SOCKET);
  if (s != INVALID_SOCKET) closesocket(s);
  WSACleanup();
  MainLog.WriteLog(0, L"OnlineServer (%hs): destroyed", port_);
}

// Only wakes the accepting thread: the listening socket is closed by the destructor once the
// thread has ended.
void OnlineServer::OnStopRequest() {
  const SOCKET s = listening_.load();
  if (s != INVALID_SOCKET) pm::WakeSocket(s);
}

void OnlineServer::Run() {
  while (worker_.KeepRunning()) {
    const SOCKET s = acceptClient(listening_.load());
    if (s == INVALID_SOCKET) {
      if (!worker_.KeepRunning()) break;
      LogSocketError(port_.c_str(), "accept failed");
      // The pause keeps a lasting accept failure from spinning the loop and flooding the log.
      WaitStop(10);
      continue;
    }
    MainLog.WriteLog(0, L"OnlineServer (%hs): accepted (ip: %s)", port_, GetPeerAddress(s));
    // The old client must be gone before the new one is created, as both would work on the same
    // port state without a lock.
    client_.reset();
    // A stop may have come while the old client was ending; nobody owns the accepted socket yet,
    // so it is closed here.
    if (!worker_.KeepRunning()) {
      closesocket(s);
      break;
    }
    client_ = std::make_unique<OnlineServerFn>(s, port_, state_);
  }
  client_.reset();
}
