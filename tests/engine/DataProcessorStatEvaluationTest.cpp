/*
 * Drives the severity and long-term-average processors from a static source value published by
 * hand, and checks the value, header, levels and engine state that come out. The outputs sit in a
 * BufferTable under an id and name their source by its id; a processor is bound to its output
 * first and then takes over one published value with each UpdateProgress. The averaging engine and
 * its limits exist only after CreateLimits, so tests that look at them call it after binding. One
 * test takes the full Setup path instead of the short Bind, because the name of the backup file
 * depends on the start conditions handed over there.
 */
#include "engine/DataProcessorStatEvaluation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "analysis/averaging/LongTermAveragingLimits.h"
#include "boards/BoardTestHelpers.h"
#include "boards/Instrument.h"
#include "buffers/values/DataBufferStaticTrend.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "engine/DataProcessorLongTermAvg.h"
#include "settings/LongTermAvgSettings.h"
#include "engine/EvaluationTestHelpers.h"
#include "online/OnlineInterface.h"
#include "platform/base/TextCodec.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsMessages.h"

namespace {

using pm::test::BufferTable;
using pm::test::CellModul;
using pm::test::Result;
using pm::test::SourceStandIn;

// Buffer 1 is the one source of the severity outputs. The tests give each output in the table an
// id of its own, so several processors can be tried against the same source within one test.
class Severity : public ::testing::Test {
 protected:
  Severity() { source = static_cast<m7100::DataBufferStatic*>(table.Add(kMeasStat, 1)); }
  m7100::DataBufferStatic* Output(MeasType type, std::uint32_t id) {
    return static_cast<m7100::DataBufferStatic*>(table.AddEvaluation(type, id, 1));
  }
  // Publishes to the source and lets the processor pick the result up from there in a single
  // progress step. The buffer passed as out must be the one the processor was bound to, or the
  // value read back belongs to something else.
  double Evaluate(DataProcessor& processor, m7100::DataBufferStatic* out, double value, const Result& r = Result()) {
    pm::test::PublishValue(*source, value, r);
    processor.UpdateProgress();
    return out->GetValue();
  }
  BufferTable table;
  m7100::DataBufferStatic* source = nullptr;
};

// 1.5 against a level 3 of 3.0 is 1.5 / 3.0 x 100 = 50 %.
TEST_F(Severity, Severity1IsThePercentOfLevel3) {
  DataProcessorSeverity1 severity;
  auto* out = Output(kMeasSeverity1, 2);
  ASSERT_TRUE(pm::test::Bind(severity, out, table));
  EXPECT_DOUBLE_EQ(Evaluate(severity, out, 1.5), 50.0);
  ASSERT_NE(severity.GetEvaluationParams(), nullptr);
  EXPECT_DOUBLE_EQ(severity.GetEvaluationParams()->ref100, 3.0);
  // The RMS of a 141.42 mV sine at 100 mV per unit against the default 3.0.
  Result later;
  // One 100-ns tick later, so that the two results do not share a time stamp. 0.7071 / 3.0 x 100
  // is 23.57, and the tolerance is 1 % of that.
  later.time += 1;
  EXPECT_NEAR(Evaluate(severity, out, 0.7071, later), 23.57, 0.2357);
}

TEST_F(Severity, UndefinedInputsGiveUndefinedWithTheSourcesTime) {
  const double nan = std::nan("");
  // One cause per case: no averages, a reference level of zero, the undefined marker, a NaN, and a
  // quotient that overflows: 1e308 / 1e-10 lies beyond the largest double of about 1.8e308.
  const struct {
    double value;
    std::uint32_t averages;
    double ref100;
  } cases[] = {{1.5, 0, 3.0}, {1.5, 1, 0.0}, {m7100::UndefinedValue(), 1, 3.0}, {nan, 1, 3.0}, {1e308, 1, 1e-10}};
  std::uint32_t id = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " " << c.averages << " " << c.ref100);
    DataProcessorSeverity1 severity;
    auto* out = Output(kMeasSeverity1, id++);
    // Set before Bind, so that the processor finds the level of this case from its set-up on.
    out->GetMeasDef().settings.severity.ref100 = c.ref100;
    ASSERT_TRUE(pm::test::Bind(severity, out, table));
    Result r;
    // The id was already advanced above, so the first case adds 11. Each case has its own time,
    // which shows that the output took the time of this very result although its value is
    // undefined.
    r.time += id;
    r.averages = c.averages;
    EXPECT_FALSE(m7100::IsDefined(Evaluate(severity, out, c.value, r)));
    EXPECT_EQ(FileTimeToU64(out->GetHeader().time), r.time);
  }
}

