/*
 * Runs the signal source that makes board packets from a generator file and checks the packets
 * byte by byte or after decoding. The fixture writes a JSON file into the generator folder and
 * names it on a board; a source is attached to that board, given channels and a rate, set up and
 * started, and then delivers blocks. Expected values come from a second set of generators fed with
 * the same file. Failures are read from the board's status, which the source shares.
 */
#include "boards/SignalSourceGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "analysis/pulses/ThresholdCrossing.h"
#include "analysis/simulation/BoardPacketCodes.h"
#include "boards/Instrument.h"
#include "boards/BoardStatus.h"
#include "boards/BoardTestHelpers.h"
#include "core/MainLogCapture.h"
#include "core/fs/Paths.h"
#include "core/text/FileTexts.h"

namespace {

using pm::test::WorkLayout;
using pm::test::Channels;
using pm::test::DecodeSource;
using pm::test::Pulses;

// Tolerance for the AC comparison, about 0.00164.
constexpr double kStep = 6900.0 / 4194304.0;

const char kFile[] = R"({
  "AC1": {"type": "sine", "ampl": 1000, "freq": 1000},
  "AC2": {"type": "uniform", "ampl": 300},
  "DC1": {"type": "steps", "steps": [{"length": 0, "end value": 100}, {"length": 1, "end value": 100},
                                     {"length": 0, "end value": 250}, {"length": 1, "end value": 250}]},
  "TACHO": {"type": "square", "ampl": 5000, "freq": 10, "duty": 10}
})";

std::string Utf8(const std::wstring& path) { return WideToUtf8(path.c_str()); }

void WriteGenerator(const std::string& name, const std::string& text) {
  const std::string folder = Utf8(WorkLayout().GetGeneratorPath());
  std::filesystem::create_directories(folder);
  pm::test::WriteFileBytes(folder + "/" + name, text);
}

class GeneratorSourceTest : public ::testing::Test {
 protected:
  // The sensitivities are 1 because the tests compare decoded samples with generator output
  // without scaling. Board number 1 shows up in the log name KT9_1.
  void SetUp() override {
    WriteGenerator("four.json", kFile);
    board_.status.Init(0);
    board_.boardNumber = 1;
    for (AcSensor& s : board_.setup.ac) s.sensitivity = 1.0f;
    board_.setup.tacho.triggerLevel = 2.5f;
    board_.setup.tacho.triggerEdge = 0;  // rising
    board_.SetGeneratorSource(CString(L"four.json"));
  }
  BoardConfig board_;
};

TEST_F(GeneratorSourceTest, PacketsDecodeToTheGeneratedValuesAtEveryBoardRate) {
  for (const std::int32_t rate : {32768, 65536, 196608}) {
    SCOPED_TRACE(rate);
    SignalSourceGenerator source;
    ASSERT_TRUE(source.AttachBoard(&board_));
    EXPECT_EQ(source.GetLogName(), CString(L"KT9_1"));
    // Each frame holds 8192 samples, and the run must last over a second to give ten tacho pulses
    // at 10 Hz. At 32768 this is ceil(4.2) = 5 frames, at 196608 ceil(25.2) = 26.
    const int frames = static_cast<int>(std::ceil(1.05 * rate / 8192.0));
    const auto run = DecodeSource(source, Channels(3, rate), frames);
    ASSERT_EQ(run.blocks, frames);
    EXPECT_EQ(run.badHeads, 0);
    // A frame is 1024 groups of 8 samples. A group takes 24 bytes for each of the two channels and
    // one tacho byte, so 49 * 1024 = 50176, and 16 more bytes make 50192.
    EXPECT_EQ(run.lengths.front(), static_cast<std::uint32_t>((2 * 24 + 1) * 1024 + 16));

    // The same file made into generators of its own gives the expected values.
    GeneratorSet expected;
    expected.LoadGeneratorFile(JoinPath(WorkLayout().GetGeneratorPath(), L"four.json"));
    // The second rate is that of the DC values, one per frame: 32768 / 8192 = 4 a second.
    expected.Prepare(rate, rate / 8192);
    ThresholdCrossing tacho;
    // Must match the board's rising edge and level: 2.5 there is 2500 in the generator's units.
    // One detector serves all frames, so its state carries over the frame borders.
    tacho.InitEdge(2500.0, false);
    std::vector<BYTE> expectedTacho;
    for (int f = 0; f < frames; ++f) {
      for (int i = 0; i < 8192; ++i) {
        const std::size_t k = static_cast<std::size_t>(f) * 8192 + i;
        const double ac1 = expected.ac[0]->NextSample();
        // AC2 is noise, so this holds only while two sets made from one file give the same random
        // sequence.
        const double ac2 = expected.ac[1]->NextSample();
        ASSERT_NEAR(run.ac[0][k], ac1, kStep) << k;
        ASSERT_NEAR(run.ac[1][k], ac2, kStep) << k;
        expectedTacho.push_back(tacho.Process(expected.tacho->NextSample()) ? 1 : 0);
      }
      // Drawn once per frame, outside the sample loop; drawing it more often would run ahead of
      // the packets.
      const double dc1 = expected.dc[0]->NextSample();
      EXPECT_NEAR(run.dc[f][0], dc1, 0.7354736328125 + 1e-9) << f;
      EXPECT_EQ(run.dc[f][1], 0.0);
    }
    EXPECT_EQ(run.tacho, expectedTacho);
    const auto pulses = Pulses(run.tacho);
    ASSERT_GE(pulses.size(), 10u);
    // The crossings fall on whole samples, while the period may not: 0.1 * 32768 = 3276.8, hence
    // the tolerance of one.
    for (std::size_t i = 1; i < pulses.size(); ++i)
      EXPECT_NEAR(static_cast<double>(pulses[i] - pulses[i - 1]), 0.1 * rate, 1.0);
    EXPECT_TRUE(run.ac[2].empty());
  }
}

