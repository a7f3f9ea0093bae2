// The channel stream manager: shared stream pairs, refusals, per-block driving and aligned trigger marks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <vector>

#include "FilterTestHelpers.h"
#include "StreamManagerTestHelpers.h"
#include "analysis/filters/ChannelStreamManager.h"
#include "analysis/filters/FilterTables.h"

namespace {

using Board = pm::test::BoardArrays;

using pm::test::Request;

// The coefficient folder is set before a test body can request a filter. Each Board is local to
// its test and is gone before manager_, so the manager's destructor must not read the board.
class StreamManager : public ::testing::Test {
 protected:
  StreamManager() { SetFilterCoefFolder(pm::test::CommittedCoefFolder()); }

  // Starts from null, so a refused request marks the test as failed and hands back null rather
  // than an earlier pair.
  StreamPair* Stream(const FilterRequest& request, const FilterRequest* second = nullptr) {
    StreamPair* pair = nullptr;
    EXPECT_TRUE(manager_.RequestStream(&request, second, pair));
    return pair;
  }

  ChannelStreamManager manager_;
};

}  // namespace

TEST_F(StreamManager, EqualRequestsShareThePairAndItsParts) {
  Board board(65536, 8192);
  manager_.Setup(&board.record, 7, 1, 20);
  EXPECT_EQ(manager_.GetInputRate(), 65536);
  EXPECT_EQ(manager_.GetFirstInputLength(), 8192);
  EXPECT_EQ(manager_.pretriggerPercent, 20);
  FilterRequest request = Request(2, 16384);
  request.highPass = 10.0f;
  StreamPair* a = Stream(request);
  StreamPair* b = Stream(request);
  EXPECT_EQ(a, b);
  // The length follows the rate: 8192 * 16384 / 65536 = 2048. The pair's output pointer is the
  // stage's own buffer, not a copy.
  EXPECT_EQ(a->length, 2048);
  EXPECT_EQ(a->firstOutput, a->firstStage->output);
  FilterRequest other = Request(3, 16384);  // another channel at the same ratio
  StreamPair* c = Stream(other);
  // A pair belongs to one channel, but the block counter and the trigger connector depend only on
  // the ratio to the board rate, so both channels use the same ones.
  EXPECT_NE(c, a);
  EXPECT_EQ(c->blockCounter, a->blockCounter);
  EXPECT_EQ(c->triggerConnector, a->triggerConnector);
  EXPECT_EQ(manager_.blockCounterCount, 1);

  OctaveBank* bank1 = nullptr;
  OctaveBank* bank2 = nullptr;
  StreamPair* pair = nullptr;
  // The bank hangs on a stream of its own request, which is the pair already made above; asking
  // again adds neither a pair nor a bank.
  ASSERT_TRUE(manager_.RequestOctaveBank(&request, {4, 3, 16384}, pair, bank1));
  ASSERT_TRUE(manager_.RequestOctaveBank(&request, {4, 3, 16384}, pair, bank2));
  EXPECT_EQ(bank1, bank2);
  EXPECT_EQ(pair, a);
  EXPECT_FLOAT_EQ(manager_.GetMaxStepFactor(), 4.0f);  // the bank's rate factor beats 3 / 10 Hz
  // A refused bank sets the output pointer to null, unlike a refused stream, which leaves the
  // caller's pair as it was.
  EXPECT_FALSE(manager_.RequestOctaveBank(&request, {4, 5, 16384}, pair, bank2));
  EXPECT_EQ(bank2, nullptr);
  EXPECT_EQ(manager_.octaveBanks.size(), 1u);
}

TEST_F(StreamManager, RefusedRequestsLeaveThePairAlone) {
  Board board(65536, 8192);
  manager_.Setup(&board.record, 0, 0, 0);
  // Out points at a real object instead of null, so a refusal that cleared or replaced it would
  // show.
  StreamPair marker;
  StreamPair* out = &marker;
  const FilterRequest channel5 = Request(5, 65536);
  const FilterRequest unreachable = Request(0, 60000);
  FilterRequest faster = Request(0, 131072);  // resampled above the board rate: its marks cannot align
  faster.resample = true;
  faster.lowPass = 1000.0f;
  FilterRequest fine = Request(0, 65536);
  EXPECT_FALSE(manager_.RequestStream(nullptr, nullptr, out));
  // Each bad request is tried alone, as the second behind a good first, and as a zoom. In the
  // middle case the good half must not stay behind as a pair, which the empty list below confirms.
  for (const FilterRequest* r : {&channel5, &unreachable, static_cast<const FilterRequest*>(&faster)}) {
    EXPECT_FALSE(manager_.RequestStream(r, nullptr, out));
    EXPECT_FALSE(manager_.RequestStream(&fine, r, out));
    EXPECT_FALSE(manager_.RequestZoomStream(r, out));
  }
  EXPECT_EQ(out, &marker);
  EXPECT_TRUE(manager_.streamPairs.empty());
  EXPECT_EQ(manager_.GetMaxStepFactor(), 1.0f);
}

