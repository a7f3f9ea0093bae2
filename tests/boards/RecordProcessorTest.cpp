/*
 * Checks how a RecordProcessor turns the blocks of a board into the frames of a data file, and
 * what it keeps about them on the way. A FakeBoard supplies samples, pulse marks and state,
 * ProcessBlock is called once per block with that block's time, and the file is then read back by
 * a separate ProjectRecorder. The recorder must be open and set on the processor before Start.
 * Triggers, the length limit, block heads, latched faults, write errors and restarts are covered,
 * and at the end a written record is replayed through SignalSourceRec.
 */
#include "boards/RecordProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "boards/BoardTestHelpers.h"
#include "boards/FrameDecoder.h"
#include "boards/Instrument.h"
#include "boards/RecordTestBoard.h"
#include "boards/RecordPlayer.h"
#include "boards/SignalSourceRec.h"
#include "buffers/values/DataBufferRecord.h"
#include "common/TempDir.h"
#include "core/values/FileTimes.h"
#include "platform/base/FaultHooks.h"
#include "projects/ProjectRecorder.h"

namespace {

using pm::test::EdgeValues;
using pm::test::FakeBoard;
using pm::test::PlainCode;
using pm::test::TempDir;
using pm::test::kStep;
using pm::test::kSamples;

constexpr std::int64_t kBlock = 1250000;  // 8192 samples at 65536 Hz, 100-ns units
// The time of block 0, in the same units as kBlock; TimeOf counts on from here.
constexpr std::uint64_t kT0 = 133485408000000000ull;

// Reads a 3-byte code, lowest byte first, and extends its sign: the bytes FF FF FF give 0xFFFFFF -
// 0x1000000 = -1.
std::int32_t ReadCode(const BYTE* p) {
  std::int32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
  return (v & 0x800000) != 0 ? v - 0x1000000 : v;
}

class RecordProcessorTest : public ::testing::Test {
 protected:
  // Creates the project once per test. Start only opens it, so a test with several cases closes
  // the recorder between them.
  RecordProcessorTest() { EXPECT_EQ(CreateRecorderProject(dir.wpath(), L"rec"), m7100::NoError); }

  // Returns what the processor's Start returns, so that tests can also expect a refusal. The steps
  // before it are checked here with EXPECT, since ASSERT cannot be used in a function that returns
  // a value.
  bool Start(FakeBoard& board, const AcqExtraParams& params, const ChannelSetup& channels) {
    EXPECT_EQ(recorder.Open(dir.wpath(), L"rec"), m7100::NoError);
    recorder.SetAcqExtraParams(&params);
    writer.SetRecorder(&recorder);
    return writer.Start(&buffer, &board, params, channels);
  }

  static FILETIME TimeOf(int b) { return U64ToFileTime(kT0 + static_cast<std::uint64_t>(b) * kBlock); }

  // The frames of the record's data file.
  std::vector<std::vector<BYTE>> Frames() {
    m7100::ProjectRecorder reader;
    EXPECT_EQ(reader.Open(dir.wpath(), L"rec"), m7100::NoError);
    EXPECT_EQ(reader.OpenDataForRead(), m7100::NoError);
    // The frame size comes from the stored header and not from the test, so it follows the
    // channels and the rate the record was started with.
    const std::size_t bytes = static_cast<std::size_t>(reader.GetHeader().recordingSetup.BlockBytes());
    std::vector<std::vector<BYTE>> frames;
    std::vector<BYTE> frame(bytes);
    while (reader.ReadData(frame.data(), static_cast<std::uint32_t>(bytes)) == m7100::NoError) frames.push_back(frame);
    return frames;
  }

