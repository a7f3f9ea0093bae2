#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "boards/Instrument.h"
#include "boards/BoardTestHelpers.h"
#include "boards/SignalSourceDemo.h"
#include "platform/base/FaultHooks.h"
#include "platform/base/LastError.h"
#include "boards/SignalSourceMath.h"
#include "core/MainLogCapture.h"
#include "core/fs/Paths.h"
#include "core/text/FileTexts.h"

namespace {

using pm::test::WorkLayout;
using pm::test::Channels;
using pm::test::DecodeSource;
using pm::test::MainLogCapture;
using pm::test::Pulses;

std::string Utf8(const std::wstring& path) { return WideToUtf8(path.c_str()); }

void WriteIn(const std::wstring& folder, const std::string& name, const std::string& text) {
  std::filesystem::create_directories(Utf8(folder));
  pm::test::WriteFileBytes(Utf8(folder) + "/" + name, text);
}

void RemoveIn(const std::wstring& folder, const std::string& name) {
  std::filesystem::remove(Utf8(folder) + "/" + name);
}

bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A board whose AC sensors read 1 mV per unit, so that decoded values are the source's.
void UnitSensors(BoardConfig& board) {
  for (AcSensor& s : board.setup.ac) s.sensitivity = 1.0f;
}

double Peak(const std::vector<double>& x, std::size_t from) {
  double peak = 0.0;
  for (std::size_t i = from; i < x.size(); ++i) peak = std::max(peak, std::abs(x[i]));
  return peak;
}

class DemoSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    paths_ = &WorkLayout();
    RemoveIn(paths_->DataDir, "demo1.txt");
    RemoveIn(paths_->DataDir, "demo2.txt");
    board_.status.Init(0);
    board_.boardNumber = 2;
    UnitSensors(board_);
  }
  const AppPaths* paths_ = nullptr;
  BoardConfig board_;
};

TEST_F(DemoSourceTest, BoardFileNameIsRequiredAndMustStayInTheDemoFolder) {
  MainLogCapture log;
  SignalSourceDemo source;
  ASSERT_TRUE(source.AttachBoard(&board_));
  EXPECT_EQ(source.GetLogName(), CString(L"KT9_2"));
  EXPECT_FALSE(source.Connect());
  EXPECT_TRUE(HasLine(log.Lines(), "demo file not entered"));
  WriteIn(paths_->DataDir, "outside.txt", "1000 50 1");
  for (const wchar_t* name : {L"../outside.txt", L"/etc/passwd", L"a/../../outside.txt"}) {
    board_.SetDemoSource(CString(name));
    EXPECT_FALSE(source.Connect()) << Utf8(name);
  }
  board_.SetDemoSource(CString(L"missing.txt"));
  EXPECT_FALSE(source.Connect());
}

TEST_F(DemoSourceTest, ABrokenProfileIsRefusedAndTheOldOneStays) {
  MainLogCapture log;
  WriteIn(paths_->GetDemoPath(), "good.txt", "1000 50 1");
  WriteIn(paths_->GetDemoPath(), "broken.txt", "1000 50 1\n500 fifty 1");
  SignalSourceDemo source;
  source.AttachBoard(&board_);
  board_.SetDemoSource(CString(L"good.txt"));
  ASSERT_TRUE(source.Connect());
  board_.SetDemoSource(CString(L"broken.txt"));
  EXPECT_FALSE(source.Connect());
  EXPECT_TRUE(HasLine(log.Lines(), "demo file error error reading line 2"));
  EXPECT_TRUE(source.HasProfile(0));
  EXPECT_FALSE(source.HasProfile(1));
}

// The profile is read through the platform's calls: a read that fails there refuses the profile, as a broken one
// is refused, and the profile loaded before stays.
TEST_F(DemoSourceTest, AProfileThatCannotBeReadIsRefusedAndTheOldOneStays) {
  MainLogCapture log;
  WriteIn(paths_->GetDemoPath(), "good.txt", "1000 50 1");
  WriteIn(paths_->GetDemoPath(), "other.txt", "2000 50 1");
  SignalSourceDemo source;
  source.AttachBoard(&board_);
  board_.SetDemoSource(CString(L"good.txt"));
  ASSERT_TRUE(source.Connect());
  board_.SetDemoSource(CString(L"other.txt"));
  {
    pm::FaultScope faults;
    pm::FailCall("fread", 1, ERROR_ACCESS_DENIED);
    EXPECT_FALSE(source.Connect());
  }
  EXPECT_TRUE(HasLine(log.Lines(), "demo file error cannot read " + Utf8(JoinPath(paths_->GetDemoPath(), L"other.txt"))));
  EXPECT_TRUE(source.HasProfile(0));
}

