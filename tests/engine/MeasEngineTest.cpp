/*
 * Drives a real measurement engine whose board modules are doubles, from adding buffers through
 * initialisation, pause and stop to closing. The fixture sets up an instrument and a context that
 * points at it, and its factory keeps a raw pointer to each double it hands to the engine, so a
 * test can see what reached the module. Buffers are built from project items and added through one
 * helper that clears the results of the previous call. Switches that shape a double must be set
 * before the call that makes the module. The later tests use real files and global paths and log
 * settings, and therefore clean up after themselves.
 */
#include "engine/MeasEngine.h"
#include "online/OnlineBoard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>

#include "EngineDoubles.h"
#include "analysis/speed/SpeedSource.h"
#include "boards/Instrument.h"
#include "buffers/DataBufferFactory.h"
#include "common/TempDir.h"
#include "core/fs/AppPaths.h"
#include "core/fs/FileSystem.h"
#include "core/MainLogCapture.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "datamodel/records/ValueCondition.h"
#include "datamodel/sensors/SpeedSourceParam.h"
#include "engine/EngineState.h"
#include "files/ProjectItem.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsMessages.h"
#include "texts/SettingStatusTexts.h"
#include "StubProcessor.h"

namespace {

using pm::test::ModulDouble;
using pm::test::ModulJournal;

// Cuts each character down to one byte, which keeps plain ASCII text intact; anything beyond that
// would not compare correctly.
std::vector<std::string> Narrow(const std::vector<CString>& texts) {
  std::vector<std::string> out;
  for (const CString& t : texts) {
    std::string s;
    for (wchar_t c : std::wstring(t.GetString())) {
      s.push_back(static_cast<char>(c));
    }
    out.push_back(s);
  }
  return out;
}

// Looks for the text inside each line, for messages where the test does not fix the whole wording
// or the number of errors.
bool Contains(const std::vector<std::string>& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

// An instrument of boards physical boards and total table entries whose DC and AC sensors measure in the
// units of the test's definitions; an engine whose modules are doubles.
class EngineTest : public ::testing::Test {
 protected:
  // The engine state is global and outlives a test, so it is reset here to keep one test from
  // seeing what another left. The texts are bound because the tests compare error messages by
  // their wording.
  EngineTest() {
    g_TextsMessages.BindTexts();
    g_TextsBufferError.BindTexts();
    GetEngineState().Reset();
    Boards(1, 1);
  }

  // Each table entry counts four channels, so Boards(2, 4) gives 16 AC and 16 DC channels on two
  // physical boards. A test that needs more than the single default board calls this before it
  // makes its engine.
  void Boards(int physical, int total) {
    instrument.InitCnt(physical, total);
    limits.acChannelCount = 4 * total;
    limits.dcChannelCount = 4 * total;
    limits.boardCount = total;
    for (BoardConfig& board : instrument.boards) {
      board.sourceKind = kSourceMath;
    }
    context = {&instrument, &globals, &limits};
  }

  // The function captures the fixture and reads the switches when the engine asks for a module,
  // not when Factory is called. A switch changed later affects the next module and leaves existing
  // ones as they are.
  MeasEngine::ModulFactory Factory() {
    return [this](const ProcessorSetupContext&) {
      auto modul = std::make_unique<ModulDouble>(&journal);
      modul->failOpen = failOpen;
      modul->refuseRate = refuseRate;
      modul->triggerMode = triggerMode;
      modul->loopsToDone = loopsToDone;
      made.push_back(modul.get());
      return modul;
    };
  }

  // Builds a DC buffer and also changes the instrument: the sensor of the channel is set to the
  // unit of the definition, so the two agree when the buffer is added. Two buffers on the same
  // channel therefore share one sensor setting.
  std::unique_ptr<m7100::DataBuffer> Dc(std::uint32_t id, std::uint8_t channel, std::uint32_t averages = 1) {
    ProjectItem item;
    item.MakeMeasurement();
    item.id = id;
    MeasDef& def = item.node.measurement.definition;
    EXPECT_TRUE(def.SetType(kMeasDc));
    EXPECT_TRUE(def.SetChannel(&channel));
    EXPECT_TRUE(def.SetAverageCount(&averages));
    DcSensor sensor = *instrument.GetDcSensor(channel);
    sensor.unit = def.GetUnitOrDefault();
    sensor.sensitivity = 2.0f;
    instrument.SetDcSensor(channel, &sensor);
    return m7100::CreateDataBufferForItem(&item, nullptr);
  }

  // Unlike Dc, this leaves the sensors alone and does not check whether the channel was accepted,
  // so it also serves types that have no use for one.
  std::unique_ptr<m7100::DataBuffer> OfType(std::uint32_t id, MeasType type, std::uint8_t channel) {
    ProjectItem item;
    item.MakeMeasurement();
    item.id = id;
    MeasDef& def = item.node.measurement.definition;
    EXPECT_TRUE(def.SetType(type));
    def.SetChannel(&channel);
    return m7100::CreateDataBufferForItem(&item, nullptr);
  }

  bool Add(MeasEngine& engine, m7100::DataBuffer* buffer) {
    errors.clear();
    warnings.clear();
    // No test expects 99, so a call that leaves the code untouched shows up as a failure.
    code = 99;
    return engine.AddBuffer(buffer, nullptr, code, errors, warnings);
  }

  Instrument instrument;
  InstrumentGlobals globals;
  MeasDefLimits limits;
  ProcessorSetupContext context;
  ModulJournal journal;
  // Not owned: a pointer is good only while the engine keeps the module, and a module of a refused
  // buffer is not kept.
  std::vector<ModulDouble*> made;
  bool failOpen = false;
  bool refuseRate = false;
  int triggerMode = 0;
  int loopsToDone = 1;
  std::uint32_t code = 99;
  std::vector<CString> errors;
  std::vector<CString> warnings;
};

TEST_F(EngineTest, TheCodesTheEngineSetsCarryTheirBufferErrorTexts) {
  // The position in the list is the code, from 0 to 10, so the order must not change. The two
  // constants checked at the end tie the names used by the engine to entries 7 and 9.
  const char* texts[] = {"No Error",
                         "Unknown Data Type",
                         "Invalid meas setting",
                         "Invalid channels setting",
                         "Invalid sensor setting",
                         "Invalid sensor position",
                         "Invalid trigger setting",
                         "Improper frequency ranges",
                         "More than one channel used or improper frequency ranges",
                         "Signal source error",
                         "Unknown Error"};
  for (int code = 0; code <= 10; ++code) {
    CString text;
    FormatBufferErrorTextTo(text, code);
    EXPECT_EQ(Narrow({text})[0], texts[code]) << code;
  }
  EXPECT_EQ(BUFFER_ERROR_IMPROPER_FREQ_RANGES, 7u);
  EXPECT_EQ(BUFFER_ERROR_SIGNAL_SOURCE, 9u);
}

TEST_F(EngineTest, AnUnselectedBufferIsAcceptedAndResetWithoutAProcessor) {
  MeasEngine engine(context, Factory());
  engine.Open(nullptr);
  auto buffer = Dc(1, 0);
  buffer->GetItem().node.measurement.valid = 0;
  // Set to false first, so that finding it true afterwards can only come from the reset.
  buffer->SetNewData(false);
  EXPECT_TRUE(Add(engine, buffer.get()));
  EXPECT_EQ(code, 0u);
  EXPECT_TRUE(buffer->IsNewData());  // the reset's state
  EXPECT_TRUE(made.empty());
  EXPECT_FALSE(engine.HasWork());
}

TEST_F(EngineTest, AManualEntryIsNotMeasuredAndRefusedWithACondition) {
  MeasEngine engine(context, Factory());
  engine.Open(nullptr);
  auto plain = Dc(1, 0);
  plain->GetMeasDef().source = kManualEntrySource;
  plain->SetNewData(false);
  EXPECT_TRUE(Add(engine, plain.get()));
  EXPECT_EQ(code, 0u);
  EXPECT_FALSE(plain->IsNewData());  // not reset

  // The condition is the only difference from the first buffer, and it turns quiet acceptance into
  // a refusal with code 10 and a reset.
  auto conditioned = Dc(2, 0);
  conditioned->GetMeasDef().source = kManualEntrySource;
  ValueCondition condition(ValueCondition::kAtLeast, 1.0);
  ASSERT_TRUE(conditioned->SetCondition(&condition));
  conditioned->SetNewData(false);
  EXPECT_FALSE(Add(engine, conditioned.get()));
  EXPECT_EQ(code, 10u);
  EXPECT_TRUE(conditioned->IsNewData());  // reset
  EXPECT_TRUE(made.empty());
}

// Channels 0 and 1 belong to entry 0, channel 4 to entry 1 and channel 8 to entry 2, so four
// buffers need three modules. Entries 0 and 1 share position 0, which leaves two positions for the
// three modules.
TEST_F(EngineTest, BuffersOfOneBoardShareAModuleAndBoardsAtOneAddressOnePosition) {
  Boards(2, 4);  // entries 0, 1 at position 0; 2, 3 at position 1
  MeasEngine engine(context, Factory());
  engine.Open(nullptr);
  auto a = Dc(1, 0);
  auto b = Dc(2, 1);
  auto c = Dc(3, 4);
  auto d = Dc(4, 8);
  for (auto* buffer : {a.get(), b.get(), c.get(), d.get()}) {
    ASSERT_TRUE(Add(engine, buffer)) << Narrow(errors).size();
    EXPECT_EQ(code, 0u);
  }
  ASSERT_EQ(engine.GetModules().size(), 3u);
  EXPECT_EQ(made[0]->processors.size(), 2u);
  EXPECT_EQ(made[0]->GetBoard(), &instrument.boards[0]);
  EXPECT_EQ(made[1]->GetBoard(), &instrument.boards[1]);
  EXPECT_EQ(made[2]->GetBoard(), &instrument.boards[2]);
  EXPECT_EQ(engine.GetPositions(), (std::vector<int>{0, 1}));
  EXPECT_TRUE(engine.HasWork());
  EXPECT_EQ(engine.FindBuffer(3), c.get());
  EXPECT_EQ(engine.FindBuffer(9), nullptr);
}

// The text export runs module by module and stops at the first module that fails.
TEST_F(EngineTest, TheTextExportStopsAtTheFirstModuleThatFails) {
  Boards(2, 4);
  MeasEngine engine(context, Factory());
  engine.Open(nullptr);
  auto a = Dc(1, 0);
  auto b = Dc(2, 4);
  auto c = Dc(3, 8);
  for (auto* buffer : {a.get(), b.get(), c.get()}) {
    ASSERT_TRUE(Add(engine, buffer));
  }
  ASSERT_EQ(made.size(), 3u);
  EXPECT_TRUE(engine.ExportTxt(CString(L"folder")));
  made[1]->exportResult = false;
  EXPECT_FALSE(engine.ExportTxt(CString(L"folder")));
  // The first export reached all three modules. The second got as far as the failing one, so the
  // first two count 2 and the third stays at 1.
  EXPECT_EQ(made[0]->exports, 2);
  EXPECT_EQ(made[1]->exports, 2);
  EXPECT_EQ(made[2]->exports, 1);
}

TEST_F(EngineTest, RefusedBuffersReportTheirCodesAndKeepNoModule) {
  struct Case {
    const char* name;
    bool failOpen;
    bool refuseRate;
    std::uint32_t code;
    const char* text;
  };
  const Case cases[] = {
      {"no signal source", true, false, 9, "Signal source error"},
      {"improper rate", false, true, 7, "Improper frequency ranges"},
  };
  for (const Case& c : cases) {
    // The engine of the previous round is gone and its modules with it, so the old pointers are
    // dropped without being used.
    made.clear();
    // Both switches are set in each round, so the failure of the first case does not carry over
    // into the second.
    failOpen = c.failOpen;
    refuseRate = c.refuseRate;
    MeasEngine engine(context, Factory());
    engine.Open(nullptr);
    // The same valid buffer in both rounds: only the behaviour of the module decides which code
    // comes back.
    auto buffer = Dc(1, 0);
    EXPECT_FALSE(Add(engine, buffer.get())) << c.name;
    EXPECT_EQ(code, c.code) << c.name;
    EXPECT_EQ(Narrow(errors), std::vector<std::string>{c.text}) << c.name;
    EXPECT_TRUE(engine.GetModules().empty()) << c.name;
    EXPECT_FALSE(engine.HasWork()) << c.name;
  }
}

TEST_F(EngineTest, AnUnknownTypeGetsCodeOne) {
  MeasEngine engine(context, Factory());
  engine.Open(nullptr);
  // A buffer can be made for this type, so the refusal comes from the engine, which has no way to
  // measure it.
  auto buffer = OfType(1, kMeasIrTemperature, 0);
  ASSERT_NE(buffer, nullptr);
  EXPECT_FALSE(Add(engine, buffer.get()));
  EXPECT_EQ(code, 1u);
  // Lower case, unlike entry 1 of the buffer error texts: this message is not taken from that
  // list.
  EXPECT_EQ(Narrow(errors), std::vector<std::string>{"unknown data type"});
}

TEST_F(EngineTest, ATachoWithMorePulsesPerRotationIsRefused) {
  instrument.boards[0].run.trigger = kSpeedModeTacho;
  TachoSensor tacho = *instrument.boards[0].GetTachoSensor();
  tacho.pulsesPerRotation = 2.0f;
  instrument.SetTachoSensor(0, &tacho);
  MeasEngine engine(context, Factory());
  engine.Open(nullptr);
  instrument.boards[0].run.trigger = kSpeedModeTacho;  // Open resets the run-time blocks from the setups
  auto buffer = Dc(1, 0);
  EXPECT_FALSE(Add(engine, buffer.get()));
  EXPECT_TRUE(Contains(Narrow(errors), "Tacho pulses per rotation not equal 1.")) << Narrow(errors).size();
  // The refusal comes before a module is asked for.
  EXPECT_TRUE(made.empty());
}

// Calls AttachProcessor directly, past the checks of AddBuffer, with a processor whose channel
// lies on no board: 40 / 4 = 10, while the fixture has only entry 0.
TEST_F(EngineTest, AProcessorWithoutABoardIsRefusedAsAnAssertion) {
  MeasEngine engine(context, Factory());
  engine.Open(nullptr);
  auto buffer = Dc(1, 0);
  class Orphan : public pm::test::StubProcessor {
   public:
  };
  auto orphan = std::make_unique<Orphan>();
  const std::uint8_t beyond = 40;
  // Changed after the buffer is made, because Dc looks up the sensor of the channel it is given.
  buffer->GetMeasDef().SetChannel(&beyond);
  orphan->BindOutput(buffer.get(), 1, 0.0);
  // AttachProcessor is given a named pointer of the base type, so the derived pointer is moved
  // into one first.
  std::unique_ptr<DataProcessor> processor = std::move(orphan);
  EXPECT_FALSE(engine.AttachProcessor(processor, code, errors, warnings));
  ASSERT_EQ(errors.size(), 1u);
  // Compared as a whole, the number included, so any change to the engine's message has to be
  // repeated here.
  EXPECT_EQ(Narrow(errors)[0], "null pModul, file: MeasEngine, line: 959");
}

TEST_F(EngineTest, CloseOnAClosedEngineOnlyLogsItsTwoLines) {
  // The capture starts before the engine is made, so the exact comparison also shows that making
  // the engine logs nothing.
  pm::test::MainLogCapture log;
  MeasEngine engine(context, Factory());
  engine.Close();
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"MeasEngine close begin", "MeasEngine close end"}));
}

