#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "BenchTempFolder.h"
#include "app/SettingsSections.h"
#include "platform/base/TextCodec.h"
#include "settings/RunupGlobals.h"
#include "settings/SettingsStore.h"

namespace {

// A copy of the test fixture (every section of the settings file) in a temporary folder.
class FixtureCopy {
 public:
  FixtureCopy() {
    folder_ = MakeBenchFolder();
    std::error_code ec;
    if (!folder_.empty()) std::filesystem::copy_file(PM_SETTINGS_FIXTURE, Path(), ec);
    if (ec) folder_.clear();
  }
  ~FixtureCopy() {
    std::error_code ec;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
  }
  bool ok() const { return !folder_.empty(); }
  std::string Path() const { return folder_ + "/KT9.cfg"; }
  CString WPath() const { return CString(pm::Utf8ToWide(Path())); }
  CString WProfiles() const { return CString(pm::Utf8ToWide(folder_ + "/Profiles")); }

 private:
  std::string folder_;
};


// Opening the file and reading every section into the records from their defaults.
void BM_SettingsOpenAndLoadWithReset(benchmark::State& state) {
  FixtureCopy file;
  if (!file.ok()) return state.SkipWithError("no temporary folder");
  SettingsStore store;
  RegisterAllSettingsSections(store);
  store.Init(file.WPath(), file.WProfiles());
  for (auto _ : state) {
    store.Open(file.WPath());
    store.Load(true);
  }
}
BENCHMARK(BM_SettingsOpenAndLoadWithReset)->Unit(benchmark::kMicrosecond);

// Every section written into the configuration and the file saved (one value differs
// each time, so that the file is really written).
void BM_SettingsSave(benchmark::State& state) {
  FixtureCopy file;
  if (!file.ok()) return state.SkipWithError("no temporary folder");
  SettingsStore store;
  RegisterAllSettingsSections(store);
  store.Init(file.WPath(), file.WProfiles());
  store.Load(true);
  const RunupGlobals saved = GetRunupGlobals();
  std::int32_t n = 0;
  for (auto _ : state) {
    GetRunupGlobals().onlineTrendMinutes = ++n;
    store.Save();
  }
  GetRunupGlobals() = saved;
}
BENCHMARK(BM_SettingsSave)->Unit(benchmark::kMicrosecond);

}  // namespace
