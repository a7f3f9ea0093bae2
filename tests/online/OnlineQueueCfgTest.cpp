/*
 * Checks how OnlineQueueCfg reads and writes its settings file, and how it reads a second file
 * that gives settings to groups of regulator ids. The tests put small files into a temporary
 * folder, load them and compare the fields. load takes the queue limits and the global regulator
 * settings, loadIds adds sections headed by id lists, and find returns the settings for one id,
 * falling back to the global ones. Limits that cannot be read or lie outside their range take
 * their defaults.
 */
#include "online/OnlineQueueCfg.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/TempDir.h"
#include "online/OnlineTestSupport.h"
#include "platform/base/TextCodec.h"

namespace {

using pm::test::TempDir;

// Encodes a text as UTF-16, low byte first, with the mark FF FE in front; the micro sign U+00B5
// becomes the bytes B5 00. One wide character gives one 16-bit unit, which is enough for
// characters up to U+FFFF.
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
  // Values other than the defaults, to show that load resets them when the file is missing and
  // does not just leave them.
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
    // Empty where the log is not checked.
    const char* logged;
  };
  // "memory packets" accepts 0 but not 101, "file packets" rejects 0 and 100001, and 99999999999
  // for "optimal packet" does not fit an int; a rejected limit takes its default. "use queue"
  // turns on-line mode on for 2 and 3, not for 1.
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
    // The same text must give the same result in both encodings; the micro sign, which a narrow
    // file garbles, stands in a value that is no number either way.
    for (bool wide : {false, true}) {
      TempDir dir;
      // A new log for each run, so the count of 1 below belongs to this load alone.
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
      if (*c.logged) {
        EXPECT_EQ(log.count(c.logged), 1) << what;
      }
    }
  }
}

