#pragma once
// The service tests' world: the page scene (style 2 at 1225 x 864) with two boards of the
// software board library behind the board driver, unpaced, the instrument on the hardware
// source, the board-diagnostics option cleared and no measuring delay. Everything is put back.

#include <gtest/gtest.h>

#include "boards/BoardProcessValues.h"
#include "boards/FtdiDriver.h"
#include "boards/Instrument.h"
#include "core/fs/AppPaths.h"
#include "core/io/Config.h"
#include "platform/usb/SoftwareBoard.h"
#include "shell/ScreenScene.h"

namespace pm::test {

class SoftwareBoardScene : public ScreenScene {
 protected:
  SoftwareBoardScene() : ScreenScene(2, 1225, 864) {}
  void SetUp() override {
    ScreenScene::SetUp();
    pm::RegisterSoftwareBoard();
    LoadFtdiDriver(pm::kSoftwareBoardLibrary);
    ASSERT_TRUE(IsFtdiDriverLoaded());
    Soft().Reset();
    Soft().SetUnpaced(true);
    Soft().AddBoard(0);
    Soft().AddBoard(1);
  }
  // After the boards took what a test gives them: the hardware source, the option cleared.
  void UseTheBoards() {
    GetInstrument().SetHwSource();
    IniWrite(L"INSTRUMENT", L"board diagnostics", L"", Settings());
    MeasuringDelay::Set(0.0);
  }
  void TearDown() override {
    IniWrite(L"INSTRUMENT", L"board diagnostics", L"", Settings());
    MeasuringDelay::Set(0.0);
    Soft().Reset();
    UnloadFtdiDriver();
    ScreenScene::TearDown();
  }
  static pm::SoftwareBoard& Soft() { return pm::SoftwareBoard::Get(); }
  static const wchar_t* Settings() { return AppPaths::Get().SettingsFile.c_str(); }
};

}  // namespace pm::test
