#include "online/OnlineQueueCfg.h"

#include <gtest/gtest.h>

#include "common/TempDir.h"
#include "online/OnlineTestSupport.h"
#include "platform/base/TextCodec.h"

namespace {

using pm::test::TempDir;

std::string Utf16(const std::string& utf8) {
  std::string bytes = "\xFF\xFE";
  for (wchar_t c : pm::Utf8ToWide(utf8)) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>((c >> 8) & 0xFF);
  }
  return bytes;
}

TEST(OnlineQueueCfg, MissingFileIsNotOnlineModeWithTheDefaultLimits) {
  TempDir dir;
  OnlineQueueCfg cfg;
  cfg.useQueue = 5;
  cfg.packetLimit = 3;
  cfg.load(dir.WFile(L"online.cfg"));
  EXPECT_FALSE(cfg.isOnlineMode());
  EXPECT_EQ(cfg.packetLimit, 50000000);
  EXPECT_EQ(cfg.memoryPackets, 10);
  EXPECT_EQ(cfg.filePackets, 200);
  EXPECT_EQ(cfg.statisticsIntervalS, 600);
  EXPECT_EQ(cfg.listenAddress, "127.0.0.1");
}

TEST(OnlineQueueCfg, ReadsTheQueueSectionAndRejectsValuesOutsideTheirRange) {
  struct Case {
    const char* what;
    std::string text;
    bool online;
    int limit, memory, files;
    const char* address;
    const char* logged;
  };
  const Case cases[] = {
      {"use queue 2", "[Queue]\r\nuse queue=2\r\n", true, 50000000, 10, 200, "127.0.0.1", ""},
      {"use queue 1", "[Queue]\r\nuse queue=1\r\n", false, 50000000, 10, 200, "127.0.0.1", ""},
      {"all keys", "[Queue]\nuse queue=3\noptimal packet=100000\nmemory packets=0\nfile packets=5\n"
                   "listen address=0.0.0.0\n",
       true, 100000, 0, 5, "0.0.0.0", ""},
      {"negative", "[Queue]\nuse queue=-4\noptimal packet=-1\nmemory packets=-1\nfile packets=0\n", false, 50000000,
       10, 200, "127.0.0.1", "\"optimal packet\" = -1 outside"},
      {"huge", "[Queue]\noptimal packet=99999999999\nmemory packets=101\nfile packets=100001\n", false, 50000000, 10,
       200, "127.0.0.1", "\"file packets\" = 100001 outside"},
      {"not numbers", "[Queue]\nuse queue=yes\noptimal packet=µm\nlisten address=everyone\n", false, 50000000, 10,
       200, "127.0.0.1", "no IPv4 address"},
      {"other section", "[Regulator]\nuse queue=2\n", false, 50000000, 10, 200, "127.0.0.1", ""},
      {"first section wins", "[Queue]\nuse queue=2\n[Queue]\nuse queue=1\n", true, 50000000, 10, 200, "127.0.0.1",
       ""},
  };
  for (const Case& c : cases) {
    for (bool wide : {false, true}) {
      TempDir dir;
      online_test::LogCapture log(dir);
      pm::test::WriteFileBytes(dir.File("online.cfg"), wide ? Utf16(c.text) : c.text);
      OnlineQueueCfg cfg;
      cfg.load(dir.WFile(L"online.cfg"));
      const std::string what = std::string(c.what) + (wide ? " (UTF-16)" : " (narrow)");
      EXPECT_EQ(cfg.isOnlineMode(), c.online) << what;
      EXPECT_EQ(cfg.packetLimit, c.limit) << what;
      EXPECT_EQ(cfg.memoryPackets, c.memory) << what;
      EXPECT_EQ(cfg.filePackets, c.files) << what;
      EXPECT_EQ(cfg.listenAddress, c.address) << what;
      if (*c.logged) EXPECT_EQ(log.count(c.logged), 1) << what;
    }
  }
}

}  // namespace
