/*
 * Runs the on-line link over real sockets: servers opened by OnlineInterface, test clients on its
 * two ports, and blocks pushed into the queue that the interface installs globally. A client asks
 * for a packet with command 1 and releases it with command 2; until then the same packet is sent
 * again, also to a client that reconnects. The tests follow this cycle through dropped
 * connections, acknowledgements on the other port, junk input and ports that are taken. The
 * fixture's temporary folder holds the queue files and outlives the interfaces, which are local to
 * their tests.
 */
#include <sys/socket.h>

#include <chrono>
#include <random>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "common/TempDir.h"
#include "online/OnlineInterface.h"
#include "online/OnlineQueue.h"
#include "online/OnlineTestBlocks.h"
#include "online/OnlineTestSupport.h"
#include "platform/net/WinSock.h"

namespace {

using online_test::BitwiseCrc32;
using online_test::Client;
using online_test::Frame;
using online_test::Request;
using online_test::U32;
using online_test::XorOk;
using pm::test::TempDir;

std::vector<std::uint8_t> Block(std::uint32_t number, std::size_t size) {
  return online_test::NumberedBlock(number, size);
}

using online_test::BlockNumbers;

class OnlineLinkTest : public ::testing::Test {
 protected:
  // Opens the link and waits up to 500 * 10 ms = 5 s for both ports, because the constructor can
  // return before they listen. Port "0" lets the system pick a free one, which portA() and portB()
  // then report.
  std::unique_ptr<OnlineInterface> Open(int limit = 100000, int memory = 2, int files = 20,
                                        const std::string& portA = "0", const std::string& portB = "0") {
    OnlineQueueCfg cfg;
    cfg.packetLimit = limit;
    cfg.memoryPackets = memory;
    cfg.filePackets = files;
    OnlineInterface::Places places;
    places.queueFolder = dir_.WFile(L"queue");
    places.portA = portA;
    places.portB = portB;
    auto result = std::make_unique<OnlineInterface>(CString(L"plant"), false, cfg, places);
    for (int i = 0; i < 500 && !result->serversOpen(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(result->serversOpen());
    return result;
  }

  // Declared before log_, which is built from it and must be destroyed first.
  TempDir dir_;
  online_test::LogCapture log_{dir_};
};

TEST_F(OnlineLinkTest, FramesAreAssembledFromSegmentsAndReadOneAfterAnother) {
  auto online = Open();
  Client client(online->portA());
  ASSERT_TRUE(client.connected());
  const Frame ping = Request(0, 0xDEADBEEF);
  client.sendBytes(ping.data(), 1);
  // The pause keeps the two sends from being joined, so the server sees one byte and must hold it
  // until the other 31 arrive.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  client.sendBytes(ping.data() + 1, 31);
  Frame answer{};
  ASSERT_TRUE(client.receive(answer.data(), 32));
  EXPECT_EQ(answer[18], 0);
  EXPECT_EQ(U32(answer, 6), 0xDEADBEEFU);

  Frame badXor = Request(5);
  badXor[31] ^= 1;
  std::vector<std::uint8_t> two(badXor.begin(), badXor.end());
  const Frame unknown = Request(4);
  two.insert(two.end(), unknown.begin(), unknown.end());
  // Both frames go out in one send; the answers must come in the same order, status 4 for the
  // wrong checksum and 2 for the unknown command.
  client.sendBytes(two.data(), two.size());
  Frame first{}, second{};
  ASSERT_TRUE(client.receive(first.data(), 32));
  ASSERT_TRUE(client.receive(second.data(), 32));
  EXPECT_EQ(first[18], 4);
  EXPECT_TRUE(XorOk(first));
  EXPECT_EQ(second[18], 2);
  EXPECT_TRUE(XorOk(second));
  // The connection stays open after bad frames.
  EXPECT_EQ(client.exchange(Request(0))[18], 0);
}

TEST_F(OnlineLinkTest, SendResendAcknowledgeAndSize) {
  // Packets hold at most 1000 bytes, so two blocks of 600 cannot share one: the second opens a new
  // packet.
  auto online = Open(1000, 2, 5);
  OnlineQueue* queue = GetOnlineQueue();
  ASSERT_NE(queue, nullptr);
  Client client(online->portA());
  std::vector<std::uint8_t> packet;
  Frame answer = client.send(packet);
  EXPECT_EQ(U32(answer, 19), 0U);
  EXPECT_EQ(U32(answer, 23), 0U);
  EXPECT_EQ(client.exchange(Request(2))[19], 0);  // ACK before anything: queue empty

  queue->push(Block(1, 600));
  queue->push(Block(2, 600));  // first ready, second being filled
  EXPECT_EQ(U32(client.exchange(Request(5)), 19), 1200U);
  answer = client.send(packet);
  ASSERT_EQ(U32(answer, 19), 600U);
  EXPECT_EQ(U32(answer, 23), BitwiseCrc32(packet.data(), packet.size()));
  EXPECT_EQ(U32(answer, 27), 0U);
  EXPECT_EQ(packet, Block(1, 600));
  EXPECT_EQ(U32(client.exchange(Request(5)), 19), 600U);  // the packet in transit is not counted
  std::vector<std::uint8_t> again;
  const Frame answer2 = client.send(again);
  EXPECT_EQ(again, packet);
  EXPECT_EQ(U32(answer2, 23), U32(answer, 23));
  EXPECT_EQ(client.exchange(Request(2))[19], 1);  // a packet is being filled: queue not empty
  // The packet still being filled is sent although its 600 bytes are below the limit; a client
  // need not wait for a full one.
  client.send(packet);
  EXPECT_EQ(packet, Block(2, 600));
  EXPECT_EQ(client.exchange(Request(2))[19], 0);
  EXPECT_EQ(U32(client.exchange(Request(5)), 19), 0U);
}

TEST_F(OnlineLinkTest, AnAcknowledgementOnTheOtherPortReleasesNothing) {
  auto online = Open();
  GetOnlineQueue()->push(Block(1, 100));
  GetOnlineQueue()->push(Block(2, 100000));  // a second packet
  Client a(online->portA());
  Client b(online->portB());
  std::vector<std::uint8_t> packet, again;
  a.send(packet);
  ASSERT_EQ(packet, Block(1, 100));
  // Port B has been sent nothing, so its acknowledgement must not free the packet that port A has
  // in transit.
  b.exchange(Request(2));
  a.close();
  Client a2(online->portA());  // a reconnecting client gets the packet again
  a2.send(again);
  EXPECT_EQ(again, packet);
  a2.exchange(Request(2));
  a2.send(again);
  EXPECT_EQ(again, Block(2, 100000));
}

TEST_F(OnlineLinkTest, ASecondClientReplacesTheFirst) {
  auto online = Open();
  Client first(online->portA());
  EXPECT_EQ(first.exchange(Request(0))[18], 0);
  Client second(online->portA());
  EXPECT_EQ(second.exchange(Request(0))[18], 0);
  // The answer to the second client shows that the server has taken it on, so the first must be
  // closed by now.
  EXPECT_TRUE(first.closedByPeer());
}

TEST_F(OnlineLinkTest, BadClientsLeaveTheServerServing) {
  auto online = Open();
  std::mt19937 random(3);
  {
    Client c(online->portA());
    Frame f = Request(1);
    c.sendBytes(f.data(), 31);
  }
  {
    Client c(online->portA());
    // 1 << 20 bytes are 32768 frames; the client reads 100 answers and leaves the others unread.
    // The fixed seed sends the same junk on each run.
    std::vector<std::uint8_t> junk(1 << 20);
    for (auto& b : junk) b = static_cast<std::uint8_t>(random());
    c.sendBytes(junk.data(), junk.size());
    Frame answer{};
    for (int i = 0; i < 100; ++i) {
      ASSERT_TRUE(c.receive(answer.data(), 32));
      EXPECT_TRUE(XorOk(answer));
      EXPECT_NE(answer[18], 0);
    }
  }
  for (int i = 0; i < 10000; ++i) Client c(online->portA());
  Client last(online->portA());
  EXPECT_EQ(last.exchange(Request(0))[18], 0);
}

// A producer pushes numbered blocks while a client collects them; the client drops its
// connection now and then between a send and its acknowledgement and must get the same
// bytes again. At the end every block arrived exactly once, none torn.
TEST_F(OnlineLinkTest, NoBlockIsLostOrTornWhenTheClientDropsBeforeAcknowledging) {
  // 5000 blocks of at most 70000 bytes are 350 MB, less than the 400 MB that 400 full file packets
  // hold, so the queue has room even when the client lags behind.
  auto online = Open(1000000, 4, 400);
  constexpr std::uint32_t kBlocks = 5000;
  std::thread producer([] {
    std::mt19937 random(11);
    for (std::uint32_t n = 0; n < kBlocks; ++n) GetOnlineQueue()->push(Block(n, 200 + random() % 69801));
  });
  std::mt19937 random(5);
  std::multiset<std::uint32_t> received;
  auto client = std::make_unique<Client>(online->portA());
  int drops = 0;
  // The round limit ends the test with a failure when blocks stop coming, instead of looping for
  // good.
  for (int round = 0; round < 100000 && received.size() < kBlocks; ++round) {
    std::vector<std::uint8_t> packet;
    const Frame answer = client->send(packet);
    ASSERT_EQ(U32(answer, 23), BitwiseCrc32(packet.data(), packet.size()));
    ASSERT_EQ(U32(answer, 27), 0U);
    if (packet.empty()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    if (random() % 4 == 0) {
      // The new client connects before the old one is destroyed, so this also takes the path where
      // a second client replaces the first.
      client = std::make_unique<Client>(online->portA());
      ++drops;
      std::vector<std::uint8_t> again;
      client->send(again);
      ASSERT_EQ(again, packet);
    }
    std::vector<std::uint32_t> numbers;
    ASSERT_TRUE(BlockNumbers(packet, numbers));
    received.insert(numbers.begin(), numbers.end());
    client->exchange(Request(2));
  }
  producer.join();
  EXPECT_GT(drops, 0);
  ASSERT_EQ(received.size(), kBlocks);
  std::uint32_t expected = 0;
  // The multiset is sorted and keeps duplicates: a block delivered twice or missing breaks the
  // sequence 0, 1, 2 and so on.
  for (std::uint32_t n : received) EXPECT_EQ(n, expected++);
}

TEST_F(OnlineLinkTest, AHeldPortDoesNotHoldUpTheStartAndIsTakenOnceFree) {
  const char* step = nullptr;
  SOCKET holder = listenOn("127.0.0.1", "0", &step);
  const std::string held = std::to_string(localPort(holder));
  OnlineQueueCfg cfg;
  OnlineInterface::Places places;
  places.queueFolder = dir_.WFile(L"queue");
  places.portA = "0";
  places.portB = held;
  const auto start = std::chrono::steady_clock::now();
  OnlineInterface online(CString(L"plant"), false, cfg, places);
  // A start that waited for the port would take at least one retry interval; the bound
  // stays far below it, so a slow machine does not fail it.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(OnlineInterface::kRetryMs / 5));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(online.serversOpen());
  // 10048 is the Winsock code for an address already in use.
  EXPECT_GE(log_.count("bind failed with error: 10048"), 1);
  closesocket(holder);
  const auto freed = std::chrono::steady_clock::now();
  // Waits one second past the 6 s bound below, so an opening that comes late is told apart from
  // one that never comes.
  while (!online.serversOpen() && std::chrono::steady_clock::now() - freed < std::chrono::seconds(7))
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(online.serversOpen());
  EXPECT_LT(std::chrono::steady_clock::now() - freed, std::chrono::seconds(6));
  EXPECT_EQ(online.portB(), std::stoi(held));
}

TEST_F(OnlineLinkTest, ReleaseStopsARetryingStartAtOnceAndClearsTheQueue) {
  const char* step = nullptr;
  SOCKET holder = listenOn("127.0.0.1", "0", &step);
  const std::string held = std::to_string(localPort(holder));
  OnlineInterface::Places places;
  places.queueFolder = dir_.WFile(L"queue");
  places.portA = held;
  OnlineInterface online(CString(L"plant"), false, OnlineQueueCfg(), places);
  EXPECT_NE(GetOnlineQueue(), nullptr);
  // Gives the start time to fail on port A and begin its wait, which release must cut short.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const auto start = std::chrono::steady_clock::now();
  online.release();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(GetOnlineQueue(), nullptr);
  closesocket(holder);
}

TEST_F(OnlineLinkTest, ListensOnTheLoopbackAddressUnlessTheSettingsWidenIt) {
  auto online = Open();
  EXPECT_EQ(log_.count("open to other computers"), 0);
  // Closed first, since the next interface uses the same folder and the same global queue pointer.
  online.reset();
  OnlineQueueCfg cfg;
  cfg.listenAddress = "0.0.0.0";
  OnlineInterface::Places places;
  places.queueFolder = dir_.WFile(L"queue");
  places.portA = places.portB = "0";
  OnlineInterface wide(CString(L"plant"), false, cfg, places);
  for (int i = 0; i < 300 && !wide.serversOpen(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // One line for each of the two ports.
  EXPECT_EQ(log_.count("open to other computers"), 2);
}

}  // namespace
