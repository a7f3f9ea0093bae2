/*
 * Checks disk space figures, GUID text, process lookup and the shutdown request. Volume sizes come
 * from a callback held in a scope object, so the arithmetic can be tested on chosen numbers while
 * that object lives. The process test looks for the test program itself, and the shutdown test
 * swaps in a recording action and puts the previous one back after each case.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "common/TempDir.h"
#include "core/MainLogCapture.h"
#include "core/fs/DiskSpace.h"
#include "core/system/SystemHelpers.h"
#include "platform/base/TextCodec.h"
#include "platform/base/Volumes.h"

namespace {

using pm::test::TempDir;

struct FakeVolume {
  std::uint64_t free;
  std::uint64_t total;
  bool answers = true;
};

// The lambda keeps its own copy of the figures, because callers pass temporaries that are gone
// before the scope is used. The result must be held in a named variable, or the fake ends at once.
pm::DiskSpaceScope Fake(const FakeVolume& v) {
  return pm::DiskSpaceScope([v](const std::string&, pm::DiskSpace& space) {
    if (!v.answers) return false;
    space.freeToCaller = v.free;
    space.total = v.total;
    space.totalFree = v.free;
    return true;
  });
}

TEST(DiskSpace, FiguresOfAFakeVolume) {
  TempDir dir;
  const std::wstring path = dir.WFile(L"");
  struct Case {
    FakeVolume volume;
    std::uint64_t percent;
    std::uint64_t below;
    int freePercent, usedPercent;
  };
  // For 300 free of 1000 and a 90 percent limit, 900 may be used and 700 are, which leaves 200.
  // With 333 free, 33.3 becomes 33 and 66.7 becomes 67, so the two percentages still add up to
  // 100.
  const Case cases[] = {
      {{300, 1000}, 90, 200, 30, 70},
      {{300, 1000}, 100, 300, 30, 70},
      {{50, 1000}, 90, 0, 5, 95},         // fuller than the limit
      {{333, 1000}, 50, 0, 33, 67},
      {{0, 0}, 90, 0, -1, -1},            // a volume of no size is unknown
  };
  for (const Case& c : cases) {
    auto scope = Fake(c.volume);
    EXPECT_EQ(GetSpaceBelowUsageLimit(path, c.percent), c.below) << c.volume.free;
    EXPECT_EQ(GetDiskFreePercent(path), c.freePercent) << c.volume.free;
    EXPECT_EQ(GetDiskUsedPercent(path), c.usedPercent) << c.volume.free;
  }
  {
    auto scope = Fake({std::uint64_t(1) << 30, std::uint64_t(4) << 30});
    double total = 0, free = 0, used = 0, freePercent = 0, usedPercent = 0;
    GetDiskSpaceGB(path, total, free, used, freePercent, usedPercent);
    EXPECT_DOUBLE_EQ(total, 4.0);
    EXPECT_DOUBLE_EQ(free, 1.0);
    EXPECT_DOUBLE_EQ(used, 3.0);
    EXPECT_DOUBLE_EQ(freePercent, 25.0);
    EXPECT_DOUBLE_EQ(usedPercent, 75.0);
  }
  {
    auto scope = Fake({0, 0});
    // The nines show that a volume of no size overwrites each output with zero.
    double total = 9, free = 9, used = 9, freePercent = 9, usedPercent = 9;
    GetDiskSpaceGB(path, total, free, used, freePercent, usedPercent);
    EXPECT_EQ(total + free + used + freePercent + usedPercent, 0.0);
  }
  // No fake is alive here, so this is the answer for a folder that is really missing.
  EXPECT_EQ(GetDiskFreePercent(dir.WFile(L"no/such/folder")), -1);
}

TEST(SystemHelpers, GuidTextIsTheUpperCaseRegistryForm) {
  GUID g;
  g.Data1 = 0xADED5E82;
  g.Data2 = 0xB909;
  g.Data3 = 0x4619;
  const std::uint8_t tail[8] = {0x99, 0x49, 0xF5, 0xD7, 0x1D, 0xAC, 0x0B, 0xCB};
  std::copy(tail, tail + 8, g.Data4);
  EXPECT_EQ(GuidToText(g), L"{ADED5E82-B909-4619-9949-F5D71DAC0BCB}");
  EXPECT_EQ(GuidToText(GUID{}), L"{00000000-0000-0000-0000-000000000000}");
}

TEST(SystemHelpers, OwnProgramIsRunningWhateverTheLetterCase) {
  char self[4096] = {};
  // readlink writes no terminator; the zeroed buffer and the spared last byte supply it.
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof(self) - 1), 0);
  std::string name(self);
  name = name.substr(name.rfind('/') + 1);
  CString upper(pm::Utf8ToWide(name).c_str());
  upper.MakeUpper();
  EXPECT_TRUE(IsProcessRunning(upper));
  // The prefix leaves the real name as the tail, so a comparison of endings alone would wrongly
  // match.
  EXPECT_FALSE(IsProcessRunning(L"no-such-program-" + upper));
  EXPECT_FALSE(IsProcessRunning(L""));
}

TEST(SystemHelpers, ShutdownGoesToTheInstalledActionAndLogsFailures) {
  struct Case {
    bool installed;
    bool succeeds;
    bool reboot;
  };
  for (const Case& c : {Case{true, true, true}, Case{true, false, false}, Case{false, false, true}}) {
    pm::test::MainLogCapture log;
    std::vector<bool> calls;
    pm::ShutdownAction previous;
    if (c.installed) {
      // The action refers to locals of this iteration, so it must be uninstalled before they go
      // out of scope.
      previous = pm::SetShutdownAction([&](bool reboot) {
        calls.push_back(reboot);
        return c.succeeds;
      });
    } else {
      previous = pm::SetShutdownAction(nullptr);
    }
    SystemShutdown(c.reboot);
    pm::SetShutdownAction(previous);
    const auto lines = log.Lines();
    ASSERT_GE(lines.size(), 1u);
    EXPECT_NE(lines[0].find(c.reboot ? "System Shutdown: reboot = 1" : "System Shutdown: reboot = 0"),
              std::string::npos);
    const bool failed = !c.installed || !c.succeeds;
    // A failure adds one line after the request's own; a missing action counts as a failure too.
    EXPECT_EQ(lines.size(), failed ? 2u : 1u);
    if (failed) {
      EXPECT_NE(lines.back().find("Error while InitiateSystemShutdown"), std::string::npos);
    }
    EXPECT_EQ(calls, c.installed ? std::vector<bool>{c.reboot} : std::vector<bool>{});
  }
}

}  // namespace
