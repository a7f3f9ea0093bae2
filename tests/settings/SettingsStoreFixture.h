#pragma once
// Tests of the settings store: a temporary folder with the settings file and the
// profiles folder, and the global records the store fills put back after each test.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>
#include <string>

#include "common/TempDir.h"
#include "core/log/Logger.h"
#include "analysis/McaParams.h"
#include "datamodel/units/Unit.h"
#include "platform/base/FaultHooks.h"
#include "platform/base/TextCodec.h"
#include "settings/InstrumentGlobals.h"
#include "settings/RunupGlobals.h"
#include "settings/SettingsStore.h"
#include "settings/SpecSettings.h"

namespace pm::test {

inline std::string Utf16File(const std::wstring& text) { return "\xFF\xFE" + pm::WideToUtf16LEBytes(text); }

class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { ::mkdir(dir_.File("Profiles").c_str(), 0700); }
  void TearDown() override {
    GetInstrumentGlobals() = globals_;
    GetSpecSettings() = spec_;
    GetRunupGlobals() = runup_;
    GetLogSwitches() = switches_;
    MainLog.SetLevel(level_);
    m7100::UserDbReferenceMap() = dbRefs_;
    SetCurrentModule(0);
    GetSpeedCheckParams() = speedCheck_;
  }

  std::string Path(const std::string& name = "KT9.cfg") const { return dir_.File(name); }
  CString WPath(const std::string& name = "KT9.cfg") const { return CString(pm::Utf8ToWide(Path(name))); }
  std::string Bytes(const std::string& name = "KT9.cfg") const { return ReadFileBytes(Path(name)); }
  void Write(const std::wstring& text, const std::string& name = "KT9.cfg") const {
    WriteFileBytes(Path(name), Utf16File(text));
  }
  bool Exists(const std::string& name) const {
    struct stat st;
    return ::stat(Path(name).c_str(), &st) == 0;
  }
  // Writes the settings file and opens the store on it.
  void InitWith(const std::wstring& text) {
    Write(text);
    store_.Init(WPath(), WPath("Profiles"));
  }
  // The settings fixture (every section of the file) as the store's own file.
  void InitFixture() {
    WriteFileBytes(Path(), ReadFileBytes(PM_SETTINGS_FIXTURE));
    store_.Init(WPath(), WPath("Profiles"));
  }
  // The fixture loaded from the defaults and saved: every registered section must give
  // back the file byte for byte.
  void ExpectFixtureRoundTrip() {
    InitFixture();
    store_.Load(true);
    store_.Save();
    EXPECT_EQ(Bytes(), ReadFileBytes(PM_SETTINGS_FIXTURE));
  }
  std::wstring Text(const std::string& name = "KT9.cfg") const { return pm::Utf16LEBytesToWide(Bytes(name).substr(2)); }
  CString Stored(const wchar_t* section, const wchar_t* key) const {
    return store_.GetConfig()->GetValue(section, key, CString(L"<missing>"));
  }

  TempDir dir_;
  pm::FaultScope faults_;
  SettingsStore store_;

 private:
  const InstrumentGlobals globals_ = GetInstrumentGlobals();
  const SpecSettings spec_ = GetSpecSettings();
  const RunupGlobals runup_ = GetRunupGlobals();
  const LogSwitches switches_ = GetLogSwitches();
  const int level_ = MainLog.GetLevel();
  const McaParams speedCheck_ = GetSpeedCheckParams();
  const std::map<std::wstring, double> dbRefs_ = m7100::UserDbReferenceMap();
};

}  // namespace pm::test
