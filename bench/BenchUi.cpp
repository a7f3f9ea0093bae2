// Drawing costs that every repaint pays: copying a whole page from a memory bitmap to the
// display surface, and measuring a text that was measured before.

#include <benchmark/benchmark.h>

#include "platform/ui/Dc.h"
#include "platform/ui/GdiObjects.h"
#include "platform/ui/Surface.h"

namespace {

constexpr int kPageWidth = 1225;
constexpr int kPageHeight = 864;

// A display-sized surface and a filled page of the same size in a memory bitmap.
struct PageOnScreen {
  PageOnScreen() {
    screenDc.AttachSurface(&screen, POINT{0, 0}, RECT{0, 0, kPageWidth, kPageHeight});
    memory.CreateCompatibleDC(&screenDc);
    page.CreateCompatibleBitmap(&screenDc, kPageWidth, kPageHeight);
    old = memory.SelectObject(&page);
    memory.FillSolidRect(0, 0, kPageWidth, kPageHeight, RGB(30, 60, 90));
  }
  ~PageOnScreen() { memory.SelectObject(old); }

  pm::Surface screen{kPageWidth, kPageHeight};
  CDC screenDc;
  CDC memory;
  CBitmap page;
  CBitmap* old = nullptr;
};

void BM_BlitPage(benchmark::State& state) {
  PageOnScreen p;
  for (auto _ : state) {
    p.screenDc.BitBlt(0, 0, kPageWidth, kPageHeight, &p.memory, 0, 0, SRCCOPY);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kPageWidth * kPageHeight * 4);
}
BENCHMARK(BM_BlitPage);

// The same page through a transparent copy, as skin pictures are drawn.
void BM_TransparentBlitPage(benchmark::State& state) {
  PageOnScreen p;
  for (auto _ : state) {
    p.screenDc.TransparentBlt(0, 0, kPageWidth, kPageHeight, &p.memory, 0, 0, kPageWidth, kPageHeight,
                              RGB(150, 123, 21));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TransparentBlitPage);

void BM_MeasureKnownText(benchmark::State& state) {
  CDC dc;
  CFont font;
  font.CreatePointFont(120, L"Arial");
  CFont* old = dc.SelectObject(&font);
  const CString text(L"Overall vibration velocity 4.52 mm/s");
  benchmark::DoNotOptimize(dc.GetTextExtent(text));  // measured once before the loop
  for (auto _ : state) benchmark::DoNotOptimize(dc.GetTextExtent(text));
  dc.SelectObject(old);
}
BENCHMARK(BM_MeasureKnownText);

// The reference: a text never measured before (new each time).
void BM_MeasureNewText(benchmark::State& state) {
  CDC dc;
  CFont font;
  font.CreatePointFont(120, L"Arial");
  CFont* old = dc.SelectObject(&font);
  long n = 0;
  for (auto _ : state) {
    CString text;
    text.Format(L"Overall vibration velocity %ld mm/s", n++);
    benchmark::DoNotOptimize(dc.GetTextExtent(text));
  }
  dc.SelectObject(old);
}
BENCHMARK(BM_MeasureNewText);

}  // namespace
