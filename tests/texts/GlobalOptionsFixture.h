#pragma once
// Tests of display texts: the text catalogue bound to its English texts, the global
// options and the board counts of the instrument restored after each test.

#include <gtest/gtest.h>

#include "settings/InstrumentGlobals.h"
#include "settings/SpecSettings.h"
#include "settings/TextCatalogue.h"
#include "texts/ChannelTexts.h"

namespace pm::test {

class GlobalOptionsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { g_TextCatalogue.RegisterAll(); }

  void SetUp() override {
    InstallConfiguredUnitReaders();
    // The board counts the channel names read.
    counts_ = InstrumentBoardCounts();
    SetBoardCountsReader(&ReadCounts);
  }
  void TearDown() override {
    GetInstrumentGlobals() = saved_;
    GetSpecSettings() = savedSpec_;
    SetBoardCountsReader(nullptr);
    g_TextCatalogue.ResetAll();
  }

  InstrumentGlobals& Options() { return GetInstrumentGlobals(); }
  void SetBoards(int boardCount, int baseBoardCount) {
    counts_.boardCount = boardCount;
    counts_.baseBoardCount = baseBoardCount;
  }

 private:
  static InstrumentBoardCounts ReadCounts() { return counts_; }

  static inline InstrumentBoardCounts counts_;
  const InstrumentGlobals saved_ = GetInstrumentGlobals();
  const SpecSettings savedSpec_ = GetSpecSettings();
};

}  // namespace pm::test
