// The on-line unit in the test's own process: the stop request as the on-line system
// writes it, the set-up failures, the links of conditions and speed conditions, and the
// reset supervisor's watchdog at the stop. The shared blocks live in a namespace of this
// test process, set before any thread runs.

#include "engine/online/OnlineAdmin.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/FilterTestHelpers.h"
#include "analysis/filters/FilterCoefs.h"
#include "boards/Instrument.h"
#include "buffers/DataBuffer.h"
#include "common/SerialPeer.h"
#include "common/WorkLayout.h"
#include "core/fs/AppPaths.h"
#include "core/fs/Paths.h"
#include "core/ipc/SharedMemoryBlock.h"
#include "platform/base/Clock.h"
#include "projects/OrnatScript.h"

namespace {

using pm::test::ReadFileBytes;
using pm::test::WriteFileBytes;

// The channel is stored as one byte, so the int given must lie within 0 to 255; the tests use 0, 1
// and 40.
ProjectItem Measurement(std::uint32_t id, MeasType type, int channel) {
  ProjectItem item;
  item.MakeMeasurement();
  item.id = id;
  item.node.measurement.definition.SetType(type);
  *item.node.measurement.definition.GetChannelPtr() = static_cast<std::uint8_t>(channel);
  return item;
}

class OnlineAdminTest : public pm::test::SerialFixture {
 protected:
  void SetUp() override {
    // The process id in the name keeps two runs of the test program at the same time from seeing
    // each other's blocks. The string is built once and set before the base fixture is set up.
    static const std::string space = "onlineadmin-" + std::to_string(getpid());
    setenv("PM_SHARED_NAMESPACE", space.c_str(), 1);
    SerialFixture::SetUp();
    paths_ = &pm::test::WorkLayout();
    // No script saved by an earlier test may be found by the next one. The log folder is created
    // after the removal, so it exists even where it lies below the data folder.
    std::filesystem::remove_all(std::filesystem::path(paths_->DataDir));
    std::filesystem::create_directories(std::filesystem::path(paths_->LogDir));
    SetFilterCoefFolder(pm::test::CommittedCoefFolder());
    // The instrument is one object for the whole process. Its copy is kept here and put back in
    // TearDown, so tests that follow see what they had before.
    savedInstrument_ = GetInstrument();
    GetInstrument() = Instrument();
    GetInstrument().InitCnt(1, 1);
    UseUnitSettings(L"");
  }
  void TearDown() override {
    SerialFixture::TearDown();
    GetInstrument() = savedInstrument_;
  }

  // The program's settings file with the math signal source, and the given lines.
  void UseUnitSettings(const std::wstring& more) {
    // Each call writes the whole file anew, so lines given earlier are gone. The watchdog test
    // relies on this when it replaces the plain settings from SetUp with ones that name a port.
    const std::wstring text = L"[SIGNAL SOURCE 0]\r\ntype=6\r\n" + more;
    // The file is UTF-16 little-endian, and the bytes FF FE in front are its byte order mark.
    WriteFileBytes(pm::WideToUtf8(paths_->SettingsFile), "\xFF\xFE" + pm::WideToUtf16LEBytes(text));
    // A failed ASSERT in a helper leaves only the helper; the calling test goes on with its
    // failure recorded.
    ASSERT_TRUE(GetSettingsStore().Open(CString(paths_->SettingsFile.c_str())));
  }

  // The unit's own script: one board, the measurements and condition points given.
  void WriteScript(const std::vector<ProjectItem>& measurements, const std::vector<ScriptPoint>& conditions = {},
                   const std::vector<ValueRange>& speedConditions = {}) {
    OrnatScript script;
    // The counts come first, because the board and the measurements are then put in by index.
    // Condition points and speed ranges are not part of these counts and are assigned as whole
    // lists below.
    script.SetCounts(1, static_cast<std::uint32_t>(measurements.size()));
    script.name = L"Unit";
    OrnatPoint board;
    std::fill(std::begin(board.masks), std::end(board.masks), std::uint8_t{1});
    script.SetPoint(0, board);
    for (std::size_t i = 0; i < measurements.size(); ++i) script.SetItem(i, measurements[i]);
    script.scriptPoints = conditions;
    script.valueRanges = speedConditions;
    ASSERT_EQ(script.SaveVerified(JoinPath(paths_->DataDir, kOrnatScriptFileName)), 0);
  }