TEST_F(Severity, Severity2AdaptsItsLevelsToTheSpeed) {
  // Level 1 in these rows is 0.022 x speed with the speed held between 10 and 50: 25 gives 0.55, 5
  // is treated like 10 (0.22) and 3000 like 50 (1.1). Levels 2 and 3 are both twice level 1, and
  // the percentage refers to level 3: 0.55 / 1.1 is 50 %.
  const struct {
    double speed;
    double level1, level2, level3;
    double value, percent;
  } cases[] = {{5.0, 0.22, 0.44, 0.44, 0.44, 100.0},   {10.0, 0.22, 0.44, 0.44, 0.22, 50.0},
               {25.0, 0.55, 1.1, 1.1, 0.55, 50.0},     {50.0, 1.1, 2.2, 2.2, 2.2, 100.0},
               {3000.0, 1.1, 2.2, 2.2, 1.1, 50.0}};
  std::uint32_t id = 20;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.speed);
    DataProcessorSeverity2 severity;
    auto* out = Output(kMeasSeverity2, id++);
    ASSERT_TRUE(pm::test::Bind(severity, out, table));
    Result r;
    r.time += id;
    r.speed = c.speed;
    EXPECT_NEAR(Evaluate(severity, out, c.value, r), c.percent, 1e-9);
    // Valid only after Evaluate, since the levels follow from the speed of the result just taken.
    // They live in the processor's private definition, and GetEvaluationParams hands out the
    // address of exactly that copy.
    const SeveritySettings& levels = severity.GetPrivateDef().settings.severity;
    EXPECT_NEAR(levels.warning, c.level1, 1e-12);
    EXPECT_NEAR(levels.danger, c.level2, 1e-12);
    EXPECT_NEAR(levels.ref100, c.level3, 1e-12);
    EXPECT_EQ(severity.GetEvaluationParams(), &levels);
    // The output's own definition stays as it was.
    EXPECT_DOUBLE_EQ(out->GetMeasDef().settings.severity.ref100, 3.0);
  }
}

TEST_F(Severity, Severity2WithoutSpeedIsUndefinedAtTheLowestLevels) {
  DataProcessorSeverity2 severity;
  auto* out = Output(kMeasSeverity2, 30);
  // The factor scales the levels: the lowest level 1 of 0.22 becomes 2.0 x 0.22 = 0.44. It is
  // checked below although the value itself is undefined, so a missing speed still leaves a usable
  // set of levels.
  out->GetMeasDef().settings.severity.levelFactor = 2.0;
  ASSERT_TRUE(pm::test::Bind(severity, out, table));
  Result r;
  r.speed = 0.0;
  EXPECT_FALSE(m7100::IsDefined(Evaluate(severity, out, 1.0, r)));
  // Bit 0x80 of the output's status is set along with the undefined value; the mask leaves the
  // other bits open.
  EXPECT_EQ(out->GetHeader().status & 0x80u, 0x80u);
  EXPECT_NEAR(severity.GetPrivateDef().settings.severity.warning, 0.44, 1e-12);
}

// Records the levels handed to the on-line output.
class LevelCell : public OnlineCell {
 public:
  void write() override { ++writes; }
  // Keeps one entry per call, so the test sees both the level and how often it was handed over.
  void updateParam(const MeasDef& def) override { levels.push_back(def.settings.severity.ref100); }
  int writes = 0;
  std::vector<double> levels;
};

TEST_F(Severity, OnlineCellGetsTheNewLevelsAndTheFinalValue) {
  DataProcessorSeverity2 severity;
  auto* out = Output(kMeasSeverity2, 31);
  ASSERT_TRUE(pm::test::Bind(severity, out, table));
  // A local of the test, so the processor gets a pointer to it but must not delete it.
  LevelCell cell;
  severity.SetOnlineCell(&cell, nullptr);
  // One pair of zeros has to exist before the evaluation, because the result is read from element
  // 0. The 50 found there later can then only come from the processor.
  out->GetOnlineValues().assign(1, {0.0, 0.0});
  Result r;
  r.speed = 25.0;
  Evaluate(severity, out, 0.55, r);
  // At speed 25 level 3 becomes 1.1, announced once, and 0.55 / 1.1 gives the 50 % stored for the
  // on-line output.
  ASSERT_EQ(cell.levels.size(), 1u);
  EXPECT_NEAR(cell.levels[0], 1.1, 1e-12);
  EXPECT_EQ(cell.writes, 1);
  EXPECT_NEAR(out->GetOnlineValues()[0].first, 50.0, 1e-9);
}

// Source 5 is a spectrum and id 77 has no buffer at all. Both must fail in Bind, before a value is
// evaluated.
TEST_F(Severity, SourceMustBeAStaticValue) {
  table.AddSpectrum(5, 400, 400.0f);
  DataProcessorSeverity1 severity;
  auto* out = static_cast<m7100::DataBufferStatic*>(table.AddEvaluation(kMeasSeverity1, 40, 5));
  EXPECT_FALSE(pm::test::Bind(severity, out, table));
  DataProcessorSeverity1 missing;
  auto* out2 = static_cast<m7100::DataBufferStatic*>(table.AddEvaluation(kMeasSeverity1, 41, 77));
  EXPECT_FALSE(pm::test::Bind(missing, out2, table));
}

