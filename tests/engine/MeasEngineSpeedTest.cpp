// Speed sources of a measurement: made once per distinct parameter, wired to the board device whose samples
// they need, refused with a log line where the parameter does not fit.

#include <gtest/gtest.h>

#include <algorithm>

#include "EngineDoubles.h"
#include "analysis/speed/SpeedSource.h"
#include "analysis/speed/SpeedSourceAcSignal.h"
#include "analysis/speed/SpeedSourceSelfDetection.h"
#include "boards/Instrument.h"
#include "buffers/DataBufferFactory.h"
#include "core/MainLogCapture.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "datamodel/sensors/SpeedSourceParam.h"
#include "engine/EngineState.h"
#include "engine/MeasEngine.h"
#include "engine/SpeedSourceSinks.h"
#include "files/ProjectItem.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsMessages.h"

namespace {

using pm::test::ModulDouble;

// A parameter that claims a kind's code without being of its class, or a code of no kind.
class StrangeParam : public m7100::SpeedSourceParam {
 public:
  // The code passed here comes back from GetType unchanged, so a test can pair any number with
  // this class, such as 2 for a DC code or 12 for a code of no kind.
  explicit StrangeParam(std::uint32_t type) : type_(type) {}
  // The copy keeps the code but is again a StrangeParam, so cloning does not turn it into the
  // class its code claims.
  std::unique_ptr<SpeedSourceParam> Clone() const override { return std::make_unique<StrangeParam>(type_); }
  std::uint32_t GetType() const override { return type_; }
  bool IsDataCellOnly() const override { return false; }
  std::uint32_t GetPayloadSize() const override { return 0; }
  bool WriteChunk(m7100::Stream&) const override { return true; }
  bool ReadChunk(ChunkReader&) override { return true; }
  void ReadJson(const Json::Value&) override {}
  void WriteJson(Json::Value&) const override {}
  // Not equal even to itself, so a comparison through Equals cannot take it for a parameter seen
  // earlier.
  bool Equals(const SpeedSourceParam&) const override { return false; }

 private:
  std::uint32_t type_;
};

// Gives each test an open engine over two math boards with four AC and four DC channels each.
// Channel numbers run on across the boards: channel 6 is board 6 / 4 = 1, channel 6 % 4 = 2. Tests
// ask the engine for sources and then read the modules in made and the captured log to see what
// was wired.
class SpeedTest : public ::testing::Test {
 protected:
  SpeedTest() {
    g_TextsMessages.BindTexts();
    GetEngineState().Reset();
    instrument.InitCnt(2, 2);
    for (BoardConfig& board : instrument.boards) {
      board.sourceKind = kSourceMath;
    }
    limits.acChannelCount = 8;
    limits.dcChannelCount = 8;
    limits.boardCount = 2;
    // The context holds addresses of members, so the instrument, globals and limits must stay in
    // place as long as the engine uses them.
    context = {&instrument, &globals, &limits};
    engine = std::make_unique<MeasEngine>(context, [this](const ProcessorSetupContext&) {
      auto modul = std::make_unique<ModulDouble>(nullptr);
      // The raw pointer is noted before the return hands ownership to the engine; afterwards the
      // test has no other way to reach the double.
      made.push_back(modul.get());
      return modul;
    });
    engine->Open(nullptr);
  }

  // Compares whole lines, not parts of them. The capture keeps collecting for the length of a
  // test, so a line logged by an earlier step also counts; a check is only meaningful where no
  // earlier step logs the same text.
  bool Logged(const std::string& text) const {
    const auto lines = log.Lines();
    return std::find(lines.begin(), lines.end(), text) != lines.end();
  }