TEST_F(StreamManager, IntegratingRequestsAreClampedToTheIntegrationLimits) {
  Board board(65536, 8192);
  manager_.Setup(&board.record, 0, 0, 0);
  FilterRequest request = Request(0, 32768);
  request.integration = 1;  // no cut-off given: the lowest the integration allows
  StreamPair* pair = Stream(request);
  EXPECT_EQ(pair->firstStage->spec.highPass, 1.0f);
  EXPECT_EQ(pair->firstStage->spec.integration, 1);
  request.highPass = 20000.0f;
  request.integration = 2;
  // The upper limit follows the stream's rate, 32768 / 2.56 = 12800, so a cut-off of 20000 Hz is
  // pulled down to it.
  EXPECT_EQ(Stream(request)->firstStage->spec.highPass, 12800.0f);
  FilterRequest plain = Request(0, 32768);
  plain.highPass = 0.5f;  // no integration: no clamp
  EXPECT_EQ(Stream(plain)->firstStage->spec.highPass, 0.5f);
  FilterRequest bad = Request(0, 32768);
  bad.integration = 3;
  bad.highPass = 10.0f;
  StreamPair* out = nullptr;
  // An integration count of 3 throws, where an unreachable rate or a missing channel only returns
  // false.
  EXPECT_THROW(manager_.RequestStream(&bad, nullptr, out), std::runtime_error);
}

TEST_F(StreamManager, DescribesStages) {
  Board board(65536, 8192);
  manager_.Setup(&board.record, 0, 0, 0);
  FilterRequest request = Request(0, 32768);
  request.highPass = 10.0f;
  request.integration = 1;
  // The text shows the values in force, not those requested: f2 is the band's top, 32768 / 2.56 =
  // 12800 Hz, though no low-pass was given, and the length is 8192 / 2.
  EXPECT_EQ(manager_.DescribeStage(*Stream(request)->firstStage),
            CString(L"ch:  0, fsc: 32768Hz, f1:   10Hz, f2: 12800Hz, I:  1, len:  4096"));
  FilterRequest zoom = Request(1, 65536);
  zoom.zoom = true;
  zoom.zoomRate = 2048;
  StreamPair* pair = nullptr;
  ASSERT_TRUE(manager_.RequestZoomStream(&zoom, pair));
  ASSERT_NE(pair->secondStage, nullptr);
  // A zoom stage is described by its centre frequency, and its length follows the zoom rate: 8192
  // * 2048 / 65536 = 256.
  EXPECT_EQ(manager_.DescribeStage(*pair->firstStage), CString(L"ch:  1, fcentral:  6400Hz, len:   256"));
}

