// The measurement thread over module doubles: which board loops run at which multiplexer position, and when
// the measurement ends by itself.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "EngineDoubles.h"
#include "boards/Instrument.h"
#include "buffers/DataBufferFactory.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "engine/EngineState.h"
#include "engine/MeasEngine.h"
#include "files/ProjectItem.h"
#include "online/OnlineBoard.h"
#include "online/OnlineInterface.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsMessages.h"

namespace {

using pm::test::ModulDouble;
using pm::test::ModulJournal;
using pm::test::MultiplexerDouble;

// Polls until the engine's thread has ended; false when it still runs after a minute.
bool WaitForEnd(const MeasEngine& engine) {
  for (int i = 0; i < 6000 && engine.IsThreadAlive(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return !engine.IsThreadAlive();
}

class OnlineBoardDouble : public OnlineBoard {
 public:
  explicit OnlineBoardDouble(ModulJournal* journal) : journal_(journal) {}
  void Lock() override {}
  void Unlock() override {}
  void requestUpdate() override { journal_->Add("update"); }

 private:
  ModulJournal* journal_;
};

class ThreadTest : public ::testing::Test {
 protected:
  ThreadTest() {
    g_TextsMessages.BindTexts();
    GetEngineState().Reset();
  }

  // physical boards per position and total entries; entry j at position j / physical.
  void Boards(int physical, int total, std::int32_t kind = kSourceMath) {
    instrument.InitCnt(physical, total);
    limits.acChannelCount = 4 * total;
    limits.dcChannelCount = 4 * total;
    limits.boardCount = total;
    for (BoardConfig& board : instrument.boards) {
      board.sourceKind = kind;
    }
    context = {&instrument, &globals, &limits};
    engine = std::make_unique<MeasEngine>(context, [this](const ProcessorSetupContext&) {
      auto modul = std::make_unique<ModulDouble>(&journal);
      const std::size_t i = made.size();
      modul->triggerMode = i < modes.size() ? modes[i] : 0;
      modul->loopsToDone = i < loops.size() ? loops[i] : 1;
      made.push_back(modul.get());
      return modul;
    });
    engine->SetMultiplexerFactory(
        [this]() -> std::unique_ptr<EngineMultiplexer> { return std::make_unique<MultiplexerDouble>(&journal); });
  }

  // A DC measurement on the first DC channel of each listed table entry.
  void Measure(const std::vector<int>& entries) {
    ASSERT_TRUE(engine->Open(nullptr));
    for (int entry : entries) {
      ProjectItem item;
      item.MakeMeasurement();
      item.id = static_cast<std::uint32_t>(buffers.size() + 1);
      MeasDef& def = item.node.measurement.definition;
      ASSERT_TRUE(def.SetType(kMeasDc));
      const auto channel = static_cast<std::uint8_t>(4 * entry);
      def.SetChannel(&channel);
      DcSensor sensor = *instrument.GetDcSensor(channel);
      sensor.unit = def.GetUnitOrDefault();
      instrument.SetDcSensor(channel, &sensor);
      buffers.push_back(m7100::CreateDataBufferForItem(&item, nullptr));
      std::uint32_t code = 0;
      std::vector<CString> errors;
      std::vector<CString> warnings;
      ASSERT_TRUE(engine->AddBuffer(buffers.back().get(), nullptr, code, errors, warnings));
    }
    std::vector<CString> errors;
    ASSERT_TRUE(engine->EndInitialisation(errors, 0));
  }

  Instrument instrument;
  InstrumentGlobals globals;
  MeasDefLimits limits;
  ProcessorSetupContext context;
  ModulJournal journal;
  std::vector<ModulDouble*> made;
  std::vector<int> modes;
  std::vector<int> loops;
  std::vector<std::unique_ptr<m7100::DataBuffer>> buffers;
  std::unique_ptr<MeasEngine> engine;
};

TEST_F(ThreadTest, OneBoardRunsOnePassAndEnds) {
  Boards(1, 1);
  Measure({0});
  ASSERT_TRUE(engine->Start());
  ASSERT_TRUE(WaitForEnd(*engine));
  EXPECT_EQ(journal.Take(), (std::vector<std::string>{"start 0"}));
  EXPECT_EQ(made[0]->starts, 1);
  EXPECT_GE(made[0]->stopAlls, 1);
  EXPECT_TRUE(made[0]->autoRestart);
  EXPECT_NE(made[0]->startTime, 0u);
  EXPECT_FALSE(engine->IsRunRequested());
  engine->Close();
}

TEST_F(ThreadTest, AnEngineWithoutModulesEndsAtOnce) {
  Boards(1, 1);
  ASSERT_TRUE(engine->Open(nullptr));
  EXPECT_FALSE(engine->HasWork());
  ASSERT_TRUE(engine->Start());
  EXPECT_TRUE(WaitForEnd(*engine));
  EXPECT_TRUE(journal.Take().empty());
}

TEST_F(ThreadTest, PlainModulesAtTwoAddressesVisitOnlyUnfinishedPositionsThenStop) {
  // Entries 0 and 1 at position 0, entry 2 at position 1. The first module needs three loops, the second
  // one, the third two.
  Boards(2, 4, kSourceHardware);
  loops = {3, 1, 2};
  Measure({0, 1, 2});
  ASSERT_NE(engine->GetMultiplexer(), nullptr);
  EXPECT_TRUE(GetEngineState().multiplexerCycling);
  ASSERT_TRUE(engine->Start());
  ASSERT_TRUE(WaitForEnd(*engine));
  EXPECT_EQ(journal.Take(), (std::vector<std::string>{"select 0", "start 0", "start 1", "select 1", "start 2",
                                                      "select 0", "start 0", "select 1", "start 2", "select 0",
                                                      "start 0"}));
  for (ModulDouble* modul : made) {
    EXPECT_TRUE(modul->done);
    EXPECT_FALSE(modul->autoRestart);
  }
  engine->Close();
  EXPECT_FALSE(GetEngineState().multiplexerCycling);
}

TEST_F(ThreadTest, AContinuousModeGoesRoundRobinWithOneUpdatePerCycleUntilStopped) {
  Boards(1, 2, kSourceHardware);
  modes = {3, 0};
  Measure({0, 1});
  engine->AddOnlineBoard(std::make_unique<OnlineBoardDouble>(&journal));
  ASSERT_TRUE(engine->Start());
  while (made[0]->starts < 4) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  engine->Stop(0, true);
  ASSERT_TRUE(WaitForEnd(*engine));
  const std::vector<std::string> events = journal.Take();
  // select 0, start 0, select 1, start 1, update, select 0, start 0, ... : every wrap to position 0 follows
  // one update, and done modules keep being started.
  ASSERT_GE(events.size(), 12u);
  const std::vector<std::string> cycle{"select 0", "start 0", "select 1", "start 1", "update"};
  for (std::size_t i = 0; i + 1 < events.size(); ++i) {
    EXPECT_EQ(events[i], cycle[i % cycle.size()]) << i;
  }
  engine->Close();
}

}  // namespace

namespace {

TEST_F(ThreadTest, StopAndCloseTwiceAreHarmless) {
  Boards(1, 1);
  Measure({0});
  ASSERT_TRUE(engine->Start());
  engine->Stop(0, false);
  engine->Stop(0, false);
  ASSERT_TRUE(WaitForEnd(*engine));
  EXPECT_GE(made[0]->stops, 2);
  engine->Close();
  engine->Close();
  EXPECT_TRUE(engine->GetModules().empty());
  EXPECT_FALSE(engine->IsThreadAlive());
}

TEST_F(ThreadTest, StartWhileAThreadRunsWaitsForItThenStartsAnew) {
  Boards(1, 1);
  loops = {1000};  // never done: each pass starts the module again
  Measure({0});
  made[0]->holdLoop = true;  // the first pass lasts until released
  ASSERT_TRUE(engine->Start());
  while (made[0]->starts < 1) {
    std::this_thread::yield();
  }
  made[0]->holdLoop = false;
  // Clears the run request, waits for the first thread to collect its loop, and starts a second pass.
  ASSERT_TRUE(engine->Start());
  ASSERT_TRUE(WaitForEnd(*engine));
  EXPECT_EQ(made[0]->starts, 2);
  EXPECT_GE(made[0]->stopAlls, 2);
  engine->Close();
}

}  // namespace
