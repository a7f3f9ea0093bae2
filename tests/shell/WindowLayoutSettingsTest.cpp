/*
 * Checks how window layout values travel between configuration text, a MainLayout, the instrument
 * globals and the settings store. The reading tests load a text, let InitWindowLayout fill a
 * layout from it, and then look at the layout, the globals or the values written back. The saving
 * tests register the layout with the store first, so that its keys become part of what the store
 * writes. The program-wide layout and the save hook outlive a single test, so the fixture resets
 * both afterwards.
 */
#include "shell/WindowLayoutSettings.h"

#include <gtest/gtest.h>

#include "settings/SettingsStoreFixture.h"
#include "controls/layout/MainLayout.h"

namespace {

class WindowLayoutSettingsTest : public pm::test::SettingsStoreTest {
 protected:
  // The hook goes first, so that nothing registered by a test is still attached when the layout is
  // put back and the base fixture shuts down.
  void TearDown() override {
    SetSaveWindowLayoutHook(nullptr);
    GetMainLayout() = savedLayout_;
    SettingsStoreTest::TearDown();
  }

 private:
  // Copied while the fixture is constructed, before the test body can change the program-wide
  // layout.
  const MainLayout savedLayout_ = GetMainLayout();
};

TEST_F(WindowLayoutSettingsTest, TheStyleComesFromFacelift) {
  // Without the key the style is 2. The chosen style has to reach both the layout and the
  // instrument globals.
  const struct {
    const wchar_t* text;
    int type;
  } cases[] = {{L"[globals]\r\n", 2}, {L"[globals]\r\nfacelift=1\r\n", 1}, {L"[globals]\r\nfacelift=0\r\n", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(pm::WideToUtf8(c.text));
    InitWith(c.text);
    MainLayout layout;
    InitWindowLayout(store_, layout);
    EXPECT_EQ(layout.type, c.type);
    EXPECT_EQ(GetInstrumentGlobals().interfaceStyle, c.type);
  }
}

TEST_F(WindowLayoutSettingsTest, TextsAreReadAndWrittenBack) {
  InitWith(L"[globals]\r\nscreen x=40\r\nscreen width=900\r\nkeyboard x=7\r\nrec preview height=9\r\n");
  MainLayout layout;
  InitWindowLayout(store_, layout);
  EXPECT_EQ(layout.x, 40);
  EXPECT_EQ(layout.width, 900);
  EXPECT_EQ(layout.keyboardX, 7);
  EXPECT_EQ(layout.recPreviewHeight, 9);
  // Written into the configuration (the store saves later), "rec preview height" untouched.
  EXPECT_EQ(Stored(L"globals", L"screen x"), L"40");
  // The text has no "screen y", so reading also writes the default of a missing key into the
  // configuration.
  EXPECT_EQ(Stored(L"globals", L"screen y"), L"0");
  EXPECT_EQ(Stored(L"globals", L"keyboard x"), L"7");
  EXPECT_EQ(Stored(L"globals", L"side buttons tops"), L"");
  EXPECT_EQ(Stored(L"globals", L"rec preview height"), L"9");
}

// The strip of a replayed record is there by default (four lines of the axis font high), and
// "rec preview height" sizes it or, at 0, switches it off.
TEST_F(WindowLayoutSettingsTest, TheRecordPreviewStripFollowsItsHeightSetting) {
  // A negative height counts as 0, while a text that is no number falls back to the default of 4.
  const struct {
    const wchar_t* text;
    int lines;
  } cases[] = {{L"[globals]\r\n", 4},
               {L"[globals]\r\nrec preview height=6\r\n", 6},
               {L"[globals]\r\nrec preview height=0\r\n", 0},
               {L"[globals]\r\nrec preview height=-3\r\n", 0},
               {L"[globals]\r\nrec preview height=none\r\n", 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(pm::WideToUtf8(c.text));
    InitWith(c.text);
    // No case expects 99, so a call that left the field untouched would fail.
    GetInstrumentGlobals().recPreview = 99;
    MainLayout layout;
    InitWindowLayout(store_, layout);
    EXPECT_EQ(GetInstrumentGlobals().recPreview, c.lines);
  }
}

TEST_F(WindowLayoutSettingsTest, SystemOptionsWriteTheLayoutAfterTheScreenshotKey) {
  InitWith(L"");
  RegisterWindowLayoutSettings(store_);
  GetMainLayout().Init(2, false);
  store_.SaveSystemOptions();
  const std::wstring text = Text();
  const auto screenshot = text.find(L"screenshot on battery=");
  const auto screenX = text.find(L"screen x=");
  const auto peak = text.find(L"[SPEC EVALUATION]\r\npeak schema=");
  ASSERT_NE(screenshot, std::wstring::npos);
  // A missing "screen x=" would give npos, the largest value, and fail the comparison with peak
  // below.
  EXPECT_LT(screenshot, screenX);
  EXPECT_LT(screenX, peak);
  EXPECT_EQ(text.find(L"rec preview height"), std::wstring::npos);
  EXPECT_EQ(text.find(L"update path"), std::wstring::npos);

  // The layout's own change of the window's place goes into the program's store.
  SettingsStore& program = GetSettingsStore();
  program.Open(WPath("program.cfg"));
  GetMainLayout().SetWindowRect(10, 20, 810, 620);
  EXPECT_EQ(program.GetString(L"globals", L"screen x", L""), L"10");
  // The rectangle is given by its edges but stored as a size: 620 - 20 = 600.
  EXPECT_EQ(program.GetString(L"globals", L"screen height", L""), L"600");
  program.Open(CString());
}

TEST_F(WindowLayoutSettingsTest, TheFixtureWithTheLayoutKeysLoadsAndSavesByteForByte) {
  RegisterWindowLayoutSettings(store_);
  InitFixture();
  InitWindowLayout(store_, GetMainLayout());
  EXPECT_EQ(GetMainLayout().width, 800);
  EXPECT_EQ(GetMainLayout().keyboardX, 12421);
  store_.Load(true);
  store_.Save();
  // The comparison is on raw bytes, so key order, line ends and number formats all have to survive
  // loading and saving.
  EXPECT_EQ(Bytes(), pm::test::ReadFileBytes(PM_SETTINGS_FIXTURE));
}

}  // namespace