TEST_F(StreamManager, BlocksTriggersCountersAndValues) {
  Board board(65536, 1024);
  manager_.Setup(&board.record, 0, 0, 0);
  const std::uint8_t channel3 = 3, channel4 = 4;
  const double* value = nullptr;
  DcReader* reader = nullptr;
  EXPECT_FALSE(manager_.GetDcInput(&channel4, value, reader));
  EXPECT_FALSE(manager_.GetDcInput(nullptr, value, reader));
  ASSERT_TRUE(manager_.GetDcInput(&channel3, value, reader));
  EXPECT_EQ(*value, 3.5);
  StreamPair* half = Stream(Request(0, 32768));

  // Two values differ from the rest, but only sample 17 also has a mark in the second array; the
  // cycle takes the value at that mark, 4.0, and not the first one of the block.
  board.values[0] = 9.0;
  board.values[17] = 4.0;
  board.second[17] = 3;
  manager_.BeginCycle();
  EXPECT_TRUE(manager_.blockHasTrigger);  // free run
  EXPECT_EQ(reader->blockHasTrigger, 1);
  EXPECT_EQ(manager_.cycleValue, 4.0);
  // BeginCycle already stands on the first sample, so counting starts at 1 and AdvanceSample
  // returns true 1023 times.
  int samples = 1;
  while (manager_.AdvanceSample()) ++samples;
  EXPECT_EQ(samples, 1024);
  // The counter of a half-rate stream counts that stream's own samples, 1024 / 2 = 512.
  EXPECT_EQ(half->blockCounter->total, 512u);

  manager_.Setup(&board.record, 0, 2, 10);
  ASSERT_TRUE(manager_.GetDcInput(&channel3, value, reader));
  // In this trigger mode a mark of 2 does not make the block a triggered one; only the 1 added
  // below does, with the 2 still in place.
  board.trigger[5] = 2;
  manager_.BeginCycle();
  EXPECT_FALSE(manager_.blockHasTrigger);
  EXPECT_EQ(reader->blockHasTrigger, 0);
  board.trigger[6] = 1;
  manager_.BeginCycle();
  EXPECT_TRUE(manager_.blockHasTrigger);
}

TEST_F(StreamManager, LengthsAndConnectorsForRates) {
  Board board(196608, 24576);
  manager_.Setup(&board.record, 0, 1, 0);
  EXPECT_EQ(manager_.ScaleLengthForRate(32768, 24576), 4096);
  // 60000 Hz cannot be reached from the board rate. The length then comes back unscaled, whereas
  // asking for a connector at that rate is refused.
  EXPECT_EQ(manager_.ScaleLengthForRate(60000, 24576), 24576);
  std::shared_ptr<TriggerConnector> connector;
  EXPECT_FALSE(manager_.GetConnectorForRate(60000, connector));
  ASSERT_TRUE(manager_.GetConnectorForRate(32768, connector));
  EXPECT_EQ(connector->length, 4096);
  // A symmetric filter delays by about half its taps. The decimators by 2 run behind the one by 3,
  // so each of their samples counts as three board samples.
  EXPECT_EQ(manager_.GetMaxBlockLength(), 4 * (kDecimateBy3TapCount / 2 + 3 * (kDecimateBy2TapCount / 2)));
}

namespace {

McaParams SpeedCheck(int channel, double expected, double resolution = 0.5) {
  McaParams params;
  params.use = true;
  params.channel = static_cast<std::uint8_t>(channel);
  params.expectedSpeedHz = expected;
  params.resolutionHz = resolution;
  return params;
}

}  // namespace

TEST_F(StreamManager, SpeedChecksAreSharedByTheirParametersAndSetUpAtTheBoardRate) {
  Board board(8192, 4096);
  manager_.Setup(&board.record, 0, 0, 0);
  SpeedCheckSpectrum* a = manager_.GetSpeedCheckSpectrum(SpeedCheck(6, 50.0), 3);
  ASSERT_NE(a, nullptr);
  // Equal parameters and equal peak width give the same object; a change in the channel, the
  // expected speed or the width makes another.
  EXPECT_EQ(manager_.GetSpeedCheckSpectrum(SpeedCheck(6, 50.0), 3), a);
  SpeedCheckSpectrum* b = manager_.GetSpeedCheckSpectrum(SpeedCheck(1, 50.0), 5);
  SpeedCheckSpectrum* c = manager_.GetSpeedCheckSpectrum(SpeedCheck(6, 25.0), 3);
  EXPECT_NE(b, a);
  EXPECT_NE(c, a);
  EXPECT_EQ(manager_.speedCheckSpectra.size(), 3u);
  // The same parameters with another peak width (the setting changed): a check of that width.
  SpeedCheckSpectrum* wider = manager_.GetSpeedCheckSpectrum(SpeedCheck(6, 50.0), 7);
  EXPECT_NE(wider, a);
  EXPECT_EQ(wider->GetPeakSchema(), 7u);
  EXPECT_EQ(a->GetPeakSchema(), 3u);
  EXPECT_EQ(a->GetParams(), SpeedCheck(6, 50.0));
  // Channel 6 is checked on 6 & 3 = 2, while GetParams still returns the 6, so sharing compares
  // the number as it was given.
  EXPECT_EQ(a->GetCheckedChannel(), 2);  // the low two bits
  EXPECT_EQ(a->GetSampleRate(), 8192.0);
  EXPECT_EQ(a->GetPeakSchema(), 3u);
  EXPECT_EQ(b->GetPeakSchema(), 5u);
  EXPECT_EQ(a->GetBlockLength(), 16384u);  // 8192 Hz / 0.5 Hz
  // The band searched reaches 5 percent to either side of the expected speed: 50 - 2.5 and 50 +
  // 2.5 Hz.
  EXPECT_DOUBLE_EQ(a->GetBandLow(), 47.5);
  EXPECT_DOUBLE_EQ(a->GetBandHigh(), 52.5);
  // The longest speed-check block counts beside the stage delays.
  EXPECT_EQ(manager_.GetMaxBlockLength(), 16384);
  // A finer resolution needs a longer block: 8192 Hz / 0.125 Hz = 65536 samples, now the longest
  // of all checks.
  manager_.GetSpeedCheckSpectrum(SpeedCheck(0, 50.0, 0.125), 5);
  EXPECT_EQ(manager_.GetMaxBlockLength(), 65536);
  // Clearing the inputs keeps them.
  manager_.Clear();
  // The four checks above, counting the wider one, and the fine one just made.
  EXPECT_EQ(manager_.speedCheckSpectra.size(), 5u);
}

