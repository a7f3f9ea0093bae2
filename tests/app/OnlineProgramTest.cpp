// The real program as an unattended on-line unit ("-online") on a fresh work folder with
// the demonstration source: the test plays the on-line system, reads the unit's blocks and
// writes its stop request. Its shared blocks and the instance lock are the test's own
// (a namespace and a runtime folder set before any thread runs; the program inherits them).

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/TempDir.h"
#include "core/MainLogCapture.h"
#include "core/ipc/SharedMemoryBlock.h"
#include "core/fs/Paths.h"
#include "datamodel/measdef/MeasDef.h"
#include "platform/base/KernelObject.h"
#include "platform/base/Process.h"
#include "platform/base/Sync.h"
#include "platform/base/TextCodec.h"
#include "projects/OrnatScript.h"

namespace {

namespace fs = std::filesystem;
using pm::test::ReadFileBytes;

constexpr DWORD kRunGuardMs = 120000;

class OnlineProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string tag = "onlineprog-" + std::to_string(getpid());
    setenv("PM_SHARED_NAMESPACE", tag.c_str(), 1);
    fs::create_directories(run_);
    fs::permissions(run_, fs::perms::owner_all, fs::perm_options::replace);
    setenv("XDG_RUNTIME_DIR", run_.c_str(), 1);
    fs::create_directories(data_);
  }
  void TearDown() override {
    if (process_ != nullptr) {
      if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) TerminateProcess(process_, 1);
      WaitForSingleObject(process_, INFINITE);
      CloseHandle(process_);
    }
  }

  // The script the analyser exports for the unit: one board, one overall value on the
  // given AC channel.
  void WriteScript(int channel) {
    OrnatScript script;
    script.SetCounts(1, 1);
    script.name = L"Line 4";
    OrnatPoint board;
    std::fill(std::begin(board.masks), std::end(board.masks), std::uint8_t{1});
    script.SetPoint(0, board);
    ProjectItem item;
    item.MakeMeasurement();
    item.id = 1;
    item.node.measurement.definition.SetType(kMeasStat);
    *item.node.measurement.definition.GetChannelPtr() = static_cast<std::uint8_t>(channel);
    script.SetItem(0, item);
    ASSERT_EQ(script.SaveVerified(pm::Utf8ToWide((data_ / "script.m52").string())), 0);
  }

  void Start() {
    process_ = pm::StartProcess({PM_PROGRAM_PATH, "-workdir:" + work_.path(), "-online"}, true);
    ASSERT_NE(process_, nullptr);
  }

  // The exit code, or -1 when the program did not end in time.
  int WaitForExit() {
    if (WaitForSingleObject(process_, kRunGuardMs) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    return GetExitCodeProcess(process_, &code) ? static_cast<int>(code) : -1;
  }

  // The payload of one of the unit's blocks as the on-line system reads it; empty while it
  // is not there.
  static std::string ReadBlock(const char* name) {
    SharedMemoryBlock block(name);
    if (!block.Open(SharedMemoryBlock::kRead, false)) return std::string();
    std::string bytes(16, '\0');
    DWORD n = static_cast<DWORD>(bytes.size());
    if (!block.Read(bytes.data(), n)) return std::string();
    bytes.resize(n);
    return bytes;
  }

  // Polls (a real-time guard, not a measured time) until the test holds.
  template <class Test>
  bool Eventually(Test test) {
    for (int i = 0; i < 2400; ++i) {
      if (test()) return true;
      if (WaitForSingleObject(process_, 0) == WAIT_OBJECT_0) return test();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  // The lines of the program's logs (of the files whose names begin with the prefix).
  std::vector<std::string> LogLines(const std::string& prefix = std::string()) const {
    return pm::test::LogFolderLines((data_ / "KT9log").string(), prefix);
  }
  bool Logged(const std::string& text) const {
    const auto lines = LogLines();
    return std::find(lines.begin(), lines.end(), text) != lines.end();
  }

  pm::test::TempDir work_;
  fs::path data_ = fs::path(work_.path()) / "data";
  fs::path run_ = fs::path(work_.path()) / "run";
  HANDLE process_ = nullptr;
};

std::uint64_t U64(const std::string& bytes) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < 8 && i < bytes.size(); ++i)
    value |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
  return value;
}

TEST_F(OnlineProgram, MeasuresOnTheDemonstrationSourceUntilTheOnlineSystemAsksItToStop) {
  WriteScript(0);
  Start();
  // The unit says it runs: the global block holds {8, boards}, the watchdog time moves on.
  std::string global;
  ASSERT_TRUE(Eventually([&] { return (global = ReadBlock("M5200_GLOBAL")).size() == 8; }));
  EXPECT_EQ(global.substr(0, 4), std::string("\x08\x00\x00\x00", 4));
  EXPECT_GE(static_cast<unsigned char>(global[4]), 1);
  std::uint64_t first = 0;
  ASSERT_TRUE(Eventually([&] { return (first = U64(ReadBlock("M5200_WATCHDOG"))) != 0; }));
  EXPECT_TRUE(Eventually([&] { return U64(ReadBlock("M5200_WATCHDOG")) > first; }));

  SharedMemoryBlock stop("M5200_STOP_RQ");
  ASSERT_TRUE(stop.Create(4));
  const std::string request("\x02\x00\x00\x00", 4);
  ASSERT_TRUE(stop.Write(request.data(), 4));
  EXPECT_EQ(WaitForExit(), 0);

  for (const char* line : {"online unit mode", "Starting M5260_SysAlive...", "Databuffs created succesfuly (1 meases).",
                           "Meas loop started.", "AliveLoop started", "Stop request 2", "Meas engine stopping...",
                           "Meas loop stopped", "AliveLoop finished"}) {
    EXPECT_TRUE(Logged(line)) << line;
  }
  // The companion is not beside the program here: logged, and the unit ran all the same.
  bool companionMissing = false;
  for (const std::string& line : LogLines()) companionMissing |= line.rfind("Error while starting M5260_SysAlive: ", 0) == 0;
  EXPECT_TRUE(companionMissing);
  EXPECT_FALSE(Logged("DisableWd"));
  const std::vector<std::string> alive = LogLines("alive");
  EXPECT_NE(std::find(alive.begin(), alive.end(), "."), alive.end());
  EXPECT_FALSE(fs::exists(data_ / "KT9log" / "rdy_(1).log"));
  // The run's blocks are gone with it.
  EXPECT_EQ(ReadBlock("M5200_GLOBAL"), "");
  EXPECT_EQ(ReadBlock("M5200_WATCHDOG"), "");
}

TEST_F(OnlineProgram, AScriptWithoutAValidMeasurementEndsWithOne) {
  WriteScript(40);  // on no board of the instrument
  Start();
  EXPECT_EQ(WaitForExit(), 1);
  EXPECT_TRUE(Logged("No databufs created."));
  EXPECT_FALSE(Logged("Meas loop started."));
}

}  // namespace
