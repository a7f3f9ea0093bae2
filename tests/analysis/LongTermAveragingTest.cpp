#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <json/json.h>

#include "analysis/averaging/LongTermAveraging.h"
#include "analysis/averaging/LongTermAveragingLimits.h"
#include "analysis/averaging/LongTermBackups.h"
#include "common/TempDir.h"
#include "core/fs/FileSystem.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/measdef/MeasDef.h"
#include "platform/base/Clock.h"
#include "platform/base/FaultHooks.h"
#include "platform/base/WinTime.h"

namespace {

using SignalAnalysis::LongTermAveraging;
using SignalAnalysis::LongTermAveragingLimits;
using SignalAnalysis::LongTermAveragingSetup;
using pm::test::TempDir;

constexpr std::int64_t kSecond = 10000000;
constexpr std::int64_t kHour = 3600 * kSecond;
constexpr double kInf = std::numeric_limits<double>::infinity();
// 2026-03-02 00:00.
constexpr std::int64_t kDay0 = 134168832000000000LL;

std::int64_t At(int hour, int minute) { return kDay0 + hour * kHour + minute * 60 * kSecond; }
std::int64_t BeginOf(const StaticValuesAverage& a) { return static_cast<std::int64_t>(pm::FileTimeValue(a.begin)); }
std::int64_t EndOf(const StaticValuesAverage& a) { return static_cast<std::int64_t>(pm::FileTimeValue(a.end)); }

class LongTermAveragingTest : public ::testing::Test {
 protected:
  std::unique_ptr<LongTermAveraging> Make(const std::wstring& path = L"", int savePeriod = 0) {
    return std::make_unique<LongTermAveraging>(&noLimits_, path, false, savePeriod, setup_);
  }
  std::wstring File(const std::wstring& name) const { return dir_.WFile(name); }