TEST_F(StreamManager, EachCycleFeedsTheSpeedChecksTheirChannel) {
  Board board(8192, 4096);
  manager_.Setup(&board.record, 0, 0, 0);
  SpeedCheckSpectrum* onTwo = manager_.GetSpeedCheckSpectrum(SpeedCheck(2, 50.0), 5);
  SpeedCheckSpectrum* onOne = manager_.GetSpeedCheckSpectrum(SpeedCheck(1, 50.0), 5);
  pm::test::SineSource sine;
  sine.frequency = 50.7;
  sine.rate = 8192;
  // The channel must be filled before BeginCycle, which feeds the block to the checks; channel 1
  // is left silent throughout.
  const auto cycle = [&] {
    sine.Fill(board.channels[2].data(), 4096);
    manager_.BeginCycle();
  };
  // A block of 16384 samples is four board blocks.
  for (int k = 0; k < 3; ++k) cycle();
  EXPECT_EQ(onTwo->GetDetected(), 0.0);
  cycle();
  // The tolerance is a tenth of the 0.5 Hz line spacing, so the speed has to be placed between the
  // lines and not merely rounded to the nearest one.
  EXPECT_NEAR(onTwo->GetDetected(), 50.7, 0.05);
  EXPECT_EQ(onOne->GetDetected(), 0.0);  // silent

  // A new set-up restarts them: three blocks after it are not yet a full block.
  for (int k = 0; k < 2; ++k) cycle();
  manager_.Setup(&board.record, 0, 0, 0);
  EXPECT_EQ(onTwo->GetDetected(), 0.0);
  // The restart clears the data but keeps the object, so pointers handed out before a set-up still
  // serve.
  EXPECT_EQ(manager_.GetSpeedCheckSpectrum(SpeedCheck(2, 50.0), 5), onTwo);
  for (int k = 0; k < 3; ++k) cycle();
  EXPECT_EQ(onTwo->GetDetected(), 0.0);
  cycle();
  EXPECT_NEAR(onTwo->GetDetected(), 50.7, 0.05);
}

TEST_F(StreamManager, SpeedChecksMadeBeforeTheBoardRateIsKnownTakeItAtTheSetup) {
  SpeedCheckSpectrum* early = manager_.GetSpeedCheckSpectrum(SpeedCheck(0, 50.0), 7);
  EXPECT_EQ(early->GetBlockLength(), 0u);  // no rate yet: inert
  EXPECT_EQ(manager_.GetMaxBlockLength(), 0);
  Board board(8192, 4096);
  manager_.Setup(&board.record, 0, 0, 0);
  EXPECT_EQ(early->GetSampleRate(), 8192.0);
  EXPECT_EQ(early->GetBlockLength(), 16384u);
  EXPECT_EQ(early->GetPeakSchema(), 7u);
  Board faster(65536, 8192);
  manager_.Setup(&faster.record, 0, 0, 0);
  // Every set-up works the length out again from the new rate: 65536 Hz / 0.5 Hz = 131072, eight
  // times the one before.
  EXPECT_EQ(early->GetBlockLength(), 131072u);
  EXPECT_EQ(manager_.GetSpeedCheckSpectrum(SpeedCheck(0, 50.0), 7), early);
}

