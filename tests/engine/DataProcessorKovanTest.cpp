#include "engine/DataProcessorKovan.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>

#include "SpecialRig.h"
#include "analysis/spectra/SpectrumEnergy.h"
#include "buffers/signals/DataBufferSpec.h"
#include "buffers/values/DataBufferKovan.h"
#include "buffers/values/DataBufferStatic.h"

namespace {

using specialtest::kPi;
using specialtest::Rig;

constexpr int kRate = 65536;

double RecordDouble(const std::array<BYTE, 79>& record, std::size_t at) {
  double x = 0.0;
  std::memcpy(&x, &record[at], 8);  // the test runs on a little-endian machine
  return x;
}

// The split of the energies around 1x, 2x and 3x..7x of the speed into the four shares, as the display has it.
void Split(double e1, double e2, double eh, double e, double share[4]) {
  const double c = e2 + eh;
  const double f = e1 + e2 + eh;
  share[0] = e2 > e1 ? 0.0 : (e2 <= 4.0 / 9.0 * e1 && e1 / 9.0 > c ? f : e1);
  share[1] = e2 > e1 ? f : (e2 > 4.0 / 9.0 * e1 ? c : 0.0);
  share[2] = e1 / 9.0 <= c && e2 <= e1 ? f : 0.0;
  share[3] = std::max(0.0, e - f);
}

// The processor with the speed the board hands over as the one to use when none is measured
// (a typed speed).
class PresetKovan : public DataProcessorKovan {
 public:
  void SetPreset(double speed) { speedPreset_ = speed; }
};

class KovanTest : public ::testing::Test {
 protected:
  bool Prepare(bool withOverall2, bool withPhase, double speed, float overall1High = 1000.0f) {
    buffer = specialtest::MakeBuffer(kMeasKovan, nullptr, 23);
    processor = std::make_unique<PresetKovan>();
    processor->acChannels = {0};
    processor->acFactors = {1.0};
    processor->acOrders = {0};
    processor->SetPlaceSpeedFlag(true);
    auto& kovan = static_cast<m7100::DataBufferKovan&>(*buffer);
    StatSettings& stat = kovan.GetSubBuffer(0)->GetMeasDef().settings.stat;
    stat.highFrequency = overall1High;
    if (overall1High < 100.0f) stat.sampleCount = 64;
    if (!processor->BindSubProcessors(buffer.get(), withOverall2, withPhase)) return false;
    processor->BindOutput(buffer.get(), 1, 0.0);
    buffer->GetOnlineValues().assign(6, {-1.0, -1.0});
    rig.modul.speed = speed;
    rig.feed.Setup(0, 0);
    return processor->PrepareAll(&rig.feed.streams, 0);
  }

  // Orders 1, 2 and 5 of a 25 Hz speed with the given RMS values.
  void Orders(double a1, double a2, double a5) {
    rig.signal = [=](int c, long n) {
      if (c != 0) return 0.0;
      const double t = static_cast<double>(n) / kRate;
      return std::sqrt(2.0) * (a1 * std::sin(2 * kPi * 25 * t) + a2 * std::sin(2 * kPi * 50 * t + 1.0) +
                               a5 * std::sin(2 * kPi * 125 * t + 2.0));
    };
  }

  const std::array<BYTE, 79>& Record() { return static_cast<m7100::DataBufferKovan&>(*buffer).GetResultBlock(); }
  m7100::DataBuffer& Sub(int i) { return *static_cast<m7100::DataBufferKovan&>(*buffer).GetSubBuffer(i).Get(); }

  Rig rig{8192, kRate};
  std::unique_ptr<m7100::DataBuffer> buffer;
  std::unique_ptr<PresetKovan> processor;
};

TEST_F(KovanTest, HarmonicEnergiesAndTheirShares) {
  struct Case {
    double a1, a2, a5;
  };
  for (const Case& c : {Case{3.0, 1.0, 0.5}, Case{1.0, 2.0, 0.5}, Case{2.0, 1.0, 0.1}}) {
    SCOPED_TRACE(c.a2);
    ASSERT_TRUE(Prepare(true, false, 25.0));
    Orders(c.a1, c.a2, c.a5);
    ASSERT_GT(rig.RunUntilNewData(*processor, *buffer, 40), 0);  // the filters settle in the first cycle
    ASSERT_GT(rig.RunUntilNewData(*processor, *buffer, 40), 0);
    auto& spectrum = static_cast<m7100::DataBufferSpec&>(Sub(2));
    const MeasDef& def = spectrum.GetMeasDef();
    const SpectrumEnergy energy(spectrum.GetArrayA(), spectrum.GetValueCount(), def.GetWindowBandwidthFactor(),
                                def.GetStartFrequency(), def.GetAbscissaStep());
    double e = 0, e1 = 0, e2 = 0, eh = 0;
    energy.HarmonicEnergies(25.0, e, e1, e2, eh);
    EXPECT_NEAR(e1, c.a1 * c.a1, 0.01 * c.a1 * c.a1);
    EXPECT_NEAR(e2, c.a2 * c.a2, 0.01 * c.a2 * c.a2);
    EXPECT_NEAR(eh, c.a5 * c.a5, 0.01 * c.a5 * c.a5);
    double shares[4];
    Split(e1, e2, eh, e, shares);
    const double overall1 = RecordDouble(Record(), 8);
    EXPECT_EQ(overall1, static_cast<m7100::DataBufferStatic&>(Sub(0)).GetValue());
    EXPECT_NEAR(overall1, std::sqrt(c.a1 * c.a1 + c.a2 * c.a2 + c.a5 * c.a5), 0.02 * overall1);
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(RecordDouble(Record(), 38 + 8 * i), std::min(std::sqrt(shares[i]), overall1), 1e-9) << i;
    }
    EXPECT_EQ(buffer->GetHeader().status & 0x80u, 0u);
    EXPECT_DOUBLE_EQ(buffer->GetHeader().speed, 25.0);
    EXPECT_DOUBLE_EQ(Sub(2).GetOverrideSpeed(), 25.0);
  }
}

