/*
 * Times loading and saving the language files of the text catalogue, counted in entries per
 * second. Each benchmark registers the sections, prepares a file name of its own in /tmp and then
 * loops over one catalogue call. They all work on the global g_TextCatalogue, so what one leaves
 * loaded is what the next one finds.
 */
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "core/text/TextConversion.h"
#include "platform/base/TextCodec.h"
#include "settings/TextCatalogue.h"
#include "settings/TextSection.h"

namespace {

// Registers before counting, so that a benchmark also works when it is run alone.
std::size_t RegisteredEntryCount() {
  g_TextCatalogue.RegisterAll();
  std::size_t count = 0;
  for (const TextSection* section : g_TextCatalogue.GetSections()) count += section->GetEntries().size();
  return count;
}

// A language file of the temporary folder for the time of one benchmark run.
class BenchFile {
 public:
  // The process id in the name keeps two runs at the same time off each other's files.
  explicit BenchFile(const char* name)
      : path_("/tmp/pm_bench_settings_" + std::to_string(::getpid()) + "_" + name), wide_(pm::Utf8ToWide(path_)) {}
  ~BenchFile() { std::remove(path_.c_str()); }
  // A copy would delete the file in its destructor while the first object still uses it.
  BenchFile(const BenchFile&) = delete;
  BenchFile& operator=(const BenchFile&) = delete;

  const CString& Path() const { return wide_; }
  void Write(const std::string& bytes) const {
    if (std::FILE* file = std::fopen(path_.c_str(), "wb")) {
      std::fwrite(bytes.data(), 1, bytes.size(), file);
      std::fclose(file);
    }
  }

 private:
  // Must stay declared before wide_, which is initialised from it.
  std::string path_;
  CString wide_;
};

// A translation of every text (all flags cleared, every text changed, placeholders kept).
std::string TranslatedFileBytes() {
  std::wstring text;
  for (const TextSection* section : g_TextCatalogue.GetSections()) {
    text += L'[' + std::wstring(section->GetName()) + L"]\r\n";
    for (const TextEntry& entry : section->GetEntries()) {
      std::wstring value = entry.defaultText;
      for (wchar_t& c : value) {
        // An entry takes one line of the file, so a line break inside a text would cut it short:
        // "a\nb" is written as "Üa b".
        if (c == L'\n') c = L' ';
      }
      text += std::wstring(entry.key) + L"=\u00DC" + value + L"\r\n";
    }
    text += L"\r\n";
  }
  // FF FE is the byte order mark of UTF-16LE.
  return "\xFF\xFE" + pm::WideToUtf16LEBytes(text);
}

// The full English file as SaveFile writes it (about 1 530 entries).
void BM_LoadEnglishLanguageFile(benchmark::State& state) {
  const std::size_t entries = RegisteredEntryCount();
  // Back to the default texts, so that the saved file is the English one whatever ran before.
  g_TextCatalogue.ResetAll();
  const BenchFile file("ENG.txt");
  g_TextCatalogue.SaveFile(file.Path());
  for (auto _ : state) benchmark::DoNotOptimize(g_TextCatalogue.LoadLanguage(file.Path(), CString()));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * entries));
}
BENCHMARK(BM_LoadEnglishLanguageFile);

void BM_LoadTranslatedLanguageFile(benchmark::State& state) {
  const std::size_t entries = RegisteredEntryCount();
  const BenchFile file("XX.txt");
  file.Write(TranslatedFileBytes());
  for (auto _ : state) benchmark::DoNotOptimize(g_TextCatalogue.LoadLanguage(file.Path(), CString()));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * entries));
  // The catalogue and the code page outlive this benchmark, so both are put back for the ones
  // after it.
  g_TextCatalogue.ResetAll();
  SetCurrentCodePage(1252);
}
BENCHMARK(BM_LoadTranslatedLanguageFile);

void BM_SaveLanguageFile(benchmark::State& state) {
  const std::size_t entries = RegisteredEntryCount();
  const BenchFile file("saved.txt");
  for (auto _ : state) benchmark::DoNotOptimize(g_TextCatalogue.SaveFile(file.Path()));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * entries));
}
BENCHMARK(BM_SaveLanguageFile);

}  // namespace