TEST_F(GeneratorSourceTest, PacketNumbersWrapAfter255) {
  SignalSourceGenerator source;
  source.AttachBoard(&board_);
  // Numbering starts at 0, so packet 255 carries 255 and the 257th packet is the first to show the
  // wrap.
  const auto run = DecodeSource(source, Channels(1, 32768), 257);
  ASSERT_EQ(run.numbers.size(), 257u);
  EXPECT_EQ(run.numbers[255], 255);
  EXPECT_EQ(run.numbers[256], 0);
  EXPECT_EQ(run.badHeads, 0);
}

TEST_F(GeneratorSourceTest, CrossingsAtSamplesZeroAndFiveOfAGroupGiveTachoByte0x21) {
  // 32768 / 6553.6 gives a period of 5 samples, and a duty of 20 percent keeps the signal high for
  // just one of them.
  WriteGenerator("needle.json", R"({"TACHO": {"type": "square", "ampl": 5000, "freq": 6553.6, "duty": 20, "phase": 180}})");
  board_.SetGeneratorSource(CString(L"needle.json"));
  SignalSourceGenerator source;
  source.AttachBoard(&board_);
  source.SetChannels(Channels(1, 32768));
  ASSERT_TRUE(source.Connect() && source.Setup() && source.StartTransfer(0));
  BYTE* block = nullptr;
  std::uint32_t length = 0;
  ASSERT_TRUE(source.GetBlock(block, length));
  // High at samples 3, 8, 13, 18, ...: group 1 sees crossings at its samples 0 and 5.
  EXPECT_EQ(block[24], 0x08);
  // Bit n stands for sample n of the group. With one channel the tacho byte follows 24 sample
  // bytes, at 24 and then 49. Sample 3 gives 0x08; samples 8 and 13 are 0 and 5 of group 1, so
  // 0x01 + 0x20 = 0x21.
  EXPECT_EQ(block[49], 0x21);
  source.StopTransfer();
}

TEST_F(GeneratorSourceTest, RatesAreRaisedToTheBoardsAndChannelOneStandsInForNone) {
  struct Case {
    std::int32_t asked, got;
  };
  // 40000 goes up to the next rate and 100 to the lowest, while 196608 and 250000 stay as asked.
  for (const Case c : {Case{40000, 65536}, Case{196608, 196608}, Case{250000, 250000}, Case{100, 32768}}) {
    SignalSourceGenerator source;
    source.AttachBoard(&board_);
    source.SetChannels(Channels(0, c.asked));
    ASSERT_TRUE(source.Setup());
    EXPECT_EQ(source.GetHeader().GetSampleRate(), c.got) << c.asked;
    EXPECT_EQ(source.GetHeader().AcChannelCount(), 1);
    EXPECT_TRUE(source.GetHeader().IsAcChannelOn(0));
  }
}

TEST_F(GeneratorSourceTest, AnEmptyNameOrABrokenFileFailsTheStartWithBoardError10) {
  pm::test::MainLogCapture log;
  SignalSourceGenerator source;
  source.AttachBoard(&board_);
  source.SetChannels(Channels(1, 32768));
  ASSERT_TRUE(source.Setup());
  ASSERT_TRUE(source.StartTransfer(0));
  source.StopTransfer();
  // The good start leaves generators behind, which the check after the failed start needs as its
  // baseline.
  ASSERT_TRUE(source.GetGenerators().ac[0]);

  board_.sourceName.Empty();
  EXPECT_FALSE(source.StartTransfer(0));
  EXPECT_EQ(board_.status.GetError(), BoardStatus::kErrSource);
  const auto lines = log.Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "SignalSourceGenerator: Error Generator file not entered"),
            lines.end());
  EXPECT_TRUE(source.GetGenerators().ac[0]);  // untouched
  EXPECT_FALSE(source.IsReading());

  // Clears the error so that the next check sees a new one and not the one left from the last
  // failure.
  board_.status.SetOk();
  WriteGenerator("broken.json", "{\"AC1\": ");
  board_.SetGeneratorSource(CString(L"broken.json"));
  EXPECT_FALSE(source.StartTransfer(0));
  EXPECT_EQ(board_.status.GetError(), BoardStatus::kErrSource);
  board_.status.SetOk();
  board_.SetGeneratorSource(CString(L"missing.json"));
  EXPECT_FALSE(source.StartTransfer(0));
  EXPECT_EQ(board_.status.GetError(), BoardStatus::kErrSource);
}

TEST_F(GeneratorSourceTest, AFileWithoutKeysGivesSilenceWithValidHeads) {
  // An empty object is valid JSON, so the transfer starts, unlike with an empty name or a broken
  // file.
  WriteGenerator("empty.json", "{}");
  board_.SetGeneratorSource(CString(L"empty.json"));
  SignalSourceGenerator source;
  source.AttachBoard(&board_);
  const auto run = DecodeSource(source, Channels(15, 32768), 3);
  EXPECT_EQ(run.badHeads, 0);
  for (int c = 0; c < 4; ++c) EXPECT_TRUE(std::all_of(run.ac[c].begin(), run.ac[c].end(), [](double x) { return x == 0.0; }));
  EXPECT_TRUE(Pulses(run.tacho).empty());
  EXPECT_EQ(run.dc.back()[0], 0.0);
}

}  // namespace