TEST_F(StreamManager, TriggerMarksLandWhereTheImpulseResponsePeaks) {
  const int n = 6144;
  Board board(196608, n);
  manager_.Setup(&board.record, 0, 1, 0);
  std::vector<FilterRequest> requests = {Request(0, 98304), Request(0, 65536), Request(0, 32768)};
  FilterRequest back = Request(0, 196608);  // down by 3 to the 25600 Hz band and up again
  back.resample = true;
  back.lowPass = 25600.0f;
  FilterRequest twice = Request(0, 65536);  // down by 3, 2, 2 and up by 2, 2
  twice.resample = true;
  twice.lowPass = 6400.0f;
  requests.push_back(back);
  requests.push_back(twice);
  std::vector<StreamPair*> pairs;
  for (const FilterRequest& r : requests) pairs.push_back(Stream(r));
  // The ratio is that of the board rate to the stream's output rate, whatever lies between: 196608
  // / 196608 = 1 and 196608 / 65536 = 3, although both streams go lower on the way.
  EXPECT_EQ(pairs[3]->firstStage->ratioNum, 1);
  EXPECT_EQ(pairs[4]->firstStage->ratioNum, 3);

  // Two neighbouring samples try different places on the decimated grid, and an impulse 17 samples
  // before the end of its block pushes the response, and so the mark, into the next block.
  for (int n0 : {n + 1234, n + 1235, 2 * n - 17}) {
    // A new set-up and newly requested pairs keep the previous impulse's tail out of this run.
    manager_.Setup(&board.record, 0, 1, 0);
    pairs.clear();
    for (const FilterRequest& r : requests) pairs.push_back(Stream(r));
    std::vector<std::vector<double>> outputs(pairs.size());
    std::vector<std::vector<std::uint8_t>> marks(pairs.size());
    for (int block = 0; block < 4; ++block) {
      std::fill(board.channels[0].begin(), board.channels[0].end(), 0.0);
      std::fill(board.trigger.begin(), board.trigger.end(), 0);
      // All three positions fall in block 1. Block 0 passes in silence, and blocks 2 and 3 collect
      // what the filters delay.
      if (n0 / n == block) {
        board.channels[0][n0 % n] = 1.0;
        board.trigger[n0 % n] = 1;
      }
      manager_.BeginCycle();
      for (std::size_t p = 0; p < pairs.size(); ++p) {
        // Outputs and marks are copied after every cycle because the next one reuses the buffers;
        // joined up, they give indices that run across the blocks.
        outputs[p].insert(outputs[p].end(), pairs[p]->firstOutput, pairs[p]->firstOutput + pairs[p]->length);
        const TriggerConnector& c = *pairs[p]->triggerConnector;
        marks[p].insert(marks[p].end(), c.triggerMarks, c.triggerMarks + c.length);
      }
    }
    for (std::size_t p = 0; p < pairs.size(); ++p) {
      const auto peak = std::max_element(outputs[p].begin(), outputs[p].end()) - outputs[p].begin();
      // Exactly one mark may come out: one lost or doubled at a block border would break this.
      ASSERT_EQ(std::count(marks[p].begin(), marks[p].end(), 1), 1) << p;
      const auto mark = std::find(marks[p].begin(), marks[p].end(), 1) - marks[p].begin();
      // One sample of slack is needed since the impulse may fall between two outputs: at a sixth
      // of the rate, sample 7378 sits at 1229.67 before any delay.
      EXPECT_LE(std::abs(mark - peak), 1) << "stream " << p << " impulse at " << n0;
    }
  }
}

