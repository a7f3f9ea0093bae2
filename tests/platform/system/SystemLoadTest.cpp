// The processor times and the memory load read from the kernel's files.

#include "platform/system/SystemLoad.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the two parsers against literal texts of the kernel's files, then calls the Windows-style
// functions on the running system, where only relations between the values can be expected. Value
// turns a FILETIME into one number, so that times can be compared and multiplied.
std::uint64_t Value(const FILETIME& t) { return pm::FileTimeValue(t); }

TEST(SystemLoad, ProcessorTimesFollowTheWindowsMeaningWithIdleInsideKernel) {
  struct Case {
    const char* what;
    std::string text;
    long ticks;
    bool ok;
    std::uint64_t idle, kernel, user;  // in ticks of 1/100 s
  };
  const Case cases[] = {
      // user nice system idle iowait irq softirq steal guest guest_nice
      {"a full line", "cpu  100 5 30 800 20 3 2 1 0 0\ncpu0 1 2 3 4\n", 100, true, 820, 30 + 3 + 2 + 820, 100 + 5 + 1},
      {"an old kernel's four columns", "cpu 10 0 5 85\n", 100, true, 85, 90, 10},
      {"another tick rate", "cpu 10 0 5 85\n", 250, true, 85, 90, 10},
      {"a per-processor line only", "cpu0 10 0 5 85\n", 100, false, 0, 0, 0},
      {"too few columns", "cpu 10 0 5\n", 100, false, 0, 0, 0},
      {"nothing", "", 100, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    FILETIME idle{}, kernel{}, user{};
    EXPECT_EQ(pm::ParseProcStatTimes(c.text, c.ticks, idle, kernel, user), c.ok) << c.what;
    if (!c.ok) continue;
    // A FILETIME counts steps of 100 ns, ten million to the second. At 100 ticks per second one
    // tick is 100000 steps, at 250 it is 40000, so 85 idle ticks become 3400000.
    const std::uint64_t unit = 10000000ull / static_cast<std::uint64_t>(c.ticks);
    EXPECT_EQ(Value(idle), c.idle * unit) << c.what;
    EXPECT_EQ(Value(kernel), c.kernel * unit) << c.what;
    EXPECT_EQ(Value(user), c.user * unit) << c.what;
  }
  FILETIME idle{}, kernel{}, user{};
  ASSERT_TRUE(GetSystemTimes(&idle, &kernel, &user));
  EXPECT_LE(Value(idle), Value(kernel));
  // Each of the three results may be left out.
  EXPECT_TRUE(GetSystemTimes(nullptr, nullptr, nullptr));
}

TEST(SystemLoad, TheMemoryLoadIsTheShareNotAvailable) {
  struct Case {
    const char* what;
    std::string text;
    bool ok;
    DWORD load;
  };
  // The load is the percentage of the total that is not available: (16000 - 12000) / 16000 gives
  // 25. More available than the total counts as 0 instead of wrapping around, the order of the
  // lines does not matter, and a total of 0 is refused, as it leaves nothing to divide by.
  const Case cases[] = {
      {"a quarter in use", "MemTotal:       16000 kB\nMemFree:  100 kB\nMemAvailable:   12000 kB\n", true, 25},
      {"all available", "MemTotal: 1000 kB\nMemAvailable: 1000 kB\n", true, 0},
      {"more available than there is", "MemTotal: 1000 kB\nMemAvailable: 5000 kB\n", true, 0},
      {"nothing available", "MemAvailable: 0 kB\nMemTotal: 1000 kB\n", true, 100},
      {"no available line", "MemTotal: 1000 kB\nMemFree: 10 kB\n", false, 0},
      {"a total of 0", "MemTotal: 0 kB\nMemAvailable: 0 kB\n", false, 0},
      {"a name that only starts alike", "MemTotalX: 5 kB\nMemAvailable: 1 kB\n", false, 0},
  };
  for (const Case& c : cases) {
    MEMORYSTATUSEX status;
    EXPECT_EQ(pm::ParseMemInfo(c.text, status), c.ok) << c.what;
    if (c.ok) EXPECT_EQ(status.dwMemoryLoad, c.load) << c.what;
  }
  MEMORYSTATUSEX status;
  ASSERT_TRUE(GlobalMemoryStatusEx(&status));
  EXPECT_LE(status.dwMemoryLoad, 100u);
  EXPECT_GT(status.ullTotalPhys, 0u);
  EXPECT_FALSE(GlobalMemoryStatusEx(nullptr));
}

}  // namespace