TEST_F(DemoSourceTest, WithoutAcChannelsChannelZeroCarriesTheSineAndTheTacho) {
  WriteIn(paths_->GetDemoPath(), "fifty.txt", "1000 50 1");
  board_.SetDemoSource(CString(L"fifty.txt"));
  SignalSourceDemo source;
  source.AttachBoard(&board_);
  const auto run = DecodeSource(source, Channels(0, 30000), 12);
  ASSERT_TRUE(run.started);
  EXPECT_EQ(run.stream.GetSampleRate(), 32768);
  EXPECT_EQ(run.stream.AcChannelCount(), 1);
  EXPECT_EQ(run.blocks, 12);
  EXPECT_EQ(run.badHeads, 0);
  EXPECT_EQ(run.lengths.front(), 25616u);
  EXPECT_EQ(run.numbers.front(), 0);
  EXPECT_EQ(run.numbers.back(), 11);
  // After the first second (the ramp up from 0) a sine of 1 RMS = 1414 peak at 50 Hz.
  EXPECT_NEAR(Peak(run.ac[0], 32768), 1414.2, 1.0);
  const auto pulses = Pulses(run.tacho);
  ASSERT_GT(pulses.size(), 20u);
  for (std::size_t i = pulses.size() - 10; i < pulses.size(); ++i)
    EXPECT_NEAR(static_cast<double>(pulses[i] - pulses[i - 1]), 32768.0 / 50.0, 1.0);
  EXPECT_NEAR(run.dc.back()[0], 1000.0, 1.0);
  EXPECT_NEAR(run.dc.back()[1], 2000.0, 1.0);
  EXPECT_NEAR(run.dc.back()[2], 3000.0, 1.0);
  EXPECT_NEAR(run.dc.back()[3], 4000.0, 1.0);
}

TEST_F(DemoSourceTest, ThreeEqualProfilesAddUpInPhase) {
  for (const char* name : {"demo1.txt", "demo2.txt"}) WriteIn(paths_->DataDir, name, "1000 50 1");
  WriteIn(paths_->GetDemoPath(), "fifty.txt", "1000 50 1");
  board_.SetDemoSource(CString(L"fifty.txt"));
  SignalSourceDemo source;
  source.AttachBoard(&board_);
  const auto run = DecodeSource(source, Channels(1, 32768), 8);
  EXPECT_TRUE(source.HasProfile(1) && source.HasProfile(2));
  EXPECT_NEAR(Peak(run.ac[0], 32768), 4242.6, 2.0);
}

TEST_F(DemoSourceTest, ChannelOneAloneCarriesZerosAndNoTacho) {
  WriteIn(paths_->GetDemoPath(), "fifty.txt", "1000 50 1");
  board_.SetDemoSource(CString(L"fifty.txt"));
  SignalSourceDemo source;
  source.AttachBoard(&board_);
  const auto run = DecodeSource(source, Channels(2, 65536), 4);
  EXPECT_EQ(run.stream.GetSampleRate(), 65536);
  ASSERT_EQ(run.ac[1].size(), 4u * 8192u);
  EXPECT_EQ(Peak(run.ac[1], 0), 0.0);
  EXPECT_TRUE(Pulses(run.tacho).empty());
}

// A tone at or above half the sample rate would fold back into the band as another tone: it is kept out, as a
// board's anti-alias filter keeps it out, and shows at a rate that carries it.
TEST_F(DemoSourceTest, AToneAtOrAboveHalfTheRateIsKeptOut) {
  struct Case {
    std::int32_t rate;
    double hertz;
    double peak;  // mV: 1414.2 for the tone of 1 RMS, 0 for none
  };
  for (const Case& c : {Case{32768, 40000.0, 0.0}, Case{65536, 40000.0, 0.0}, Case{65536, 32768.0, 0.0},
                        Case{65536, 30000.0, 1414.2}, Case{196608, 40000.0, 1414.2}, Case{196608, 98304.0, 0.0}}) {
    SCOPED_TRACE(testing::Message() << c.hertz << " Hz at " << c.rate);
    WriteIn(paths_->GetDemoPath(), "tone.txt", "0 " + std::to_string(c.hertz) + " 1");
    board_.SetDemoSource(CString(L"tone.txt"));
    SignalSourceDemo source;
    source.AttachBoard(&board_);
    const auto run = DecodeSource(source, Channels(1, c.rate), 2);
    ASSERT_EQ(run.blocks, 2);
    EXPECT_NEAR(Peak(run.ac[0], 0), c.peak, 0.005 * c.peak + 0.001);
  }
}