class LongTermAvg : public ::testing::Test {
 protected:
  LongTermAvg() {
    pm::test::WorkLayout();  // the backups go into a temporary work folder
    stat = static_cast<m7100::DataBufferStatic*>(table.Add(kMeasStat, 1));
    severityOut = static_cast<m7100::DataBufferStatic*>(table.AddEvaluation(kMeasSeverity1, 2, 1));
    EXPECT_TRUE(pm::test::Bind(severity, severityOut, table));
    // The root stands in for the processor of buffer 1 and supplies the threshold from which the
    // limits are derived.
    root.threshold = 0.9;
    modul.cells[stat] = &root;
    modul.cells[severityOut] = &severity;
  }
  // Brings an average to the point just before CreateLimits: output added, processor bound, module
  // known, speed context set. CreateLimits is left to the caller, so a test can change the
  // settings first or run without an engine.
  m7100::DataBufferStaticTrend* Average(DataProcessorLongTermAvg& average, std::uint32_t id, std::uint32_t source) {
    auto* out = dynamic_cast<m7100::DataBufferStaticTrend*>(table.AddEvaluation(kMeasLongTermAvg, id, source));
    EXPECT_NE(out, nullptr);
    EXPECT_TRUE(pm::test::Bind(average, out, table));
    average.SetModul(&modul);
    average.InitSpeedContext();
    return out;
  }
  BufferTable table;
  m7100::DataBufferStatic* stat = nullptr;
  m7100::DataBufferStatic* severityOut = nullptr;
  SourceStandIn root;
  DataProcessorSeverity1 severity;
  CellModul modul;
};

TEST_F(LongTermAvg, LimitsFromASeveritySourceOrTheRootThreshold) {
  // The chain here is 3 on 2 on 1, so the severity processor in the middle gets the module and
  // speed context as well before the limits are made.
  severity.SetModul(&modul);
  severity.InitSpeedContext();
  DataProcessorLongTermAvg onSeverity;
  Average(onSeverity, 3, 2);
  onSeverity.CreateLimits();
  ASSERT_NE(onSeverity.GetLimits(), nullptr);
  ASSERT_NE(onSeverity.GetEngine(), nullptr);
  // 0.9 x 100 / level 3 (3.0).
  EXPECT_NEAR(onSeverity.GetLimits()->GetValuePercent(), 30.0, 1e-12);
  // Directly on the static value there is no level to relate to, so the root's 0.9 stays as it is.
  DataProcessorLongTermAvg onStat;
  Average(onStat, 4, 1);
  onStat.CreateLimits();
  EXPECT_DOUBLE_EQ(onStat.GetLimits()->GetValuePercent(), 0.9);
  // The backup is named after the start conditions' text (here none) and the two ids.
  EXPECT_NE(onStat.GetEngine()->GetPath().find(L"_4_1.bck"), std::wstring::npos);
}

// The spans of the settings file reach the engine that CreateLimits makes, in 100-ns units.
TEST_F(LongTermAvg, TheEngineTakesTheSpansOfTheSettings) {
  // The settings are global to the test program. The destructor puts the defaults back even when
  // an ASSERT leaves the test early, so later tests do not inherit these spans.
  struct Restore {
    ~Restore() { GetLongTermAvgSettings() = LongTermAvgSettings(); }
  } restore;
  LongTermAvgSettings& spans = GetLongTermAvgSettings();
  // In seconds, and all different so that a mix-up would show. The first becomes the engine's
  // interval, 60 x 10,000,000 = 600,000,000 units, and the other three become blocks 0 to 2. They
  // must be set before CreateLimits.
  spans.interval1 = 60;
  spans.interval2 = 600;
  spans.interval3 = 7200;
  spans.interval4 = 86400;
  DataProcessorLongTermAvg average;
  Average(average, 7, 1);
  average.CreateLimits();
  ASSERT_NE(average.GetEngine(), nullptr);
  EXPECT_EQ(average.GetEngine()->GetInterval().duration, 600000000LL);
  EXPECT_EQ(average.GetEngine()->GetBlock(0).duration, 6000000000LL);
  EXPECT_EQ(average.GetEngine()->GetBlock(1).duration, 72000000000LL);
  EXPECT_EQ(average.GetEngine()->GetBlock(2).duration, 864000000000LL);
}

