// The vectorised filter stages on a recording made by the recorder project's writer, at the top rate, block
// after block: the decimators within their bound of the sums in tap order, the channels' biquad stages run
// side by side bit for bit as each stage alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "RecordedInput.h"
#include "analysis/FilterTestHelpers.h"
#include "analysis/StreamManagerTestHelpers.h"
#include "analysis/filters/ChannelStreamManager.h"
#include "analysis/filters/FilterCoefs.h"
#include "analysis/filters/FilterTables.h"
#include "analysis/filters/RateBiquad.h"
#include "common/TempDir.h"
#include "platform/dsp/FirKernels.h"

namespace {

constexpr int kRate = 196608;
constexpr int kFrames = 6;
constexpr int kLength = 6144;  // a block the 3:1 and 2:1 stages divide

using pm::test::Request;

class RecordedFilters : public ::testing::Test {
 protected:
  void SetUp() override {
    SetFilterCoefFolder(pm::test::CommittedCoefFolder());
    recorded_ = pm::test::MakeRecordedChannels(dir_.wpath(), kRate, kFrames);
    ASSERT_EQ(recorded_.size(), static_cast<std::size_t>(kBoardAcChannels));
    ASSERT_EQ(recorded_[0].size(), static_cast<std::size_t>(kFrames * 8192));
    for (const auto& channel : recorded_) {  // the tones came through the writer and the decoder
      double peak = 0.0;
      for (double x : channel) peak = std::max(peak, std::fabs(x));
      ASSERT_GT(peak, 200.0);
      ASSERT_LT(peak, 270.0);
    }
  }
  // Block b of the recording into the board's arrays.
  void Fill(pm::test::BoardArrays& board, int b) const {
    for (int c = 0; c < kBoardAcChannels; ++c)
      std::memcpy(board.channels[c].data(), recorded_[c].data() + static_cast<std::size_t>(b) * kLength,
                  sizeof(double) * kLength);
  }
  int Blocks() const { return static_cast<int>(recorded_[0].size()) / kLength; }

  pm::test::TempDir dir_;
  std::vector<std::vector<double>> recorded_;
};

}  // namespace

// The 3:1 stage from the top rate and the 2:1 stage after it, on each of the four channels, under every FIR
// kernel the processor has.
TEST_F(RecordedFilters, DecimatorsStayWithinTheBoundOfTheSumsInTapOrder) {
  const int kernels = pm::test::ForEachFirKernel([&](int) {
    pm::test::BoardArrays board(kRate, kLength);
    ChannelStreamManager manager;
    manager.Setup(&board.record, 0, 0, 0);
    const FilterRequest requests[2] = {Request(0, 65536), Request(0, 32768)};
    StreamPair* by3[kBoardAcChannels] = {};
    StreamPair* by6[kBoardAcChannels] = {};
    for (int c = 0; c < kBoardAcChannels; ++c) {
      FilterRequest r3 = requests[0], r6 = requests[1];
      r3.channel = r6.channel = static_cast<std::uint8_t>(c);
      ASSERT_TRUE(manager.RequestStream(&r3, nullptr, by3[c]));
      ASSERT_TRUE(manager.RequestStream(&r6, nullptr, by6[c]));
      ASSERT_EQ(by3[c]->length, kLength / 3);
      ASSERT_EQ(by6[c]->length, kLength / 6);
    }
    // Whole signals so far, with the delay lines' zeros in front.
    std::vector<std::vector<double>> input(kBoardAcChannels, std::vector<double>(kDecimateBy3TapCount - 1, 0.0));
    std::vector<std::vector<double>> middle(kBoardAcChannels, std::vector<double>(kDecimateBy2TapCount - 1, 0.0));
    int checked = 0;
    for (int b = 0; b < Blocks(); ++b) {
      Fill(board, b);
      manager.BeginCycle();
      for (int c = 0; c < kBoardAcChannels; ++c) {
        const std::size_t from3 = input[c].size() - (kDecimateBy3TapCount - 1);
        input[c].insert(input[c].end(), board.channels[c].begin(), board.channels[c].end());
        checked += pm::test::ExpectWithinTapOrderBound(input[c], from3, kDecimateBy3Taps, kDecimateBy3TapCount, 3,
                                                       by3[c]->firstOutput, by3[c]->length);
        const std::size_t from2 = middle[c].size() - (kDecimateBy2TapCount - 1);
        middle[c].insert(middle[c].end(), by3[c]->firstOutput, by3[c]->firstOutput + by3[c]->length);
        checked += pm::test::ExpectWithinTapOrderBound(middle[c], from2, kDecimateBy2Taps, kDecimateBy2TapCount, 2,
                                                       by6[c]->firstOutput, by6[c]->length);
      }
    }
    EXPECT_EQ(checked, Blocks() * kBoardAcChannels * (kLength / 3 + kLength / 6));
  });
  EXPECT_GE(kernels, 1);
}