  LongTermAveragingLimits noLimits_{nullptr, 1.0};
  LongTermAveragingSetup setup_;
  TempDir dir_;
};

TEST_F(LongTermAveragingTest, IntervalsAlignToTheHourAndFollowEachOther) {
  auto lta = Make();
  lta->AddValue(At(10, 20), At(10, 20), 4.0);
  EXPECT_EQ(lta->GetInterval().begin, At(10, 0));
  EXPECT_EQ(lta->GetInterval().end, At(11, 0));
  EXPECT_FALSE(lta->GetStatus().averages[0].completed);
  EXPECT_EQ(lta->GetStatus().live.value, 4.0);
  EXPECT_EQ(lta->GetStatus().live.minimum, 4.0);

  lta->AddValue(At(11, 5), At(11, 5), 6.0);
  const StaticValuesAverage& slot = lta->GetStatus().averages[0];
  EXPECT_TRUE(slot.completed);
  EXPECT_EQ(BeginOf(slot), At(10, 0));
  EXPECT_EQ(EndOf(slot), At(11, 0));
  EXPECT_EQ(slot.count, 1u);
  EXPECT_EQ(slot.average, 4.0);
  EXPECT_EQ(lta->GetInterval().begin, At(11, 0));
  EXPECT_EQ(lta->GetInterval().end, At(12, 0));

  // A gap: 11:00-12:00 closes, the next interval is aligned again (14:00, not 12:00).
  lta->AddValue(At(14, 30), At(14, 30), 8.0);
  EXPECT_EQ(BeginOf(lta->GetStatus().averages[0]), At(11, 0));
  EXPECT_EQ(lta->GetStatus().averages[0].average, 6.0);
  EXPECT_EQ(lta->GetInterval().begin, At(14, 0));
  EXPECT_EQ(lta->GetInterval().end, At(15, 0));

  // A value ending before the interval closes it and restarts at its own begin.
  lta->AddValue(At(9, 10), At(9, 10), 1.0);
  EXPECT_EQ(BeginOf(lta->GetStatus().averages[0]), At(14, 0));
  EXPECT_EQ(lta->GetInterval().begin, At(9, 0));
}

TEST_F(LongTermAveragingTest, EmptyIntervalAndValuesThatAreNotAveraged) {
  auto lta = Make();
  lta->AddValue(At(10, 0), At(10, 0), 0.0);
  lta->AddValue(At(10, 10), At(10, 10), -3.0);
  lta->AddValue(At(10, 20), At(10, 20), m7100::UndefinedValue());
  EXPECT_EQ(lta->GetStatus().live.value, m7100::UndefinedValue());
  // A value whose end reaches the interval's end closes it at once.
  lta->AddValue(At(10, 50), At(11, 0), std::nan(""));
  const StaticValuesAverage& slot = lta->GetStatus().averages[0];
  EXPECT_TRUE(slot.completed);
  EXPECT_EQ(slot.count, 0u);
  EXPECT_EQ(slot.average, 0.0);
  EXPECT_EQ(slot.minimum, kInf);
  EXPECT_EQ(slot.maximum, -kInf);
  EXPECT_EQ(lta->GetInterval().started, 0);
}

TEST_F(LongTermAveragingTest, FastChangeRatioOverAZeroBaselineIsCapped) {
  auto lta = Make();
  lta->AddValue(At(10, 20), At(10, 20), 0.0);  // 10:00-11:00 stays empty: average 0
  lta->AddValue(At(11, 5), At(11, 5), 5.0);
  EXPECT_EQ(lta->GetStatus().fastChange.value, m7100::UndefinedValue());  // nothing in the day yet
  lta->AddValue(At(12, 5), At(12, 5), 5.0);  // the empty hour enters the day: baseline 0
  EXPECT_EQ(lta->GetBaseline(), 0.0);
  EXPECT_EQ(lta->GetStatus().fastChange.value, 1000.0);
  EXPECT_EQ(lta->GetStatus().fastChange.warning, 2.0);

  // Over a baseline of 2 the ratio is the plain quotient; under the limit there is none.
  SeveritySettings severity;
  severity.warning = 3.0;
  severity.ref100 = 1.0;  // limit 300 %
  LongTermAveragingLimits limits(&severity, 1.0);
  LongTermAveraging other(&limits, L"", false, 0, setup_);
  other.AddValue(At(10, 20), At(10, 20), 2.0);
  other.AddValue(At(11, 5), At(11, 5), 500.0);
  other.AddValue(At(12, 5), At(12, 5), 1.0);
  EXPECT_EQ(other.GetBaseline(), 2.0);
  EXPECT_EQ(other.GetStatus().fastChange.value, 250.0);
  other.AddValue(At(13, 5), At(13, 5), 1.0);  // last hour 1 < 300: no ratio
  EXPECT_EQ(other.GetStatus().fastChange.value, m7100::UndefinedValue());
}

TEST(LongTermAveragingLimits, Percentages) {
  SeveritySettings severity;
  severity.warning = 3.0;
  severity.danger = 7.0;
  severity.ref100 = 12.0;
  const LongTermAveragingLimits limits(&severity, 6.0);
  EXPECT_EQ(limits.GetLimitPercent(), 25.0);
  EXPECT_EQ(limits.GetValuePercent(), 50.0);
  const LongTermAveragingLimits none(nullptr, 6.0);
  EXPECT_EQ(none.GetLimitPercent(), 0.0);
  EXPECT_EQ(none.GetValuePercent(), 6.0);
  severity.ref100 = 0.0;  // no 100 % value: no percentages at all
  EXPECT_EQ(limits.GetLimitPercent(), m7100::UndefinedValue());
  EXPECT_EQ(limits.GetValuePercent(), m7100::UndefinedValue());
}

// Five weeks of hourly values, 1 to 3 per hour, against means computed straight from
// the values of the hours each slot's window holds.
TEST_F(LongTermAveragingTest, FiveWeeksOfHourlyValuesGiveCountWeightedSlotAverages) {
  auto lta = Make();
  constexpr int kHours = 5 * 7 * 24;
  std::map<int, std::pair<double, int>> hours;  // hour -> (sum, count)
  auto value = [](int h, int i) { return 1.0 + std::fmod(h * 7.31 + i * 3.7, 11.0); };
  for (int h = 0; h < kHours; ++h) {
    const int n = 1 + h % 3;
    for (int i = 0; i < n; ++i) {
      const std::int64_t t = At(h, 10 + 15 * i);
      lta->AddValue(t, t, value(h, i));
      hours[h].first += value(h, i);
      hours[h].second += 1;
    }
  }
  const int last = kHours - 1;  // the running hour
  auto mean = [&](int from, int to) {  // hours from .. to, count-weighted
    double sum = 0;
    int count = 0;
    double lo = kInf, hi = -kInf;
    for (int h = from; h <= to; ++h) {
      sum += hours[h].first;
      count += hours[h].second;
      for (int i = 0; i < hours[h].second; ++i) {
        lo = std::min(lo, value(h, i));
        hi = std::max(hi, value(h, i));
      }
    }
    return std::make_tuple(sum / count, count, lo, hi);
  };
  struct Expect {
    int slot, from, to;
    std::int64_t begin, end;
  };
  // The blocks show their windows as of the last close (they slide when the next
  // interval starts), and each window holds exactly the hours it spans: a day of 23
  // closed hours plus slot 0 and the running hour, then six days, then three weeks.
  const Expect expects[] = {
      {0, last - 1, last - 1, At(last - 1, 0), At(last, 0)},
      {1, last - 24, last - 2, At(last - 24, 0), At(last - 1, 0)},
      {2, last - 168, last - 25, At(last - 168, 0), At(last - 24, 0)},
      {3, last - 672, last - 169, At(last - 672, 0), At(last - 168, 0)},
  };
  for (const Expect& e : expects) {
    const StaticValuesAverage& slot = lta->GetStatus().averages[e.slot];
    const auto [avg, count, lo, hi] = mean(e.from, e.to);
    EXPECT_EQ(slot.count, static_cast<std::uint32_t>(count)) << e.slot;
    EXPECT_NEAR(slot.average, avg, 1e-9) << e.slot;
    EXPECT_EQ(slot.minimum, lo) << e.slot;
    EXPECT_EQ(slot.maximum, hi) << e.slot;
    EXPECT_EQ(BeginOf(slot), e.begin) << e.slot;
    EXPECT_EQ(EndOf(slot), e.end) << e.slot;
    EXPECT_TRUE(slot.completed) << e.slot;
  }
}

// A state with samples in all three blocks.
void Feed(LongTermAveraging& lta, int hours) {
  for (int h = 0; h < hours; ++h) lta.AddValue(At(h, 30), At(h, 30), 1.0 + h % 5);
}

std::uint32_t U32At(const std::string& bytes, std::size_t at) {
  std::uint32_t v;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}
void PutU32(std::string& bytes, std::size_t at, std::uint32_t v) { std::memcpy(bytes.data() + at, &v, 4); }

TEST_F(LongTermAveragingTest, BackupRoundTripAndLayout) {
  const std::wstring path = File(L"a_1_2.bck");
  {
    auto lta = Make(path);
    Feed(*lta, 200);
    const std::string bytes = lta->SaveToBytes();
    std::size_t expected = 322;
    std::size_t at = 322;
    for (int k = 0; k < 3; ++k) {
      const std::size_t n = lta->GetBlock(k).samples.size();
      EXPECT_GT(n, 0u) << k;
      expected += 25 + 49 * n;
      EXPECT_EQ(U32At(bytes, at), 25 + 49 * n) << k;
      EXPECT_EQ(U32At(bytes, at + 20), n) << k;  // after length, begin, end
      at += 25 + 49 * n;
    }
    ASSERT_EQ(bytes.size(), expected);
    EXPECT_EQ(U32At(bytes, 0), expected);
    EXPECT_EQ(U32At(bytes, 4), 264u);
    EXPECT_EQ(U32At(bytes, 268), 50u);
    EXPECT_EQ(U32At(bytes, 318), 3u);
    // The interval chunk: begin (8), end (8), count (4) ...
    std::int64_t begin;
    std::memcpy(&begin, bytes.data() + 272, 8);
    EXPECT_EQ(begin, lta->GetInterval().begin);
  }  // saved on destruction
  auto reference = Make();
  Feed(*reference, 200);
  auto loaded = Make(path);
  EXPECT_TRUE(*loaded == *reference);
  auto empty = Make();
  EXPECT_FALSE(*loaded == *empty);
}

// The backup built field by field from the state, independently of the writer.
std::string ExpectedBackup(const LongTermAveraging& lta) {
  std::string out;
  auto put = [&out](const void* p, std::size_t n) { out.append(static_cast<const char*>(p), n); };
  auto u32 = [&put](std::uint32_t v) { put(&v, 4); };
  auto i64 = [&put](std::int64_t v) { put(&v, 8); };
  auto f64 = [&put](double v) { put(&v, 8); };
  auto u8 = [&put](std::uint8_t v) { put(&v, 1); };
  auto average = [&](const StaticValuesAverage& a) {
    u32(49);
    u8(a.completed);
    i64(BeginOf(a));
    i64(EndOf(a));
    u32(a.count);
    f64(a.average);
    f64(a.minimum);
    f64(a.maximum);
  };
  std::uint32_t total = 322;
  for (int k = 0; k < 3; ++k) total += 25 + 49 * static_cast<std::uint32_t>(lta.GetBlock(k).samples.size());
  u32(total);
  // The status record: its own chunk of four average chunks, the live and fast-change chunks.
  const StaticValues& status = lta.GetStatus();
  u32(264);
  for (const StaticValuesAverage& a : status.averages) average(a);
  u32(36);
  i64(static_cast<std::int64_t>(pm::FileTimeValue(status.live.time)));
  f64(status.live.value);
  f64(status.live.minimum);
  f64(status.live.maximum);
  u32(28);
  f64(status.fastChange.value);
  f64(status.fastChange.warning);
  f64(status.fastChange.danger);
  const LongTermAveraging::Interval& interval = lta.GetInterval();
  u32(50);
  i64(interval.begin);
  i64(interval.end);
  u32(interval.count);
  f64(interval.sum);
  f64(interval.minimum);
  f64(interval.maximum);
  u8(interval.completed);
  u8(interval.started);
  u32(3);
  for (int k = 0; k < 3; ++k) {
    const LongTermAveraging::Block& block = lta.GetBlock(k);
    u32(25 + 49 * static_cast<std::uint32_t>(block.samples.size()));
    i64(block.begin);
    i64(block.end);
    u32(static_cast<std::uint32_t>(block.samples.size()));
    for (const auto& sample : block.samples) average(sample->value);
    u8(block.completed);
  }
  return out;
}

TEST_F(LongTermAveragingTest, BackupLayoutByteForByte) {
  auto lta = Make();
  Feed(*lta, 300);
  ASSERT_GT(lta->GetBlock(1).samples.size(), 0u);
  const std::string expected = ExpectedBackup(*lta);
  EXPECT_EQ(expected.size(), lta->ChunkSize());
  EXPECT_TRUE(lta->SaveToBytes() == expected);
}

TEST_F(LongTermAveragingTest, OlderAndDamagedBackupsLoadAsFarAsTheyGo) {
  auto full = Make();
  Feed(*full, 200);
  const std::string bytes = full->SaveToBytes();
  auto loadBytes = [&](const std::string& b) {
    const std::wstring path = File(L"x.bck");
    m7100::delete_file(nullptr, path + L".backup");
    pm::test::WriteFileBytes(dir_.File("x.bck"), b);
    return Make(path);
  };
  const std::size_t blocksAt = 322;

  // An older interval chunk of 24 bytes (begin, end, count): sum, minimum, maximum and the
  // flags keep their constructed values.
  {
    std::string older = bytes.substr(0, 268) + bytes.substr(268, 24) + bytes.substr(268 + 50);
    PutU32(older, 268, 24);
    PutU32(older, 0, U32At(bytes, 0) - 26);
    auto lta = loadBytes(older);
    EXPECT_EQ(lta->GetInterval().begin, full->GetInterval().begin);
    EXPECT_EQ(lta->GetInterval().count, full->GetInterval().count);
    EXPECT_EQ(lta->GetInterval().sum, 0.0);
    EXPECT_EQ(lta->GetInterval().minimum, kInf);
    EXPECT_EQ(lta->GetInterval().started, 0);
    EXPECT_TRUE(lta->GetBlock(2) == full->GetBlock(2));
  }
  // Flag bytes other than 0 and 1 are read as set, so that the state goes through the tree
  // form (which holds flags as true and false) and back unchanged.
  {
    std::string flags = bytes;
    flags[12] = 3;   // the first average's completed
    flags[316] = 5;  // completed
    flags[317] = 7;  // started
    auto lta = loadBytes(flags);
    EXPECT_EQ(lta->GetStatus().averages[0].completed, 1);
    EXPECT_EQ(lta->GetInterval().completed, 1);
    EXPECT_EQ(lta->GetInterval().started, 1);
    Json::Value tree;
    lta->WriteTree(tree);
    auto back = Make();
    back->ReadTree(tree);
    EXPECT_TRUE(*back == *lta);
  }
  // Five blocks: the first three load, the rest is skipped.
  {
    std::string five = bytes;
    const std::string extra = bytes.substr(blocksAt, U32At(bytes, blocksAt));
    five += extra + extra;
    PutU32(five, 318, 5);
    PutU32(five, 0, static_cast<std::uint32_t>(five.size()));
    EXPECT_TRUE(*loadBytes(five) == *full);
  }
  // An absurd sample count is bounded by the chunk: nothing huge is allocated.
  {
    std::string absurd = bytes;
    PutU32(absurd, blocksAt + 20, 4000000000u);
    EXPECT_TRUE(*loadBytes(absurd) == *full);
  }
  // A short outer chunk: the status only; the rest stays as constructed.
  {
    std::string shortOuter = bytes.substr(0, 268);
    PutU32(shortOuter, 0, 268);
    auto lta = loadBytes(shortOuter);
    EXPECT_EQ(lta->GetStatus(), full->GetStatus());
    EXPECT_EQ(lta->GetInterval().begin, 0);
    EXPECT_TRUE(lta->GetBlock(0).samples.empty());
  }
  // Cut inside the second block: what was read before the cut stays.
  {
    const std::size_t secondBlock = blocksAt + U32At(bytes, blocksAt);
    auto lta = loadBytes(bytes.substr(0, secondBlock + 60));
    EXPECT_EQ(lta->GetStatus(), full->GetStatus());
    EXPECT_TRUE(lta->GetBlock(0) == full->GetBlock(0));
  }
}

// The samples a block can hold are bounded by the bytes the file really has, not by the
// lengths it declares: a sample chunk whose length runs far past the end of a short file
// leaves the rest of a huge count "beyond the chunk", and those must not become invented
// default samples (the fixture's 130 bytes gave 30 464 of them).
TEST_F(LongTermAveragingTest, SampleCountsAreBoundedByTheBytesThere) {
  auto noInventedSamples = [](const LongTermAveraging& lta, std::size_t fileBytes) {
    std::size_t samples = 0;
    for (int k = 0; k < LongTermAveraging::kBlockCount; ++k) samples += lta.GetBlock(k).samples.size();
    EXPECT_LE(samples * StaticValuesAverage::kChunkSize, fileBytes);
  };
  const std::string fixture = pm::test::ReadFileBytes(PM_TEST_DATA_DIR "/longterm_backup_sample_overrun.bck");
  ASSERT_EQ(fixture.size(), 130u);
  pm::test::WriteFileBytes(dir_.File("fixture.bck"), fixture);
  noInventedSamples(*Make(File(L"fixture.bck")), fixture.size());

  // A real backup cut inside its first block, the block's count and its second sample's
  // length raised: what was really there loads, nothing more.
  auto full = Make();
  Feed(*full, 200);
  const std::string bytes = full->SaveToBytes();
  const std::size_t blocksAt = 322;
  ASSERT_GE(full->GetBlock(0).samples.size(), 3u);
  std::string cut = bytes.substr(0, blocksAt + 25 + 3 * StaticValuesAverage::kChunkSize);
  PutU32(cut, blocksAt, 0x00F00000u);
  PutU32(cut, blocksAt + 20, 0xFFFFFFFFu);
  PutU32(cut, blocksAt + 24 + StaticValuesAverage::kChunkSize, 0x7FFFFFF0u);
  pm::test::WriteFileBytes(dir_.File("cut.bck"), cut);
  auto lta = Make(File(L"cut.bck"));
  noInventedSamples(*lta, cut.size());
  EXPECT_EQ(lta->GetStatus(), full->GetStatus());
}

TEST_F(LongTermAveragingTest, DamagedOrMissingBackupFallsBackToTheSafeSaveCopy) {
  const std::wstring path = File(L"m_1_2.bck");
  auto first = Make(path, 1000000);  // saved only when asked
  Feed(*first, 50);
  ASSERT_TRUE(first->Save());
  Feed(*first, 60);
  ASSERT_TRUE(first->Save());  // the 50-hour state is now the ".backup"
  auto fifty = Make();
  Feed(*fifty, 50);
  pm::test::WriteFileBytes(dir_.File("m_1_2.bck"), std::string("\x05\x00\x00", 3));
  auto loaded = Make(path);
  EXPECT_TRUE(*loaded == *fifty);
}

TEST_F(LongTermAveragingTest, SaveFailingAtEveryStepLeavesTheOldOrTheNewBackup) {
  const std::wstring path = File(L"f_1_2.bck");
  auto lta = Make(path);
  Feed(*lta, 100);
  ASSERT_TRUE(lta->Save());
  auto oldState = Make();
  Feed(*oldState, 100);
  Feed(*lta, 30);
  pm::FaultScope faults;
  pm::StartCountingCalls();
  ASSERT_TRUE(lta->Save());
  const unsigned calls = pm::CountedCalls(pm::kAnyCall);
  ASSERT_GT(calls, 2u);
  for (unsigned n = 1; n <= calls; ++n) {
    // Start from the old backup each time.
    pm::ResetFaults();
    m7100::delete_file(nullptr, path);
    m7100::delete_file(nullptr, path + L".backup");
    pm::test::WriteFileBytes(dir_.File("f_1_2.bck"), oldState->SaveToBytes());
    pm::ResetFaults();
    pm::FailCall(pm::kAnyCall, n, 112);
    lta->Save();
    pm::ResetFaults();
    auto loaded = Make(path);
    EXPECT_TRUE(*loaded == *oldState || *loaded == *lta) << "failed call " << n;
  }
}

TEST_F(LongTermAveragingTest, UnwritableFolderFailsTheSaveAndKeepsTheState) {
  pm::test::WriteFileBytes(dir_.File("Averaging"), "not a folder");
  const std::wstring path = GetLongTermBackupPathIn(File(L"Averaging"), CString(L"pump"), 1, 2);
  auto lta = Make(path);
  Feed(*lta, 30);
  EXPECT_FALSE(lta->Save());
  EXPECT_EQ(lta->GetInterval().begin, At(29, 0));
}

TEST_F(LongTermAveragingTest, TreeRoundTripWritesNonFiniteNumbersAsText) {
  auto lta = Make();
  Feed(*lta, 100);
  lta->AddValue(At(100, 10), At(101, 0), 0.0);  // closes an empty hour: +-infinity in slot 0
  Json::Value tree;
  lta->WriteTree(tree);
  EXPECT_EQ(tree["trend"].isObject(), true);
  ASSERT_EQ(tree["blocks"].size(), 4u);
  EXPECT_EQ(tree["blocks"][0u]["minimum"].asString(), "Infinity");
  EXPECT_EQ(tree["blocks"][0u]["maximum"].asString(), "-Infinity");
  EXPECT_EQ(tree["blocks"][1u]["samples"].size(), lta->GetBlock(0).samples.size());
  auto copy = Make();
  copy->ReadTree(tree);
  EXPECT_TRUE(*copy == *lta);
  EXPECT_EQ(copy->GetBaseline(), lta->GetBaseline());
}

// A running averager in the middle of an hour, with samples in every block, fast-change
// limits and two values in the open interval, goes through the tree as text and back
// whole; and a tree read in is written out again as it was, every flag included.
TEST_F(LongTermAveragingTest, TreeRoundTripKeepsAFilledAveragerWhole) {
  SeveritySettings severity;
  severity.warning = 3.0;
  severity.danger = 7.0;
  severity.ref100 = 1.0;
  LongTermAveragingLimits limits(&severity, 1.0);
  LongTermAveraging lta(&limits, L"", false, 0, setup_);
  Feed(lta, 799);
  lta.AddValue(At(799, 10), At(799, 10), 500.0);  // above the 300 % limit: a fast change
  lta.AddValue(At(800, 10), At(800, 10), 6.0);
  lta.AddValue(At(800, 20), At(800, 20), 2.5);
  ASSERT_EQ(lta.GetInterval().started, 1);
  ASSERT_EQ(lta.GetInterval().count, 2u);
  for (int k = 0; k < LongTermAveraging::kBlockCount; ++k) ASSERT_FALSE(lta.GetBlock(k).samples.empty()) << k;
  ASSERT_NE(lta.GetStatus().fastChange.value, m7100::UndefinedValue());

  Json::Value tree;
  lta.WriteTree(tree);
  Json::Value parsed;
  std::istringstream text(tree.toStyledString());
  ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), text, &parsed, nullptr));
  auto back = Make();
  back->ReadTree(parsed);
  EXPECT_TRUE(*back == lta);
  EXPECT_EQ(back->GetInterval().started, 1);
  EXPECT_EQ(back->GetBaseline(), lta.GetBaseline());

  // The flags the running averager leaves clear go through as well.
  parsed["blocks"][0u]["completed"] = true;
  parsed["blocks"][2u]["completed"] = lta.GetBlock(1).completed == 0;
  auto flagged = Make();
  flagged->ReadTree(parsed);
  ASSERT_EQ(flagged->GetInterval().completed, 1);
  ASSERT_NE(flagged->GetBlock(1).completed, lta.GetBlock(1).completed);
  Json::Value again;
  flagged->WriteTree(again);
  auto copy = Make();
  copy->ReadTree(again);
  EXPECT_TRUE(*copy == *flagged);
}

