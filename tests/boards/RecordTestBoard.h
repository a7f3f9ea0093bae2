#pragma once
// A board for the record writer's tests: AC channels at 65536 Hz, its streams at the recording rate, the
// block state and the decoder that encodes samples back.

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "boards/BoardTestHelpers.h"
#include "boards/FrameDecoder.h"
#include "boards/RecordBoardModule.h"

namespace pm::test {

constexpr double kStep = 6900.0 / 4194304.0;  // one code at sensitivity 1
constexpr std::int32_t kSamples = 8192;

// The test sets the samples of each block.
class FakeBoard : public RecordBoardModule {
 public:
  explicit FakeBoard(unsigned acMask) : setup_(pm::test::MakeStream(acMask)) {
    EXPECT_TRUE(decoder_.Setup(setup_, false, false, false));
    for (auto& s : samples) s.assign(kSamples, 0.0);
    marks.assign(kSamples, 0);
    state.tachoMarks = marks.data();
    const BYTE head[16] = {'K', 'T', '9', 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0};
    std::copy(head, head + 16, state.lastHead);
  }

  const RecordingSetup& GetRecordingSetup() const override { return setup_; }
  std::int32_t ConvertGroupsPerBlock(std::int32_t groups, std::int32_t rate) override {
    return static_cast<std::int32_t>(static_cast<std::int64_t>(groups) * rate / setup_.GetSampleRate());
  }
  const double* RequestRecordInput(int channel, std::int32_t, std::int32_t& count) override {
    ++requests;
    count = streamCount;
    return samples[static_cast<std::size_t>(channel)].data();
  }
  const RecordBlockState& GetRecordBlockState() const override { return state; }
  const FrameDecoder& GetDecoder() const override { return decoder_; }
  void RaiseWriteError() override { ++writeErrors; }

  // Block b: sample s of channel c is (b * 1000 + s % 1000 + c * 100000) codes.
  void FillBlock(int b) {
    for (int c = 0; c < 4; ++c)
      for (int s = 0; s < kSamples; ++s) samples[c][s] = Code(b, s, c) * kStep;
  }
  static std::int32_t Code(int b, int s, int c) { return b * 1000 + s % 1000 + c * 100000; }

  std::array<std::vector<double>, 4> samples;
  std::int32_t streamCount = kSamples;  // the samples a stream gives per block
  std::vector<BYTE> marks;
  RecordBlockState state;
  int requests = 0;
  int writeErrors = 0;

 private:
  RecordingSetup setup_;
  FrameDecoder decoder_;
};

}  // namespace pm::test
