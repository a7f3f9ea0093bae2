/*
 * Drives the conditioner that turns a board's raw frames into blocks of samples, trigger marks,
 * tacho bytes and speeds, and that logs DC values to a file. The order of calls is Setup with a
 * source, BeginRound, then per frame AppendToFrame, CheckPacketHead where the head matters,
 * ProcessFrame and GetView. The source supplies just the stream description and the board; the
 * tests build the frame bytes themselves and hand them over directly. Log settings come from the
 * settings file, which scriptEx.cfg can override. Both files and the instrument's channel counts
 * are shared, so the fixture sets and clears them around each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "BoardTestHelpers.h"
#include "boards/BoardBlockConditioner.h"
#include "boards/Instrument.h"
#include "boards/SignalSource.h"
#include "core/MainLogCapture.h"
#include "core/fs/AppPaths.h"
#include "core/fs/FileOps.h"
#include "platform/base/WinFile.h"
#include "core/fs/Paths.h"
#include "core/fs/UtilsError.h"
#include "core/io/Config.h"
#include "platform/base/TextCodec.h"

namespace {

using pm::test::WorkLayout;

// A source of a given stream that never reads: what the conditioner asks of a source.
class StreamSource : public SignalSource {
 public:
  // The stream is copied into the inherited header, so later changes to the caller's setup do not
  // reach a source that already exists.
  StreamSource(const RecordingSetup& stream, bool hardware) : hardware_(hardware) { header_ = stream; }
  bool IsHardware() override { return hardware_; }
  bool Connect() override { return true; }
  bool Disconnect() override { return true; }
  bool SetChannels(const ChannelSetup&) override { return true; }
  bool Setup() override { return true; }
  bool StartTransfer(std::uint32_t) override { return true; }
  bool StopTransfer() override { return true; }
  bool GetBlock(BYTE*&, std::uint32_t&) override { return false; }

 protected:
  bool ReadBlock(BYTE*, std::uint32_t) override { return false; }
  bool OnReadingStart() override { return false; }
  void OnReadingStop() override {}
  bool OnInputBufferFull() override { return false; }

 private:
  bool hardware_;
};

class BoardBlockConditionerTest : public ::testing::Test {
 protected:
  // Two boards with 4 channels each give the system channels 0 to 7, on which the channel lists in
  // the DC log tests depend.
  void SetUp() override {
    WorkLayout();
    GetInstrument().InitCnt(2, 2);
    GetInstrument().InitChannelsCnt(4, 4);
  }
  // The settings file outlives a test, so the keys are emptied here; otherwise a channel list from
  // one test would open a log in the next.
  void TearDown() override {
    for (const wchar_t* key : {L"channels", L"files", L"interval sec", L"history sec"})
      IniWrite(L"LOG DC", key, L"", AppPaths::Get().SettingsFile.c_str());
    RemoveScriptEx();
  }
  // An empty value in scriptEx.cfg is a value too: only a missing file (and no backup of
  // it, which a missing file is read from) gives none.
  static void RemoveScriptEx() {
    const std::wstring file = AppPaths::Get().GetScriptExCfgPath();
    for (const std::wstring& name : {file, file + L".backup"}) DeleteFileW(name.c_str());
  }
  // A failed ASSERT in a helper leaves only the helper: the calling test is marked as failed but
  // runs on.
  static void Set(const wchar_t* key, const wchar_t* value, bool scriptEx = false) {
    const std::wstring file = scriptEx ? AppPaths::Get().GetScriptExCfgPath() : AppPaths::Get().SettingsFile;
    ASSERT_TRUE(IniWrite(L"LOG DC", key, value, file.c_str()));
  }
  // The stream of the helpers with channel 0 at 65536 Hz and no option (no biquads).
  static RecordingSetup Stream() {
    RecordingSetup s = pm::test::MakeStream(0x1, 65536);
    s.channels.flagByte = 0;
    return s;
  }
  pm::test::MainLogCapture log_;
};

// In units of 100 ns a block of 8192 samples at 65536 Hz lasts 1250000, and 10000000 / 1250000 =
// 8. A rate of 0 gives 0 instead of a division by zero.
TEST_F(BoardBlockConditionerTest, BlocksPerSecondIsIntegerArithmeticIn100NsUnits) {
  EXPECT_EQ(BoardBlockConditioner::BlocksPerSecond(4096, 65536), 16);
  EXPECT_EQ(BoardBlockConditioner::BlocksPerSecond(8192, 65536), 8);
  EXPECT_EQ(BoardBlockConditioner::BlocksPerSecond(24576, 196608), 8);
  EXPECT_EQ(BoardBlockConditioner::BlocksPerSecond(8192, 0), 0);
}

// "4" and "6" on a system of 4 DC channels per board are channels 0 and 2 of board 1:
// logged into dc_ch05&07.log there, nothing on board 0.
TEST_F(BoardBlockConditionerTest, TheDcLogTakesTheBoardsChannelsFromTheList) {
  struct Case {
    const wchar_t* channels;
    const wchar_t* scriptExChannels;  // null: scriptEx.cfg has no such key
    int tableIndex;
    std::vector<int> logged;
    const wchar_t* file;
  } cases[] = {
      {L"4,6", nullptr, 1, {0, 2}, L"dc_ch05&07.log"},
      {L"4,6", nullptr, 0, {}, L""},
      {L"0", nullptr, 0, {0}, L"dc_ch01.log"},
      {L" 7 ,1", nullptr, 1, {3}, L"dc_ch08.log"},
      {L"4,6", L"7", 1, {3}, L"dc_ch08.log"},  // scriptEx.cfg wins
      {L"4,6", L"", 1, {}, L""},               // and its empty list switches the log off
  };
  for (const Case& c : cases) {
    Set(L"channels", c.channels);
    // The file of the previous case has to go first, since even an empty list in it would win over
    // the settings file.
    RemoveScriptEx();
    if (c.scriptExChannels != nullptr) Set(L"channels", c.scriptExChannels, true);
    BoardConfig board;
    board.tableIndex = c.tableIndex;
    StreamSource source(Stream(), true);
    source.AttachBoard(&board);
    BoardBlockConditioner conditioner;
    conditioner.Setup(source, BoardTriggerSettings(), true, true);
    EXPECT_EQ(conditioner.GetLoggedChannels(), c.logged) << c.channels << " " << c.tableIndex;
    const std::wstring path = conditioner.GetLogPath().str();
    if (c.logged.empty()) {
      EXPECT_TRUE(path.empty());
    } else {
      EXPECT_EQ(path, JoinPath(AppPaths::Get().LogDir, c.file));
    }
  }
}

// Negative entries and channels no board has are logged and left out; they never become
// some board's channel.
TEST_F(BoardBlockConditionerTest, NegativeAndOutOfRangeDcLogEntriesAreLoggedAndIgnored) {
  // 8 is the first number past the two boards' channels 0 to 7. Only 4 and 6 are usable, and both
  // belong to board 1, so board 0 logs nothing.
  Set(L"channels", L"-1,4,99,x,6,8");
  BoardConfig board;
  board.tableIndex = 0;
  StreamSource source(Stream(), true);
  source.AttachBoard(&board);
  BoardBlockConditioner conditioner;
  conditioner.Setup(source, BoardTriggerSettings(), true, true);
  EXPECT_TRUE(conditioner.GetLoggedChannels().empty());
  // The source refers to the board and does not copy it, so the new index takes effect with the
  // next Setup without attaching again. The board must therefore outlive its use by the source.
  board.tableIndex = 1;
  conditioner.Setup(source, BoardTriggerSettings(), true, true);
  EXPECT_EQ(conditioner.GetLoggedChannels(), (std::vector<int>{0, 2}));
  const auto lines = log_.Lines();
  for (const char* part : {"-1", "99", "x", "8"}) {
    const std::string line = std::string("Error while parsing -1,4,99,x,6,8 / ") + part;
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << part;
  }
}

TEST_F(BoardBlockConditionerTest, LogLinesPerFileAndIntervalFollowTheSettings) {
  struct Case {
    const wchar_t* interval;
    const wchar_t* history;
    const wchar_t* scriptInterval;
    std::int64_t lines;
    std::int64_t interval_;
  } cases[] = {
      {L"10", L"3600", nullptr, 360, 80},        // 8 blocks of 8192 per second at 65536 Hz
      {L"0", L"3600", nullptr, 3600 * 8, 0},     // every block
      {L"10", L"3600", L"20", 180, 160},         // scriptEx.cfg wins
      {L"-5", L"-1", nullptr, 3600 * 8, 0},      // negative: the defaults
  };
  for (const Case& c : cases) {
    Set(L"channels", L"1");
    Set(L"interval sec", c.interval);
    Set(L"history sec", c.history);
    // Without a script interval the key is written empty, and the expected 80 blocks still come
    // from the 10 s of the settings file. An empty interval thus gives way, unlike an empty
    // channel list, which overrides.
    Set(L"interval sec", c.scriptInterval ? c.scriptInterval : L"", true);
    BoardConfig board;
    StreamSource source(Stream(), true);
    source.AttachBoard(&board);
    BoardBlockConditioner conditioner;
    conditioner.Setup(source, BoardTriggerSettings(), true, true);
    EXPECT_EQ(conditioner.GetLogLinesPerFile(), c.lines) << c.interval;
    EXPECT_EQ(conditioner.GetLogInterval(), c.interval_) << c.interval;
  }
  // No case sets the number of files, so 2 is the default.
  EXPECT_EQ(BoardBlockConditioner::ReadDcLogSettings().files, 2);
}

// Frames of channel 0 with a tacho pulse every 1000 samples and a sine crossing 0.5
// upwards once per 4096 samples; the trigger bytes by the trigger settings.
TEST_F(BoardBlockConditionerTest, TriggerBytesFollowTheTriggerSettings) {
  RecordingSetup stream = Stream();
  std::vector<BYTE> frame = pm::test::MakeFrame(stream, 0);
  std::vector<double> values(8192);
  for (int i = 0; i < 8192; ++i) {
    values[i] = std::sin(2 * M_PI * (i + 0.5) / 4096.0);
    // Eight samples form a group of 25 bytes: 8 * 3 bytes of samples, then one byte with a tacho
    // bit per sample. Sample 1000 is the first of group 125, so its pulse is bit 0 of byte 125 *
    // 25 + 24 = 3149.
    pm::test::PutSample(frame.data() + (i / 8) * 25 + (i % 8) * 3, static_cast<std::int32_t>(values[i] * 1000000));
    if (i % 1000 == 0) frame[(i / 8) * 25 + 24] |= static_cast<BYTE>(1u << (i % 8));
  }
  // This sensitivity cancels the decoder's step, so a code of 1000000 decodes to 1.0 and the
  // trigger level of 0.5 can be compared with the sine directly.
  stream.acSensors[0].sensitivity = static_cast<float>(FrameDecoder::kAcStep * 1000000.0);  // codes to 1.0
  stream.acSensors[0].icp = 0;
  // The expected marks are worked out from the generated signal, not from the decoder. The tacho
  // gives nine marks, 0 to 8000; the level gives two, at samples 341 and 4437, the first ones at
  // or above 0.5 in each period.
  std::vector<std::size_t> tacho, level;
  for (int i = 0; i < 8192; ++i) {
    if (i % 1000 == 0) tacho.push_back(static_cast<std::size_t>(i));
    if (i > 0 && values[i - 1] < 0.5 && values[i] >= 0.5) level.push_back(static_cast<std::size_t>(i));
  }
  struct Case {
    const char* what;
    BoardTriggerSettings trigger;
    std::vector<std::size_t> marks;
  };
  BoardTriggerSettings tachoInput;
  tachoInput.tachoInput = true;
  BoardTriggerSettings acLevel;
  acLevel.acLevel = true;
  acLevel.level = 0.5;
  BoardTriggerSettings both = acLevel;
  both.tachoInput = true;
  BoardTriggerSettings pulses;
  pulses.speedPulse = true;
  const Case cases[] = {
      {"tacho input", tachoInput, tacho},
      {"level", acLevel, level},
      {"tacho input wins over the level", both, tacho},
      {"speed pulses", pulses, tacho},
      {"none", BoardTriggerSettings(), {}},
  };
  for (const Case& c : cases) {
    StreamSource source(stream, false);
    BoardBlockConditioner conditioner;
    conditioner.Setup(source, c.trigger, false, false);
    conditioner.BeginRound();
    // AppendToFrame moves the pointer and reduces the length by what it takes, so both are set up
    // anew for each case.
    const BYTE* data = frame.data();
    std::uint32_t length = static_cast<std::uint32_t>(frame.size());
    ASSERT_TRUE(conditioner.AppendToFrame(data, length));
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(conditioner.CheckPacketHead(CString(L"t"), nullptr), 0);
    conditioner.ProcessFrame();
    ASSERT_TRUE(conditioner.IsBlockComplete());
    const BoardBlockView& view = conditioner.GetView();
    ASSERT_EQ(view.sampleCount, 8192);
    std::vector<BYTE> marks(view.triggerMarks, view.triggerMarks + view.sampleCount);
    EXPECT_EQ(pm::test::Pulses(marks), c.marks) << c.what;
  }
}

// The speed measured from an AC channel does not depend on what triggers: with the tacho
// input as trigger the channel's crossings still become the block's tacho bytes, speed
// updates and speeds, while the trigger bytes stay the tacho input's.
TEST_F(BoardBlockConditionerTest, TheSpeedFromAChannelIsMeasuredAlsoWhenTheTachoInputTriggers) {
  RecordingSetup stream = Stream();
  std::vector<BYTE> frame = pm::test::MakeFrame(stream, 0);
  for (int i = 0; i < 8192; ++i) {
    const double value = std::sin(2 * M_PI * (i + 0.5) / 1024.0);
    pm::test::PutSample(frame.data() + (i / 8) * 25 + (i % 8) * 3, static_cast<std::int32_t>(value * 1000000));
    if (i % 1000 == 0) frame[(i / 8) * 25 + 24] |= static_cast<BYTE>(1u << (i % 8));
  }
  stream.acSensors[0].sensitivity = static_cast<float>(FrameDecoder::kAcStep * 1000000.0);
  stream.acSensors[0].icp = 0;
  struct Result {
    std::vector<std::size_t> trigger, tacho, updates;
    std::vector<double> speeds;
  };
  // Each run has a conditioner of its own, so no meter state passes from one trigger setting to
  // the other. EXPECT is used instead of ASSERT because a fatal assertion cannot return from a
  // function that has a result.
  auto run = [&](const BoardTriggerSettings& trigger) {
    StreamSource source(stream, false);
    BoardBlockConditioner conditioner;
    conditioner.Setup(source, trigger, false, false);
    conditioner.BeginRound();
    const BYTE* data = frame.data();
    std::uint32_t length = static_cast<std::uint32_t>(frame.size());
    EXPECT_TRUE(conditioner.AppendToFrame(data, length));
    conditioner.ProcessFrame();
    EXPECT_TRUE(conditioner.IsBlockComplete());
    const BoardBlockView& view = conditioner.GetView();
    const int n = view.sampleCount;
    // The marks and speeds are copied out of the view, because the conditioner behind it is
    // destroyed when the lambda returns.
    Result r;
    r.trigger = pm::test::Pulses(std::vector<BYTE>(view.triggerMarks, view.triggerMarks + n));
    r.tacho = pm::test::Pulses(std::vector<BYTE>(view.tachoBytes, view.tachoBytes + n));
    r.updates = pm::test::Pulses(std::vector<BYTE>(view.secondMarks, view.secondMarks + n));
    r.speeds.assign(view.values, view.values + n);
    return r;
  };
  BoardTriggerSettings fromChannel;
  fromChannel.speedFromChannel = true;
  fromChannel.level = 0.5;
  fromChannel.hysteresis = 0.1;
  BoardTriggerSettings tachoAndChannel = fromChannel;
  tachoAndChannel.tachoInput = true;
  const Result alone = run(fromChannel);
  const Result both = run(tachoAndChannel);
  // Checking the count first keeps the comparisons below from passing on two empty lists: 8192 /
  // 1024 gives 8 crossings.
  ASSERT_EQ(alone.tacho.size(), 8u);  // one crossing per 1024 samples
  EXPECT_EQ(both.tacho, alone.tacho);
  EXPECT_EQ(both.updates, alone.updates);
  EXPECT_EQ(both.speeds, alone.speeds);
  std::vector<std::size_t> tacho;
  for (std::size_t i = 0; i < 8192; i += 1000) tacho.push_back(i);
  EXPECT_EQ(both.trigger, tacho);
}

// A speed measured from a channel is known once the meter has seen pulses or has timed out:
// a machine that stopped turning has the known speed 0, while a channel that never crossed
// the level has no speed yet.
TEST_F(BoardBlockConditionerTest, TheSpeedFromAChannelIsValidAfterPulsesOrATimeOut) {
  RecordingSetup stream = Stream();
  stream.acSensors[0].sensitivity = static_cast<float>(FrameDecoder::kAcStep * 1000000.0);
  stream.acSensors[0].icp = 0;
  // The time-out is the period of the lowest speed: 65536 / 16 = 4096 samples, half a block.
  stream.tachoSensor.minSpeed = 16.0;  // time-out after 4096 samples at 65536 Hz
  std::vector<BYTE> turning = pm::test::MakeFrame(stream, 0);
  for (int i = 0; i < 8192; ++i) {
    // The signal turns for four periods and then stays at 0. The last crossing lies near sample
    // 3157, so the time-out ends near 7253, still inside the block of 8192.
    const double value = i < 4096 ? std::sin(2 * M_PI * (i + 0.5) / 1024.0) : 0.0;
    pm::test::PutSample(turning.data() + (i / 8) * 25 + (i % 8) * 3, static_cast<std::int32_t>(value * 1000000));
  }
  const std::vector<BYTE> still = pm::test::MakeFrame(stream, 0);
  BoardTriggerSettings fromChannel;
  fromChannel.speedFromChannel = true;
  fromChannel.level = 0.5;
  fromChannel.hysteresis = 0.1;
  struct Case {
    const char* what;
    const std::vector<BYTE>* frame;
    BYTE valid;
  };
  const Case cases[] = {
      {"pulses, then a stop longer than the time-out", &turning, 1},
      {"never a crossing, the time-out alone", &still, 1},
  };
  for (const Case& c : cases) {
    StreamSource source(stream, false);
    BoardBlockConditioner conditioner;
    conditioner.Setup(source, fromChannel, false, false);
    conditioner.BeginRound();
    const BYTE* data = c.frame->data();
    std::uint32_t length = static_cast<std::uint32_t>(c.frame->size());
    ASSERT_TRUE(conditioner.AppendToFrame(data, length));
    conditioner.ProcessFrame();
    ASSERT_TRUE(conditioner.IsBlockComplete());
    const BoardBlockView& view = conditioner.GetView();
    // The last sample is the one to check, since earlier ones can still carry the speed measured
    // before the stop.
    EXPECT_EQ(view.values[view.sampleCount - 1], 0.0) << c.what;
    EXPECT_EQ(view.speedValid, c.valid) << c.what;
  }
  // Before the time-out and without a crossing nothing is known.
  stream.tachoSensor.minSpeed = 1.0;  // time-out after 65536 samples: not within the block
  // A new source is needed because the earlier ones hold copies with the shorter time-out.
  StreamSource source(stream, false);
  BoardBlockConditioner conditioner;
  conditioner.Setup(source, fromChannel, false, false);
  conditioner.BeginRound();
  const BYTE* data = still.data();
  std::uint32_t length = static_cast<std::uint32_t>(still.size());
  ASSERT_TRUE(conditioner.AppendToFrame(data, length));
  conditioner.ProcessFrame();
  ASSERT_TRUE(conditioner.IsBlockComplete());
  EXPECT_EQ(conditioner.GetView().speedValid, 0);
}

TEST_F(BoardBlockConditionerTest, AFrameIsCollectedAcrossBlocks) {
  RecordingSetup stream = Stream();
  std::vector<BYTE> frames = pm::test::MakeFrame(stream, 0);
  const std::vector<BYTE> second = pm::test::MakeFrame(stream, 1);
  frames.insert(frames.end(), second.begin(), second.end());
  StreamSource source(stream, false);
  BoardBlockConditioner conditioner;
  conditioner.Setup(source, BoardTriggerSettings(), false, false);
  conditioner.BeginRound();
  const BYTE* data = frames.data();
  // The length goes in as the bytes on offer and comes back as the bytes not taken. The first 1000
  // do not fill a frame, so they are consumed whole and the call returns false.
  std::uint32_t length = 1000;
  EXPECT_FALSE(conditioner.AppendToFrame(data, length));
  EXPECT_EQ(length, 0u);
  // The pointer already stands at byte 1000. What follows is the rest of the first frame and the
  // whole second one, and the call stops at the frame's end, leaving exactly the second frame.
  length = static_cast<std::uint32_t>(frames.size()) - 1000;
  ASSERT_TRUE(conditioner.AppendToFrame(data, length));
  EXPECT_EQ(conditioner.CheckPacketHead(CString(L"t"), nullptr), 0);
  EXPECT_EQ(length, second.size());
  // The next append starts a new frame by itself, even though ProcessFrame was not called for the
  // first.
  ASSERT_TRUE(conditioner.AppendToFrame(data, length));
  EXPECT_EQ(conditioner.CheckPacketHead(CString(L"t"), nullptr), 0);
}

// A frame that lies whole at the start of the caller's bytes is read where it lies: the samples are those of the
// same frames collected piece by piece, and the last head is that of the frame processed last even once the
// caller's bytes are gone.
TEST_F(BoardBlockConditionerTest, AWholeFrameIsReadInPlaceAndGivesTheSamplesOfACollectedOne) {
  RecordingSetup stream = Stream();
  std::vector<BYTE> frames;
  for (BYTE number = 0; number < 3; ++number) {
    std::vector<BYTE> frame = pm::test::MakeFrame(stream, number);
    // The pattern differs from frame to frame, so samples taken from the wrong frame would show up
    // in the comparison. It covers the sample groups and leaves the head behind them as it was
    // built.
    for (std::size_t i = 0; i < static_cast<std::size_t>(stream.GroupsBytes()); ++i)
      frame[i] = static_cast<BYTE>(i * 37 + number * 11);
    frames.insert(frames.end(), frame.begin(), frame.end());
  }
  const std::size_t size = frames.size() / 3;
  StreamSource source(stream, false);
  BoardBlockConditioner inPlace, collected;
  for (BoardBlockConditioner* c : {&inPlace, &collected}) {
    c->Setup(source, BoardTriggerSettings(), false, false);
    c->BeginRound();
  }
  // A separate copy is handed over because it gets overwritten below, while the original still
  // serves as the reference and feeds the other conditioner.
  std::vector<BYTE> block = frames;  // the caller's bytes, three whole frames
  const BYTE* whole = block.data();
  std::uint32_t wholeLeft = static_cast<std::uint32_t>(block.size());
  const BYTE* pieces = frames.data();
  std::uint32_t piecesLeft = static_cast<std::uint32_t>(frames.size());
  for (int f = 0; f < 3; ++f) {
    SCOPED_TRACE(::testing::Message() << "frame " << f);
    ASSERT_TRUE(inPlace.AppendToFrame(whole, wholeLeft));
    EXPECT_EQ(wholeLeft, block.size() - (f + 1) * size);
    bool complete = false;
    while (!complete) {
      // At most 1000 bytes are offered at a time, and what is not taken is added back. If 400 of
      // 1000 complete the frame, piece returns as 600 and piecesLeft falls by just 400, in step
      // with the pointer.
      std::uint32_t piece = std::min<std::uint32_t>(piecesLeft, 1000);
      piecesLeft -= piece;
      complete = collected.AppendToFrame(pieces, piece);
      piecesLeft += piece;
    }
    for (BoardBlockConditioner* c : {&inPlace, &collected}) {
      EXPECT_EQ(c->CheckPacketHead(CString(L"t"), nullptr), 0);
      c->ProcessFrame();
    }
    const BYTE* head = frames.data() + f * size + stream.GroupsBytes();
    // Only the frame just processed is wiped, since the later ones have yet to be read. The head
    // can match after this only if the conditioner kept its own copy of it.
    std::fill(block.begin() + static_cast<std::ptrdiff_t>(f * size), block.begin() + static_cast<std::ptrdiff_t>((f + 1) * size),
              BYTE{0xEE});
    ASSERT_NE(inPlace.GetLastHead(), nullptr);
    EXPECT_EQ(std::memcmp(inPlace.GetLastHead(), head, 16), 0);
    EXPECT_EQ(std::memcmp(collected.GetLastHead(), head, 16), 0);
    const int n = inPlace.GetBlockLength();
    ASSERT_TRUE(inPlace.IsBlockComplete());
    // The samples are compared bit for bit: both paths decode the same bytes, so no rounding
    // difference is acceptable.
    EXPECT_EQ(std::memcmp(inPlace.GetView().channels[0], collected.GetView().channels[0], sizeof(double) * n), 0);
  }
}

// A linearisation file that exists but cannot be used stops the set-up with the wrapped
// error; a missing file means no linearisation.
TEST_F(BoardBlockConditionerTest, AnUnusableLinearisationFileFailsTheSetup) {
  RecordingSetup stream = Stream();
  std::strcpy(stream.acSensors[0].name, "broken sensor");
  EnsureDir(AppPaths::Get().GetSensorsPath());
  // The linearisation file is found by the sensor's name, so the name in the stream and the one in
  // the path must agree.
  const std::wstring path = AppPaths::Get().GetSensorFilePath("broken sensor");
  pm::test::WriteFileBytes(pm::WideToUtf8(path), "no coefficients here\n");
  StreamSource source(stream, true);
  BoardBlockConditioner conditioner;
  try {
    conditioner.Setup(source, BoardTriggerSettings(), true, true);
    FAIL() << "set up with a broken linearisation";
  } catch (const utils::UtilsError& e) {
    // Joining the messages checks their order and that there are no others, while the log is
    // merely searched for each of them.
    EXPECT_EQ(e.Join(CString(L"|")), CString(L"Err starting lin|Err initializing iir"));
  }
  const auto lines = log_.Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Err initializing iir"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Err starting lin"), lines.end());
  // The name has to change before the second source is built, as that source copies the stream.
  // Reusing the conditioner also shows that a Setup that threw does not block a later one.
  std::strcpy(stream.acSensors[0].name, "missing sensor");
  StreamSource fine(stream, true);
  conditioner.Setup(fine, BoardTriggerSettings(), true, true);
  EXPECT_FALSE(conditioner.HasLinearisation(0));
  EXPECT_EQ(conditioner.GetSettlingSeconds(), 0);
  DeleteFileW(path.c_str());
}

}  // namespace

namespace {

// With "interval sec" 0 every block writes a line: the logged DC values in "%9.1f;".
TEST_F(BoardBlockConditionerTest, EveryBlockWritesItsDcValuesWhenTheIntervalIs0) {
  Set(L"channels", L"2,0");
  Set(L"interval sec", L"0");
  RecordingSetup stream = Stream();
  std::vector<BYTE> frame = pm::test::MakeFrame(stream, 0);
  BYTE* head = frame.data() + stream.GroupsBytes();
  // DC values are 16-bit, high byte first, with channel c at offset 7 + 2 * c of the head. 0x03E8
  // is 1000 and 0xFF38 is -200; one step is about 0.73547.
  head[7] = 0x03, head[8] = 0xE8;    // channel 0: 1000 -> 735.47
  head[11] = 0xFF, head[12] = 0x38;  // channel 2: -200 -> -147.09
  pm::test::SealHead(head);
  BoardConfig board;
  StreamSource source(stream, true);
  source.AttachBoard(&board);
  BoardBlockConditioner conditioner;
  conditioner.Setup(source, BoardTriggerSettings(), true, true);
  conditioner.BeginRound();
  // The same frame is fed three times. One frame completes a block here, so three lines are due.
  for (int i = 0; i < 3; ++i) {
    const BYTE* data = frame.data();
    std::uint32_t length = static_cast<std::uint32_t>(frame.size());
    ASSERT_TRUE(conditioner.AppendToFrame(data, length));
    conditioner.ProcessFrame();
  }
  // Names follow the order of the list, so channel 2 comes first as 03, and the values in each
  // line do the same. The written file also carries a number, "_(1)", before the extension.
  const std::string path = pm::WideToUtf8(JoinPath(AppPaths::Get().LogDir, L"dc_ch03&01_(1).log"));
  const std::string text = pm::test::ReadFileBytes(path);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
  // Each value is padded to 9 characters: three blanks before -147.1 and four before 735.5. The
  // leading semicolon closes the field before them.
  EXPECT_NE(text.find(";   -147.1;    735.5;\r\n"), std::string::npos) << text;
  conditioner.Setup(source, BoardTriggerSettings(), true, true);  // closes the log
  DeleteFileW(pm::Utf8ToWide(path).c_str());
}

}  // namespace
