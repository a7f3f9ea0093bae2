#include "app/SettingsSections.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "boards/Instrument.h"
#include "settings/SettingsStoreFixture.h"
#include "controls/layout/MainLayout.h"
#include "shell/WindowLayoutSettings.h"

namespace {

std::set<std::wstring> SectionsOf(const std::wstring& text) {
  std::set<std::wstring> sections;
  std::wistringstream in(text);
  std::wstring line;
  while (std::getline(in, line))
    if (!line.empty() && line[0] == L'[') sections.insert(line.substr(0, line.find(L']') + 1));
  return sections;
}

class SettingsSections : public pm::test::SettingsStoreTest {
 protected:
  // As at start-up, the board table is sized before the settings load.
  void SetUp() override {
    SettingsStoreTest::SetUp();
    GetInstrument().InitCnt(1, 1);
  }
  void TearDown() override {
    SetSaveWindowLayoutHook(nullptr);
    GetMainLayout() = savedLayout_;
    SettingsStoreTest::TearDown();
  }

 private:
  const MainLayout savedLayout_ = GetMainLayout();
};

// With every handler of the program registered on one store and the window layout read as
// at start-up, the fixture (every section of the settings file) loads from the defaults and
// saves back byte for byte; a second load and save changes nothing.
TEST_F(SettingsSections, EveryHandlerTogetherGivesTheFixtureBackByteForByte) {
  RegisterAllSettingsSections(store_);
  InitFixture();
  InitWindowLayout(store_, GetMainLayout());
  store_.Load(true);
  store_.Save();
  const std::string fixture = pm::test::ReadFileBytes(PM_SETTINGS_FIXTURE);
  EXPECT_EQ(Bytes(), fixture);
  store_.Load(true);
  store_.Save();
  EXPECT_EQ(Bytes(), fixture);
}

// Saved into another (empty) file, the records give every section of the fixture but those
// that are never written there: the foreign one, the profile name, the battery levels and
// the long-term averaging (only read), and the recently used bearings and phase-shift
// frequencies (only in the own settings file). No other section is left without its handler.
TEST_F(SettingsSections, EverySectionOfTheFileHasItsHandler) {
  RegisterAllSettingsSections(store_);
  InitFixture();
  InitWindowLayout(store_, GetMainLayout());
  store_.Load(true);
  Write(L"", "empty.cfg");
  ASSERT_TRUE(store_.Open(WPath("empty.cfg")));
  store_.Save();
  std::set<std::wstring> expected = SectionsOf(Text());
  for (const wchar_t* notWritten : {L"[NOT OURS]", L"[PROFILE]", L"[BATTERY LEVELS]", L"[LONG TERM AVG]",
                                    L"[BEARING RECENTLY USED 1]", L"[PHASE SHIFT FREQUENCIES]"})
    EXPECT_EQ(expected.erase(notWritten), 1u) << pm::WideToUtf8(notWritten);
  EXPECT_EQ(SectionsOf(Text("empty.cfg")), expected);
}

}  // namespace
