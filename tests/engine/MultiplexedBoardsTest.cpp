// Two software boards at two multiplexer addresses behind a multiplexer on a pseudo-terminal: the measurement
// thread selects each position ("MPX:<position>,<complement>;") before it starts the board there, and ends
// when both boards are done.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "analysis/FilterTestHelpers.h"
#include "analysis/filters/FilterCoefs.h"
#include "boards/FtdiDriver.h"
#include "boards/Instrument.h"
#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "common/SerialPeer.h"
#include "core/fs/AppPaths.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "engine/EngineState.h"
#include "engine/MeasEngine.h"
#include "files/ProjectItem.h"
#include "platform/usb/SoftwareBoard.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsMessages.h"

namespace {

// Sets up the software board, the serial peer that plays the multiplexer, and the instrument
// tables for two positions. The context holds pointers to instrument, globals and limits, so these
// are members and outlive an engine created in a test body.
class MultiplexedBoardsTest : public pm::test::SerialFixture {
 protected:
  void SetUp() override {
    SerialFixture::SetUp();
    g_TextsMessages.BindTexts();
    SetFilterCoefFolder(pm::test::CommittedCoefFolder());
    GetEngineState().Reset();
    // Registration comes before the load, which asks for the board by its library name.
    pm::RegisterSoftwareBoard();
    LoadFtdiDriver(pm::kSoftwareBoardLibrary);
    ASSERT_TRUE(IsFtdiDriverLoaded());
    // The software board is one shared object, so it is reset here and again in TearDown to keep
    // state from passing between tests.
    pm::SoftwareBoard::Get().Reset();
    pm::SoftwareBoard::Get().SetUnpaced(true);
    pm::SoftwareBoard::Get().AddBoard(0);
    peer = &AddPeer(5);
    // Must be the port number given to AddPeer, or the commands would not reach the peer. It is
    // set on the shared globals, not on the globals member that goes into the context.
    GetInstrumentGlobals().multiplexerPort = 5;
    GetInstrumentGlobals().remeasuring = false;
    // One physical board at two multiplexer positions: table entries 0 and 1.
    instrument.InitCnt(1, 2);
    limits.acChannelCount = 8;
    limits.dcChannelCount = 8;
    limits.boardCount = 2;
    context = {&instrument, &globals, &limits};
  }
  void TearDown() override {
    pm::SoftwareBoard::Get().Reset();
    UnloadFtdiDriver();
    SerialFixture::TearDown();
  }

  // A short time waveform on a global AC channel.
  std::unique_ptr<m7100::DataBuffer> Waveform(std::uint32_t id, std::uint8_t channel) {
    ProjectItem item;
    item.MakeMeasurement();
    item.id = id;
    MeasDef& def = item.node.measurement.definition;
    EXPECT_TRUE(def.SetType(kMeasTime));
    EXPECT_TRUE(def.SetChannel(&channel));
    const float low = 0.0f;
    const float high = 1000.0f;
    const std::int32_t samples = 1024;
    def.SetLowFrequency(&low);
    def.SetHighFrequency(&high);
    def.SetSampleCount(&samples);
    // Works on a copy that is written back below. The unit is taken from the definition so that
    // sensor and measurement agree.
    AcSensor sensor = *instrument.GetAcSensor(channel);
    sensor.unit = def.GetUnitOrDefault();
    sensor.sensitivity = 1.0f;
    sensor.icp = 0;
    instrument.SetAcSensor(channel, &sensor);
    return m7100::CreateDataBufferForItem(&item, nullptr);
  }

  pm::test::SerialPeer* peer = nullptr;
  Instrument instrument;
  InstrumentGlobals globals;
  MeasDefLimits limits;
  ProcessorSetupContext context;
};

TEST_F(MultiplexedBoardsTest, EachPositionIsSelectedBeforeItsBoardMeasures) {
  // Both buffers are declared before the engine, which receives raw pointers to them, so they are
  // destroyed after it.
  auto first = Waveform(1, 0);
  // Eight channels on two boards make four per board, so channel 0 belongs to position 0 and
  // channel 4 to position 1.
  auto second = Waveform(2, 4);
  MeasEngine engine(context);
  ASSERT_TRUE(engine.Open(std::make_shared<InitConditions>()));
  ASSERT_NE(engine.GetMultiplexer(), nullptr);
  for (m7100::DataBuffer* buffer : {first.get(), second.get()}) {
    std::uint32_t code = 99;
    std::vector<CString> errors;
    std::vector<CString> warnings;
    ASSERT_TRUE(engine.AddBuffer(buffer, nullptr, code, errors, warnings)) << code;
  }
  ASSERT_EQ(engine.GetModules().size(), 2u);
  EXPECT_EQ(engine.GetPositions(), (std::vector<int>{0, 1}));
  std::vector<CString> errors;
  ASSERT_TRUE(engine.EndInitialisation(errors, 0));
  EXPECT_TRUE(GetEngineState().multiplexerCycling);
  ASSERT_TRUE(engine.Start());
  // Polls for at most 600 times 100 ms, about a minute, so a thread that hangs fails the assertion
  // below instead of blocking the run. Taking and releasing all locks each round happens while the
  // thread is measuring.
  for (int i = 0; i < 600 && engine.IsThreadAlive(); ++i) {
    engine.LockAll();
    engine.UnlockAll();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_FALSE(engine.IsThreadAlive());
  engine.Close();
  EXPECT_TRUE(first->IsFinal());
  EXPECT_TRUE(second->IsFinal());
  std::vector<std::string> selections;
  for (const std::string& command : peer->Commands()) {
    // Searching backwards from index 0 can match only at the start, so this is a prefix test.
    if (command.rfind("MPX:", 0) == 0) {
      selections.push_back(command);
    }
  }
  // The complement is two hex digits: 0 gives ff and 1 gives fe. The exact list also shows that
  // each position was selected just once, in order.
  EXPECT_EQ(selections, (std::vector<std::string>{"MPX:0,ff;", "MPX:1,fe;"}));
  // Calling front on an empty list would be undefined, so this check has to stop the test first.
  ASSERT_FALSE(peer->Commands().empty());
  EXPECT_EQ(peer->Commands().front(), "INIT;");
}

}  // namespace
