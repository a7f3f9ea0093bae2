#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/time.h>

#include "BenchTempFolder.h"
#include "core/io/Config.h"
#include "platform/base/TextCodec.h"

namespace {

constexpr int kSections = 100;
constexpr int kKeysPerSection = 50;  // 5 000 keys

// A temporary folder holding a settings file of 5 000 keys, UTF-16LE with CR LF.
class SettingsFile {
 public:
  SettingsFile() {
    folder_ = MakeBenchFolder();
    if (folder_.empty()) return;
    std::wstring text;
    for (int s = 0; s < kSections; ++s) {
      text += L"[section " + std::to_wstring(s) + L"]\r\n";
      for (int k = 0; k < kKeysPerSection; ++k)
        text += L"key " + std::to_wstring(k) + L" = value " + std::to_wstring(s * kKeysPerSection + k) + L"\r\n";
    }
    std::ofstream(Path(), std::ios::binary) << "\xFF\xFE" << pm::WideToUtf16LEBytes(text);
  }
  ~SettingsFile() {
    std::error_code ec;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
  }
  bool ok() const { return !folder_.empty(); }
  std::string Path() const { return folder_ + "/KT9.cfg"; }
  CString WPath() const { return CString(pm::Utf8ToWide(Path())); }
  // A new modification time, so that the next Load reads the file again.
  void Touch(long seconds) const {
    const struct timeval times[2] = {{seconds, 0}, {seconds, 0}};
    ::utimes(Path().c_str(), times);
  }

 private:
  std::string folder_;
};

// Reading the whole file into a configuration (decoding, splitting, the maps).
void BM_ConfigLoad5000Keys(benchmark::State& state) {
  SettingsFile file;
  if (!file.ok()) {
    state.SkipWithError("cannot create a temporary folder");
    return;
  }
  Tools::Config config(file.WPath());
  long stamp = 1600000000;
  for (auto _ : state) {
    state.PauseTiming();
    file.Touch(++stamp);
    state.ResumeTiming();
    config.Load();
  }
  state.SetItemsProcessed(state.iterations() * kSections * kKeysPerSection);
}
BENCHMARK(BM_ConfigLoad5000Keys)->Unit(benchmark::kMicrosecond);

// One changed value written back through the safe save (text, encoding, flush, renames).
void BM_ConfigSave5000Keys(benchmark::State& state) {
  SettingsFile file;
  if (!file.ok()) {
    state.SkipWithError("cannot create a temporary folder");
    return;
  }
  Tools::Config config(file.WPath());
  int n = 0;
  for (auto _ : state) {
    config.SetValue(L"section 50", L"key 25", CString(std::to_wstring(++n)));
    if (!config.Save()) state.SkipWithError("save failed");
  }
  state.SetItemsProcessed(state.iterations() * kSections * kKeysPerSection);
}
BENCHMARK(BM_ConfigSave5000Keys)->Unit(benchmark::kMicrosecond);

}  // namespace