  pm::test::MainLogCapture log;
  Instrument instrument;
  InstrumentGlobals globals;
  MeasDefLimits limits;
  ProcessorSetupContext context;
  // Not owned: an entry may be used only while the engine keeps its module.
  std::vector<ModulDouble*> made;
  // Declared last and so destroyed first, while the instrument, the context and the list that its
  // factory writes to still exist.
  std::unique_ptr<MeasEngine> engine;
};

// The second parameter is a separate object with the same content, so the sharing has to go by
// value and not by address. One module with one block sink shows that the second request did not
// connect the source again.
TEST_F(SpeedTest, EqualAcSignalParametersShareOneSourceConnectedOnce) {
  m7100::SpeedSourceAcSignalParam first;
  first.channel = 6;  // board 1, channel 2
  m7100::SpeedSourceAcSignalParam second = first;
  auto a = engine->CreateSpeedSource(&first, true);
  auto b = engine->CreateSpeedSource(&second, true);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(engine->GetSpeedSources().size(), 1u);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0]->GetBoard(), &instrument.boards[1]);
  ASSERT_EQ(made[0]->blockSinks.size(), 1u);
  EXPECT_EQ(made[0]->blockSinks[0]->GetChannel(), 2);
  EXPECT_TRUE(Logged("MeasEngine::CreateSpeedSource AC SIGNAL: acChannel = 6, addr = 1, modulChannel = 2"));
  EXPECT_TRUE(Logged("MeasEngine::CreateSpeedSource: already created"));
  EXPECT_EQ(engine->GetPositions(), (std::vector<int>{0}));  // both boards sit at position 0
}

// Channel 5 is board 5 / 4 = 1, channel 5 % 4 = 1. A DC source is attached as a channel sink,
// unlike the AC signal source, which takes blocks.
TEST_F(SpeedTest, ADcSourceListensToItsChannelOnItsBoard) {
  m7100::SpeedSourceDcParam param;
  param.channel = 5;
  auto source = engine->CreateSpeedSource(&param, false);
  ASSERT_NE(source, nullptr);
  ASSERT_EQ(made.size(), 1u);
  ASSERT_EQ(made[0]->channelSinks.size(), 1u);
  EXPECT_EQ(made[0]->channelSinks[0]->GetChannel(), 1);
  EXPECT_TRUE(Logged("MeasEngine::CreateSpeedSource DC: dcChannel = 5, addr = 1, modulChannel = 1"));
}

// Channel 13 falls on board 13 / 4 = 3, while the table holds boards 0 and 1. The caller still
// gets a source, so a result that is not null does not prove a connection; only the log line tells
// the difference.
TEST_F(SpeedTest, ADcChannelBeyondTheBoardsGivesAnUnconnectedSource) {
  m7100::SpeedSourceDcParam param;
  param.channel = 13;  // board 3 does not exist
  auto source = engine->CreateSpeedSource(&param, false);
  EXPECT_NE(source, nullptr);
  EXPECT_TRUE(made.empty());
  EXPECT_TRUE(Logged("MeasEngine::CreateSpeedSource error: hw module not found"));
}

// The line-frequency source is a second entry in the list but listens through the AC signal source
// made before it, so the module still has a single block sink.
TEST_F(SpeedTest, ALineFrequencySourceReusesTheAcSignalSourceOfItsChannel) {
  m7100::SpeedSourceAcSignalParam pulses;
  pulses.channel = 1;
  auto acSource = engine->CreateSpeedSource(&pulses, true);
  m7100::SpeedSourceSelfDetectionLineFreqParam line;
  line.lineFreqChannel = 1;
  auto source = std::dynamic_pointer_cast<SignalAnalysis::SpeedSourceSelfDetectionLineFreq>(
      engine->CreateSpeedSource(&line, true));
  ASSERT_NE(source, nullptr);
  // The line source is brought to the base type first, so that both sides of the comparison are
  // pointers of the same type.
  EXPECT_EQ(std::static_pointer_cast<SignalAnalysis::SpeedSource>(source->GetLineSource()), acSource);
  EXPECT_EQ(engine->GetSpeedSources().size(), 2u);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0]->blockSinks.size(), 1u);
}