TEST_F(EngineTest, PauseActsOnlyWithoutHardwareBoards) {
  for (bool hardware : {false, true}) {
    made.clear();
    instrument.boards[0].sourceKind = kSourceMath;
    MeasEngine engine(context, Factory());
    engine.Open(nullptr);
    auto buffer = Dc(1, 0);
    ASSERT_TRUE(Add(engine, buffer.get()));
    // Switched only after the buffer is added, so both rounds have the same module and Pause has
    // to look at the kind of the boards at the time of the call.
    instrument.boards[0].sourceKind = hardware ? kSourceHardware : kSourceMath;
    engine.Pause();
    EXPECT_EQ(engine.IsPaused(), !hardware);
    EXPECT_EQ(made[0]->paused, !hardware);
    // Stop also lifts the pause: in the math round both flags go from true back to false.
    engine.Stop(0, true);
    EXPECT_FALSE(made[0]->paused);
    EXPECT_FALSE(engine.IsPaused());
    EXPECT_TRUE(made[0]->lastGraceful);
  }
}

// Opening a measurement clears the long-term averaging backups that other measurements left behind
// long ago, and keeps those of the measurement being opened.
TEST_F(EngineTest, OpenDeletesOldBackupsOfOtherMeasurements) {
  // Static because AppPaths is global and keeps this folder after the test ends; a folder removed
  // with the test would leave later ones with a dead path.
  static pm::test::TempDir work;
  if (AppPaths::Get().DataDir.empty()) {
    AppPaths::Init(CString(work.wpath().c_str()));
  }
  const std::wstring wfolder = AppPaths::Get().GetAveragingPath();
  const std::string folder(wfolder.begin(), wfolder.end());
  // The result is ignored, since the folder may exist already.
  mkdir(folder.c_str(), 0755);
  const std::string other = folder + "/other_1_2.bck";
  const std::string own = folder + "/route_A_1_2.bck";
  for (const std::string& path : {other, own}) {
    pm::test::WriteFileBytes(path, "x");
    // Access and modification time are both set, and only after the file is written, because
    // writing would make it new again.
    timespec times[2] = {{946684800, 0}, {946684800, 0}};  // year 2000
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }
  MeasEngine engine(context, Factory());
  auto conditions = std::make_shared<InitConditions>();
  // The name of the own backup begins with this text. Both files are equally old, so the name
  // alone decides which one stays.
  conditions->text = CString(L"route_A");
  EXPECT_TRUE(engine.Open(conditions));
  EXPECT_FALSE(m7100::exists(std::wstring(other.begin(), other.end())));
  EXPECT_TRUE(m7100::exists(std::wstring(own.begin(), own.end())));
  // The folder may be shared with later tests, so the surviving file is removed by hand.
  std::remove(own.c_str());
}

