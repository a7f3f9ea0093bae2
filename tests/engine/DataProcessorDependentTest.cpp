/*
 * Checks evaluations that take their input from other measurements' buffers instead of from the
 * signal streams. Small subclasses register their sources by id through AddSource, and Bind
 * connects them to an output and a table of buffers. UpdateProgress is then called by hand after
 * values are published, to see when an evaluation runs. For flags, trigger, speed use and root
 * lookup, a module maps each source buffer to the processor that fills it; SetModul and
 * InitSpeedContext have to come first, because they turn those buffers into source processors.
 */
#include "engine/DataProcessorDependent.h"

#include <gtest/gtest.h>

#include "core/values/ValueFunctions.h"
#include "engine/DataProcessorSpecEvaluation.h"
#include "engine/EvaluationTestHelpers.h"

namespace {

using pm::test::BufferTable;
using pm::test::CellModul;
using pm::test::Result;
using pm::test::SourceStandIn;

// An evaluation of two static sources that counts its evaluations.
class TwoSources : public DataProcessorDependent {
 public:
  bool AttachOutputBuffer(m7100::DataBuffer*, std::uint32_t&, std::vector<CString>&,
                          std::vector<CString>*) override {
    return true;
  }
  // The ids match the buffers the tests add to their tables; if source 1 cannot be added, source 2
  // is not tried.
  bool ResolveSources(m7100::IDataBufferById* buffers) override {
    return AddSource(1, buffers) != nullptr && AddSource(2, buffers) != nullptr;
  }
  void Evaluate() override { ++evaluations; }
  int evaluations = 0;
};

class EvaluationStep : public ::testing::Test {
 protected:
  EvaluationStep() {
    // Sources 1 and 2 and the output must be in the table before Bind, which resolves the sources
    // by id.
    a = static_cast<m7100::DataBufferStatic*>(table.Add(kMeasStat, 1));
    b = static_cast<m7100::DataBufferStatic*>(table.Add(kMeasStat, 2));
    out = table.Add(kMeasStat, 3);
    EXPECT_TRUE(pm::test::Bind(processor, out, table));
  }
  BufferTable table;
  m7100::DataBufferStatic* a = nullptr;
  m7100::DataBufferStatic* b = nullptr;
  m7100::DataBuffer* out = nullptr;
  TwoSources processor;
};

TEST_F(EvaluationStep, RunsOnceBothSourcesBringNewDataAndStampsThem) {
  Result first;
  pm::test::PublishValue(*a, 1.0, first);
  // The second source has published nothing: its newest time and count equal the all-zero start stamp.
  processor.UpdateProgress();
  EXPECT_EQ(processor.evaluations, 0);
  pm::test::PublishValue(*b, 2.0, first);
  processor.UpdateProgress();
  // Publishing the second source completes the pair, although the first one's data came before the
  // previous, fruitless call.
  EXPECT_EQ(processor.evaluations, 1);
  ASSERT_EQ(processor.GetStamps().size(), 2u);
  for (const auto& stamp : processor.GetStamps()) {
    // The stamps remember the time and average count each source had when it was evaluated; new
    // data is judged against them.
    EXPECT_EQ(stamp.time, first.time);
    EXPECT_EQ(stamp.averages, 1u);
  }
  EXPECT_TRUE(processor.IsBlockHold());
  // The same time and count again: no second evaluation; one source newer: still none.
  pm::test::PublishValue(*a, 1.0, first);
  pm::test::PublishValue(*b, 2.0, first);
  processor.UpdateProgress();
  EXPECT_EQ(processor.evaluations, 1);
  Result later;
  later.time += 10000000;
  pm::test::PublishValue(*a, 1.0, later);
  processor.UpdateProgress();
  // The first source is newer now, but the second still matches its stamp.
  EXPECT_EQ(processor.evaluations, 1);
  Result more = first;
  // Only the count grows while the time stays the same, and that is enough to be new. The first
  // source's later result is still waiting, so the pair is complete and the second evaluation
  // runs.
  more.averages = 2;
  pm::test::PublishValue(*b, 2.0, more);
  processor.UpdateProgress();
  EXPECT_EQ(processor.evaluations, 2);
}

TEST_F(EvaluationStep, ASourceWithoutTheNewDataFlagHoldsTheEvaluationBack) {
  pm::test::PublishValue(*a, 1.0);
  pm::test::PublishValue(*b, 1.0);
  b->Lock();
  // The flag is taken away by hand under the buffer's lock; time and count still look new, so the
  // flag alone holds the evaluation back.
  b->SetNewData(false);
  b->Unlock();
  processor.UpdateProgress();
  EXPECT_EQ(processor.evaluations, 0);
}

TEST(DependentStatus, FlagsFollowTheSourceProcessors) {
  BufferTable table;
  table.Add(kMeasStat, 1);
  table.Add(kMeasStat, 2);
  TwoSources processor;
  ASSERT_TRUE(pm::test::Bind(processor, table.Add(kMeasStat, 3), table));
  // Without source processors: done and ignored.
  EXPECT_TRUE(processor.UpdateStatus());
  EXPECT_TRUE(processor.IsDone());
  EXPECT_FALSE(processor.IsStopped());

  CellModul modul;
  SourceStandIn first;
  SourceStandIn second;
  modul.cells[table.GetDataBufferById(1)] = &first;
  modul.cells[table.GetDataBufferById(2)] = &second;
  processor.SetModul(&modul);
  processor.InitSpeedContext();
  ASSERT_EQ(processor.GetSourceProcessors().size(), 2u);
  // Done and ignored need both sources, stopped needs just one: in the second row one source is
  // not done and one not ignored, so neither flag is set, while in the third a single stopped
  // source stops the evaluation.
  const struct {
    bool done1, stopped1, ignored1, done2, stopped2, ignored2;
    bool done, stopped, ignored;
  } cases[] = {
      {true, false, true, true, false, true, true, false, true},
      {true, false, false, false, false, true, false, false, false},
      {false, true, true, false, false, true, false, true, true},
  };
  for (const auto& c : cases) {
    first.SetFlags(c.done1, c.stopped1, c.ignored1);
    second.SetFlags(c.done2, c.stopped2, c.ignored2);
    // Attached again in each round, after the sources' flags are set and before the combined ones
    // are read.
    processor.AttachToModul(&modul);
    EXPECT_EQ(processor.IsDone(), c.done);
    EXPECT_EQ(processor.IsStopped(), c.stopped);
    EXPECT_EQ(processor.IsIgnored(), c.ignored);
  }
  // A source the module does not know is left out.
  modul.cells.erase(table.GetDataBufferById(2));
  // Builds the source list anew, so the source removed from the module drops out and its speed no
  // longer counts as used.
  processor.InitSpeedContext();
  EXPECT_EQ(processor.GetSourceProcessors().size(), 1u);
  EXPECT_TRUE(processor.UsesSpeedOf(first));
  EXPECT_FALSE(processor.UsesSpeedOf(second));
}

// A source stand-in whose trigger state the test sets.
class TriggerStandIn : public SourceStandIn {
 public:
  bool IsTriggered() const override { return triggered; }
  bool triggered = false;
};

// An evaluation of one source: the output of another evaluation.
class OneSource : public DataProcessorDependent {
 public:
  explicit OneSource(std::uint32_t id) : id_(id) {}
  bool AttachOutputBuffer(m7100::DataBuffer*, std::uint32_t&, std::vector<CString>&,
                          std::vector<CString>*) override {
    return true;
  }
  bool ResolveSources(m7100::IDataBufferById* buffers) override { return AddSource(id_, buffers) != nullptr; }
  void Evaluate() override {}

