/*
 * Follows a WAV file from its header to replayed board signals. WavHead and Samples build small
 * files whose sample codes can be computed again with Code, so a decoded value can be traced to
 * its frame and channel. WavHeader reads the chunks, Wav24Reader accepts or refuses the file and
 * packs its samples into board frames, and SignalSourceWav delivers those as blocks once a reader
 * has been set on its board. Instrument does that wiring for files of its WAV folder.
 */
#include "boards/SignalSourceWav.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "boards/Instrument.h"
#include "boards/BoardStatus.h"
#include "boards/BoardTestHelpers.h"
#include "boards/Wav24Reader.h"
#include "boards/WavHeader.h"
#include "common/TempDir.h"
#include "core/MainLogCapture.h"
#include "core/io/StreamFile.h"
#include "core/text/FileTexts.h"
#include "platform/base/TextCodec.h"

namespace {

using pm::test::Channels;
using pm::test::DecodeSource;
using pm::test::MainLogCapture;
using pm::test::TempDir;

// Millivolts per code on replay: 6900 / 2^22, the same as 13800 / 8388608. The export's 24-bit
// step divides by 8388607 instead, so the two are not interchangeable in exact comparisons.
constexpr double kStep = 6900.0 / 4194304.0;

void Put16(std::string& out, unsigned v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& out, unsigned v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// The defaults describe a file the reader accepts; each test changes just the field it is about.
struct WavFormat {
  unsigned channels = 2;
  unsigned rate = 44100;
  unsigned bits = 24;
  unsigned formatSize = 40;  // 16: the plain format chunk
  bool channelChunk = true;
  bool listChunk = false;
  const char* riff = "RIFF";
};

// The head of a WAV file in format w; the data chunk's size is not used by the reader.
std::string WavHead(const WavFormat& w) {
  std::string out = w.riff;
  Put32(out, 0);
  out += "WAVEfmt ";
  Put32(out, w.formatSize);
  Put16(out, w.formatSize == 16 ? 1 : 0xFFFE);
  Put16(out, w.channels);
  Put32(out, w.rate);
  Put32(out, w.rate * w.channels * w.bits / 8);
  Put16(out, w.channels * w.bits / 8);
  Put16(out, w.bits);
  // The extension stays zero, sub-format included, and such files are still expected to open.
  if (w.formatSize > 16) out += std::string(w.formatSize == 40 ? 24 : w.formatSize - 16, '\0');
  if (w.channelChunk) {
    out += "chnl";
    // 56 bytes per channel record, as WavHeader writes them; here they are zeros.
    Put32(out, 56 * w.channels);
    out += std::string(56 * w.channels, '\0');
  }
  if (w.listChunk) {
    out += "LIST";
    Put32(out, 4);
    out += "INFO";
  }
  out += "data";
  Put32(out, 0);
  return out;
}

// Sample s of channel c: a code that differs per sample and channel.
std::int32_t Code(std::int64_t s, int c) { return static_cast<std::int32_t>((s * 7 + c * 1000003) % 8000000) - 4000000; }

// Frames follow one another with their channels interleaved, three bytes per sample, low byte
// first. The masks also give the right bytes for negative codes.
std::string Samples(std::int64_t frames, int channels) {
  std::string out;
  for (std::int64_t s = 0; s < frames; ++s)
    for (int c = 0; c < channels; ++c) {
      const std::int32_t v = Code(s, c);
      out += static_cast<char>(v & 0xFF);
      out += static_cast<char>((v >> 8) & 0xFF);
      out += static_cast<char>((v >> 16) & 0xFF);
    }
  return out;
}

// Hands back the header's verdict and the stream's error separately, because a file that ends too
// early is reported by the stream.
int ReadHeader(const std::string& path, WavHeader& header, int& streamError) {
  m7100::StreamFile in;
  in.OpenRead(pm::Utf8ToWide(path).c_str());
  const int result = header.Read(in);
  streamError = in.GetError();
  return result;
}

bool HasLine(const std::vector<std::string>& lines, const std::string& start) {
  // Searching backwards from position 0 can match only at the start of the line, so this is a
  // prefix test.
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; });
}