  // The on-line system's stop request block with that payload.
  std::unique_ptr<SharedMemoryBlock> StopRequest(const std::string& payload, DWORD capacity = 4) {
    // The caller owns the block and must hold the returned pointer for as long as the unit is to
    // find the request.
    auto block = std::make_unique<SharedMemoryBlock>(OnlineAdmin::kStopRequestBlock);
    EXPECT_TRUE(block->Create(capacity));
    // An empty payload leaves the block created but never written, which is a case of its own
    // besides a written zero.
    if (!payload.empty()) {
      EXPECT_TRUE(block->Write(payload.data(), static_cast<DWORD>(payload.size())));
    }
    return block;
  }

  // A log's file name is its stem with "_(1).log" added, so "rdy" looks for rdy_(1).log.
  bool LogFileExists(const std::string& stem) const {
    return std::filesystem::exists(std::filesystem::path(paths_->LogDir) / (stem + "_(1).log"));
  }

  const AppPaths* paths_ = nullptr;
  Instrument savedInstrument_;
};

TEST_F(OnlineAdminTest, OnlyAPositiveRequestInTheBlockStopsAndAMissingBlockNever) {
  // Time comes from a clock that the test holds, so the three seconds of waiting can be compared
  // exactly and not within a tolerance.
  pm::ManualClock clock;
  pm::ClockScope scope(clock);
  struct Case {
    const char* what;
    bool block;
    std::string payload;
    DWORD capacity;
    int request;
  };
  // The payload is a little-endian number: 02 00 00 00 is request 2, and FF FF FF FF is -1, which
  // counts as no request. A 2-byte block with 03 00 still gives 3, and the fifth byte 09 of the
  // larger block does not change the 5. The explicit lengths are needed because a plain literal
  // would end at its first zero byte.
  const Case cases[] = {
      {"no block", false, "", 4, 0},
      {"stop, leave the watchdog", true, std::string("\x02\x00\x00\x00", 4), 4, 2},
      {"stop and switch the watchdog off", true, std::string("\x01\x00\x00\x00", 4), 4, 1},
      {"no request", true, std::string("\x00\x00\x00\x00", 4), 4, 0},
      {"nothing written yet", true, "", 4, 0},
      {"a negative number", true, std::string("\xFF\xFF\xFF\xFF", 4), 4, 0},
      {"a block of 2 bytes", true, std::string("\x03\x00", 2), 2, 3},
      {"a larger block", true, std::string("\x05\x00\x00\x00\x09", 5), 8, 5},
  };
  for (const Case& c : cases) {
    OnlineAdmin admin;
    // The block belongs to one round of the loop and is released at its end, so a request does not
    // carry over into the next case.
    std::unique_ptr<SharedMemoryBlock> block = c.block ? StopRequest(c.payload, c.capacity) : nullptr;
    const std::uint64_t before = pm::SteadyMs();
    EXPECT_EQ(admin.checkStopRequest(3000), c.request) << c.what;
    // No request: every one of the three rounds waited its second.
    if (c.request == 0) {
      EXPECT_EQ(pm::SteadyMs() - before, 3000u) << c.what;
    }
    if (c.request > 0) {
      EXPECT_TRUE(Logged("Stop request " + std::to_string(c.request))) << c.what;
    }
  }
  // The request is never cleared by the unit: it is seen again.
  OnlineAdmin admin;
  auto block = StopRequest(std::string("\x02\x00\x00\x00", 4));
  EXPECT_EQ(admin.checkStopRequest(500), 2);
  EXPECT_EQ(admin.checkStopRequest(500), 2);
}

TEST_F(OnlineAdminTest, ASetUpThatFailsEndsStartWithFalseAndReleasesTheGlobalBlock) {
  struct Case {
    const char* what;
    bool script;
    const char* logged;
  };
  const Case cases[] = {
      {"no script", false, "Cannot load script"},
      // Channel 40 lies on no board of the instrument.
      {"no valid measurement", true, "No databufs created."},
  };
  for (const Case& c : cases) {
    // The script is removed in each round, so the first case surely has none and the second has
    // only the one written here.
    std::filesystem::remove(std::filesystem::path(paths_->DataDir) / kOrnatScriptFileName);
    if (c.script) WriteScript({Measurement(1, kMeasStat, 40)});
    {
      // The inner scope destroys the unit before the global block is looked for; a unit still
      // alive could be what holds it.
      OnlineAdmin admin;
      EXPECT_FALSE(admin.start()) << c.what;
    }
    EXPECT_TRUE(Logged(c.logged)) << c.what;
    // This object only asks by name whether the block exists; it never creates it.
    SharedMemoryBlock global(OnlineAdmin::kGlobalBlock);
    EXPECT_FALSE(global.Exists()) << c.what;
  }
  EXPECT_TRUE(Logged("Databuf "));
  EXPECT_TRUE(Logged("Starting M5260_SysAlive..."));
}

TEST_F(OnlineAdminTest, ConditionsAndSpeedConditionsAreLinkedByTheirIds) {
  // Point 50 is a working condition, "at least 2.5" with the label that shows up in the log. Point
  // 51 differs in being marked as not valid.
  ScriptPoint condition;
  condition.item = Measurement(50, kMeasStat, 1);
  condition.condition = ValueCondition(ValueCondition::kAtLeast, 2.5);
  condition.condition.label = L"Running";
  ScriptPoint disabled;
  disabled.item = Measurement(51, kMeasStat, 1);
  disabled.item.node.measurement.valid = 0;
  ValueRange speed;
  speed.id = 7;
  speed.low = 10.0;
  speed.high = 49.5;

  // Three kinds of link are tried: measurement 1 names a condition and a speed range that exist,
  // measurement 2 names the disabled condition 51, and measurement 3 names ids 99 and 8, which the
  // script does not have.
  ProjectItem linked = Measurement(1, kMeasStat, 0);
  linked.node.measurement.conditionId = 50;
  linked.node.measurement.speedConditionId = 7;
  ProjectItem toDisabled = Measurement(2, kMeasStat, 0);
  toDisabled.node.measurement.conditionId = 51;
  ProjectItem unknown = Measurement(3, kMeasStat, 0);
  unknown.node.measurement.conditionId = 99;
  unknown.node.measurement.speedConditionId = 8;
  WriteScript({linked, toDisabled, unknown}, {condition, disabled}, {speed});
  // The request stands before the start, so the measuring loop finds it and start() can return.
  auto stop = StopRequest(std::string("\x02\x00\x00\x00", 4));

  OnlineAdmin admin;
  ASSERT_TRUE(admin.start());
  // A link that leads nowhere does not cost the measurement its buffer: all three are there. The
  // disabled condition has a buffer too, but measurement 2 is not linked to it.
  ASSERT_EQ(admin.GetDataBuffers().size(), 3u);
  ASSERT_EQ(admin.GetConditionBuffers().size(), 2u);
  m7100::DataBuffer* running = admin.GetConditionBuffers()[0].get();
  EXPECT_EQ(admin.GetDataBuffers()[0]->GetConditionBuffer(), running);
  EXPECT_EQ(admin.GetDataBuffers()[1]->GetConditionBuffer(), nullptr);
  EXPECT_EQ(admin.GetDataBuffers()[2]->GetConditionBuffer(), nullptr);
  EXPECT_TRUE(Logged("Condition Running: 2.5, "));
  EXPECT_TRUE(Logged("Condition valid: condition("));
  EXPECT_TRUE(Logged("Condition unvalid: condition("));
  EXPECT_TRUE(Logged("could not find condition id 99"));
  EXPECT_TRUE(Logged("controlled by id 7 (10.000 Hz, 49.500 Hz)"));
  // A missing speed condition is reported with the same words as a missing condition, so only the
  // number 8 tells the two apart.
  EXPECT_TRUE(Logged("could not find condition id 8"));
  EXPECT_TRUE(Logged("Databuffs created succesfuly (3 meases)."));
  EXPECT_TRUE(Logged("Meas loop started."));
  EXPECT_TRUE(Logged("Stop request 2"));
  EXPECT_TRUE(Logged("Meas loop stopped"));
  EXPECT_FALSE(Logged("ERROR READ FILTER COEFS"));
}

// The on-line system asks for the stop once the unit has sent its first ready signal.
TEST_F(OnlineAdminTest, TheBoardWatchdogIsSwitchedOffOnlyByRequestOneOrTheOption) {
  // The port number must match the port=5 line written to the settings in each round.
  pm::test::SerialPeer& peer = AddPeer(5);
  struct Case {
    const char* what;
    std::uint32_t request;
    bool option;
    bool off;
  };
  // Request 2 alone leaves the board's watchdog on. Request 1 switches it off, and so does the
  // option, even with request 2.
  const Case cases[] = {
      {"request 2", 2, false, false},
      {"request 1", 1, false, true},
      {"request 2 with the option", 2, true, true},
  };
  WriteScript({Measurement(1, kMeasStat, 0)});
  for (const Case& c : cases) {
    UseUnitSettings(L"[RESETATOR]\r\nport=5\r\n");
    GetInstrumentGlobals().onlineDisableWatchdog = c.option;
    // The peer keeps its commands over all rounds, so the count taken here marks where this
    // round's commands begin.
    const std::size_t before = peer.Commands().size();
    // Four zero bytes are no request, so the unit starts its loop and runs until the peer's answer
    // to RDY; changes the block.
    auto stop = StopRequest(std::string(4, '\0'));
    SharedMemoryBlock* block = stop.get();
    // The function keeps a plain pointer to the block. This holds because the script is taken off
    // the peer again before the block is released at the end of the round.
    peer.SetScript([block, request = c.request](const std::string& command) {
      if (command == "RDY;") {
        const char bytes[4] = {static_cast<char>(request), 0, 0, 0};
        block->Write(bytes, 4);
      }
      return std::string("ACK;");
    });
    {
      // The unit is destroyed before the commands are read, so anything it sends on its way out is
      // counted too.
      OnlineAdmin admin;
      ASSERT_TRUE(admin.start()) << c.what;
      EXPECT_EQ(admin.GetLastStopRequest(), static_cast<int>(c.request)) << c.what;
    }
    peer.SetScript({});
    const std::vector<std::string> all = peer.Commands();
    const std::vector<std::string> sent(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    // The check must stop the test here, as the next lines read the first two entries without a
    // test of their own.
    ASSERT_GE(sent.size(), 2u) << c.what;
    EXPECT_EQ(sent[0], "WDT:0258;") << c.what;
    EXPECT_EQ(sent[1], "RDY;") << c.what;
    // The count is compared and not just the presence, so a command sent twice would fail as well.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "WDT:F5A0;"), c.off ? 1 : 0) << c.what;
  }
  const std::vector<std::string> ready =
      pm::test::UnstampedLines(ReadFileBytes((std::filesystem::path(paths_->LogDir) / "rdy_(1).log").string()));
  // The three rounds write to the same ready log, and each leaves one answer there once the time
  // stamps are taken off.
  EXPECT_EQ(std::count(ready.begin(), ready.end(), "ACK;"), 3);
}

TEST_F(OnlineAdminTest, WithoutAPortNoReadyLogIsWrittenAndNothingIsSent) {
  WriteScript({Measurement(1, kMeasStat, 0)});
  // Request 1 would switch the watchdog off if there were a port, as the test above shows. Here
  // SetUp's settings name none, so the request must end the loop without any command.
  auto stop = StopRequest(std::string("\x01\x00\x00\x00", 4));
  OnlineAdmin admin;
  ASSERT_TRUE(admin.start());
  EXPECT_EQ(admin.GetLastStopRequest(), 1);
  EXPECT_FALSE(LogFileExists("rdy"));
  EXPECT_FALSE(Logged("DisableWd"));
  EXPECT_NE(ReadFileBytes((std::filesystem::path(paths_->LogDir) / "alive_(1).log").string()).find(";."),
            std::string::npos);
  // The watchdog block goes with the loop.
  SharedMemoryBlock watchdog(OnlineAdmin::kWatchdogBlock);
  EXPECT_FALSE(watchdog.Exists());
}

}  // namespace