TEST_F(KovanTest, BelowOneHertzTheSharesAreZero) {
  ASSERT_TRUE(Prepare(true, false, 0.5));
  Orders(3.0, 1.0, 0.5);
  ASSERT_GT(rig.RunUntilNewData(*processor, *buffer, 40), 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(RecordDouble(Record(), 38 + 8 * i), 0.0) << i;
  EXPECT_EQ(buffer->GetHeader().status & 0x80u, 0x80u);
  EXPECT_GT(RecordDouble(Record(), 8), 1.0);
}

// Without a measured speed, a typed one is the running speed: the shares are split around its
// harmonics and the record shows it; a measured speed wins over it.
TEST_F(KovanTest, ATypedSpeedStandsInForAMissingOne) {
  struct Case {
    double measured, typed, used;
  };
  for (const Case& c : {Case{0.0, 25.0, 25.0}, Case{25.0, 40.0, 25.0}, Case{0.0, 0.0, 0.0}}) {
    SCOPED_TRACE(c.typed);
    ASSERT_TRUE(Prepare(true, false, c.measured));
    processor->SetPreset(c.typed);
    Orders(3.0, 1.0, 0.5);
    ASSERT_GT(rig.RunUntilNewData(*processor, *buffer, 40), 0);
    ASSERT_GT(rig.RunUntilNewData(*processor, *buffer, 40), 0);
    EXPECT_DOUBLE_EQ(buffer->GetHeader().speed, c.used);
    EXPECT_EQ((buffer->GetHeader().status & 0x80u) != 0, c.used < 1.0);
    // Around 25 Hz the first order (3.0 RMS) is the unbalance share.
    const double unbalance = RecordDouble(Record(), 38);
    if (c.used > 0.0) {
      EXPECT_NEAR(unbalance, 3.0, 0.05);
    } else {
      EXPECT_EQ(unbalance, 0.0);
    }
  }
}

TEST_F(KovanTest, NoShareExceedsTheFirstOverallValue) {
  ASSERT_TRUE(Prepare(true, false, 25.0, 12.5f));  // the first overall value stops below the speed
  Orders(3.0, 1.0, 0.5);
  ASSERT_GT(rig.RunUntilNewData(*processor, *buffer, 80), 0);
  const double overall1 = RecordDouble(Record(), 8);
  EXPECT_LT(overall1, 2.0);
  EXPECT_EQ(RecordDouble(Record(), 38), overall1);  // 3 before the limit
  for (int i = 0; i < 4; ++i) EXPECT_LE(RecordDouble(Record(), 38 + 8 * i), overall1) << i;
}

TEST_F(KovanTest, WithoutTheSecondOverallValueItIsZero) {
  ASSERT_TRUE(Prepare(false, false, 25.0));
  EXPECT_EQ(processor->GetSub(DataProcessorKovan::kOverall2), nullptr);
  Orders(3.0, 1.0, 0.5);
  ASSERT_GT(rig.RunUntilNewData(*processor, *buffer, 40), 0);
  EXPECT_EQ(RecordDouble(Record(), 0), 0.0);
  processor->ComputeOverall();
  const auto& online = buffer->GetOnlineValues();
  EXPECT_EQ(online[0].first, 0.0);
  EXPECT_EQ(online[1].first, RecordDouble(Record(), 8));
  EXPECT_EQ(online[2].first, RecordDouble(Record(), 38));
  EXPECT_EQ(online[5].second, 0.0);
}

TEST_F(KovanTest, TheEvaluationWaitsForTheOverallValuesAndTheSpectrumOnly) {
  // Without tacho pulses the amplitude-phase trend never completes; the second overall value takes a second.
  ASSERT_TRUE(Prepare(true, true, 25.0));
  ASSERT_NE(processor->GetSub(DataProcessorKovan::kAmplitudePhase), nullptr);
  Orders(3.0, 1.0, 0.5);
  const int blocks = rig.RunUntilNewData(*processor, *buffer, 40);
  ASSERT_GT(blocks, 0);
  EXPECT_TRUE(Sub(0).HasData());
  EXPECT_TRUE(Sub(1).HasData());
  EXPECT_TRUE(Sub(2).HasData());
  EXPECT_FALSE(Sub(3).HasData());
  EXPECT_GE(blocks, 8);  // the second overall value's 65536 samples
  EXPECT_GT(RecordDouble(Record(), 0), 0.0);
  // The mark at 70 is never written.
  double mark = 0.0;
  std::memcpy(&mark, &Record()[70], 8);
  EXPECT_EQ(mark, DBL_MAX);
  EXPECT_EQ(Record()[78], 0);
}

}  // namespace