// Band and integrating stages of every channel, with cut-offs of their own, and one stage of a length no other
// channel has: together in lanes and each alone give the same bits, block after block.
TEST_F(RecordedFilters, BiquadStagesTogetherEqualEachStageAloneBitForBit) {
  pm::test::BoardArrays board(kRate, kLength);
  pm::test::BoardArrays same(kRate, kLength);
  ChannelStreamManager together, alone;
  together.Setup(&board.record, 0, 0, 0);
  alone.Setup(&same.record, 0, 0, 0);
  const std::vector<FilterRequest> requests = pm::test::BiquadLaneRequests();
  for (const FilterRequest& r : requests) {
    StreamPair* pair = nullptr;
    ASSERT_TRUE(together.RequestStream(&r, nullptr, pair));
    ASSERT_TRUE(alone.RequestStream(&r, nullptr, pair));
  }
  const std::vector<const IirStage*> lanes = pm::test::BiquadStages(together);
  const std::vector<const IirStage*> reference = pm::test::BiquadStages(alone);
  ASSERT_EQ(lanes.size(), reference.size());
  ASSERT_GE(lanes.size(), 13u);
  for (int b = 0; b < Blocks(); ++b) {
    Fill(board, b);
    Fill(same, b);
    together.BeginCycle();
    pm::test::ProcessStageByStage(alone);
    for (std::size_t s = 0; s < lanes.size(); ++s) {
      ASSERT_EQ(lanes[s]->length, reference[s]->length);
      ASSERT_EQ(std::memcmp(lanes[s]->output, reference[s]->output, sizeof(double) * lanes[s]->length), 0)
          << "stage " << s << " block " << b;
    }
  }
}

// The boards' DC-removing high-passes of the four channels run side by side give each channel's values alone
// bit for bit, block after block, the delay lines carried over; a fifth filter over a block of another length
// runs apart in the same call.
TEST_F(RecordedFilters, BoardHighPassesSideBySideEqualEachAloneBitForBit) {
  constexpr int kShort = 1000;
  std::vector<std::vector<double>> together(kBoardAcChannels + 1), alone(kBoardAcChannels + 1);
  RateBiquad lanes[kBoardAcChannels + 1];
  RateBiquad single[kBoardAcChannels + 1];
  for (int c = 0; c <= kBoardAcChannels; ++c) {
    const int length = c < kBoardAcChannels ? kLength : kShort;
    together[c].resize(length);
    alone[c].resize(length);
    lanes[c].InitForChannel(together[c].data(), length, kRate);
    single[c].InitForChannel(alone[c].data(), length, kRate);
  }
  RateBiquad* all[kBoardAcChannels + 1];
  for (int c = 0; c <= kBoardAcChannels; ++c) all[c] = &lanes[c];
  for (int b = 0; b < Blocks(); ++b) {
    for (int c = 0; c <= kBoardAcChannels; ++c) {
      const double* from = recorded_[c % kBoardAcChannels].data() + static_cast<std::size_t>(b) * kLength;
      std::copy(from, from + together[c].size(), together[c].begin());
      std::copy(from, from + alone[c].size(), alone[c].begin());
      single[c].FilterBuffer();
    }
    RateBiquad::FilterBuffers(all, kBoardAcChannels + 1);
    for (int c = 0; c <= kBoardAcChannels; ++c)
      ASSERT_EQ(std::memcmp(together[c].data(), alone[c].data(), sizeof(double) * together[c].size()), 0)
          << "channel " << c << " block " << b;
  }
  // The high-pass took the DC out: the filters did filter.
  EXPECT_NE(std::memcmp(together[0].data(), recorded_[0].data() + (Blocks() - 1) * kLength, sizeof(double) * 64), 0);
}
