/*
 * Recordings with known content are written to a temporary folder and replayed at three levels:
 * the player alone, a signal source or device loop fed by it, and the instrument's board table.
 * MakeRecord builds the blocks from a RecordSpec, and Code gives the value a decoded sample must
 * come back to, so written and replayed data can be compared sample by sample. The source tests
 * hang the opened player on one shared board, whose status collects the errors and the end of
 * data. Order matters throughout: a record is written, opened and attached before channels are set
 * and a transfer or loop starts.
 */
#include "boards/SignalSourceRec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "boards/BoardStatus.h"
#include "boards/BoardTestHelpers.h"
#include "boards/FrameHeads.h"
#include "boards/Instrument.h"
#include "boards/BoardProcessValues.h"
#include "boards/KT9Device.h"
#include "boards/RecordPlayer.h"
#include "common/TempDir.h"
#include "core/MainLogCapture.h"
#include "core/fs/AppPaths.h"
#include "platform/base/Clock.h"
#include "projects/ProjectRecorder.h"
#include "settings/InstrumentGlobals.h"

namespace {

using pm::test::Channels;
using pm::test::DecodeSource;
using pm::test::MainLogCapture;
using pm::test::TempDir;

// The value of one code step at sensitivity 1. The divisor is 2^22, so a code of 4194304 would
// come out as 6900, and as 3450 at sensitivity 2.
constexpr double kStep = 6900.0 / 4194304.0;

// Sample s of the recording, AC slot c: a code that differs per sample and slot.
std::int32_t Code(std::int64_t s, int c) { return static_cast<std::int32_t>((s * 5 + c * 700001) % 8000000) - 4000000; }

struct RecordSpec {
  int blocks = 3;
  // Bit c enables AC slot c. MakeRecord looks at bits 0 to 3, so 0b1010 records slots 1 and 3.
  unsigned acMask = 1;
  std::int32_t rate = 65536;
  bool headFirst = false;
  bool tacho = false;
  // Stored in the header's requestedChannels.tailWord, from which a table of several entries picks
  // the entry that takes the record.
  std::int32_t boardIndex = 0;
  std::size_t tailBytes = 0;  // a partial block after the whole ones
  float sensitivity = 1.0f;
  // The default -1 equals no block index, so nothing is damaged.
  int badBlock = -1;  // this block's head gets a wrong checksum
};

// A recording written as the recording processor writes it: whole blocks whose packet
// number is the block number, the enabled channels' codes in order, the marker byte 0.
void MakeRecord(const std::wstring& folder, const std::wstring& name, const RecordSpec& r) {
  // A failed ASSERT returns from this helper alone. The test that called it is marked as failed
  // but runs on with its next statement.
  ASSERT_EQ(CreateRecorderProject(folder, name), m7100::NoError);
  m7100::ProjectRecorder project;
  ASSERT_EQ(project.Open(folder, name), m7100::NoError);
  RecorderHeader header = project.GetHeader();
  header.requestedChannels.tailWord = r.boardIndex;
  project.SetHeader(&header);
  RecordingSetup setup = pm::test::MakeStream(r.acMask, r.rate);
  setup.channels.tachoOn = r.tacho ? 1 : 0;
  for (AcSensor& s : setup.acSensors) s.sensitivity = r.sensitivity;
  ASSERT_EQ(project.StartRecording(setup, FILETIME{}, 60), m7100::NoError);
  // The distance from one group to the next. It comes from the setup, because a group may hold
  // more than the AC samples, for instance when the tacho is on.
  const int groupBytes = setup.GroupBytes();
  for (int b = 0; b < r.blocks; ++b) {
    std::vector<BYTE> frame = pm::test::MakeFrame(setup, static_cast<BYTE>(b));
    // 1024 groups of 8 samples give 8192 samples per channel and block, the figure the sample
    // numbers and times in the tests rest on.
    for (int g = 0; g < 1024; ++g)
      for (int k = 0; k < 8; ++k) {
        // A code takes 3 bytes and the enabled channels are interleaved. With two channels, sample
        // k = 3 starts 18 bytes into its group.
        BYTE* p = frame.data() + g * groupBytes + k * 3 * setup.AcChannelCount();
        for (int c = 0; c < 4; ++c)
          if ((r.acMask >> c) & 1u) {
            // The sample number runs on across blocks: block 1, group 2, k = 3 is sample 8192 + 16
            // + 3 = 8211, whose code in slot 0 is 41055 - 4000000 = -3958945. The pointer moves on
            // for enabled slots only, so a disabled slot leaves no gap.
            pm::test::PutSample(p, Code(static_cast<std::int64_t>(b) * 8192 + g * 8 + k, c));
            p += 3;
          }
      }
    // This must come before the rotation below: here the last byte still belongs to the head,
    // afterwards it would be a sample byte. XOR with a nonzero value is certain to change it.
    if (b == r.badBlock) frame[frame.size() - 1] ^= 0x5A;
    // Moves the 16 head bytes from the end to the front and shifts the samples back by 16, leaving
    // the block length unchanged.
    if (r.headFirst) std::rotate(frame.begin(), frame.end() - 16, frame.end());
    ASSERT_TRUE(project.WriteData(frame.data(), static_cast<std::uint32_t>(frame.size())));
  }
  const std::vector<BYTE> tail(r.tailBytes, 0x11);
  if (!tail.empty()) {
    ASSERT_TRUE(project.WriteData(tail.data(), static_cast<std::uint32_t>(tail.size())));
  }
  project.Finish(RecorderTail());
}

bool HasLine(const std::vector<std::string>& lines, const std::string& part) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// GoogleTest builds a new fixture object for each test, so every test has its own folder and
// record names need to differ only within one test.
class RecordPlayerTest : public ::testing::Test {
 protected:
  std::wstring Folder() const { return dir_.wpath(); }
  TempDir dir_;
};

TEST_F(RecordPlayerTest, FindsWhereTheBlocksCarryTheirHeadAsTheRecorderDoes) {
  for (bool headFirst : {false, true}) {
    const std::wstring name = headFirst ? L"First" : L"Last";
    RecordSpec spec;
    spec.headFirst = headFirst;
    MakeRecord(Folder(), name, spec);
    RecordPlayer player;
    ASSERT_TRUE(player.OpenRecord(Folder(), name));
    // The place of the head is known as soon as the record is open. DataHeadFirst is asked after
    // the data file has been opened for reading and must agree with it.
    EXPECT_EQ(player.IsHeadAtStart(), headFirst);
    EXPECT_EQ(player.GetLastBlock(), 2);
    ASSERT_EQ(player.OpenDataForRead(), m7100::NoError);
    EXPECT_EQ(player.DataHeadFirst(), headFirst);
  }
  RecordPlayer player;
  EXPECT_FALSE(player.OpenRecord(Folder(), L"Missing"));
}

// A header may claim blocks of any size; which end of a block carries the head is read from
// its two ends, never by taking the block whole (here some 200 GB, a hole in the data file).
TEST_F(RecordPlayerTest, AHeaderClaimingAHugeBlockOpensWithoutTakingTheBlockWhole) {
  RecordSpec spec;
  spec.acMask = 0xF;
  MakeRecord(Folder(), L"Huge", spec);
  // The record is opened a second time and started again with the changed setup, so that the
  // stored header claims the huge block.
  m7100::ProjectRecorder project;
  ASSERT_EQ(project.Open(Folder(), L"Huge"), m7100::NoError);
  RecordingSetup setup = project.GetHeader().recordingSetup;
  setup.groupsPerBlock = std::numeric_limits<std::int32_t>::max();
  ASSERT_EQ(project.StartRecording(setup, FILETIME{}, 60), m7100::NoError);
  project.Finish(RecorderTail());
  const std::int64_t blockBytes = setup.BlockBytes();
  // Four channels of 8 samples of 3 bytes make 96 bytes a group. Times 2147483647 groups that is
  // about 206 billion bytes, well above the 161 billion of 150 << 30.
  ASSERT_GT(blockBytes, std::int64_t{150} << 30);
  // The data file is made exactly one claimed block long, so the last block index is 0.
  std::filesystem::resize_file(std::filesystem::path(Folder()) / L"Huge" / kRecorderDataFileName,
                               static_cast<std::uintmax_t>(blockBytes));

  RecordPlayer player;
  ASSERT_TRUE(player.OpenRecord(Folder(), L"Huge"));
  EXPECT_EQ(player.GetLastBlock(), 0);
  EXPECT_FALSE(player.IsHeadAtStart());
}

TEST_F(RecordPlayerTest, StartsWhereTheModeOrAMoveSays) {
  RecordSpec spec;
  spec.blocks = 100;
  MakeRecord(Folder(), L"Long", spec);
  RecordPlayer player;
  ASSERT_TRUE(player.OpenRecord(Folder(), L"Long"));

  // The last block starts from 0; five back from 3 stops at 0.
  player.SetPosition(99);
  // The argument is how many blocks to step back from the position: 3 - 5 stops at 0 here, and 7 -
  // 2 gives 5 further down.
  ASSERT_TRUE(player.StartReplay(0));
  EXPECT_EQ(player.GetPosition(), 0);
  player.StopReplay();
  player.SetPosition(3);
  ASSERT_TRUE(player.StartReplay(5));
  EXPECT_EQ(player.GetPosition(), 0);
  player.StopReplay();

  // A replay from 40 to 90, then each mode.
  struct Case {
    std::int32_t mode;
    std::int64_t start;
  };
  for (const Case c : {Case{RecordPlayer::kFromMark, 40}, Case{RecordPlayer::kFromBeginning, 0},
                       Case{RecordPlayer::kContinue, 90}}) {
    // This move also makes the mode left by the previous case irrelevant, so each round starts at
    // 40.
    player.SetPosition(40);
    ASSERT_TRUE(player.StartReplay(0));
    for (int i = 0; i < 50; ++i) player.NextBlock();
    EXPECT_EQ(player.GetPosition(), 90);
    player.StopReplay();
    // No SetPosition may stand between the stop and the next start, since a move would override
    // the mode under test. The mark is 40, where the last replay began, and 90 is where it
    // stopped.
    player.SetReplayMode(c.mode);
    ASSERT_TRUE(player.StartReplay(0));
    EXPECT_EQ(player.GetPosition(), c.start) << c.mode;
    // The data stream stands at that block.
    std::vector<BYTE> block(static_cast<std::size_t>(player.GetReplaySetup().BlockBytes()));
    ASSERT_TRUE(player.ReadBlock(block.data(), static_cast<std::uint32_t>(block.size())));
    // Byte 3 of the 16-byte head holds the packet number. MakeRecord sets it to the block number,
    // so it tells which block was really read, not merely which one the position claims.
    EXPECT_EQ(block[block.size() - 16 + 3], static_cast<BYTE>(c.start)) << c.mode;
    player.StopReplay();
  }
  // A move in between wins over every mode.
  player.SetReplayMode(RecordPlayer::kFromMark);
  player.SetPosition(7);
  ASSERT_TRUE(player.StartReplay(2));
  EXPECT_EQ(player.GetPosition(), 5);
  // A successful start uses up the move, so the next start would follow the mode again.
  EXPECT_FALSE(player.IsPositionMoved());

  // Not settable while replaying; clipped afterwards.
  player.SetPosition(20);
  EXPECT_EQ(player.GetPosition(), 5);
  player.StopReplay();
  player.SetPosition(-1);
  EXPECT_EQ(player.GetPosition(), 0);
  player.SetPosition(1000);
  EXPECT_EQ(player.GetPosition(), 99);
  // Stepping past the last block, 99, wraps to 0, whereas SetPosition clips.
  player.NextBlock();
  EXPECT_EQ(player.GetPosition(), 0);
  EXPECT_EQ(player.GetPositionTime(), 0);
  player.NextBlock();
  // Times are in units of 100 ns: 8192 samples at 65536 per second last 0.125 s, which is 1250000.
  EXPECT_EQ(player.GetPositionTime(), 8192LL * 10000000 / 65536);
}

TEST_F(RecordPlayerTest, WithoutItsDataFileNoReplayStarts) {
  MakeRecord(Folder(), L"Gone", RecordSpec{});
  RecordPlayer player;
  ASSERT_TRUE(player.OpenRecord(Folder(), L"Gone"));
  player.SetPosition(2);
  std::filesystem::remove(std::filesystem::path(Folder()) / L"Gone" / L"data");
  // The failed start keeps the position at 2 and the move still pending, so a later attempt would
  // begin at the same block.
  EXPECT_FALSE(player.StartReplay(0));
  EXPECT_EQ(player.GetPosition(), 2);
  EXPECT_TRUE(player.IsPositionMoved());
}

// ---- The record source

class RecordSourceTest : public RecordPlayerTest {
 protected:
  void Attach(const std::wstring& name, const RecordSpec& spec) {
    MakeRecord(Folder(), name, spec);
    auto player = std::make_shared<RecordPlayer>();
    ASSERT_TRUE(player->OpenRecord(Folder(), name));
    // The status is set up anew for each record, so an error or end of data from an earlier one in
    // the same test cannot satisfy a later check.
    board_.status.Init(0);
    board_.SetRecSource(player);
  }
  BoardConfig board_;
};

TEST_F(RecordSourceTest, ReplaysTheRecordedSamplesThenTellsTheStatusItEnded) {
  for (bool headFirst : {false, true}) {
    RecordSpec spec;
    spec.acMask = 0b1010;
    spec.headFirst = headFirst;
    spec.tailBytes = 1000;  // never delivered
    spec.sensitivity = 2.0f;
    Attach(headFirst ? L"HF" : L"HL", spec);
    SignalSourceRec source;
    ASSERT_TRUE(source.AttachBoard(&board_));
    EXPECT_EQ(source.GetLogName(), CString(L"Rec"));
    EXPECT_EQ(source.GetName(), CString(headFirst ? L"HF" : L"HL"));
    EXPECT_EQ(source.QueryRecordFlag(), headFirst);
    // Ten blocks are asked for but three whole ones exist. The run must end by itself, without
    // passing on the partial block.
    const auto run = DecodeSource(source, Channels(0b1010, 65536), 10);
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.blocks, 3);
    EXPECT_EQ(run.badHeads, 0);
    ASSERT_EQ(run.ac[3].size(), 3u * 8192u);
    // These indices lie at the seams: 8191 and 8192 are on either side of the first block
    // boundary, and 24575 is the last sample. A slip of one sample or a lost block would show
    // there.
    for (std::int64_t s : {0, 1, 8191, 8192, 3 * 8192 - 1}) {
      EXPECT_DOUBLE_EQ(run.ac[1][static_cast<std::size_t>(s)], Code(s, 1) * kStep / 2.0) << s;
      EXPECT_DOUBLE_EQ(run.ac[3][static_cast<std::size_t>(s)], Code(s, 3) * kStep / 2.0) << s;
    }
    EXPECT_TRUE(board_.status.IsDataFinished());
    // Each block handed on stepped the position: three blocks wrap it to 0.
    EXPECT_EQ(board_.record->GetPosition(), 0);
  }
}