TEST(WavHeader, ReadsTheChunksInTheirPlaces) {
  TempDir dir;
  struct Case {
    const char* what;
    WavFormat format;
    int result;
    std::size_t records;
  };
  WavFormat plain;
  plain.formatSize = 16;
  plain.channelChunk = false;
  WavFormat list;
  list.listChunk = true;
  WavFormat notRiff;
  notRiff.riff = "RIFX";
  WavFormat odd;
  // The format chunk's content starts at 20, so 16 + 24 bytes lead to 60, while "data" already
  // stands at 38.
  odd.formatSize = 18;  // read with 24 extension bytes all the same: "data" is missed
  const Case cases[] = {
      {"extensible with channel records", WavFormat{}, 0, 2},
      {"plain format chunk, no channel chunk", plain, 0, 0},
      {"a list chunk before data", list, 4, 2},
      {"not RIFF", notRiff, 1, 0},
      {"format chunk of 18 bytes", odd, 4, 0},
  };
  for (const Case& c : cases) {
    pm::test::WriteFileBytes(dir.File("h.wav"), WavHead(c.format) + Samples(10, 2));
    WavHeader header;
    int streamError = 0;
    EXPECT_EQ(ReadHeader(dir.File("h.wav"), header, streamError), c.result) << c.what;
    // The header's fields and record count are compared only after a successful read; the counts
    // in the failing rows play no part.
    if (c.result == 0) {
      EXPECT_EQ(header.chInfo.size(), c.records) << c.what;
      EXPECT_EQ(header.channels, 2) << c.what;
      EXPECT_EQ(header.bitsPerSample, 24) << c.what;
    }
  }
  // A truncated head and channel records beyond the file's end fail the stream.
  const std::string head = WavHead(WavFormat{});
  // The cuts fall into the RIFF head, the format chunk, the channel records (68 to 180) and the
  // size field of the data chunk.
  for (std::size_t cut : {std::size_t{6}, std::size_t{30}, std::size_t{100}, head.size() - 2}) {
    pm::test::WriteFileBytes(dir.File("t.wav"), head.substr(0, cut));
    WavHeader header;
    int streamError = 0;
    ReadHeader(dir.File("t.wav"), header, streamError);
    EXPECT_NE(streamError, 0) << cut;
  }
  WavFormat many;
  // The channel chunk announces 60000 * 56 = 3360000 bytes, but only 52 of them are in the file.
  // The read has to end with a stream error.
  many.channels = 60000;
  std::string text = WavHead(many).substr(0, 120);
  pm::test::WriteFileBytes(dir.File("m.wav"), text);
  WavHeader header;
  int streamError = 0;
  ReadHeader(dir.File("m.wav"), header, streamError);
  EXPECT_NE(streamError, 0);
}