TEST(LongTermSpans, DefaultSecondsBecome100NanosecondUnits) {
  // 3600 x 10,000,000 is 36,000,000,000, already too large for 32 bits, so the product has to be
  // formed in 64 bits. Even the largest 32-bit number of seconds gives only about 4.3e16, well
  // within a signed 64-bit value.
  const auto setup = DataProcessorLongTermAvg::SetupFromSeconds(3600, 82800, 518400, 1814400, 0);
  EXPECT_EQ(setup.intervalDuration, 36000000000LL);
  EXPECT_EQ(setup.blockDurations[0], 828000000000LL);
  EXPECT_EQ(setup.blockDurations[1], 5184000000000LL);
  EXPECT_EQ(setup.blockDurations[2], 18144000000000LL);
  // The largest setting does not wrap.
  EXPECT_EQ(DataProcessorLongTermAvg::SetupFromSeconds(0xFFFFFFFFu, 1, 1, 1, 0).intervalDuration,
            static_cast<std::int64_t>(0xFFFFFFFFull * 10000000ull));
}

TEST_F(LongTermAvg, ValuesReachTheEngineAndUndefinedOnesArePublishedUndefined) {
  DataProcessorLongTermAvg average;
  auto* out = Average(average, 5, 1);
  average.CreateLimits();
  Result r;
  pm::test::PublishValue(*stat, 2.5, r);
  average.UpdateProgress();
  EXPECT_DOUBLE_EQ(out->GetValue(), 2.5);
  const auto count = average.GetEngine()->GetInterval().count;
  EXPECT_EQ(count, 1u);
  // One second later in 100-ns units.
  r.time += 10000000;
  pm::test::PublishValue(*stat, m7100::UndefinedValue(), r);
  average.UpdateProgress();
  EXPECT_FALSE(m7100::IsDefined(out->GetValue()));
  EXPECT_EQ(average.GetEngine()->GetInterval().count, count);  // not averaged
  // The engine's status record is published with every value.
  StaticValues expected;
  // Taken after the last UpdateProgress, so it is the state that the published record must equal,
  // including the undefined value that left the count alone.
  average.GetEngine()->GetStatus(expected);
  EXPECT_TRUE(out->GetStaticValues() == expected);
}

// Without CreateLimits there is no engine; the source's 1.25 then passes straight through to the
// output.
TEST_F(LongTermAvg, WithoutAnEngineTheValueIsStillPublished) {
  DataProcessorLongTermAvg average;
  auto* out = Average(average, 6, 1);
  pm::test::PublishValue(*stat, 1.25);
  average.UpdateProgress();
  EXPECT_DOUBLE_EQ(out->GetValue(), 1.25);
  EXPECT_EQ(average.GetEngine(), nullptr);
}

}  // namespace

namespace {

// Through the common set-up, with start conditions whose text for the output id holds separators: the
// backup stays one file in the averaging folder.
TEST(LongTermAvgSetup, BackupNameIsPlainWhateverTheConditionsText) {
  pm::test::WorkLayout();
  Instrument instrument;
  instrument.InitCnt(1, 1);
  InstrumentGlobals globals;
  MeasDefLimits limits;
  g_TextsMessages.BindTexts();
  const ProcessorSetupContext context{&instrument, &globals, &limits};
  BufferTable table;
  table.Add(kMeasStat, 1, [](MeasDef& def) {
    const std::uint8_t channel = 0;
    def.SetChannel(&channel);
  });
  auto* out = table.AddEvaluation(kMeasLongTermAvg, 8, 1);
  auto conditions = std::make_shared<InitConditions>();
  // The table of texts is optional and must exist before an entry is written. Key 8 is the id of
  // the output, whose text goes into the file name.
  conditions->table.texts.emplace();
  (*conditions->table.texts)[8] = CString(L"../up/and\\back:x");
  DataProcessorLongTermAvg average;
  // Starts at a value other than 0, so the 0 expected below must have been written by Setup.
  std::uint32_t status = 77;
  std::vector<CString> errors;
  ASSERT_TRUE(average.Setup(context, out, &table, status, errors, nullptr, conditions))
      << (errors.empty() ? std::string() : pm::WideToUtf8(errors[0].GetString()));
  EXPECT_EQ(status, 0u);
  average.CreateLimits();
  ASSERT_NE(average.GetEngine(), nullptr);
  // filename() cuts at the last separator, so a slash kept from the text would change the parent
  // folder, which is compared last. A backslash is an ordinary character on POSIX systems and is
  // therefore looked for in the name itself.
  const std::filesystem::path path(average.GetEngine()->GetPath());
  const std::string file = path.filename().string();
  EXPECT_EQ(file.find('/'), std::string::npos);
  EXPECT_EQ(file.find('\\'), std::string::npos);
  EXPECT_NE(file.find("_8_1.bck"), std::string::npos);
  EXPECT_EQ(path.parent_path().filename().string(), "Averaging");
}

}  // namespace
