#pragma once
// The software board as the FTDI driver of a board test: registered, loaded, reset and
// unpaced for each test, with the main log captured.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BoardTestHelpers.h"
#include "boards/FtdiDriver.h"
#include "boards/Instrument.h"
#include "core/MainLogCapture.h"
#include "platform/usb/SoftwareBoard.h"
#include "settings/InstrumentGlobals.h"

namespace pm::test {

// A board record of board n with ICP sensors of unit sensitivity on all four channels.
inline BoardConfig MakeIcpBoard(int n) {
  BoardConfig b;
  b.boardNumber = n;
  b.tableIndex = n;
  for (int c = 0; c < 4; ++c) {
    b.setup.ac[c].icp = 1;
    b.setup.ac[c].sensitivity = 1.0f;
  }
  return b;
}

class SoftwareBoardFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    WorkLayout();
    RegisterSoftwareBoard();
    LoadFtdiDriver(kSoftwareBoardLibrary);
    ASSERT_TRUE(IsFtdiDriverLoaded());
    Soft().Reset();
    Soft().SetUnpaced(true);
    savedGlobals_ = GetInstrumentGlobals();
  }
  void TearDown() override {
    Soft().Reset();
    UnloadFtdiDriver();
    GetInstrumentGlobals() = savedGlobals_;
  }

  static SoftwareBoard& Soft() { return SoftwareBoard::Get(); }

  static BoardConfig MakeBoard(int n) { return MakeIcpBoard(n); }

  bool Logged(const std::string& text) const {
    const auto lines = log_.Lines();
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
  }
  int CountLogged(const std::string& text) const {
    const auto lines = log_.Lines();
    return static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
  }

  MainLogCapture log_;
  InstrumentGlobals savedGlobals_;
};

}  // namespace pm::test
