/*
 * Checks that a median evaluation bound to a source spectrum smooths its amplitudes over a window
 * of lines. Binding sets the window width and accepts only a spectrum as source. Values published
 * in the source reach the output when UpdateProgress runs, so each source field is filled before
 * that call.
 */
#include "engine/DataProcessorMedSpec.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/EvaluationTestHelpers.h"
#include "settings/InstrumentGlobals.h"

namespace {

using pm::test::BufferTable;
using pm::test::Result;
using Spec = m7100::DataBufferSpec;

TEST(MedSpec, MaskFromTheSpacingRoundedAwayFromZero) {
  // In these cases the half width is 500 Hz divided by the line spacing, and the mask is twice
  // that plus the centre line. With 16 lines up to 3200 Hz the spacing is 200 Hz, so 2.5 becomes 3
  // and the mask 7.
  const struct {
    int lines;
    float fmax;
    int half, mask;
  } cases[] = {{3200, 1600.0f, 1000, 2001}, {16, 3200.0f, 3, 7}, {400, 400.0f, 500, 1001}};
  for (const auto& c : cases) {
    BufferTable table;
    table.AddSpectrum(1, c.lines, c.fmax);
    DataProcessorMedSpec median;
    auto* out = static_cast<Spec*>(table.AddEvaluation(kMeasMedSpectrum, 2, 1));
    ASSERT_TRUE(pm::test::Bind(median, out, table));
    EXPECT_EQ(median.GetHalfMask(), c.half) << c.lines;
    EXPECT_EQ(median.GetMask(), c.mask) << c.lines;
    EXPECT_EQ(out->GetSpectrumValueCount(), static_cast<std::uint32_t>(c.lines + 1));
    EXPECT_EQ(median.GetHeader().valueCount, static_cast<std::uint32_t>(c.lines + 1));
  }
}

TEST(MedSpec, PublishesTheRunningMedianWithTheSourcesPhaseAndHeader) {
  BufferTable table;
  Spec* source = table.AddSpectrum(1, 16, 3200.0f);  // 17 lines, half mask 3
  DataProcessorMedSpec median;
  auto* out = static_cast<Spec*>(table.AddEvaluation(kMeasMedSpectrum, 2, 1));
  ASSERT_TRUE(pm::test::Bind(median, out, table));
  const std::vector<double> amplitudes{1, 9, 2, 8, 3, 7, 4, 6, 5, 100, 5, 6, 4, 7, 3, 8, 2};
  for (int i = 0; i < 17; ++i) source->GetArrayB()[i] = 0.1 * i;
  Result r;
  r.speed = 12.5;
  pm::test::PublishSpectrum(*source, {}, amplitudes, r);
  source->GetLiveHeader().payloadSize = 4321;  // the field the median copies besides the common ones
  median.UpdateProgress();
  for (int i = 0; i < 17; ++i) {
    std::vector<double> w(amplitudes.begin() + std::max(0, i - 3), amplitudes.begin() + std::min(17, i + 4));
    std::sort(w.begin(), w.end());
    const std::size_t k = w.size();
    const double expected = k % 2 ? w[k / 2] : 0.5 * (w[k / 2 - 1] + w[k / 2]);
    EXPECT_DOUBLE_EQ(out->GetArrayA()[i], expected) << i;
    EXPECT_DOUBLE_EQ(out->GetArrayB()[i], 0.1 * i);
  }
  EXPECT_EQ(FileTimeToU64(out->GetHeader().time), r.time);
  EXPECT_DOUBLE_EQ(out->GetHeader().speed, 12.5);
  EXPECT_EQ(out->GetHeader().payloadSize, 4321u);
}

TEST(MedSpec, SourceMustBeASpectrum) {
  BufferTable table;
  table.Add(kMeasStat, 1);
  DataProcessorMedSpec median;
  EXPECT_FALSE(pm::test::Bind(median, table.AddEvaluation(kMeasMedSpectrum, 2, 1), table));
}

}  // namespace