TEST(StreamPair, MatchesItsStagesAndItsConnectorsMarks) {
  FilterStage first, second;
  first.length = 128;
  std::uint8_t marksA[4] = {}, marksB[4] = {};
  auto connector = std::make_shared<TriggerConnector>(TriggerConnector{marksA, marksA, 4, nullptr});
  BlockCycleCounter counter;
  StreamPair pair;
  // The pair takes its length from the first stage; the second one's length is never set here.
  EXPECT_TRUE(pair.Set(&counter, &first, &second, connector));
  EXPECT_EQ(pair.length, 128);
  EXPECT_TRUE(pair.Matches(&first, &second, *connector));
  // Connectors are compared by the buffers they point to. This one differs in the first pointer
  // only and the next in the second only, so both have to be looked at.
  EXPECT_FALSE(pair.Matches(&first, &second, TriggerConnector{marksB, marksA, 4, nullptr}));
  EXPECT_FALSE(pair.Matches(&first, &second, TriggerConnector{marksA, marksB, 4, nullptr}));
  EXPECT_FALSE(pair.Matches(&first, nullptr, *connector));
  StreamPair empty;
  empty.Set(&counter, nullptr, nullptr, nullptr);
  // A pair without stages is allowed and has length 0.
  EXPECT_EQ(empty.length, 0);
}

namespace {

using pm::test::BiquadStages;
using pm::test::ProcessStageByStage;

void FillBlock(Board& board, int block) {
  for (int c = 0; c < kBoardAcChannels; ++c)
    for (int i = 0; i < board.record.sampleCount; ++i) {
      // Time runs on across blocks, so the signal has no jump at a border, and the same block
      // number gives the same samples on every board. Frequencies and phases differ by channel, so
      // mixed-up lanes would show.
      const double t = block * board.record.sampleCount + i;
      board.channels[c][static_cast<std::size_t>(i)] =
          std::sin(0.003 * (c + 1) * t) + 0.2 * std::sin(0.9 * t + c) + 0.01 * ((static_cast<int>(t) * 37 + c) % 13);
    }
}

}  // namespace

// The four channels' biquad stages run side by side (equal lengths in one set of lanes, other lengths apart)
// and give every stage's output bit for bit as the stage alone does, block after block.
TEST_F(StreamManager, ChannelsBiquadStagesTogetherEqualEachStageAloneBitForBit) {
  Board board(65536, 4096);
  Board same(65536, 4096);
  // The second manager has a board of its own with the same contents, so neither run can touch the
  // other's buffers or filter states.
  ChannelStreamManager alone;
  manager_.Setup(&board.record, 0, 0, 0);
  alone.Setup(&same.record, 0, 0, 0);
  const std::vector<FilterRequest> requests = pm::test::BiquadLaneRequests();
  for (const FilterRequest& r : requests) {
    StreamPair* pair = nullptr;
    // Both managers get the requests in the same order; the comparison below pairs the stages by
    // index and relies on it.
    ASSERT_TRUE(manager_.RequestStream(&r, nullptr, pair));
    ASSERT_TRUE(alone.RequestStream(&r, nullptr, pair));
  }
  const std::vector<const IirStage*> together = BiquadStages(manager_);
  const std::vector<const IirStage*> reference = BiquadStages(alone);
  ASSERT_EQ(together.size(), reference.size());
  ASSERT_EQ(together.size(), 14u);  // per channel a high- and a low-pass at 65536 Hz, a high-pass at 16384 Hz; two more
  for (int block = 0; block < 3; ++block) {
    FillBlock(board, block);
    FillBlock(same, block);
    manager_.BeginCycle();
    ProcessStageByStage(alone);
    for (std::size_t s = 0; s < together.size(); ++s) {
      ASSERT_EQ(together[s]->length, reference[s]->length);
      // Comparing bytes leaves no tolerance at all: even 0.0 against -0.0 would fail.
      ASSERT_EQ(std::memcmp(together[s]->output, reference[s]->output, sizeof(double) * together[s]->length), 0)
          << "stage " << s << " block " << block;
    }
  }
}

