// The statistics worker against the software board: the output switched on with the page's
// parameters, the service words of every answer, one resend per change, and the output
// switched off however the run ends.

#include "calibration/StatEngine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "boards/Instrument.h"
#include "boards/SoftwareBoardFixture.h"
#include "platform/base/Clock.h"

namespace {

using pm::SoftwareBoard;
using Fault = SoftwareBoard::Fault;

class StatEngineTest : public pm::test::SoftwareBoardFixture {
 protected:
  void SetUp() override {
    SoftwareBoardFixture::SetUp();
    saved_ = GetInstrument();
    GetInstrument().InitCnt(1, 1);
    GetInstrument().boards[0] = MakeBoard(0);
    Soft().AddBoard(0);
  }
  void TearDown() override {
    engine_.reset();
    GetInstrument() = saved_;
    SoftwareBoardFixture::TearDown();
  }

  // Waits (real time, bounded) until the condition holds.
  static bool WaitFor(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  StatEngine::Values Values() {
    StatEngine::Values v;
    engine_->GetValues(v);
    return v;
  }
  bool WaitForAnswers(int count) {
    return WaitFor([&] { return Values().count >= count; });
  }
  // The output commands the board got: their mode bytes (0 is off).
  std::vector<int> OutputModes() {
    std::vector<int> modes;
    for (const auto& c : Soft().Received(0))
      if (c.valid && c.bytes.size() == 62 && c.bytes[0] == 0x09) modes.push_back(c.bytes[4]);
    return modes;
  }
  static float RateOf(const SoftwareBoard::Command& c) {
    const std::uint32_t u = (std::uint32_t{c.bytes[5]} << 24) | (std::uint32_t{c.bytes[6]} << 16) |
                            (std::uint32_t{c.bytes[7]} << 8) | c.bytes[8];
    float f = 0.0f;
    std::memcpy(&f, &u, sizeof f);
    return f;
  }
  std::vector<float> SentRates() {
    std::vector<float> rates;
    for (const auto& c : Soft().Received(0))
      if (c.valid && c.bytes[0] == 0x09 && c.bytes[4] == 0x41) rates.push_back(RateOf(c));
    return rates;
  }
  bool WaitEnd() {
    return WaitFor([&] { return !engine_->IsRunning(); });
  }

  Instrument saved_;
  pm::ManualClock clock_;
  pm::ClockScope scope_{clock_};
  std::unique_ptr<StatEngine> engine_ = std::make_unique<StatEngine>();
};

TEST_F(StatEngineTest, AnswersGiveTheServiceWordsAndTheStopSwitchesTheOutputOff) {
  Soft().SetServiceWords(0, {56936, 15000, 0x8001, 1258291});
  engine_->SetParams(false, 50.0f);
  ASSERT_TRUE(engine_->Start());
  ASSERT_TRUE(WaitForAnswers(3));
  EXPECT_TRUE(Soft().IsOutputOn(0));
  const StatEngine::Values v = Values();
  EXPECT_EQ(v.battery, 56936);
  EXPECT_EQ(v.tempIn, 15000);
  EXPECT_EQ(v.tempOut, 0x8001);
  EXPECT_EQ(v.periodCount, 1258291u);
  engine_->RequestStop();
  ASSERT_TRUE(WaitEnd());
  EXPECT_EQ(OutputModes(), (std::vector<int>{0x41, 0}));
  EXPECT_EQ(SentRates(), std::vector<float>{50.0f});
  EXPECT_FALSE(Soft().IsOutputOn(0));
  EXPECT_FALSE(Soft().IsOpen(0));
  EXPECT_TRUE(engine_->GetErrorText().IsEmpty());
}

// A tacho start is forced (0x81); a rate change is sent once at the next answer, an
// unchanged rate never.
TEST_F(StatEngineTest, OneOutputCommandPerChangeOfTheParameters) {
  engine_->SetParams(true, 1.0f);
  ASSERT_TRUE(engine_->Start());
  ASSERT_TRUE(WaitForAnswers(2));
  engine_->SetParams(true, 1.0f);
  ASSERT_TRUE(WaitForAnswers(Values().count + 5));
  EXPECT_EQ(OutputModes(), std::vector<int>{0x81});
  engine_->SetParams(false, 60.0f);
  ASSERT_TRUE(WaitForAnswers(Values().count + 5));
  EXPECT_EQ(OutputModes(), (std::vector<int>{0x81, 0x41}));
  EXPECT_EQ(SentRates(), std::vector<float>{60.0f});
  engine_->Stop();
  EXPECT_EQ(OutputModes(), (std::vector<int>{0x81, 0x41, 0}));
}

// Each error ends the run with its text; once the output was on, it is switched off and the
// board closed, also after a failed resend (which the first error text names).
TEST_F(StatEngineTest, ErrorsEndTheRunAndSwitchTheOutputOff) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::function<void(StatEngine&)> whileRunning;
    const wchar_t* error;
    std::vector<int> modes;
  } cases[] = {
      {"no board", [] { GetInstrument() = Instrument(); }, nullptr, L"Error while connecting.", {}},
      {"absent", [] { SoftwareBoard::Get().SetFault(0, Fault::kAbsent); }, nullptr, L"Error while connecting.", {}},
      {"refused start", [] { SoftwareBoard::Get().SetFault(0, Fault::kRefusedWrite, 1); }, nullptr,
       L"Error while starting.", {}},
      {"silent", [] { SoftwareBoard::Get().SetFault(0, Fault::kNoAnswer); }, nullptr, L"Error while reading values.",
       {0x41, 0}},
      {"refused resend", nullptr,
       [](StatEngine& e) {
         SoftwareBoard::Get().SetFault(0, Fault::kRefusedWrite, 1);
         e.SetParams(false, 70.0f);
       },
       L"Error while setting.", {0x41, 0}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    Soft().Reset();
    Soft().SetUnpaced(true);
    Soft().AddBoard(0);
    GetInstrument().InitCnt(1, 1);
    GetInstrument().boards[0] = MakeBoard(0);
    engine_ = std::make_unique<StatEngine>();
    if (c.arrange) c.arrange();
    engine_->SetParams(false, 50.0f);
    ASSERT_TRUE(engine_->Start());
    if (c.whileRunning) {
      ASSERT_TRUE(WaitForAnswers(2));
      c.whileRunning(*engine_);
    }
    ASSERT_TRUE(WaitEnd());
    EXPECT_EQ(engine_->GetErrorText(), CString(c.error));
    EXPECT_EQ(OutputModes(), c.modes);
    EXPECT_FALSE(Soft().IsOutputOn(0));
    EXPECT_FALSE(Soft().IsOpen(0));
  }
}

}  // namespace