  TempDir dir;
  m7100::ProjectRecorder recorder;
  m7100::DataBufferRecord buffer;
  RecordProcessor writer;
};

// Builds a setup at 65536 Hz in which bit i of a mask stands for channel i. What is chosen here
// may differ from what the FakeBoard has switched on.
ChannelSetup Chosen(unsigned acMask, bool tacho = false, unsigned dcMask = 0) {
  ChannelSetup c = pm::test::Channels(acMask, 65536);
  c.tachoOn = tacho ? 1 : 0;
  for (int i = 0; i < 4; ++i) c.dcOn[i] = (dcMask >> i) & 1u;
  return c;
}

TEST_F(RecordProcessorTest, TachoTriggerWritesTheRingBeforeThePulsedBlockAndMovesTheStartBack) {
  // 1/64 minute of pre-trigger = 7.5 blocks: a ring of 7.
  const struct {
    float pretrigger;
    int triggerBlock;
    int firstWritten;
    int ringBlocks;
  } cases[] = {{0.0f, 2, 2, 0}, {0.015625f, 3, 0, 3}, {0.015625f, 10, 3, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.triggerBlock);
    FakeBoard board(0b1);
    AcqExtraParams params;
    params.triggerMode = 1;
    params.pretriggerMinutes = c.pretrigger;
    // Removes the frames of the previous case, which would otherwise be counted with the new ones.
    ClearRecorderProject(dir.wpath(), L"rec");
    ASSERT_TRUE(Start(board, params, Chosen(0b1)));
    for (int b = 0; b <= c.triggerBlock + 1; ++b) {
      board.FillBlock(b);
      std::fill(board.marks.begin(), board.marks.end(), 0);
      // The pulse is on the very last sample, so a search that stopped short of the end of the
      // block would miss the trigger.
      if (b == c.triggerBlock) board.marks[kSamples - 1] = 1;
      writer.ProcessBlock(TimeOf(b));
      EXPECT_EQ(writer.IsTriggered(), b >= c.triggerBlock) << b;
    }
    recorder.Close();
    const auto frames = Frames();
    // One block follows the trigger block, so the file runs from firstWritten to triggerBlock + 1:
    // in the last case the blocks 3 to 11, nine frames.
    ASSERT_EQ(frames.size(), static_cast<std::size_t>(c.triggerBlock + 2 - c.firstWritten));
    for (std::size_t i = 0; i < frames.size(); ++i) {
      // The first code differs from block to block, which shows both that the ring was written
      // oldest first and that no block is missing or doubled.
      EXPECT_EQ(ReadCode(frames[i].data()), FakeBoard::Code(c.firstWritten + static_cast<int>(i), 0, 0)) << i;
    }
    // The pulse of the trigger block's last sample is bit 7 of its last group's marker byte.
    const std::vector<BYTE>& pulsed = frames[static_cast<std::size_t>(c.triggerBlock - c.firstWritten)];
    EXPECT_EQ(pulsed[1024 * 25 - 1], 0x80);
    m7100::ProjectRecorder reader;
    ASSERT_EQ(reader.Open(dir.wpath(), L"rec"), m7100::NoError);
    // The stored start is the time of the oldest block written, not that of the trigger: for block
    // 10 with a ring of 7 it is the time of block 3.
    EXPECT_EQ(FileTimeToU64(reader.GetHeader().recordingSetup.startTime),
              kT0 + static_cast<std::uint64_t>(c.triggerBlock - c.ringBlocks) * kBlock);
    EXPECT_EQ(writer.GetRecorded(), (c.ringBlocks + 2) * kBlock);
  }
}

TEST_F(RecordProcessorTest, HalfAMinuteOf125MillisecondBlocksEndsAfter240) {
  FakeBoard board(0b1);
  AcqExtraParams params;
  params.lengthMinutes = 0.5f;
  ASSERT_TRUE(Start(board, params, Chosen(0b1)));
  EXPECT_EQ(writer.GetBlockDuration(), kBlock);
  // 0.5 minutes are 30 s, and 30 / 0.125 = 240 blocks. The bound of 300 only keeps the loop from
  // running on if the end is never reached.
  int blocks = 0;
  while (!writer.IsFinished() && blocks < 300) writer.ProcessBlock(TimeOf(blocks++));
  EXPECT_EQ(blocks, 240);
  writer.ProcessBlock(TimeOf(blocks));  // ignored once finished
  EXPECT_TRUE(buffer.GetRecording().completed);
  EXPECT_EQ(buffer.GetRecording().recorded, 240 * kBlock);
  recorder.Close();
  EXPECT_EQ(Frames().size(), 240u);
}

TEST_F(RecordProcessorTest, SamplesOutOfRangeSaturateSymmetricallyAndHeadsCarryTheCounter) {
  FakeBoard board(0b1);
  ASSERT_TRUE(Start(board, AcqExtraParams(), Chosen(0b1)));
  // The range is the same on both sides, so the lowest code is -8388607 although three bytes could
  // hold -8388608. The fourth value would round to that code and must be held back as well. A NaN
  // becomes 0.
  board.samples[0][0] = 1e9;
  board.samples[0][1] = -1e9;
  board.samples[0][2] = std::nan("");
  board.samples[0][3] = -8388607.9 * kStep;
  for (int b = 0; b < 2; ++b) writer.ProcessBlock(TimeOf(b));
  recorder.Close();
  const auto frames = Frames();
  ASSERT_EQ(frames.size(), 2u);
  const BYTE* p = frames[0].data();
  EXPECT_EQ(ReadCode(p), 8388607);
  EXPECT_EQ(ReadCode(p + 3), -8388607);
  EXPECT_EQ(ReadCode(p + 6), 0);
  EXPECT_EQ(ReadCode(p + 9), -8388607);
  for (int b = 0; b < 2; ++b) {
    // The head follows the 1024 groups of 25 bytes, which are eight 3-byte codes and the marker
    // byte.
    const BYTE* head = frames[b].data() + 1024 * 25;
    EXPECT_TRUE(m7100::ProjectRecorder::IsValidBlockHead(head));
    EXPECT_EQ(head[3], b);
    EXPECT_EQ(head[4], 1);  // the board's own bytes are kept
  }
}

// Every byte of the frames, built here from the documented layout with the plain per-value rule: per group
// and sample the 3-byte codes of the recorded channels in slot order, the group's tacho byte, then the head.
// At 25600 Hz a block has 400 groups, the board's stream more samples than the frame takes.
TEST_F(RecordProcessorTest, FramesHoldThePlainRulesCodesInSlotOrderWithTheTachoByteAndHead) {
  for (const std::int32_t rate : {65536, 25600}) {
    SCOPED_TRACE(rate);
    FakeBoard board(0b1011);
    ClearRecorderProject(dir.wpath(), L"rec");
    ChannelSetup channels = Chosen(0b1011, true);
    channels.sampleRate = rate;
    RecordProcessor fresh;  // a first start in each case: the heads stay valid
    const AcqExtraParams params;
    ASSERT_EQ(recorder.Open(dir.wpath(), L"rec"), m7100::NoError);
    recorder.SetAcqExtraParams(&params);
    fresh.SetRecorder(&recorder);
    ASSERT_TRUE(fresh.Start(&buffer, &board, params, channels));
    const int groups = rate == 65536 ? 1024 : 400;
    ASSERT_EQ(fresh.GetSetup().groupsPerBlock, groups);
    // The channels of the mask 0b1011. Channel 2 is off and leaves no gap in the frame.
    const int slots[] = {0, 1, 3};
    std::vector<std::vector<BYTE>> expected;
    for (int b = 0; b < 2; ++b) {
      for (const int c : slots) {
        const std::vector<double> edges = EdgeValues(board.GetDecoder().GetScale(c));
        for (int i = 0; i < kSamples; ++i) {
          // Runs through the edge values and 13 further places that are filled from a sine. The
          // block and the channel shift the start, so the edge values fall on different samples in
          // each channel and block.
          const std::size_t e = static_cast<std::size_t>(i * 7 + b * 5 + c) % (edges.size() + 13);
          board.samples[c][i] = e < edges.size() ? edges[e] : 2500.0 * std::sin(0.01 * i * (c + 1));
        }
      }
      // Marks of any bit count as pulses.
      for (int i = 0; i < kSamples; ++i) board.marks[i] = static_cast<BYTE>(i % (5 + b) == 0 ? 1u << (i / 5 % 8) : 0u);

      std::vector<BYTE> frame;
      for (int g = 0; g < groups; ++g) {
        // Bit j stands for sample j of the group, whatever bit the mark itself had.
        BYTE tacho = 0;
        for (int j = 0; j < 8; ++j) {
          const int i = g * 8 + j;
          for (const int c : slots) {
            const std::int32_t code = PlainCode(board.samples[c][i], board.GetDecoder().GetScale(c));
            for (int k = 0; k < 3; ++k) frame.push_back(static_cast<BYTE>(static_cast<std::uint32_t>(code) >> (8 * k)));
          }
          if (board.marks[i] != 0) tacho = static_cast<BYTE>(tacho | (1 << j));
        }
        frame.push_back(tacho);
      }
      BYTE head[16];
      std::copy(board.state.lastHead, board.state.lastHead + 16, head);
      // The counter replaces the board's own byte 3. This changes the checksum, so byte 15 is
      // cleared and built again as the XOR of the 15 bytes before it.
      head[3] = static_cast<BYTE>(b);
      head[15] = 0;
      for (int k = 0; k < 15; ++k) head[15] ^= head[k];
      frame.insert(frame.end(), head, head + 16);
      expected.push_back(frame);
      fresh.ProcessBlock(TimeOf(b));
    }
    recorder.Close();
    const auto frames = Frames();
    ASSERT_EQ(frames.size(), expected.size());
    for (std::size_t f = 0; f < frames.size(); ++f) {
      // The sizes must agree before the comparison, because this form of std::mismatch takes no
      // end for the second range and would read past it.
      ASSERT_EQ(frames[f].size(), expected[f].size());
      const auto differ = std::mismatch(frames[f].begin(), frames[f].end(), expected[f].begin());
      EXPECT_EQ(differ.first, frames[f].end()) << "frame " << f << " differs first at byte "
                                               << (differ.first - frames[f].begin());
    }
  }
}

// A stream that gives fewer samples than the block has: the rest of the channel's codes in the frame are 0.
TEST_F(RecordProcessorTest, AStreamShorterThanTheBlockLeavesTheRestOfItsCodesZero) {
  FakeBoard board(0b0011);
  board.streamCount = 5000;
  ASSERT_TRUE(Start(board, AcqExtraParams(), Chosen(0b0011)));
  for (int b = 0; b < 2; ++b) {
    board.FillBlock(b);
    writer.ProcessBlock(TimeOf(b));
  }
  recorder.Close();
  const auto frames = Frames();
  ASSERT_EQ(frames.size(), 2u);
  for (int b = 0; b < 2; ++b) {
    // The last sample the stream delivers, the first one missing, and both ends of the block.
    for (const int s : {0, 4999, 5000, kSamples - 1}) {
      for (const int c : {0, 1}) {
        // With two channels a group has 8 * 2 * 3 + 1 = 49 bytes and a sample takes 6. Sample 4999
        // is place 7 of group 624, so its codes start at 624 * 49 + 42 = 30618.
        const BYTE* p = frames[b].data() + (s / 8) * 49 + (s % 8) * 6 + c * 3;
        EXPECT_EQ(ReadCode(p), s < 5000 ? FakeBoard::Code(b, s, c) : 0) << b << " " << s << " " << c;
      }
    }
  }
}

TEST_F(RecordProcessorTest, ChannelNotChosenTakesNoBytesAndItsEntryStaysOff) {
  FakeBoard board(0b0011);
  // The board has the channels 0 and 1 on, but only channel 0 is chosen, together with the tacho
  // and DC channel 2.
  ASSERT_TRUE(Start(board, AcqExtraParams(), Chosen(0b0001, true, 0b0100)));
  EXPECT_EQ(writer.GetSetup().channels.acOn[1], 0);
  // The tacho and the DC channel do not make the frame larger: the marker byte is part of each
  // group anyway, and DC values travel in the head.
  EXPECT_EQ(writer.GetFrameBytes(), 1024u * (8 * 3 + 1) + 16u);
  EXPECT_EQ(board.requests, 1);
  EXPECT_TRUE(buffer.GetAcEntry(0).enabled);
  EXPECT_FALSE(buffer.GetAcEntry(1).enabled);
  EXPECT_TRUE(buffer.GetDcEntry(2).enabled);
  EXPECT_TRUE(buffer.GetTachoEntry().enabled);
}

TEST_F(RecordProcessorTest, CopiersKeepTheCurrentStateAndLatchFaultsIntoTheTail) {
  FakeBoard board(0b0011);
  ASSERT_TRUE(Start(board, AcqExtraParams(), Chosen(0b0011, true, 0b0001)));
  board.FillBlock(1);
  // The overloads exist during the first block only. The ICP error and the stream status appear
  // with the second, so the current state and the latched state differ at the end.
  board.state.acOverload[1] = 1;
  board.state.dcOverload[0] = 1;
  board.state.dcValue[0] = 4.5;
  board.state.speed = 25.0;
  writer.ProcessBlock(TimeOf(0));
  board.state.acOverload[1] = 0;
  board.state.dcOverload[0] = 0;
  board.state.acIcpError[0] = 1;
  board.state.streamStatus[0] = 7;
  writer.ProcessBlock(TimeOf(1));
  const auto& ac1 = buffer.GetAcEntry(1);
  // The current flag follows the last block, while the latched one keeps the fault of the block
  // before.
  EXPECT_EQ(ac1.overload, 0);
  EXPECT_EQ(ac1.overloadLatched, 1);
  // The board's test pattern has its lowest value at sample 0 and its highest at sample 999.
  EXPECT_DOUBLE_EQ(ac1.minimum, FakeBoard::Code(1, 0, 1) * kStep);
  EXPECT_DOUBLE_EQ(ac1.maximum, FakeBoard::Code(1, 999, 1) * kStep);
  EXPECT_EQ(buffer.GetDcEntry(0).overloadLatched, 1);
  EXPECT_DOUBLE_EQ(buffer.GetDcEntry(0).value, 4.5);
  EXPECT_DOUBLE_EQ(buffer.GetTachoEntry().speed, 25.0);
  writer.WriteStatus();
  const RecorderTail& tail = recorder.GetTail();
  EXPECT_EQ(tail.stopStatus, 7);
  // acFlagA takes the ICP errors and acFlagB the overloads, indexed by channel. Both come from the
  // latched flags, as the overload had already gone when the tail was written.
  EXPECT_EQ(tail.acFlagA[0], 1);
  EXPECT_EQ(tail.acFlagB[1], 1);
  EXPECT_EQ(tail.acFlagB[0], 0);
  EXPECT_EQ(tail.dcFlag[0], 1);
  // Preview frames: speed, the DC value, min and max per AC channel.
  m7100::ProjectRecorder reader;
  ASSERT_EQ(reader.Open(dir.wpath(), L"rec"), m7100::NoError);
  EXPECT_EQ(reader.PreviewFrameBytes(), 4 * (1 + 1 + 4));
  ASSERT_EQ(reader.OpenPreviewForRead(), m7100::NoError);
  float frame[6] = {};
  ASSERT_TRUE(reader.ReadPreview(frame, sizeof frame));
  EXPECT_FLOAT_EQ(frame[0], 25.0f);
  EXPECT_FLOAT_EQ(frame[1], 4.5f);
  // The frame is speed, DC 0, then minimum and maximum of AC 0 and of AC 1, so index 4 is the
  // minimum of AC 1.
  EXPECT_FLOAT_EQ(frame[4], static_cast<float>(FakeBoard::Code(1, 0, 1) * kStep));
}

// The extremes are found wherever they lie in the block: in each of the running pairs and at the end.
TEST_F(RecordProcessorTest, CopiersFindTheExtremesAtEveryPlaceOfTheBlock) {
  FakeBoard board(0b0001);
  ASSERT_TRUE(Start(board, AcqExtraParams(), Chosen(0b0001)));
  const auto& entry = buffer.GetAcEntry(0);
  int b = 0;
  for (const int high : {0, 1, 2, 3, 4, 5, 6, 7, 4093, kSamples - 3, kSamples - 2, kSamples - 1}) {
    // The two places never coincide: that would need high * 4 + 1 to be a multiple of 8192, and it
    // is odd. The low peak moves through the block as well, for example to place 8188 when high is
    // 8191.
    const int low = (high * 5 + 1) % kSamples;
    SCOPED_TRACE(high);
    // Fills the block afresh, which wipes out the peaks of the previous round.
    board.FillBlock(1);
    board.samples[0][high] = 1e6;
    board.samples[0][low] = -2e6;
    writer.ProcessBlock(TimeOf(b++));
    // Compared exactly, because the entry holds the board's own values and not the rounded codes.
    EXPECT_EQ(entry.maximum, 1e6);
    EXPECT_EQ(entry.minimum, -2e6);
  }
}

TEST_F(RecordProcessorTest, AFailedWriteEndsTheRecordingAndRaisesTheWriteError) {
  FakeBoard board(0b1);
  ASSERT_TRUE(Start(board, AcqExtraParams(), Chosen(0b1)));
  writer.ProcessBlock(TimeOf(0));
  {
    // The fault ends with this scope, so closing the recorder and reading the file back work
    // normally.
    pm::FaultScope faults;
    pm::FailCall("_write", 1, 112, 100);
    writer.ProcessBlock(TimeOf(1));
  }
  EXPECT_TRUE(writer.IsWriteFailed());
  EXPECT_TRUE(writer.IsFinished());
  EXPECT_EQ(board.writeErrors, 1);
  // A block after the failure is ignored; the single frame read below shows that it added nothing.
  writer.ProcessBlock(TimeOf(2));
  recorder.Close();
  EXPECT_EQ(Frames().size(), 1u);  // what was written stays
}

TEST_F(RecordProcessorTest, PretriggerRingsBeyondTheCapFailTheStart) {
  FakeBoard board(0b1111);
  AcqExtraParams params;
  params.triggerMode = 1;
  // 10000 minutes are 4.8 million blocks of 99344 bytes with four channels, about 477 GB. Infinity
  // is refused as well, while a NaN lets the start succeed.
  for (float minutes : {10000.0f, std::numeric_limits<float>::infinity(), std::nanf("")}) {
    params.pretriggerMinutes = minutes;
    EXPECT_EQ(Start(board, params, Chosen(0b1111)), std::isnan(minutes)) << minutes;
    recorder.Close();
  }
}

// A level trigger on a channel the board does not have fails the start; it never triggers on another channel.
TEST_F(RecordProcessorTest, ALevelTriggerOnAChannelBeyondTheAcInputsFailsTheStart) {
  FakeBoard board(0b1111);
  AcqExtraParams params;
  params.triggerMode = 2;
  // Channels count from 0, so 3 is the last of the four inputs. 4 is the first value refused and
  // 255 the largest that fits into the byte.
  for (const int channel : {0, 3, 4, 5, 255}) {
    params.triggerChannel = static_cast<BYTE>(channel);
    EXPECT_EQ(Start(board, params, Chosen(0b1111)), channel < 4) << channel;
    recorder.Close();
  }
}

// The frame built right after a restart still carries the old run's next count in its
// (invalid) head; the first valid head of the new run counts 0.
TEST_F(RecordProcessorTest, RestartMarksTheNextHeadInvalidAndCountsFromZero) {
  FakeBoard board(0b1);
  ASSERT_TRUE(Start(board, AcqExtraParams(), Chosen(0b1)));
  writer.ProcessBlock(TimeOf(0));
  writer.ProcessBlock(TimeOf(1));
  // Starts the processor again without closing the recorder or making a new processor, unlike the
  // cases of the frame test above.
  ASSERT_TRUE(writer.Start(&buffer, &board, AcqExtraParams(), Chosen(0b1)));
  writer.ProcessBlock(TimeOf(2));
  writer.ProcessBlock(TimeOf(3));
  recorder.Close();
  const auto frames = Frames();
  // Frames are taken from the back, so the check does not depend on whether the blocks before the
  // restart are still in the file.
  ASSERT_GE(frames.size(), 2u);
  const BYTE* last = frames.back().data() + 1024 * 25;
  const BYTE* afterRestart = frames[frames.size() - 2].data() + 1024 * 25;
  EXPECT_EQ(afterRestart[0], 0);
  // The old run wrote the counts 0 and 1, so its next count is 2. A first byte of 0 marks this
  // head invalid.
  EXPECT_EQ(afterRestart[3], 2);
  EXPECT_TRUE(m7100::ProjectRecorder::IsValidBlockHead(last));
  EXPECT_EQ(last[3], 0);
}

TEST_F(RecordProcessorTest, AWrittenRecordReplaysToTheSamplesWithinOneCode) {
  FakeBoard board(0b0101);
  ASSERT_TRUE(Start(board, AcqExtraParams(), Chosen(0b0101)));
  std::vector<double> written[4];
  for (int b = 0; b < 3; ++b) {
    for (int c : {0, 2})
      for (int s = 0; s < kSamples; ++s) {
        // The phase runs on across the blocks, so a lost, doubled or swapped block would show up
        // as a difference.
        board.samples[c][s] = 3000.0 * std::sin(0.001 * (b * kSamples + s) * (c + 1));
        written[c].push_back(board.samples[c][s]);
      }
    writer.ProcessBlock(TimeOf(b));
  }
  // The tail is written and the recorder closed before the player opens the same record.
  writer.WriteStatus();
  recorder.Close();

  BoardConfig config;
  config.status.Init(0);
  auto player = std::make_shared<RecordPlayer>();
  ASSERT_TRUE(player->OpenRecord(dir.wpath(), L"rec"));
  config.SetRecSource(player);
  // The record is attached like a board, so the replay passes through the same kind of source and
  // decoder as a measurement.
  SignalSourceRec source;
  ASSERT_TRUE(source.AttachBoard(&config));
  const auto run = pm::test::DecodeSource(source, pm::test::Channels(0b0101, 65536), 3);
  ASSERT_EQ(run.blocks, 3);
  EXPECT_EQ(run.badHeads, 0);
  for (int c : {0, 2}) {
    ASSERT_EQ(run.ac[c].size(), written[c].size());
    for (std::size_t i = 0; i < written[c].size(); ++i) {
      // Storing a sample as a code rounds it, so the replayed value may differ by up to one step
      // of kStep.
      ASSERT_NEAR(run.ac[c][i], written[c][i], kStep) << c << " " << i;
    }
  }
}

}  // namespace