// The tacho input's hysteresis: a small fast tone on the turning tone's zero crossings crosses zero upwards
// several times per turn, but only the first crossing after the signal fell a quarter of its peak below zero
// is a turn.
TEST_F(DemoSourceTest, ASmallFastToneOnTheZeroCrossingMarksNoExtraTurn) {
  WriteIn(paths_->GetDemoPath(), "turns.txt", "0 25 2");
  WriteIn(paths_->DataDir, "demo1.txt", "0 40000 0.03");
  board_.SetDemoSource(CString(L"turns.txt"));
  SignalSourceDemo source;
  source.AttachBoard(&board_);
  const auto run = DecodeSource(source, Channels(1, 196608), 12);
  ASSERT_TRUE(source.HasProfile(1));
  // The fast tone is there: 2828 mV of the turning tone plus its 42 mV.
  EXPECT_NEAR(Peak(run.ac[0], 0), 2828.4 + 42.4, 5.0);
  const auto pulses = Pulses(run.tacho);
  // 12 blocks of 8192 samples are 12.5 turns of 7864.32 samples, from a mark on the first sample.
  ASSERT_EQ(pulses.size(), 13u);
  EXPECT_EQ(pulses.front(), 0u);
  // Each mark moves by up to the fast tone's peak over the turning tone's slope, 42.4 mV / (2 pi 25 Hz x
  // 2828 mV) = 95 us or 19 samples; their mean keeps the turn.
  for (std::size_t i = 1; i < pulses.size(); ++i)
    EXPECT_NEAR(static_cast<double>(pulses[i] - pulses[i - 1]), 196608.0 / 25.0, 2.0 * 19.0) << i;
  EXPECT_NEAR(static_cast<double>(pulses.back() - pulses[1]) / 11.0, 196608.0 / 25.0, 19.0 / 11.0 * 2.0);
}

// The hysteresis follows the signal: a tone of a millivolt marks each turn as one of eight volts does, at slow
// and fast turns alike, and a tone that falls a hundredfold within a fifth of a second marks every turn. The
// 15 blocks (1.875 s) end between two turns of each tone.
TEST_F(DemoSourceTest, EveryTurnIsMarkedWhateverTheToneAmplitude) {
  constexpr double kRate = 65536.0;
  constexpr int kBlocks = 15;
  constexpr double kSeconds = kBlocks * 8192 / kRate;
  auto expectTurns = [&](const std::vector<std::size_t>& pulses, double hertz) {
    // From a mark on the first sample. A slow quiet tone's codes stay 0 a few samples before its crossing, which
    // moves every later mark by those few samples.
    ASSERT_EQ(pulses.size(), static_cast<std::size_t>(hertz * kSeconds) + 1);
    for (std::size_t i = 1; i < pulses.size(); ++i)
      ASSERT_NEAR(static_cast<double>(pulses[i] - pulses[i - 1]), kRate / hertz, i == 1 ? 8.0 : 1.0) << i;
  };
  struct Case {
    double hertz;
    double voltsRms;
  };
  for (const Case& c : {Case{2.0, 0.001}, Case{2.0, 8.0}, Case{25.0, 0.001}, Case{25.0, 0.05}, Case{25.0, 0.5},
                        Case{25.0, 8.0}, Case{410.0, 0.001}, Case{410.0, 8.0}}) {
    SCOPED_TRACE(testing::Message() << c.hertz << " Hz, " << c.voltsRms << " V");
    const std::string point = std::to_string(c.hertz) + " " + std::to_string(c.voltsRms);
    WriteIn(paths_->GetDemoPath(), "turns.txt", "0 " + point + "\n1000 " + point);
    board_.SetDemoSource(CString(L"turns.txt"));
    SignalSourceDemo source;
    source.AttachBoard(&board_);
    expectTurns(Pulses(DecodeSource(source, Channels(1, static_cast<std::int32_t>(kRate)), kBlocks).tacho), c.hertz);
  }
  // 2 V falling to 20 mV over 200 ms, then held.
  WriteIn(paths_->GetDemoPath(), "turns.txt", "0 25 2\n200 25 0.02\n2000 25 0.02");
  board_.SetDemoSource(CString(L"turns.txt"));
  SignalSourceDemo falling;
  falling.AttachBoard(&board_);
  expectTurns(Pulses(DecodeSource(falling, Channels(1, static_cast<std::int32_t>(kRate)), kBlocks).tacho), 25.0);
}

