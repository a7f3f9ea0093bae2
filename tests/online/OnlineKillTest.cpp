// The on-line link across kills: a server program of ours pushes numbered blocks into file
// packets and is killed (SIGKILL) at 20 points, during its pushes and between a send and its
// acknowledgement, and started again. Every block must arrive, none torn; a block arrives
// twice only when it was the one being pushed at a kill (the server repeats it).

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "common/TempDir.h"
#include "online/OnlineTestBlocks.h"
#include "online/OnlineTestSupport.h"

extern char** environ;

namespace {

using online_test::Client;
using online_test::Frame;
using online_test::Request;
using online_test::U32;

constexpr std::uint32_t kBlocks = 5000;
constexpr int kKills = 20;

class KillServer {
 public:
  KillServer(const pm::test::TempDir& dir, int port)
      : args_{PM_ONLINE_KILL_SERVER, dir.File("queue"), std::to_string(port), std::to_string(port + 1),
              dir.File("progress"), std::to_string(kBlocks)},
        progress_(dir.File("progress")) {}
  ~KillServer() { kill(); }

  void start() {
    std::vector<char*> argv;
    for (std::string& a : args_) argv.push_back(a.data());
    argv.push_back(nullptr);
    ASSERT_EQ(posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ), 0);
  }
  // Kills the server; the number of the block it was pushing or about to push.
  std::uint32_t kill() {
    if (pid_ <= 0) return 0;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    std::uint32_t n = 0;
    std::ifstream in(progress_);
    in >> n;
    return n;
  }

 private:
  std::vector<std::string> args_;
  std::string progress_;
  pid_t pid_ = -1;
};

std::unique_ptr<Client> Connect(int port) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (std::chrono::steady_clock::now() < until) {
    auto client = std::make_unique<Client>(port);
    if (client->connected()) return client;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return nullptr;
}

// One exchange; false when the connection broke.
bool Exchange(Client& client, const Frame& request, Frame& answer, std::vector<std::uint8_t>* packet) {
  if (!client.sendBytes(request.data(), request.size()) || !client.receive(answer.data(), answer.size())) return false;
  if (packet == nullptr) return true;
  packet->assign(U32(answer, 19), 0);
  return packet->empty() || client.receive(packet->data(), packet->size());
}

TEST(OnlineKill, EveryBlockArrivesWholeAcrossKillsOfTheServer) {
  pm::test::TempDir dir(pm::test::TempDir::Place::Memory);
  // Below the system's range of ephemeral ports (32768 up): a port another test's connection took from that
  // range could hold the server off for a minute.
  const int port = 20000 + static_cast<int>(::getpid() % 6000) * 2;
  KillServer server(dir, port);
  server.start();
  std::mt19937 random(static_cast<unsigned>(::getpid()));
  std::multiset<std::uint32_t> received;
  std::multiset<std::uint32_t> repeated;  // blocks being pushed at a kill, once per kill
  int kills = 0;
  int killsInTransfer = 0;
  auto client = Connect(port);
  ASSERT_NE(client, nullptr);
  auto restart = [&] {
    repeated.insert(server.kill());
    ++kills;
    server.start();
    client = Connect(port);
  };
  auto nextKill = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(150);
  while (std::set<std::uint32_t>(received.begin(), received.end()).size() < kBlocks) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << received.size() << " blocks after " << kills << " kills";
    ASSERT_NE(client, nullptr);
    const bool killNow = kills < kKills && std::chrono::steady_clock::now() >= nextKill;
    if (killNow) nextKill = std::chrono::steady_clock::now() + std::chrono::milliseconds(40 + random() % 120);
    if (killNow && random() % 2 == 0) {
      restart();  // during the server's pushes
      continue;
    }
    Frame answer{};
    std::vector<std::uint8_t> packet;
    if (!Exchange(*client, Request(1), answer, &packet)) {
      client = Connect(port);
      continue;
    }
    ASSERT_EQ(U32(answer, 23), online_test::BitwiseCrc32(packet.data(), packet.size()));
    std::vector<std::uint32_t> numbers;
    ASSERT_TRUE(online_test::BlockNumbers(packet, numbers)) << "torn packet of " << packet.size() << " bytes";
    if (packet.empty()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      continue;
    }
    if (killNow) {
      restart();  // between the send and its acknowledgement: the packet comes again
      ++killsInTransfer;
      continue;
    }
    if (!Exchange(*client, Request(2), answer, nullptr)) {
      client = Connect(port);
      continue;
    }
    received.insert(numbers.begin(), numbers.end());
  }
  // The kills come on a clock: on a loaded machine the last blocks can be through before all of them.
  EXPECT_GE(kills, kKills / 4);
  EXPECT_GT(killsInTransfer, 0);
  std::map<std::uint32_t, int> counts;
  for (std::uint32_t n : received) ++counts[n];
  ASSERT_EQ(counts.size(), kBlocks);
  EXPECT_EQ(counts.begin()->first, 0U);
  EXPECT_EQ(counts.rbegin()->first, kBlocks - 1);
  for (const auto& [n, c] : counts) {
    if (c > 1) {
      EXPECT_TRUE(repeated.count(n)) << "block " << n << " arrived " << c << " times";
    }
    // A block comes again once for every kill that fell while it was being pushed.
    EXPECT_LE(c, 1 + static_cast<int>(repeated.count(n))) << n;
  }
}

}  // namespace