TEST(OnlineQueueCfg, RegulatorKeysOverrideTheDefaultsAndBadTextsKeepThem) {
  struct Case {
    const char* what;
    std::string text;  // lines of section "Regulator"
    std::function<bool(const OnlineRegulatorCfg&)> holds;
  };
  // A value that is missing, empty, not a number or too large for its field leaves the default:
  // 99999999999 keeps "log lines" at 5000, while 5000000000 fits the 64-bit interval. The key
  // "always save first after condtion" is read in this spelling, so changing it here would test
  // another key.
  const Case cases[] = {
      {"defaults", "",
       [](const OnlineRegulatorCfg& r) {
         return !r.allReadings && r.checkHeads && r.shortDynamicMaxSamples == 4096 && r.staticsIntervalSave == 21600 &&
                r.intervalCheckRunups == 86400 && r.rel == CString(L"0.05,0.1,0.2,0.5") && r.log == 0 &&
                r.logLines == 5000 && r.alwaysSaveFirstAfterCondition && r.minInterval == 0 && r.nMaxRel == 0.15;
       }},
      {"flags as numbers", "all readings=1\nadaptive=0\nalways save first after condtion=0\n",
       [](const OnlineRegulatorCfg& r) { return r.allReadings && !r.adaptive && !r.alwaysSaveFirstAfterCondition; }},
      {"a non-number keeps 21600", "statics interval save=often\n",
       [](const OnlineRegulatorCfg& r) { return r.staticsIntervalSave == 21600; }},
      {"64-bit intervals", "long dynamics interval save=5000000000\nmin interval [sec]=60\n",
       [](const OnlineRegulatorCfg& r) { return r.longDynamicsIntervalSave == 5000000000LL && r.minInterval == 60; }},
      {"too large for an int keeps the default", "log lines=99999999999\nlog=-1\n",
       [](const OnlineRegulatorCfg& r) { return r.logLines == 5000 && r.log == -1; }},
      {"doubles", "n max rel=0.5\nsigns rel=1e-3\n",
       [](const OnlineRegulatorCfg& r) { return r.nMaxRel == 0.5 && r.signsRel == 0.001; }},
      {"texts with the micro sign", "min=\xC2\xB5m,7;mm/s,1\n",
       [](const OnlineRegulatorCfg& r) { return r.min == CString(L"\u00B5m,7;mm/s,1"); }},
      {"an empty value keeps the default", "abs=\nrel=\n",
       [](const OnlineRegulatorCfg& r) { return r.abs == OnlineRegulatorCfg().abs && r.rel == OnlineRegulatorCfg().rel; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    // Written as UTF-16 so that the micro sign arrives as one character.
    pm::test::WriteFileBytes(dir.File("online.cfg"), Utf16("[Queue]\nuse queue=2\n[Regulator]\n" + c.text));
    OnlineQueueCfg cfg;
    cfg.load(dir.WFile(L"online.cfg"));
    EXPECT_TRUE(cfg.isOnlineMode());
    EXPECT_TRUE(c.holds(cfg.regulator));
  }
}

// A file without byte-order mark is text of the ANSI code page: UTF-8 bytes of the micro
// sign come out as two characters, the other keys read as usual.
TEST(OnlineQueueCfg, ANarrowFileReadsItsKeysThoughNotTheMicroSign) {
  TempDir dir;
  pm::test::WriteFileBytes(dir.File("online.cfg"), "[Regulator]\nmin=\xC2\xB5m,7\nlog=2\n");
  OnlineQueueCfg cfg;
  cfg.load(dir.WFile(L"online.cfg"));
  EXPECT_EQ(cfg.regulator.log, 2);
  EXPECT_EQ(cfg.regulator.min, CString(L"\u00C2\u00B5m,7"));
}

TEST(OnlineQueueCfg, RegulatorSectionsGiveTheirSettingsToTheirIdsOnly) {
  struct Case {
    const char* what;
    std::string text;
    bool utf16;
    std::vector<std::vector<int>> ids;
    std::vector<std::pair<int, int>> logOfId;  // id -> "log" that find gives
  };
  // An id takes the first section that lists it: 5 gets log 6 from [5], and 6 gets 7 from [5,6].
  // Ids in no section get the global log 1. A header [] makes no section and its keys are dropped,
  // while [,] makes one with an empty id list.
  const Case cases[] = {
      {"blanks in the list", "[7, 8]\nlog=3\n", true, {{7, 8}}, {{7, 3}, {8, 3}, {9, 1}}},
      {"three ids", "[101,102,105]\nlog=4\n", true, {{101, 102, 105}}, {{102, 4}, {103, 1}}},
      {"first section wins", "[5]\nlog=6\n[5,6]\nlog=7\n", true, {{5}, {5, 6}}, {{5, 6}, {6, 7}}},
      {"keys of no listed section", "log=9\n[]\nlog=8\n[4]\nlog lines=10\n", true, {{4}}, {{4, 1}, {0, 1}}},
      {"empty pieces are skipped", "[,]\nlog=8\n[,3,,]\nlog=2\n", true, {{}, {3}}, {{3, 2}}},
      {"an unreadable id is 0", "[abc]\nlog=5\n", true, {{0}}, {{0, 5}, {1, 1}}},
      {"a file without byte-order mark", "[12]\nlog=2\n", false, {{12}}, {{12, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    online_test::LogCapture log(dir);
    // 1 differs from the built-in default of 0, so a result of 1 shows that the global file was
    // used.
    pm::test::WriteFileBytes(dir.File("online.cfg"), "[Regulator]\nlog=1\n");
    pm::test::WriteFileBytes(dir.File("regulators_plant.cfg"), c.utf16 ? Utf16(c.text) : c.text);
    OnlineQueueCfg cfg;
    cfg.load(dir.WFile(L"online.cfg"));
    // Loaded after the global settings, which fill the keys a section leaves out: section [4]
    // gives no "log" and still reads 1.
    cfg.loadIds(dir.WFile(L"regulators_plant.cfg"));
    std::vector<std::vector<int>> ids;
    for (const auto& section : cfg.sections) ids.push_back(section.ids);
    EXPECT_EQ(ids, c.ids);
    for (auto [id, level] : c.logOfId) EXPECT_EQ(cfg.find(id).log, level) << id;
    // Keys a section does not give come from the global settings.
    for (const auto& section : cfg.sections) EXPECT_EQ(section.settings.staticsIntervalSave, 21600);
    // The next measurement's reload keeps the sections.
    cfg.load(dir.WFile(L"online.cfg"));
    EXPECT_EQ(cfg.sections.size(), c.ids.size());
  }
  TempDir dir;
  online_test::LogCapture log(dir);
  OnlineQueueCfg cfg;
  // A section left from before must be gone when the id file is missing.
  cfg.sections.push_back({{1}, OnlineRegulatorCfg()});
  cfg.loadIds(dir.WFile(L"regulators_none.cfg"));
  EXPECT_TRUE(cfg.sections.empty());
  // The message is matched in two pieces, around the path, which differs from run to run.
  EXPECT_EQ(log.count("OnlineQueueCfg::loadIds: file "), 1);
  EXPECT_EQ(log.count(" not opened ("), 1);
}

TEST(OnlineQueueCfg, SavedSettingsReadBackAndTheReadOnlyKeysAreNotWritten) {
  TempDir dir;
  OnlineQueueCfg cfg;
  cfg.useQueue = 2;
  cfg.packetLimit = 200000;
  cfg.memoryPackets = 3;
  cfg.filePackets = 7;
  OnlineRegulatorCfg& r = cfg.regulator;
  r.allReadings = true;
  // checkHeads, nMaxRel and delayAfterMin get values other than their defaults, so a save that
  // wrote them would show after loading.
  r.checkHeads = false;
  r.shortDynamicMaxSamples = 1024;
  // Above the 32-bit range, so a cut in writing or reading would show.
  r.longDynamicsIntervalSave = 5000000000LL;
  r.min = CString(L"\u00B5m,1");
  r.nMaxRel = 0.9;
  r.log = 2;
  r.delayAfterMin = 30;
  r.minInterval = 120;
  const std::wstring path = dir.WFile(L"online.cfg");
  ASSERT_TRUE(cfg.saveAll(path));
  OnlineQueueCfg back;
  back.load(path);
  EXPECT_EQ(back.useQueue, 2);
  EXPECT_EQ(back.packetLimit, 200000);
  EXPECT_EQ(back.memoryPackets, 3);
  EXPECT_EQ(back.filePackets, 7);
  const OnlineRegulatorCfg& b = back.regulator;
  EXPECT_TRUE(b.allReadings);
  EXPECT_EQ(b.shortDynamicMaxSamples, 1024);
  EXPECT_EQ(b.longDynamicsIntervalSave, 5000000000LL);
  EXPECT_EQ(b.min, CString(L"\u00B5m,1"));
  EXPECT_EQ(b.log, 2);
  EXPECT_EQ(b.minInterval, 120);
  // Only read, never written: the defaults come back.
  EXPECT_TRUE(b.checkHeads);
  EXPECT_EQ(b.nMaxRel, 0.15);
  EXPECT_EQ(b.delayAfterMin, 0);
  const std::string text = pm::test::ReadFileBytes(dir.File("online.cfg"));
  // The saved file starts with the UTF-16 mark; without it load would take the bytes as ANSI text
  // and garble the micro sign in "min".
  EXPECT_EQ(text.substr(0, 2), "\xFF\xFE");
}

}  // namespace
