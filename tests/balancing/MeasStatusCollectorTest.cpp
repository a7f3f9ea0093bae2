/*
 * Checks how status words reported by several channels are collected and turned into one user
 * message. Each case feeds pairs of status and channel to Add and compares the result of
 * FormatText, which reads the texts registered in the global catalogue; the suite therefore
 * registers them before the first test and resets them after the last.
 */
#include "balancing/MeasStatusCollector.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "settings/TextCatalogue.h"

namespace {

class MeasStatusCollectorTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { g_TextCatalogue.RegisterAll(); }
  static void TearDownTestSuite() { g_TextCatalogue.ResetAll(); }
};

TEST_F(MeasStatusCollectorTest, TheMostImportantConditionGivesTheMessage) {
  struct Case {
    std::vector<std::pair<std::int32_t, std::uint8_t>> added;
    const wchar_t* text;
  };
  // Neighbouring rows share a bit, so the table fixes the priority: 0x80 beats 0x100, which beats
  // 0x4000. Channels count from 0 and print from 1, and a channel added twice is listed twice.
  const Case cases[] = {
      {{}, L""},
      {{{0, 0}}, L""},
      {{{0x4, 0}, {0x8, 1}}, L"ICP error 1, 2"},
      {{{0x10, 2}, {0x10, 2}}, L"overload 3, 3"},
      {{{0x5, 0}}, L"ICP error 1"},  // ICP and overload: the ICP message only
      {{{0x8000 | 0x4 | 0x80, 0}}, L"Stream error"},
      {{{0x10000 | 0x1, 0}}, L"End of Record"},
      {{{0x80 | 0x100, 0}}, L"Low speed"},
      {{{0x100 | 0x4000, 0}}, L"High speed"},
      {{{0x4000 | 0x200, 0}}, L"Unstable line frequency"},
      {{{0x200 | 0x400, 0}}, L"Unstable amplitude"},
      {{{0x400 | 0x800, 0}}, L"Unstable phase"},
      {{{0x800 | 0x1000, 0}}, L"Unstable speed"},
      {{{0x1000, 0}}, L"Line frequency error"},
      {{{0x20000, 0}}, L""},  // not a condition of the message
  };
  for (const Case& c : cases) {
    MeasStatusCollector collector;
    for (const auto& [status, channel] : c.added) collector.Add(status, channel);
    EXPECT_EQ(std::wstring(collector.FormatText().str()), c.text) << std::wstring(c.text).size();
  }
}

TEST_F(MeasStatusCollectorTest, ChannelsAreListedWhicheverPositionsBitIsSet) {
  MeasStatusCollector collector;
  collector.Add(0x5, 1);  // ICP of position 0 and overload of position 0, from channel 1
  collector.Add(0x20, 0);
  collector.Add(0x80, 3);
  // The flags are the OR of the words: 0x5 | 0x20 | 0x80 = 0xA5.
  EXPECT_EQ(collector.flags, 0xA5);
  EXPECT_EQ(collector.icpErrorChannels, (std::vector<std::uint8_t>{1, 0}));
  EXPECT_EQ(collector.overloadChannels, (std::vector<std::uint8_t>{1}));
}

}  // namespace
