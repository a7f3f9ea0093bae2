/*
 * Measures the conversion of about 1 MB of text between wide strings and bytes, in both
 * directions, for UTF-16LE and for code page 1252. MixedText supplies the input before each timed
 * loop, and SetBytes turns the iterations into a throughput based on the size of the byte form.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "platform/base/CodePage.h"
#include "platform/base/TextCodec.h"

namespace {

constexpr std::size_t kMegabyte = 1 << 20;

// About 1 MB of wide text mixing ASCII with characters of the 1252 upper half.
std::wstring MixedText(std::size_t chars) {
  // Sharp s, euro sign and accented e each have a single byte in code page 1252, so the encoded
  // text has as many bytes as characters.
  const std::wstring phrase = L"Lager au\u00DFen \u20AC 12,5 mm/s \u00E9t\u00E9 ";
  std::wstring text;
  while (text.size() < chars) text += phrase;
  // Whole phrases overshoot the length, so the end is cut off.
  text.resize(chars);
  return text;
}

void SetBytes(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

void BM_Utf16LEBytesToWide(benchmark::State& state) {
  const std::string bytes = pm::WideToUtf16LEBytes(MixedText(kMegabyte / 2));
  for (auto _ : state) benchmark::DoNotOptimize(pm::Utf16LEBytesToWide(bytes));
  SetBytes(state, bytes.size());
}
BENCHMARK(BM_Utf16LEBytesToWide);

void BM_WideToUtf16LEBytes(benchmark::State& state) {
  const std::wstring text = MixedText(kMegabyte / 2);
  for (auto _ : state) benchmark::DoNotOptimize(pm::WideToUtf16LEBytes(text));
  // These characters take one UTF-16 unit of two bytes each, whatever the size of wchar_t.
  SetBytes(state, text.size() * 2);
}
BENCHMARK(BM_WideToUtf16LEBytes);

void BM_CodePage1252ToWide(benchmark::State& state) {
  std::string bytes;
  pm::EncodeCodePage(1252, MixedText(kMegabyte), bytes);
  std::wstring out;
  for (auto _ : state) {
    pm::DecodeCodePage(1252, bytes, out);
    benchmark::DoNotOptimize(out.data());
  }
  SetBytes(state, bytes.size());
}
BENCHMARK(BM_CodePage1252ToWide);

void BM_WideToCodePage1252(benchmark::State& state) {
  const std::wstring text = MixedText(kMegabyte);
  std::string out;
  for (auto _ : state) {
    pm::EncodeCodePage(1252, text, out);
    benchmark::DoNotOptimize(out.data());
  }
  SetBytes(state, text.size());
}
BENCHMARK(BM_WideToCodePage1252);

}  // namespace