TEST(LongTermBackups, PathsKeepNamesInsideTheFolder) {
  TempDir dir;
  const std::wstring folder = dir.WFile(L"data/Averaging");
  EXPECT_EQ(GetLongTermBackupPathIn(folder, CString(L"Pump 1"), 12, 7), folder + L"/Pump 1_12_7.bck");
  EXPECT_TRUE(m7100::is_dir(folder));
  EXPECT_EQ(GetLongTermBackupPathIn(folder, CString(L"../a/b\\c\x01"), 1, 2), folder + L"/__a_b_c__1_2.bck");
}

// Sets the last-modified time of a file to a UTC FILETIME.
void SetModified(const std::string& path, std::uint64_t utcFileTime) {
  const std::uint64_t unix100ns = utcFileTime - 116444736000000000ull;
  timespec times[2];
  times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(unix100ns / 10000000);
  times[0].tv_nsec = times[1].tv_nsec = static_cast<long>(unix100ns % 10000000 * 100);
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(LongTermBackups, CleanUpDeletesOnlyOldBackupsOfOtherMeasurements) {
  pm::ManualClock clock;
  pm::ClockScope scope(clock);
  const std::uint64_t now = clock.NowUtcFileTime();
  TempDir dir;
  const std::string folder = dir.File("Averaging");
  ASSERT_TRUE(m7100::create_dir(nullptr, dir.WFile(L"Averaging")));
  const std::uint64_t keep = kLongTermBackupKeepSpan;
  const struct {
    const char* name;
    std::uint64_t modified;
    bool kept;
  } rows[] = {
      {"other_1_2.bck", now - keep - kSecond, false},
      {"other_3_4.bck", now - keep, true},
      {"other_5_6.bck", now - kSecond, true},
      {"route_A_1_2.bck", now - 100 * keep, true},      // begins with the kept text
      {"x_route_A_1_2.bck", now - keep - kSecond, false},  // only contains it
      {"future_1_2.bck", now + 400 * keep, true},       // a clock stepped back
  };
  for (const auto& row : rows) {
    pm::test::WriteFileBytes(folder + "/" + row.name, "x");
    SetModified(folder + "/" + row.name, row.modified);
  }
  DeleteOldLongTermBackupsIn(dir.WFile(L"Averaging"), CString(L"route_A"));
  for (const auto& row : rows)
    EXPECT_EQ(m7100::exists(dir.WFile(L"Averaging/") + std::wstring(row.name, row.name + std::strlen(row.name))),
              row.kept)
        << row.name;

  // Nothing left: the folder goes too.
  clock.SetUtcFileTime(now + 1000 * keep);
  DeleteOldLongTermBackupsIn(dir.WFile(L"Averaging"), CString(L"nothing"));
  EXPECT_FALSE(m7100::exists(dir.WFile(L"Averaging")));
}

}  // namespace