// An output board attached to the engine gets the script's definitions, the buffers (the
// binary inputs apart), its initialisation and the health of the instrument's boards.
TEST_F(EngineTest, AnAttachedOutputBoardGetsDefinitionsBuffersAndBoardHealth) {
  MeasEngine engine(context, Factory());
  engine.Open(nullptr);
  SerialComSettings noPort;
  auto owned = std::make_unique<OnlineBoard>(1, noPort, OnlineBoardIo());
  // The engine takes ownership below, so the reference is taken first; it is valid only while the
  // engine keeps the board.
  OnlineBoard& board = *owned;
  engine.AddOnlineBoard(std::move(owned));
  OrnatChannelEntry loop;
  loop.enabled = 1;
  loop.loopIndex = 0;
  // The id of the buffer made further down. The loop is handed over first and gets its buffer when
  // the one with this id is added.
  loop.sourceId = 11;
  engine.SetOnlineLoops({loop});
  ExtensionEntry relay;
  relay.relay = 0;
  engine.SetOnlineRelays({relay});

  auto measured = Dc(11, 0);
  ProjectItem& item = measured->GetItem();
  item.extensionFlag = 1;
  // With the other limits at the largest double, 5.0 is the only one that an ordinary value can
  // reach.
  for (double& t : item.extension.thresholds.limits) t = std::numeric_limits<double>::max();
  item.extension.thresholds.limits[1] = 5.0;
  RelayAssignment assignment;
  assignment.relay = 0;
  assignment.zoneFlags[2] = 1;
  item.extension.relays = {assignment};
  // A binary input is kept apart in binaryInputs, so the single loop stays with the measured
  // buffer.
  auto input = OfType(12, kMeasBinary, 3);
  ASSERT_TRUE(Add(engine, measured.get()));
  ASSERT_TRUE(Add(engine, input.get())) << Narrow(errors).size();
  EXPECT_EQ(board.binaryInputs().entries().size(), 1u);
  ASSERT_EQ(board.loops().size(), 1u);
  EXPECT_EQ(board.loops()[0].buffer, measured.get());
  // Adding buffers does not initialise the output board; the flag changes only with
  // EndInitialisation.
  EXPECT_EQ(board.status().initialised, 0);
  ASSERT_TRUE(engine.EndInitialisation(errors, 0));
  EXPECT_EQ(board.status().initialised, 1);
  ASSERT_EQ(board.relays().relays().size(), 1u);  // it got its alarm, so it stays
  EXPECT_EQ(board.relays().relays()[0]->alarms().size(), 1u);

  EXPECT_TRUE(board.measBoardsFine());
  // No engine call lies between a change of the status and the check, so the board must read the
  // current state of the instrument each time. An ICP error and a board error each suffice to make
  // it false.
  instrument.boards[0].status.SetIcpError(0, true);
  EXPECT_FALSE(board.measBoardsFine());
  instrument.boards[0].status.SetIcpError(0, false);
  instrument.boards[0].status.SetError(BoardStatus::kErrRate, 0, CString(L"rate"));
  EXPECT_FALSE(board.measBoardsFine());
  instrument.boards[0].status.SetOk();
  EXPECT_TRUE(board.measBoardsFine());
  engine.Close();
}