TEST(Wav24Reader, RefusesWhatItCannotReplay) {
  MainLogCapture log;
  TempDir dir;
  struct Case {
    const char* what;
    WavFormat format;
    const char* line;
  };
  WavFormat sixteen;
  sixteen.bits = 16;
  WavFormat notRiff;
  notRiff.riff = "JUNK";
  WavFormat five;
  five.channels = 5;
  WavFormat none;
  none.channels = 0;
  WavFormat zeroHz;
  zeroHz.rate = 0;
  const Case cases[] = {
      {"16 bit", sixteen, "Wav header format error (not 24bit wav)"},
      {"not RIFF", notRiff, "Wav header format error 1"},
      {"five channels", five, "Wav header format error (5 channels)"},
      {"no channel", none, "Wav header format error (0 channels)"},
      {"0 Hz", zeroHz, "Wav header format error (0 Hz)"},
  };
  // The log gathers the lines of earlier cases too, so each case needs a message of its own. The
  // sample data is always for two channels: the refusal comes from the header.
  for (const Case& c : cases) {
    pm::test::WriteFileBytes(dir.File("r.wav"), WavHead(c.format) + Samples(100, 2));
    Wav24Reader reader;
    EXPECT_FALSE(reader.Open(pm::Utf8ToWide(dir.File("r.wav")))) << c.what;
    EXPECT_TRUE(HasLine(log.Lines(), c.line)) << c.what;
  }
  // One reader is opened twice here: a failed Open does not prevent another attempt.
  Wav24Reader reader;
  EXPECT_FALSE(reader.Open(pm::Utf8ToWide(dir.File("missing.wav"))));
  EXPECT_TRUE(HasLine(log.Lines(), "Error while opening file"));
  pm::test::WriteFileBytes(dir.File("short.wav"), WavHead(WavFormat{}).substr(0, 50));
  EXPECT_FALSE(reader.Open(pm::Utf8ToWide(dir.File("short.wav"))));
  EXPECT_TRUE(HasLine(log.Lines(), "Error while reading header"));
}

TEST(Wav24Reader, RatesAreRaisedAndAReadOnlyFileIsReplayed) {
  TempDir dir;
  // 44100 goes up to 65536 and 32000 to 32768, while 250000 stays as it is.
  for (const auto& [rate, played] : {std::pair{44100u, 65536}, {32000u, 32768}, {250000u, 250000}}) {
    WavFormat format;
    format.rate = rate;
    pm::test::WriteFileBytes(dir.File("rate.wav"), WavHead(format) + Samples(10, 2));
    chmod(dir.File("rate.wav").c_str(), 0444);
    Wav24Reader reader;
    ASSERT_TRUE(reader.Open(pm::Utf8ToWide(dir.File("rate.wav")))) << rate;
    EXPECT_EQ(reader.GetSetup().GetSampleRate(), played);
    EXPECT_EQ(reader.GetSetup().AcChannelCount(), 2);
    // The sensitivity is 1 although the records in the file hold zeros.
    EXPECT_EQ(reader.GetSetup().acSensors[0].sensitivity, 1.0f);
    EXPECT_EQ(reader.GetSetup().acSensors[0].icp, 0);
    // The file is read-only, so the next round could not overwrite it; removing it needs only
    // write access to the directory.
    std::filesystem::remove(dir.File("rate.wav"));
  }
}

TEST(Wav24Reader, FramesCarryTheSamplesInGroupsAndANumberedHead) {
  TempDir dir;
  // Two full blocks of 8192 frames and a rest of 100 that cannot fill a third.
  pm::test::WriteFileBytes(dir.File("two.wav"), WavHead(WavFormat{}) + Samples(2 * 8192 + 100, 2));
  Wav24Reader reader;
  ASSERT_TRUE(reader.Open(pm::Utf8ToWide(dir.File("two.wav"))));
  const std::int64_t bytes = reader.GetSetup().BlockBytes();
  // 1024 groups of 49 bytes (8 samples * 2 channels * 3 bytes, then one tacho byte) and a head of
  // 16 bytes at the end.
  ASSERT_EQ(bytes, 1024 * 49 + 16);
  std::vector<BYTE> frame(static_cast<std::size_t>(bytes));
  // A buffer one byte short is refused. Restart then puts the reader at the first block, so the
  // numbering checked below begins at 0.
  EXPECT_FALSE(reader.ReadBoardFrame(frame.data(), bytes - 1));
  ASSERT_TRUE(reader.Restart());
  ASSERT_TRUE(reader.ReadBoardFrame(frame.data(), bytes));
  EXPECT_EQ(frame[48], 0);                    // tacho byte of group 0
  EXPECT_EQ(CheckRecordFrameStart(frame.data(), frame.size()), false);
  const BYTE* head = frame.data() + 1024 * 49;
  EXPECT_EQ(CheckFrameHead(head), 0);
  EXPECT_EQ(head[3], 0);
  // Group 1, sample 0, channel 1: sample 8 of the file.
  const BYTE* p = frame.data() + 49 + 3;
  const std::int32_t code = static_cast<std::int32_t>((p[0] | (p[1] << 8) | (p[2] << 16)) << 8) >> 8;
  EXPECT_EQ(code, Code(8, 1));
  ASSERT_TRUE(reader.ReadBoardFrame(frame.data(), bytes));
  // The pointer still fits because each read fills the same buffer; byte 3 of the head counts the
  // blocks and goes back to 0 after Restart.
  EXPECT_EQ(head[3], 1);
  EXPECT_FALSE(reader.ReadBoardFrame(frame.data(), bytes));  // 100 frames are no block
  ASSERT_TRUE(reader.Restart());
  ASSERT_TRUE(reader.ReadBoardFrame(frame.data(), bytes));
  EXPECT_EQ(head[3], 0);
}

class WavSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pm::test::WriteFileBytes(dir_.File("play.wav"), WavHead(WavFormat{}) + Samples(2 * 8192 + 4000, 2));
    ASSERT_TRUE(reader_.Open(pm::Utf8ToWide(dir_.File("play.wav"))));
    board_.status.Init(0);
    // Differs from the reader's own sensitivity of 1, so the decoded values show which of the two
    // was applied.
    for (AcSensor& s : board_.setup.ac) s.sensitivity = 2.0f;
    board_.SetWavSource(&reader_);
  }
  // The board keeps a pointer to the reader. Declared in this order, the board is destroyed first,
  // then the reader, and the directory with the file last.
  TempDir dir_;
  Wav24Reader reader_;
  BoardConfig board_;
};

TEST_F(WavSourceTest, ReplaysWholeBlocksWithTheBoardsSensorsThenEnds) {
  SignalSourceWav source;
  ASSERT_TRUE(source.AttachBoard(&board_));
  EXPECT_EQ(source.GetLogName(), CString(L"Wav"));
  EXPECT_EQ(source.GetName(), CString(L"play.wav"));
  EXPECT_FALSE(source.QueryRecordFlag());
  EXPECT_EQ(source.GetMaxRate(), 65536);
  // The first argument of Channels is a bit mask: 3 asks for channels 0 and 1. Ten blocks are
  // requested to show that the source ends by itself after two.
  const auto run = DecodeSource(source, Channels(3, 65536), 10);
  ASSERT_TRUE(run.started);
  EXPECT_EQ(run.blocks, 2);  // the tail of 4000 frames is never delivered
  EXPECT_EQ(run.badHeads, 0);
  ASSERT_EQ(run.ac[1].size(), 2u * 8192u);
  // The first and last samples of both blocks show that none is lost or doubled at the seam.
  // Sample 0 of channel 1 has code -2999997, which is about -2467.63 after the step and the
  // sensitivity of 2. The 44100 Hz file is replayed sample for sample at 65536, without
  // interpolation.
  for (std::int64_t s : {0, 1, 8191, 8192, 16383})
    EXPECT_DOUBLE_EQ(run.ac[1][static_cast<std::size_t>(s)], Code(s, 1) * kStep / 2.0) << s;
  EXPECT_TRUE(pm::test::Pulses(run.tacho).empty());
  EXPECT_TRUE(board_.status.IsDataFinished());
}

TEST_F(WavSourceTest, WithTheLoopFlagTheFileGoesRound) {
  SignalSourceWav source;
  source.AttachBoard(&board_);
  source.SetLoop(true);
  const auto run = DecodeSource(source, Channels(1, 65536), 5);
  ASSERT_EQ(run.blocks, 5);
  EXPECT_EQ(run.badHeads, 0);
  // Each round has two blocks, so blocks 2 and 4 repeat block 0. The 4000 frames left at the
  // file's end are skipped in looping too.
  EXPECT_DOUBLE_EQ(run.ac[0][2 * 8192], run.ac[0][0]);
  EXPECT_DOUBLE_EQ(run.ac[0][4 * 8192 + 5], run.ac[0][5]);
}