TEST_F(SpeedTest, RefusedParametersGiveNothingWithTheirLogLines) {
  struct Case {
    const char* name;
    std::unique_ptr<m7100::SpeedSourceParam> param;
    bool cellOnly;
    const char* line;
  };
  // Filled with push_back because each case owns its parameter through a unique_ptr and cannot be
  // copied out of an initializer list.
  std::vector<Case> cases;
  cases.push_back({"common speed", std::make_unique<m7100::SpeedSourceCommonParam>(), false,
                   "MeasEngine::CreateSpeedSource COMMON"});
  cases.push_back({"data-cell kind for a board", std::make_unique<m7100::SpeedSourceSelfDetectionValueParam>(),
                   false, "MeasEngine::CreateSpeedSource error: trying to create forbidden data cell only speed source"});
  auto other = std::make_unique<m7100::SpeedSourceOtherCellParam>();
  // No buffer is added in this test, so this id, like every other, finds none.
  other->sourceId = 77;
  cases.push_back({"other cell without its buffer", std::move(other), true,
                   "MeasEngine::CreateSpeedSource error: speed source buffer not found"});
  cases.push_back({"unknown code", std::make_unique<StrangeParam>(12), true,
                   "MeasEngine::CreateSpeedSource UNKNOWN SPEED SOURCE"});
  // This and the next two cases carry a known code on the wrong class: the engine has to check the
  // class as well before it reads fields of the parameter.
  cases.push_back({"DC code of another class", std::make_unique<StrangeParam>(2), true,
                   "MeasEngine::CreateSpeedSource error: uncompatible params for dc speed source"});
  cases.push_back({"spectrum code of another class", std::make_unique<StrangeParam>(4), true,
                   "MeasEngine::CreateSpeedSource error: uncompatible params for ac signal speed source"});
  cases.push_back({"other-cell code of another class", std::make_unique<StrangeParam>(9), true,
                   "MeasEngine::CreateSpeedSource error: uncompatible params for other cell speed source"});
  // The expected lines all differ, so no case can pass on the line expected of an earlier one,
  // although the log is not cleared in between.
  for (Case& c : cases) {
    EXPECT_EQ(engine->CreateSpeedSource(c.param.get(), c.cellOnly), nullptr) << c.name;
    EXPECT_TRUE(Logged(c.line)) << c.name;
  }
  EXPECT_EQ(engine->CreateSpeedSource(nullptr, true), nullptr);
  // A refusal leaves nothing behind: neither an entry in the list nor a module made on the way.
  EXPECT_TRUE(engine->GetSpeedSources().empty());
  EXPECT_TRUE(made.empty());
}

// Four requests give three sources, because the value parameter is asked for twice. Its second
// request has the other flag and still gets the first source, so the flag is not part of what
// makes a source distinct.
TEST_F(SpeedTest, TheKindsWithoutBoardSamplesAreMadeAndShared) {
  m7100::SpeedSourceValueParam value;
  value.value = 24.5;
  m7100::SpeedSourceNoSpeedParam none;
  m7100::SpeedSourceSelfDetectionIntervalParam interval;
  interval.maxSpeed = 60.0;
  auto v = engine->CreateSpeedSource(&value, false);
  ASSERT_NE(v, nullptr);
  EXPECT_DOUBLE_EQ(v->GetSpeed(0), 24.5);
  EXPECT_NE(engine->CreateSpeedSource(&none, false), nullptr);
  EXPECT_NE(engine->CreateSpeedSource(&interval, true), nullptr);
  EXPECT_EQ(engine->CreateSpeedSource(&value, true), v);
  EXPECT_EQ(engine->GetSpeedSources().size(), 3u);
  EXPECT_TRUE(Logged("MeasEngine::CreateSpeedSource VALUE"));
  EXPECT_TRUE(Logged("MeasEngine::CreateSpeedSource NO SPEED"));
  EXPECT_TRUE(made.empty());
}

// The buffer is registered under id 31 and given a speed before the source is made, so the source
// must find the buffer by id and read what it already holds. The result is the header's speed
// times the gear coefficient: 12.5 x 2.0 = 25.0.
TEST_F(SpeedTest, AnOtherCellSourceFollowsTheBufferOfItsId) {
  ProjectItem item;
  item.MakeMeasurement();
  item.id = 31;
  MeasDef& def = item.node.measurement.definition;
  ASSERT_TRUE(def.SetType(kMeasDc));
  const std::uint8_t channel = 0;
  def.SetChannel(&channel);
  // Works on a copy: the changed sensor takes effect only when SetDcSensor hands it back.
  DcSensor sensor = *instrument.GetDcSensor(0);
  sensor.unit = def.GetUnitOrDefault();
  instrument.SetDcSensor(0, &sensor);
  auto buffer = m7100::CreateDataBufferForItem(&item, nullptr);
  std::uint32_t code = 0;
  std::vector<CString> errors;
  std::vector<CString> warnings;
  ASSERT_TRUE(engine->AddBuffer(buffer.get(), nullptr, code, errors, warnings));
  m7100::SpeedSourceOtherCellParam param;
  param.sourceId = 31;
  param.gearCoef = 2.0;
  MeasHeader header;
  header.Clear();
  header.speed = 12.5;
  // The lock is held around NewData and released before the source is asked for.
  buffer->Lock();
  buffer->NewData(header, true, true);
  buffer->Unlock();
  auto source = engine->CreateSpeedSource(&param, true);
  ASSERT_NE(source, nullptr);
  EXPECT_DOUBLE_EQ(source->GetSpeed(0), 25.0);
}

