// The KOVAN evaluation works on the value block a KOVAN buffer keeps: its fields end
// where the block's no-value double begins, which it leaves alone.

#include <bit>
#include <cstdint>

#include <gtest/gtest.h>

#include "analysis/limits/KovanEvaluation.h"
#include "analysis/limits/SpeedLimit.h"
#include "buffers/values/DataBufferKovan.h"

namespace {

static_assert(kKovanEvaluatedBytes == m7100::DataBufferKovan::kNoValueOffset);

double Get(const std::array<BYTE, 79>& block, std::size_t at) {
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < 8; ++i) bits |= static_cast<std::uint64_t>(block[at + i]) << (8 * i);
  return std::bit_cast<double>(bits);
}

TEST(KovanBlockTest, EvaluationFillsTheBufferBlock) {
  m7100::DataBufferKovan buffer;
  buffer.ClearResultBlock();
  auto& block = buffer.GetResultBlock();
  const auto before = block;
  KovanSetLimitsAndBars(block, 3000.0, 1.0, 1.0);
  EXPECT_EQ(Get(block, 22), BrenkLimitAtSpeed(3000.0, 0, 1.0));
  EXPECT_EQ(Get(block, 30), BrenkLimitAtSpeed(3000.0, 1, 1.0));
  for (std::size_t i = 16; i < 22; ++i) EXPECT_EQ(block[i], 0) << i;  // no values yet
  for (std::size_t i = 70; i < block.size(); ++i) EXPECT_EQ(block[i], before[i]) << i;

  double p1 = 1, p2 = 1, p3 = 1, p4 = 1;
  KovanSharePercents(block, p1, p2, p3, p4);
  EXPECT_EQ(p1 + p2 + p3 + p4, 0.0);
}

}  // namespace

namespace {

// The parts of a KOVAN measurement name its channel from the start: a graph of a part shows
// the channel the user chose before any measurement ran, and again after the choice changed.
TEST(KovanBlockTest, ThePartsTakeTheMeasurementsChannel) {
  for (const std::uint8_t channel : {std::uint8_t{1}, std::uint8_t{3}, std::uint8_t{0}}) {
    SCOPED_TRACE(channel);
    m7100::DataBufferKovan buffer;
    buffer.GetMeasDef().SetType(kMeasKovan);
    buffer.GetMeasDef().SetChannel(&channel);
    buffer.SyncSubBuffers();
    for (int i = 0; i < m7100::DataBufferKovan::kSubBuffers; ++i) {
      const std::uint8_t* part = buffer.GetSubBuffer(i)->GetMeasDef().GetChannelPtrConst();
      ASSERT_NE(part, nullptr) << i;
      EXPECT_EQ(*part, channel) << i;
    }
  }
}

}  // namespace
