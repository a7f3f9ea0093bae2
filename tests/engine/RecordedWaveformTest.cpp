// The waveform processor on a recording made by the recorder project's writer: every record it publishes is a
// stretch of the recording times the calibration factor, bit for bit, with the range the one-by-one rule gives
// (undefined samples passed over, the first of equal zeros kept), whether the samples come by runs or one at a
// time, free running or behind triggers with a pre-trigger part, with undefined values, NaN and zeros mixed in.
// Beside it the vector loops those records and the spectra pass through, against their products one by one.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <set>
#include <vector>

#include "BlockFeed.h"
#include "RecordedInput.h"
#include "RigModul.h"
#include "analysis/fft/TimeWindow.h"
#include "buffers/DataBufferFactory.h"
#include "buffers/signals/DataBufferTime.h"
#include "common/TempDir.h"
#include "core/values/ValueFunctions.h"
#include "engine/DataProcessorTime.h"
#include "files/ProjectItem.h"
#include "platform/dsp/ipps.h"

namespace {

constexpr int kRate = 65536;
constexpr int kFrames = 3;
constexpr int kBlock = 1024;
constexpr int kChannel = 1;
constexpr double kFactor = 2.5;

struct Case {
  std::uint32_t length;
  int percent;
  bool freeRun;
  bool runs;
};

// The smallest and largest defined value, the first of equal ones kept.
void RangeByRule(const double* values, std::uint32_t n, double& low, double& high) {
  low = std::numeric_limits<double>::max();
  high = -std::numeric_limits<double>::max();
  for (std::uint32_t i = 0; i < n; ++i) {
    const double x = values[i];
    if (!m7100::IsDefined(x)) continue;
    if (x < low) low = x;
    if (x > high) high = x;
  }
}

class RecordedWaveform : public ::testing::Test {
 protected:
  void SetUp() override {
    recorded_ = pm::test::MakeRecordedChannels(dir_.wpath(), kRate, kFrames);
    ASSERT_EQ(recorded_.size(), static_cast<std::size_t>(kBoardAcChannels));
    std::vector<double>& signal = recorded_[kChannel];
    ASSERT_EQ(signal.size(), static_cast<std::size_t>(kFrames * 8192));
    // Values the range must pass over or treat by order, at places in the lanes and in the tails.
    signal[1500] = std::numeric_limits<double>::quiet_NaN();
    signal[5003] = m7100::UndefinedValue();
    signal[9001] = std::numeric_limits<double>::infinity();
    signal[12007] = static_cast<double>(std::numeric_limits<float>::max()) / kFactor;
    for (std::size_t i = 16000; i < 17200; ++i) signal[i] = i % 7 == 0 ? 0.0 : i % 7 == 3 ? -0.0 : signal[i];
    // Positive samples with zeros of both signs among them: the smallest is the first zero seen.
    for (std::size_t i = 20000; i < 22200; ++i) signal[i] = std::fabs(signal[i]) + 1.0;
    signal[20500] = -0.0;
    signal[20600] = 0.0;
    signal[21700] = 0.0;
    signal[21750] = -0.0;
  }