// The pointer in before keeps the old source alive across Close, so its address cannot be given to
// the new one and the inequality below is reliable.
TEST_F(SpeedTest, CloseEmptiesTheListSoANewMeasurementMakesItsOwnSources) {
  m7100::SpeedSourceAcSignalParam param;
  param.channel = 2;
  auto before = engine->CreateSpeedSource(&param, true);
  ASSERT_NE(before, nullptr);
  engine->Close();
  EXPECT_TRUE(engine->GetSpeedSources().empty());
  engine->Open(nullptr);
  auto after = engine->CreateSpeedSource(&param, true);
  EXPECT_NE(after, before);
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[1]->blockSinks.size(), 1u);  // wired to the new measurement's module
}

TEST_F(SpeedTest, ABoardSpeedParameterFeedsTheModulesSpeedAndADataCellKindIsRefused) {
  struct Case {
    const char* name;
    std::unique_ptr<m7100::SpeedSourceParam> param;
    bool created;
  };
  std::vector<Case> cases;
  auto value = std::make_unique<m7100::SpeedSourceValueParam>();
  value->value = 30.0;
  cases.push_back({"value", std::move(value), true});
  cases.push_back({"self detection", std::make_unique<m7100::SpeedSourceSelfDetectionIntervalParam>(), false});
  for (Case& c : cases) {
    // Emptied before Close so that no pointer to a module of the previous round stays in the list,
    // and so that index 0 is this round's module.
    made.clear();
    engine->Close();
    engine->Open(nullptr);
    ProjectItem item;
    item.MakeMeasurement();
    item.id = 3;
    MeasDef& def = item.node.measurement.definition;
    ASSERT_TRUE(def.SetType(kMeasDc));
    const std::uint8_t channel = 0;
    def.SetChannel(&channel);
    DcSensor sensor = *instrument.GetDcSensor(0);
    sensor.unit = def.GetUnitOrDefault();
    instrument.SetDcSensor(0, &sensor);
    auto buffer = m7100::CreateDataBufferForItem(&item, nullptr);
    std::uint32_t code = 0;
    std::vector<CString> errors;
    std::vector<CString> warnings;
    ASSERT_TRUE(engine->AddBuffer(buffer.get(), nullptr, code, errors, warnings)) << c.name;
    // Has to be in the setup before EndInitialisation, which makes the source from it.
    instrument.boards[0].setup.speedSource = c.param->Clone();
    ASSERT_TRUE(engine->EndInitialisation(errors, 0)) << c.name;
    // Taken away before the sink is checked, so the speeds read below come from the source already
    // made and not from the setup.
    instrument.boards[0].setup.speedSource.reset();
    ASSERT_EQ(made.size(), 1u) << c.name;
    ASSERT_EQ(made[0]->dcSinks.size(), 1u) << c.name;
    auto* sink = dynamic_cast<ModulSpeedSink*>(made[0]->dcSinks[0].get());
    ASSERT_NE(sink, nullptr) << c.name;
    // The sink is attached in both cases; a refused parameter only leaves it without a source.
    EXPECT_EQ(sink->GetSource() != nullptr, c.created) << c.name;
    EXPECT_TRUE(Logged(c.created ? "MeasEngine::EndInitialisation: Speed source created."
                                 : "MeasEngine::EndInitialisation: Speed source not created."))
        << c.name;
    bool flag = true;
    // Asks for four samples without handing over any sample buffers. The sink gives one speed per
    // sample: four times 30.0 with the value source, four times 0.0 without a source.
    sink->FillBlock(false, nullptr, nullptr, 4, flag);
    EXPECT_EQ(sink->GetSpeeds(), std::vector<double>(4, c.created ? 30.0 : 0.0)) << c.name;
  }
}

}  // namespace