// The decimating stages of the board's top rate, with the program's tables, stay within 1e-12 of the sum of
// the terms' magnitudes from the outputs summed in tap order, across blocks.
TEST_F(StreamManager, DecimatorsStayWithinTheBoundOfTheSumsInTapOrder) {
  constexpr int kLength = 6144;
  Board board(196608, kLength);
  manager_.Setup(&board.record, 0, 0, 0);
  StreamPair* by3 = Stream(Request(0, 65536));
  // This stream continues from the one above: decimated by 3 to 65536 Hz and then by 2, so by3's
  // output is the input of its last stage.
  StreamPair* by6 = Stream(Request(0, 32768));
  ASSERT_EQ(by3->length, kLength / 3);
  ASSERT_EQ(by6->length, kLength / 6);
  // Whole signals so far, with the delay lines' zeros in front.
  std::vector<double> input(kDecimateBy3TapCount - 1, 0.0);
  // One zero fewer than there are taps: the first output needs that much history besides the first
  // new sample.
  std::vector<double> middle(kDecimateBy2TapCount - 1, 0.0);
  int checked = 0;
  auto check = [&checked](const std::vector<double>& x, std::size_t from, const double* taps, int count,
                          int factor, const double* got, int outputs) {
    checked += pm::test::ExpectWithinTapOrderBound(x, from, taps, count, factor, got, outputs);
  };
  for (int block = 0; block < 3; ++block) {
    FillBlock(board, block);
    manager_.BeginCycle();
    // Taken before the new block is appended, this is where the history for the block's first
    // output begins. In block 0 it is 0, the start of the zeros.
    const std::size_t from3 = input.size() - (kDecimateBy3TapCount - 1);
    input.insert(input.end(), board.channels[0].begin(), board.channels[0].end());
    check(input, from3, kDecimateBy3Taps, kDecimateBy3TapCount, 3, by3->firstOutput, by3->length);
    const std::size_t from2 = middle.size() - (kDecimateBy2TapCount - 1);
    // The second stage is fed the first one's actual output, so its check measures its own
    // rounding and not what came before.
    middle.insert(middle.end(), by3->firstOutput, by3->firstOutput + by3->length);
    check(middle, from2, kDecimateBy2Taps, kDecimateBy2TapCount, 2, by6->firstOutput, by6->length);
  }
  // Guards against a check that compared nothing: 3 * (2048 + 1024) = 9216 outputs must have been
  // looked at.
  EXPECT_EQ(checked, 3 * (kLength / 3 + kLength / 6));
}

namespace {

// The complex amplitude (0-P) of the tone at f in x at rate, over whole periods.
std::complex<double> ToneOf(const std::vector<double>& x, double f, int rate) {
  std::complex<double> sum = 0.0;
  for (std::size_t n = 0; n < x.size(); ++n)
    sum += x[n] * std::polar(1.0, -2.0 * pm::test::kPi * f * static_cast<double>(n) / rate);
  // A real tone splits evenly between its positive and negative frequency, so the mean is doubled
  // to get the amplitude. Over whole periods the negative half sums to zero; over a broken one it
  // would leak in.
  return 2.0 * sum / static_cast<double>(x.size());
}

}  // namespace