TEST_F(WavSourceTest, ChannelSetsAndRatesTheFileCanServe) {
  SignalSourceWav source;
  source.AttachBoard(&board_);
  EXPECT_TRUE(source.SetChannels(Channels(3, 65536)));
  // 32768 is half the replay rate and is accepted without being native; 20000 does not divide
  // 65536.
  EXPECT_TRUE(source.SetChannels(Channels(1, 32768)));
  EXPECT_FALSE(source.SetChannels(Channels(1, 20000)));
  EXPECT_FALSE(source.SetChannels(Channels(4, 65536)));  // channel 2 is not in the file
  ChannelSetup tacho = Channels(1, 65536);
  // The file has no tacho signal, so asking for one is refused even with a channel and rate that
  // would do.
  tacho.tachoOn = 1;
  EXPECT_FALSE(source.SetChannels(tacho));
  EXPECT_TRUE(source.IsNativeRate(65536));
  EXPECT_FALSE(source.IsNativeRate(32768));
}

TEST(WavSource, WithoutAReaderNothingStarts) {
  MainLogCapture log;
  BoardConfig board;
  board.status.Init(0);
  SignalSourceWav source;
  // No reader was set on this board. Attaching already fails, and the calls after it must fail in
  // an orderly way, leaving error 1 in the board's status.
  EXPECT_FALSE(source.AttachBoard(&board));
  EXPECT_FALSE(source.Connect());
  EXPECT_EQ(board.status.GetError(), 1);
  EXPECT_FALSE(source.StartTransfer(0));
}

}  // namespace

namespace {

TEST(InstrumentWavSource, TheFileGoesOnEntryZeroAndNamesOutsideTheWavFolderAreRefused) {
  MainLogCapture log;
  const AppPaths& paths = pm::test::WorkLayout();
  const std::string folder = WideToUtf8(paths.GetWavPath().c_str());
  std::filesystem::create_directories(folder);
  pm::test::WriteFileBytes(folder + "/one.wav", WavHead(WavFormat{}) + Samples(9000, 2));
  // This file has the same valid content as one.wav, so only its place can be the reason for the
  // refusal.
  pm::test::WriteFileBytes(WideToUtf8(paths.DataDir.c_str()) + "/outside.wav", WavHead(WavFormat{}) + Samples(9000, 2));
  Instrument instrument;
  instrument.InitCnt(3, 3);
  // The demo source is set first to show that a WAV file takes over entry 0 alone, while entry 2
  // stays with the demo.
  instrument.SetDemoSource(CString(L"demo.txt"));
  ASSERT_TRUE(instrument.SetWavSource(CString(L"one.wav")));
  EXPECT_EQ(instrument.boards[0].sourceKind, kSourceWav);
  EXPECT_EQ(instrument.boards[0].wav, instrument.GetWavReader());
  EXPECT_EQ(instrument.boards[2].sourceKind, kSourceDemo);
  EXPECT_EQ(instrument.GetSourceName(), CString(L"one.wav"));
  SignalSourceWav source;
  EXPECT_TRUE(source.AttachBoard(&instrument.boards[0]));

  // The first name shows the fallback: a refused file also drops the earlier WAV and demo sources,
  // and the entries checked return to hardware with no reader left on entry 0. The later names
  // start from that state.
  for (const wchar_t* name : {L"../outside.wav", L"/tmp/outside.wav", L"missing.wav"}) {
    EXPECT_FALSE(instrument.SetWavSource(CString(name)));
    EXPECT_EQ(instrument.boards[0].sourceKind, kSourceHardware);
    EXPECT_EQ(instrument.boards[2].sourceKind, kSourceHardware);
    EXPECT_EQ(instrument.boards[0].wav, nullptr);
  }
  EXPECT_TRUE(HasLine(log.Lines(), "Instrument: WAV file ../outside.wav refused"));
}

}  // namespace