TEST(MathSource, ChannelThreeCarriesItsSignalAndTheCaptureHoldsTheFirst120Blocks) {
  const AppPaths& paths = WorkLayout();
  BoardConfig board;
  board.status.Init(0);
  board.tableIndex = 2;
  board.SetMathSource();
  UnitSensors(board);
  SignalSourceMath source;
  ASSERT_TRUE(source.AttachBoard(&board));
  EXPECT_EQ(source.GetCapturePath(), JoinPath(paths.DataDir, L"signal_2.wav"));
  // A start that ends early, then a new start: the capture begins again.
  auto run = DecodeSource(source, Channels(8, 32768), 10);
  run = DecodeSource(source, Channels(8, 32768), 130);
  ASSERT_EQ(run.blocks, 130);
  EXPECT_EQ(run.badHeads, 0);
  EXPECT_EQ(run.lengths.front(), 25616u);
  EXPECT_NEAR(Peak(run.ac[3], 0), 141.42, 0.01);
  // One pulse per turn at 14.9 Hz.
  const auto pulses = Pulses(run.tacho);
  ASSERT_GT(pulses.size(), 100u);
  for (std::size_t i = 1; i < pulses.size(); ++i)
    EXPECT_NEAR(static_cast<double>(pulses[i] - pulses[i - 1]), 32768.0 / 14.9, 1.0);
  const std::string capture = pm::test::ReadFileBytes(Utf8(source.GetCapturePath()));
  EXPECT_EQ(capture.size(), 120u * 8192u * 2u);
  // The words are the values at 32767 / 13.5 per unit.
  const auto word0 = static_cast<std::int16_t>(static_cast<BYTE>(capture[0]) | (static_cast<BYTE>(capture[1]) << 8));
  EXPECT_EQ(word0, static_cast<std::int16_t>(static_cast<std::int32_t>(141.4213562373095 * 2427.185185185185)));
}

TEST(MathSource, ChannelZeroStartsAtTheCosineOfTwoDegreesWithItsNoise) {
  WorkLayout();
  BoardConfig board;
  board.status.Init(0);
  UnitSensors(board);
  SignalSourceMath source;
  source.AttachBoard(&board);
  const auto run = DecodeSource(source, Channels(15, 65536), 2);
  ASSERT_EQ(run.ac[0].size(), 2u * 8192u);
  const double first = 141.4213562373095 * std::cos(2.0 * 3.141592653589793 / 180.0) + 0.25144717138993633 +
                       0.07947880220536796 + 2.8284271247461903 + 0.008;
  EXPECT_GE(run.ac[0][0], first - 0.002);
  EXPECT_LE(run.ac[0][0], first + 10.0 + 0.002);
  EXPECT_EQ(run.lengths.front(), 99344u);
}

}  // namespace

namespace {

// The profiles shipped for a new work folder read as profiles and make a signal.
TEST(ShippedDemoProfiles, LoadAndRun) {
  const AppPaths& paths = WorkLayout();
  const std::filesystem::path shipped = (std::filesystem::path(PM_TEST_DATA_DIR) / "../../../data/work").lexically_normal();
  std::filesystem::create_directories(Utf8(paths.GetDemoPath()));
  std::filesystem::copy_file(shipped / "demo/KT9demo.txt", Utf8(paths.GetDemoPath()) + "/KT9demo.txt",
                             std::filesystem::copy_options::overwrite_existing);
  for (const char* name : {"demo1.txt", "demo2.txt"})
    std::filesystem::copy_file(shipped / name, Utf8(paths.DataDir) + "/" + name,
                               std::filesystem::copy_options::overwrite_existing);
  BoardConfig board;
  board.status.Init(0);
  UnitSensors(board);
  board.SetDemoSource(CString(L"KT9demo.txt"));
  SignalSourceDemo source;
  source.AttachBoard(&board);
  const auto run = DecodeSource(source, Channels(1, 65536), 16);
  EXPECT_TRUE(source.HasProfile(0) && source.HasProfile(1) && source.HasProfile(2));
  EXPECT_EQ(run.badHeads, 0);
  EXPECT_GT(Peak(run.ac[0], 65536), 1000.0);
  RemoveIn(paths.DataDir, "demo1.txt");
  RemoveIn(paths.DataDir, "demo2.txt");
}

}  // namespace