// A device loop replaying a record, with the hooks it ran.
class ReplayDevice : public KT9Device {
 public:
  void OnLoopBegin() override { Note("begin"); }
  // The first block is taken as the initial block and does not reach OnFinished, which shifts the
  // counts expected below by one.
  void OnSetup() override { SetInitialBlocks(1); }
  void OnAbort(bool finished) override { Note(finished ? "abort(true)" : "abort(false)"); }
  void OnFinished() override {
    // The count starts at 0 and grows, so the default stopAfter of -1 never matches and the loop
    // runs until the data ends.
    if (++finished == stopAfter) Terminate(false);
  }
  // Returns a copy taken under the lock, because the loop may still be adding notes while the test
  // reads.
  std::vector<std::string> Hooks() {
    std::lock_guard<std::mutex> lock(m_);
    return hooks_;
  }
  // Real time, as a guard only.
  bool WaitEnd() {
    // At most 1000 waits of 10 ms, so a loop that hangs fails the test after some ten seconds
    // instead of blocking it.
    for (int i = 0; i < 1000 && IsAlive(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return !IsAlive();
  }
  std::atomic<int> finished{0};
  // Not atomic, so it has to be set before StartMeasLoop.
  int stopAfter = -1;

 private:
  void Note(const char* what) {
    std::lock_guard<std::mutex> lock(m_);
    hooks_.push_back(what);
  }
  std::mutex m_;
  std::vector<std::string> hooks_;
};

// A record does not heal: a bad head ends the replay as a data error (board error 17,
// the block named in the log) and as the end of the data, once, without a restart.
TEST_F(RecordSourceTest, ABadHeadEndsTheReplayWithTheBoardErrorInsteadOfRestartingIt) {
  pm::ManualClock clock;  // the error pauses of a restart would pass at once
  pm::ClockScope scope(clock);
  GetInstrumentGlobals().remeasuring = false;
  MinInitSeconds = 0;
  struct Case {
    int badBlock;
    // OnFinished calls expected. With block 3 bad, block 0 is the initial block and blocks 1 and 2
    // are finished, which makes 2.
    int finished;
    const char* line;
  };
  // Block 0 is the initial block; a bad head there ends the loop before the data loop.
  const Case cases[] = {{3, 2, "Board_0: record damaged at block 3"}, {0, 0, "Board_0: record damaged at block 0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    MainLogCapture log;
    RecordSpec spec;
    // Good blocks follow the bad one, so a replay that ends at block 3 was ended by the damage and
    // not by running out of data.
    spec.blocks = 6;
    spec.badBlock = c.badBlock;
    Attach(L"Bad" + std::to_wstring(c.badBlock), spec);
    ReplayDevice device;
    ASSERT_TRUE(device.CreateSignalSource(&board_, false));
    device.GetSource()->SetChannels(Channels(1, 65536));
    ASSERT_NE(device.StartMeasLoop(), nullptr);
    // The result is kept and checked after StopMeasLoop, so the loop is told to stop even when the
    // wait ran out.
    const bool ended = device.WaitEnd();
    device.StopMeasLoop();
    EXPECT_TRUE(ended);
    const auto hooks = device.Hooks();
    EXPECT_EQ(std::count(hooks.begin(), hooks.end(), "begin"), 1);
    // Damage met in the data loop counts as finished data, hence true. Damage in the initial block
    // ends the loop before this hook is run.
    EXPECT_EQ(std::count(hooks.begin(), hooks.end(), "abort(true)"), c.badBlock > 0 ? 1 : 0);
    EXPECT_EQ(std::count(hooks.begin(), hooks.end(), "abort(false)"), 0);
    EXPECT_EQ(device.finished, c.finished);
    EXPECT_EQ(board_.status.GetError(), BoardStatus::kErrFrameHead);
    EXPECT_TRUE(board_.status.IsDataFinished());
    EXPECT_EQ(board_.record->GetDamagedBlock(), c.badBlock);
    EXPECT_TRUE(HasLine(log.Lines(), "Board_0: HEAD ERROR CHSUM"));
    EXPECT_TRUE(HasLine(log.Lines(), c.line));
  }
  // A new replay looks anew.
  ASSERT_TRUE(board_.record->StartReplay(0));
  // The player is still that of the last case, whose damaged block was 0, so -1 shows that the
  // start cleared it.
  EXPECT_EQ(board_.record->GetDamagedBlock(), -1);
  board_.record->StopReplay();
}

// A replay that goes round starts its packet numbers again at its first block: the
// device loop does not take the wrap for a damage.
TEST_F(RecordSourceTest, TheDeviceLoopReplaysALoopingRecordAcrossItsWrap) {
  pm::ManualClock clock;
  pm::ClockScope scope(clock);
  MinInitSeconds = 0;
  MainLogCapture log;
  Attach(L"Round", RecordSpec{});  // three blocks
  ReplayDevice device;
  ASSERT_TRUE(device.CreateSignalSource(&board_, false));
  device.GetSource()->SetLoop(true);
  device.GetSource()->SetChannels(Channels(1, 65536));
  // With the initial block this takes nine blocks: 0, then 1 2 0 1 2 0 1 2. The wrap from 2 to 0
  // is crossed twice.
  device.stopAfter = 8;
  ASSERT_NE(device.StartMeasLoop(), nullptr);
  const bool ended = device.WaitEnd();
  device.StopMeasLoop();
  EXPECT_TRUE(ended);
  EXPECT_EQ(device.finished, 8);
  EXPECT_EQ(board_.status.GetError(), 0);
  EXPECT_EQ(board_.record->GetDamagedBlock(), -1);
  EXPECT_FALSE(HasLine(log.Lines(), "HEAD ERROR"));
}

TEST_F(RecordSourceTest, WithTheLoopFlagTheRecordGoesRound) {
  Attach(L"Loop", RecordSpec{});
  SignalSourceRec source;
  ASSERT_TRUE(source.AttachBoard(&board_));
  source.SetLoop(true);
  const auto run = DecodeSource(source, Channels(1, 65536), 5);
  ASSERT_EQ(run.blocks, 5);
  EXPECT_EQ(run.numbers, (std::vector<BYTE>{0, 1, 2, 0, 1}));
  // Going round, the record has no end, so the status must not report one although block 2 was
  // passed.
  EXPECT_FALSE(board_.status.IsDataFinished());
}

TEST_F(RecordSourceTest, RatesAndChannelsTheRecordCanServe) {
  RecordSpec at65;
  at65.acMask = 0b11;
  at65.tacho = true;
  Attach(L"R65", at65);
  SignalSourceRec source;
  ASSERT_TRUE(source.AttachBoard(&board_));
  // A rate is served when it divides the recorded one evenly: 65536 / 32768 is 2, while 65536 /
  // 20000 is not whole. Slot 2 is refused below because the record holds slots 0 and 1.
  EXPECT_TRUE(source.SetChannels(Channels(1, 32768)));
  EXPECT_FALSE(source.SetChannels(Channels(1, 20000)));
  EXPECT_FALSE(source.SetChannels(Channels(0b100, 65536)));
  ChannelSetup tacho = Channels(1, 65536);
  tacho.tachoOn = 1;
  EXPECT_TRUE(source.SetChannels(tacho));
  EXPECT_FALSE(source.IsRateSupported(0));
  EXPECT_EQ(source.GetMaxRate(), 65536);

  RecordSpec at196;
  at196.rate = 196608;
  Attach(L"R196", at196);
  SignalSourceRec fast;
  ASSERT_TRUE(fast.AttachBoard(&board_));
  // 196608 / 65536 is 3, so the divisor need not be a power of two. Such a rate is supported but
  // not native, as native means the recorded rate itself.
  EXPECT_TRUE(fast.IsRateSupported(65536));
  EXPECT_TRUE(fast.IsRateSupported(98304));
  EXPECT_TRUE(fast.IsNativeRate(196608));
  EXPECT_FALSE(fast.IsNativeRate(65536));
  EXPECT_FALSE(fast.HasTacho(0));
}

TEST_F(RecordSourceTest, AMissingRecordOrDataFileIsABoardError) {
  BoardConfig empty;
  empty.status.Init(0);
  SignalSourceRec none;
  EXPECT_FALSE(none.AttachBoard(&empty));
  EXPECT_FALSE(none.Connect());
  EXPECT_EQ(empty.status.GetError(), 1);

  Attach(L"NoData", RecordSpec{});
  SignalSourceRec source;
  ASSERT_TRUE(source.AttachBoard(&board_));
  std::filesystem::remove(std::filesystem::path(Folder()) / L"NoData" / L"data");
  source.SetChannels(Channels(1, 65536));
  // Connecting does not need the data file. Its absence shows at StartTransfer, which sets a
  // different board error from the one for a board without a record.
  ASSERT_TRUE(source.Connect());
  EXPECT_FALSE(source.StartTransfer(0));
  EXPECT_EQ(board_.status.GetError(), 10);
}

TEST_F(RecordSourceTest, ASetupThatWouldBeDecodedPastItsFrameIsRefused) {
  MainLogCapture log;
  Attach(L"Bad", RecordSpec{});
  struct Case {
    const char* what;
    // Spoils one field of a sound setup. Doubling the groups to 2048, for example, contradicts the
    // 1024 that MakeRecord fills per block.
    void (*spoil)(RecordingSetup&);
  };
  const Case cases[] = {
      {"channel order", [](RecordingSetup& s) { s.channelNumbers[2] = 0; }},
      {"channel order", [](RecordingSetup& s) { s.channelNumbers[3] = 4; }},
      {"block geometry", [](RecordingSetup& s) { s.groupsPerBlock = 2048; }},
      {"block geometry", [](RecordingSetup& s) { s.headBytes = 0; }},
      {"sample rate", [](RecordingSetup& s) { s.channels.sampleRate = 0; }},
      {"rate code", [](RecordingSetup& s) { s.rateCode = 2147483647; }},
  };
  const RecorderHeader good = board_.record->GetHeader();
  for (const Case& c : cases) {
    // Each case starts from a copy of the good header, so spoiled fields do not add up and the
    // logged reason belongs to a single change.
    RecorderHeader header = good;
    c.spoil(header.recordingSetup);
    board_.record->SetHeader(&header);
    SignalSourceRec source;
    EXPECT_FALSE(source.AttachBoard(&board_)) << c.what;
    EXPECT_TRUE(HasLine(log.Lines(), std::string("Rec: record Bad refused: ") + c.what)) << c.what;
    // A source whose attach was refused has to stay unusable, so nothing gets as far as decoding
    // with the bad setup.
    EXPECT_FALSE(source.Connect());
  }
}

// ---- The board table

class RecordTableTest : public RecordPlayerTest {
 protected:
  // The command-line record is global and would otherwise decide the source in later tests.
  // TearDown also runs after a failed ASSERT.
  void TearDown() override { GetInstrumentGlobals().commandLineRecord = CString(); }
  Instrument instrument_;
  MainLogCapture log_;
};

TEST_F(RecordTableTest, OneEntryOrTheHeadersBoardTakesTheRecord) {
  RecordSpec spec;
  spec.acMask = 0b101;
  spec.boardIndex = 2;
  spec.sensitivity = 7.0f;
  MakeRecord(Folder(), L"Board2", spec);

  // With a single entry the header's board index of 2 does not matter: entry 0 takes the record.
  instrument_.InitCnt(1, 1);
  ASSERT_TRUE(instrument_.SetRecSource(Folder(), L"Board2", RecordPlayer::kFromMark));
  ASSERT_NE(instrument_.boards[0].GetRecord(), nullptr);
  EXPECT_EQ(instrument_.boards[0].GetRecord()->GetReplayMode(), RecordPlayer::kFromMark);

  instrument_.InitCnt(2, 4);
  // Moves the entries to another source first, so the record kind found below must come from
  // SetRecSource.
  instrument_.SetMathSource();
  ASSERT_TRUE(instrument_.SetRecSource(Folder(), L"Board2", RecordPlayer::kContinue));
  for (int g = 0; g < 4; ++g) {
    const BoardConfig& b = instrument_.boards[static_cast<std::size_t>(g)];
    EXPECT_EQ(b.sourceKind, kSourceRecord) << g;
    // All four entries change to the record kind, but only the one named by the header holds a
    // player. The others then have no sensors and no used channels.
    EXPECT_EQ(b.GetRecord() != nullptr, g == 2) << g;
  }
  BoardConfig& taker = instrument_.boards[2];
  EXPECT_TRUE(taker.IsRecord(Folder(), L"Board2"));
  EXPECT_FALSE(taker.IsRecord(Folder(), L"Other"));
  EXPECT_EQ(instrument_.GetSourceName(), L"Board2");
  // Sensors and channel use come from the record.
  ASSERT_NE(taker.GetAcSensor(2), nullptr);
  EXPECT_EQ(taker.GetAcSensor(2)->sensitivity, 7.0f);
  // Compares addresses: the entry hands out the record's own sensor, not a copy. Once the record
  // is closed it points back to the entry's setup.
  EXPECT_EQ(taker.GetAcSensor(2), taker.GetRecord()->GetAcChannel(2));
  const bool used[] = {true, false, true, false};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(taker.IsChannelUsed(i), used[i]) << i;
  EXPECT_EQ(instrument_.boards[1].GetAcSensor(0), nullptr);
  EXPECT_FALSE(instrument_.boards[1].IsChannelUsed(0));
  instrument_.SetRecordsPlayMode(RecordPlayer::kFromBeginning);
  EXPECT_EQ(taker.GetRecord()->GetReplayMode(), RecordPlayer::kFromBeginning);
  // Another source closes the record.
  instrument_.SetHwSource();
  EXPECT_EQ(taker.GetRecord(), nullptr);
  EXPECT_EQ(taker.GetAcSensor(2), &taker.setup.ac[2]);
}

// What the record-play choice and the record preview ask of the table: the open
// recording, whether every replay stands at its start, whether a replay was left
// unfinished, and whether a recording of that folder and name is replayed.
TEST_F(RecordTableTest, TheTableAnswersForItsReplayedRecords) {
  MakeRecord(Folder(), L"Board1", RecordSpec{.blocks = 4, .boardIndex = 1});
  instrument_.InitCnt(2, 2);
  EXPECT_EQ(instrument_.GetOpenRecord(), nullptr);
  // Without a replayed record nothing is away from its start, so the answer is true.
  EXPECT_TRUE(instrument_.AreRecordsAtStart());
  EXPECT_FALSE(instrument_.IsAnyRecordUnfinished());
  EXPECT_FALSE(instrument_.IsRecordOpen(Folder(), L"Board1"));

  ASSERT_TRUE(instrument_.SetRecSource(Folder(), L"Board1", RecordPlayer::kContinue));
  RecordPlayer* player = instrument_.boards[1].GetRecord();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(instrument_.GetOpenRecord(), player);
  EXPECT_TRUE(instrument_.IsRecordOpen(Folder(), L"Board1"));
  EXPECT_FALSE(instrument_.IsRecordOpen(Folder(), L"Board2"));
  // The name alone is not enough; the same name in another folder is another recording.
  EXPECT_FALSE(instrument_.IsRecordOpen(Folder() + L"/sub", L"Board1"));
  EXPECT_TRUE(instrument_.AreRecordsAtStart());
  EXPECT_FALSE(instrument_.IsAnyRecordUnfinished());  // opened: no replay has begun

  player->SetPosition(2);
  // Moving the position is enough for this, even before a replay has run.
  EXPECT_FALSE(instrument_.AreRecordsAtStart());
  ASSERT_TRUE(player->StartReplay(0));
  player->NextBlock();
  player->StopReplay();
  EXPECT_TRUE(instrument_.IsAnyRecordUnfinished());  // replayed, the position not moved since
  player->SetPosition(0);
  // The move discards the place where the replay stopped, so nothing is left to continue.
  EXPECT_FALSE(instrument_.IsAnyRecordUnfinished());

  instrument_.SetMathSource();
  EXPECT_EQ(instrument_.GetOpenRecord(), nullptr);
  EXPECT_FALSE(instrument_.IsRecordOpen(Folder(), L"Board1"));
  EXPECT_TRUE(instrument_.AreRecordsAtStart());
}

TEST_F(RecordTableTest, ARecordNoEntryCanTakeLeavesEveryEntryOnHardware) {
  RecordSpec far;
  far.boardIndex = 4;  // the table has 4 entries
  MakeRecord(Folder(), L"Far", far);
  RecordSpec none;
  none.blocks = 0;
  MakeRecord(Folder(), L"Empty", none);
  RecordSpec partial;
  partial.blocks = 0;
  // Less than one block, whose samples alone take 8192 * 3 = 24576 bytes, so the record has data
  // but no whole block to replay.
  partial.tailBytes = 5000;
  MakeRecord(Folder(), L"Partial", partial);
  instrument_.InitCnt(2, 4);
  for (const wchar_t* name : {L"Far", L"Empty", L"Partial", L"Missing"}) {
    // Starting from the math source shows that the failing call itself puts the entries on
    // hardware, and that they did not merely stay there.
    instrument_.SetMathSource();
    EXPECT_FALSE(instrument_.SetRecSource(Folder(), name, RecordPlayer::kContinue)) << name;
    for (const BoardConfig& b : instrument_.boards) {
      EXPECT_EQ(b.sourceKind, kSourceHardware) << name;
      EXPECT_EQ(b.GetRecord(), nullptr) << name;
    }
  }
}

TEST_F(RecordTableTest, TheSourceTableAndTheCommandLineOpenRecords) {
  // The source table gives a bare name, which is looked up in the recorder folder, so the records
  // must be written there and not in the fixture's folder.
  const std::wstring records = pm::test::WorkLayout().RecorderDir;
  std::filesystem::create_directories(records);
  MakeRecord(records, L"Table", RecordSpec{});
  MakeRecord(records, L"Command", RecordSpec{});
  instrument_.InitCnt(1, 1);
  TempDir dir;
  pm::test::WriteFileBytes(dir.File("KT9.cfg"), "[SIGNAL SOURCE 0]\r\ntype=1\r\nname=Table\r\n");
  instrument_.LoadSignalSources(dir.WFile(L"KT9.cfg").c_str());
  ASSERT_NE(instrument_.boards[0].GetRecord(), nullptr);
  EXPECT_TRUE(instrument_.boards[0].IsRecord(records, L"Table"));
  // A record opened through the source table is replayed from its beginning, with no mode given in
  // the file.
  EXPECT_EQ(instrument_.boards[0].GetRecord()->GetReplayMode(), RecordPlayer::kFromBeginning);

  GetInstrumentGlobals().commandLineRecord = CString(L"Command");
  // The same file is loaded again and still names Table, so finding Command shows that the command
  // line takes precedence.
  instrument_.LoadSignalSources(dir.WFile(L"KT9.cfg").c_str());
  EXPECT_TRUE(instrument_.boards[0].IsRecord(records, L"Command"));
}

}  // namespace
