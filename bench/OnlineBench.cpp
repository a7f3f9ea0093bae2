// The on-line queue and link: pushes of 64 KB blocks into file packets (a queue built for
// each round, and one kept across rounds) against a plain write loop of the same bytes,
// pushes into memory packets, and SEND/ACK of 1 MB packets over loopback against a plain
// socket copy of the same bytes.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include <benchmark/benchmark.h>

#include "BenchTempFolder.h"
#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "files/ProjectItem.h"
#include "online/OnlineCell.h"
#include "online/OnlineFrame.h"
#include "online/OnlineInterface.h"
#include "online/OnlineQueue.h"
#include "platform/base/TextCodec.h"

namespace {

// A round is 256 * 65,536 = 16,777,216 bytes. This must stay below the packetLimit of 20,971,520
// set in the file benchmarks, so that one pop still takes a whole round.
constexpr std::size_t kBlock = 64 * 1024;
constexpr int kBlocksPerRound = 256;  // 16 MB

// The first four bytes hold the length of the rest, low byte first: for 65,536 bytes that is
// 65,532 = 0xFFFC, stored as FC FF 00 00. The size must be at least 4, as the loop writes b[0] to
// b[3] in any case.
std::vector<std::uint8_t> Block(std::size_t size) {
  std::vector<std::uint8_t> b(size, 0x5A);
  const auto length = static_cast<std::uint32_t>(size - 4);
  for (int i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>(length >> (8 * i));
  return b;
}

// The clock runs for the pushes alone; making the queue, taking its packet, destroying it and
// deleting its folder happen while timing is paused.
void PushRounds(benchmark::State& state, int memoryPackets) {
  const std::string folder = MakeBenchFolder();
  OnlineQueueCfg cfg;
  cfg.packetLimit = 20 * 1024 * 1024;
  cfg.memoryPackets = memoryPackets;
  cfg.filePackets = 4;
  const auto block = Block(kBlock);
  for (auto _ : state) {
    state.PauseTiming();
    auto queue = std::make_unique<OnlineQueue>(cfg, false, pm::Utf8ToWide(folder + "/queue"));
    state.ResumeTiming();
    for (int i = 0; i < kBlocksPerRound; ++i) queue->push(block);
    state.PauseTiming();
    std::vector<std::uint8_t> out;
    bool empty = false, lost = false;
    queue->releasePacket(queue->pop(out, empty, lost));
    // The queue goes before its folder, so nothing of it is still working in the directory that
    // remove_all deletes. The next round starts without that folder.
    queue.reset();
    std::filesystem::remove_all(folder + "/queue");
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * kBlock * kBlocksPerRound);
  std::filesystem::remove_all(folder);
}

void BM_OnlineQueuePushToFiles(benchmark::State& state) { PushRounds(state, 0); }
BENCHMARK(BM_OnlineQueuePushToFiles)->Unit(benchmark::kMillisecond);

void BM_OnlineQueuePushToMemory(benchmark::State& state) { PushRounds(state, 2); }
BENCHMARK(BM_OnlineQueuePushToMemory)->Unit(benchmark::kMillisecond);

// The program's queue lives as long as the measurement: the same pushes into one queue and
// folder kept across the rounds, its packet taken and released between them. Beside the
// rounds above, which build a queue (with its statistics thread) and its folder each time,
// it tells the pushes' own cost from what building and removing those leaves behind.
void BM_OnlineQueuePushToFilesSteady(benchmark::State& state) {
  const std::string folder = MakeBenchFolder();
  OnlineQueueCfg cfg;
  cfg.packetLimit = 20 * 1024 * 1024;
  cfg.memoryPackets = 0;
  cfg.filePackets = 4;
  const auto block = Block(kBlock);
  auto queue = std::make_unique<OnlineQueue>(cfg, false, pm::Utf8ToWide(folder + "/queue"));
  std::vector<std::uint8_t> out;
  for (auto _ : state) {
    // The packet is popped and released after each round. Otherwise 16 MB a round would pile up
    // against the four packets of 20 MB, which five rounds would fill.
    for (int i = 0; i < kBlocksPerRound; ++i) queue->push(block);
    state.PauseTiming();
    bool empty = false, lost = false;
    queue->releasePacket(queue->pop(out, empty, lost));
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * kBlock * kBlocksPerRound);
  queue.reset();
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_OnlineQueuePushToFilesSteady)->Unit(benchmark::kMillisecond);

void BM_PlainWriteLoop(benchmark::State& state) {
  const std::string folder = MakeBenchFolder();
  const auto block = Block(kBlock);
  for (auto _ : state) {
    // Opening and closing the file are timed with the writes, unlinking it is not. There is no
    // fsync, so the figure covers handing the bytes to the kernel and not their arrival on the
    // disk.
    const int fd = ::open((folder + "/plain").c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    for (int i = 0; i < kBlocksPerRound; ++i) benchmark::DoNotOptimize(::write(fd, block.data(), block.size()));
    ::close(fd);
    state.PauseTiming();
    ::unlink((folder + "/plain").c_str());
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * kBlock * kBlocksPerRound);
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_PlainWriteLoop)->Unit(benchmark::kMillisecond);

int Connect(int port) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  return s;
}

// A stream socket may deliver fewer bytes than asked for, so recv is repeated until n bytes are
// in. On end of stream or an error this returns early without telling the caller, and the rest of
// the buffer keeps its former content.
void ReceiveAll(int s, std::uint8_t* p, std::size_t n) {
  for (std::size_t got = 0; got < n;) {
    const ssize_t r = ::recv(s, p + got, n - got, 0);
    if (r <= 0) return;
    got += static_cast<std::size_t>(r);
  }
}

// The frame starts zeroed, so fields not set here are sent as 0. The checksum comes last, once
// signature and command are in place.
OnlineFrame::Bytes Request(std::uint8_t command) {
  OnlineFrame::Bytes f{};
  OnlineFrame::writeSignature(f);
  f[OnlineFrame::kCommand] = command;
  OnlineFrame::writeChecksum(f);
  return f;
}

constexpr std::size_t kPacket = 1024 * 1024;

void BM_OnlineSendAck1MB(benchmark::State& state) {
  const std::string folder = MakeBenchFolder();
  OnlineQueueCfg cfg;
  cfg.packetLimit = kPacket;
  cfg.memoryPackets = 8;
  OnlineInterface::Places places;
  places.queueFolder = pm::Utf8ToWide(folder + "/queue");
  // Port 0 leaves the choice to the system, so runs side by side don't collide; the real number is
  // read with portA() once the servers are open.
  places.portA = places.portB = std::string("0");
  OnlineInterface online(CString(L"bench"), false, cfg, places);
  while (!online.serversOpen()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const int s = Connect(online.portA());
  const auto block = Block(kPacket - 1);  // a memory packet stays below its limit
  std::vector<std::uint8_t> packet(kPacket);
  OnlineFrame::Bytes answer{};
  const auto send = Request(OnlineFrame::CMD_SEND), ack = Request(OnlineFrame::CMD_ACK);
  for (auto _ : state) {
    state.PauseTiming();
    // One block per round gives each SEND a packet to fetch. The push is kept out of the time,
    // which leaves two exchanges: SEND with its answer and packet, then ACK with its answer.
    GetOnlineQueue()->push(block);
    state.ResumeTiming();
    ::send(s, send.data(), send.size(), 0);
    ReceiveAll(s, answer.data(), answer.size());
    ReceiveAll(s, packet.data(), OnlineFrame::readU32(answer, OnlineFrame::kValueA));
    ::send(s, ack.data(), ack.size(), 0);
    // The answer to ACK must be read too, or the next round would take it for the answer to its
    // SEND.
    ReceiveAll(s, answer.data(), answer.size());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(block.size()));
  ::close(s);
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_OnlineSendAck1MB)->Unit(benchmark::kMicrosecond);

void BM_PlainSocketCopy1MB(benchmark::State& state) {
  const int listening = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(listening, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::listen(listening, 1);
  socklen_t length = sizeof a;
  ::getsockname(listening, reinterpret_cast<sockaddr*>(&a), &length);
  // The zeroed address asked bind for port 0, so getsockname supplies the number the system chose.
  // It is in network order and Connect converts again, hence ntohs.
  const int client = Connect(ntohs(a.sin_port));
  const int server = ::accept(listening, nullptr, nullptr);
  std::vector<std::uint8_t> bytes(kPacket - 1, 0x5A), in(kPacket);
  std::uint8_t request[32] = {};
  // The peer answers a 32-byte request whose first byte is 1 with the whole block and ends on
  // another value. That is one exchange per round, where SEND/ACK needs two.
  std::thread peer([&] {
    for (;;) {
      ReceiveAll(server, request, 32);
      if (request[0] != 1) break;
      std::size_t sent = 0;
      while (sent < bytes.size()) sent += static_cast<std::size_t>(::send(server, bytes.data() + sent, bytes.size() - sent, 0));
    }
  });
  std::uint8_t go[32] = {1};
  for (auto _ : state) {
    ::send(client, go, 32, 0);
    ReceiveAll(client, in.data(), bytes.size());
  }
  // Between requests the peer waits in recv, so without this message the join would not return.
  // The sockets are closed only after it, as the thread uses one of them.
  std::uint8_t stop[32] = {0};
  ::send(client, stop, 32, 0);
  peer.join();
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
  ::close(client);
  ::close(server);
  ::close(listening);
}
BENCHMARK(BM_PlainSocketCopy1MB)->Unit(benchmark::kMicrosecond);

}  // namespace

// Publishing one record of a spectrum of 6400 lines (the next line count above 4096) into
// its cell: header, definition check, old-layout copy and the block writes.
void BM_OnlineCellWriteSpectrum(benchmark::State& state) {
  ProjectItem item;
  item.MakeMeasurement();
  // The process id spreads the item ids over 900000 to 989999, so two runs at once seldom share
  // one: process 123456 gets 900000 + 33456 = 933456.
  item.id = 900000u + static_cast<std::uint32_t>(::getpid() % 90000);
  std::int32_t lines = 6400;
  if (!item.node.measurement.definition.SetType(kMeasSpectrum) || !item.node.measurement.definition.SetLines(&lines)) {
    state.SkipWithError("definition");
    return;
  }
  auto buffer = m7100::CreateDataBufferForItem(&item, nullptr);
  const int n = item.node.measurement.definition.GetValueCount();
  buffer->GetLiveHeader().valueCount = static_cast<std::uint32_t>(n);
  buffer->Allocate(n);
  MeasHeader header;
  header.itemId = item.id;
  header.valueCount = static_cast<std::uint32_t>(n);
  header.averages = 1;
  buffer->NewData(header, true, false);
  OnlineCell cell(buffer.get());
  if (!cell.hasSharedMemory()) {
    state.SkipWithError("no shared memory");
    return;
  }
  for (auto _ : state) cell.write();
}
BENCHMARK(BM_OnlineCellWriteSpectrum)->Unit(benchmark::kMicrosecond);