// A tone read as acceleration and, in the same pair, integrated once or twice: the integrated stream is
// a / (2 pi f)^k and lags the acceleration by 90 degrees per integration, from three times the high-pass corner to
// 0.9 of the band's top, at the rates of a low, a middle, the top normal and the 90000 Hz band. The acceleration,
// read alone, has no delay of the integration's correction; in the pair it is delayed to match.
TEST_F(StreamManager, IntegratedStreamsOfAPairFollowThePhysicsAcrossTheBand) {
  struct Band {
    int rate;
    float fmax;
    float highPass;
    double settle;  // seconds
  };
  const Band bands[] = {{512, 200.0f, 2.0f, 6.0}, {4096, 1600.0f, 10.0f, 1.5}, {65536, 25600.0f, 10.0f, 1.5},
                        {196608, 90000.0f, 10.0f, 1.0}};
  constexpr int kWindow = 4096;  // samples the tones are fitted over: whole periods of every tone
  for (const Band& band : bands) {
    // A tone at a multiple of this spacing has whole periods in the window. At 65536 Hz it is
    // 65536 / 4096 = 16 Hz, so 5 percent of 25600 Hz gives 1280 Hz = 80 periods.
    const double spacing = static_cast<double>(band.rate) / kWindow;
    std::vector<double> tones = {3.0 * band.highPass};
    for (double percent : {5.0, 10.0, 25.0, 50.0, 75.0, 80.0, 90.0})
      tones.push_back(std::floor(percent / 100.0 * band.fmax / spacing) * spacing);
    // The lowest tone is rounded up, not down, so that it stays at least three times the corner:
    // 30 Hz becomes 32 Hz at a spacing of 16 Hz.
    tones[0] = std::ceil(tones[0] / spacing) * spacing;
    // Each channel carries one tone, so the eight tones take as many passes as the channels
    // require, each with a new board and set-up.
    for (std::size_t first = 0; first < tones.size(); first += kBoardAcChannels) {
      const int blockLength = 2048;
      Board board(band.rate, blockLength);
      manager_.Setup(&board.record, 0, 0, 0);
      StreamPair* pairs[kBoardAcChannels][2] = {};
      for (int c = 0; c < kBoardAcChannels; ++c) {
        FilterRequest plain = Request(c, band.rate);
        plain.highPass = band.highPass;
        plain.lowPass = band.fmax;
        StreamPair* alone = Stream(plain);
        EXPECT_EQ(alone->firstStage->delay, 0);
        for (int k = 1; k <= 2; ++k) {
          FilterRequest integrated = plain;
          integrated.integration = k;
          pairs[c][k - 1] = Stream(plain, &integrated);
          // Equal delays in both stages cancel when one output is divided by the other, leaving
          // only the phase of the integration.
          EXPECT_EQ(pairs[c][k - 1]->firstStage->delay, pairs[c][k - 1]->secondStage->delay);
          EXPECT_GT(pairs[c][k - 1]->firstStage->delay, 0);
        }
      }
      // The added block rounds up: 1.5 s at 65536 Hz is 48 blocks, so 49 are dropped before the
      // two blocks of the window are kept.
      const int settleBlocks = static_cast<int>(band.settle * band.rate) / blockLength + 1;
      const int blocks = settleBlocks + kWindow / blockLength;
      std::vector<double> kept[kBoardAcChannels][2][2];
      for (int b = 0; b < blocks; ++b) {
        for (int c = 0; c < kBoardAcChannels; ++c) {
          const double f = first + c < tones.size() ? tones[first + c] : 0.0;
          for (int i = 0; i < blockLength; ++i) {
            const double t = static_cast<double>(b * blockLength + i) / band.rate;
            const double fade = band.settle / 3.0;
            // The tone fades in over the first third of the settling time. A sudden start would
            // excite the high-pass and the integrators, and their slow decay could reach into the
            // window.
            const double gain = t < fade ? 0.5 - 0.5 * std::cos(pm::test::kPi * t / fade) : 1.0;
            board.channels[c][static_cast<std::size_t>(i)] = gain * std::cos(2.0 * pm::test::kPi * f * t);
          }
        }
        manager_.BeginCycle();
        if (b < settleBlocks) continue;
        for (int c = 0; c < kBoardAcChannels; ++c)
          for (int k = 0; k < 2; ++k) {
            const StreamPair& p = *pairs[c][k];
            // The last index tells the streams apart: 0 is the acceleration, 1 the integrated
            // signal of the same pair.
            kept[c][k][0].insert(kept[c][k][0].end(), p.firstOutput, p.firstOutput + p.length);
            kept[c][k][1].insert(kept[c][k][1].end(), p.secondOutput, p.secondOutput + p.length);
          }
      }
      for (int c = 0; c < kBoardAcChannels && first + c < tones.size(); ++c) {
        const double f = tones[first + c];
        const double percent = 100.0 * f / band.fmax;
        for (int k = 1; k <= 2; ++k) {
          SCOPED_TRACE(testing::Message() << "fmax " << band.fmax << ", " << f << " Hz, " << k << " integration(s)");
          const std::complex<double> a = ToneOf(kept[c][k - 1][0], f, band.rate);
          const std::complex<double> v = ToneOf(kept[c][k - 1][1], f, band.rate);
          EXPECT_NEAR(std::abs(a), 1.0, 0.005);
          // Multiplying by (2 pi f)^k undoes the ideal integration, so 1 is the exact answer. At
          // 32 Hz a single integration divides by about 201.
          const double gain = std::abs(v / a) * std::pow(2.0 * pm::test::kPi * f, k);
          // The bound is doubled above 80 percent of the band, which of these tones concerns only
          // the one at 90.
          EXPECT_NEAR(gain, 1.0, percent <= 80.0 ? 0.01 : 0.02);
          // The lag beyond 90 degrees per integration.
          const double lag = std::arg(v / a * std::polar(1.0, k * pm::test::kPi / 2.0)) * 180.0 / pm::test::kPi;
          // The ideal lag was turned back before the angle was taken. For two integrations it is
          // 180 degrees, where the angle jumps in sign, and a tiny error would otherwise read as
          // nearly 360.
          EXPECT_NEAR(lag, 0.0, 0.5 * k);
        }
      }
    }
  }
}