namespace {

TEST(LongTermAveragingLog, ReportLevelsWriteStateValuesAndCloses) {
  TempDir dir;
  LongTermAveragingLimits limits(nullptr, 1.0);
  LongTermAveragingSetup setup;
  setup.report = 2;
  {
    LongTermAveraging lta(&limits, dir.WFile(L"p_1_2.bck"), true, 1000, setup);
    lta.AddValue(At(10, 20), At(10, 20), 4.0);
    lta.AddValue(At(11, 5), At(11, 5), 6.0);  // closes 10:00-11:00 with one value
  }
  const std::string log = pm::test::ReadFileBytes(dir.File("p_1_2.bck_(1).log"));
  const std::string dashes(71, '-');
  // The log file ends its lines with CR LF.
  EXPECT_EQ(log.rfind(dashes + "\r\nINIT STATE:\r\navg 1: uncompleted", 0), 0u) << log.substr(0, 200);
  EXPECT_NE(log.find("2026-03-02 10:20:00 - 2026-03-02 10:20:00: 4\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("2026-03-02 11:05:00 - 2026-03-02 11:05:00: 6\r\n!!!\r\navg 1:   completed, 2026-03-02 10:00:00"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("-inf {}\r\n"), std::string::npos);  // the empty blocks

  // Report 0: no log at all.
  setup.report = 0;
  {
    LongTermAveraging quiet(&limits, dir.WFile(L"q_1_2.bck"), true, 1000, setup);
    quiet.AddValue(At(10, 20), At(10, 20), 4.0);
    quiet.AddValue(At(11, 5), At(11, 5), 6.0);
  }
  EXPECT_FALSE(m7100::exists(dir.WFile(L"q_1_2.bck_(1).log")));
}

}  // namespace
