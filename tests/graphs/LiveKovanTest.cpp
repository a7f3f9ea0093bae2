// The KOVAN result: severity texts by condition bytes, levels, shares and value texts.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "analysis/limits/KovanEvaluation.h"
#include "buffers/DataBufferFactory.h"
#include "buffers/values/DataBufferKovan.h"
#include "files/ProjectItem.h"
#include "graphs/tiles/KovanResult.h"
#include "settings/TextCatalogue.h"
#include "settings/texts/TextsModules.h"

namespace {

// Checks the result reader without a window, on a real buffer made by the factory. SetUp publishes
// an empty record once and hands the buffer to KovanResult; after that the tests write straight
// into the result block and ask again. This works because the getters read the block when called,
// so no further NewData is needed between cases. Units are set separately from the buffer, and the
// expected texts come from the catalogue registered for the whole suite.
class LiveKovan : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { g_TextCatalogue.RegisterAll(); }
  static void TearDownTestSuite() { g_TextCatalogue.ResetAll(); }

  void SetUp() override {
    ProjectItem item;
    item.MakeMeasurement();
    item.id = 23;
    item.node.measurement.definition.SetType(kMeasKovan);
    holder = m7100::CreateDataBufferForItem(&item, nullptr);
    ASSERT_NE(holder, nullptr);
    kovan = dynamic_cast<m7100::DataBufferKovan*>(holder.get());
    ASSERT_NE(kovan, nullptr);
    m7100::DataBufferKovan& buffer = *kovan;
    buffer.ClearResultBlock();
    MeasHeader header;
    header.valueCount = 1;
    header.averages = 1;
    buffer.Lock();
    // Publishes one record, so that the buffer holds a result before the first getter is called.
    buffer.NewData(header, true, false);
    buffer.Unlock();
    result.SetBuffer(kovan);
    result.SetUnits(m7100::kUnitGAcc, m7100::kUnitMmPerS);
  }
  void Bytes(int machine, int bearing) {
    // Byte 16 is the machine's condition and byte 17 the bearing's.
    kovan->GetResultBlock()[16] = static_cast<BYTE>(machine);
    kovan->GetResultBlock()[17] = static_cast<BYTE>(bearing);
  }
  // The two measured overall values: acceleration in g, velocity in mm/s.
  void Values(double acceleration, double velocity) {
    KovanWriteDouble(kovan->GetResultBlock(), 0, acceleration);
    KovanWriteDouble(kovan->GetResultBlock(), 8, velocity);
  }
  void Energies(double base, double unbalance, double misalignment, double looseness, double other) {
    auto& b = kovan->GetResultBlock();
    // The base lies behind the four parts at 70, although it comes first in the parameter list.
    KovanWriteDouble(b, 70, base);
    KovanWriteDouble(b, 38, unbalance);
    KovanWriteDouble(b, 46, misalignment);
    KovanWriteDouble(b, 54, looseness);
    KovanWriteDouble(b, 62, other);
  }

  std::unique_ptr<m7100::DataBuffer> holder;
  m7100::DataBufferKovan* kovan = nullptr;
  KovanResult result;
};

TEST_F(LiveKovan, SeverityTextFollowsTheConditionBytes) {
  const TextsKovan& t = g_TextsKovan;
  struct Case {
    int machine;
    int bearing;
    CString text;
  } cases[] = {
      {84, 84, t.ConditionOk},
      {85, 0, t.ConditionWarning},
      {0, 170, t.ConditionDanger + L"\n" + t.BearingFailure},
      {86, 0, t.ConditionWarning + L"\n" + t.Looseness},
      {200, 90, t.ConditionDanger + L"\n" + t.Looseness + L"\n" + t.BearingFailure},
  };
  // Looseness has the largest part with 3.0, so it is the cause named when the machine byte calls
  // for one.
  Energies(0.0, 1.0, 2.0, 3.0, 0.5);
  Values(0.8, 3.2);
  // The higher byte sets the verdict: warning from 85, danger from 170. A cause is added above 85,
  // which is why 85 gives the bare warning and 86 names looseness. With 200 and 90 both causes
  // follow, the machine's first.
  for (const Case& c : cases) {
    Bytes(c.machine, c.bearing);
    EXPECT_EQ(result.GetSeverityText(), c.text) << c.machine << "/" << c.bearing;
  }
  EXPECT_NE(t.ConditionDanger.Find(L"machine, which"), -1) << "a blank after the comma";
}