  // The record the buffer holds after each block must be found in the recording; the count of different ones.
  int Run(const Case& c) {
    ProjectItem item;
    item.MakeMeasurement();
    item.id = 5;
    MeasDef& def = item.node.measurement.definition;
    EXPECT_TRUE(def.SetType(kMeasTime));
    const float zero = 0.0f;
    const std::uint32_t one = 1;
    def.SetLowFrequency(&zero);
    def.SetHighFrequency(&zero);
    def.SetAverageCount(&one);
    auto buffer = m7100::CreateDataBufferForItem(&item, nullptr);
    EXPECT_TRUE(buffer->Allocate(static_cast<int>(c.length)));
    auto& time = static_cast<m7100::DataBufferTime&>(*buffer);
    BlockFeed feed(kBlock, kRate);
    // The board at the definition's rate: the stream needs no filter stage, its samples are the recording's.
    feed.view.sampleRate = def.GetSampleRate();
    DataProcessorTime processor;
    RigModul modul;
    processor.acChannels = {static_cast<std::uint8_t>(kChannel)};
    processor.acFactors = {kFactor};
    std::uint32_t status = 0;
    std::vector<CString> errors;
    EXPECT_TRUE(processor.AttachOutputBuffer(buffer.get(), status, errors, nullptr));
    processor.BindOutput(buffer.get(), c.length, 0.0);
    feed.Setup(c.freeRun ? 0 : 1, c.percent);
    EXPECT_TRUE(processor.PrepareAll(&feed.streams, 0));

    const std::vector<double>& signal = recorded_[kChannel];
    std::set<std::size_t> starts;
    for (int b = 0; b < static_cast<int>(signal.size()) / kBlock; ++b) {
      SCOPED_TRACE(testing::Message() << "block " << b);
      std::copy(signal.begin() + b * kBlock, signal.begin() + (b + 1) * kBlock, feed.arrays.Samples(kChannel));
      for (int i = 0; i < kBlock; ++i) feed.arrays.Trigger()[i] = i == 300 + 37 * (b % 5) ? 1 : 0;
      feed.Step(processor, &modul, c.runs);
      if (!buffer->HasData()) continue;
      const std::uint32_t n = buffer->GetHeader().valueCount;
      EXPECT_EQ(n, c.length);
      const double* samples = time.GetSamples();
      // Where the record starts: its first samples matched.
      const auto matchesAt = [&](std::size_t at) {
        for (std::uint32_t i = 0; i < 8 && i < n; ++i)
          if (std::bit_cast<std::uint64_t>(signal[at + i] * kFactor) != std::bit_cast<std::uint64_t>(samples[i]))
            return false;
        return true;
      };
      std::size_t start = 0;
      while (start + n <= signal.size() && !matchesAt(start)) ++start;
      if (start + n > signal.size()) {
        ADD_FAILURE() << "the record's first samples are not in the recording";
        return static_cast<int>(starts.size());
      }
      std::uint32_t same = 0;
      while (same < n && std::bit_cast<std::uint64_t>(samples[same]) ==
                             std::bit_cast<std::uint64_t>(signal[start + same] * kFactor))
        ++same;
      EXPECT_EQ(same, n) << "the record from sample " << start << " differs at its sample " << same;
      EXPECT_EQ(std::count(time.GetStatusBytes(), time.GetStatusBytes() + n, BYTE{0}), static_cast<std::ptrdiff_t>(n));
      double low = 0.0;
      double high = 0.0;
      RangeByRule(samples, n, low, high);
      EXPECT_EQ(std::bit_cast<std::uint64_t>(time.GetMinimum()), std::bit_cast<std::uint64_t>(low)) << start;
      EXPECT_EQ(std::bit_cast<std::uint64_t>(time.GetMaximum()), std::bit_cast<std::uint64_t>(high)) << start;
      starts.insert(start);
    }
    return static_cast<int>(starts.size());
  }

  pm::test::TempDir dir_;
  std::vector<std::vector<double>> recorded_;
};

}  // namespace

TEST_F(RecordedWaveform, RecordsAreTheRecordingScaledWithTheRangeOfTheRule) {
  for (const Case& c : {Case{1000, 0, true, true}, Case{1000, 0, true, false}, Case{4099, 0, true, true},
                        Case{1000, 25, false, true}, Case{1000, 25, false, false}, Case{2048, 10, false, true}}) {
    SCOPED_TRACE(testing::Message() << c.length << " samples, " << c.percent << " % before the trigger, "
                                    << (c.freeRun ? "free run" : "triggered") << (c.runs ? ", by runs" : ""));
    EXPECT_GE(Run(c), 4);
  }
}

// Scaled copies and time windows over the recording's channels, at every start within a vector and lengths with
// tails: each result is the product of its operands, bit for bit.
TEST_F(RecordedWaveform, ScaledCopiesAndWindowsAreTheProductsOneByOne) {
  for (const int n : {8192, 1001, 7}) {
    TimeWindow window;
    ASSERT_TRUE(window.InitHanning(n));
    for (int c = 0; c < kBoardAcChannels; ++c) {
      for (const int offset : {0, 1, 3, 8}) {
        SCOPED_TRACE(testing::Message() << n << " samples of channel " << c << " from " << offset);
        const double* in = recorded_[static_cast<std::size_t>(c)].data() + offset;
        std::vector<double> out(static_cast<std::size_t>(n + 1));
        window.Apply(in, out.data() + 1, n);  // an output that starts within a vector too
        int same = 0;
        while (same < n && std::bit_cast<std::uint64_t>(out[static_cast<std::size_t>(same) + 1]) ==
                               std::bit_cast<std::uint64_t>(in[same] * window.GetCoefs()[same]))
          ++same;
        EXPECT_EQ(same, n) << "windowed sample " << same;
        ASSERT_EQ(ippsMulC_64f(in, -kFactor, out.data(), n), ippStsNoErr);
        same = 0;
        while (same < n && std::bit_cast<std::uint64_t>(out[static_cast<std::size_t>(same)]) ==
                               std::bit_cast<std::uint64_t>(in[same] * -kFactor))
          ++same;
        EXPECT_EQ(same, n) << "scaled sample " << same;
      }
    }
  }
}