// With on-line debugging on, the loops share one "loops.log" family of 100 000-line files;
// a second hand-over of loops keeps the log the first loops write to.
TEST_F(EngineTest, TheLoopsLogIsMadeOnceWithLargeFiles) {
  static pm::test::TempDir work;
  if (AppPaths::Get().DataDir.empty()) {
    AppPaths::Init(CString(work.wpath().c_str()));
  }
  const std::wstring wfolder = AppPaths::Get().LogDir;
  const std::string folder(wfolder.begin(), wfolder.end());
  const auto removeLogs = [&folder] {
    for (const char* name : {"/loops_(1).log", "/loops_(2).log"}) std::remove((folder + name).c_str());
  };
  // Also run at the start, because a second file left by an earlier run would make the last check
  // fail.
  removeLogs();
  const int level = MainLog.GetLevel();
  MainLog.SetLevel(1);
  MeasEngine engine(context, Factory());
  engine.Open(nullptr);
  SerialComSettings noPort;
  auto owned = std::make_unique<OnlineBoard>(1, noPort, OnlineBoardIo());
  OnlineBoard& board = *owned;
  engine.AddOnlineBoard(std::move(owned));
  OrnatChannelEntry first;
  first.loopIndex = 0;
  first.valueHigh = 10.0;
  // A copy of the first entry with another index, so the board gets two loops that otherwise have
  // the same settings.
  OrnatChannelEntry second = first;
  second.loopIndex = 1;
  // The empty list comes first, so the log has to work out whether it is made by the first or a
  // later call; the following calls then grow the list from one loop to two.
  engine.SetOnlineLoops({});
  engine.SetOnlineLoops({first});
  engine.SetOnlineLoops({first, second});
  // Restored before the first assertion: a failing ASSERT leaves the test at once and would
  // otherwise keep the global level changed for later tests.
  MainLog.SetLevel(level);
  ASSERT_EQ(board.loops().size(), 2u);
  Logger* log = board.loops()[0].logger;
  ASSERT_NE(log, nullptr);
  EXPECT_EQ(board.loops()[1].logger, log);
  // One line more than 10 000, so a limit of that size would have started the second file, while
  // 100 000 keeps everything in the first.
  for (int line = 0; line < 10001; ++line) log->WriteLog(0, L"loop line %d", line);
  EXPECT_TRUE(m7100::exists(wfolder + L"/loops_(1).log"));
  EXPECT_FALSE(m7100::exists(wfolder + L"/loops_(2).log"));
  engine.Close();
  removeLogs();
}

}  // namespace