// A record without both measured values (a channel without signal) gives no verdict, however
// good its condition bytes look.
TEST_F(LiveKovan, NoVerdictWithoutBothMeasuredValues) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double acceleration;
    double velocity;
    bool verdict;
  } cases[] = {{0.0, 0.0, false}, {0.5, 0.0, false}, {0.0, 2.0, false}, {nan, 2.0, false},
               {0.5, -1.0, false}, {0.5, 2.0, true}};
  // Zero bytes would read as a good condition, so an empty text below can come just from the
  // measured values.
  Bytes(0, 0);
  for (const Case& c : cases) {
    Values(c.acceleration, c.velocity);
    EXPECT_EQ(result.GetSeverityText(), c.verdict ? g_TextsKovan.ConditionOk : CString())
        << c.acceleration << "/" << c.velocity;
  }
}

TEST_F(LiveKovan, LevelsCapAtTwentyAndStartAtOne) {
  struct Case {
    int byte;
    int level;
  } cases[] = {{0, 0}, {1, 1}, {12, 1}, {13, 2}, {128, 11}, {255, 20}};
  // The pairs fit steps of 255 / 20 = 12.75 rounded up: 12 is still level 1, 13 is 2, and 128 /
  // 12.75 = 10.04 gives 11.
  for (const Case& c : cases) EXPECT_EQ(KovanResult::LevelOf(c.byte), c.level) << c.byte;
  auto& b = kovan->GetResultBlock();
  // Writes 10, 20, 30, 40, 250 and 60. The large value in byte 20 makes a mix-up with byte 19
  // visible.
  for (int i = 0; i < 6; ++i) b[16 + i] = static_cast<BYTE>(10 * (i + 1) + 200 * (i == 4));
  // Misalignment (byte 20) is the fourth bar, looseness (byte 19) the fifth.
  const auto levels = result.GetLevels();
  EXPECT_EQ(levels[3], KovanResult::LevelOf(b[20]));
  EXPECT_EQ(levels[4], KovanResult::LevelOf(b[19]));
}

TEST_F(LiveKovan, SharesLeaveOtherAtZeroAndNonNumbersShareNothing) {
  // A negative rest must count as zero and not as a negative share.
  Energies(0, 60, 30, 20, -20);
  auto s = result.GetValues();
  EXPECT_DOUBLE_EQ(s[3], 0.0);
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    // One bad part empties all four shares, not just its own.
    Energies(0, 1, bad, 1, 1);
    s = result.GetValues();
    for (double v : s) EXPECT_EQ(v, 0.0);
  }
  Energies(0, 0, 0, 0, 0);
  s = result.GetValues();
  for (double v : s) EXPECT_EQ(v, 0.0);
}

TEST_F(LiveKovan, ValueTextsShowADashForNoValue) {
  auto& b = kovan->GetResultBlock();
  KovanWriteDouble(b, 0, 0.0);
  KovanWriteDouble(b, 8, 12.7);
  EXPECT_EQ(result.GetFirstValueText().Left(1), CString(L"-"));
  // The text is longer than the dash, so something still follows it.
  EXPECT_GT(result.GetFirstValueText().GetLength(), 1);
  EXPECT_EQ(result.GetSecondValueText().Left(4), CString(L"12.7"));
  // The velocity is held in mm/s: 12.7 mm/s is 0.5 ips.
  result.SetUnits(m7100::kUnitGAcc, m7100::kUnitInPerS);
  EXPECT_EQ(result.GetSecondValueText().Left(3), CString(L"0.5"));
  // Without a buffer the getters answer with empty text and level 0.
  result.SetBuffer(nullptr);
  EXPECT_TRUE(result.GetSeverityText().IsEmpty());
  EXPECT_EQ(result.GetLevels()[0], 0);
}

}  // namespace