 private:
  std::uint32_t id_;
};

TEST(DependentStatus, TriggeredWhenEverySourceIsAndUsesTheSpeedOfTheWholeChain) {
  BufferTable table;
  table.Add(kMeasStat, 1);
  table.Add(kMeasStat, 2);
  m7100::DataBuffer* lowerOut = table.Add(kMeasStat, 3);
  TwoSources lower;
  ASSERT_TRUE(pm::test::Bind(lower, lowerOut, table));
  OneSource upper(3);
  ASSERT_TRUE(pm::test::Bind(upper, table.Add(kMeasStat, 4), table));
  // With an empty source list no source is untriggered, so the answer is true.
  EXPECT_TRUE(lower.IsTriggered()) << "no source processors yet";

  CellModul modul;
  TriggerStandIn first;
  TriggerStandIn second;
  SourceStandIn unrelated;
  modul.cells[table.GetDataBufferById(1)] = &first;
  modul.cells[table.GetDataBufferById(2)] = &second;
  // Entering the lower evaluation under its own output makes it the source processor of the upper
  // one and so links the chain.
  modul.cells[lowerOut] = &lower;
  lower.SetModul(&modul);
  lower.InitSpeedContext();
  upper.SetModul(&modul);
  upper.InitSpeedContext();

  const struct {
    bool first, second, triggered;
  } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
  for (const auto& c : cases) {
    first.triggered = c.first;
    second.triggered = c.second;
    EXPECT_EQ(lower.IsTriggered(), c.triggered) << c.first << c.second;
    EXPECT_EQ(upper.IsTriggered(), c.triggered) << c.first << c.second;
  }
  // The question goes down the chain: the upper evaluation uses what its source's sources use.
  EXPECT_TRUE(upper.UsesSpeedOf(lower));
  EXPECT_TRUE(upper.UsesSpeedOf(first));
  EXPECT_TRUE(upper.UsesSpeedOf(second));
  EXPECT_FALSE(upper.UsesSpeedOf(unrelated));
  // The search passes through the lower evaluation, which has sources itself, and ends at the
  // first of its two.
  EXPECT_EQ(upper.FindRootProcessor(), &first);
}

TEST(DependentStatus, TheRootIsTheFirstProcessorWithItsOwnInput) {
  BufferTable table;
  table.AddSpectrum(1, 400, 400.0f);
  auto* isoOut = table.AddEvaluation(kMeasIsoMach, 2, 1);
  DataProcessorIsoMach iso;
  ASSERT_TRUE(pm::test::Bind(iso, isoOut, table));
  CellModul modul;
  SourceStandIn spectrum;
  modul.cells[table.GetDataBufferById(1)] = &spectrum;
  modul.cells[isoOut] = &iso;
  iso.SetModul(&modul);
  iso.InitSpeedContext();
  EXPECT_EQ(iso.FindRootProcessor(), &spectrum);
  DataProcessorIsoMach orphan;
  // Never bound and without a module, it has no source to follow, so the result is null.
  EXPECT_EQ(orphan.FindRootProcessor(), nullptr);
}

}  // namespace
