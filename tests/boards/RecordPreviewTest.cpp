/*
 * Checks the preview curves of a recording: up to 1000 points, each with the minimum and maximum
 * of its stretch of samples. The tests write a record with known samples, open it in a
 * RecordPlayer and compare the points with an envelope worked out sample by sample. A worker
 * computes the points while the test runs, so a test polls TakeNewData, which returns how many
 * points are ready so far, until IsComputing turns false. Other tests cover the order and scaling
 * of the items, the tacho row, the error texts and the conversions between samples, points, blocks
 * and time.
 */
#include "boards/RecordPreview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstring>
#include <filesystem>
#include <limits>
#include <vector>

#include "boards/BoardTestHelpers.h"
#include "boards/RecordPlayer.h"
#include "boards/RecordProcessor.h"
#include "boards/RecordTestBoard.h"
#include "boards/RecordWriting.h"
#include "buffers/values/DataBufferRecord.h"
#include "common/TempDir.h"
#include "core/values/FileTimes.h"
#include "projects/ProjectRecorder.h"
#include "settings/texts/TextsCommon.h"

namespace {

using pm::test::FakeBoard;
using pm::test::WriteRecord;
using pm::test::TempDir;
using pm::test::kSamples;
using pm::test::kStep;

// Splits a sample number counted from the start of the record into block and place: with 8192
// samples per block, k = 9000 is sample 808 of block 1. The code times kStep is the value that a
// decoded sample should have.
double SampleValue(std::int64_t k, int channel = 0) {
  return FakeBoard::Code(static_cast<int>(k / kSamples), static_cast<int>(k % kSamples), channel) * kStep;
}

// The minimum and maximum per point of the stretch, straight from the samples.
struct Envelope {
  // Both are indexed by point and have the same length.
  std::vector<double> low, high;
};
Envelope PlainEnvelope(std::int64_t first, std::int64_t last, int points) {
  // The start values lie beyond any sample, so the first sample that falls into a point replaces
  // both of them.
  Envelope e{std::vector<double>(points, std::numeric_limits<double>::max()),
             std::vector<double>(points, -std::numeric_limits<double>::max())};
  const std::int64_t count = last - first + 1;
  for (std::int64_t k = first; k <= last; ++k) {
    // Integer division spreads the samples over the points. For 1500 samples and 1000 points,
    // offsets 0 and 1 give point 0, offset 2 gives point 1 (2000 / 1500) and offset 3 gives point
    // 2, so points hold two samples and one in turn.
    const auto u = static_cast<std::size_t>((k - first) * points / count);
    e.low[u] = std::min(e.low[u], SampleValue(k));
    e.high[u] = std::max(e.high[u], SampleValue(k));
  }
  return e;
}

// Takes points until the worker ends; every point handed out must already be final.
int TakeAll(RecordPreview& preview, const Envelope& expected) {
  const RecordPreviewItem* item = preview.GetItem(0);
  int n = 0;
  // Real time as a guard only: a sanitizer build on a busy machine decodes a long record
  // for about a minute.
  const auto guard = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  for (int round = 0; std::chrono::steady_clock::now() < guard; ++round) {
    if (round > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Read before the points are taken. If it were read afterwards, the worker could add its last
    // points between the two calls and the loop would end without them.
    const bool ended = !preview.IsComputing();
    n = preview.TakeNewData();
    // Starts again from point 0 in each round, so a point that changed after it was first handed
    // out would be noticed too.
    for (int u = 0; u < n; ++u) {
      EXPECT_NEAR(item->shownMin[u], expected.low[u], 1e-9) << u;
      EXPECT_NEAR(item->shownMax[u], expected.high[u], 1e-9) << u;
      // Leaves at the first mismatch, as one wrong point would otherwise be reported again in each
      // further round.
      if (::testing::Test::HasFailure()) return n;
    }
    if (ended) break;
  }
  return n;
}

class RecordPreviewTest : public ::testing::Test {
 protected:
  // The error texts must be bound before a test compares them with what the preview reports.
  RecordPreviewTest() { g_TextsError.BindTexts(); }
  std::wstring Folder() const { return dir_.wpath(); }
  TempDir dir_;
};

TEST_F(RecordPreviewTest, StretchesGiveOnePointPerSampleUpToAThousand) {
  WriteRecord(Folder(), L"rec", 3, 0b1);
  RecordPlayer player;
  ASSERT_TRUE(player.OpenRecord(Folder(), L"rec", true));
  RecordPreview& preview = player.GetPreview();
  ASSERT_EQ(preview.GetItemCount(), 1);
  EXPECT_EQ(preview.GetTotalSamples(), 3 * kSamples);
  // 600 samples give one point each. The stretch from 8000 to 9499 crosses the block border at
  // 8192 and has 1500 samples, more than the limit of 1000 points. The last case is the whole
  // record.
  const struct {
    std::int64_t first, last;
    int points;
  } cases[] = {{0, 599, 600}, {8000, 9499, 1000}, {0, 3 * kSamples - 1, 1000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    // ComputeRange takes both ends by reference and may correct them, so it gets copies and the
    // table stays as written.
    std::int64_t first = c.first;
    std::int64_t last = c.last;
    preview.ComputeRange(first, last);
    EXPECT_EQ(preview.GetPoints(), c.points);
    EXPECT_EQ(TakeAll(preview, PlainEnvelope(c.first, c.last, c.points)), c.points);
  }
}

TEST_F(RecordPreviewTest, ABackwardOrOverlongRangeBecomesTheWholeRecord) {
  WriteRecord(Folder(), L"rec", 2, 0b1);
  RecordPlayer player;
  ASSERT_TRUE(player.OpenRecord(Folder(), L"rec", true));
  RecordPreview& preview = player.GetPreview();
  const std::int64_t whole = 2 * kSamples - 1;
  const struct {
    std::int64_t first, last, wantFirst, wantLast;
  } cases[] = {{700, 200, 0, whole}, {-50, 100, 0, 100}, {100, 1 << 30, 100, whole}};
  for (const auto& c : cases) {
    std::int64_t first = c.first;
    std::int64_t last = c.last;
    preview.ComputeRange(first, last);
    EXPECT_EQ(first, c.wantFirst);
    EXPECT_EQ(last, c.wantLast);
    // One point per sample up to 1000: the range from 0 to 100 has 101 samples and therefore 101
    // points.
    const int points = static_cast<int>(std::min<std::int64_t>(c.wantLast - c.wantFirst + 1, 1000));
    EXPECT_EQ(TakeAll(preview, PlainEnvelope(c.wantFirst, c.wantLast, points)), points);
  }
}

// More than 1000 blocks are read from the preview file when it holds a frame per block,
// else decoded from the data. The preview file is overwritten with block numbers, so the
// points show which file they came from.
TEST_F(RecordPreviewTest, LongStretchesUseACompletePreviewFileOnly) {
  constexpr int kBlocks = 5000;
  WriteRecord(Folder(), L"long", kBlocks, 0b1);
  const std::filesystem::path previewPath = std::filesystem::path(Folder()) / L"long" / L"preview";
  // A frame of this record is 8 bytes, the minimum and maximum of its one AC channel as floats.
  ASSERT_EQ(std::filesystem::file_size(previewPath), static_cast<std::uintmax_t>(kBlocks) * 8);
  {
    std::vector<float> frames;
    for (int b = 0; b < kBlocks; ++b) {
      frames.push_back(-static_cast<float>(b));
      frames.push_back(static_cast<float>(b));
    }
    // Values that are no finite number are skipped.
    frames[8] = frames[9] = std::numeric_limits<float>::quiet_NaN();
    frames[19] = std::numeric_limits<float>::infinity();
    FILE* f = std::fopen(previewPath.string().c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(frames.data(), sizeof(float), frames.size(), f);
    std::fclose(f);
  }
  // The complete file has to come first, because shortening it is not undone.
  for (bool complete : {true, false}) {
    SCOPED_TRACE(complete);
    // One frame too few is enough to make the preview turn to the data, whose samples give quite
    // different points from the block numbers in the file.
    if (!complete) std::filesystem::resize_file(previewPath, (kBlocks - 1) * 8);
    RecordPlayer player;
    ASSERT_TRUE(player.OpenRecord(Folder(), L"long", true));
    RecordPreview& preview = player.GetPreview();
    Envelope expected;
    if (complete) {
      // 5000 blocks on 1000 points are five blocks per point. Point u covers the blocks 5u to 5u +
      // 4, and the last of them has the lowest minimum and the highest maximum.
      for (int u = 0; u < 1000; ++u) {
        expected.low.push_back(-(5.0 * u + 4));
        expected.high.push_back(5.0 * u + 4);
      }
      // Without block 4, point 0 is left with the blocks 0 to 3. Point 1 loses only the maximum of
      // block 9, so its maximum comes from block 8 while its minimum stays at -9.
      expected.low[0] = -3.0;
      expected.high[0] = 3.0;
      expected.high[1] = 8.0;
    } else {
      expected = PlainEnvelope(0, static_cast<std::int64_t>(kBlocks) * kSamples - 1, 1000);
    }
    EXPECT_EQ(TakeAll(preview, expected), 1000);
  }
}

TEST_F(RecordPreviewTest, ItemsComeTachoThenDcThenAcAndTheFirstAcIsCurrent) {
  // A tacho pulse at sample 9000 of 16384 falls into point 549.
  WriteRecord(Folder(), L"mixed", 2, 0b1010, true, 0b0101, 9000);
  RecordPlayer player;
  ASSERT_TRUE(player.OpenRecord(Folder(), L"mixed", true));
  const struct {
    std::int32_t kind, channel;
  } want[] = {{2, 0}, {1, 0}, {1, 2}, {0, 1}, {0, 3}};
  ASSERT_EQ(player.GetPreview().GetItemCount(), 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(player.GetPreviewItem(i)->kind, want[i].kind) << i;
    EXPECT_EQ(player.GetPreviewItem(i)->channel, want[i].channel) << i;
  }
  // Item 3 is the first AC item, behind one tacho and two DC items.
  EXPECT_EQ(player.GetCurrentPreviewItem(), player.GetPreviewItem(3));
  // The second step has nowhere to go: the selection stays on the last item instead of wrapping
  // round. The six steps back likewise stop at item 0.
  player.NextPreviewItem();
  player.NextPreviewItem();
  EXPECT_EQ(player.GetCurrentPreviewItem(), player.GetPreviewItem(4));
  for (int i = 0; i < 6; ++i) player.PrevPreviewItem();
  EXPECT_EQ(player.GetCurrentPreviewItem(), player.GetPreviewItem(0));
  // DC items carry the block head's DC value in every point: the test board's head holds
  // 0x0809 for DC channel 2.
  RecordPreview& preview = player.GetPreview();
  while (preview.IsComputing()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The worker has ended by now, so a single call hands over the full 1000 points.
  ASSERT_EQ(preview.TakeNewData(), 1000);
  EXPECT_NEAR(player.GetPreviewItem(2)->shownMin[500], 0x0809 * 0.7354736328125, 1e-6);
  EXPECT_NEAR(player.GetPreviewItem(2)->shownMax[999], 0x0809 * 0.7354736328125, 1e-6);
  const BYTE* marks = player.GetPreviewInfo();
  for (int u = 0; u < 1000; ++u) EXPECT_EQ(marks[u] != 0, u == 549) << u;
  player.Close();
  EXPECT_FALSE(player.GetPreview().HasChannels());
  EXPECT_EQ(player.GetCurrentPreviewItem(), nullptr);
}

// The speed meter reads 0 until it has timed the first pulse interval: the speed row starts at
// the first speed measured instead of rising from 0 at its first point, from the data and from
// the preview file alike; a record whose tacho never pulsed stays at 0. Every point is handed
// out whole.
TEST_F(RecordPreviewTest, TheSpeedRowStartsAtTheFirstSpeedMeasured) {
  // Collects the speed row as it is handed out. The size of the list is the next point to read, so
  // a point is copied once, when it first appears, and a value corrected later would not hide a
  // wrong first one.
  auto takeSpeeds = [](RecordPlayer& player) {
    RecordPreview& preview = player.GetPreview();
    const RecordPreviewItem* speed = player.GetPreviewItem(0);
    // An EXPECT, because the ASSERT macros return without a value and cannot be used in a function
    // that returns one.
    EXPECT_EQ(speed->kind, RecordPreviewItem::kTacho);
    std::vector<double> low, high;
    for (int round = 0; round < 100000; ++round) {
      const bool ended = !preview.IsComputing();
      const int n = preview.TakeNewData();
      for (int u = static_cast<int>(low.size()); u < n; ++u) {
        low.push_back(speed->shownMin[u]);
        high.push_back(speed->shownMax[u]);
      }
      if (ended) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return std::make_pair(low, high);
  };
  {
    SCOPED_TRACE("from the data");
    WriteRecord(Folder(), L"turning", 3, 0b1, true, 0, -1, 1000);
    RecordPlayer player;
    ASSERT_TRUE(player.OpenRecord(Folder(), L"turning", true));
    const auto [low, high] = takeSpeeds(player);
    ASSERT_EQ(low.size(), 1000u);
    // A point in the middle of the record serves as reference. A row that rose from 0 would have a
    // minimum of 0 in its first point and fail the lower bound of 90 percent.
    const double steady = high[500];
    ASSERT_GT(steady, 0.0);
    for (std::size_t u = 0; u < low.size(); ++u) {
      EXPECT_GT(low[u], 0.9 * steady) << u;
      EXPECT_LT(high[u], 1.1 * steady) << u;
    }
  }
  {
    SCOPED_TRACE("from the preview file");
    // More than 1000 blocks, so that the speeds are taken from the preview file.
    constexpr int kBlocks = 1200;
    WriteRecord(Folder(), L"long", kBlocks, 0b1, true);
    const std::filesystem::path previewPath = std::filesystem::path(Folder()) / L"long" / L"preview";
    ASSERT_EQ(std::filesystem::file_size(previewPath), static_cast<std::uintmax_t>(kBlocks) * 12);
    // Speed, AC minimum, AC maximum: no speed in the first three blocks, 30 after.
    std::vector<float> frames;
    // 1200 blocks on 1000 points are 1.2 blocks per point, so the first points cover nothing but
    // blocks with speed 0. They must still show 30, the first speed measured.
    for (int b = 0; b < kBlocks; ++b) frames.insert(frames.end(), {b < 3 ? 0.0f : 30.0f, -1.0f, 1.0f});
    FILE* f = std::fopen(previewPath.string().c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(frames.data(), sizeof(float), frames.size(), f);
    std::fclose(f);
    RecordPlayer player;
    ASSERT_TRUE(player.OpenRecord(Folder(), L"long", true));
    const auto [low, high] = takeSpeeds(player);
    ASSERT_EQ(low.size(), 1000u);
    for (std::size_t u = 0; u < low.size(); ++u) {
      EXPECT_EQ(low[u], 30.0) << u;
      EXPECT_EQ(high[u], 30.0) << u;
    }
  }
  {
    SCOPED_TRACE("without a pulse");
    WriteRecord(Folder(), L"still", 2, 0b1, true);
    RecordPlayer player;
    ASSERT_TRUE(player.OpenRecord(Folder(), L"still", true));
    const auto [low, high] = takeSpeeds(player);
    ASSERT_EQ(low.size(), 1000u);
    for (std::size_t u = 0; u < low.size(); ++u) {
      EXPECT_EQ(low[u], 0.0) << u;
      EXPECT_EQ(high[u], 0.0) << u;
    }
  }
}

TEST_F(RecordPreviewTest, PreviewScalesPerItemKind) {
  WriteRecord(Folder(), L"mixed", 1, 0b0001, true, 0b0001);
  RecordPlayer player;
  ASSERT_TRUE(player.OpenRecord(Folder(), L"mixed", true));
  // The sensors are changed on copies and handed back through the setters. The scales then relate
  // the new settings to those the record was made with.
  AcSensor ac = *player.GetAcChannel(0);
  ac.sensitivity = ac.sensitivity * 4.0f;
  player.SetAcChannel(0, &ac);
  DcSensor dc = *player.GetDcChannel(0);
  dc.sensitivity = 2.0f;
  dc.offset = 5.0f;
  player.SetDcChannel(0, &dc);
  TachoSensor tacho = *player.GetTachoChannel(0);
  const double ownPulses = tacho.pulsesPerRotation;
  tacho.pulsesPerRotation = ownPulses * 2.0;
  player.SetTachoChannel(0, &tacho);
  double factor = 0.0, offset = 0.0;
  CString unit;
  // Items: tacho, DC 0, AC 0.
  ASSERT_TRUE(player.GetPreviewScale(0, factor, offset, unit));
  // Twice the pulses per rotation means half the speed for the same pulses; the coefficient then
  // converts to the unit shown.
  EXPECT_NEAR(factor, GetSpeedUnitCoef() * 0.5, 1e-12);
  EXPECT_EQ(unit, GetSpeedUnitText());
  ASSERT_TRUE(player.GetPreviewScale(1, factor, offset, unit));
  EXPECT_DOUBLE_EQ(factor, 0.5);
  EXPECT_DOUBLE_EQ(offset, -5.0);
  ASSERT_TRUE(player.GetCurrentPreviewScale(factor, offset, unit));
  // Four times the sensitivity makes the same signal a quarter as large. The current item is AC 0,
  // as the first AC item is selected on opening.
  EXPECT_DOUBLE_EQ(factor, 0.25);
  EXPECT_DOUBLE_EQ(offset, 0.0);
  // There are only the items 0 to 2. A wrong index returns false and also resets the factor and
  // the unit, so nothing of the previous call remains in them.
  EXPECT_FALSE(player.GetPreviewScale(3, factor, offset, unit));
  EXPECT_DOUBLE_EQ(factor, 1.0);
  EXPECT_TRUE(unit.IsEmpty());
}

TEST_F(RecordPreviewTest, BuildFailuresLeaveTheirTextAndAnEmptyPreview) {
  RecordPreview preview;
  EXPECT_FALSE(preview.Build(nullptr, false));
  EXPECT_EQ(preview.GetErrorText(), CString(L"invalid arg"));
  RecordPlayer closed;
  EXPECT_FALSE(preview.Build(&closed, false));
  EXPECT_EQ(preview.GetErrorText(), CString(L"record not opened"));

  // A record whose data file is still empty, and one with no channel switched on.
  ASSERT_EQ(CreateRecorderProject(Folder(), L"empty"), m7100::NoError);
  {
    m7100::ProjectRecorder recorder;
    ASSERT_EQ(recorder.Open(Folder(), L"empty"), m7100::NoError);
    ASSERT_EQ(recorder.StartRecording(pm::test::MakeStream(0b1)), m7100::NoError);
    // Finishing without a WriteData call leaves a header but no block. The scope ends here so that
    // the recorder is gone before a player opens the record.
    recorder.Finish(RecorderTail());
  }
  ASSERT_EQ(CreateRecorderProject(Folder(), L"none"), m7100::NoError);
  {
    m7100::ProjectRecorder recorder;
    ASSERT_EQ(recorder.Open(Folder(), L"none"), m7100::NoError);
    // No AC channel is chosen, yet a block is written, so this record gets past the check for data
    // and fails for want of a curve.
    const RecordingSetup setup = pm::test::MakeStream(0);
    ASSERT_EQ(recorder.StartRecording(setup), m7100::NoError);
    const std::vector<BYTE> frame = pm::test::MakeFrame(setup);
    ASSERT_TRUE(recorder.WriteData(frame.data(), static_cast<std::uint32_t>(frame.size())));
    recorder.Finish(RecorderTail());
  }
  const struct {
    const wchar_t* name;
    const wchar_t* text;
  } cases[] = {{L"empty", L"no data"}, {L"none", L"no measurements in preview"}};
  for (const auto& c : cases) {
    RecordPlayer player;
    // The record itself opens; only its preview fails, and the reason is kept in the player.
    ASSERT_TRUE(player.OpenRecord(Folder(), c.name, true));
    EXPECT_EQ(player.GetPreviewError(), CString(c.text));
    EXPECT_FALSE(player.GetPreview().HasChannels());
    EXPECT_EQ(player.GetCurrentPreviewItem(), nullptr);
    EXPECT_EQ(player.GetPreview().TakeNewData(), 0);
  }
}

TEST_F(RecordPreviewTest, ItemLabelsNameTheStoredStatus) {
  const struct {
    bool icp, overload;
    const wchar_t* label;
  } cases[] = {{false, false, L""}, {true, false, L"ICP error"}, {false, true, L"overload"},
               {true, true, L"ICP error, overload"}};
  for (const auto& c : cases) {
    RecordPreviewItem item(RecordPreviewItem::kAc, 0, c.icp, c.overload);
    EXPECT_EQ(item.GetLabel(), CString(c.label));
  }
}

TEST_F(RecordPreviewTest, CoordinateConversionsStayInsideTheRecord) {
  WriteRecord(Folder(), L"rec", 4, 0b1);
  RecordPlayer player;
  ASSERT_TRUE(player.OpenRecord(Folder(), L"rec", true));
  RecordPreview& preview = player.GetPreview();
  // The range covers the blocks 1 and 2 of 0 to 3, that is 16384 samples starting at 8192, on 1000
  // points.
  std::int64_t first = kSamples;
  std::int64_t last = 3 * kSamples - 1;
  preview.ComputeRange(first, last);
  // Sample 5 * 8192 would be in block 5; the result is held at the last block, 3.
  EXPECT_EQ(preview.BlockToPreviewPoint(5 * kSamples), 3);
  EXPECT_EQ(preview.PixelToPoint(0), 0);
  // (16384 - 8192) * 1000 / 16384 = 500. Sample 0 lies before the range and gives the first point,
  // sample 81920 lies behind it and gives the last.
  EXPECT_EQ(preview.PixelToPoint(2 * kSamples), 500);
  EXPECT_EQ(preview.PixelToPoint(10 * kSamples), 999);
  // Block 2 starts at sample 16384, the middle of the range. In the other direction, point 999
  // lies near sample 24559, which is still in block 2.
  EXPECT_EQ(preview.ZoomPixelToPoint(2), 500);
  EXPECT_EQ(preview.ZoomPointToBlock(999), 2);
  // Block 9 does not exist, so the last sample of the record is returned.
  EXPECT_EQ(preview.BlockToSample(9), 4 * kSamples - 1);
  std::int64_t a = 0, b = 0, d = 0;
  preview.GetSampleRange(kSamples / 2, 2 * kSamples, a, b, d);
  // Times are in units of 100 ns: 4096 samples at 65536 Hz are 62.5 ms, or 625000, and 16384
  // samples are 250 ms. The third value is the difference of the two.
  EXPECT_EQ(a, 625000);
  EXPECT_EQ(b, 2500000);
  EXPECT_EQ(d, 1875000);
}

}  // namespace
